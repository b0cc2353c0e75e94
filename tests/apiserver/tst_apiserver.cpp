// NUVApiServer as the room unit runs it: the program from build/bin on its
// real port 9982, a scratch unit database on the shared MariaDB, and peers on
// real sockets. Peers from 127.0.0.1 are the unit's own programs; peers bound
// to 127.0.0.2 (still loopback, but not the server's own address) stand for
// room-control clients on the network.
#include "ControlPeer.h"
#include "TestEnv.h"
#include "cparser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The control port the test programs share. startServer() checks that it is free before a launch,
// since a second listener would answer in place of the server under test.
const quint16 kPort = knControlPort;
// Replies are compared byte for byte, so the bare LF inside these texts and the CR LF at the end
// both count. The "Login" line that greets a network peer on connecting is not part of them and is
// put in front where a test expects it.
const QByteArray kLoginOk = "Login Successful.\nNow Please send a command:\r\n";
const QByteArray kLoginFail = "Error13\nLogin Fail.\nPlease Login Again:\r\n";

// Builds one request with the product's own CCommandParser, so escaping is the same as in real
// clients. Parameters left out go in as empty strings. The text becomes Latin-1 bytes, so test
// values must stay within that character set.
QByteArray rec(const QString &strUN, const QString &strPwd, const QString &strCmd,
               const QString &strP1 = QString(), const QString &strP2 = QString(),
               const QString &strP3 = QString(), const QString &strP4 = QString())
{
    return CCommandParser::CreateRecord(strUN, strPwd, strCmd, strP1, strP2, strP3, strP4).toLatin1();
}

// Counts the sockets a process holds by reading the links in its /proc fd directory, where a
// socket shows as "socket:" and a number in brackets. A process that is gone gives an empty
// listing and so 0, which callers must not take for "no leaks".
int socketCount(qint64 nPid)
{
    const QDir oFds(QStringLiteral("/proc/%1/fd").arg(nPid));
    int n = 0;
    // symLinkTarget resolves against the file system; read the links directly.
    for (const QString &strName : oFds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray baPath = oFds.filePath(strName).toLocal8Bit();
        char acTarget[256];
        // readlink() adds no terminating NUL, so the length it returns sets the end of the text. A
        // descriptor closed since the listing gives -1 and is skipped.
        const ssize_t nLen = ::readlink(baPath.constData(), acTarget, sizeof(acTarget) - 1);
        if (nLen > 0 && QByteArray(acTarget, int(nLen)).startsWith("socket:"))
            ++n;
    }
    return n;
}

} // namespace

// Qt Test runs these slots in the order they are declared, and the order matters. Up to
// databaseReopenedAfterLosingConnection() they share one server, database and log. The password
// check on the log must come before the test that rotates it, because it looks for the start-up
// line in the current file. The last two tests drop the shared environment and start servers of
// their own, so a test that needs mpEnv has to stand before them.
class TestApiServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void replies_data();
    void replies();
    void apiClientLoginUpdatesInventory();
    void relayReachesOnlyTheRequester();
    void relayGoesToEveryAdminClient();
    void answerForAGoneConnectionReachesNobody();
    void updateReachesLoggedInPeersOnly();
    void recordsInOneWriteAndSplitRecord();
    void recordCutAtEveryPositionIsReadOnce();
    void inputDuringRefusedLoginPauseIsReadAfterIt();
    void recordBeforePeerClosesIsAnswered();
    void connectionsLeaveNoSockets();
    void junkDoesNotStopTheService();
    void logLeavesOutPasswordsAndCapsLines();
    void logLinesOfOneReadKeepOrderAndSizeLimit();
    void refusedLoginHoldsOnlyItsConnection();
    void databaseReopenedAfterLosingConnection();
    void databaseDownAtStartRefusesLogins();
    void missingDatabaseSettingsAreNamed_data();
    void missingDatabaseSettingsAreNamed();

private:
    bool startServer(TestEnv &env);
    bool seed(TestEnv &env);

    // Holds the shared scratch environment from initTestCase() until
    // databaseDownAtStartRefusesLogins() resets it. It is null after that, so the later tests use
    // a local TestEnv.
    std::unique_ptr<TestEnv> mpEnv;
    // The server started last, whichever environment started it. Resetting that environment stops
    // the program, so the pointer is cleared along with it and must not be used until
    // startServer() sets it again.
    QProcess *mpServer = nullptr;
};

// Fills the scratch database with the accounts and devices the tests name. It returns false at the
// first checked failure, and initTestCase() then stops the run. Changing a row here changes what
// replies_data() must expect.
bool TestApiServer::seed(TestEnv &env)
{
    QSqlDatabase oDb = env.database(QStringLiteral("seed"));
    if (!oDb.isOpen())
        return false;
    QSqlQuery oQuery(oDb);
    // Name, password, group (0: none) and AppUserID (0: the next one). On the
    // room unit an account opens a control session when it is one of the
    // fixed accounts (1 to 3), a staff account (group 4), or carries exactly
    // one of the unit's own names; any other row is a visitor's or a
    // participant's.
    struct User { const char *pszName; const char *pszPassword; int nGroup; int nId; };
    // Several rows exist for one case each: a name and password full of quotes, semicolon and
    // backslash, an empty password, and two accounts whose names differ only in letter case but
    // have different passwords. The last pair shows whether a login can borrow the password of the
    // other spelling.
    const User aUsers[] = {{"alice", "secret", 4, 0},
                           {"bob", "bobpw", 4, 0},
                           {"o'brien\\x", "p\"w;'--", 4, 0},
                           {"nopw", "", 4, 0},
                           {"carol", "carolpw", 9, 0},
                           {"tessalomaster", "masterpw", 0, 0},
                           {"tessaloadmin", "adminpw", 0, 0},
                           {"su", "supw", 0, 1},
                           {"drifter", "visitorpw", 0, 0},
                           {"TessaloMaster", "visitorpw", 0, 0}};
    for (const User &oUser : aUsers) {
        oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppUserID, AppLoginName, Password) VALUES (?, ?, MD5(?))"));
        // A null value makes the database assign the next AppUserID, while "su" asks for 1 because
        // the fixed accounts are known by their numbers.
        oQuery.addBindValue(oUser.nId ? QVariant(oUser.nId) : QVariant(QVariant::Int));
        oQuery.addBindValue(QString::fromUtf8(oUser.pszName));
        oQuery.addBindValue(QString::fromUtf8(oUser.pszPassword));
        if (!oQuery.exec()) {
            qWarning() << oQuery.lastError().text();
            return false;
        }
        if (oUser.nGroup) {
            // The new ID is fetched before the query object is prepared again, since preparing
            // discards the result of the insert.
            const QVariant vId = oQuery.lastInsertId();
            oQuery.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, ?)"));
            oQuery.addBindValue(vId);
            oQuery.addBindValue(oUser.nGroup);
            if (!oQuery.exec())
                return false;
        }
    }
    for (const char *pszIp : {"127.0.0.2", "127.0.0.3"}) {
        oQuery.prepare(QStringLiteral("INSERT INTO deviceinventory (DeviceName, DeviceIP) VALUES (?, ?)"));
        oQuery.addBindValue(QStringLiteral("room control"));
        oQuery.addBindValue(QLatin1String(pszIp));
        if (!oQuery.exec())
            return false;
        // LAST_INSERT_ID() is kept per database connection, so this must run on the same
        // connection straight after the device's insert. The status starts at 0, a value neither a
        // server start nor a login leaves, so a later -1 or 1 was written by the server.
        oQuery.exec(QStringLiteral("INSERT INTO tbl_sys_report (deviceID_Fk, Network_status) VALUES (LAST_INSERT_ID(), 0)"));
    }
    return true;
}

bool TestApiServer::startServer(TestEnv &env)
{
    // Without this check a server left over from another run would answer the port test below, and
    // the tests would then talk to a program with another database and log.
    if (portAnswers(kPort)) {
        qWarning("something already listens on port 9982");
        return false;
    }
    mpServer = env.startProgram(QStringLiteral("NUVApiServer"));
    // Both conditions are needed: a program that exits at once fails on its state, and one that
    // runs but does not listen within ten seconds fails on the port.
    return mpServer->state() == QProcess::Running && TestEnv::waitForPort(kPort, 10000);
}

// The steps build on each other. The database must exist before it is seeded, and be seeded before
// the server starts, because the server marks the listed devices offline at start. A failed check
// here makes Qt Test skip all the test functions.
void TestApiServer::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QVERIFY(seed(*mpEnv));
    QVERIFY(startServer(*mpEnv));
}

// In a full run the environment is already gone by now, and resetting an empty pointer does
// nothing. It matters when only some of the tests were selected.
void TestApiServer::cleanupTestCase()
{
    mpEnv.reset();
}

void TestApiServer::replies_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QByteArray>("expected");

    const QString strLocal = QStringLiteral("127.0.0.1");
    const QString strRemote = QStringLiteral("127.0.0.2");
    using L = QList<QByteArray>;

    QTest::newRow("empty user name") << strLocal << L{rec("", "", "Login")} << QByteArray("Error11\r\n");
    // Command words are matched with their case: "login" is not taken for "Login" and comes back
    // as an unknown command.
    QTest::newRow("word in lower case") << strLocal << L{rec("x", "", "login")}
                                        << QByteArray("InvalidCommand|login\r\n");
    QTest::newRow("central-server word") << strLocal << L{rec("x", "", "Matrix")}
                                         << QByteArray("InvalidCommand|Matrix\r\n");
    QTest::newRow("not XML") << strLocal << L{"hello"} << QByteArray("Error11\r\n");
    // Leaving out the Pwd element spoils the reading of what follows. The reply names an empty
    // command although Cmd holds "Login", so the record does not count as a login.
    QTest::newRow("Pwd left out") << strLocal << L{"<P><UN>x</UN><Cmd>Login</Cmd><P1></P1></P>"}
                                  << QByteArray("InvalidCommand|\r\n");
    QTest::newRow("relay word before login") << strLocal << L{rec("x", "", "PList")} << QByteArray("Error12\r\n");
    QTest::newRow("Response before login") << strLocal << L{rec("x", "", "Response", "a", "1")}
                                           << QByteArray("Error12\r\n");
    // Neither record gets an answer: a loopback login succeeds without a text, and PList is
    // accepted but has no admin client to go to. A refused login or a missing session would show
    // up as text.
    QTest::newRow("loopback login is silent") << strLocal
                                              << L{rec("tessalosetting", "", "Login"), rec("tessalosetting", "", "PList")}
                                              << QByteArray();
    QTest::newRow("loopback session checks the user name")
        << strLocal << L{rec("tessalosetting", "", "Login"), rec("other", "", "PList")} << QByteArray("Error12\r\n");
    QTest::newRow("remote right password") << strRemote << L{rec("alice", "secret", "Login")}
                                           << QByteArray("Login\r\n" + kLoginOk);
    // The password differs from the seeded one only in its first letter, "Secret" for "secret", so
    // this also shows that the comparison heeds case.
    QTest::newRow("remote wrong password") << strRemote << L{rec("alice", "Secret", "Login")}
                                           << QByteArray("Login\r\n" + kLoginFail);
    QTest::newRow("quotes compared as text") << strRemote << L{rec("o'brien\\x", "p\"w;'--", "Login")}
                                             << QByteArray("Login\r\n" + kLoginOk);
    QTest::newRow("quote trick refused") << strRemote << L{rec("alice' OR '1'='1", "x' OR '1'='1", "Login")}
                                         << QByteArray("Login\r\n" + kLoginFail);
    QTest::newRow("participant account opens no session") << strRemote << L{rec("carol", "carolpw", "Login")}
                                                          << QByteArray("Login\r\n" + kLoginFail);
    QTest::newRow("empty password") << strRemote << L{rec("nopw", "", "Login")} << QByteArray("Login\r\n" + kLoginOk);
    // Four records, four replies: alice gets in, bob's wrong password is refused, bob's PList gets
    // Error12 because the failed login gave him no session, and alice's Response gets Error12
    // because an ordinary network session may not answer for the unit.
    QTest::newRow("failure keeps the earlier session")
        << strRemote << L{rec("alice", "secret", "Login"), rec("bob", "wrong", "Login"), rec("bob", "", "PList"),
                          rec("alice", "", "Response", "x", "1")}
        << QByteArray("Login\r\n" + kLoginOk + kLoginFail + "Error12\r\nError12\r\n");
    QTest::newRow("master login is silent") << strRemote << L{rec("tessalomaster", "masterpw", "Login")}
                                            << QByteArray("Login\r\n");
    QTest::newRow("fixed account") << strRemote << L{rec("su", "supw", "Login")} << QByteArray("Login\r\n" + kLoginOk);
    QTest::newRow("account in no group is a visitor's")
        << strRemote << L{rec("drifter", "visitorpw", "Login"), rec("drifter", "", "PowerOff")}
        << QByteArray("Login\r\n" + kLoginFail + "Error12\r\n");
    // "visitorpw" belongs to the row "TessaloMaster". A name comparison that ignores case would
    // find that row and let the caller in as "tessalomaster", so the login has to be refused.
    QTest::newRow("master name through another spelling's row")
        << strRemote << L{rec("tessalomaster", "visitorpw", "Login")} << QByteArray("Login\r\n" + kLoginFail);
    QTest::newRow("master wrong password") << strRemote << L{rec("tessalomaster", "x", "Login")}
                                           << QByteArray("Login\r\n" + kLoginFail);
    QTest::newRow("ApiClient from its own listed address")
        << strRemote << L{rec("ApiClient", "127.0.0.2", "Login", "00:11:22:33:44:55")}
        << QByteArray("Login\r\nLogin|1\r\n");
    // An open ApiClient session has limited rights. Reboot and reading the code are refused with
    // Error12, while the same RCode command asking for RTime is answered with 30, so the decision
    // depends on the parameters and not on the command word alone.
    QTest::newRow("ApiClient does not administer the unit")
        << strRemote << L{rec("ApiClient", "127.0.0.2", "Login"), rec("ApiClient", "", "Reboot"),
                          rec("ApiClient", "", "RCode", "Get", "Code"), rec("ApiClient", "", "RCode", "Get", "RTime")}
        << QByteArray("Login\r\nLogin|1\r\nError12\r\nError12\r\nRCode|Get|RTime|30\r\n");
    QTest::newRow("ApiClient naming another listed address")
        << strRemote << L{rec("ApiClient", "127.0.0.3", "Login")} << QByteArray("Login\r\nLogin|0\r\n");
    QTest::newRow("ApiClient from an unlisted address")
        << QStringLiteral("127.0.0.4") << L{rec("ApiClient", "127.0.0.4", "Login")}
        << QByteArray("Login\r\nLogin|0\r\n");
    // The right password opens a session with this name from the network, but not the admin role.
    // Response and Update are both refused, whereas the same name on a loopback connection may use
    // them, as the relay tests do.
    QTest::newRow("admin name from the network cannot answer")
        << strRemote << L{rec("tessaloadmin", "adminpw", "Login"), rec("tessaloadmin", "", "Response", "x", "1"),
                          rec("tessaloadmin", "", "Update", "x")}
        << QByteArray("Login\r\n" + kLoginOk + "Error12\r\nError12\r\n");
    QTest::newRow("non-admin loopback session cannot push updates")
        << strLocal << L{rec("tessalosetting", "", "Login"), rec("tessalosetting", "", "Update", "x")}
        << QByteArray("Error12\r\n");
}

// Sends all the records without waiting in between and compares everything received as one string,
// so a missing, extra or misplaced answer fails the row.
void TestApiServer::replies()
{
    QFETCH(QString, from);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QByteArray, expected);

    ControlPeer oPeer(from);
    QVERIFY(oPeer.connected());
    for (const QByteArray &baRecord : records)
        oPeer.send(baRecord);
    QCOMPARE(oPeer.drain(), expected);
}

// Follows an ApiClient login into the database. Earlier rows of replies() logged in from the same
// address with another MAC address or none, so the new value proves that this login wrote it.
void TestApiServer::apiClientLoginUpdatesInventory()
{
    ControlPeer oPeer(QStringLiteral("127.0.0.2"));
    oPeer.send(rec("ApiClient", "127.0.0.2", "Login", "AA:BB:CC:DD:EE:01"));
    QCOMPARE(oPeer.drain(), QByteArray("Login\r\nLogin|1\r\n"));

    QSqlQuery oQuery(mpEnv->database(QStringLiteral("check")));
    QVERIFY(oQuery.exec(QStringLiteral("SELECT d.DeviceIP, d.MacAddress, r.Network_status FROM deviceinventory d "
                                       "JOIN tbl_sys_report r ON r.deviceID_Fk = d.DID ORDER BY d.DeviceIP")));
    QVERIFY(oQuery.next());
    QCOMPARE(oQuery.value(1).toString(), QStringLiteral("AA:BB:CC:DD:EE:01"));
    QCOMPARE(oQuery.value(2).toInt(), 1);
    // The other device was set offline at start and nobody logged in for it.
    QVERIFY(oQuery.next());
    QCOMPARE(oQuery.value(0).toString(), QStringLiteral("127.0.0.3"));
    QCOMPARE(oQuery.value(2).toInt(), -1);

    // The session is open: a meeting command is accepted (no admin client is
    // connected, so it gets no answer).
    oPeer.send(rec("ApiClient", "", "DisplayStatus"));
    QCOMPARE(oPeer.drain(), QByteArray());
}

// Follows a request through the server and back: the requester's command reaches the admin client
// with a connection number in P7, and the admin's Response carries the text in P1 and that number
// in P2. The second logged-in peer is there to show that the answer is not broadcast.
void TestApiServer::relayReachesOnlyTheRequester()
{
    ControlPeer oRequester(QStringLiteral("127.0.0.2"));
    oRequester.send(rec("alice", "secret", "Login"));
    QCOMPARE(oRequester.drain(), QByteArray("Login\r\n" + kLoginOk));
    ControlPeer oBystander(QStringLiteral("127.0.0.2"));
    oBystander.send(rec("bob", "bobpw", "Login"));
    QCOMPARE(oBystander.drain(), QByteArray("Login\r\n" + kLoginOk));

    // No admin client yet: the request goes nowhere and gets no answer.
    oRequester.send(rec("alice", "", "PList"));
    QCOMPARE(oRequester.drain(), QByteArray());

    ControlPeer oAdmin;
    oAdmin.send(rec("tessaloadmin", "", "Login"));
    QCOMPARE(oAdmin.drain(), QByteArray());

    // P1 holds characters that are special in XML, so the relay must escape them again. P4 is
    // filled in only to show that the relay drops it: three parameters are passed on, and P4
    // arrives empty.
    oRequester.send(rec("alice", "", "PList", "a<b&c", "two", "three", "not passed"));
    const QByteArray baRelay = oAdmin.readUntil("</P>\r\n");
    QVERIFY2(baRelay.endsWith("</P>\r\n"), baRelay.constData());
    QVERIFY2(baRelay.contains("<P1>a&lt;b&amp;c</P1>"), baRelay.constData());
    const CCommandParser::CmdInformation oRelay = CCommandParser::parse(QString::fromLatin1(baRelay));
    QCOMPARE(oRelay.mcstrUN, QStringLiteral("alice"));
    QCOMPARE(oRelay.mcstrPwd, QString());
    QCOMPARE(oRelay.mcstrCmd, QStringLiteral("PList"));
    QCOMPARE(oRelay.mcstrP1, QStringLiteral("a<b&c"));
    QCOMPARE(oRelay.mcstrP2, QStringLiteral("two"));
    QCOMPARE(oRelay.mcstrP3, QStringLiteral("three"));
    QCOMPARE(oRelay.mcstrP4, QString());
    // P7 is the only link between the answer and the requester. It has to be a plain unsigned
    // number, since the server reads it back from the Response.
    bool bNumber = false;
    oRelay.mcstrP7.toULongLong(&bNumber);
    QVERIFY2(bNumber, qPrintable(oRelay.mcstrP7));

    oAdmin.send(rec("tessaloadmin", "", "Response", "PList|alice|bob", oRelay.mcstrP7));
    QCOMPARE(oRequester.readUntil("\r\n"), QByteArray("PList|alice|bob\r\n"));
    QCOMPARE(oBystander.drain(), QByteArray());
    QCOMPARE(oAdmin.drain(), QByteArray());

    // The requester cannot answer on the admin client's behalf, not even to itself.
    oRequester.send(rec("alice", "", "Response", "forged", oRelay.mcstrP7));
    QCOMPARE(oRequester.drain(), QByteArray("Error12\r\n"));
}

// With two admin clients connected, each gets a copy of the request with the same connection
// number. Both answers are delivered, so the requester sees the line twice: the server does not
// treat the first answer as closing the request.
void TestApiServer::relayGoesToEveryAdminClient()
{
    ControlPeer oAdminOne;
    oAdminOne.send(rec("tessaloadmin", "", "Login"));
    ControlPeer oAdminTwo;
    oAdminTwo.send(rec("oroadmin", "", "Login"));
    QCOMPARE(oAdminOne.drain(), QByteArray());
    QCOMPARE(oAdminTwo.drain(), QByteArray());
    ControlPeer oRequester(QStringLiteral("127.0.0.2"));
    oRequester.send(rec("bob", "bobpw", "Login"));
    QCOMPARE(oRequester.drain(), QByteArray("Login\r\n" + kLoginOk));

    oRequester.send(rec("bob", "", "HDMI", "Get"));
    const CCommandParser::CmdInformation oOne =
        CCommandParser::parse(QString::fromLatin1(oAdminOne.readUntil("</P>\r\n")));
    const CCommandParser::CmdInformation oTwo =
        CCommandParser::parse(QString::fromLatin1(oAdminTwo.readUntil("</P>\r\n")));
    QCOMPARE(oOne.mcstrCmd, QStringLiteral("HDMI"));
    QCOMPARE(oTwo.mcstrCmd, QStringLiteral("HDMI"));
    QCOMPARE(oOne.mcstrP7, oTwo.mcstrP7);

    oAdminOne.send(rec("tessaloadmin", "", "Response", "HDMI|Get|1", oOne.mcstrP7));
    oAdminTwo.send(rec("oroadmin", "", "Response", "HDMI|Get|1", oTwo.mcstrP7));
    QCOMPARE(oRequester.readUntil("HDMI|Get|1\r\nHDMI|Get|1\r\n"), QByteArray("HDMI|Get|1\r\nHDMI|Get|1\r\n"));
}

void TestApiServer::answerForAGoneConnectionReachesNobody()
{
    ControlPeer oAdmin;
    oAdmin.send(rec("tessaloadmin", "", "Login"));
    QCOMPARE(oAdmin.drain(), QByteArray());

    // The number is kept as the text the relay gave, so that it can be sent back unchanged after
    // its connection has closed.
    QString strGoneId;
    {
        ControlPeer oGone(QStringLiteral("127.0.0.2"));
        oGone.send(rec("alice", "secret", "Login"));
        QCOMPARE(oGone.drain(), QByteArray("Login\r\n" + kLoginOk));
        oGone.send(rec("alice", "", "PList", "cnt"));
        strGoneId = CCommandParser::parse(QString::fromLatin1(oAdmin.readUntil("</P>\r\n"))).mcstrP7;
        QVERIFY(!strGoneId.isEmpty());
        oGone.close();
    }
    // Newcomers may get the socket number the gone connection had; the
    // answer still must not reach them.
    QList<std::shared_ptr<ControlPeer>> lstNew;
    for (int n = 0; n < 5; ++n) {
        auto pPeer = std::make_shared<ControlPeer>(QStringLiteral("127.0.0.2"));
        pPeer->send(rec("alice", "secret", "Login"));
        QCOMPARE(pPeer->drain(), QByteArray("Login\r\n" + kLoginOk));
        // The list keeps the newcomers connected while the late answer is sent. If they were
        // destroyed inside the loop, there would be nobody the answer could wrongly reach.
        lstNew << pPeer;
    }
    oAdmin.send(rec("tessaloadmin", "", "Response", "PList|cnt|1", strGoneId));
    // An address that is not a number is dropped as quietly as a stale one, and the admin client
    // gets no error for either.
    oAdmin.send(rec("tessaloadmin", "", "Response", "PList|cnt|1", QStringLiteral("not a number")));
    QCOMPARE(oAdmin.drain(), QByteArray());
    for (const auto &pPeer : lstNew)
        QCOMPARE(pPeer->drain(), QByteArray());
}

// An Update goes to logged-in sessions, both local and network, but not to a peer that has only
// connected, nor back to the sender.
void TestApiServer::updateReachesLoggedInPeersOnly()
{
    ControlPeer oAdmin;
    oAdmin.send(rec("tessaloadmin", "", "Login"));
    ControlPeer oSettings;
    oSettings.send(rec("tessalosetting", "", "Login"));
    ControlPeer oApi(QStringLiteral("127.0.0.2"));
    oApi.send(rec("ApiClient", "127.0.0.2", "Login"));
    ControlPeer oStranger(QStringLiteral("127.0.0.2"));
    // Records on different connections have no order among themselves. Draining all four peers
    // first makes sure the logins have been handled before the Update is sent, and clears the
    // greetings out of the later comparisons.
    QCOMPARE(oAdmin.drain(), QByteArray());
    QCOMPARE(oSettings.drain(), QByteArray());
    QCOMPARE(oApi.drain(), QByteArray("Login\r\nLogin|1\r\n"));
    QCOMPARE(oStranger.drain(), QByteArray("Login\r\n"));

    oAdmin.send(rec("tessaloadmin", "", "Update", "DisplayStatus|1|alice"));
    QCOMPARE(oSettings.readUntil("\r\n"), QByteArray("DisplayStatus|1|alice\r\n"));
    QCOMPARE(oApi.readUntil("\r\n"), QByteArray("DisplayStatus|1|alice\r\n"));
    QCOMPARE(oStranger.drain(), QByteArray());
    QCOMPARE(oAdmin.drain(), QByteArray());
}

void TestApiServer::recordsInOneWriteAndSplitRecord()
{
    ControlPeer oPeer;
    // Two records back to back in one write, the second without a user name
    // of its own: two answers, in order.
    oPeer.send(rec("x", "", "First") + "<P><UN></UN><Pwd></Pwd><Cmd>Second</Cmd></P>");
    QCOMPARE(oPeer.drain(), QByteArray("InvalidCommand|First\r\nError11\r\n"));

    // One record in three writes, with pauses so that they arrive apart: one answer.
    ControlPeer oRemote(QStringLiteral("127.0.0.2"));
    // The greeting is taken out first, so the final comparison holds only the answer to the
    // divided record.
    QCOMPARE(oRemote.readUntil("Login\r\n"), QByteArray("Login\r\n"));
    const QByteArray baLogin = rec("alice", "secret", "Login");
    // The division rounds down and the last piece takes the remainder: 100 bytes would go as 33,
    // 33 and 34. The CR LF added after the last piece must not bring an answer of its own.
    const int nThird = baLogin.size() / 3;
    oRemote.send(baLogin.left(nThird));
    QTest::qWait(150);
    oRemote.send(baLogin.mid(nThird, nThird));
    QTest::qWait(150);
    oRemote.send(baLogin.mid(2 * nThird) + "\r\n");
    QCOMPARE(oRemote.drain(), kLoginOk);
}

void TestApiServer::recordCutAtEveryPositionIsReadOnce()
{
    // The second record is cut at every byte: its first part arrives with a
    // whole record (whose answer shows the server has read them), the rest
    // in a later read. Each record is answered exactly once.
    ControlPeer oPeer;
    const QByteArray baFirst = rec("x", "", "First");
    const QByteArray baSecond = rec("x", "", "Second");
    const QByteArray baFirstReply = "InvalidCommand|First\r\n";
    const QByteArray baSecondReply = "InvalidCommand|Second\r\n";
    // The cut runs from 1 to one less than the record's size, so both parts hold at least one
    // byte. Waiting for the first reply before sending the rest is what keeps the two parts from
    // arriving in one read.
    for (int nCut = 1; nCut < baSecond.size(); ++nCut) {
        oPeer.send(baFirst + baSecond.left(nCut));
        QCOMPARE(oPeer.readUntil(baFirstReply), baFirstReply);
        oPeer.send(baSecond.mid(nCut));
        QCOMPARE(oPeer.readUntil(baSecondReply), baSecondReply);
    }
    // The loop stops reading as soon as each expected reply is in, so a second answer to the last
    // record would only be noticed here.
    QCOMPARE(oPeer.drain(), QByteArray());
}

void TestApiServer::inputDuringRefusedLoginPauseIsReadAfterIt()
{
    // What comes while a refused login's pause runs waits in the server and
    // is read, whole and in order, once the pause is over.
    ControlPeer oGuesser(QStringLiteral("127.0.0.2"));
    QCOMPARE(oGuesser.readUntil("Login\r\n"), QByteArray("Login\r\n"));
    // The wrong password starts the pause. The two writes after it put a record boundary and a cut
    // record into the waiting input, so the final comparison covers both order and completeness.
    oGuesser.send(rec("alice", "guess", "Login"));
    const QByteArray baLogin = rec("alice", "secret", "Login");
    oGuesser.send(baLogin.left(baLogin.size() / 2));
    oGuesser.send(baLogin.mid(baLogin.size() / 2) + rec("x", "", "Later"));
    QCOMPARE(oGuesser.drain(), QByteArray(kLoginFail + kLoginOk + "InvalidCommand|Later\r\n"));
}

void TestApiServer::recordBeforePeerClosesIsAnswered()
{
    // A peer that sends its record and shuts its side gets the answer, and
    // the server then closes the connection.
    ControlPeer oPeer;
    oPeer.send(rec("x", "", "Last"));
    // Shutting only the sending side on the raw descriptor leaves the peer able to read, which
    // closing the Qt socket would not. The record has to have left Qt's write buffer by then,
    // because nothing can be sent after this call.
    QCOMPARE(::shutdown(int(oPeer.socket().socketDescriptor()), SHUT_WR), 0);
    QCOMPARE(oPeer.readUntil("InvalidCommand|Last\r\n"), QByteArray("InvalidCommand|Last\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(oPeer.socket().state(), QAbstractSocket::UnconnectedState, 15000);
}

// Compares the server's socket count before, during and after 200 connections, some of them left
// with an unfinished record.
void TestApiServer::connectionsLeaveNoSockets()
{
    const qint64 nPid = mpServer->processId();
    // Connections of the earlier tests may still be closing: start from a
    // count that has stopped changing.
    int nBefore = socketCount(nPid);
    // Waits until three samples in a row equal the one before them, or gives up after 100 rounds
    // of 100 ms. For counts 7, 5, 5, 5, 5 it stops at the last 5. A baseline taken too early would
    // be too high and could hide a leak.
    for (int nSame = 0, n = 0; nSame < 3 && n < 100; ++n) {
        QTest::qWait(100);
        const int nNow = socketCount(nPid);
        nSame = nNow == nBefore ? nSame + 1 : 0;
        nBefore = nNow;
    }
    QVERIFY(nBefore > 0);
    {
        QList<std::shared_ptr<ControlPeer>> lstPeers;
        for (int n = 0; n < 200; ++n) {
            // Half from the unit, half from eight hosts elsewhere (each holds
            // at most a small share of the total).
            auto pPeer = std::make_shared<ControlPeer>(n % 2 ? QStringLiteral("127.0.0.%1").arg(2 + (n / 2) % 8)
                                                             : QStringLiteral("127.0.0.1"));
            QVERIFY(pPeer->connected());
            if (n % 3 == 0)
                pPeer->send(rec("alice", "secret", "Login").left(30)); // left half-sent
            lstPeers << pPeer;
        }
        // All 200 are served at once.
        QCOMPARE(lstPeers.last()->drain(), QByteArray("Login\r\n"));
        const int nOpen = socketCount(nPid);
        QVERIFY2(nOpen >= nBefore + 200, qPrintable(QStringLiteral("%1 sockets before, %2 open").arg(nBefore).arg(nOpen)));
    }
    // Closed: the server lets go of every one. The display link's own socket
    // may come and go meanwhile, hence the margin of one.
    int nAfter = socketCount(nPid);
    // Closing is not immediate, so the count gets up to ten seconds to fall back to the baseline.
    for (int n = 0; n < 100 && nAfter > nBefore; ++n) {
        QTest::qWait(100);
        nAfter = socketCount(nPid);
    }
    QVERIFY2(nAfter <= nBefore + 1, qPrintable(QStringLiteral("%1 sockets before, %2 after").arg(nBefore).arg(nAfter)));
    ControlPeer oPeer;
    QCOMPARE(oPeer.drain(), QByteArray());
}

void TestApiServer::junkDoesNotStopTheService()
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The upper
    // bound is exclusive, which makes the values 1 to 255.
    QRandomGenerator oRandom(20240611);
    QByteArray baRandom(1024 * 1024, '\0');
    for (char &c : baRandom)
        c = char(oRandom.bounded(1, 256)); // no NUL, so every byte is read as text
    const QByteArray baOpen = "<P><UN>" + QByteArray(1024 * 1024, 'A'); // a record that never ends

    for (const QByteArray &baJunk : {baRandom, baOpen, QByteArray("</P></P>\r\n\r\n<P><<<<&&&</P>")}) {
        ControlPeer oPeer;
        oPeer.send(baJunk);
        // The same connection still answers a well-formed record afterwards.
        oPeer.send(QByteArray("\r\n") + rec("x", "", "After"));
        // Junk may draw replies of its own, so only the end of the output is checked. The longer
        // timeout allows for a megabyte of input to be worked through first.
        const QByteArray baOut = oPeer.readUntil("InvalidCommand|After\r\n", 20000);
        QVERIFY2(baOut.endsWith("InvalidCommand|After\r\n"), baOut.right(200).constData());
    }
    QCOMPARE(mpServer->state(), QProcess::Running);
    ControlPeer oFresh(QStringLiteral("127.0.0.2"));
    oFresh.send(rec("alice", "secret", "Login"));
    QCOMPARE(oFresh.drain(), QByteArray("Login\r\n" + kLoginOk));
}

// Reads the log the shared server has written so far, so the search for "secret" also covers the
// logins of the earlier tests. The login must still be logged, with its Pwd element emptied.
void TestApiServer::logLeavesOutPasswordsAndCapsLines()
{
    ControlPeer oPeer(QStringLiteral("127.0.0.2"));
    oPeer.send(rec("bob", "bobpw", "Login"));
    oPeer.send(rec("bob", "", "Long", QString(20000, QLatin1Char('L'))));
    QCOMPARE(oPeer.drain(), QByteArray("Login\r\n" + kLoginOk + "InvalidCommand|Long\r\n"));

    // The lines of a turn are written when the server is about to wait,
    // just after the turn's replies.
    QByteArray baLog;
    QTRY_VERIFY((baLog = mpEnv->readFile(QStringLiteral("config/nuvapilog.txt"))).contains("<Cmd>Long</Cmd>"));
    QVERIFY(baLog.contains(": Server -> Constructer\r\n"));
    QVERIFY(baLog.contains(": NewConnection -> loclClintFalse\r\n"));
    QVERIFY(baLog.contains("Split Received -> <P><UN>bob</UN><Pwd></Pwd><Cmd>Login</Cmd>"));
    QVERIFY(!baLog.contains("bobpw"));
    QVERIFY(!baLog.contains("secret"));
    // The 20000 letters sent in P1 make a line far over the limit unless it is cut. The 200 bytes
    // on top of 4096 leave room for the date and subject.
    for (const QByteArray &baLine : baLog.split('\n'))
        QVERIFY2(baLine.size() < 4096 + 200, baLine.left(100).constData());
}

void TestApiServer::logLinesOfOneReadKeepOrderAndSizeLimit()
{
    // Grow the log (as a long day would) to just under its limit while the
    // server holds it open: the first of three records read together still
    // goes in, it fills the file, and the next two start the new one.
    const QString strLog = mpEnv->configDir() + QStringLiteral("/nuvapilog.txt");
    ControlPeer oPeer;
    QCOMPARE(oPeer.drain(), QByteArray());
    // Waits for the log to end in a complete record line, so the size taken below is not that of a
    // file still being written to.
    QTRY_VERIFY(mpEnv->readFile(QStringLiteral("config/nuvapilog.txt")).endsWith("<P10></P10></P>\r\n"));
    {
        QFile oFile(strLog);
        QVERIFY(oFile.open(QIODevice::Append));
        QVERIFY(oFile.size() < 4 * 1024 * 1024);
        // Leaves the file ten bytes short of 4 MiB. With 1000000 bytes already there, 3194294 are
        // added to give 4194294. Any log line is longer than ten bytes, so the next one must cross
        // the limit.
        QVERIFY(oFile.write(QByteArray(4 * 1024 * 1024 - 10 - int(oFile.size()), 'g')) > 0);
    }
    // One write keeps the three records together, so that the file changes in the middle of one
    // batch of log lines.
    oPeer.send(rec("x", "", "RotateFirst") + rec("x", "", "RotateSecond") + rec("x", "", "RotateThird"));
    QCOMPARE(oPeer.drain(), QByteArray("InvalidCommand|RotateFirst\r\nInvalidCommand|RotateSecond\r\n"
                                       "InvalidCommand|RotateThird\r\n"));

    QByteArray baNew;
    // None of the three records has the user name "probe", so a line with it belongs to later
    // input. Once it is there, the lines of all three have been written and both files can be
    // compared.
    QTRY_VERIFY((baNew = mpEnv->readFile(QStringLiteral("config/nuvapilog.txt"))).contains("<UN>probe</UN>"));
    const QByteArray baOld = mpEnv->readFile(QStringLiteral("config/nuvapilog.txt.1"));
    QVERIFY(baOld.endsWith("<Cmd>RotateFirst</Cmd><P1></P1><P2></P2><P3></P3><P4></P4><P5></P5><P6></P6><P7></P7>"
                           "<P8></P8><P9></P9><P10></P10></P>\r\n"));
    QVERIFY(!baOld.contains("<Cmd>RotateSecond</Cmd>"));
    const int nSecond = baNew.indexOf("Split Received -> <P><UN>x</UN><Pwd></Pwd><Cmd>RotateSecond</Cmd>");
    const int nThird = baNew.indexOf("Split Received -> <P><UN>x</UN><Pwd></Pwd><Cmd>RotateThird</Cmd>");
    // A line begins with its date, so a match can never be at 0, and indexOf() returns -1 when
    // there is none.
    QVERIFY(nSecond > 0);
    QVERIFY(nThird > nSecond);
    // Every line is whole: date, subject, text, CR LF.
    for (const QByteArray &baLine : baNew.split('\n'))
        QVERIFY2(baLine.isEmpty() || (baLine.endsWith('\r') && baLine.contains(": Split Received -> <P>")),
                 baLine.left(100).constData());
}

// Three logins arrive in one write: two refused, then a good one. The other peer's whole exchange
// is checked before the guesser's output is read, and the guesser's replies must then come in the
// order sent.
void TestApiServer::refusedLoginHoldsOnlyItsConnection()
{
    ControlPeer oGuesser(QStringLiteral("127.0.0.2"));
    QCOMPARE(oGuesser.readUntil("Login\r\n"), QByteArray("Login\r\n"));
    oGuesser.send(rec("alice", "guess1", "Login") + rec("alice", "guess2", "Login") + rec("alice", "secret", "Login"));
    // Another connection is served while the guesses wait their turn.
    ControlPeer oOther(QStringLiteral("127.0.0.2"));
    oOther.send(rec("bob", "bobpw", "Login"));
    QCOMPARE(oOther.drain(), QByteArray("Login\r\n" + kLoginOk));
    // The guesses are answered one after the other, in order.
    QCOMPARE(oGuesser.drain(), QByteArray(kLoginFail + kLoginFail + kLoginOk));
}

void TestApiServer::databaseReopenedAfterLosingConnection()
{
    // Cut the server's database connection under it, as a database restart would.
    QSqlDatabase oDb = mpEnv->database(QStringLiteral("killer"));
    QSqlQuery oQuery(oDb);
    QVERIFY(oQuery.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST "
                                       "WHERE DB = DATABASE() AND ID <> CONNECTION_ID()")));
    // The IDs are collected before any connection is killed. The query leaves out its own
    // connection, because killing that would end this loop too.
    QList<qlonglong> lstIds;
    while (oQuery.next())
        lstIds << oQuery.value(0).toLongLong();
    QVERIFY(!lstIds.isEmpty());
    for (qlonglong nId : lstIds)
        QVERIFY2(QSqlQuery(oDb).exec(QStringLiteral("KILL %1").arg(nId)), qPrintable(oDb.lastError().text()));

    ControlPeer oPeer(QStringLiteral("127.0.0.2"));
    // This is the first login after the cut. It must succeed at once, so the server has to notice
    // the lost connection and reopen it within the same request instead of refusing the login.
    oPeer.send(rec("alice", "secret", "Login"));
    QCOMPARE(oPeer.drain(), QByteArray("Login\r\n" + kLoginOk));
}

// Starts a server whose database cannot be reached. It must still listen, refuse network logins
// that need the database, both by password and by device address, and let loopback programs in,
// whose login does not depend on it.
void TestApiServer::databaseDownAtStartRefusesLogins()
{
    mpEnv.reset(); // stops the server started for the other tests
    mpServer = nullptr;
    // The port must be free before the next start, because startServer() refuses to run while
    // something answers there. This waits up to five seconds.
    for (int n = 0; n < 50 && portAnswers(kPort); ++n)
        QTest::qWait(100);

    TestEnv env;
    QVERIFY(env.servicesUp());
    env.setIniValue(QStringLiteral("database/port"), QStringLiteral("1")); // nothing listens there
    // A log that has reached its size limit is set aside at the next line.
    const QByteArray baOldLog(4 * 1024 * 1024, 'o');
    // The full log has to be in place before the server starts, so that its very first line
    // triggers the change of file. The checks at the end expect the old content whole in the ".1"
    // file and none of it in the new one.
    env.writeConfigFile(QStringLiteral("nuvapilog.txt"), baOldLog);
    QVERIFY(startServer(env));

    ControlPeer oRemote(QStringLiteral("127.0.0.2"));
    oRemote.send(rec("alice", "secret", "Login"));
    oRemote.send(rec("ApiClient", "127.0.0.2", "Login"));
    QCOMPARE(oRemote.drain(), QByteArray("Login\r\n" + kLoginFail + "Login|0\r\n"));
    // The unit's own programs still get in.
    ControlPeer oLocal;
    oLocal.send(rec("tessalosetting", "", "Login"));
    oLocal.send(rec("tessalosetting", "", "PList"));
    QCOMPARE(oLocal.drain(), QByteArray());

    const QByteArray baLog = env.readFile(QStringLiteral("config/nuvapilog.txt"));
    QVERIFY(baLog.contains(": Database -> NotConnected\r\n"));
    QVERIFY(!baLog.contains("Databse -> opened"));
    QVERIFY(baLog.contains(": Server -> Constructer\r\n"));
    QVERIFY(!baLog.contains("ooo"));
    QCOMPARE(env.readFile(QStringLiteral("config/nuvapilog.txt.1")), baOldLog);
}

void TestApiServer::missingDatabaseSettingsAreNamed_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no unit.ini at all
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("no unit.ini") << QByteArray() << QByteArray("is missing: [database] host, name, user and password");
    // A single newline makes a file that exists but sets nothing. It must not be an empty array,
    // because missingDatabaseSettingsAreNamed() takes that as a request to remove the file.
    QTest::newRow("empty unit.ini") << QByteArray("\n") << QByteArray("has no [database] host, name, user, password");
    // Only the missing key may be named here, while the row above expects all four. The port is
    // not among the required keys.
    QTest::newRow("no password")
        << QByteArray("[database]\nhost=127.0.0.1\nport=1\nname=ksb\nuser=ksb\n") << QByteArray("has no [database] password");
}

// Runs once per row, each time with a fresh environment and server. The server has to start
// listening even without usable settings, since startServer() waits for the port.
void TestApiServer::missingDatabaseSettingsAreNamed()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, logged);
    mpEnv.reset();
    mpServer = nullptr;
    QVERIFY(QTest::qWaitFor([]() { return !portAnswers(kPort); }, 10000));

    TestEnv env;
    if (ini.isEmpty())
        env.removeConfigFile(QStringLiteral("unit.ini"));
    else
        env.writeConfigFile(QStringLiteral("unit.ini"), ini);
    QVERIFY(startServer(env));
    // The file and the keys are named, not the driver's built-in socket.
    const QString strIni = env.configDir() + QStringLiteral("/unit.ini");
    QByteArray baLog;
    // The settings line is looked for in the same snapshot that holds the NotConnected line, so it
    // must have been written by the time that one appears.
    QTRY_VERIFY((baLog = env.readFile(QStringLiteral("config/nuvapilog.txt"))).contains(": Database -> NotConnected\r\n"));
    QVERIFY2(baLog.contains(": Database -> settings file " + strIni.toUtf8() + ' ' + logged), baLog.right(600));
    // Ends the server before the next row, which needs the port for its own.
    mpServer->kill();
    mpServer->waitForFinished(10000);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc output
// is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestApiServer)
#include "tst_apiserver.moc"
