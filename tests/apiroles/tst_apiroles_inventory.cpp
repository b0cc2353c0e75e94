// The device inventory and system report of the delivered control server
// (build/bin/NUVApiServer on port 9982, a scratch unit database), and the
// "SUpdate" word that every role serves.
#include "ApiRolesSupport.h"

#include "cserver.h"
#include "deviceinventory.h"

#include <QTimer>

#include <memory>

using namespace apiroles;

class TestApiRolesInventory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startCreatesMissingReportRows();
    void sUpdate_data();
    void sUpdate();
    void refreshPicksUpChangesOnlyWhenItRuns();

private:
    std::unique_ptr<TestEnv> mpEnv;
    QProcess *mpServer = nullptr;
};

void TestApiRolesInventory::initTestCase()
{
    // The server objects in this process print every inventory row.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QSqlDatabase oDb = mpEnv->database(QStringLiteral("seed"));
    QVERIFY(oDb.isOpen());
    // 7 has a report row from an earlier run (online then, with a version);
    // 8 and 9 have none; 20 has two rows already.
    QVERIFY(addDevice(oDb, 7, QStringLiteral("127.0.0.2")));
    QVERIFY(addDevice(oDb, 8, QStringLiteral("127.0.0.3")));
    QVERIFY(addDevice(oDb, 9, QStringLiteral("10.1.1.9")));
    QVERIFY(addDevice(oDb, 20, QStringLiteral("10.1.1.20")));
    QVERIFY(exec(oDb, QStringLiteral("INSERT INTO tbl_sys_report (deviceID_Fk, Network_status, Version, "
                                     "Last_Updated_Time) VALUES (7, 1, '1.0', '2020-01-01 00:00:00')")));
    QVERIFY(exec(oDb, QStringLiteral("INSERT INTO tbl_sys_report (deviceID_Fk, Network_status) VALUES (20, 1), (20, 0)")));
    mpServer = startServerAt(*mpEnv, TestEnv::binDir() + QStringLiteral("/NUVApiServer"));
    QVERIFY(mpServer);
}

void TestApiRolesInventory::cleanupTestCase()
{
    stopServer(mpServer);
    mpEnv.reset();
}

void TestApiRolesInventory::startCreatesMissingReportRows()
{
    QSqlDatabase oDb = mpEnv->database(QStringLiteral("check"));
    // Every device offline after the start; the devices without a row got
    // one (-1, empty texts, a time); existing rows keep their texts.
    QCOMPARE(rows(oDb, QStringLiteral("SELECT deviceID_Fk, Network_status, HD_Status, CPU_Status, Version FROM "
                                      "tbl_sys_report ORDER BY deviceID_Fk, SysReportID")),
             QStringList({QStringLiteral("7|-1|NULL|NULL|1.0"), QStringLiteral("8|-1|||"), QStringLiteral("9|-1|||"),
                          QStringLiteral("20|-1|NULL|NULL|NULL"), QStringLiteral("20|-1|NULL|NULL|NULL")}));
    QCOMPARE(rows(oDb, QStringLiteral("SELECT COUNT(*) FROM tbl_sys_report WHERE Last_Updated_Time IS NULL "
                                      "OR Last_Updated_Time < NOW() - INTERVAL 1 HOUR")),
             QStringList{QStringLiteral("0")});

    // The API client of device 8 logs in: its rows go online, the others stay.
    ControlPeer oClient(QStringLiteral("127.0.0.3"));
    QVERIFY(oClient.connected());
    oClient.send(rec(QStringLiteral("ApiClient"), QStringLiteral("127.0.0.3"), QStringLiteral("Login"),
                     {QStringLiteral("AA-BB-CC-00-11-22")}));
    QCOMPARE(oClient.drain(), QByteArray("Login\r\nLogin|1\r\n"));
    QCOMPARE(rows(oDb, QStringLiteral("SELECT r.deviceID_Fk, r.Network_status, d.MacAddress FROM tbl_sys_report r "
                                      "JOIN deviceinventory d ON d.DID = r.deviceID_Fk WHERE d.DID IN (7, 8) "
                                      "ORDER BY r.deviceID_Fk")),
             QStringList({QStringLiteral("7|-1|NULL"), QStringLiteral("8|1|AA-BB-CC-00-11-22")}));
}

void TestApiRolesInventory::sUpdate_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("expected");

    const QString strUnitIni = mpEnv->configDir() + QStringLiteral("/unit.ini");
    QTest::newRow("existing file") << true << strUnitIni << QByteArray();
    QTest::newRow("existing folder") << true << mpEnv->configDir() << QByteArray();
    // The server runs in the scratch home.
    QTest::newRow("relative to the working folder") << true << QStringLiteral("config/unit.ini") << QByteArray();
    QTest::newRow("missing file") << true << strUnitIni + QStringLiteral(".gone") << QByteArray("Error 81\r\n");
    QTest::newRow("empty path") << true << QString() << QByteArray("Error 81\r\n");
    QTest::newRow("not logged in") << false << QStringLiteral("/nonexistent") << QByteArray();
}

void TestApiRolesInventory::sUpdate()
{
    QFETCH(bool, loggedIn);
    QFETCH(QString, path);
    QFETCH(QByteArray, expected);

    ControlPeer oPeer;
    QVERIFY(oPeer.connected());
    if (loggedIn)
        oPeer.send(rec(QStringLiteral("tessalosetting"), QString(), QStringLiteral("Login")));
    oPeer.send(rec(QStringLiteral("tessalosetting"), QString(), QStringLiteral("SUpdate"), {path}));
    QCOMPARE(oPeer.drain(), expected);
}

void TestApiRolesInventory::refreshPicksUpChangesOnlyWhenItRuns()
{
    // A second server object in this process on the same database: port
    // 9982 is the program's, so this one serves no port, which the refresh
    // does not need.
    CServer oServer;
    if (oServer.timer)
        oServer.timer->stop(); // no display link from here
    QVERIFY(oServer.mcpDeviceInventry);
    CDeviceInventory &oInventory = *oServer.mcpDeviceInventry;
    QCOMPARE(oInventory.vTimerForDeviceRecords->interval(), int(CDeviceInventory::RefreshIntervalMs));
    QCOMPARE(oInventory.mMapLocToDeviceStruct.keys(),
             QStringList({QStringLiteral("10.1.1.20"), QStringLiteral("10.1.1.9"), QStringLiteral("127.0.0.2"),
                          QStringLiteral("127.0.0.3")}));
    QCOMPARE(oInventory.mMapLocToDeviceStruct.value(QStringLiteral("127.0.0.3")).MacAdrr,
             QStringLiteral("AA-BB-CC-00-11-22"));
    // The refresh does not reset network statuses: device 8 comes online
    // again and must stay so.
    QVERIFY(exec(mpEnv->database(QStringLiteral("check")),
                 QStringLiteral("UPDATE tbl_sys_report SET Network_status = 1 WHERE deviceID_Fk = 8")));

    QSqlDatabase oDb = mpEnv->database(QStringLiteral("check"));
    // A new device, a second row for an address already listed, a deleted
    // report row and a deleted inventory row.
    QVERIFY(addDevice(oDb, 30, QStringLiteral("10.1.1.30"), QStringLiteral("07:30:00")));
    QVERIFY(addDevice(oDb, 31, QStringLiteral("127.0.0.2")));
    QVERIFY(exec(oDb, QStringLiteral("DELETE FROM tbl_sys_report WHERE deviceID_Fk = 9")));
    QVERIFY(exec(oDb, QStringLiteral("DELETE FROM deviceinventory WHERE DID = 20")));

    // Nothing changes before the refresh runs.
    QTest::qWait(200);
    QVERIFY(!oInventory.mMapLocToDeviceStruct.contains(QStringLiteral("10.1.1.30")));
    QCOMPARE(rows(oDb, QStringLiteral("SELECT COUNT(*) FROM tbl_sys_report WHERE deviceID_Fk IN (9, 30, 31)")),
             QStringList{QStringLiteral("0")});

    oInventory.SlotOnTimer();

    const auto oNew = oInventory.mMapLocToDeviceStruct.value(QStringLiteral("10.1.1.30"));
    QCOMPARE(oNew.DID, 30);
    QCOMPARE(oNew.STime, QStringLiteral("07:30:00"));
    QCOMPARE(oNew.DeviceName, QStringLiteral("unit 30"));
    QCOMPARE(oNew.Active, QStringLiteral("Y"));
    // The row returned last holds the address.
    QCOMPARE(oInventory.mMapLocToDeviceStruct.value(QStringLiteral("127.0.0.2")).DID, 31);
    // A device whose row went stays in the copy until the server restarts.
    QCOMPARE(oInventory.mMapLocToDeviceStruct.value(QStringLiteral("10.1.1.20")).DID, 20);
    // Report rows: 9 again, 30 and 31 new; device 7 lost its address to 31
    // in the copy and so is not checked; network statuses stay.
    QCOMPARE(rows(oDb, QStringLiteral("SELECT deviceID_Fk, Network_status, Version FROM tbl_sys_report "
                                      "ORDER BY deviceID_Fk, SysReportID")),
             QStringList({QStringLiteral("7|-1|1.0"), QStringLiteral("8|1|"), QStringLiteral("9|-1|"),
                          QStringLiteral("20|-1|NULL"), QStringLiteral("20|-1|NULL"), QStringLiteral("30|-1|"),
                          QStringLiteral("31|-1|")}));
    QVERIFY(oInventory.mListOfDeviceID.contains(8));
    QVERIFY(!oInventory.mListOfDeviceID.contains(30));
}

QTEST_GUILESS_MAIN(TestApiRolesInventory)
#include "tst_apiroles_inventory.moc"
