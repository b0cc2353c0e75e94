// The watchdog of a file play: when the participant's FTP relay stops
// sending (its process frozen with SIGSTOP, the connection left open: a
// killed peer would close it, which libvlc takes as the end), the position
// stalls and NUVPlayer stops the play by itself after three stalled checks.
#include "PlayerPeers.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

// How long the test waits beyond the watchdog's own times for what the
// program must do: a busy machine or the sanitizer build is slow.
static const int kDeadlineMs = 60000;
static const QString kLong = QStringLiteral("ftp://127.0.0.1:9954/long.mp4");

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
        // The program's own log tells, after a failure, which records it read.
        moEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
        moEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY(TestEnv::waitForPort(9984, kDeadlineMs));
    }

    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        QFile oLog(moEnv.path(QStringLiteral("Tessalolog/PlayerLog.txt")));
        if (oLog.open(QIODevice::ReadOnly))
            qWarning("NUVPlayer's log, last part:\n%s", oLog.readAll().right(6000).constData());
    }

    // A stop that comes while libvlc is still opening the FTP media (or has
    // not yet begun to) ends that play: the display reads as stopped, and the
    // next file play is taken as a new one (a play that went on would answer
    // it with a bare "-3|").
    void stopWhileOpeningEndsPlay_data()
    {
        QTest::addColumn<int>("nGapMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("5 ms") << 5;
        QTest::newRow("50 ms") << 50;
        QTest::newRow("opening, 400 ms") << 400;
        QTest::newRow("buffering, 1500 ms") << 1500;
    }

    void stopWhileOpeningEndsPlay()
    {
        QFETCH(int, nGapMs);
        CommandPeer oRequester;
        QVERIFY(oRequester.open());
        QVERIFY(waitPlayState("getPlS|0", kDeadlineMs));
        for (int nRound = 0; nRound < 4; ++nRound) {
            // Positions written before the stop was handled are the play's
            // own; after it the requester hears nothing more.
            QVERIFY(oRequester.positions().isEmpty());
            oRequester.clear();
            oRequester.send(playRecord(14, {kLong}));
            QVERIFY(oRequester.waitFor([&]() { return oRequester.all().contains("-3|" + kLong.toUtf8()); },
                                       kDeadlineMs));
            QVERIFY(!oRequester.all().contains("-4|"));
            // The gap is the case itself (where in the start the stop lands), not a wait for a condition.
            if (nGapMs > 0)
                QTest::qWait(nGapMs);
            oRequester.send(playRecord(12));
            QVERIFY2(waitPlayState("getPlS|0", kDeadlineMs), qPrintable(QStringLiteral("round %1").arg(nRound)));
            oRequester.clear();
        }
        // A play that went on would report positions once its cache is full
        // (a few seconds) and read as playing again.
        QElapsedTimer oTimer;
        oTimer.start();
        while (oTimer.elapsed() < 7000) {
            QTest::qWait(250);
            QVERIFY(oRequester.positions().isEmpty());
        }
        QVERIFY(waitPlayState("getPlS|0", kDeadlineMs));
    }

    void stalledRelayIsStopped()
    {
        CommandPeer oObserver, oRequester;
        QVERIFY(oObserver.open());
        QVERIFY(oRequester.open());
        oRequester.send(playRecord(14, {kLong}));
        // What came instead tells a slow start (nothing yet) from positions
        // that reached the test in one read.
        QVERIFY2(oRequester.waitFor([&]() { return oRequester.positions().size() >= 2; }, kDeadlineMs),
                 oRequester.all().right(400).constData());
        QVERIFY(moFtp.freeze());
        // Checks at 11 s, then every 10 s; the third stalled one stops the play
        // (about 31 s, and later while libvlc still has data read ahead).
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-1"); }, 90000 + kDeadlineMs));
        QCOMPARE(oObserver.ask("getPlS", "getPlS|", kDeadlineMs), QByteArray("getPlS|0"));
        // The play stopped on its own: a new file play is taken again.
        QVERIFY(moFtp.thaw());
        oObserver.clear();
        oObserver.send(playRecord(14, {kLong}));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-3|" + kLong.toUtf8()); }, kDeadlineMs));
        QVERIFY(!oObserver.all().contains("-4|"));
        oObserver.send(playRecord(12));
        // Asked elsewhere: a question right behind the stop on its own
        // connection can join it in one read, and the stop is lost.
        QVERIFY(waitPlayState("getPlS|0", kDeadlineMs));
    }
};

QTEST_GUILESS_MAIN(TestPlayerWatchdog)
#include "tst_player_watchdog.moc"
