// The management server's timed work, driven with the times it runs at: the
// Wake-on-LAN magic packet (received on loopback UDP sockets of this test;
// the broadcast address and port are settings) and the update check
// (announced to connections from loopback addresses that stand for units).
// The server object lives in this process on port 9982 and a scratch unit
// database.
#include "ApiRolesSupport.h"

#include "cserver.h"
#include "magicpacket.h"

#include <QTimer>
#include <QUdpSocket>

#include <memory>

using namespace apiroles;

namespace {

QByteArray expectedPacket(const QByteArray &baMac)
{
    QByteArray ba(6, char(0xFF));
    for (int n = 0; n < 16; ++n)
        ba += baMac;
    return ba;
}

// A UDP socket on a loopback address that collects the datagrams it gets.
class Receiver
{
public:
    explicit Receiver(const QString &strAddress, quint16 nPort = 0)
    {
        mbBound = mcSocket.bind(QHostAddress(strAddress), nPort);
    }
    bool bound() const { return mbBound; }
    quint16 port() const { return mcSocket.localPort(); }

    // The datagrams that arrive within nMs (all of them, in order).
    QList<QByteArray> collect(int nExpected, int nMs = 5000)
    {
        if (nExpected > 0)
            waitOrSay([&]() {
                take();
                return mlstGot.size() >= nExpected;
            }, nMs, "the datagrams");
        else
            QTest::qWait(nMs);
        // Anything sent after them would have come right behind.
        QTest::qWait(100);
        take();
        QList<QByteArray> lst = mlstGot;
        mlstGot.clear();
        return lst;
    }

private:
    void take()
    {
        while (mcSocket.hasPendingDatagrams()) {
            QByteArray ba(int(mcSocket.pendingDatagramSize()), '\0');
            mcSocket.readDatagram(ba.data(), ba.size());
            mlstGot.append(ba);
        }
    }

    QUdpSocket mcSocket;
    QList<QByteArray> mlstGot;
    bool mbBound = false;
};

} // namespace

class TestApiRolesTimers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void macTexts_data();
    void macTexts();
    void sendNeedsEverythingSet();
    void privateLanGoesToBroadcast();
    void wakeUpAtStartTime();
    void wakeScanCoversTheSecondsSinceTheLastOne();
    void versionComparison_data();
    void versionComparison();
    void updateCheck();

private:
    std::unique_ptr<TestEnv> mpEnv;
    std::unique_ptr<Receiver> mpBroadcast; // stands for the broadcast address
    std::unique_ptr<CServer> mpServer;
};

void TestApiRolesTimers::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QVERIFY(!portAnswers(kApiPort));

    mpBroadcast = std::make_unique<Receiver>(QStringLiteral("127.0.0.1"));
    QVERIFY(mpBroadcast->bound());
    mpEnv->setIniValue(QStringLiteral("wol/broadcast_address"), QStringLiteral("127.0.0.1"));
    mpEnv->setIniValue(QStringLiteral("wol/port"), QString::number(mpBroadcast->port()));

    QSqlDatabase oDb = mpEnv->database(QStringLiteral("seed"));
    QVERIFY(oDb.isOpen());
    // Start times and MAC texts in their many written forms.
    QVERIFY(addDevice(oDb, 1, QStringLiteral("127.0.0.2"), QStringLiteral("07:30:00"), QStringLiteral("00:11:22:33:44:01")));
    QVERIFY(addDevice(oDb, 2, QStringLiteral("127.0.0.3"), QStringLiteral("07:30:17"), QStringLiteral("00-11-22-33-44-02")));
    QVERIFY(addDevice(oDb, 3, QStringLiteral("127.0.0.4"), QStringLiteral("07:30:17"), QStringLiteral("001122334403")));
    QVERIFY(addDevice(oDb, 4, QStringLiteral("10.0.0.4"), QStringLiteral("08:00"), QStringLiteral("00:11:22:33:44:04")));
    QVERIFY(addDevice(oDb, 5, QStringLiteral("10.0.0.5"), QStringLiteral("08:00:00"), QStringLiteral("not a mac")));
    QVERIFY(addDevice(oDb, 6, QStringLiteral("10.0.0.6"), QStringLiteral("08:00:00"), QStringLiteral("00:11:22:33:44:06")));
    QVERIFY(addDevice(oDb, 7, QStringLiteral("10.0.0.7"), QStringLiteral("23:59:50"), QStringLiteral("00:11:22:33:44:07")));
    QVERIFY(addDevice(oDb, 8, QStringLiteral("10.0.0.8"), QStringLiteral("00:00:10"), QStringLiteral("00:11:22:33:44:08")));
    // Versions and package selections for the update check.
    QVERIFY(exec(oDb, QStringLiteral("INSERT INTO tbl_sys_report (deviceID_Fk, Network_status, Version) VALUES "
                                     "(1, 1, 'Tessalo 2.0.1'), (2, 1, '3.0')")));
    QVERIFY(exec(oDb, QStringLiteral("INSERT INTO autoupdate (AUpdID, PackageName) VALUES "
                                     "(1, 'Tessalo_2.0.0.tgz'), (2, 'Tessalo_2.1.0.tgz'), (3, 'Tessalo_1.9.tgz')")));
    // 127.0.0.2 has two selections: the larger id counts.
    QVERIFY(exec(oDb, QStringLiteral("INSERT INTO tbl_autoupdate_selected (AUpdID_FK, device_ip) VALUES "
                                     "(2, '127.0.0.2'), (1, '127.0.0.2'), (2, '127.0.0.3'), (3, '127.0.0.4')")));

    mpServer = std::make_unique<CServer>();
    QVERIFY(mpServer->isListening());
    QVERIFY(mpServer->vTimerForWOL && mpServer->vTimerForUpdate);
    QCOMPARE(mpServer->vTimerForWOL->interval(), 60000);
    QCOMPARE(mpServer->vTimerForUpdate->interval(), 60000);
    // This test says when they run.
    mpServer->vTimerForWOL->stop();
    mpServer->vTimerForUpdate->stop();
}

void TestApiRolesTimers::cleanupTestCase()
{
    mpServer.reset();
    mpEnv.reset();
}

void TestApiRolesTimers::macTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("mac"); // empty: refused

    const QByteArray baMac = QByteArray::fromHex("001122334455");
    QTest::newRow("colons") << QByteArray("00:11:22:33:44:55") << baMac;
    QTest::newRow("mixed case") << QByteArray("00:1A:2b:3C:4d:5E") << QByteArray::fromHex("001a2b3c4d5e");
    QTest::newRow("digits only") << QByteArray("001A2B3C4D5E") << QByteArray::fromHex("001a2b3c4d5e");
    QTest::newRow("one digit per dash") << QByteArray("0-0-1-1-2-2-3-3-4-4-5-5") << baMac;
    QTest::newRow("text after a NUL is ignored") << QByteArray("00:11:22:33:44:55\0" "66", 20) << baMac;
    QTest::newRow("10 digits") << QByteArray("00:11:22:33:44") << QByteArray();
    QTest::newRow("14 digits") << QByteArray("00:11:22:33:44:55:66") << QByteArray();
    QTest::newRow("digits cut by a NUL") << QByteArray("00:11:22\0" ":33:44:55", 17) << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestApiRolesTimers::macTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, mac);

    Receiver oTarget(QStringLiteral("127.0.0.5"));
    QVERIFY(oTarget.bound());
    magicPacket oPacket;
    QCOMPARE(oPacket.setMAC(text), !mac.isEmpty());
    QVERIFY(oPacket.setIP(QStringLiteral("127.0.0.5")));
    QVERIFY(oPacket.setPort(oTarget.port()));
    QCOMPARE(oPacket.send(), !mac.isEmpty());
    const QList<QByteArray> lstGot = oTarget.collect(mac.isEmpty() ? 0 : 1, mac.isEmpty() ? 300 : 5000);
    if (mac.isEmpty()) {
        QVERIFY(lstGot.isEmpty());
    } else {
        QCOMPARE(lstGot.size(), 1);
        QCOMPARE(lstGot.first().size(), 102);
        QCOMPARE(lstGot.first(), expectedPacket(mac));
    }
}

void TestApiRolesTimers::sendNeedsEverythingSet()
{
    Receiver oTarget(QStringLiteral("127.0.0.5"));
    QVERIFY(oTarget.bound());
    magicPacket oPacket;
    QVERIFY(!oPacket.send());
    QVERIFY(oPacket.setMAC("00:11:22:33:44:55"));
    QVERIFY(!oPacket.send());
    QVERIFY(oPacket.setIP(QStringLiteral("127.0.0.5")));
    QVERIFY(!oPacket.send()); // no port yet
    QVERIFY(oPacket.setPort(oTarget.port()));
    // A negative port is refused and the earlier one stays.
    QVERIFY(!oPacket.setPort(-5));
    QVERIFY(oPacket.send());
    QCOMPARE(oTarget.collect(1).size(), 1);
    // A rejected address clears the one set before.
    QVERIFY(!oPacket.setMAC("00:11"));
    QVERIFY(!oPacket.send());
    QVERIFY(oTarget.collect(0, 300).isEmpty());
}

void TestApiRolesTimers::privateLanGoesToBroadcast()
{
    Receiver oBroadcast(QStringLiteral("127.0.0.6"));
    Receiver oOther(QStringLiteral("127.0.0.7"), oBroadcast.port());
    QVERIFY(oBroadcast.bound() && oOther.bound());

    for (const char *pszLan : {"192.168.1.20", "10.20.30.40", "172.16.0.1", "172.31.255.254"}) {
        magicPacket oPacket;
        oPacket.setBroadcastAddress(QStringLiteral("127.0.0.6"));
        QVERIFY(oPacket.setMAC("00:11:22:33:44:55"));
        QVERIFY(oPacket.setIP(QLatin1String(pszLan)));
        QVERIFY(oPacket.setPort(oBroadcast.port()));
        QVERIFY(oPacket.send());
        QCOMPARE(oPacket.address(), QHostAddress(QStringLiteral("127.0.0.6")));
        QCOMPARE(oBroadcast.collect(1), QList<QByteArray>{expectedPacket(QByteArray::fromHex("001122334455"))});
    }
    // 172.32/16 is outside the private range: the address stays.
    QVERIFY(!magicPacket::isPrivateLan(QHostAddress(QStringLiteral("172.32.0.1"))));
    QVERIFY(!magicPacket::isPrivateLan(QHostAddress(QStringLiteral("203.0.113.5"))));
    // Any other address is the destination itself.
    magicPacket oPacket;
    oPacket.setBroadcastAddress(QStringLiteral("127.0.0.6"));
    QVERIFY(oPacket.setMAC("00:11:22:33:44:55"));
    QVERIFY(oPacket.setIP(QStringLiteral("127.0.0.7")));
    QVERIFY(oPacket.setPort(oOther.port()));
    QVERIFY(oPacket.send());
    QCOMPARE(oOther.collect(1).size(), 1);
    QVERIFY(oBroadcast.collect(0, 300).isEmpty());
}

void TestApiRolesTimers::wakeUpAtStartTime()
{
    // Exact seconds: both units of 07:30:17, in database order, and nobody else.
    mpServer->WakeDevicesStartingAt(QStringLiteral("07:30:17"));
    QCOMPARE(mpBroadcast->collect(2),
             QList<QByteArray>({expectedPacket(QByteArray::fromHex("001122334402")),
                                expectedPacket(QByteArray::fromHex("001122334403"))}));
    // "08:00" is not "08:00:00"; the unit with a bad MAC text is passed over.
    mpServer->WakeDevicesStartingAt(QStringLiteral("08:00:00"));
    QCOMPARE(mpBroadcast->collect(1), QList<QByteArray>{expectedPacket(QByteArray::fromHex("001122334406"))});
    mpServer->WakeDevicesStartingAt(QStringLiteral("07:31:00"));
    QVERIFY(mpBroadcast->collect(0, 300).isEmpty());
    // One MAC text by hand.
    mpServer->WakeUp(QStringLiteral("AA:BB:CC:DD:EE:FF"));
    QCOMPARE(mpBroadcast->collect(1), QList<QByteArray>{expectedPacket(QByteArray::fromHex("aabbccddeeff"))});
}

void TestApiRolesTimers::wakeScanCoversTheSecondsSinceTheLastOne()
{
    const QDate oDay(2026, 3, 2);
    auto at = [&](const char *psz, int nDays = 0) {
        return QDateTime(oDay.addDays(nDays), QTime::fromString(QLatin1String(psz), QStringLiteral("hh:mm:ss")));
    };
    // Scans at 17 seconds past the minute: 07:30:00 lies between two of them
    // and is woken all the same, once.
    mpServer->WakeDevicesStartingBetween(at("07:29:17"), at("07:30:17"));
    QCOMPARE(mpBroadcast->collect(3),
             QList<QByteArray>({expectedPacket(QByteArray::fromHex("001122334401")),
                                expectedPacket(QByteArray::fromHex("001122334402")),
                                expectedPacket(QByteArray::fromHex("001122334403"))}));
    mpServer->WakeDevicesStartingBetween(at("07:30:17"), at("07:31:17"));
    QVERIFY(mpBroadcast->collect(0, 300).isEmpty());
    // Across midnight.
    mpServer->WakeDevicesStartingBetween(at("23:59:30"), at("00:00:30", 1));
    QCOMPARE(mpBroadcast->collect(2),
             QList<QByteArray>({expectedPacket(QByteArray::fromHex("001122334407")),
                                expectedPacket(QByteArray::fromHex("001122334408"))}));
    // A clock set back only looks at the current second.
    mpServer->WakeDevicesStartingBetween(at("09:00:00"), at("07:30:17"));
    QCOMPARE(mpBroadcast->collect(2).size(), 2);
    // The slot itself remembers where it stopped.
    mpServer->mdtLastWakeScan = QDateTime::currentDateTime().addSecs(-30);
    mpServer->SlotWakeOnLan();
    QVERIFY(mpServer->mdtLastWakeScan.secsTo(QDateTime::currentDateTime()) <= 1);
    QCOMPARE(mpServer->mdtLastWakeScan.time().msec(), 0);
}

void TestApiRolesTimers::versionComparison_data()
{
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("newer");

    QTest::newRow("higher minor") << "2.0.1" << "Tessalo_2.1.0.tgz" << true;
    QTest::newRow("numbers, not text") << "2.9" << "Tessalo_2.10.tgz" << true;
    QTest::newRow("more parts") << "2.1" << "pkg-2.1.1" << true;
    QTest::newRow("same") << "Tessalo 2.1.0" << "Tessalo_2.1.tgz" << false;
    QTest::newRow("older") << "3.0" << "Tessalo_2.1.0.tgz" << false;
    QTest::newRow("no version reported") << "" << "Tessalo_2.1.0.tgz" << false;
    QTest::newRow("no package") << "2.0" << "" << false;
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("name without a number") << "2.0" << "latest.tgz" << false;
}

void TestApiRolesTimers::versionComparison()
{
    QFETCH(QString, reported);
    QFETCH(QString, package);
    QFETCH(bool, newer);
    QCOMPARE(CServer::CompareVersionName(reported, package), newer);
}

void TestApiRolesTimers::updateCheck()
{
    ControlPeer oUnitA(QStringLiteral("127.0.0.2"));
    ControlPeer oUnitA2(QStringLiteral("127.0.0.2"));
    ControlPeer oUnitB(QStringLiteral("127.0.0.3"));
    ControlPeer oUnitC(QStringLiteral("127.0.0.4"));
    QVERIFY(oUnitA.connected() && oUnitA2.connected() && oUnitB.connected() && oUnitC.connected());
    for (ControlPeer *p : {&oUnitA, &oUnitA2, &oUnitB, &oUnitC})
        QCOMPARE(p->readUntil("Login\r\n"), QByteArray("Login\r\n"));

    // Not a check time: nothing is read or sent.
    mpServer->ChkUpdatesAt(QStringLiteral("10:01"));
    QVERIFY(mpServer->mMapIPWidPackage.isEmpty());

    mpServer->ChkUpdatesAt(QStringLiteral("10:00"));
    const QMap<QString, CServer::PackageNames> &oMap = mpServer->mMapIPWidPackage;
    QCOMPARE(oMap.size(), 8);
    QCOMPARE(oMap.value(QStringLiteral("127.0.0.2")).strOldPackage, QStringLiteral("Tessalo 2.0.1"));
    QCOMPARE(oMap.value(QStringLiteral("127.0.0.2")).strNewPackage, QStringLiteral("Tessalo_2.1.0.tgz"));
    QCOMPARE(oMap.value(QStringLiteral("127.0.0.3")).strOldPackage, QStringLiteral("3.0"));
    // A unit without a report row, and one without a selection, are listed too.
    QVERIFY(oMap.contains(QStringLiteral("127.0.0.4")));
    QCOMPARE(oMap.value(QStringLiteral("127.0.0.4")).strOldPackage, QString());
    QCOMPARE(oMap.value(QStringLiteral("10.0.0.4")).strNewPackage, QString());

    // Only the first connection of the unit with an older version is told.
    QCOMPARE(oUnitA.drain(), QByteArray("SUPDATE|Tessalo_2.1.0.tgz\r\n"));
    QCOMPARE(oUnitA2.drain(), QByteArray());
    QCOMPARE(oUnitB.drain(), QByteArray());
    QCOMPARE(oUnitC.drain(), QByteArray());

    for (const char *pszTime : {"13:00", "16:00"}) {
        mpServer->ChkUpdatesAt(QLatin1String(pszTime));
        QCOMPARE(oUnitA.drain(), QByteArray("SUPDATE|Tessalo_2.1.0.tgz\r\n"));
    }
}

QTEST_GUILESS_MAIN(TestApiRolesTimers)
#include "tst_apiroles_timers.moc"
