// The room unit's own client as a program: build/bin/Tessalo started with
// the unit address in ipadd.txt logs in by itself as the brand's admin
// account, and a second XMPP client sees its presence.
#include <QtTest>

#include <QXmppClient.h>

#include "ClientTestSupport.h"
#include "TestEnv.h"
#include "XmppPeer.h"

class TestClientGateway : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsInAsAdmin_data();
    void logsInAsAdmin();

private:
    QString mstrWatcher;
};

void TestClientGateway::initTestCase()
{
    TestEnv oEnv;
    QVERIFY2(oEnv.servicesUp(), "services.sh must be running");
    mstrWatcher = XmppPeer::uniqueName(QStringLiteral("gw"));
    QVERIFY(XmppPeer::registerAccount(mstrWatcher, QStringLiteral("watchpw")));
}

void TestClientGateway::cleanupTestCase()
{
    XmppPeer::unregisterAccount(mstrWatcher);
}

void TestClientGateway::logsInAsAdmin_data()
{
    QTest::addColumn<bool>("oro");
    QTest::addColumn<QString>("admin");
    QTest::newRow("Tessalo brand") << false << "tessaloadmin";
    QTest::newRow("Oro brand") << true << "oroadmin";
}

void TestClientGateway::logsInAsAdmin()
{
    QFETCH(bool, oro);
    QFETCH(QString, admin);
    TestEnv oEnv;
    // The gateway writes the usage log and the login table: keep them apart.
    QVERIFY(!oEnv.createScratchDatabase().isEmpty());
    QVERIFY(!oEnv.startXvfb().isEmpty());
    oEnv.writeConfigFile(QStringLiteral("ipadd.txt"), "10.9.9.9\n127.0.0.1\n");
    oEnv.writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), "Board Room\n");
    if (oro) {
        QFile oFlag(oEnv.path(QStringLiteral("oro.txt")));
        QVERIFY(oFlag.open(QIODevice::WriteOnly));
    }
    FakeDisplay oDisplay;
    QVERIFY2(oDisplay.start(), "port 9984 is taken");
    // What the display program answers an admin account.
    oDisplay.mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "");

    QScopedPointer<XmppPeer> pWatcher(XmppPeer::fixed(mstrWatcher, QStringLiteral("watchpw")));
    QVERIFY(pWatcher);
    QProcess *pClient = oEnv.startProgram(QStringLiteral("Tessalo"));
    QVERIFY(pClient->waitForStarted(5000));

    QTRY_VERIFY_WITH_TIMEOUT(oDisplay.registerCount() == 1, 10000);
    const QByteArray baExpected = "<Register><UN>" + admin.toLatin1() + "</UN><Pwd>"
        + oEnv.iniValue(QStringLiteral("accounts/admin_password")).toLatin1()
        + "</Pwd><Rcode></Rcode><P1>127.0.0.1</P1><P2>15</P2><P3></P3><P4></P4></Register>";
    // The Register record first and alone; the room screen words the client
    // sends once it is logged in may follow it at once.
    QCOMPARE(oDisplay.received().left(baExpected.size()), baExpected);
    QCOMPARE(oDisplay.registerCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(pWatcher->statusOf(admin + QStringLiteral("@127.0.0.1")),
                              QStringLiteral("NotPresenting|4"), 15000);
    pClient->terminate();
    pClient->waitForFinished(5000);
}

QTEST_MAIN(TestClientGateway)
#include "tst_clientgateway.moc"
