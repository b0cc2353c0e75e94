// The servers that scripts/services.sh starts are the ones the room unit talks
// to: this proves they are up and answer the way the programs use them.
#include "TestEnv.h"
#include "XmppPeer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppRosterManager.h>

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void databaseHasSchema();
    void scratchDatabase();
    void xmppLoginOnAddressDomain();
    void xmppBadPasswordRefused();
    void inBandRegistrationClosed_data();
    void inBandRegistrationClosed();
    void helpersKeepPasswordsOffCommandLines();

private:
    static bool xmppLogin(TestEnv &env, const QString &strUser, const QString &strPassword);
    // tests/support/xmpp_outsider.py <mode> from strBind to strHost:5222
    // (domain strDomain), the password on its standard input: its exit
    // status (0 registered or logged in, 1 refused), its output in *pbaOut.
    static int outsider(const QString &strMode, const QString &strBind, const QString &strHost,
                        const QString &strDomain, const QString &strUser, const QString &strPassword,
                        QByteArray *pbaOut = nullptr);
};

void TestServices::initTestCase()
{
    TestEnv env;
    QVERIFY2(env.servicesUp(), "run scripts/services.sh up first");
}

void TestServices::databaseHasSchema()
{
    TestEnv env;
    QSqlDatabase oDb = env.database();
    QVERIFY2(oDb.isOpen(), qPrintable(oDb.lastError().text()));
    const QStringList lstTables = oDb.tables();
    for (const char *pszTable : {"AppUserList", "AppUserGroups", "UserLoggedIn", "ProjectorLog",
                                 "deviceinventory", "tbl_sys_report", "encoderlist", "autoupdate",
                                 "tbl_autoupdate_selected"})
        QVERIFY2(lstTables.contains(QLatin1String(pszTable), Qt::CaseInsensitive), pszTable);
}

void TestServices::scratchDatabase()
{
    QString strName;
    {
        TestEnv env;
        strName = env.createScratchDatabase();
        QVERIFY(!strName.isEmpty());
        QSqlDatabase oDb = env.database(QStringLiteral("scratch"));
        QVERIFY(oDb.isOpen());
        QCOMPARE(oDb.databaseName(), strName);
        QVERIFY(oDb.tables().contains(QStringLiteral("UserLoggedIn"), Qt::CaseInsensitive));
        oDb.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scratch"));
    TestEnv env;
    QSqlQuery oQuery(env.database(QStringLiteral("check")));
    QVERIFY(oQuery.exec(QStringLiteral("SHOW DATABASES")));
    while (oQuery.next())
        QVERIFY2(oQuery.value(0).toString() != strName, "scratch database left behind");
}

bool TestServices::xmppLogin(TestEnv &env, const QString &strUser, const QString &strPassword)
{
    QXmppClient oClient;
    QXmppConfiguration oConfig;
    oConfig.setHost(env.iniValue(QStringLiteral("xmpp/host")));
    oConfig.setPort(quint16(env.iniValue(QStringLiteral("xmpp/port")).toInt()));
    oConfig.setDomain(QStringLiteral("127.0.0.1"));
    oConfig.setUser(strUser);
    oConfig.setPassword(strPassword);
    oConfig.setResource(QStringLiteral("test"));
    oConfig.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    oConfig.setCaCertificates(
        QSslCertificate::fromPath(env.iniValue(QStringLiteral("xmpp/ca_certificate"))));
    // A bound session shows in the roster arriving; connected() alone can be
    // emitted for a stream that never authenticated.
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

void TestServices::xmppLoginOnAddressDomain()
{
    TestEnv env;
    // The unit's own admin account, registered with the password of unit.ini.
    QVERIFY(xmppLogin(env, QStringLiteral("tessaloadmin"),
                      env.iniValue(QStringLiteral("accounts/admin_password"))));
}

void TestServices::xmppBadPasswordRefused()
{
    TestEnv env;
    QVERIFY(!xmppLogin(env, QStringLiteral("tessaloadmin"), QStringLiteral("not-the-password")));
}

int TestServices::outsider(const QString &strMode, const QString &strBind, const QString &strHost,
                           const QString &strDomain, const QString &strUser, const QString &strPassword,
                           QByteArray *pbaOut)
{
    QProcess oPeer;
    oPeer.setProcessChannelMode(QProcess::MergedChannels);
    oPeer.start(QStringLiteral("/usr/bin/python3"),
                {TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_outsider.py"), strMode,
                 QStringLiteral("--bind"), strBind, QStringLiteral("--host"), strHost, QStringLiteral("--domain"),
                 strDomain, QStringLiteral("--user"), strUser});
    oPeer.write(strPassword.toUtf8() + '\n');
    oPeer.closeWriteChannel();
    const bool bEnded = QTest::qWaitFor([&oPeer]() { return oPeer.state() == QProcess::NotRunning; }, 90000);
    if (!bEnded) {
        oPeer.kill();
        oPeer.waitForFinished(3000);
    }
    if (pbaOut)
        *pbaOut = oPeer.readAll();
    return bEnded && oPeer.exitStatus() == QProcess::NormalExit ? oPeer.exitCode() : 2;
}

// Nobody makes an account of their own on the unit's XMPP server, from the
// unit itself or from the room's network, on either domain: the request is
// refused and no account comes of it. The accounts the unit makes (the
// service account's administration commands) log in from the room's
// network as before.
void TestServices::inBandRegistrationClosed_data()
{
    QTest::addColumn<QString>("bind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("domain");
    QTest::newRow("from the unit itself") << "127.0.0.1" << "127.0.0.1" << "127.0.0.1";
    QTest::newRow("from another host") << "127.0.0.2" << "127.0.0.1" << "127.0.0.1";
    // The second unit's domain of up --second-host, when it is served.
    QTcpSocket oProbe;
    oProbe.connectToHost(QStringLiteral("127.0.0.2"), 5222);
    if (oProbe.waitForConnected(3000))
        QTest::newRow("the second domain, from another host") << "127.0.0.2" << "127.0.0.2" << "127.0.0.2";
}

void TestServices::inBandRegistrationClosed()
{
    QFETCH(QString, bind);
    QFETCH(QString, host);
    QFETCH(QString, domain);
    TestEnv env;
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("ibr"));
    const QString strPassword = XmppPeer::uniqueName(QStringLiteral("pw"));
    QByteArray baOut;
    QCOMPARE(outsider(QStringLiteral("register"), bind, host, domain, strUser, strPassword, &baOut), 1);
    QVERIFY2(baOut.startsWith("refused"), baOut.constData());
    QVERIFY2(outsider(QStringLiteral("login"), bind, host, domain, strUser, strPassword, &baOut) == 1,
             baOut.constData());

    // The legitimate path: made by the service account, it logs in from there.
    QVERIFY(XmppPeer::registerAccount(XmppPeer::servicesServer(domain), strUser, strPassword));
    QVERIFY2(outsider(QStringLiteral("login"), bind, host, domain, strUser, strPassword, &baOut) == 0,
             baOut.constData());
    TestEnv::ejabberdctl({QStringLiteral("unregister"), strUser, domain});
}

// The tests' helpers make accounts and log in as the programs do: a watcher
// of the process list (what any local user sees) finds neither the service
// account's password nor the account's own on any command line meanwhile.
void TestServices::helpersKeepPasswordsOffCommandLines()
{
    TestEnv env;
    const QString strList = env.path(QStringLiteral("cmdlines.txt"));
    QProcess oWatch;
    oWatch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    oWatch.start(QStringLiteral("/usr/bin/python3"),
                 {TestEnv::sourceDir() + QStringLiteral("/tests/support/cmdline_watch.py"), strList});
    QByteArray baWatch;
    QVERIFY(QTest::qWaitFor([&]() { return (baWatch += oWatch.readAllStandardOutput()).contains("watching"); },
                            30000));

    const QString strPassword = XmppPeer::uniqueName(QStringLiteral("helperpw"));
    XmppPeer *pPeer = XmppPeer::registerNew(QStringLiteral("helper"), strPassword);
    QVERIFY2(pPeer, "no account made and logged in");
    const QString strUser = pPeer->user();
    delete pPeer;
    QByteArray baOut;
    QCOMPARE(outsider(QStringLiteral("login"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"),
                      XmppPeer::domain(), strUser, strPassword, &baOut),
             0);
    XmppPeer::unregisterAccount(strUser);

    oWatch.terminate();
    QVERIFY(QTest::qWaitFor([&]() { return oWatch.state() == QProcess::NotRunning; }, 30000));
    QVERIFY((baWatch += oWatch.readAllStandardOutput()).contains("watched"));
    QFile oList(strList);
    QVERIFY(oList.open(QIODevice::ReadOnly));
    const QByteArray baLines = oList.readAll();
    // What ran was seen: the account tool and the outsider.
    QVERIFY2(baLines.contains("scripts/xmpp_accounts.py") && baLines.contains("xmpp_outsider.py login"),
             baLines.constData());
    const QString strService = env.iniValue(QStringLiteral("accounts/service_password"));
    QVERIFY(!strService.isEmpty());
    for (const QString &strSecret : {strService, strPassword})
        QVERIFY2(!baLines.contains(strSecret.toUtf8()), "a password was on a command line");
}

QTEST_MAIN(TestServices)
#include "tst_services.moc"
