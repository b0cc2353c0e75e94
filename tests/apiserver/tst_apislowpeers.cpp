// NUVApiServer under slow and silent peers: the real program on port 9982
// with a short login idle time-out. A record that trickles in a byte at a
// time must cost the server little, and a connection that never logs in is
// closed once it has been idle for the time-out.
#include "TestEnv.h"
#include "apipeer.h"

#include <QFile>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace apitest;

namespace {

const int kIdleSeconds = 2;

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
    void tricklingRecordCostsLittle();
    void idlePeerBeforeLogin_data();
    void idlePeerBeforeLogin();

private:
    qint64 trickle(QTcpSocket &oPeer, const QByteArray &baData);

    std::unique_ptr<TestEnv> mpEnv;
    QProcess *mpServer = nullptr;
};

void TestApiSlowPeers::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY2(!portAnswers(kApiPort), "something already listens on port 9982");
    // Logins from the network are refused here: no unit database.
    mpEnv->setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));
    mpEnv->setIniValue(QStringLiteral("api/login_idle_timeout_s"), QString::number(kIdleSeconds));
    mpServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"));
    QVERIFY(TestEnv::waitForPort(kApiPort, 15000));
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

void TestApiSlowPeers::tricklingRecordCostsLittle()
{
    // Every read costs the server a wake-up, whatever it then does with the
    // byte: blank input, which is dropped unseen, measures that part.
    QTcpSocket oBlank;
    const qint64 nWakeUps = trickle(oBlank, QByteArray(64 * 1024, ' '));
    QVERIFY(nWakeUps >= 0);
    QTcpSocket oPeer;
    const qint64 nRecord = trickle(oPeer, "<P><UN>" + QByteArray(64 * 1024 - 7, 'x'));
    QVERIFY(nRecord >= 0);
    qInfo("64 KiB a byte at a time: %lld ms of server CPU for a record, %lld ms for blanks", nRecord, nWakeUps);
    // Parsing everything again on every byte cost more than twice the
    // wake-ups; parsing only what is new stays within a fraction of them
    // (or a second, on a quiet machine), however busy the machine is.
    QVERIFY2(nRecord - nWakeUps < qMax<qint64>(1000, nWakeUps / 2),
             qPrintable(QStringLiteral("reading the record took %1 ms of CPU more than blanks").arg(nRecord - nWakeUps)));

    // The peer never logs in: it is closed after the idle time-out.
    QCOMPARE(oPeer.state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE_WITH_TIMEOUT(oPeer.state(), QAbstractSocket::UnconnectedState, (kIdleSeconds + 10) * 1000);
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
    QTest::newRow("logged in on the unit") << "127.0.0.1" << rec(QStringLiteral("tessalosetting"), QStringLiteral("Login"))
                                           << false;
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

QTEST_GUILESS_MAIN(TestApiSlowPeers)
#include "tst_apislowpeers.moc"
