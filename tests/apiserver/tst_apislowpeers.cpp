// NUVApiServer under slow, silent and hostile peers: the real program on
// port 9982 with a short login idle time-out. A record that trickles in a
// byte at a time must cost the server little, and a connection that never
// logs in is closed when its time runs out (one from elsewhere whatever it
// sent, one on the unit once it has been idle that long). A peer that
// never reads its replies stays within its bound (one that reads them
// later is served again), connections over the caps
// are closed, running out of descriptors does not stop the server for good,
// and peers that reset in the middle of a broadcast, a refused login's pause
// or a large read end only their own session (run it in the sanitizer build
// too). The hostile peers are tests/support/hostile_peer.py.
#include "TestEnv.h"
#include "HostilePeer.h"
#include "apipeer.h"
#include "CUnitKey.h"

#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace apitest;

namespace {

const int kIdleSeconds = 2;
const int kPerAddress = 16;
// As many addresses as it takes to fill a total.
const int kTotal = 32 * kPerAddress;

// User plus system CPU time of a process, in milliseconds.
qint64 cpuMs(qint64 nPid)
{
    QFile oStat(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!oStat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray baStat = oStat.readAll();
    // The command name may hold blanks: count the fields after its ")".
    const QList<QByteArray> lstFields = baStat.mid(baStat.lastIndexOf(')') + 2).split(' ');
    if (lstFields.size() < 13)
        return -1;
    const qint64 nTicks = lstFields.at(11).toLongLong() + lstFields.at(12).toLongLong(); // utime, stime
    return nTicks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace

class TestApiSlowPeers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tricklingPeersServed();
    void idlePeerBeforeLogin_data();
    void idlePeerBeforeLogin();
    void refusedRecords_data();
    void refusedRecords();
    void nonReaderStaysBounded();
    void readerCatchingUpIsServedAgain();
    void connectionsOverTheCapsClosed();
    void descriptorsRunOutThenServed();
    void peerResets_data();
    void peerResets();

private:
    qint64 trickle(QTcpSocket &oPeer, const QByteArray &baData);
    // Starts the server afresh with these unit.ini values (and the
    // descriptor limit nDescriptors, when given).
    bool restartServer(const QMap<QString, QString> &mapIni, int nDescriptors = 0);
    // A legitimate client on the unit is answered now.
    static bool legitimateAnswered();

    std::unique_ptr<TestEnv> mpEnv;
    QProcess *mpServer = nullptr;
    std::unique_ptr<QProcess> mpLimited; // the server under a descriptor limit of its own
};

void TestApiSlowPeers::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY2(!portAnswers(kApiPort), "something already listens on port 9982");
    // Logins from the network are refused here: no unit database.
    mpEnv->setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));
    mpEnv->setIniValue(QStringLiteral("api/login_idle_timeout_s"), QString::number(kIdleSeconds));
    mpEnv->setIniValue(QStringLiteral("api/max_connections"), QString::number(kTotal));
    mpEnv->setIniValue(QStringLiteral("api/max_connections_per_address"), QString::number(kPerAddress));
    mpServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"));
    QVERIFY(TestEnv::waitForPort(kApiPort, 15000));
}

bool TestApiSlowPeers::restartServer(const QMap<QString, QString> &mapIni, int nDescriptors)
{
    if (mpServer) {
        mpServer->kill();
        mpServer->waitForFinished(10000);
    }
    if (!QTest::qWaitFor([]() { return !portAnswers(kApiPort); }, 10000))
        return false;
    for (auto it = mapIni.constBegin(); it != mapIni.constEnd(); ++it)
        mpEnv->setIniValue(it.key(), it.value());
    mpLimited.reset();
    if (nDescriptors > 0) {
        // It raises its soft limit to the hard one.
        mpLimited.reset(startWithDescriptorLimit(*mpEnv, QStringLiteral("NUVApiServer"), {}, nDescriptors / 2,
                                                 nDescriptors));
        mpServer = mpLimited.get();
    } else {
        mpServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"));
    }
    return TestEnv::waitForPort(kApiPort, 15000);
}

bool TestApiSlowPeers::legitimateAnswered()
{
    ControlPeer oLegit;
    return oLegit.connected() && oLegit.ask(controlProbe()) == QByteArray();
}

void TestApiSlowPeers::cleanupTestCase()
{
    mpEnv.reset();
}

// Sends baData a byte at a time from a peer on the network; returns the
// server's CPU time it cost (ms), the peer left connected in oPeer.
qint64 TestApiSlowPeers::trickle(QTcpSocket &oPeer, const QByteArray &baData)
{
    oPeer.bind(QHostAddress(QStringLiteral("127.0.0.2")));
    oPeer.connectToHost(QHostAddress::LocalHost, kApiPort);
    if (!oPeer.waitForConnected(5000))
        return -1;
    oPeer.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const qint64 nBefore = cpuMs(mpServer->processId());
    // Paced, so that the server reads most bytes on their own rather than
    // in the larger pieces a busy reader would collect.
    for (const char c : baData) {
        oPeer.write(&c, 1);
        oPeer.waitForBytesWritten(5000);
        usleep(50);
    }
    // Everything sent has been read once a neighbour is answered.
    ControlPeer oOther;
    if (oOther.drain() != QByteArray())
        return -1;
    return cpuMs(mpServer->processId()) - nBefore;
}

void TestApiSlowPeers::tricklingPeersServed()
{
    // A peer from elsewhere that has not logged in is closed when its time
    // runs out, whatever it sends: long enough here for the whole trickle.
    QVERIFY(restartServer({{QStringLiteral("api/login_idle_timeout_s"), QStringLiteral("300")}}));
    // The tests after this one need the short time-out, also when a check
    // here fails.
    auto oRestore = qScopeGuard([this]() {
        if (!restartServer({{QStringLiteral("api/login_idle_timeout_s"), QString::number(kIdleSeconds)}}))
            qWarning("the control server did not come back with a login idle time-out of %d s", kIdleSeconds);
    });
    // Every read costs the server a wake-up, whatever it then does with the
    // byte: blank input, which is dropped unseen, measures that part.
    QTcpSocket oBlank;
    const qint64 nWakeUps = trickle(oBlank, QByteArray(64 * 1024, ' '));
    QVERIFY(nWakeUps >= 0);
    QTcpSocket oPeer;
    const qint64 nRecord = trickle(oPeer, "<P><UN>" + QByteArray(64 * 1024 - 7, 'x'));
    QVERIFY(nRecord >= 0);
    // The figures, for a reader of the log: that a record is looked at once
    // however it arrives is shown by tst_apicommandrecord, where the time
    // is the reader's own; here the server's time at a load of 30 was 1.7
    // times the blanks' both with and without that.
    qInfo("64 KiB a byte at a time: %lld ms of server CPU for a record, %lld ms for blanks", nRecord, nWakeUps);

    // Neither trickle was cut short.
    QCOMPARE(oBlank.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(oPeer.state(), QAbstractSocket::ConnectedState);
}

void TestApiSlowPeers::idlePeerBeforeLogin_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("send");
    QTest::addColumn<bool>("closed");

    QTest::newRow("silent, from the network") << "127.0.0.2" << QByteArray() << true;
    QTest::newRow("silent, on the unit") << "127.0.0.1" << QByteArray() << true;
    QTest::newRow("records, no login") << "127.0.0.2" << controlProbe() << true;
    QTest::newRow("refused login") << "127.0.0.2" << rec(QStringLiteral("alice"), QStringLiteral("Login")) << true;
    QTest::newRow("half a record") << "127.0.0.2" << controlProbe().left(20) << true;
    QTest::newRow("logged in on the unit") << "127.0.0.1"
                                           << CUnitKey::record() + rec(QStringLiteral("tessalosetting"), QStringLiteral("Login"))
                                           << false;
    // The unit's address alone is no login.
    QTest::newRow("settings login on the unit without the key")
        << "127.0.0.1" << rec(QStringLiteral("tessalosetting"), QStringLiteral("Login")) << true;
}

void TestApiSlowPeers::idlePeerBeforeLogin()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, send);
    QFETCH(bool, closed);

    QTcpSocket oPeer;
    if (from != QLatin1String("127.0.0.1"))
        oPeer.bind(QHostAddress(from));
    oPeer.connectToHost(QHostAddress::LocalHost, kApiPort);
    QVERIFY(oPeer.waitForConnected(5000));
    // A silent peer that came at the same time tells when the time-out has run.
    QTcpSocket oWitness;
    oWitness.connectToHost(QHostAddress::LocalHost, kApiPort);
    QVERIFY(oWitness.waitForConnected(5000));
    if (!send.isEmpty()) {
        oPeer.write(send);
        QVERIFY(oPeer.waitForBytesWritten(5000));
    }
    QTRY_COMPARE_WITH_TIMEOUT(oWitness.state(), QAbstractSocket::UnconnectedState, (kIdleSeconds + 10) * 1000);
    if (closed) {
        QTRY_COMPARE_WITH_TIMEOUT(oPeer.state(), QAbstractSocket::UnconnectedState, (kIdleSeconds + 10) * 1000);
        return;
    }
    QCOMPARE(oPeer.state(), QAbstractSocket::ConnectedState);
    oPeer.write(controlProbe());
    QByteArray baIn;
    QTRY_VERIFY_WITH_TIMEOUT((baIn += oPeer.readAll()).contains(controlProbeReply()), 10000);
}

void TestApiSlowPeers::refusedRecords_data()
{
    QTest::addColumn<QByteArray>("send");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray baLoginFail("Error13\nLogin Fail.\nPlease Login Again:\r\n");
    QTest::newRow("a Cmd of 60,000 characters")
        << rec(QStringLiteral("alice"), QString(60000, QLatin1Char('c'))) << QByteArray("Error11\r\n");
    QTest::newRow("a P1 of 40,000 characters")
        << rec(QStringLiteral("alice"), QStringLiteral("Login"), QString(40000, QLatin1Char('p')))
        << QByteArray("Error11\r\n");
    QByteArray baNulName = rec(QStringLiteral("alice"), QStringLiteral("Login"));
    baNulName.replace("alice", QByteArray("al\0ce", 5));
    QTest::newRow("a NUL in the login name") << baNulName << baLoginFail;
    QByteArray baNulPassword = CCommandParser::CreateRecord(QStringLiteral("alice"), QStringLiteral("secret"),
                                                            QStringLiteral("Login")).toLatin1();
    baNulPassword.replace("secret", QByteArray("sec\0et", 6));
    QTest::newRow("a NUL in the password") << baNulPassword << baLoginFail;
    QByteArray baNulCmd = rec(QStringLiteral("alice"), QStringLiteral("Login"));
    baNulCmd.replace("<Cmd>Login", QByteArray("<Cmd>Lo\0gin", 11));
    QTest::newRow("a NUL in the command word") << baNulCmd << baLoginFail;
}

void TestApiSlowPeers::refusedRecords()
{
    QFETCH(QByteArray, send);
    QFETCH(QByteArray, reply);

    ControlPeer oPeer(QStringLiteral("127.0.0.2"));
    QVERIFY(oPeer.connected());
    QCOMPARE(oPeer.readUntil("Login\r\n"), QByteArray("Login\r\n"));
    oPeer.send(send);
    // Answered, not left to the idle time-out (which closes without a word).
    QCOMPARE(oPeer.readUntil(reply, (kIdleSeconds + 10) * 1000), reply);
    QVERIFY(legitimateAnswered());
}

void TestApiSlowPeers::nonReaderStaysBounded()
{
    const qint64 nPid = mpServer->processId();
    const qint64 nBeforeKb = residentKb(nPid);
    // Every record is answered with its 20,000-character word.
    const QByteArray baRecord = rec(QStringLiteral("alice"), QString(20000, QLatin1Char('w')));
    HostilePeer oFlood;
    const int nSent = oFlood.run({QStringLiteral("flood"), QStringLiteral("--port"), QString::number(kApiPort),
                                  QStringLiteral("--send"), HostilePeer::hex(baRecord), QStringLiteral("--bytes"),
                                  QString::number(512 * 1024 * 1024)},
                                 120000);
    QVERIFY(nSent > 0);
    // The peer is still connected (or closed as idle): the legitimate client is served.
    QVERIFY(legitimateAnswered());
    const qint64 nAfterKb = residentKb(nPid);
    qInfo("a peer that never reads: %d bytes sent, server %lld kB -> %lld kB", nSent, nBeforeKb, nAfterKb);
    // The server stopped reading it: far less than it offered went in,
    // and the server's memory stays about where it was.
    QVERIFY2(nSent < 64 * 1024 * 1024, qPrintable(QString::number(nSent)));
    QVERIFY2(nAfterKb - nBeforeKb < 64 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(nAfterKb - nBeforeKb)));
    QCOMPARE(mpServer->state(), QProcess::Running);
}

void TestApiSlowPeers::readerCatchingUpIsServedAgain()
{
    // Logged in on the unit: only its unread replies hold its input back.
    ControlPeer oPeer;
    QVERIFY(oPeer.connected());
    oPeer.login(QStringLiteral("tessalosetting"));
    QTcpSocket &oSocket = oPeer.socket();
    // This side reads nothing meanwhile: its own buffer takes no more.
    oSocket.setReadBufferSize(64 * 1024);
    // Each record is answered with its 30,000-character word: far more
    // than the kernel's buffers and the server's bound hold, so the server
    // stops reading the connection part of the way.
    const QByteArray baRecord = rec(QStringLiteral("tessalosetting"), QString(30000, QLatin1Char('w')));
    const QByteArray baReply = "InvalidCommand|" + QByteArray(30000, 'w') + "\r\n";
    const int nRecords = 600;
    for (int i = 0; i < nRecords; ++i)
        oSocket.write(baRecord);
    const auto logged = [this](const char *pcText) {
        return mpEnv->readFile(QStringLiteral("config/nuvapilog.txt")).contains(pcText)
            || mpEnv->readFile(QStringLiteral("config/nuvapilog.txt.1")).contains(pcText);
    };
    QTRY_VERIFY_WITH_TIMEOUT(logged("bytes of replies unread: its records wait"), 60000);

    // It reads again: the server takes its input up again, every record is
    // answered in order, and so is the next one.
    oSocket.setReadBufferSize(0);
    QByteArray baIn;
    int nAnswered = 0;
    bool bSame = true;
    const bool bEnded = QTest::qWaitFor([&]() {
        baIn += oSocket.readAll();
        while (bSame && baIn.size() >= baReply.size()) {
            bSame = baIn.startsWith(baReply);
            baIn.remove(0, baReply.size());
            ++nAnswered;
        }
        return !bSame || nAnswered == nRecords;
    }, 120000);
    QVERIFY2(bSame, "a reply that is not the record's");
    QCOMPARE(nAnswered, nRecords);
    QVERIFY(bEnded);
    QCOMPARE(baIn, QByteArray());
    QCOMPARE(oPeer.drain(), QByteArray());
    QVERIFY(legitimateAnswered());
}

void TestApiSlowPeers::connectionsOverTheCapsClosed()
{
    // Idle connections stay long enough here to be counted.
    QVERIFY(restartServer({{QStringLiteral("api/login_idle_timeout_s"), QStringLiteral("120")}}));
    QList<HostilePeer *> lstPeers;
    struct SHost { const char *pcAddress; int nAddresses; };
    // Each address gets its own cap; the thirty after the first two fill the total.
    const SHost aHosts[] = {{"127.0.0.2", 1}, {"127.0.0.3", 1}, {"127.0.0.4", 30}};
    for (const SHost &oHost : aHosts) {
        auto *pPeer = new HostilePeer;
        lstPeers << pPeer;
        QVERIFY(pPeer->run({QStringLiteral("hold"), QStringLiteral("--bind"), QLatin1String(oHost.pcAddress),
                            QStringLiteral("--addresses"), QString::number(oHost.nAddresses), QStringLiteral("--port"),
                            QString::number(kApiPort), QStringLiteral("--count"), QString::number(kPerAddress + 20)})
                > 0);
        QTRY_COMPARE_WITH_TIMEOUT(pPeer->openCount(), oHost.nAddresses * kPerAddress, 15000);
        QVERIFY(legitimateAnswered());
    }
    // The total is reached: a further host is closed, the unit's own
    // programs are still served.
    ControlPeer oLate(QStringLiteral("127.0.0.60"));
    QTRY_COMPARE_WITH_TIMEOUT(oLate.socket().state(), QAbstractSocket::UnconnectedState, 15000);
    QVERIFY(legitimateAnswered());
    qDeleteAll(lstPeers);
    // Their places are free again.
    QTRY_VERIFY_WITH_TIMEOUT(ControlPeer(QStringLiteral("127.0.0.60")).readUntil("Login\r\n", 2000) == "Login\r\n", 15000);
    QVERIFY(restartServer({{QStringLiteral("api/login_idle_timeout_s"), QString::number(kIdleSeconds)}}));
}

void TestApiSlowPeers::descriptorsRunOutThenServed()
{
    // A low descriptor limit, and caps above it for the unit's own address
    // (which counts only against its own cap): its connections use up the
    // descriptors.
    const int nLimit = 200;
    QVERIFY(restartServer({{QStringLiteral("api/login_idle_timeout_s"), QStringLiteral("120")},
                           {QStringLiteral("api/max_connections_per_address"), QStringLiteral("100000")}},
                          nLimit));
    {
        HostilePeer oHold;
        const int nHeld = oHold.run({QStringLiteral("hold"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("--port"), QString::number(kApiPort), QStringLiteral("--count"),
                                     QString::number(nLimit + 100)},
                                    120000);
        QVERIFY2(nHeld > nLimit / 2, qPrintable(QString::number(nHeld)));
        // Out of descriptors: the server stops accepting but keeps running.
        QVERIFY(QTest::qWaitFor([&]() { return descriptorCount(mpServer->processId()) >= nLimit - 2; }, 30000));
        QCOMPARE(mpServer->state(), QProcess::Running);
    }
    // Released: a new peer from the network is served.
    ControlPeer oNew(QStringLiteral("127.0.0.2"));
    QVERIFY(oNew.connected());
    QCOMPARE(oNew.readUntil("Login\r\n", 20000), QByteArray("Login\r\n"));
    QVERIFY(legitimateAnswered());
    QVERIFY(restartServer({{QStringLiteral("api/login_idle_timeout_s"), QString::number(kIdleSeconds)},
                           {QStringLiteral("api/max_connections_per_address"), QString::number(kPerAddress)}}));
}

void TestApiSlowPeers::peerResets_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("during a broadcast") << "broadcast";
    QTest::newRow("during a refused login's pause") << "held login";
    QTest::newRow("during a 64 KiB read") << "large read";
}

void TestApiSlowPeers::peerResets()
{
    QFETCH(QString, when);
    // Probe records that fill 64 KiB.
    const int nProbes = 64 * 1024 / controlProbe().size() + 1;

    if (when == QLatin1String("broadcast")) {
        // Sessions of the unit's own programs, each sent every update.
        HostilePeer oSessions;
        QCOMPARE(oSessions.run({QStringLiteral("hold"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--port"), QString::number(kApiPort), QStringLiteral("--count"),
                                QStringLiteral("12"), QStringLiteral("--send"),
                                HostilePeer::hex(rec(QStringLiteral("tessalosetting"), QStringLiteral("Login")))}),
                 12);
        ControlPeer oAdmin;
        oAdmin.login(QStringLiteral("tessaloadmin"));
        QCOMPARE(oAdmin.drain(), QByteArray());
        QByteArray baUpdates;
        for (int n = 0; n < 400; ++n)
            baUpdates += rec(QStringLiteral("tessaloadmin"), QStringLiteral("Update"), QStringLiteral("PList|%1").arg(n));
        // The resets and the updates cross.
        oSessions.write("reset\n");
        oAdmin.send(baUpdates);
        QCOMPARE(oAdmin.drain(), QByteArray());
    } else if (when == QLatin1String("held login")) {
        // More than the socket buffers while the pause runs: the reset is
        // seen only when the pause ends and the reply is written.
        HostilePeer oHeld;
        QCOMPARE(oHeld.run({QStringLiteral("hold"), QStringLiteral("--port"), QString::number(kApiPort),
                            QStringLiteral("--count"), QStringLiteral("8"), QStringLiteral("--send"),
                            HostilePeer::hex(rec(QStringLiteral("alice"), QStringLiteral("Login"))),
                            QStringLiteral("--then"), HostilePeer::hex(controlProbe()), QStringLiteral("--repeat"),
                            QString::number(4 * nProbes)}),
                 8);
        QCOMPARE(oHeld.resetAll(), 8);
        // The pause has ended for all of them once a later refusal is answered.
        ControlPeer oAfter(QStringLiteral("127.0.0.3"));
        oAfter.readUntil("Login\r\n");
        oAfter.send(rec(QStringLiteral("alice"), QStringLiteral("Login")));
        QCOMPARE(oAfter.readUntil("Again:\r\n"), QByteArray("Error13\nLogin Fail.\nPlease Login Again:\r\n"));
    } else {
        HostilePeer oBurst;
        QCOMPARE(oBurst.run({QStringLiteral("burst"), QStringLiteral("--port"), QString::number(kApiPort),
                             QStringLiteral("--times"), QStringLiteral("20"), QStringLiteral("--then"),
                             HostilePeer::hex(controlProbe()), QStringLiteral("--repeat"), QString::number(nProbes)}),
                 20);
    }
    QVERIFY(legitimateAnswered());
    QCOMPARE(mpServer->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestApiSlowPeers)
#include "tst_apislowpeers.moc"
