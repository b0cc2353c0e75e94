// Who may open the control server: the real NUVPlayer (register handshake on
// 9984) and NUVApiServer (9982) over one scratch unit database, the real
// ejabberd, and a room-control peer on the network (bound to 127.0.0.2). A
// visitor's account, made by the display program with the visitor password
// every client knows, must not log in, nor a participant account; the unit's
// fixed accounts, its own account names and staff accounts still do. What a
// session may do follows its account: power, network, admission and reset
// commands need a fixed administrator account, and the room code is never
// read out to the network; the attacker is a process of its own on
// 127.0.0.2 with a plain socket. "shutdown" is a stand-in that records its
// runs.
#include "OutsidePeer.h"
#include "TestEnv.h"
#include "apipeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {

const char *const kVisitorPassword = "visitor-pw-of-this-unit";
const QByteArray kLoginOk = "Login Successful.\nNow Please send a command:\r\n";
const QByteArray kLoginFail = "Error13\nLogin Fail.\nPlease Login Again:\r\n";
// "IpInfo" of the test's interface file.
const char *const kNetworkReply = "IP:10.0.0.5|SUB:|GAT:|DNS:|\r\n";

QByteArray login(const QString &strUN, const QString &strPwd)
{
    return CCommandParser::CreateRecord(strUN, strPwd, QStringLiteral("Login")).toLatin1();
}

} // namespace

class TestApiVisitors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void visitorAccountsOpenNoSession_data();
    void visitorAccountsOpenNoSession();
    void unitAccountsStillLogIn_data();
    void unitAccountsStillLogIn();
    void networkSessionRights_data();
    void networkSessionRights();
    void unitProgramsKeepEveryRight();

private:
    bool addAccount(const QString &strName, const QString &strPassword, int nGroup, int nId = 0);
    QByteArray registerVisitor(const QString &strName);
    bool shutdownRan() const { return QFile::exists(mstrRecord); }

    std::unique_ptr<TestEnv> mpEnv;
    QString mstrRecord;
    QString mstrPrefix;
    QStringList mlstXmppUsers;
};

bool TestApiVisitors::addAccount(const QString &strName, const QString &strPassword, int nGroup, int nId)
{
    QSqlQuery oQuery(mpEnv->database());
    oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppUserID, AppLoginName, Password) VALUES (?, ?, MD5(?))"));
    oQuery.addBindValue(nId ? QVariant(nId) : QVariant(QVariant::Int));
    oQuery.addBindValue(strName);
    oQuery.addBindValue(strPassword);
    if (!oQuery.exec()) {
        qWarning() << oQuery.lastError().text();
        return false;
    }
    if (!nGroup)
        return true;
    const QVariant vId = oQuery.lastInsertId();
    oQuery.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, ?)"));
    oQuery.addBindValue(vId);
    oQuery.addBindValue(nGroup);
    return oQuery.exec();
}

QByteArray TestApiVisitors::registerVisitor(const QString &strName)
{
    mlstXmppUsers << strName;
    const QByteArray baRecord = "<Register><UN>" + strName.toUtf8() + "</UN><Pwd>" + kVisitorPassword
        + "</Pwd><Rcode></Rcode><P1>127.0.0.1</P1><P2>15</P2><P3></P3><P4></P4></Register>";
    return TestEnv::exchange(9984, baRecord, 5000, 300);
}


void TestApiVisitors::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY2(!portAnswers(kApiPort), "something already listens on port 9982");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QVERIFY(!mpEnv->startXvfb().isEmpty());
    mstrPrefix = QStringLiteral("v%1x%2").arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(100000));
    mpEnv->setIniValue(QStringLiteral("accounts/visitor_password"), QLatin1String(kVisitorPassword));
    mstrRecord = mpEnv->path(QStringLiteral("shutdown.rec"));
    mpEnv->setIniValue(QStringLiteral("programs/shutdown"),
                       mpEnv->writeScript(QStringLiteral("bin/shutdown"),
                                          "printf '%s\\n' \"$@\" >> '" + mstrRecord.toUtf8() + "'\n"));

    QVERIFY(addAccount(QStringLiteral("su"), QStringLiteral("supw"), 0, 1));
    QVERIFY(addAccount(mstrPrefix + QStringLiteral("staff"), QStringLiteral("staffpw"), 4));
    QVERIFY(addAccount(mstrPrefix + QStringLiteral("part"), QStringLiteral("partpw"), 9));

    QProcess *pPlayer = mpEnv->startProgram(QStringLiteral("NUVPlayer"));
    QVERIFY(pPlayer->state() == QProcess::Running);
    QVERIFY2(TestEnv::waitForPort(9984, 15000), "NUVPlayer does not listen on 9984");
    // A system root whose interface file names one address: "IpInfo" answers
    // with it, the same on every machine.
    const QString strInterface = mpEnv->path(QStringLiteral("sysroot/etc/sysconfig/network-scripts/ifcfg-eth0"));
    QVERIFY(QDir().mkpath(QFileInfo(strInterface).absolutePath()));
    {
        QFile oInterface(strInterface);
        QVERIFY(oInterface.open(QIODevice::WriteOnly));
        oInterface.write("IPADDR=10.0.0.5\n");
    }
    QProcess *pServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"), {},
                                            {QStringLiteral("TESSALO_SYSROOT=") + mpEnv->path(QStringLiteral("sysroot"))});
    QVERIFY(pServer->state() == QProcess::Running);
    QVERIFY2(TestEnv::waitForPort(kApiPort, 15000), "NUVApiServer does not listen on 9982");
}

void TestApiVisitors::cleanupTestCase()
{
    for (const QString &strUser : qAsConst(mlstXmppUsers))
        TestEnv::ejabberdctl({QStringLiteral("unregister"), strUser, QStringLiteral("127.0.0.1")});
    mpEnv.reset();
}

void TestApiVisitors::visitorAccountsOpenNoSession_data()
{
    QTest::addColumn<QString>("visitor");   // the name registered on 9984 ("~": this run's prefix)
    QTest::addColumn<QString>("user");      // the name that logs in on 9982
    QTest::newRow("fresh visitor") << "~guest" << "~guest";
    // The table's collation makes the master name match this visitor's row.
    QTest::newRow("master name by another spelling") << QString::fromUtf8("tessalom\u00e4ster") << "tessalomaster";
    QTest::newRow("name of the settings program") << "tessalosetting" << "tessalosetting";
}

void TestApiVisitors::visitorAccountsOpenNoSession()
{
    QFETCH(QString, visitor);
    QFETCH(QString, user);
    visitor.replace(QLatin1Char('~'), mstrPrefix);
    user.replace(QLatin1Char('~'), mstrPrefix);

    QVERIFY(registerVisitor(visitor).startsWith("<Register><UN>1</UN>"));
    // The visitor's row is there and matches what the peer logs in with.
    QSqlQuery oQuery(mpEnv->database());
    QVERIFY(oQuery.prepare(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = ? AND Password = MD5(?)")));
    oQuery.addBindValue(user);
    oQuery.addBindValue(QLatin1String(kVisitorPassword));
    QVERIFY(oQuery.exec() && oQuery.next());
    QVERIFY(oQuery.value(0).toInt() >= 1);

    ControlPeer oPeer(QStringLiteral("127.0.0.2"));
    QVERIFY(oPeer.connected());
    QCOMPARE(oPeer.ask(login(user, QLatin1String(kVisitorPassword))), QByteArray("Login\r\n" + kLoginFail));
    QCOMPARE(oPeer.ask(rec(user, QStringLiteral("PowerOff"))), QByteArray("Error12\r\n"));
    QCOMPARE(oPeer.ask(rec(user, QStringLiteral("PrsMode"), QStringLiteral("set"), QStringLiteral("1"))),
             QByteArray("Error12\r\n"));
    QVERIFY(!shutdownRan());
}

void TestApiVisitors::unitAccountsStillLogIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("fixed account") << "su" << "supw" << kLoginOk;
    QTest::newRow("master account") << "tessalomaster" << "masterpw" << QByteArray();
    QTest::newRow("participant account") << "~part" << "partpw" << kLoginFail;
    QTest::newRow("staff account") << "~staff" << "staffpw" << kLoginOk;
}

void TestApiVisitors::unitAccountsStillLogIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, reply);
    user.replace(QLatin1Char('~'), mstrPrefix);
    // Made only now: while it exists, the visitor's other spelling above is
    // a name another account holds and gets no row of its own.
    if (user == QLatin1String("tessalomaster"))
        QVERIFY(addAccount(user, password, 0));

    ControlPeer oPeer(QStringLiteral("127.0.0.2"));
    QVERIFY(oPeer.connected());
    QCOMPARE(oPeer.ask(login(user, password)), QByteArray("Login\r\n" + reply));
    if (reply == kLoginFail) {
        QCOMPARE(oPeer.ask(rec(user, QStringLiteral("IpInfo"))), QByteArray("Error12\r\n"));
        return;
    }
    // The session is open: a command that needs one is carried out.
    QCOMPARE(oPeer.ask(rec(user, QStringLiteral("IpInfo"))), QByteArray(kNetworkReply));
    if (QTest::currentDataTag() == QLatin1String("fixed account")) {
        QFile::remove(mstrRecord);
        QCOMPARE(oPeer.ask(rec(user, QStringLiteral("PowerOff"))), QByteArray("PowerOff|1\r\n"));
        QTRY_VERIFY(shutdownRan());
        QFile::remove(mstrRecord);
    }
}

void TestApiVisitors::networkSessionRights_data()
{
    QTest::addColumn<QString>("user");       // "~": this run's prefix
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("loginReply");
    QTest::addColumn<QStringList>("command"); // Cmd, P1, P2, P3
    QTest::addColumn<QByteArray>("reply");
    using L = QStringList;
    const QByteArray baNo = "Error12\r\n";
    const QString strStaff = QStringLiteral("~staff");
    const QString strSu = QStringLiteral("su");
    const QString strPart = QStringLiteral("~part");

    // A participant's own password opens nothing.
    QTest::newRow("participant reads the code") << strPart << "partpw" << kLoginFail << L{"RCode", "Get", "Code"} << baNo;
    QTest::newRow("participant powers off") << strPart << "partpw" << kLoginFail << L{"PowerOff"} << baNo;
    // Staff control the meeting, not the unit.
    QTest::newRow("staff reads the code") << strStaff << "staffpw" << kLoginOk << L{"RCode", "Get", "Code"} << baNo;
    QTest::newRow("staff switches the code off") << strStaff << "staffpw" << kLoginOk
                                                 << L{"RCode", "Set", "ActiveStatus", "0"} << baNo;
    QTest::newRow("staff sets the code time") << strStaff << "staffpw" << kLoginOk << L{"RCode", "set", "RTime", "5"}
                                              << baNo;
    QTest::newRow("staff reboots") << strStaff << "staffpw" << kLoginOk << L{"Reboot"} << baNo;
    QTest::newRow("staff powers off") << strStaff << "staffpw" << kLoginOk << L{"PowerOff"} << baNo;
    QTest::newRow("staff switches the mode") << strStaff << "staffpw" << kLoginOk << L{"PrsMode", "Set", "1"} << baNo;
    QTest::newRow("staff resets the room") << strStaff << "staffpw" << kLoginOk << L{"Reset"} << baNo;
    QTest::newRow("staff sets the network") << strStaff << "staffpw" << kLoginOk
                                            << L{"IpSetting", "10.0.0.9", "255.255.255.0"} << baNo;
    QTest::newRow("staff names the Wi-Fi") << strStaff << "staffpw" << kLoginOk << L{"SetSSID", "evil"} << baNo;
    // What staff still do.
    QTest::newRow("staff reads whether a code is on") << strStaff << "staffpw" << kLoginOk
                                                      << L{"RCode", "Get", "ActiveStatus"}
                                                      << QByteArray("RCode|Get|ActiveStatus|0\r\n");
    QTest::newRow("staff reads the mode") << strStaff << "staffpw" << kLoginOk << L{"PrsMode", "Get"}
                                          << QByteArray("PrsMode|Get|0\r\n");
    QTest::newRow("staff reads the network") << strStaff << "staffpw" << kLoginOk << L{"IpInfo"}
                                             << QByteArray(kNetworkReply);
    // The fixed administrator administers, but never reads the code out.
    QTest::newRow("administrator reads the code") << strSu << "supw" << kLoginOk << L{"RCode", "get", "code"} << baNo;
    QTest::newRow("administrator sets the code time") << strSu << "supw" << kLoginOk << L{"RCode", "Set", "RTime", "5"}
                                                      << QByteArray("RCode|Set|RTime|1\r\n");
    QTest::newRow("administrator switches the mode") << strSu << "supw" << kLoginOk << L{"PrsMode", "Set", "0"}
                                                     << QByteArray("PrsMode|Set|Error64\r\n");
}

void TestApiVisitors::networkSessionRights()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, loginReply);
    QFETCH(QStringList, command);
    QFETCH(QByteArray, reply);
    user.replace(QLatin1Char('~'), mstrPrefix);
    mpEnv->writeConfigFile(QStringLiteral("roomcodevalue.txt"), "4817");
    mpEnv->removeConfigFile(QStringLiteral("roomcode.txt"));
    QFile::remove(mstrRecord);

    while (command.size() < 4)
        command << QString();
    const QByteArray baCommand = CCommandParser::CreateRecord(user, QString(), command.at(0), command.at(1),
                                                              command.at(2), command.at(3)).toLatin1();
    const OutsidePeer::Result oResult =
        OutsidePeer::exchange(kApiPort, {login(user, password), baCommand, controlProbe()}, controlProbeReply());
    QVERIFY(oResult.bConnected);
    QCOMPARE(oResult.baReceived, QByteArray("Login\r\n") + loginReply + reply + controlProbeReply());
    QVERIFY(!oResult.baReceived.contains("4817"));
    QVERIFY(!shutdownRan());
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/roomcodevalue.txt")), QByteArray("4817"));
}

// The unit's own programs (the room unit's client, the settings program)
// connect from the unit's address and keep every command.
void TestApiVisitors::unitProgramsKeepEveryRight()
{
    mpEnv->writeConfigFile(QStringLiteral("roomcodevalue.txt"), "4817");
    ControlPeer oSettings;
    QVERIFY(oSettings.connected());
    oSettings.login(QStringLiteral("tessalosetting"));
    QCOMPARE(oSettings.ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("RCode"), QStringLiteral("Get"),
                               QStringLiteral("Code"))),
             QByteArray("RCode|Get|Code|4817\r\n"));
    QCOMPARE(oSettings.ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("RCode"), QStringLiteral("Set"),
                               QStringLiteral("RTime"), QStringLiteral("10"))),
             QByteArray("RCode|Set|RTime|1\r\n"));
    QFile::remove(mstrRecord);
    QCOMPARE(oSettings.ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("Reboot"))),
             QByteArray("Reboot|1\r\n"));
    QTRY_VERIFY(shutdownRan());
    QFile::remove(mstrRecord);
}

QTEST_GUILESS_MAIN(TestApiVisitors)
#include "tst_apivisitors.moc"
