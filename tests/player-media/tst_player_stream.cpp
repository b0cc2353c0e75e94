// Presentation streams: NUVPlayer plays rtsp://<streaming address>:5544/<name>
// through its ffmpeg relay, from a real RTSP server (cvlc, as user nobody).
#include "PlayerPeers.h"
#include "TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray kStream = "rtsp://127.0.0.1:5544/stream.sdp";
}

class TestPlayerStream : public QObject
{
    Q_OBJECT

private:
    TestEnv moEnv;
    QTemporaryDir moShared;   // readable by nobody, for cvlc
    RtspPeer moRtsp;
    QProcess *mpPlayer = nullptr;

    bool countdownVisible()
    {
        QProcess oSearch;
        oSearch.setProcessEnvironment(moEnv.environment());
        oSearch.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^Form$")});
        oSearch.waitForFinished(5000);
        return !oSearch.readAllStandardOutput().trimmed().isEmpty();
    }
    int relays() { return childProcesses(mpPlayer->processId(), QStringLiteral("ffmpeg")).size(); }

private slots:
    void initTestCase()
    {
        QVERIFY(!moEnv.startXvfb().isEmpty());
        QVERIFY(moShared.isValid());
        QFile::setPermissions(moShared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
        const QString strClip = moShared.path() + QStringLiteral("/stream.mp4");
        QVERIFY(makeClip(strClip, 10));
        QFile::setPermissions(strClip, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QVERIFY2(moRtsp.start(strClip, QStringLiteral("stream.sdp")), "cvlc did not serve RTSP on 5544");
        // An old address, then the one in force: the last line wins.
        moEnv.writeConfigFile(QStringLiteral("streamingIpConf.txt"), "10.99.0.1\n 127.0.0.1 \n");
        mpPlayer = moEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY(TestEnv::waitForPort(9984, 15000));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << QStringLiteral("../stream.sdp");
        QTest::newRow("path") << QStringLiteral("a/stream.sdp");
        QTest::newRow("blank") << QStringLiteral("my stream.sdp");
        QTest::newRow("other host") << QStringLiteral("@10.0.0.1/stream.sdp");
        QTest::newRow("query") << QStringLiteral("stream.sdp?x=1");
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        CommandPeer oPeer;
        QVERIFY(oPeer.open());
        oPeer.send(playRecord(13, {name}));
        QVERIFY(oPeer.waitFor([&]() { return !oPeer.all().isEmpty(); }, 5000));
        QCOMPARE(oPeer.all(), QByteArray("-1"));
        QCOMPARE(oPeer.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
        QCOMPARE(relays(), 0);
    }

    void streamWithCountdown()
    {
        CommandPeer oObserver, oRequester;
        QVERIFY(oObserver.open());
        QVERIFY(oRequester.open());
        oRequester.send(playRecord(13, {QStringLiteral("stream.sdp")}));
        // The countdown shows while the stream starts, then goes.
        QVERIFY(oObserver.waitFor([&]() { return countdownVisible(); }, 5000));
        // Every status text keeps the rtsp:// location, not the relay's.
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-3|" + kStream); }, 15000));
        QVERIFY(!oObserver.all().contains("udp://"));
        QCOMPARE(relays(), 1);
        QVERIFY(oObserver.waitFor([&]() { return !countdownVisible(); }, 20000));
        QCOMPARE(oObserver.ask("getPlS", "getPlS|"), QByteArray("getPlS|1"));
        // No position texts while a stream plays.
        QTest::qWait(1500);
        QVERIFY(oRequester.positions().isEmpty());

        // A file play request while the stream plays: "-3|" to every
        // connection, then "-4|" until a stop.
        CommandPeer oFiles;
        QVERIFY(oFiles.open());
        oObserver.clear();
        oFiles.send(playRecord(14, {QStringLiteral("ftp://127.0.0.1:9954/a.mp4")}));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all() == "-3|"; }, 5000));
        oFiles.clear();
        oFiles.send(playRecord(14, {QStringLiteral("ftp://127.0.0.1:9954/a.mp4")}));
        QVERIFY(oFiles.waitFor([&]() { return oFiles.all() == "-4|"; }, 5000));
        QCOMPARE(relays(), 1);

        // Stop: streaming mode off, so "-1" goes out; the relay ends with the play.
        oObserver.clear();
        oRequester.send(playRecord(12));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-1"); }, 10000));
        QVERIFY(oObserver.waitFor([&]() { return relays() == 0; }, 5000));
        QCOMPARE(oObserver.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
    }

    // A stream the server does not have: the relay fails, the player reports
    // the error to every connection and is idle again.
    void missingStream()
    {
        CommandPeer oObserver, oRequester;
        QVERIFY(oObserver.open());
        QVERIFY(oRequester.open());
        oRequester.send(playRecord(13, {QStringLiteral("missing.sdp")}));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.all().contains("-1"); }, 20000));
        QVERIFY(oObserver.waitFor([&]() { return oObserver.ask("getPlS", "getPlS|") == "getPlS|0"; }, 10000));
        QCOMPARE(relays(), 0);
    }

    void cleanupTestCase()
    {
        moRtsp.stop();
    }
};

QTEST_GUILESS_MAIN(TestPlayerStream)
#include "tst_player_stream.moc"
