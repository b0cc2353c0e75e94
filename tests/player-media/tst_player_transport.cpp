// The transport bar of the real program under its own X server: its place on
// a 1920 x 1080 screen, the fade when the pointer rests, the return when the
// pointer moves (xdotool), its pointer log and its stop button.
#include "PlayerPeers.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestPlayerTransport : public QObject
{
    Q_OBJECT

private:
    TestEnv moEnv;
    FtpPeer moFtp;

    QByteArray run(const QString &strProgram, const QStringList &lstArgs)
    {
        QProcess oProcess;
        oProcess.setProcessEnvironment(moEnv.environment());
        oProcess.start(strProgram, lstArgs);
        oProcess.waitForFinished(5000);
        return oProcess.readAllStandardOutput().trimmed();
    }
    QByteArray barWindow()
    {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), QStringLiteral("^CMediaPlayer$")})
            .split('\n').value(0);
    }
    // The bar's opacity as the X server has it (1.0 when Qt set none).
    double opacity(const QByteArray &baWindow)
    {
        const QByteArray ba = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(baWindow),
                                                            QStringLiteral("_NET_WM_WINDOW_OPACITY")});
        const int n = ba.indexOf(" = ");
        return n < 0 ? 1.0 : ba.mid(n + 3).toDouble() / 4294967295.0;
    }
    static QString logPath() { return TestEnv::binDir() + QStringLiteral("/MediaPlayerLog.txt"); }

private slots:
    void initTestCase()
    {
        QVERIFY(!moEnv.startXvfb().isEmpty());
        const QString strMedia = moEnv.path(QStringLiteral("media"));
        QDir().mkpath(strMedia);
        QVERIFY(makeClip(strMedia + QStringLiteral("/bar.mp4"), 90));
        QVERIFY(moFtp.start(strMedia));
        moEnv.startProgram(QStringLiteral("NUVPlayer"));
        QVERIFY(TestEnv::waitForPort(9984, 15000));
    }

    void fadeReturnLogStop()
    {
        CommandPeer oPeer;
        QVERIFY(oPeer.open());
        oPeer.send(playRecord(14, {QStringLiteral("ftp://127.0.0.1:9954/bar.mp4")}));
        QVERIFY(oPeer.waitFor([&]() { return !barWindow().isEmpty(); }, 15000));
        const QByteArray baBar = barWindow();
        const QByteArray baGeometry = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                                      QString::fromLatin1(baBar)});
        QVERIFY2(baGeometry.contains("Position: 619,960"), baGeometry.constData());
        QVERIFY2(baGeometry.contains("Geometry: 680x100"), baGeometry.constData());
        QVERIFY(oPeer.waitFor([&]() { return oPeer.all().contains("-3|ftp://127.0.0.1:9954/bar.mp4"); }, 15000));
        QVERIFY(opacity(baBar) > 0.99);

        // The pointer rests: the first fade starts 20 s after the bar came up.
        QVERIFY(oPeer.waitFor([&]() { return opacity(baBar) < 0.01; }, 40000));
        // Still mapped, only transparent.
        QCOMPARE(barWindow(), baBar);
        // Any movement brings it back at full opacity.
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
        QVERIFY(oPeer.waitFor([&]() { return opacity(baBar) > 0.99; }, 5000));

        // A press and a release on the plate are logged; a button click is not.
        const qint64 nFrom = QFile(logPath()).size();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("639"), QStringLiteral("1020"),
                                        QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY(oPeer.waitFor([&]() { return QFile(logPath()).size() > nFrom; }, 5000));
        QFile oLog(logPath());
        QVERIFY(oLog.open(QIODevice::ReadOnly));
        oLog.seek(nFrom);
        QCOMPARE(oLog.readAll(), QByteArray("CMediaPlayer::mousePressEvent\r\nCMediaPlayer::mouseReleaseEvent\r\n"));
        oLog.close();

        // The stop button: the play stops ("-1") and the bar goes.
        const qint64 nBeforeStop = QFile(logPath()).size();
        oPeer.clear();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("919"), QStringLiteral("989"),
                                        QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY(oPeer.waitFor([&]() { return oPeer.all().contains("-1"); }, 10000));
        QVERIFY(oPeer.waitFor([&]() { return barWindow().isEmpty(); }, 5000));
        QCOMPARE(QFile(logPath()).size(), nBeforeStop);
        QCOMPARE(oPeer.ask("getPlS", "getPlS|"), QByteArray("getPlS|0"));
    }
};

QTEST_GUILESS_MAIN(TestPlayerTransport)
#include "tst_player_transport.moc"
