// The transport bar in-process: its place, its fade steps, the pointer wake
// through the stream player's filter, the seek handle and its pointer log.
#include "MediaPlayer.h"
#include "TestEnv.h"
#include "nuvplayvideo.h"

#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// Counts the pointer moves that are really delivered to a widget. The count stays at 0 when an
// event filter consumes the move before delivery, which is what pointerMovementWakes() looks for.
class MoveCounter : public QWidget
{
public:
    int mnMoves = 0;
protected:
    void mouseMoveEvent(QMouseEvent *) override { ++mnMoves; }
};

// Returns what was added to the bar's log after byte nFrom. A caller takes logSize() before the
// action, so lines left by earlier tests or runs don't enter the comparison. An empty result means
// that nothing was added or that the file could not be opened.
QByteArray logTail(qint64 nFrom)
{
    // The file is opened without QIODevice::Text, so the CR LF line ends reach the caller
    // unchanged and the expected strings must spell them out.
    QFile oFile(QCoreApplication::applicationDirPath() + QStringLiteral("/MediaPlayerLog.txt"));
    if (!oFile.open(QIODevice::ReadOnly))
        return QByteArray();
    oFile.seek(nFrom);
    return oFile.readAll();
}
qint64 logSize()
{
    // QFile::size() gives 0 for a file that does not exist yet, so the first offset taken is then
    // the start of the log.
    return QFile(QCoreApplication::applicationDirPath() + QStringLiteral("/MediaPlayerLog.txt")).size();
}
}

// All tests share one player and one bar, and QtTest runs the slots in the order of their
// declaration. A test therefore sets the opacity, tick count, timer or visibility flag it depends
// on before it acts. stopHides() comes last and leaves the bar hidden.
class TestTransportBar : public QObject
{
    Q_OBJECT

private:
    TestEnv moEnv;
    NUVPlayVideo *mpPlayer = nullptr;
    CMediaPlayer *mpBar = nullptr;

private slots:
    void initTestCase()
    {
        mpPlayer = new NUVPlayVideo(nullptr);
        mpBar = new CMediaPlayer(mpPlayer, nullptr);
        // The bar takes the player in its constructor, so the player can get its pointer back to
        // the bar only afterwards.
        mpPlayer->vcpMediaPlayer = mpBar;
    }

    void placedAtFootOfPrimaryScreen()
    {
        // QRect::right() and bottom() are one less than left plus width and top plus height. For
        // 1920 x 1080 that gives (0 + 1919) / 2 - 340 = 619 and 1079 - 0 - 119 = 960.
        const QRect oScreen = QGuiApplication::primaryScreen()->geometry();
        // On a 1920 x 1080 screen: 619, 960.
        QCOMPARE(mpBar->geometry(), QRect((oScreen.left() + oScreen.right()) / 2 - 340,
                                          oScreen.bottom() - oScreen.top() - 119, 680, 100));
        QVERIFY(mpBar->isVisible());
        QVERIFY(mpBar->btnVolume->isHidden());
        QVERIFY(mpBar->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(mpBar->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void fadeSteps()
    {
        // The timer is only checked for being armed with its one-second interval. The ticks below
        // are direct calls of slotElapsed(), so the test need not wait for them.
        mpBar->SlotStartTimer();
        QVERIFY(mpBar->vShwHideTimer->isActive());
        QCOMPARE(mpBar->vShwHideTimer->interval(), 1000);
        mpBar->setWindowOpacity(1.0);
        mpBar->vnTickSeconds = 0;
        const double aSteps[] = {0.8, 0.6, 0.4, 0.2};
        for (double fStep : aSteps) {
            mpBar->slotElapsed();
            // Qt keeps a window's opacity in steps of 1/255, about 0.004, so the comparison allows
            // a difference of 0.01.
            QVERIFY(qAbs(mpBar->windowOpacity() - fStep) < 0.01);
        }
        // The fifth tick brings the opacity close to zero. The sixth must make it exactly zero and
        // stop the timer, or the bar would go on ticking while transparent.
        mpBar->slotElapsed();
        QVERIFY(mpBar->windowOpacity() < 0.01);
        mpBar->slotElapsed();
        QCOMPARE(mpBar->windowOpacity(), 0.0);
        QVERIFY(!mpBar->vShwHideTimer->isActive());
        // A faded bar is still shown, only transparent.
        QVERIFY(mpBar->isVisible());
    }

    void enteringBringsItBack()
    {
        // Stands for a finished fade: fully transparent, with ticks already counted. Both must be
        // reset on entering, or the next fade would begin part of the way through.
        mpBar->setWindowOpacity(0.0);
        mpBar->vnTickSeconds = 6;
        QEvent oEnter(QEvent::Enter);
        // sendEvent() delivers before it returns, so the result can be checked at once and no real
        // pointer is needed.
        QApplication::sendEvent(mpBar, &oEnter);
        QCOMPARE(mpBar->windowOpacity(), 1.0);
        QCOMPARE(mpBar->vnTickSeconds, 0);
        QVERIFY(mpBar->vbHoverFlag);
        QVERIFY(!mpBar->vShwHideTimer->isActive());
        QEvent oLeave(QEvent::Leave);
        QApplication::sendEvent(mpBar, &oLeave);
        QVERIFY(!mpBar->vbHoverFlag);
        QVERIFY(mpBar->vShwHideTimer->isActive());
    }

    // No widget ever gets a pointer movement; while media is up, a movement
    // anywhere wakes the bar.
    void pointerMovementWakes_data()
    {
        QTest::addColumn<bool>("mediaUp");
        QTest::newRow("media up") << true;
        QTest::newRow("no media") << false;
    }
    void pointerMovementWakes()
    {
        QFETCH(bool, mediaUp);
        MoveCounter oWidget;
        oWidget.show();
        // Timer stopped and bar transparent: any change seen after the movement is then the work
        // of the filter.
        mpBar->vShwHideTimer->stop();
        mpBar->setWindowOpacity(0.0);
        mpPlayer->vbShuldPlayerVisible = mediaUp;
        QMouseEvent oMove(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&oWidget, &oMove);
        // Expected in both rows: the movement is consumed even when no media is up and the bar
        // stays as it was.
        QCOMPARE(oWidget.mnMoves, 0);
        QCOMPARE(mpBar->windowOpacity(), mediaUp ? 1.0 : 0.0);
        QCOMPARE(mpBar->vShwHideTimer->isActive(), mediaUp);
        // The wake starts the fade again at once (it clears the hover flag).
        QVERIFY(!mpBar->vbHoverFlag);
        // The player and the bar outlive this row, so the flag and the timer are put back for what
        // runs next.
        mpPlayer->vbShuldPlayerVisible = false;
        mpBar->vShwHideTimer->stop();
    }

    void seekHandle_data()
    {
        QTest::addColumn<float>("position");
        QTest::addColumn<int>("handle");
        QTest::newRow("start") << 0.0f << 0;
        QTest::newRow("half") << 0.505f << 50;
        // The handle has the 100 places 0 to 99, so a position of 1.0 ends at 99 and not at 100,
        // and 1.5 is held there too.
        QTest::newRow("end") << 1.0f << 99;
        QTest::newRow("beyond") << 1.5f << 99;
    }
    void seekHandle()
    {
        QFETCH(float, position);
        QFETCH(int, handle);
        QSignalSpy oSpy(mpBar->seekBar, &QSlider::valueChanged);
        // The value is remembered because only the handle may move. With tracking on, QSlider
        // would carry a new handle position into value() and emit valueChanged.
        const int nValue = mpBar->seekBar->value();
        mpBar->SetSeekBarValue(position);
        QCOMPARE(mpBar->seekBar->sliderPosition(), handle);
        // Playback progress never seeks.
        QCOMPARE(mpBar->seekBar->value(), nValue);
        QCOMPARE(oSpy.count(), 0);
        QCOMPARE(mpBar->seekBar->maximum(), 99);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // What follows the last slash is shown, with blanks and umlauts kept. A name without a
        // slash is shown whole, and an empty one leaves only the label's fixed text.
        QTest::newRow("stream") << QStringLiteral("rtsp://127.0.0.1:5544/demo.sdp") << QStringLiteral("demo.sdp");
        QTest::newRow("relay") << QStringLiteral("ftp://10.0.0.5:9954/Läufer 1.mp4") << QStringLiteral("Läufer 1.mp4");
        QTest::newRow("no slash") << QStringLiteral("clip.mp4") << QStringLiteral("clip.mp4");
        QTest::newRow("empty") << QString() << QString();
    }
    void fileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        mpBar->SetPlayingFileName(name);
        QCOMPARE(mpBar->lblCurrentFileName->text(), QStringLiteral("Currently playing file:") + shown);
    }

    void pointerLog()
    {
        const qint64 nFrom = logSize();
        QTest::mousePress(mpBar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        QTest::mouseRelease(mpBar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        QCOMPARE(logTail(nFrom), QByteArray("CMediaPlayer::mousePressEvent\r\nCMediaPlayer::mouseReleaseEvent\r\n"));

        // A double click on the seek bar is logged and swallowed: no seek.
        const qint64 nSeek = logSize();
        QSignalSpy oSpy(mpBar->seekBar, &QSlider::valueChanged);
        // Only the double click event itself is sent. QTest::mouseDClick() would add presses and
        // releases, which could move the slider and write log lines of their own.
        QMouseEvent oDouble(QEvent::MouseButtonDblClick, QPointF(300, 9), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(mpBar->seekBar, &oDouble);
        // Marked ignored, the event goes on to the bar itself, which logs it too.
        QCOMPARE(logTail(nSeek), QByteArray("Ignore double click of seek bar.\r\n"
                                            "CMediaPlayer::mouseDoubleClickEvent\r\n"));
        QCOMPARE(oSpy.count(), 0);

        // A button click writes no line.
        const qint64 nButton = logSize();
        QTest::mouseClick(mpBar->btnPause, Qt::LeftButton);
        QCOMPARE(logTail(nButton), QByteArray());
    }

    // The stop button stops the player and hides the bar.
    void stopHides()
    {
        // The bar is shown and the flag raised first, so that the checks below can hold only
        // through the click.
        mpBar->show();
        mpPlayer->vbShuldPlayerVisible = true;
        QTest::mouseClick(mpBar->btnStop, Qt::LeftButton);
        QVERIFY(mpBar->isHidden());
        QVERIFY(!mpPlayer->vbShuldPlayerVisible);
        QVERIFY(!mpPlayer->isMediaPlaying());
    }
};

QTEST_MAIN(TestTransportBar)
#include "tst_transportbar.moc"
