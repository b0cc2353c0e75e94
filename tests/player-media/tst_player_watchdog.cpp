// The watchdog of a file play: when the participant's FTP relay stops
// sending (its process frozen with SIGSTOP, the connection left open: a
// killed peer would close it, which libvlc takes as the end), the position
// stalls and NUVPlayer stops the play by itself after three stalled checks.
#include "PlayerPeers.h"
#include "TestEnv.h"

#include <QDir>
#include <QtTest>

// How long the test waits beyond the watchdog's own times for what the
// program must do: a busy machine or the sanitizer build is slow.
static const int kDeadlineMs = 60000;

class TestPlayerWatchdog : public QObject
{
    Q_OBJECT

private:
    TestEnv moEnv;
    FtpPeer moFtp;

private slots:
    void initTestCase()
    {
        QVERIFY(!moEnv.startXvfb().isEmpty());
        const QString strMedia = moEnv.path(QStringLiteral("media"));
        QDir().mkpath(strMedia);
        // The relay sends about 1.4 times as fast as the clip plays (about 105 KB/s), so libvlc has
        // only a few seconds read ahead when it freezes.
        QVERIFY(makeClip(strMedia + QStringLiteral("/long.mp4"), 120, QStringLiteral("640x480")));
        QVERIFY(moFtp.start(strMedia, 9954, 150 * 1024));
        moEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY(TestEnv::waitForPort(9984, kDeadlineMs));
    }

    void stalledRelayIsStopped()
    {
        CommandPeer oObserver, oRequester;
        QVERIFY(oObserver.open());
        QVERIFY(oRequester.open());
        oRequester.send(playRecord(14, {QStringLiteral("ftp://127.0.0.1:9954/long.mp4")}));
        QVERIFY(oRequester.waitFor([&]() { return oRequester.positions().size() >= 2; }, kDeadlineMs));
        QVERIFY(moFtp.freeze());
        // Checks at 11 s, then every 10 s; the third stalled one stops the play
        // (about 31 s, and later while libvlc still has data read ahead).
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-1"); }, 90000 + kDeadlineMs));
        QCOMPARE(oObserver.ask("getPlS", "getPlS|", kDeadlineMs), QByteArray("getPlS|0"));
        // The play stopped on its own: a new file play is taken again.
        QVERIFY(moFtp.thaw());
        oObserver.clear();
        oObserver.send(playRecord(14, {QStringLiteral("ftp://127.0.0.1:9954/long.mp4")}));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-3|ftp://127.0.0.1:9954/long.mp4"); }, kDeadlineMs));
        QVERIFY(!oObserver.all().contains("-4|"));
        oObserver.send(playRecord(12));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.ask("getPlS", "getPlS|", kDeadlineMs) == "getPlS|0"; }, kDeadlineMs));
    }
};

QTEST_GUILESS_MAIN(TestPlayerWatchdog)
#include "tst_player_watchdog.moc"
