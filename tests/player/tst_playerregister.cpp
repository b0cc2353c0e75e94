// The register handshake of the real NUVPlayer against the real unit
// database (a scratch one) and the real ejabberd: reply texts, the rows of
// AppUserList and UserLoggedIn, the admitted account's XMPP password (P4 of
// the reply; the logins with it and without it are processes of their own,
// tests/support/xmpp_unit_account.py), and no socket left behind.

#include "TestEnv.h"
#include "playerclient.h"
#include "playerrows.h"

#include "CRegisterRecord.h"
#include "CXmlText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <vector>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppRosterManager.h>

namespace {
const char *const scVisitorPassword = "visitor-pw-of-this-unit";
const char *const scShippedVisitorPassword = "p6ostrek9wy";
} // namespace

class tst_PlayerRegister : public QObject
{
    Q_OBJECT

private:
    TestEnv mcEnv;
    QProcess *mpPlayer = nullptr;
    QString mstrPrefix;          // makes this run's user names unique on the shared XMPP server
    QString mstrCode;            // the room code the program made at start
    QStringList mlstXmppUsers;   // accounts to remove from the XMPP server at the end
    QString mstrPassword;        // P4 of the last reply

    QString user(const QString &strName) const { return mstrPrefix + strName; }

    static QByteArray record(const QString &strUser, const QString &strPassword, const QString &strCode,
                             const QString &strLevel)
    {
        QByteArray ba = "<Register><UN>" + strUser.toUtf8() + "</UN><Pwd>" + strPassword.toUtf8() + "</Pwd><Rcode>"
            + strCode.toUtf8() + "</Rcode><P1>127.0.0.1</P1>";
        if (!strLevel.isNull())
            ba += "<P2>" + strLevel.toUtf8() + "</P2>";
        return ba + "<P3></P3><P4></P4></Register>";
    }

    // The log switch of the replies: the program reads it at its start, and
    // the trace log is on from the first test on.
    static QString &logSwitch()
    {
        static QString s_strLog = QStringLiteral("0");
        return s_strLog;
    }

    static QByteArray reply(const char *pcUn, const QString &strAddress, const QString &strCode, const char *pcP1,
                            const QString &strP3, const QString &strCards = QStringLiteral("-1"))
    {
        return QStringLiteral("<Register><UN>%1</UN><Pwd>%2-15-%7-1</Pwd><Rcode>%3</Rcode><P1>%4</P1><P2>%5</P2>"
                              "<P3>%6</P3><P4></P4></Register>")
            .arg(QLatin1String(pcUn), strAddress, strCode, QLatin1String(pcP1), strCards, strP3, logSwitch())
            .toUtf8();
    }

    // The reply of an admission: P4 carries the XMPP password, "*" here.
    static QByteArray admitted(const QString &strAddress, const QString &strCode, const char *pcP1,
                               const QString &strP3, const QString &strCards = QStringLiteral("-1"))
    {
        return reply("1", strAddress, strCode, pcP1, strP3, strCards).replace("<P4></P4>", "<P4>*</P4>");
    }

    // The "in use" reply of a name in the room whose holder could prove its
    // hold: P4 carries a challenge, "*" here.
    static QByteArray inUseChallenged(const QString &strAddress, const QString &strP3)
    {
        return reply("-2", strAddress, "", "2", strP3).replace("<P4></P4>", "<P4>*</P4>");
    }

    static QString p4Of(const QByteArray &baReply)
    {
        return CRegisterRecord::parse(QString::fromUtf8(baReply)).P4;
    }

    // A record with the proof of holding the name's XMPP password in P4.
    static QByteArray withProof(QByteArray baRecord, const QString &strName, const QString &strXmppPassword,
                                const QString &strChallenge)
    {
        const QString strProof =
            CRegisterRecord::holderProof(CRegisterRecord::holderKey(strXmppPassword), strChallenge, strName);
        return baRecord.replace("<P4></P4>", "<P4>" + strProof.toLatin1() + "</P4>");
    }

    // The reply with the text of a P4 that has one as "*"; the text itself
    // goes to mstrPassword (empty when P4 was).
    QByteArray registerFrom(const QByteArray &baRecord, const QString &strLocal = QStringLiteral("127.0.0.1"))
    {
        PlayerClient oClient(strLocal);
        QByteArray baReply = oClient.ask(baRecord);
        const int nStart = baReply.indexOf("<P4>") + 4;
        const int nEnd = baReply.indexOf("</P4>");
        mstrPassword.clear();
        if (nStart >= 4 && nEnd > nStart) {
            mstrPassword = QString::fromUtf8(baReply.mid(nStart, nEnd - nStart));
            baReply.replace(nStart, nEnd - nStart, "*");
        }
        return baReply;
    }

    // An XMPP login of a process of its own (slixmpp): 0 a session, 1 the
    // server refused the password, 2 neither in time.
    static int loginFromProcess(const QString &strUser, const QString &strPassword)
    {
        QProcess oLogin;
        oLogin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        oLogin.start(QStringLiteral("/usr/bin/python3"),
                     {TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_unit_account.py"),
                      QStringLiteral("login"), QStringLiteral("127.0.0.1"), strUser + QStringLiteral("@127.0.0.1"),
                      QStringLiteral("-"), QStringLiteral("60")});
        // The password through its standard input, never on its command line.
        oLogin.write(strPassword.toUtf8() + '\n');
        oLogin.closeWriteChannel();
        if (!oLogin.waitForFinished(90000)) {
            oLogin.kill();
            oLogin.waitForFinished();
            return 2;
        }
        return oLogin.exitStatus() == QProcess::NormalExit ? oLogin.exitCode() : 2;
    }

    // Whether the XMPP server takes the password for the account: a login
    // with no presence (nobody sees it), the password on standard input.
    static bool checkPassword(const QString &strUser, const QString &strPassword)
    {
        QProcess oLogin;
        oLogin.start(QStringLiteral("/usr/bin/python3"),
                     {TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_outsider.py"), QStringLiteral("login"),
                      QStringLiteral("--user"), strUser});
        oLogin.write(strPassword.toUtf8() + '\n');
        oLogin.closeWriteChannel();
        return oLogin.waitForFinished(60000) && oLogin.exitStatus() == QProcess::NormalExit && oLogin.exitCode() == 0;
    }

    // Starts the display program again (it reads unit.ini at its start).
    bool restartPlayer()
    {
        mpPlayer->terminate();
        if (!mpPlayer->waitForFinished(20000))
            return false;
        mpPlayer = mcEnv.startProgram(QStringLiteral("NUVPlayer"));
        logSwitch() = QFileInfo::exists(mcEnv.configDir() + QStringLiteral("/enabllog.txt")) ? QStringLiteral("1")
                                                                                          : QStringLiteral("0");
        if (!TestEnv::waitForPort(9984, 30000))
            return false;
        PlayerClient oClient;
        return oClient.ask("getPlS") == QByteArray("getPlS|0");
    }

    void setMode(int nMode)
    {
        mcEnv.writeConfigFile(QStringLiteral("chkPresentationMode.txt"), QByteArray::number(nMode));
    }

    void setRoomCode(bool bOn)
    {
        if (bOn)
            mcEnv.writeConfigFile(QStringLiteral("roomcode.txt"), "255,255,255\n");
        else
            mcEnv.removeConfigFile(QStringLiteral("roomcode.txt"));
    }

    int rowCount(const QString &strSql, const QVariantList &lstValues)
    {
        return countOf(mcEnv.database(), strSql, lstValues);
    }

    int loggedInRows(const QString &strName)
    {
        return rowCount(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ?"), {strName});
    }

    int accountRows(const QString &strName)
    {
        return rowCount(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = ?"), {strName});
    }

    void addAccount(const QString &strName, const QString &strPassword, int nGroup)
    {
        QSqlQuery oQuery(mcEnv.database());
        QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password) VALUES (?, md5(?))")));
        oQuery.addBindValue(strName);
        oQuery.addBindValue(strPassword);
        QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
        const int nId = oQuery.lastInsertId().toInt();
        if (nGroup) {
            QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, ?)")));
            oQuery.addBindValue(nId);
            oQuery.addBindValue(nGroup);
            QVERIFY(oQuery.exec());
        }
    }


    QByteArray traceLog() const { return mcEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt")); }

    QStringList registeredXmppUsers()
    {
        return TestEnv::ejabberdctl({QStringLiteral("registered_users"), QStringLiteral("127.0.0.1")}).split(QLatin1Char('\n'));
    }

    QXmppConfiguration xmppConfig(const QString &strUser, const QString &strPassword, const QString &strResource)
    {
        QXmppConfiguration oConfig;
        oConfig.setHost(mcEnv.iniValue(QStringLiteral("xmpp/host")));
        oConfig.setPort(quint16(mcEnv.iniValue(QStringLiteral("xmpp/port")).toInt()));
        oConfig.setDomain(QStringLiteral("127.0.0.1"));
        oConfig.setUser(strUser);
        oConfig.setPassword(strPassword);
        oConfig.setResource(strResource);
        oConfig.setAutoReconnectionEnabled(false);
        oConfig.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
        oConfig.setCaCertificates(QSslCertificate::fromPath(mcEnv.iniValue(QStringLiteral("xmpp/ca_certificate"))));
        return oConfig;
    }

    bool xmppLogin(const QString &strUser, const QString &strPassword)
    {
        QXmppClient oClient;
        const QXmppConfiguration oConfig = xmppConfig(strUser, strPassword, QStringLiteral("test"));
        QXmppRosterManager *pRoster = oClient.findExtension<QXmppRosterManager>();
        QSignalSpy oRoster(pRoster, &QXmppRosterManager::rosterReceived);
        QSignalSpy oError(&oClient, &QXmppClient::error);
        oClient.connectToServer(oConfig);
        for (int n = 0; n < 100 && oRoster.isEmpty() && oError.isEmpty(); ++n)
            QTest::qWait(100);
        const bool bOk = !oRoster.isEmpty() && oClient.isAuthenticated();
        oClient.disconnectFromServer();
        return bOk;
    }

    // Waits until the program's XMPP registrations are over: its sockets
    // are back to the given number.
    bool socketsSettle(int nBaseline)
    {
        // Up to two minutes: the registrations still under way end first,
        // one TLS session each, and a sanitizer build or a machine running
        // several test runs takes several times as long for them.
        const QDeadlineTimer oDeadline(120000);
        do {
            if (openSockets(mpPlayer->processId()) <= nBaseline)
                return true;
            QTest::qWait(100);
        } while (!oDeadline.hasExpired());
        return openSockets(mpPlayer->processId()) <= nBaseline;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QXmppClient::Error>();
        qRegisterMetaType<QXmppMessage>();
        QVERIFY2(mcEnv.servicesUp(), "run scripts/services.sh up first");
        QVERIFY2(!mcEnv.createScratchDatabase().isEmpty(), "no scratch database");
        QVERIFY2(!mcEnv.startXvfb().isEmpty(), "Xvfb did not start");
        mstrPrefix = QStringLiteral("t%1x%2").arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->bounded(100000));
        mcEnv.setIniValue(QStringLiteral("accounts/visitor_password"), QLatin1String(scVisitorPassword));
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
        setRoomCode(true);
        setMode(0);

        // A name that stays logged in from elsewhere across the program's start
        // must not survive it: the table is emptied.
        QSqlQuery oQuery(mcEnv.database());
        // Names from outside the BMP are read back too.
        QVERIFY(oQuery.exec(QStringLiteral("SET NAMES utf8mb4")));
        QVERIFY(oQuery.exec(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, Success) "
                                           "VALUES ('before', '10.0.0.5', 1)")));

        mpPlayer = mcEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY2(TestEnv::waitForPort(9984), "NUVPlayer does not listen on 9984");
        QTRY_VERIFY_WITH_TIMEOUT(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt")).size() == 4, 5000);
        mstrCode = QString::fromLatin1(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt")));
        QVERIFY(QRegularExpression(QStringLiteral("^[1-9]{4}$")).match(mstrCode).hasMatch());
        // Commands are served once start-up is over.
        PlayerClient oClient;
        QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        QCOMPARE(loggedInRows(QStringLiteral("before")), 0);
        // The trace log from here on (the replies' log switch was read at
        // the start), for the lines a refusal leaves.
        QDir().mkpath(mcEnv.path(QStringLiteral("Tessalolog")));
        mcEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
    }

    void cleanupTestCase()
    {
        // Each ejabberdctl call starts a node of its own: four at a time.
        const QString strEj = TestEnv::varDir() + QStringLiteral("/services/ejabberd");
        QList<QProcess *> lstRunning;
        for (const QString &strUser : qAsConst(mlstXmppUsers)) {
            if (lstRunning.size() >= 4) {
                lstRunning.first()->waitForFinished(30000);
                delete lstRunning.takeFirst();
            }
            QProcess *pCtl = new QProcess;
            pCtl->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            pCtl->setStandardOutputFile(QProcess::nullDevice());
            pCtl->start(QStringLiteral("ejabberdctl"),
                        {QStringLiteral("--config-dir"), strEj + QStringLiteral("/etc"), QStringLiteral("--logs"),
                         strEj + QStringLiteral("/log"), QStringLiteral("--spool"), strEj + QStringLiteral("/db"),
                         QStringLiteral("unregister"), strUser, QStringLiteral("127.0.0.1")});
            lstRunning << pCtl;
        }
        for (QProcess *pCtl : qAsConst(lstRunning)) {
            pCtl->waitForFinished(30000);
            delete pCtl;
        }
    }

    void replies_data()
    {
        QTest::addColumn<QString>("name");       // "~" at the start: this run's prefix goes there
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");       // "=": the current room code
        QTest::addColumn<QString>("level");      // null: no P2 element
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("roomCode");
        QTest::addColumn<QByteArray>("expected"); // "%C": the current room code
        QTest::addColumn<int>("loggedIn");       // UserLoggedIn rows of the name afterwards
        QTest::addColumn<int>("accounts");       // AppUserList rows of the name afterwards

        const QString strVisitor = QLatin1String(scVisitorPassword);
        const QString strA = QStringLiteral("127.0.0.1");

        QTest::newRow("reserved name, old level, wrong password, code in force")
            << "tessaloadmin" << "wrong" << "" << "9" << 0 << true << reply("1", strA, "", "2", "") << 0 << 0;
        QTest::newRow("reserved name with blanks") << " tessaloadmin " << "x" << "" << "15" << 1 << true
                                                   << reply("1", strA, "", "2", "") << 0 << 0;
        QTest::newRow("reserved name of the other brand") << "oromaster" << "x" << "" << "" << 0 << false
                                                          << reply("1", strA, "", "2", "") << 0 << 0;
        QTest::newRow("level 14") << "~old" << strVisitor << "" << "14" << 0 << false << reply("0", strA, "", "2", "")
                                  << 0 << 0;
        QTest::newRow("level 14, database mode") << "~old1" << "x" << "" << "14" << 1 << false
                                                 << reply("0", strA, "", "2", "1") << 0 << 0;
        QTest::newRow("level 100") << "~old2" << strVisitor << "" << "100" << 0 << false
                                   << reply("0", strA, "", "2", "") << 0 << 0;
        QTest::newRow("level empty") << "~old3" << strVisitor << "" << "" << 0 << false
                                     << reply("0", strA, "", "2", "") << 0 << 0;
        QTest::newRow("no level") << "~old4" << strVisitor << "" << QString() << 0 << false
                                  << reply("0", strA, "", "2", "") << 0 << 0;
        QTest::newRow("level 2") << "~lvl2" << strVisitor << "" << "2" << 0 << false << admitted(strA, "", "1", "")
                                 << 1 << 1;
        QTest::newRow("level 140") << "~lvl140" << strVisitor << "" << "140" << 0 << false
                                   << admitted(strA, "", "1", "") << 1 << 1;
        QTest::newRow("level with blanks") << "~lvlb" << strVisitor << "" << " 15 " << 0 << false
                                           << admitted(strA, "", "1", "") << 1 << 1;
        QTest::newRow("visitor, wrong password") << "~wrong" << "nope" << "" << "15" << 0 << false
                                                 << reply("0", strA, "", "0", "") << 0 << 0;
        QTest::newRow("visitor, shipped password not the unit's")
            << "~shipped" << scShippedVisitorPassword << "" << "15" << 0 << false << reply("0", strA, "", "0", "")
            << 0 << 0;
        QTest::newRow("visitor, password with blanks") << "~blanks" << " " + strVisitor << "" << "15" << 0 << false
                                                       << reply("0", strA, "", "0", "") << 0 << 0;
        QTest::newRow("visitor, empty name") << "" << strVisitor << "" << "15" << 0 << false
                                             << reply("0", strA, "", "0", "") << 0 << 0;
        // The unit's own accounts in any spelling the XMPP server takes for
        // theirs: the name is in use, and nothing is made.
        QTest::newRow("visitor named like an admin in other case")
            << "TessaloAdmin" << strVisitor << "" << "15" << 0 << false << reply("-2", strA, "", "2", "") << 0 << 0;
        QTest::newRow("visitor named su") << "su" << strVisitor << "" << "15" << 0 << false
                                          << reply("-2", strA, "", "2", "") << 0 << 0;
        QTest::newRow("code in force, right code") << "~rc1" << strVisitor << "=" << "15" << 0 << true
                                                   << admitted(strA, "%C", "1", "") << 1 << 1;
        // Only an admission leaves a room login behind.
        QTest::newRow("code in force, wrong code") << "~rc2" << strVisitor << "1111" << "15" << 0 << true
                                                   << reply("1", strA, "0000", "1", "") << 0 << 0;
        QTest::newRow("code in force, no code") << "~rc3" << strVisitor << "" << "15" << 0 << true
                                                << reply("1", strA, "0000", "1", "") << 0 << 0;
        QTest::newRow("code in force, zeros typed") << "~rc4" << strVisitor << "0000" << "15" << 0 << true
                                                    << reply("1", strA, "00000", "1", "") << 0 << 0;
        QTest::newRow("code in force, refused visitor") << "~rc5" << "nope" << "=" << "15" << 0 << true
                                                        << reply("0", strA, "%C", "0", "") << 0 << 0;
        QTest::newRow("database mode, staff") << "~staff" << "staffpw" << "" << "15" << 1 << false
                                              << admitted(strA, "", "1", "4") << 1 << 1;
        QTest::newRow("database mode, participant") << "~part" << "partpw" << "" << "15" << 1 << false
                                                    << admitted(strA, "", "1", "9") << 1 << 1;
        QTest::newRow("database mode, wrong password") << "~staffw" << "nope" << "" << "15" << 1 << false
                                                       << reply("1", strA, "", "1", "0") << 0 << 1;
        QTest::newRow("database mode, account in no group") << "~nogroup" << "ngpw" << "" << "15" << 1 << false
                                                            << reply("1", strA, "", "1", "0") << 0 << 1;
        QTest::newRow("database mode, unknown name") << "~nobody" << "x" << "" << "15" << 1 << false
                                                     << reply("1", strA, "", "1", "0") << 0 << 0;
        QTest::newRow("database mode, code in force") << "~partc" << "partpw" << "=" << "15" << 1 << true
                                                      << admitted(strA, "%C", "1", "9") << 1 << 1;
        QTest::newRow("directory mode falls back to the database") << "~partd" << "partpw" << "" << "15" << 2
                                                                   << false << admitted(strA, "", "1", "9") << 1 << 1;
        // Characters the XMPP server takes in no account name: refused, and
        // the rows the handshake made go again.
        QTest::newRow("quote in the name") << "~o'q\"" << strVisitor << "" << "15" << 0 << false
                                           << reply("0", strA, "", "0", "") << 0 << 0;
        QTest::newRow("ampersand in the name") << "~a&b" << strVisitor << "" << "15" << 0 << false
                                               << reply("0", strA, "", "0", "") << 0 << 0;
        QTest::newRow("non-ASCII name") << QString::fromUtf8("~j\xc3\xb6rg") << strVisitor << "" << "15" << 0 << false
                                        << admitted(strA, "", "1", "") << 1 << 1;
        QTest::newRow("not well-formed") << "~<bad" << strVisitor << "" << "15" << 0 << true
                                         << reply("0", strA, "", "2", "") << 0 << 0;
    }

    void replies()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, level);
        QFETCH(int, mode);
        QFETCH(bool, roomCode);
        QFETCH(QByteArray, expected);
        QFETCH(int, loggedIn);
        QFETCH(int, accounts);

        if (name.startsWith(QLatin1Char('~')))
            name = mstrPrefix + name.mid(1);
        if (code == QLatin1String("="))
            code = mstrCode;
        expected.replace("%C", mstrCode.toLatin1());
        if (QTest::currentDataTag() == QLatin1String("database mode, staff"))
            addAccount(name, QStringLiteral("staffpw"), 4);
        if (QTest::currentDataTag() == QLatin1String("database mode, participant"))
            addAccount(name, QStringLiteral("partpw"), 9);
        if (QTest::currentDataTag() == QLatin1String("database mode, wrong password"))
            addAccount(name, QStringLiteral("staffpw"), 4);
        if (QTest::currentDataTag() == QLatin1String("database mode, account in no group"))
            addAccount(name, QStringLiteral("ngpw"), 7);
        if (QTest::currentDataTag() == QLatin1String("database mode, code in force")
            || QTest::currentDataTag() == QLatin1String("directory mode falls back to the database"))
            addAccount(name, QStringLiteral("partpw"), 9);

        setMode(mode);
        setRoomCode(roomCode);
        // The client writes names as they are; the program makes "&" well-formed.
        QCOMPARE(registerFrom(record(name, password, code, level)), expected);
        const QString strStored = name.trimmed();
        QCOMPARE(loggedInRows(strStored), loggedIn);
        QCOMPARE(accountRows(name), accounts);
        if (expected.contains("<P4>*</P4>")) {
            mlstXmppUsers << name;
            // A database account's XMPP password is its own; a visitor's is
            // drawn for this admission.
            if (mode == 0)
                QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{24}$")).match(mstrPassword).hasMatch(),
                         qPrintable(mstrPassword));
            else
                QCOMPARE(mstrPassword, password);
        }
        setMode(0);
        setRoomCode(true);
    }

    void escapedAmpersandReadOnce()
    {
        // Our clients escape "&"; the name must arrive as typed, not as
        // "&amp;" (and the XMPP server then refuses it: no account name
        // holds a "&").
        const QString strName = user(QStringLiteral("x&y"));
        QString strEscaped = strName;
        strEscaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
        setRoomCode(false);
        QCOMPARE(registerFrom(record(strEscaped, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                 reply("0", QStringLiteral("127.0.0.1"), "", "0", ""));
        setRoomCode(true);
        QVERIFY(traceLog().contains("admission of \"" + strName.toUtf8() + "\" from 127.0.0.1 refused"));
        QCOMPARE(loggedInRows(strName), 0);
        QCOMPARE(loggedInRows(strEscaped), 0);
        QCOMPARE(accountRows(strName), 0);
    }

    void visitorNewThenExisting()
    {
        const QString strName = user(QStringLiteral("visitor"));
        mlstXmppUsers << strName;
        const QByteArray baRecord = record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"));
        setRoomCode(false);
        const QDateTime oBefore = QDateTime::currentDateTime().addSecs(-2);
        QCOMPARE(registerFrom(baRecord), admitted(QStringLiteral("127.0.0.1"), "", "1", ""));
        const QString strFirst = mstrPassword;
        QCOMPARE(registerFrom(baRecord), admitted(QStringLiteral("127.0.0.1"), "", "2", ""));
        const QString strSecond = mstrPassword;
        setRoomCode(true);
        QVERIFY(strSecond != strFirst);

        // One account, stored with the digest of the visitor password.
        QSqlQuery oQuery(mcEnv.database());
        QVERIFY(oQuery.prepare(QStringLiteral("SELECT Password, Active FROM AppUserList WHERE AppLoginName = ?")));
        oQuery.addBindValue(strName);
        QVERIFY(oQuery.exec() && oQuery.next());
        QCOMPARE(oQuery.value(0).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(scVisitorPassword, QCryptographicHash::Md5).toHex()));
        QCOMPARE(oQuery.value(1).toString(), QStringLiteral("Y"));
        QVERIFY(!oQuery.next());

        // One room login, not yet confirmed, at the client's address.
        QVERIFY(oQuery.prepare(QStringLiteral("SELECT Location, ProcessDateTime, Success FROM UserLoggedIn "
                                              "WHERE UserName = ?")));
        oQuery.addBindValue(strName);
        QVERIFY(oQuery.exec() && oQuery.next());
        QCOMPARE(oQuery.value(0).toString(), QStringLiteral("127.0.0.1"));
        const QDateTime oWhen = oQuery.value(1).toDateTime();
        QVERIFY2(oWhen >= oBefore && oWhen <= QDateTime::currentDateTime().addSecs(2), qPrintable(oWhen.toString()));
        QCOMPARE(oQuery.value(2).toInt(), 0);
        QVERIFY(!oQuery.next());

        // The XMPP account is there before the reply, with the password of
        // the last admission only.
        QVERIFY(registeredXmppUsers().contains(strName));
        QVERIFY(xmppLogin(strName, strSecond));
        QVERIFY(!xmppLogin(strName, strFirst));
        QVERIFY(!xmppLogin(strName, QLatin1String(scVisitorPassword)));
    }

    // The XMPP login of a room member needs the password of its latest
    // admission: everything else a process elsewhere may try is refused by
    // the XMPP server, the old client's way (the visitor password) too.
    void xmppLoginNeedsAFreshAdmission_data()
    {
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<int>("expected");  // the login's outcome: 0 a session, 1 refused
        QTest::newRow("the latest admission's password") << "latest" << 0;
        QTest::newRow("the visitor password") << "visitor" << 1;
        QTest::newRow("the shipped visitor password") << "shipped" << 1;
        QTest::newRow("an earlier admission's password") << "earlier" << 1;
        QTest::newRow("a guess of the drawn form") << "guess" << 1;
        QTest::newRow("an old client (the handshake, then the visitor password)") << "old" << 1;
    }

    void xmppLoginNeedsAFreshAdmission()
    {
        QFETCH(QString, attempt);
        QFETCH(int, expected);
        const QString strName = user(QStringLiteral("fresh") + attempt);
        mlstXmppUsers << strName;
        setRoomCode(true);
        const QByteArray baRecord = record(strName, QLatin1String(scVisitorPassword), mstrCode, QStringLiteral("15"));
        QCOMPARE(registerFrom(baRecord), admitted(QStringLiteral("127.0.0.1"), mstrCode, "1", ""));
        const QString strEarlier = mstrPassword;
        QCOMPARE(registerFrom(baRecord), admitted(QStringLiteral("127.0.0.1"), mstrCode, "2", ""));
        const QString strLatest = mstrPassword;
        QVERIFY(strLatest != strEarlier);

        if (attempt == QLatin1String("old")) {
            // A client that does not know P4 goes through the handshake and
            // then logs in with the password it always used.
            QProcess oOld;
            oOld.setProcessChannelMode(QProcess::MergedChannels);
            oOld.start(QStringLiteral("/usr/bin/python3"),
                       {TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_unit_account.py"),
                        QStringLiteral("admit"), QStringLiteral("127.0.0.1"), strName,
                        QLatin1String(scVisitorPassword), mstrCode, QStringLiteral("60"), QStringLiteral("old")});
            QVERIFY(oOld.waitForFinished(90000));
            const QByteArray baOut = oOld.readAll();
            // Its handshake is answered in the form it reads.
            QVERIFY2(baOut.contains("reply 1\n"), baOut.constData());
            QVERIFY2(oOld.exitCode() == expected, baOut.constData());
            // Its admission drew a password of its own: the one before logs in no more.
            QCOMPARE(loginFromProcess(strName, strLatest), 1);
            return;
        }
        QString strPassword = strLatest;
        if (attempt == QLatin1String("visitor"))
            strPassword = QLatin1String(scVisitorPassword);
        else if (attempt == QLatin1String("shipped"))
            strPassword = QLatin1String(scShippedVisitorPassword);
        else if (attempt == QLatin1String("earlier"))
            strPassword = strEarlier;
        else if (attempt == QLatin1String("guess"))
            strPassword = QStringLiteral("A").repeated(24);
        QCOMPARE(loginFromProcess(strName, strPassword), expected);
    }

    // A second admission of a name gives a new password: the first one logs
    // in no more, while a session the first one opened goes on until it
    // ends (the XMPP server ends no session when a password changes). While
    // that session is online only its holder is admitted again.
    void secondAdmissionReplacesPassword()
    {
        const QString strName = user(QStringLiteral("twice"));
        mlstXmppUsers << strName;
        setRoomCode(false);
        const QByteArray baRecord = record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"));
        QVERIFY(registerFrom(baRecord).startsWith("<Register><UN>1</UN>"));
        const QString strFirst = mstrPassword;

        QXmppClient oFirst;
        QSignalSpy oFirstIn(&oFirst, &QXmppClient::connected);
        QSignalSpy oFirstMessages(&oFirst, &QXmppClient::messageReceived);
        oFirst.connectToServer(xmppConfig(strName, strFirst, QStringLiteral("first")));
        QTRY_VERIFY_WITH_TIMEOUT(!oFirstIn.isEmpty() && oFirst.isAuthenticated(), 30000);

        // While that session is online the name is in use, but to the client
        // that holds its password (it proves so), which is let in again.
        {
            PlayerClient oLink;
            const QByteArray baInUse = oLink.ask(baRecord);
            QVERIFY2(baInUse.startsWith("<Register><UN>-2</UN>"), baInUse.constData());
            const QByteArray baAgain = oLink.ask(withProof(baRecord, strName, strFirst, p4Of(baInUse)));
            QVERIFY2(baAgain.startsWith("<Register><UN>1</UN>"), baAgain.constData());
            mstrPassword = p4Of(baAgain);
        }
        setRoomCode(true);
        const QString strSecond = mstrPassword;
        QVERIFY(strSecond != strFirst);
        QCOMPARE(loginFromProcess(strName, strFirst), 1);

        QXmppClient oSecond;
        QSignalSpy oSecondIn(&oSecond, &QXmppClient::connected);
        oSecond.connectToServer(xmppConfig(strName, strSecond, QStringLiteral("second")));
        QTRY_VERIFY_WITH_TIMEOUT(!oSecondIn.isEmpty() && oSecond.isAuthenticated(), 30000);
        // The first session still reads what is sent to it.
        QXmppMessage oMessage(QString(), strName + QStringLiteral("@127.0.0.1/first"), QStringLiteral("still here"));
        QVERIFY(oSecond.sendPacket(oMessage));
        QTRY_VERIFY_WITH_TIMEOUT(!oFirstMessages.isEmpty(), 30000);
        QCOMPARE(oFirstMessages.first().first().value<QXmppMessage>().body(), QStringLiteral("still here"));
        QVERIFY(oFirst.isAuthenticated());
        oFirst.disconnectFromServer();
        oSecond.disconnectFromServer();
    }

    // A database account logs in to XMPP with its own password when the
    // XMPP server takes that as it is, else with one drawn at its admission.
    void databaseAccountsXmppPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("own");
        QTest::newRow("plain password") << QStringLiteral("Staff pw 4 all!") << true;
        QTest::newRow("markup in the password") << QStringLiteral("a<b>&c'd\"") << true;
        QTest::newRow("non-ASCII password") << QString::fromUtf8("gr\xc3\xbc\xc3\x9f" "e") << false;
    }

    void databaseAccountsXmppPassword()
    {
        QFETCH(QString, password);
        QFETCH(bool, own);
        const QString strName = user(QStringLiteral("own%1").arg(QTest::currentDataTag()[0] == 'p' ? 1
                                                                 : QTest::currentDataTag()[0] == 'm' ? 2 : 3));
        addAccount(strName, password, 4);
        mlstXmppUsers << strName;
        setMode(1);
        setRoomCode(false);
        QCOMPARE(registerFrom(record(strName, XmlText::escaped(password), QString(), QStringLiteral("15"))),
                 admitted(QStringLiteral("127.0.0.1"), "", "1", "4"));
        setMode(0);
        setRoomCode(true);
        const QString strGiven = CRegisterRecord::parse(QStringLiteral("<Register><UN></UN><Pwd></Pwd><Rcode></Rcode>"
                                                                      "<P1></P1><P2></P2><P3></P3><P4>")
                                                        + mstrPassword + QStringLiteral("</P4></Register>"))
                                     .P4;
        QCOMPARE(strGiven == password, own);
        QCOMPARE(loginFromProcess(strName, strGiven), 0);
        QCOMPARE(loginFromProcess(strName, QLatin1String(scVisitorPassword)), 1);
        if (!own)
            QCOMPARE(loginFromProcess(strName, password), 1);
    }

    // Names the XMPP server takes for another account's are in use, in any
    // spelling: a visitor never gets the password of the unit's own
    // accounts, of a staff account or of a member in the room elsewhere, and
    // their passwords stay as they were.
    void nameOfAnotherAccount_data()
    {
        QTest::addColumn<QString>("name");      // "~": this row's own name for the victim goes there
        QTest::addColumn<QString>("victim");    // whose account: "staff", "member" or a fixed name
        QTest::newRow("fixed account, full-width letters")
            << QString::fromUtf8("\xef\xbd\x94\xef\xbd\x85\xef\xbd\x93\xef\xbd\x93\xef\xbd\x81\xef\xbd\x8c"
                                 "\xef\xbd\x8f\xef\xbd\x81\xef\xbd\x84\xef\xbd\x8d\xef\xbd\x89\xef\xbd\x8e")
            << "tessaloadmin";
        QTest::newRow("fixed account, sharp s") << QString::fromUtf8("te\xc3\x9f" "aloadmin") << "tessaloadmin";
        QTest::newRow("fixed account, soft hyphen") << QString::fromUtf8("nuv\xc2\xad" "admin") << "nuvadmin";
        QTest::newRow("fixed account, upper case") << "TESSALOMASTER" << "tessalomaster";
        QTest::newRow("staff account, upper case") << "~upper" << "staff";
        QTest::newRow("staff account, long s") << "~long s" << "staff";
        QTest::newRow("member elsewhere, upper case") << "~upper" << "member";
        QTest::newRow("member elsewhere, full-width letter") << "~full-width" << "member";
    }

    void nameOfAnotherAccount()
    {
        QFETCH(QString, name);
        QFETCH(QString, victim);
        setRoomCode(false);
        // The accounts that must stay their owners': a staff account with its
        // own XMPP password, and a visitor in the room from another address.
        static int snRow = 0;
        const QString strOwner = user(QStringLiteral("owner%1s").arg(++snRow));
        QString strVictim = victim;
        QString strVictimPassword;
        if (victim == QLatin1String("staff")) {
            addAccount(strOwner, QStringLiteral("staffpw"), 4);
            mlstXmppUsers << strOwner;
            setMode(1);
            QVERIFY(registerFrom(record(strOwner, QStringLiteral("staffpw"), QString(), QStringLiteral("15")))
                        .startsWith("<Register><UN>1</UN>"));
            setMode(0);
            strVictim = strOwner;
            strVictimPassword = QStringLiteral("staffpw");
        } else if (victim == QLatin1String("member")) {
            mlstXmppUsers << strOwner;
            QVERIFY(registerFrom(record(strOwner, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")),
                                 QStringLiteral("127.0.0.7"))
                        .startsWith("<Register><UN>1</UN>"));
            strVictimPassword = mstrPassword;
            strVictim = strOwner;
            // The room unit's own client saw it come online.
            QSqlQuery oQuery(mcEnv.database());
            QVERIFY(oQuery.prepare(QStringLiteral("UPDATE UserLoggedIn SET Success = 1 WHERE UserName = ?")));
            oQuery.addBindValue(strOwner);
            QVERIFY(oQuery.exec());
        } else {
            strVictimPassword = mcEnv.iniValue(victim == QLatin1String("nuvadmin")
                                                   ? QStringLiteral("accounts/service_password")
                                                   : QStringLiteral("accounts/admin_password"));
        }
        // Another spelling of the owner's name (its last letter "s").
        if (name == QLatin1String("~upper"))
            name = strOwner.toUpper();
        else if (name == QLatin1String("~long s"))
            name = strOwner.left(strOwner.size() - 1) + QChar(0x017F);
        else if (name == QLatin1String("~full-width"))
            name = strOwner.left(strOwner.size() - 1) + QChar(0xFF53);
        // (The database's collation finds the owner's rows under some of
        // these spellings too: nothing may be added to them.)
        const int nLogins = loggedInRows(name);
        const int nAccounts = accountRows(name);
        // Where the database takes the spelling for the member's own name,
        // the reply has the challenge that only the member could answer.
        QCOMPARE(registerFrom(record(name, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                 victim == QLatin1String("member") && nLogins > 0 ? inUseChallenged(QStringLiteral("127.0.0.1"), "")
                                                                  : reply("-2", QStringLiteral("127.0.0.1"), "", "2", ""));
        setRoomCode(true);
        QCOMPARE(loggedInRows(name), nLogins);
        QCOMPARE(accountRows(name), nAccounts);
        if (victim == QLatin1String("staff") || victim == QLatin1String("member")) {
            QCOMPARE(loginFromProcess(strVictim, strVictimPassword), 0);
            // The XMPP server takes the other spelling for the owner's account.
            QCOMPARE(loginFromProcess(name, strVictimPassword), 0);
        } else {
            // (A login as the unit's own account would replace the session of
            // another test's unit client: the server checks the password alone.)
            QVERIFY(checkPassword(strVictim, strVictimPassword));
        }
    }

    void visitorNameHeldByAccount()
    {
        const QString strName = user(QStringLiteral("holder"));
        addAccount(strName, QStringLiteral("ownpw"), 4);
        setRoomCode(false);
        QCOMPARE(registerFrom(record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                 reply("-2", QStringLiteral("127.0.0.1"), "", "2", ""));
        setRoomCode(true);
        QCOMPARE(accountRows(strName), 1);
        QCOMPARE(loggedInRows(strName), 0);
        // The name stays the account's: no XMPP account for the visitor.
        QVERIFY(!registeredXmppUsers().contains(strName));
    }

    // While the room code is in force, a client whose code does not match
    // gets the same answer as before but no account: no AppUserList row and
    // no XMPP account it could log in to the room with.
    void roomCodeGuardsAccounts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("accounts");
        const QString strA = QStringLiteral("127.0.0.1");
        QTest::newRow("visitor, wrong code") << 0 << QString::fromLatin1(scVisitorPassword) << "1111"
                                             << reply("1", strA, "0000", "1", "") << 0;
        QTest::newRow("visitor, no code") << 0 << QString::fromLatin1(scVisitorPassword) << ""
                                          << reply("1", strA, "0000", "1", "") << 0;
        QTest::newRow("database account, wrong code") << 1 << "partpw" << "1111"
                                                      << reply("1", strA, "0000", "1", "9") << 1;
        QTest::newRow("visitor, right code") << 0 << QString::fromLatin1(scVisitorPassword) << "="
                                             << admitted(strA, "%C", "1", "") << 1;
    }

    void roomCodeGuardsAccounts()
    {
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QByteArray, expected);
        QFETCH(int, accounts);
        const QString strName =
            user(QStringLiteral("guard") + QString::fromLatin1(QTest::currentDataTag()).remove(QRegularExpression(QStringLiteral("\\W"))));
        if (mode == 1)
            addAccount(strName, password, 9);
        mlstXmppUsers << strName;
        const int nBaseline = openSockets(mpPlayer->processId());
        setMode(mode);
        if (code == QLatin1String("="))
            code = mstrCode;
        expected.replace("%C", mstrCode.toLatin1());
        QCOMPARE(registerFrom(record(strName, password, code, QStringLiteral("15"))), expected);
        setMode(0);
        QCOMPARE(accountRows(strName), accounts);
        QVERIFY(socketsSettle(nBaseline));
        const bool bRegistered = QTest::currentDataTag() == QLatin1String("visitor, right code");
        QCOMPARE(registeredXmppUsers().contains(strName), bRegistered);
    }

    // New visitor accounts are bounded in all and per address; past a bound
    // the answer is a refused visitor's and nothing is made, while returning
    // visitors are still admitted.
    void admissionBounds_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("capAbove");   // the cap: this many above the visitor accounts there are
        QTest::addColumn<int>("perMinute");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("admittedNames");
        QTest::addColumn<bool>("otherAddressAdmitted");
        QTest::newRow("total cap") << "127.0.0.3" << 10 << 100000 << 200 << 10 << false;
        QTest::newRow("per-address rate") << "127.0.0.4" << 100000 << 3 << 8 << 3 << true;
    }

    void admissionBounds()
    {
        QFETCH(QString, address);
        QFETCH(int, capAbove);
        QFETCH(int, perMinute);
        QFETCH(int, names);
        QFETCH(int, admittedNames);
        QFETCH(bool, otherAddressAdmitted);
        const QString strVisitors = QStringLiteral("SELECT COUNT(*) FROM AppUserList u WHERE u.AppUserID > 3 AND NOT "
                                                   "EXISTS (SELECT 1 FROM AppUserGroups g WHERE g.AppuserID = u.AppUserID)");
        const int nBefore = rowCount(strVisitors, {});
        QVERIFY(nBefore >= 0);
        const QString strTag = QStringLiteral("b%1x").arg(perMinute);
        const QString strReturning = user(strTag + QStringLiteral("back"));
        mlstXmppUsers << strReturning;
        setRoomCode(false);
        // Made from another address, so that it counts in no minute of this one.
        QVERIFY(registerFrom(record(strReturning, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")),
                             QStringLiteral("127.0.0.6"))
                    .startsWith("<Register><UN>1</UN>"));
        const int nBaseline = openSockets(mpPlayer->processId());
        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QString::number(nBefore + 1 + capAbove));
        mcEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute"), QString::number(perMinute));

        const QByteArray baRefused = reply("0", address, "", "0", "");
        int nAdmitted = 0;
        QStringList lstNames;
        for (int n = 0; n < names; ++n) {
            const QString strName = user(strTag + QString::number(n));
            lstNames << strName;
            const QByteArray baReply =
                registerFrom(record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")), address);
            if (baReply == admitted(address, "", "1", "")) {
                ++nAdmitted;
                mlstXmppUsers << strName;
            } else {
                QCOMPARE(baReply, baRefused);
                QCOMPARE(loggedInRows(strName), 0);
            }
        }
        QCOMPARE(nAdmitted, admittedNames);
        QCOMPARE(rowCount(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName LIKE ?"),
                          {user(strTag) + QLatin1Char('%')}),
                 admittedNames + 1);

        // A returning visitor needs no new account.
        QCOMPARE(registerFrom(record(strReturning, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")),
                              address),
                 admitted(address, "", "2", ""));
        const QString strOther = user(strTag + QStringLiteral("other"));
        const QByteArray baOther =
            registerFrom(record(strOther, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")),
                         QStringLiteral("127.0.0.5"));
        mlstXmppUsers << strOther;
        QCOMPARE(baOther, otherAddressAdmitted ? admitted(QStringLiteral("127.0.0.5"), "", "1", "")
                                               : reply("0", QStringLiteral("127.0.0.5"), "", "0", ""));

        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QStringLiteral("100000"));
        mcEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute"), QStringLiteral("100000"));
        setRoomCode(true);
        // XMPP accounts only for the admitted names.
        QVERIFY(socketsSettle(nBaseline));
        const QStringList lstRegistered = registeredXmppUsers();
        int nRegistered = 0;
        for (const QString &strName : qAsConst(lstNames))
            nRegistered += lstRegistered.contains(strName) ? 1 : 0;
        QCOMPARE(nRegistered, admittedNames);
    }

    // The bound over all addresses together: many addresses, one each,
    // make no more new accounts in a minute than it allows.
    void admissionRateOverAllAddresses()
    {
        const QString strReturning = user(QStringLiteral("allback"));
        mlstXmppUsers << strReturning;
        setRoomCode(false);
        QVERIFY(registerFrom(record(strReturning, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")))
                    .startsWith("<Register><UN>1</UN>"));
        mcEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute_total"), QStringLiteral("4"));
        // Admissions of the tests before count in the same minute: at most
        // four new accounts, and once one is refused, the rest are too.
        int nAdmitted = 0;
        int nRefused = 0;
        for (int n = 0; n < 8; ++n) {
            const QString strAddress = QStringLiteral("127.0.0.%1").arg(20 + n);
            const QString strName = user(QStringLiteral("all%1").arg(n));
            const QByteArray baReply =
                registerFrom(record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")),
                             strAddress);
            if (baReply == admitted(strAddress, "", "1", "")) {
                QCOMPARE(nRefused, 0);
                ++nAdmitted;
                mlstXmppUsers << strName;
            } else {
                QCOMPARE(baReply, reply("0", strAddress, "", "0", ""));
                QCOMPARE(accountRows(strName), 0);
                ++nRefused;
            }
        }
        QVERIFY2(nAdmitted <= 4 && nRefused >= 4, qPrintable(QString::number(nAdmitted)));
        // Within the minute of the first admissions the bound holds; a
        // returning visitor is not new.
        QCOMPARE(registerFrom(record(strReturning, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")),
                              QStringLiteral("127.0.0.30")),
                 admitted(QStringLiteral("127.0.0.30"), "", "2", ""));
        QVERIFY(traceLog().contains("new visitors from all addresses within a minute"));
        mcEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute_total"), QStringLiteral("100000"));
        setRoomCode(true);
    }

    // Visitor accounts unused for the period go, row and XMPP account; one
    // in the room or admitted lately stays, and a removed name can come back.
    void unusedVisitorsExpire()
    {
        const QString strOld = user(QStringLiteral("expold"));
        const QString strRecent = user(QStringLiteral("exprecent"));
        const QString strInRoom = user(QStringLiteral("expinroom"));
        mlstXmppUsers << strOld << strRecent << strInRoom;
        const int nBaseline = openSockets(mpPlayer->processId());
        setRoomCode(false);
        for (const QString &strName : {strOld, strRecent, strInRoom})
            QCOMPARE(registerFrom(record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                     admitted(QStringLiteral("127.0.0.1"), "", "1", ""));
        QVERIFY(socketsSettle(nBaseline));
        QVERIFY(registeredXmppUsers().contains(strOld));
        QSqlQuery oQuery(mcEnv.database());
        QVERIFY(oQuery.prepare(QStringLiteral("UPDATE AppUserList SET ModifyDate = now() - INTERVAL 40 DAY "
                                              "WHERE AppLoginName IN (?, ?)")));
        oQuery.addBindValue(strOld);
        oQuery.addBindValue(strInRoom);
        QVERIFY(oQuery.exec());
        // The old one has left the room; the other is still in it.
        QVERIFY(oQuery.prepare(QStringLiteral("DELETE FROM UserLoggedIn WHERE UserName = ?")));
        oQuery.addBindValue(strOld);
        QVERIFY(oQuery.exec());
        mcEnv.setIniValue(QStringLiteral("admission/visitor_expiry_days"), QStringLiteral("30"));

        // The check runs every minute.
        const QDeadlineTimer oDeadline(150000);
        while (accountRows(strOld) != 0 && !oDeadline.hasExpired())
            QTest::qWait(250);
        QCOMPARE(accountRows(strOld), 0);
        QCOMPARE(accountRows(strRecent), 1);
        QCOMPARE(accountRows(strInRoom), 1);
        while (registeredXmppUsers().contains(strOld) && !oDeadline.hasExpired())
            QTest::qWait(250);
        const QStringList lstRegistered = registeredXmppUsers();
        QVERIFY(!lstRegistered.contains(strOld));
        QVERIFY(lstRegistered.contains(strRecent));
        QVERIFY(lstRegistered.contains(strInRoom));

        QCOMPARE(registerFrom(record(strOld, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                 admitted(QStringLiteral("127.0.0.1"), "", "1", ""));
        QCOMPARE(accountRows(strOld), 1);
        setRoomCode(true);
    }

    void nameInUseFromAnotherAddress_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("modeFlag");
        QTest::addColumn<bool>("roomCode");
        QTest::newRow("visitors") << 0 << QString::fromLatin1(scVisitorPassword) << QString() << false;
        QTest::newRow("database mode") << 1 << QStringLiteral("partpw") << QStringLiteral("1") << false;
        QTest::newRow("visitors, code in force") << 0 << QString::fromLatin1(scVisitorPassword) << QString()
                                                 << true;
        QTest::newRow("database mode, code in force") << 1 << QStringLiteral("partpw") << QStringLiteral("1")
                                                      << true;
    }

    void nameInUseFromAnotherAddress()
    {
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(QString, modeFlag);
        QFETCH(bool, roomCode);
        const QString strName =
            user(QStringLiteral("inuse%1%2").arg(mode).arg(roomCode ? QStringLiteral("c") : QString()));
        if (mode == 1)
            addAccount(strName, password, 9);
        mlstXmppUsers << strName;
        setMode(mode);
        setRoomCode(roomCode);
        const QByteArray baRecord = record(strName, password, roomCode ? mstrCode : QString(), QStringLiteral("15"));
        QVERIFY(registerFrom(baRecord).startsWith("<Register><UN>1</UN>"));
        const QString strHeld = mstrPassword;
        // From here on, every draw of the room code runs the display script.
        const QString strRecord = mcEnv.path(QStringLiteral("inuse.rec"));
        QFile::remove(strRecord);
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "echo run >> '" + strRecord.toUtf8() + "'\n");

        // The unit's own client confirms the login.
        QSqlQuery oQuery(mcEnv.database());
        QVERIFY(oQuery.prepare(QStringLiteral("UPDATE UserLoggedIn SET Success = 1 WHERE UserName = ?")));
        oQuery.addBindValue(strName);
        QVERIFY(oQuery.exec());

        QCOMPARE(registerFrom(baRecord, QStringLiteral("127.0.0.2")), inUseChallenged(QStringLiteral("127.0.0.2"), modeFlag));
        QCOMPARE(rowCount(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ? AND Location = ?"),
                          {strName, QStringLiteral("127.0.0.1")}),
                 1);
        // The refusal came before the room code: no code window, no script.
        QVERIFY(!QFileInfo::exists(strRecord));
        QCOMPARE(QString::fromLatin1(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt"))), mstrCode);
        // From the address it is logged in at too (another host behind the
        // same NAT), unless the client proves it holds the name's XMPP
        // password: then the name passes, and with the code in force its
        // reply draws the code as before.
        {
            PlayerClient oClient;
            const QByteArray baInUse = oClient.ask(baRecord);
            QVERIFY2(baInUse.startsWith("<Register><UN>-2</UN>"), baInUse.constData());
            QVERIFY(!QFileInfo::exists(strRecord));
            const QByteArray baProven = oClient.ask(withProof(baRecord, strName, strHeld, p4Of(baInUse)));
            QVERIFY2(baProven.startsWith("<Register><UN>1</UN>"), baProven.constData());
        }
        QTRY_COMPARE(QFileInfo::exists(strRecord), roomCode);
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
        setMode(0);
        setRoomCode(true);
    }

    // Names the account tables cannot hold are refused before any row or
    // XMPP account is made; names they can hold, in any script, are stored
    // as they came.
    void unstorableNames_data()
    {
        QTest::addColumn<QString>("suffix");     // after this run's prefix
        QTest::addColumn<int>("length");         // above 0: the whole name padded to this many characters
        QTest::addColumn<QChar>("pad");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("stored");
        const QChar cCjk(0x4e2d);
        QTest::newRow("255 characters") << QString() << 255 << QChar('l') << 0 << true;
        QTest::newRow("255 characters, non-ASCII") << QString() << 255 << cCjk << 0 << true;
        QTest::newRow("256 characters") << QString() << 256 << QChar('m') << 0 << false;
        QTest::newRow("256 characters, non-ASCII") << QString() << 256 << QChar(0x6587) << 0 << false;
        // (Within one read of the display program's bounded socket buffer, 64 KiB:
        // a longer record is cut there and refused as unreadable.)
        QTest::newRow("60,000 characters") << QString() << 60000 << QChar('k') << 0 << false;
        QTest::newRow("tab") << QStringLiteral("a\tb") << 0 << QChar() << 0 << false;
        QTest::newRow("newline") << QStringLiteral("a\nb") << 0 << QChar() << 0 << false;
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << 0 << QChar() << 0 << false;
        QTest::newRow("DEL") << QStringLiteral("a\x7f" "b") << 0 << QChar() << 0 << false;
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << 0 << QChar() << 0 << false;
        QTest::newRow("control character, database mode") << QStringLiteral("a\tc") << 0 << QChar() << 1 << false;
        QTest::newRow("too long, database mode") << QString() << 300 << QChar('n') << 1 << false;
        QTest::newRow("accents and CJK") << QStringLiteral("\u00e9\u4e2d") << 0 << QChar() << 0 << true;
        // The XMPP server takes no name with it: refused, not half made.
        QTest::newRow("outside the BMP") << QStringLiteral("e\U0001F600") << 0 << QChar() << 0 << false;
        QTest::newRow("accents, CJK and outside the BMP") << QStringLiteral("\u00e9\u4e2d\U0001F600") << 0
                                                          << QChar() << 0 << false;
    }

    void unstorableNames()
    {
        QFETCH(QString, suffix);
        QFETCH(int, length);
        QFETCH(QChar, pad);
        QFETCH(int, mode);
        QFETCH(bool, stored);
        QString strName = user(suffix);
        if (length > 0)
            strName += QString(length - strName.size(), pad);
        const int nBaseline = openSockets(mpPlayer->processId());
        setMode(mode);
        setRoomCode(false);
        const QString strPassword = mode == 1 ? QStringLiteral("any") : QString::fromLatin1(scVisitorPassword);
        const QByteArray baReply = registerFrom(record(strName, strPassword, QString(), QStringLiteral("15")));
        setMode(0);
        setRoomCode(true);
        const QString strA = QStringLiteral("127.0.0.1");
        if (stored) {
            mlstXmppUsers << strName;
            QCOMPARE(baReply, admitted(strA, "", "1", ""));
            QCOMPARE(accountRows(strName), 1);
            QCOMPARE(loggedInRows(strName), 1);
            // The row holds the very name, character for character.
            QSqlQuery oQuery(mcEnv.database());
            QVERIFY(oQuery.prepare(QStringLiteral("SELECT AppLoginName FROM AppUserList WHERE AppLoginName = ?")));
            oQuery.addBindValue(strName);
            QVERIFY(oQuery.exec() && oQuery.next());
            QCOMPARE(oQuery.value(0).toString(), strName);
            const QDeadlineTimer oDeadline(30000);
            while (!registeredXmppUsers().contains(strName) && !oDeadline.hasExpired())
                QTest::qWait(200);
            QVERIFY(registeredXmppUsers().contains(strName));
            return;
        }
        QCOMPARE(baReply, mode == 1 ? reply("1", strA, "", "1", "0") : reply("0", strA, "", "0", ""));
        QCOMPARE(rowCount(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName LIKE ?"),
                          {strName.left(200) + QLatin1Char('%')}),
                 0);
        QCOMPARE(rowCount(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName LIKE ?"),
                          {strName.trimmed().left(200) + QLatin1Char('%')}),
                 0);
        QVERIFY(socketsSettle(nBaseline));
        QVERIFY(!registeredXmppUsers().contains(strName));
    }

    // A negative bound in unit.ini is a mistake: it is logged, and the
    // default holds instead of a bound of 0 that would admit no visitor.
    void negativeBoundRefused()
    {
        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QStringLiteral("-5"));
        const QString strName = user(QStringLiteral("negcap"));
        mlstXmppUsers << strName;
        setRoomCode(false);
        QCOMPARE(registerFrom(record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                 admitted(QStringLiteral("127.0.0.1"), "", "1", ""));
        setRoomCode(true);
        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QStringLiteral("100000"));
        QCOMPARE(accountRows(strName), 1);
        QTRY_VERIFY_WITH_TIMEOUT(mcEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt"))
                                     .contains("admission/max_visitor_accounts = -5 is negative, refused: 1000 used"),
                                 10000);
    }

    void unconfirmedLoginMovesAddress()
    {
        const QString strName = user(QStringLiteral("mover"));
        mlstXmppUsers << strName;
        setRoomCode(false);
        const QByteArray baRecord = record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"));
        QVERIFY(registerFrom(baRecord).startsWith("<Register><UN>1</UN>"));
        QCOMPARE(registerFrom(baRecord, QStringLiteral("127.0.0.2")),
                 admitted(QStringLiteral("127.0.0.2"), "", "2", ""));
        setRoomCode(true);
        QCOMPARE(rowCount(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ? AND Location = ?"),
                          {strName, QStringLiteral("127.0.0.2")}),
                 1);
        QCOMPARE(loggedInRows(strName), 1);
    }

    void registrationFloodLeavesNoSocket()
    {
        PlayerClient oWarm;
        QCOMPARE(oWarm.ask("getPlS"), QByteArray("getPlS|0"));
        QVERIFY(socketsSettle(openSockets(mpPlayer->processId())));
        const int nBaseline = openSockets(mpPlayer->processId());
        setRoomCode(false);
        // Ten new visitors, each admitted five times: the first admission
        // makes the XMPP account, the others change its password.
        QStringList lstNames;
        for (int i = 0; i < 10; ++i)
            lstNames << user(QStringLiteral("flood%1").arg(i));
        mlstXmppUsers << lstNames;
        for (int n = 0; n < 50; ++n) {
            const QByteArray baReply = registerFrom(
                record(lstNames.at(n % 10), QLatin1String(scVisitorPassword), QString(), QStringLiteral("15")));
            QVERIFY2(baReply.startsWith("<Register><UN>1</UN>"), baReply.constData());
        }
        setRoomCode(true);
        QVERIFY2(socketsSettle(nBaseline), qPrintable(QStringLiteral("%1 sockets open, %2 before")
                                                          .arg(openSockets(mpPlayer->processId()))
                                                          .arg(nBaseline)));
        const QStringList lstRegistered = registeredXmppUsers();
        for (const QString &strName : qAsConst(lstNames))
            QVERIFY2(lstRegistered.contains(strName), qPrintable(strName));
    }

    void showRcodeKeepsCodeWithinPeriod()
    {
        const QString strRecord = mcEnv.path(QStringLiteral("script.rec"));
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"),
                              "echo run >> '" + strRecord.toUtf8() + "'\n");
        PlayerClient oClient;
        // The script runs beside the program: the second ask waits until
        // the first run is there, so that the two are not one.
        for (int n = 1; n <= 2; ++n) {
            QCOMPARE(oClient.ask("showRcode|", 600), QByteArray());
            QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
            QTRY_COMPARE(mcEnv.readFile(QStringLiteral("script.rec")).count('\n'), n);
        }
        QCOMPARE(mcEnv.readFile(QStringLiteral("script.rec")), QByteArray("run\nrun\n"));
        QCOMPARE(QString::fromLatin1(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt"))), mstrCode);
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    }

    // When the XMPP server does not set the password (none listens, or one
    // that never answers) the visitor is refused within the bound and
    // nothing of the admission is left: no rows, no XMPP account.
    void xmppServerFailureRefuses()
    {
        QTcpServer oSilent;
        QVERIFY(oSilent.listen(QHostAddress::LocalHost, 0));
        QTcpServer oClosed;
        QVERIFY(oClosed.listen(QHostAddress::LocalHost, 0));
        const QString strClosedPort = QString::number(oClosed.serverPort());
        oClosed.close();
        const QString strPort = mcEnv.iniValue(QStringLiteral("xmpp/port"));
        // The server back for the tests after this one, also when a check fails.
        struct SRestore {
            tst_PlayerRegister *p;
            QString strPort;
            ~SRestore()
            {
                if (p->mcEnv.iniValue(QStringLiteral("xmpp/port")) != strPort) {
                    p->mcEnv.setIniValue(QStringLiteral("xmpp/port"), strPort);
                    p->restartPlayer();
                }
            }
        } oRestore{this, strPort};
        const QList<QPair<QString, QString>> lstServers{{QStringLiteral("none"), strClosedPort},
                                                        {QStringLiteral("silent"), QString::number(oSilent.serverPort())}};
        for (const auto &oServer : lstServers) {
            mcEnv.setIniValue(QStringLiteral("xmpp/port"), oServer.second);
            QVERIFY(restartPlayer());
            setRoomCode(false);
            const QString strName = user(QStringLiteral("noxmpp") + oServer.first);
            QElapsedTimer oClock;
            oClock.start();
            QCOMPARE(registerFrom(record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                     reply("0", QStringLiteral("127.0.0.1"), "", "0", ""));
            QVERIFY2(oClock.elapsed() < 15000, qPrintable(QString::number(oClock.elapsed())));
            setRoomCode(true);
            QCOMPARE(accountRows(strName), 0);
            QCOMPARE(loggedInRows(strName), 0);
            QVERIFY(traceLog().contains("admission of \"" + strName.toUtf8() + "\" from 127.0.0.1 refused"));
            QVERIFY(!registeredXmppUsers().contains(strName));
        }
        // Still on the silent server: handshakes sent faster than it answers
        // wait up to the bound; the ones beyond it are refused at once, and
        // every one gets its refusal.
        {
            setRoomCode(false);
            const int nBound = 64;
            const int nPerAddress = 40;
            std::vector<std::unique_ptr<PlayerClient>> lstClients;
            for (const QString &strLocal : {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}) {
                const QString strName = user(QStringLiteral("flood") + strLocal.right(1));
                const QByteArray baRecord = record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"));
                for (int n = 0; n < nPerAddress; ++n) {
                    // From elsewhere over eight addresses: one holds at
                    // most a small share of the connections.
                    const QString strFrom = strLocal == QLatin1String("127.0.0.1")
                        ? strLocal
                        : QStringLiteral("127.0.0.%1").arg(2 + n % 8);
                    lstClients.emplace_back(new PlayerClient(strFrom));
                    QVERIFY(lstClients.back()->isConnected());
                    lstClients.back()->send(baRecord);
                }
            }
            for (const auto &pClient : lstClients) {
                const QByteArray baReply = pClient->receive();
                QVERIFY2(baReply.startsWith("<Register><UN>0</UN>"), baReply.constData());
            }
            setRoomCode(true);
            QCOMPARE(traceLog().count("refused: too many admissions are waiting for the XMPP server"),
                     2 * nPerAddress - nBound);
        }
        mcEnv.setIniValue(QStringLiteral("xmpp/port"), strPort);
        QVERIFY(restartPlayer());
        // The server back, the name is admitted.
        const QString strName = user(QStringLiteral("noxmppnone"));
        mlstXmppUsers << strName;
        setRoomCode(false);
        QCOMPARE(registerFrom(record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"))),
                 admitted(QStringLiteral("127.0.0.1"), "", "1", ""));
        setRoomCode(true);
        QCOMPARE(loginFromProcess(strName, mstrPassword), 0);
    }

    // Last: once the capture card count exists the settings are no longer read.
    void captureCardsReadOnceThere()
    {
        mcEnv.writeConfigFile(QStringLiteral("CaptureCardInfo.txt"), "3\n2\n");
        setRoomCode(false);
        const QString strName = user(QStringLiteral("cards"));
        mlstXmppUsers << strName;
        const QByteArray baRecord = record(strName, QLatin1String(scVisitorPassword), QString(), QStringLiteral("15"));
        QCOMPARE(registerFrom(baRecord), admitted(QStringLiteral("127.0.0.1"), "", "1", "", QStringLiteral("2")));
        mcEnv.writeConfigFile(QStringLiteral("CaptureCardInfo.txt"), "5");
        setMode(1);
        QCOMPARE(registerFrom(baRecord), admitted(QStringLiteral("127.0.0.1"), "", "2", "", QStringLiteral("2")));
        setRoomCode(true);
    }
};

QTEST_MAIN(tst_PlayerRegister)
#include "tst_playerregister.moc"
