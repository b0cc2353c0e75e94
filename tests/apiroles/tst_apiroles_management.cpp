// The management server (role 2) as a program: the role's build of
// NUVApiServer on port 9982 with a scratch unit database, and units on
// loopback addresses (127.0.0.2 is inventoried, 127.0.0.3 is not).
#include "ApiRolesSupport.h"

#include <QFile>

#include <memory>

using namespace apiroles;

class TestApiRolesManagement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void roleWords_data();
    void roleWords();
    void usageLog();
    void reportsOfTheConnectedUnit();

private:
    QString logText() const;

    std::unique_ptr<TestEnv> mpEnv;
    QProcess *mpServer = nullptr;
};

// Settings and seed rows are in place before the program starts, because its start creates a
// report row for each inventoried device that has none. Device 13 gets its row (-1, empty texts)
// that way, which reportsOfTheConnectedUnit later expects.
void TestApiRolesManagement::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    // The wake-up scan may run while the test does: never onto the network.
    mpEnv->setIniValue(QStringLiteral("wol/broadcast_address"), QStringLiteral("127.0.0.1"));
    mpEnv->setIniValue(QStringLiteral("wol/port"), QStringLiteral("9"));
    QSqlDatabase oDb = mpEnv->database(QStringLiteral("seed"));
    QVERIFY(oDb.isOpen());
    QVERIFY(addDevice(oDb, 12, QStringLiteral("127.0.0.2")));
    // No peer in these tests connects from this address, so the device's report row must keep the
    // state it got at the start.
    QVERIFY(addDevice(oDb, 13, QStringLiteral("10.0.0.13")));
    // The table holds the MD5 of the password, while alice's Login record carries the plain text
    // "secret".
    QVERIFY(exec(oDb, QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password) VALUES ('alice', MD5('secret'))")));
    mpServer = startServerAt(*mpEnv, QStringLiteral(ROLE2_PROGRAM));
    QVERIFY(mpServer);
}

// The server goes first because it works in the scratch home and database that mpEnv stands for.
void TestApiRolesManagement::cleanupTestCase()
{
    stopServer(mpServer);
    mpEnv.reset();
}

// Reads the whole log on every call. A file that cannot be opened gives an empty text, so a caller
// that polls simply tries again.
QString TestApiRolesManagement::logText() const
{
    QFile oFile(mpEnv->configDir() + QStringLiteral("/nuvapilog.txt"));
    return oFile.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(oFile.readAll()) : QString();
}

void TestApiRolesManagement::roleWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("expected");
    // Words of the central role are unknown here; the role's own words need
    // a session and answer nothing without one.
    QTest::newRow("Matrix") << "Matrix" << QByteArray("InvalidCommand|Matrix\r\n");
    QTest::newRow("Record") << "Record" << QByteArray("InvalidCommand|Record\r\n");
    QTest::newRow("T7Rooms") << "T7Rooms" << QByteArray("InvalidCommand|T7Rooms\r\n");
    // An empty expectation means that only the greeting arrives: the word is known, so there is no
    // InvalidCommand, but it is not served either.
    QTest::newRow("ProjectorLog") << "ProjectorLog" << QByteArray();
    QTest::newRow("SystemInfo") << "SystemInfo" << QByteArray();
    QTest::newRow("Version") << "Version" << QByteArray();
    QTest::newRow("SUpdate") << "SUpdate" << QByteArray();
}

// Each row opens its own connection and sends no Login. If a word were served anyway, its first
// parameter "x" would show up in the tables: Version, for example, would store it in the Version
// column. The query uses UNION ALL because a plain UNION would merge the two equal zeros into one
// row.
void TestApiRolesManagement::roleWords()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, expected);
    ControlPeer oPeer(QStringLiteral("127.0.0.2"));
    QVERIFY(oPeer.connected());
    oPeer.send(rec(QStringLiteral("ApiClient"), QString(), word, {QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(oPeer.drain(), QByteArray("Login\r\n") + expected);
    // Nothing was stored without a session.
    QCOMPARE(rows(mpEnv->database(QStringLiteral("check")),
                  QStringLiteral("SELECT COUNT(*) FROM ProjectorLog UNION ALL SELECT COUNT(*) FROM tbl_sys_report "
                                 "WHERE CPU_Status <> '' OR Version <> ''")),
             QStringList({QStringLiteral("0"), QStringLiteral("0")}));
}

// The reply is ProjectorLog, then 1 or 0 for stored or refused, then the number of rows in the
// table. The count covers all devices: alice's entry, stored under device 0, makes it 3 after two
// entries of device 12.
void TestApiRolesManagement::usageLog()
{
    ControlPeer oUnit(QStringLiteral("127.0.0.2"));
    QVERIFY(oUnit.connected());
    oUnit.send(rec(QStringLiteral("ApiClient"), QStringLiteral("127.0.0.2"), QStringLiteral("Login"),
                   {QStringLiteral("00:11:22:33:44:12")}));
    QCOMPARE(oUnit.drain(), QByteArray("Login\r\nLogin|1\r\n"));

    const QString strLog = QStringLiteral("ProjectorLog");
    const QString strUnit = QStringLiteral("ApiClient");
    // P5 is not used: the device is the one at the connection's address.
    oUnit.send(rec(strUnit, QString(), strLog,
                   {QStringLiteral("jane o'neil"), QStringLiteral("2026-03-02"), QStringLiteral("09:00:00"),
                    QStringLiteral("09:45:30"), QStringLiteral("77"), QStringLiteral("Display Start"),
                    QStringLiteral("x\"); DROP TABLE ProjectorLog; --"), QStringLiteral("Staff")}));
    // Waiting for each reply before the next record ties the count to that one insert.
    QCOMPARE(oUnit.readUntil("\r\n"), QByteArray("ProjectorLog|1|1\r\n"));
    // A date the database refuses: not stored, the count stays.
    oUnit.send(rec(strUnit, QString(), strLog, {QStringLiteral("bob"), QStringLiteral("yesterday")}));
    QCOMPARE(oUnit.readUntil("\r\n"), QByteArray("ProjectorLog|0|1\r\n"));
    // The last four parameters are left out. The texts among them are stored empty, not NULL, and
    // the device is still 12.
    oUnit.send(rec(strUnit, QString(), strLog, {QStringLiteral("bob"), QStringLiteral("2026-03-03"),
                                                 QStringLiteral("10:00:00"), QStringLiteral("10:05:00")}));
    QCOMPARE(oUnit.readUntil("\r\n"), QByteArray("ProjectorLog|1|2\r\n"));

    // A user logged in from an address the inventory does not hold.
    ControlPeer oOther(QStringLiteral("127.0.0.3"));
    // A user's login is answered with a different text than the "Login|1" of a unit.
    oOther.send(rec(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("Login")));
    // The empty start and end times are stored as NULL. P5 names device 12, yet the row gets
    // device 0 because the address is unknown.
    oOther.send(rec(QStringLiteral("alice"), QString(), strLog, {QStringLiteral("alice"), QStringLiteral("2026-03-04"),
                                                                   QString(), QString(), QStringLiteral("12")}));
    QCOMPARE(oOther.drain(), QByteArray("Login\r\nLogin Successful.\nNow Please send a command:\r\n"
                                        "ProjectorLog|1|3\r\n"));

    QCOMPARE(rows(mpEnv->database(QStringLiteral("check")),
                  QStringLiteral("SELECT UserName, ActivityDate, StartTime, EndTime, DeviceID, PlayedType, Comments, "
                                 "UserProfile FROM ProjectorLog ORDER BY ProjectorLogID")),
             QStringList({QStringLiteral("jane o'neil|2026-03-02|09:00:00|09:45:30|12|Display Start|"
                                         "x\"); DROP TABLE ProjectorLog; --|Staff"),
                          QStringLiteral("bob|2026-03-03|10:00:00|10:05:00|12|||"),
                          QStringLiteral("alice|2026-03-04|NULL|NULL|0|||")}));
}

// Needs the alice account from initTestCase and device 12's row from the server start. Both report
// words answer nothing, so their effect is checked in the database and the log.
void TestApiRolesManagement::reportsOfTheConnectedUnit()
{
    ControlPeer oUnit(QStringLiteral("127.0.0.2"));
    QVERIFY(oUnit.connected());
    // The login without a MAC text is accepted too, and it sets Network_status of device 12 to 1.
    oUnit.send(rec(QStringLiteral("ApiClient"), QStringLiteral("127.0.0.2"), QStringLiteral("Login")));
    QCOMPARE(oUnit.drain(), QByteArray("Login\r\nLogin|1\r\n"));
    const QString strUnit = QStringLiteral("ApiClient");
    // P1 goes to CPU_Status and P2 to HD_Status. The quotes and the SQL words must come back
    // unchanged, and only in the row of device 12.
    oUnit.send(rec(strUnit, QString(), QStringLiteral("SystemInfo"),
                   {QStringLiteral("37%' WHERE 1=1; --"), QStringLiteral("\"51 GB\"")}));
    oUnit.send(rec(strUnit, QString(), QStringLiteral("Version"), {QStringLiteral("2.1.0")}));
    QCOMPARE(oUnit.drain(), QByteArray());

    QSqlDatabase oDb = mpEnv->database(QStringLiteral("check"));
    // Device 12 is the connected unit's; device 13's row is untouched.
    QCOMPARE(rows(oDb, QStringLiteral("SELECT deviceID_Fk, Network_status, CPU_Status, HD_Status, Version, "
                                      "Last_Updated_Time > NOW() - INTERVAL 1 HOUR FROM tbl_sys_report "
                                      "ORDER BY deviceID_Fk")),
             QStringList({QStringLiteral("12|1|37%' WHERE 1=1; --|\"51 GB\"|2.1.0|1"),
                          QStringLiteral("13|-1||||1")}));

    // From an address the inventory does not hold: no row changes, and the
    // update still succeeds, so nothing is logged as failed.
    ControlPeer oOther(QStringLiteral("127.0.0.3"));
    oOther.send(rec(QStringLiteral("alice"), QStringLiteral("secret"), QStringLiteral("Login")));
    oOther.send(rec(QStringLiteral("alice"), QString(), QStringLiteral("SystemInfo"), {QStringLiteral("99%")}));
    oOther.send(rec(QStringLiteral("alice"), QString(), QStringLiteral("Version"), {QStringLiteral("9.9")}));
    QCOMPARE(oOther.drain(), QByteArray("Login\r\nLogin Successful.\nNow Please send a command:\r\n"));
    // No other record here carries 99% or 9.9, so a count of 0 shows that neither value reached
    // any row.
    QCOMPARE(rows(oDb, QStringLiteral("SELECT COUNT(*) FROM tbl_sys_report WHERE CPU_Status = '99%' OR Version = '9.9'")),
             QStringList{QStringLiteral("0")});
    // Lines come in call order, those of a turn just after its replies.
    QString strLog;
    // The assignment inside the condition keeps the text of the last read for the checks below.
    // Version 9.9 is the last command sent, so once its line is there, the lines of the earlier
    // calls are in the text as well.
    QTRY_VERIFY((strLog = logText()).contains(QStringLiteral("SetVersionOfSystem Version -> 9.9")));
    // The text holds the log from the start of the file, so the reports sent for device 12 are
    // covered too.
    QVERIFY(!strLog.contains(QStringLiteral("SystemInfo Cmd")));
    QVERIFY(!strLog.contains(QStringLiteral("Version Cmd")));
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestApiRolesManagement)
#include "tst_apiroles_management.moc"
