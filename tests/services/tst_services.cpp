// The servers that scripts/services.sh starts are the ones the room unit talks
// to: this proves they are up and answer the way the programs use them.
#include "TestEnv.h"

#include <QSignalSpy>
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

private:
    static bool xmppLogin(TestEnv &env, const QString &strUser, const QString &strPassword);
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

QTEST_MAIN(TestServices)
#include "tst_services.moc"
