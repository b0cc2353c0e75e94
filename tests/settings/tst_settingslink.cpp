// The settings program's control link: the records it writes, read by the
// real control server (NUVApiServer on 9982), and its handling of the
// control server's answers.
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include "CSCControl.h"
#include "CUnitKey.h"
#include "BoxAnswerer.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

class TestSettingsLink : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsLink(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void loginRecordIsTheFixedText();
    void valuesAreEscaped_data();
    void valuesAreEscaped();
    void realServerReadsTheRecords();
    void reconnectsWithoutNewLogin();
    void noServerDropsSilently();
    void answers_data();
    void answers();

private:
    QProcess *startServer();
    void stopServer(QProcess *pServer);

    TestEnv *mpEnv;
};

void TestSettingsLink::loginRecordIsTheFixedText()
{
    const QString strRecord = CSCControl::CommandRecord(QString(), QStringLiteral("Login"), QStringList());
    QString strExpected = QStringLiteral("<P><UN>tessalosetting</UN><Pwd></Pwd><Cmd>Login</Cmd>");
    for (int i = 1; i <= 10; ++i)
        strExpected += QStringLiteral("<P%1></P%1>").arg(i);
    strExpected += QStringLiteral("</P>\r\n");
    QCOMPARE(strRecord, strExpected);
    QCOMPARE(strRecord.toLatin1().size(), 151);
}

void TestSettingsLink::valuesAreEscaped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("onWire");
    QTest::newRow("plain") << QStringLiteral("de_DE") << QStringLiteral("de_DE");
    QTest::newRow("locale line") << QStringLiteral("LANG=\"de_DE.UTF-8\"") << QStringLiteral("LANG=&quot;de_DE.UTF-8&quot;");
    QTest::newRow("markup") << QStringLiteral("</P1><P2>x") << QStringLiteral("&lt;/P1&gt;&lt;P2&gt;x");
    QTest::newRow("ampersand") << QStringLiteral("a&b'c") << QStringLiteral("a&amp;b&apos;c");
}

void TestSettingsLink::valuesAreEscaped()
{
    QFETCH(QString, value);
    QFETCH(QString, onWire);
    const QString strRecord = CSCControl::CommandRecord(QString(), QStringLiteral("SetSSID"), QStringList() << value);
    QVERIFY(strRecord.contains(QStringLiteral("<P1>") + onWire + QStringLiteral("</P1><P2></P2>")));
    QCOMPARE(strRecord.count(QStringLiteral("</P>")), 1);
}

QProcess *TestSettingsLink::startServer()
{
    QProcess *pServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"));
    if (pServer->state() != QProcess::Running || !TestEnv::waitForPort(CSCControl::knPort, 15000))
        return nullptr;
    return pServer;
}

void TestSettingsLink::stopServer(QProcess *pServer)
{
    pServer->kill();
    pServer->waitForFinished(10000);
}

// Collects every answer the link takes in: the test hooks the socket after
// the link did, so it runs right after the link has read the answer.
static void recordReplies(CSCControl &oLink, QStringList &lstReplies)
{
    QObject::connect(oLink.mpSocket, &QTcpSocket::readyRead, &oLink,
                     [&oLink, &lstReplies]() { lstReplies << oLink.Reply(); });
}

static void send(CSCControl &oLink, const QString &strCmd)
{
    oLink.SendCommand(QStringLiteral("ignored"), QString(), strCmd, QString(), QString(), QString(), QString(),
                      QString(), QString(), QString(), QString(), QString(), QString());
}

void TestSettingsLink::realServerReadsTheRecords()
{
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QProcess *pServer = startServer();
    QVERIFY2(pServer, "NUVApiServer did not come up on 9982");

    CSCControl oLink(nullptr);
    QCOMPARE(oLink.mpSocket->state(), QAbstractSocket::ConnectedState);
    QStringList lstReplies;
    recordReplies(oLink, lstReplies);

    // The Login record was taken (a local peer is trusted without a
    // password): a word that needs a logged-in user is not refused. The
    // unknown word after it comes back exactly as typed, so the record's
    // escaping survived the server's reader.
    send(oLink, QStringLiteral("PList"));
    send(oLink, QStringLiteral("a<b&c"));
    QTRY_COMPARE_WITH_TIMEOUT(oLink.Reply(), QStringLiteral("InvalidCommand|a<b&c"), 10000);
    QVERIFY2(!lstReplies.join(QLatin1Char(' ')).contains(QLatin1String("Error12")), qPrintable(lstReplies.join(' ')));
    stopServer(pServer);
}

void TestSettingsLink::reconnectsWithoutNewLogin()
{
    QProcess *pServer = startServer();
    QVERIFY(pServer);
    CSCControl oLink(nullptr);
    QCOMPARE(oLink.mpSocket->state(), QAbstractSocket::ConnectedState);

    stopServer(pServer);
    QTRY_COMPARE_WITH_TIMEOUT(oLink.mpSocket->state(), QAbstractSocket::UnconnectedState, 10000);
    pServer = startServer();
    QVERIFY(pServer);

    // The next command reconnects; the new connection has no login, so a
    // word that needs one is refused, and the refusal changes nothing.
    QStringList lstReplies;
    recordReplies(oLink, lstReplies);
    send(oLink, QStringLiteral("PList"));
    QCOMPARE(oLink.mpSocket->state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE_WITH_TIMEOUT(oLink.Reply(), QStringLiteral("Error12"), 10000);
    stopServer(pServer);
}

void TestSettingsLink::noServerDropsSilently()
{
    BoxAnswerer oBoxes;
    CSCControl oLink(nullptr);
    QCOMPARE(oLink.mpSocket->state(), QAbstractSocket::UnconnectedState);
    send(oLink, QStringLiteral("MountUSB"));
    QCOMPARE(oLink.mpSocket->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(oBoxes.mlstTexts.isEmpty());
}

// The control server of this build does not carry out the network and
// Wi-Fi words yet, so their answers come from a peer on the same port.
void TestSettingsLink::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("read abort") << QByteArray("Ip_Read_Abort\r\n") << QStringLiteral("You can not read network config file.");
    QTest::newRow("set failed") << QByteArray("Ip_Set_Unsuccessful\r\n")
                                << QStringLiteral("There is a problem to apply network settings.");
    QTest::newRow("set done") << QByteArray("Ip_Set_Successful\r\n")
                              << QStringLiteral("Prefrences updated successfully, please reboot the system.");
    QTest::newRow("ssid failed") << QByteArray("SSID_Set_Unsuccessful\r\n") << QStringLiteral("Prefrences not updated.");
    QTest::newRow("lower case") << QByteArray("ip_set_successful\r\n") << QString();
    QTest::newRow("two in one read") << QByteArray("Ip_Set_Successful\r\nSSID_Set_Successful\r\n") << QString();
    QTest::newRow("text after NUL") << QByteArray("Ip_Read_Abort\0junk", 18) << QStringLiteral("You can not read network config file.");
}

void TestSettingsLink::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QTcpServer oPeer;
    QVERIFY(oPeer.listen(QHostAddress::LocalHost, CSCControl::knPort));
    BoxAnswerer oBoxes;
    CSCControl oLink(nullptr);
    QTRY_VERIFY(oPeer.hasPendingConnections());
    std::unique_ptr<QTcpSocket> pConn(oPeer.nextPendingConnection());
    // The unit key record first, then the login.
    const QByteArray baExpected = CUnitKey::record()
        + CSCControl::CommandRecord(QString(), QStringLiteral("Login"), QStringList()).toLatin1();
    QByteArray baLogin = pConn->readAll();
    while (baLogin.size() < baExpected.size() && pConn->waitForReadyRead(5000))
        baLogin += pConn->readAll();
    QVERIFY(!CUnitKey::record().isEmpty());
    QCOMPARE(baLogin, baExpected);

    pConn->write(answer);
    pConn->flush();
    const QString strTrimmed = QString::fromLatin1(answer.left(answer.indexOf('\0') < 0 ? answer.size() : answer.indexOf('\0'))).trimmed();
    QTRY_COMPARE_WITH_TIMEOUT(oLink.Reply(), strTrimmed, 10000);
    if (message.isEmpty()) {
        QVERIFY(oBoxes.mlstTexts.isEmpty());
    } else {
        QTRY_COMPARE(oBoxes.mlstTexts, QStringList() << message);
        QCOMPARE(oBoxes.mlstTitles, QStringList() << QStringLiteral("Tessalo"));
    }
}

SHELL_TEST_MAIN(TestSettingsLink)
#include "tst_settingslink.moc"
