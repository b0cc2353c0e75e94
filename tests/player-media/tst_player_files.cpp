// NUVPlayer playing participants' media files: the real program under its
// own X server, clips served by a real FTP server on the relay port 9954.
#include "PlayerPeers.h"
#include "TestEnv.h"

#include <QDir>
#include <QtTest>

namespace {
const QByteArray kClipA = "ftp://127.0.0.1:9954/clipA.mp4";
const QByteArray kClipB = "ftp://127.0.0.1:9954/clipB.mp4";
const QByteArray kShort = "ftp://127.0.0.1:9954/short.mp4";
}

class TestPlayerFiles : public QObject
{
    Q_OBJECT

private:
    TestEnv moEnv;
    FtpPeer moFtp;

    bool waitIdle(CommandPeer &oPeer)
    {
        return oPeer.waitFor([&]() { return oPeer.ask("getPlS", "getPlS|") == "getPlS|0"; }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!moEnv.startXvfb().isEmpty());
        const QString strMedia = moEnv.path(QStringLiteral("media"));
        QDir().mkpath(strMedia);
        QVERIFY(makeClip(strMedia + QStringLiteral("/clipA.mp4"), 30));
        QVERIFY(makeClip(strMedia + QStringLiteral("/clipB.mp4"), 30));
        QVERIFY(makeClip(strMedia + QStringLiteral("/short.mp4"), 2));
        moEnv.writeConfigFile(QStringLiteral("enabllog.txt"));
        QVERIFY(moFtp.start(strMedia));
        QProcess *pPlayer = moEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY(pPlayer->state() == QProcess::Running);
        QVERIFY(TestEnv::waitForPort(9984, 15000));
    }

    // Only the addresses a participant's file relay makes are played.
    void refusedLocations_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("file") << QStringList{QStringLiteral("file:///etc/passwd")};
        QTest::newRow("plain path") << QStringList{QStringLiteral("/etc/passwd")};
        QTest::newRow("http") << QStringList{QStringLiteral("http://127.0.0.1:9954/clipA.mp4")};
        QTest::newRow("other port") << QStringList{QStringLiteral("ftp://127.0.0.1:21/clipA.mp4")};
        QTest::newRow("user in address") << QStringList{QStringLiteral("ftp://me:pw@127.0.0.1:9954/clipA.mp4")};
        QTest::newRow("no file name") << QStringList{QStringLiteral("ftp://127.0.0.1:9954/")};
        QTest::newRow("one bad of two") << QStringList{QString::fromLatin1(kClipA), QStringLiteral("file:///etc/hosts")};
    }
    void refusedLocations()
    {
        QFETCH(QStringList, files);
        CommandPeer oPeer;
        QVERIFY(oPeer.open());
        oPeer.send(playRecord(14, files));
        QVERIFY(oPeer.waitFor([&]() { return !oPeer.all().isEmpty(); }, 5000));
        QCOMPARE(oPeer.all(), QByteArray("-1"));
        QCOMPARE(oPeer.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
        // Refused records do not block the next file play.
        QVERIFY(!oPeer.all().contains("-4|"));
    }

    void playPauseSeekSkipStop()
    {
        CommandPeer oObserver, oRequester, oOther;
        QVERIFY(oObserver.open());
        QVERIFY(oRequester.open());
        QVERIFY(oOther.open());

        oRequester.send(playRecord(14, {QString::fromLatin1(kClipA), QString::fromLatin1(kClipB)}));
        // The item that plays goes to every connection; positions only to the requester.
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-3|" + kClipA); }, 15000));
        QVERIFY(oRequester.waitFor([&]() { return oRequester.positions().size() >= 3; }, 15000));
        QVERIFY(oRequester.all().startsWith("-3|" + kClipA));
        QVERIFY(oObserver.positions().isEmpty());
        QCOMPARE(oOther.ask("getPlS", "getPlS|"), QByteArray("getPlS|1"));

        // A second file play while this one runs: exactly "-4|" to that client only.
        oOther.clear();
        oOther.send(playRecord(14, {QString::fromLatin1(kClipB)}));
        QVERIFY(oOther.waitFor([&]() { return !oOther.all().isEmpty(); }, 5000));
        // The record was read (it was answered), so a question may follow
        // on the same connection; its answer comes after all the record made.
        QCOMPARE(oOther.ask("getPlS", "getPlS|"), QByteArray("getPlS|1"));
        QTest::qWait(300);
        QCOMPARE(oOther.all(), QByteArray("-4|getPlS|1"));
        QVERIFY(!oObserver.all().contains("-4|"));

        // Pause: the positions stop; resume: they come again.
        oRequester.send(playRecord(8));
        QVERIFY(oRequester.waitFor([&]() {
            const int n = oRequester.positions().size();
            QTest::qWait(1200);
            return oRequester.positions().size() == n;
        }, 10000));
        const int nPaused = oRequester.positions().size();
        oRequester.send(playRecord(8));   // pausing a paused play changes nothing
        // One read is one command: a sender waits between its records.
        QTest::qWait(300);
        QCOMPARE(oRequester.positions().size(), nPaused);
        oRequester.send(playRecord(9));
        QVERIFY(oRequester.waitFor([&]() { return oRequester.positions().size() >= nPaused + 2; }, 10000));

        // Seek to 60 %, then a tenth back and a tenth forward.
        oRequester.send(playRecord(22, {}, 60));
        QVERIFY(oRequester.waitFor([&]() { return !oRequester.positions().isEmpty() &&
                                                  oRequester.positions().last() >= 0.58; }, 10000));
        const double fAfterSeek = oRequester.positions().last();
        QVERIFY(fAfterSeek < 0.8);
        oRequester.send(playRecord(21));
        QVERIFY(oRequester.waitFor([&]() { return oRequester.positions().last() < fAfterSeek - 0.05; }, 10000));
        const double fAfterRewind = oRequester.positions().last();
        oRequester.send(playRecord(20));
        QVERIFY(oRequester.waitFor([&]() { return oRequester.positions().last() > fAfterRewind + 0.07; }, 10000));

        // Next and previous item of the list, told to every connection.
        oObserver.clear();
        oRequester.send(playRecord(10));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-3|" + kClipB); }, 15000));
        oObserver.clear();
        oRequester.send(playRecord(11));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-3|" + kClipA); }, 15000));

        // Stop: "-1" to every connection, and nothing plays.
        oObserver.clear();
        oRequester.send(playRecord(12));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-1"); }, 10000));
        QVERIFY(waitIdle(oObserver));

        // After a stop the next file play is taken again.
        oOther.clear();
        oOther.send(playRecord(14, {QString::fromLatin1(kShort)}));
        QVERIFY(oOther.waitFor([&]() { return oOther.all().contains("-3|" + kShort); }, 15000));
        // The end of the list stops the play by itself.
        QVERIFY(oOther.waitFor([&]() { return oOther.all().endsWith("-1"); }, 30000));
        QVERIFY(waitIdle(oObserver));
    }

    // A requester that goes away stops its play; the others are told.
    void requesterGoneStopsPlay()
    {
        CommandPeer oObserver;
        QVERIFY(oObserver.open());
        {
            CommandPeer oRequester;
            QVERIFY(oRequester.open());
            oRequester.send(playRecord(14, {QString::fromLatin1(kClipA)}));
            QVERIFY(oRequester.waitFor([&]() { return oRequester.positions().size() >= 2; }, 15000));
            oObserver.clear();
            oRequester.close();
        }
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-1"); }, 10000));
        QVERIFY(waitIdle(oObserver));
        // The play request of the next client binds its own connection.
        CommandPeer oNext;
        QVERIFY(oNext.open());
        oNext.send(playRecord(14, {QString::fromLatin1(kClipB)}));
        QVERIFY(oNext.waitFor([&]() { return oNext.positions().size() >= 2; }, 15000));
        QVERIFY(oObserver.positions().isEmpty());
        oNext.send(playRecord(12));
        QVERIFY(waitIdle(oObserver));
    }

    // A stop that comes as soon as the player names the new media (libvlc
    // has it, but has not begun to open it) ends that play too: it does not
    // start afterwards.
    void stopRightAfterStartEndsPlay()
    {
        CommandPeer oRequester;
        QVERIFY(oRequester.open());
        QVERIFY(waitIdle(oRequester));
        oRequester.clear();
        oRequester.send(playRecord(14, {QString::fromLatin1(kClipA)}));
        QVERIFY(oRequester.waitFor([&]() { return oRequester.all().contains("-3|" + kClipA); }, 15000));
        oRequester.send(playRecord(12));
        QVERIFY(waitPlayState("getPlS|0", 10000));
        // On a busy machine the play can begin before the program reads the
        // stop, and report a position or two: those come ahead of this
        // answer on the same connection, and are no play after the stop.
        QCOMPARE(oRequester.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
        oRequester.clear();
        // A play that went on would report its first positions within a
        // second or two.
        QVERIFY(!oRequester.waitFor([&]() { return !oRequester.positions().isEmpty(); }, 4000));
        QCOMPARE(oRequester.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
    }

    // A Play record that names no Operation (none, or an empty one) asks for
    // nothing: the Operation an earlier record left is not carried out again.
    void recordWithoutOperationDoesNothing()
    {
        const QByteArray baTail = "<UserHandle>0</UserHandle><UserNickName>tester</UserNickName>"
                                  "<LocalIP>127.0.0.1</LocalIP><FileSelected><File>" + kClipB
            + "</File></FileSelected></Commands></Play>";
        const QList<QByteArray> lstRecords = {"<Play><Commands><OSType>Linux</OSType>" + baTail,
                                              "<Play><Commands><OSType>Linux</OSType><Operation></Operation>" + baTail};
        const auto stopLines = [this]() {
            return moEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt")).count("Coming to stop media. ");
        };
        CommandPeer oRequester, oOther;
        QVERIFY(oRequester.open());
        QVERIFY(oOther.open());

        // After a file play (Operation 14): no second play of a list.
        oRequester.send(playRecord(14, {QString::fromLatin1(kClipA)}));
        QVERIFY(oRequester.waitFor([&]() { return oRequester.positions().size() >= 2; }, 15000));
        oOther.clear();
        for (const QByteArray &baRecord : lstRecords) {
            oOther.send(baRecord);
            // One read is one command: a sender waits between its records.
            QTest::qWait(300);
            QCOMPARE(oOther.ask("getPlS", "getPlS|"), QByteArray("getPlS|1"));
        }
        QCOMPARE(oOther.all(), QByteArray("getPlS|1getPlS|1"));
        QVERIFY(!oRequester.all().contains("-3|" + kClipB));

        // After a stop (Operation 12): no second stop.
        oRequester.send(playRecord(12));
        QVERIFY(oOther.waitFor([&]() { return oOther.all().contains("-1"); }, 10000));
        QVERIFY(waitIdle(oOther));
        const int nStops = stopLines();
        QVERIFY(nStops > 0);
        oOther.clear();
        for (const QByteArray &baRecord : lstRecords) {
            oOther.send(baRecord);
            QTest::qWait(300);   // a pace, as above: one read is one command
            QCOMPARE(oOther.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
        }
        QCOMPARE(oOther.all(), QByteArray("getPlS|0getPlS|0"));
        QCOMPARE(stopLines(), nStops);
    }

    // Codes that mean nothing to the player change nothing and get no reply.
    void idleCodes()
    {
        CommandPeer oPeer;
        QVERIFY(oPeer.open());
        // Paces, not waits: one read is one command, so each record (and
        // the question after them) must reach the player in a read of its own.
        for (int nCode : {0, 1, 2, 3, 4, 6, 7, 15, 16, 17, 18, 99, 12})
            oPeer.send(playRecord(nCode)), QTest::qWait(100);
        QTest::qWait(500);
        QVERIFY(oPeer.all().isEmpty());
        // Answered after every record before it was handled: none of them
        // said anything, then or since.
        QCOMPARE(oPeer.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
        QCOMPARE(oPeer.all(), QByteArray("getPlS|0"));
        // The stream player's trace lines reached the log.
        QVERIFY(moEnv.readFile(QStringLiteral("Tessalolog/PlayerLog.txt")).contains("Coming to stop media. "));
    }
};

QTEST_GUILESS_MAIN(TestPlayerFiles)
#include "tst_player_files.moc"
