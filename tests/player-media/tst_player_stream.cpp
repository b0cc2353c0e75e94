// Presentation streams: NUVPlayer plays rtsp://<streaming address>:5544/<name>
// through its ffmpeg relay, from a real RTSP server (cvlc, as user nobody),
// and its picture shows whether the session began at a key frame or in the
// middle of a picture (rtsp_joins.py, which chooses).
#include "PlayerPeers.h"
#include "TestEnv.h"

#include <QDir>
#include <QImage>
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
    QProcess *mpJoins = nullptr;   // rtsp_joins.py, once cvlc has gone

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

    // The mean colour of a square of the screen inside the player's picture
    // (its window keeps its own size at the top left without a window
    // manager), read back from the X server.
    QColor screenColour()
    {
        const QString strShot = moEnv.path(QStringLiteral("stream-shot.png"));
        QFile::remove(strShot);
        QProcess oGrab;
        oGrab.setProcessEnvironment(moEnv.environment());
        oGrab.start(QCoreApplication::applicationDirPath() + QStringLiteral("/roomscreens_grab"), {strShot});
        if (!oGrab.waitForFinished(10000) || oGrab.exitCode() != 0)
            return QColor();
        const QImage oShot(strShot);
        if (oShot.width() < 512 || oShot.height() < 272)
            return QColor();
        qint64 nRed = 0, nGreen = 0, nBlue = 0;
        for (int y = 240; y < 272; ++y) {
            for (int x = 480; x < 512; ++x) {
                const QColor c = oShot.pixelColor(x, y);
                nRed += c.red();
                nGreen += c.green();
                nBlue += c.blue();
            }
        }
        return QColor(int(nRed / 1024), int(nGreen / 1024), int(nBlue / 1024));
    }
    // The blue of the joins stream, whatever matrix converts its colours.
    bool streamShown()
    {
        const QColor c = screenColour();
        return c.isValid() && c.blue() > 120 && c.blue() - c.red() > 60 && c.blue() - c.green() > 40;
    }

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

    // Last: the joins server takes port 5544 from cvlc. A session of a live
    // stream begins wherever the stream is; its first packet may carry the
    // rest of a picture with no start code, and the picture must still come
    // (the relay once ended there at once, about one start in ten).
    void joinsAnyPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("at a key frame") << QStringLiteral("key.sdp");
        QTest::newRow("in the middle of a picture") << QStringLiteral("middle.sdp");
    }
    void joinsAnyPicture()
    {
        QFETCH(QString, name);
        if (!mpJoins) {
            moRtsp.stop();
            const QString strStream = moEnv.path(QStringLiteral("joins.h264"));
            QProcess oEncode;
            oEncode.setProcessChannelMode(QProcess::ForwardedChannels);
            oEncode.start(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("color=c=0x2040C0:size=640x480:rate=25:duration=3"),
                           QStringLiteral("-vf"), QStringLiteral("noise=alls=20:allf=t,format=yuv420p"),
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("25"),
                           QStringLiteral("-f"), QStringLiteral("h264"), strStream});
            QVERIFY(oEncode.waitForFinished(60000) && oEncode.exitCode() == 0);
            mpJoins = new QProcess(this);
            mpJoins->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            mpJoins->start(QStringLiteral("/usr/bin/python3"),
                           {TestEnv::sourceDir() + QStringLiteral("/tests/player-media/rtsp_joins.py"),
                            QStringLiteral("5544"), strStream});
            QVERIFY(mpJoins->waitForReadyRead(20000));
            QCOMPARE(mpJoins->readLine().trimmed(), QByteArray("ready"));
        }
        QVERIFY(!streamShown());
        CommandPeer oRequester;
        QVERIFY(oRequester.open());
        oRequester.send(playRecord(13, {name}));
        QVERIFY2(oRequester.waitFor([&]() { return streamShown() || oRequester.all().contains("-1"); }, 30000),
                 "neither the stream's picture nor the end of the play came in 30 s");
        QVERIFY2(streamShown(), qPrintable(QStringLiteral("the play ended without a picture: ")
                                               + QString::fromUtf8(oRequester.all())));
        QCOMPARE(relays(), 1);

        oRequester.send(playRecord(12));
        QVERIFY(oRequester.waitFor([&]() { return relays() == 0 && !streamShown(); }, 15000));
        QCOMPARE(oRequester.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
    }

    void cleanupTestCase()
    {
        if (mpJoins) {
            mpJoins->terminate();
            mpJoins->waitForFinished(5000);
        }
        moRtsp.stop();
    }
};

QTEST_GUILESS_MAIN(TestPlayerStream)
#include "tst_player_stream.moc"
