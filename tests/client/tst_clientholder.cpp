// A participant's client in-process against the real display program
// (NUVPlayer on 9984, a scratch unit database, the real ejabberd): while the
// unit still has its name in the room, another host at the same address (a
// process of its own, tests/support/xmpp_unit_account.py) gets the name in
// use, and the client itself, logging in again, proves that it holds the
// name's XMPP password and is let in; a client that does not hold it (the
// program started anew) is told the name is in use.
#include <QtTest>

#include <QProcess>
#include <QSqlQuery>

#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "ClientTestSupport.h"
#include "TestEnv.h"
#include "XmppPeer.h"

class TestClientHolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void holderLogsInAgainWithItsProof();
    void restartedClientFindsNameInUse();

private:
    CMainWindow *newWindow();
    void typeLogin(const QString &strNick);
    bool confirmLogin(const QString &strNick);
    QByteArray traceLog() const { return mpEnv->readFile(QStringLiteral("Tessalolog/PlayerLog.txt")); }

    TestEnv *mpEnv = nullptr;
    CMainWindow *mpWindow = nullptr;
    QString mstrVisitorPassword;
    QString mstrNick;
};

void TestClientHolder::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running (unit.ini missing)");
    mstrVisitorPassword = setUpParticipantDesktop(mpEnv);
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QVERIFY(!mpEnv->startXvfb().isEmpty());
    mpEnv->writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    QVERIFY(mpEnv->startProgram(QStringLiteral("NUVPlayer")));
    QVERIFY2(TestEnv::waitForPort(9984, 30000), "NUVPlayer did not listen on 9984");
    QDir().mkpath(mpEnv->path(QStringLiteral("Tessalolog")));
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    mstrNick = XmppPeer::uniqueName(QStringLiteral("holder")).toLower();
}

void TestClientHolder::cleanup()
{
    closeAllAlerts();
}

void TestClientHolder::cleanupTestCase()
{
    delete mpWindow;
    mpWindow = nullptr;
    XmppPeer::unregisterAccount(mstrNick);
    delete mpEnv;
}

CMainWindow *TestClientHolder::newWindow()
{
    delete mpWindow;
    mpWindow = new CMainWindow;
    mpWindow->show();
    return mpWindow;
}

void TestClientHolder::typeLogin(const QString &strNick)
{
    mpWindow->mcCmbboxLocation->setEditText(QStringLiteral("127.0.0.1"));
    mpWindow->mcLineEditNickName->setText(strNick);
    mpWindow->mcLineEditRoomCode->clear();
    mpWindow->mcpushBtnLogin->click();
}

// What the room unit's own client writes when the member comes online.
bool TestClientHolder::confirmLogin(const QString &strNick)
{
    QSqlQuery oQuery(mpEnv->database());
    oQuery.prepare(QStringLiteral("UPDATE UserLoggedIn SET Success = 1 WHERE UserName = ?"));
    oQuery.addBindValue(strNick);
    return oQuery.exec() && oQuery.numRowsAffected() > 0;
}

void TestClientHolder::holderLogsInAgainWithItsProof()
{
    newWindow();
    typeLogin(mstrNick);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->Master()->mbLoggedIn, 30000);
    QVERIFY(confirmLogin(mstrNick));

    // Another host behind the same address: the handshake, then the XMPP
    // login with whatever its reply gave.
    QProcess oOther;
    oOther.setProcessChannelMode(QProcess::MergedChannels);
    oOther.start(QStringLiteral("/usr/bin/python3"),
                 {TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_unit_account.py"), QStringLiteral("admit"),
                  QStringLiteral("127.0.0.1"), mstrNick, QStringLiteral("-"), QString(), QStringLiteral("30")});
    // The password through its standard input, never on its command line.
    oOther.write(mstrVisitorPassword.toUtf8() + '\n');
    oOther.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(oOther.state() == QProcess::NotRunning, 90000);
    const QByteArray baOther = oOther.readAll();
    QVERIFY2(baOther.contains("reply -2\n"), baOther.constData());
    QVERIFY2(oOther.exitCode() != 0, baOther.constData());
    QVERIFY(mpWindow->Master()->mbLoggedIn);

    // The client leaves; the unit has not seen it go yet, so the name is
    // still in the room when it comes back.
    mpWindow->Master()->SendPresenceAtlogOut(1);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mwidgetLogin->isVisible(), 10000);
    QVERIFY(!mpWindow->Master()->mbLoggedIn);
    typeLogin(mstrNick);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->Master()->mbLoggedIn, 30000);
    QVERIFY(!openAlertTexts().contains(QStringLiteral("Nick name already in use please try with another nick name.")));
    QVERIFY(!traceLog().contains("proof of holding"));
}

void TestClientHolder::restartedClientFindsNameInUse()
{
    // The program started anew knows no XMPP password of the name.
    newWindow();
    typeLogin(mstrNick);
    QTRY_VERIFY_WITH_TIMEOUT(
        openAlertTexts().contains(QStringLiteral("Nick name already in use please try with another nick name.")), 30000);
    QVERIFY(!mpWindow->Master()->mbLoggedIn);
    QCOMPARE(mpWindow->Master()->mstrRegResult, QStringLiteral("0"));
}

QTEST_MAIN(TestClientHolder)
#include "tst_clientholder.moc"
