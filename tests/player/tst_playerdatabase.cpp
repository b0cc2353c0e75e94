// The real NUVPlayer against a MariaDB server of its own that the test stops
// and starts while the program runs: no visitor is admitted uncounted while
// the database is down, and once it is back new visitors get their rows and
// the visitor bound holds again. A program stopped by a signal leaves both
// servers as a client that logs out does. A program killed and started
// again keeps the room code that is still valid.

#include "TestEnv.h"
#include "playerclient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>

namespace {

const char *const scVisitorPassword = "visitor-pw-of-this-unit";
const char *const scDbPassword = "db-pw-of-this-test";

// A server the test starts dies with the test.
class OwnChild : public QProcess
{
protected:
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

bool runTool(const QString &strProgram, const QStringList &lstArgs, const QByteArray &baInput = QByteArray(),
             QString *pstrOutput = nullptr)
{
    OwnChild oTool;
    oTool.setProcessChannelMode(QProcess::MergedChannels);
    oTool.start(strProgram, lstArgs);
    if (!oTool.waitForStarted(10000))
        return false;
    if (!baInput.isEmpty())
        oTool.write(baInput);
    oTool.closeWriteChannel();
    const bool bDone = oTool.waitForFinished(120000);
    const QString strOut = QString::fromLocal8Bit(oTool.readAll());
    if (pstrOutput)
        *pstrOutput = strOut;
    if (!bDone || oTool.exitStatus() != QProcess::NormalExit || oTool.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(strProgram), qPrintable(strOut));
        return false;
    }
    return true;
}

} // namespace

class tst_PlayerDatabase : public QObject
{
    Q_OBJECT

private:
    TestEnv mcEnv;
    QProcess *mpPlayer = nullptr;
    OwnChild *mpServer = nullptr;
    QString mstrDbDir;
    quint16 mnDbPort = 0;
    QString mstrPrefix;
    QString mstrCode;
    QStringList mlstXmppUsers;

    QString socketPath() const { return mstrDbDir + QStringLiteral("/mysqld.sock"); }

    QStringList rootArgs() const
    {
        return {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socketPath(), QStringLiteral("-uroot")};
    }

    bool startServer()
    {
        mpServer = new OwnChild;
        mpServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mpServer->setStandardOutputFile(QProcess::nullDevice());
        mpServer->start(QStringLiteral("mariadbd"),
                        {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                         QStringLiteral("--datadir=") + mstrDbDir + QStringLiteral("/data"),
                         QStringLiteral("--socket=") + socketPath(),
                         QStringLiteral("--tmpdir=") + mstrDbDir + QStringLiteral("/tmp"),
                         QStringLiteral("--port=%1").arg(mnDbPort), QStringLiteral("--bind-address=127.0.0.1"),
                         QStringLiteral("--pid-file=") + mstrDbDir + QStringLiteral("/mysqld.pid"),
                         QStringLiteral("--log-error=") + mstrDbDir + QStringLiteral("/error.log"),
                         QStringLiteral("--skip-name-resolve")});
        if (!mpServer->waitForStarted(10000))
            return false;
        const QDeadlineTimer oDeadline(120000);
        while (!oDeadline.hasExpired()) {
            OwnChild oPing;
            oPing.setProcessChannelMode(QProcess::MergedChannels);
            oPing.start(QStringLiteral("mariadb-admin"), rootArgs() << QStringLiteral("ping"));
            if (oPing.waitForFinished(10000) && oPing.exitCode() == 0 && TestEnv::waitForPort(mnDbPort, 100))
                return true;
            if (mpServer->state() == QProcess::NotRunning)
                return false;
            QTest::qWait(100);
        }
        return false;
    }

    bool stopServer()
    {
        if (!mpServer)
            return true;
        runTool(QStringLiteral("mariadb-admin"), rootArgs() << QStringLiteral("shutdown"));
        const bool bEnded = mpServer->waitForFinished(60000);
        if (!bEnded) {
            mpServer->kill();
            mpServer->waitForFinished(10000);
        }
        delete mpServer;
        mpServer = nullptr;
        return bEnded;
    }

    QByteArray registerVisitor(const QString &strName, const QString &strCode)
    {
        PlayerClient oClient;
        return oClient.ask("<Register><UN>" + strName.toUtf8() + "</UN><Pwd>" + QByteArray(scVisitorPassword)
                           + "</Pwd><Rcode>" + strCode.toUtf8() + "</Rcode><P1>127.0.0.1</P1><P2>15</P2><P3></P3>"
                           "<P4></P4></Register>");
    }

    static QByteArray result(const QByteArray &baReply)
    {
        const QRegularExpressionMatch oMatch =
            QRegularExpression(QStringLiteral("^<Register><UN>(-?[0-9])</UN>.*<P1>([0-9])</P1>"))
                .match(QString::fromUtf8(baReply));
        return oMatch.hasMatch() ? (oMatch.captured(1) + QLatin1Char('/') + oMatch.captured(2)).toLatin1()
                                 : baReply;
    }

    int rowCount(const QString &strSql, const QVariantList &lstValues = QVariantList())
    {
        // A connection of its own each time: the server restarts under it.
        if (QSqlDatabase::contains(QStringLiteral("count")))
            QSqlDatabase::database(QStringLiteral("count"), false).close();
        QSqlQuery oQuery(mcEnv.database(QStringLiteral("count")));
        oQuery.prepare(strSql);
        for (const QVariant &v : lstValues)
            oQuery.addBindValue(v);
        return oQuery.exec() && oQuery.next() ? oQuery.value(0).toInt() : -1;
    }

    int accountRows(const QString &strName)
    {
        return rowCount(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = ?"), {strName});
    }

    int visitorCount()
    {
        return rowCount(QStringLiteral("SELECT COUNT(*) FROM AppUserList u WHERE u.AppUserID > 3 AND NOT EXISTS "
                                       "(SELECT 1 FROM AppUserGroups g WHERE g.AppuserID = u.AppUserID)"));
    }

    QStringList registeredXmppUsers()
    {
        return TestEnv::ejabberdctl({QStringLiteral("registered_users"), QStringLiteral("127.0.0.1")})
            .split(QLatin1Char('\n'));
    }

    // The program talks to the XMPP server over its one service session: a
    // second connection to the server (one left from a failed admission, a
    // session made again and the old one kept) would pile up.
    bool oneXmppSession()
    {
        const int nIniPort = mcEnv.iniValue(QStringLiteral("xmpp/port")).toInt();
        const quint16 nXmppPort = quint16(nIniPort > 0 ? nIniPort : 5222);
        const QDeadlineTimer oDeadline(60000);
        while (connectionsToPort(mpPlayer->processId(), nXmppPort) > 1 && !oDeadline.hasExpired())
            QTest::qWait(100);
        return connectionsToPort(mpPlayer->processId(), nXmppPort) <= 1;
    }

    QByteArray traceLog() const { return mcEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt")); }

    bool startPlayer()
    {
        mpPlayer = mcEnv.startProgram(QStringLiteral("NUVPlayer"));
        if (!TestEnv::waitForPort(9984, 20000))
            return false;
        PlayerClient oClient;
        return oClient.ask("getPlS") == QByteArray("getPlS|0");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(mcEnv.servicesUp(), "run scripts/services.sh up first");
        mstrPrefix = QStringLiteral("d%1x%2").arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->bounded(100000));

        // The test's own MariaDB, on a free port.
        mstrDbDir = mcEnv.path(QStringLiteral("mysql"));
        QVERIFY(QDir().mkpath(mstrDbDir + QStringLiteral("/data")));
        QVERIFY(QDir().mkpath(mstrDbDir + QStringLiteral("/tmp")));
        {
            QTcpServer oProbe;
            QVERIFY(oProbe.listen(QHostAddress::LocalHost, 0));
            mnDbPort = oProbe.serverPort();
        }
        QVERIFY(runTool(QStringLiteral("mariadb-install-db"),
                        {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                         QStringLiteral("--datadir=") + mstrDbDir + QStringLiteral("/data"),
                         QStringLiteral("--tmpdir=") + mstrDbDir + QStringLiteral("/tmp"),
                         QStringLiteral("--auth-root-authentication-method=socket"),
                         QStringLiteral("--skip-test-db")}));
        QVERIFY2(startServer(), "the test's MariaDB did not start");
        const QByteArray baSetup = "CREATE DATABASE ksb CHARACTER SET utf8mb4;\n"
                                   "CREATE USER 'ksb'@'127.0.0.1' IDENTIFIED BY '"
            + QByteArray(scDbPassword) + "';\nGRANT ALL ON ksb.* TO 'ksb'@'127.0.0.1';\n";
        QVERIFY(runTool(QStringLiteral("mariadb"), rootArgs(), baSetup));
        QFile oSchema(TestEnv::sourceDir() + QStringLiteral("/db/ksb.sql"));
        QVERIFY(oSchema.open(QIODevice::ReadOnly));
        QVERIFY(runTool(QStringLiteral("mariadb"), rootArgs() << QStringLiteral("ksb"), oSchema.readAll()));
        mcEnv.setIniValue(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"));
        mcEnv.setIniValue(QStringLiteral("database/port"), QString::number(mnDbPort));
        mcEnv.setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb"));
        mcEnv.setIniValue(QStringLiteral("database/user"), QStringLiteral("ksb"));
        mcEnv.setIniValue(QStringLiteral("database/password"), QLatin1String(scDbPassword));
        QVERIFY(visitorCount() == 0);

        QVERIFY2(!mcEnv.startXvfb().isEmpty(), "Xvfb did not start");
        mcEnv.setIniValue(QStringLiteral("accounts/visitor_password"), QLatin1String(scVisitorPassword));
        mcEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
        mcEnv.writeConfigFile(QStringLiteral("roomcode.txt"), "255,255,255\n");
        mcEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
        QVERIFY2(startPlayer(), "NUVPlayer does not serve 9984");
        QTRY_VERIFY_WITH_TIMEOUT(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt")).size() == 4, 5000);
        mstrCode = QString::fromLatin1(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt")));
    }

    void cleanupTestCase()
    {
        for (const QString &strUser : qAsConst(mlstXmppUsers))
            TestEnv::ejabberdctl({QStringLiteral("unregister"), strUser, QStringLiteral("127.0.0.1")});
        stopServer();
    }

    void restartedDatabaseCountsAgain()
    {
        const QString strFirst = mstrPrefix + QStringLiteral("first");
        mlstXmppUsers << strFirst;
        QCOMPARE(result(registerVisitor(strFirst, mstrCode)), QByteArray("1/1"));
        QCOMPARE(accountRows(strFirst), 1);

        // Database down: no visitor is admitted, new or returning, and no
        // XMPP account is made; the log says why.
        QVERIFY(stopServer());
        const QString strDown = mstrPrefix + QStringLiteral("down");
        mlstXmppUsers << strDown;
        QCOMPARE(result(registerVisitor(strDown, mstrCode)), QByteArray("0/0"));
        QCOMPARE(result(registerVisitor(strFirst, mstrCode)), QByteArray("0/0"));
        QVERIFY(traceLog().contains("refused: the unit database is down"));
        {
            // Closed again before what the program holds is looked at.
            PlayerClient oClient;
            QCOMPARE(oClient.ask("getPlS"), QByteArray("getPlS|0"));
        }
        QVERIFY(oneXmppSession());

        // Back: the next handshake opens it again.
        QVERIFY(startServer());
        const QString strBack = mstrPrefix + QStringLiteral("back");
        mlstXmppUsers << strBack;
        QCOMPARE(result(registerVisitor(strBack, mstrCode)), QByteArray("1/1"));
        QCOMPARE(accountRows(strBack), 1);
        QCOMPARE(accountRows(strDown), 0);
        QCOMPARE(result(registerVisitor(strFirst, mstrCode)), QByteArray("1/2"));

        // Restarted between two handshakes: the stale connection is
        // replaced at once, and the handshake that finds it is served.
        QVERIFY(stopServer());
        QVERIFY(startServer());
        const QString strAgain = mstrPrefix + QStringLiteral("again");
        mlstXmppUsers << strAgain;
        QCOMPARE(result(registerVisitor(strAgain, mstrCode)), QByteArray("1/1"));
        QCOMPARE(accountRows(strAgain), 1);

        // The bound counts again: one more visitor, then no more.
        const int nVisitors = visitorCount();
        QCOMPARE(nVisitors, 3);
        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QString::number(nVisitors + 1));
        const QString strLast = mstrPrefix + QStringLiteral("last");
        const QString strOver = mstrPrefix + QStringLiteral("over");
        mlstXmppUsers << strLast << strOver;
        QCOMPARE(result(registerVisitor(strLast, mstrCode)), QByteArray("1/1"));
        QCOMPARE(result(registerVisitor(strOver, mstrCode)), QByteArray("0/0"));
        QCOMPARE(accountRows(strOver), 0);
        mcEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QStringLiteral("1000"));

        QVERIFY(oneXmppSession());
        const QStringList lstRegistered = registeredXmppUsers();
        for (const QString &strName : {strFirst, strBack, strAgain, strLast})
            QVERIFY2(lstRegistered.contains(strName), qPrintable(strName));
        for (const QString &strName : {strDown, strOver})
            QVERIFY2(!lstRegistered.contains(strName), qPrintable(strName));
    }

    // A stop signal (the supervisor's SIGTERM, a Ctrl-C) ends the program
    // through its event loop: the database server counts no aborted client
    // and logs no aborted connection, and the XMPP server ends the service
    // session as one whose client closed its stream ("Stream reset by
    // peer"), not as a connection that failed.
    void stopSignalEndsSessionsCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stopSignalEndsSessionsCleanly()
    {
        QFETCH(int, signal);
        if (mpPlayer->state() != QProcess::Running)
            QVERIFY2(startPlayer(), "NUVPlayer did not start");
        // Both sessions in use: an admission needs the row and the password.
        const QString strName = mstrPrefix + QStringLiteral("stop%1").arg(signal);
        mlstXmppUsers << strName;
        QCOMPARE(result(registerVisitor(strName, mstrCode)), QByteArray("1/1"));
        const int nIniPort = mcEnv.iniValue(QStringLiteral("xmpp/port")).toInt();
        const QList<quint16> lstXmpp = localPortsTo(mpPlayer->processId(), quint16(nIniPort > 0 ? nIniPort : 5222));
        QCOMPARE(lstXmpp.size(), 1);
        const QString strEjabberdLog = TestEnv::varDir() + QStringLiteral("/services/ejabberd/log/ejabberd.log");
        const QRegularExpression oAccepted(
            QStringLiteral("\\((<0\\.[0-9]+\\.[0-9]+>)\\) Accepted connection 127\\.0\\.0\\.1:%1 -> ").arg(lstXmpp.first()));
        QString strSession;   // ejabberd's process of the session, "<0.N.0>"
        const auto fnLogLines = [&strEjabberdLog]() {
            QFile oLog(strEjabberdLog);
            return oLog.open(QIODevice::ReadOnly) ? QString::fromUtf8(oLog.readAll()).split(QLatin1Char('\n'))
                                                  : QStringList();
        };
        // (The last: a port is used again in time.)
        for (const QString &strLine : fnLogLines()) {
            const QRegularExpressionMatch oMatch = oAccepted.match(strLine);
            if (oMatch.hasMatch())
                strSession = oMatch.captured(1);
        }
        QVERIFY2(!strSession.isEmpty(), qPrintable(oAccepted.pattern() + QStringLiteral(" not in ") + strEjabberdLog));
        // The test's own connections leave the server first.
        QSqlDatabase::database(QStringLiteral("count"), false).close();
        QString strOut;
        const auto fnStatus = [&](const char *pszSql) {
            return runTool(QStringLiteral("mariadb"), rootArgs() << QStringLiteral("-N") << QStringLiteral("-e")
                                                                 << QLatin1String(pszSql), QByteArray(), &strOut)
                ? strOut.trimmed()
                : QStringLiteral("failed");
        };
        const QString strAbortedBefore = fnStatus("SHOW GLOBAL STATUS LIKE 'Aborted_clients'");
        QFile oErrors(mstrDbDir + QStringLiteral("/error.log"));
        const qint64 nErrorsBefore = oErrors.size();

        ::kill(pid_t(mpPlayer->processId()), signal);
        QVERIFY2(QTest::qWaitFor([this]() { return mpPlayer->state() == QProcess::NotRunning; }, 30000),
                 "NUVPlayer did not end on the signal");
        QCOMPARE(mpPlayer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(mpPlayer->exitCode(), 0);

        // Once the server has let the program's connection go, it counted no
        // aborted client.
        QVERIFY2(QTest::qWaitFor([&]() {
                     return fnStatus("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = 'ksb'")
                         == QLatin1String("0");
                 }, 30000),
                 "the database server still lists the program's connection");
        QCOMPARE(fnStatus("SHOW GLOBAL STATUS LIKE 'Aborted_clients'"), strAbortedBefore);
        QVERIFY(oErrors.open(QIODevice::ReadOnly) && oErrors.seek(nErrorsBefore));
        const QByteArray baErrors = oErrors.readAll();
        QVERIFY2(!baErrors.contains("Aborted connection"), baErrors.constData());

        // The XMPP server's word on how the service session ended.
        QString strClosing;
        QVERIFY2(QTest::qWaitFor([&]() {
                     for (const QString &strLine : fnLogLines()) {
                         if (strLine.contains(QStringLiteral("(tls|%1) Closing c2s session for nuvadmin@").arg(strSession)))
                             strClosing = strLine;
                     }
                     return !strClosing.isEmpty();
                 }, 30000),
                 "the XMPP server logged no end of the service session");
        QVERIFY2(strClosing.endsWith(QLatin1String(": Stream reset by peer")), qPrintable(strClosing));

        QVERIFY2(startPlayer(), "NUVPlayer did not start again");
    }

    // Killed and started again within the code's period, the program shows
    // and answers the same code, so a participant who read it is admitted.
    void killedPlayerKeepsCode()
    {
        mpPlayer->kill();
        QVERIFY(mpPlayer->waitForFinished(10000));
        QVERIFY2(startPlayer(), "NUVPlayer did not come back");
        QCOMPARE(QString::fromLatin1(mcEnv.readFile(QStringLiteral("config/roomcodevalue.txt"))), mstrCode);
        const QString strName = mstrPrefix + QStringLiteral("after");
        mlstXmppUsers << strName;
        const QByteArray baReply = registerVisitor(strName, mstrCode);
        QCOMPARE(result(baReply), QByteArray("1/1"));
        QVERIFY2(baReply.contains("<Rcode>" + mstrCode.toLatin1() + "</Rcode>"), baReply.constData());
        QCOMPARE(accountRows(strName), 1);
    }
};

QTEST_MAIN(tst_PlayerDatabase)
#include "tst_playerdatabase.moc"
