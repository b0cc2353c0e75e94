/*
 * Passes clicks on a small always-on-top window to the stream player and fades the window out
 * while it is unused. The player comes in through the constructor; it is not owned here and is
 * called without a null test, so it must outlive the bar. Position runs both ways through the seek
 * bar: a changed slider value seeks the media, while a reported position moves only the handle.
 * The fade rests on one timer, a tick count and a hover flag, which slotElapsed and the enter and
 * leave events share.
 */
#include "MediaPlayer.h"

#include "nuvplayvideo.h"
#include "VlcMediaPlayer.h"
#include "VlcMediaListPlayer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>

static void initMediaPlayerResources()
{
    // The icons live in this static library; make sure they are registered.
    Q_INIT_RESOURCE(mediaplayer);
}

CMediaPlayer::CMediaPlayer(NUVPlayVideo *pPlayer, QWidget *pParent)
    : QWidget(pParent), vbHoverFlag(false), vShwHideTimer(nullptr), vnTickSeconds(0),
      vcpNUVPlayVideo(pPlayer)
{
    // Must come before setupUi, which loads the icons from these resources.
    initMediaPlayerResources();
    setupUi(this);

    // Set before show(): changing the flags of a visible window hides it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);

    // Has no parent, so the destructor deletes it.
    vShwHideTimer = new QTimer();
    connect(vShwHideTimer, &QTimer::timeout, this, &CMediaPlayer::slotElapsed);

    // Centred at the foot of the primary screen. The screen's top edge is
    // not added to y: on the room unit the primary screen starts at 0.
    QScreen *pPrimary = QGuiApplication::primaryScreen();
    const QRect oScreen = pPrimary ? pPrimary->geometry() : QRect(0, 0, 1920, 1080);
    // Half the bar's width of 680 is taken off the centre. On a 1920x1080 screen at 0,0, right()
    // is 1919 and bottom() 1079, which gives x = 959 - 340 = 619 and y = 1079 - 119 = 960; the
    // bar, 100 high, ends 20 pixels above the foot.
    const int nX = (oScreen.left() + oScreen.right()) / 2 - 340;
    const int nY = (oScreen.bottom() - oScreen.top()) - 119;
    setGeometry(nX, nY, 680, 100);

    setWindowOpacity(1.0);
    show();
    vnTickSeconds = 0;

    connect(btnForward, &QPushButton::clicked, this, &CMediaPlayer::SlotForward);
    connect(btnReverse, &QPushButton::clicked, this, &CMediaPlayer::SlotRewind);
    connect(btnNext, &QPushButton::clicked, this, &CMediaPlayer::SlotNext);
    connect(btnPrevious, &QPushButton::clicked, this, &CMediaPlayer::SlotPrevious);
    connect(btnPause, &QPushButton::clicked, this, &CMediaPlayer::SlotPause);
    connect(btnPlay, &QPushButton::clicked, this, &CMediaPlayer::SlotPlay);
    connect(btnStop, &QPushButton::clicked, this, &CMediaPlayer::SlotStop);
    connect(btnVolume, &QPushButton::clicked, this, &CMediaPlayer::SlotVolume);

    // The first fade starts 20 s after the bar is first shown.
    QTimer::singleShot(20000, this, &CMediaPlayer::SlotStartTimer);

    btnVolume->hide();

    // Without tracking a drag changes the value only on release, so it makes one seek and not a
    // stream of them. SetSeekBarValue relies on this too: the handle can move while the value
    // stays.
    seekBar->setTracking(false);
    seekBar->installEventFilter(this);
    connect(seekBar, &QSlider::valueChanged, this, &CMediaPlayer::SlotSetSeekValue);
}

CMediaPlayer::~CMediaPlayer()
{
    delete vShwHideTimer;
}

// Ticks 1 to 5 each take 0.2 off the opacity, from 1.0 down to about 0; tick 6 stops the timer and
// sets exactly 0, clearing any rounding left over. The window turns transparent but is not hidden,
// and the count stays at 6 until something resets it.
void CMediaPlayer::slotElapsed()
{
    ++vnTickSeconds;
    if (!vbHoverFlag && vnTickSeconds <= 5) {
        setWindowOpacity(windowOpacity() - 0.2);
    } else if (vnTickSeconds == 6) {
        vShwHideTimer->stop();
        setWindowOpacity(0.0);
    }
}

void CMediaPlayer::SlotStartTimer()
{
    vbHoverFlag = false;
    vShwHideTimer->start(1000);
}

void CMediaPlayer::SlotPlay()
{
    vcpNUVPlayVideo->ResumeVideo();
}

void CMediaPlayer::SlotPause()
{
    vcpNUVPlayVideo->PuseVideo();
}

void CMediaPlayer::SlotStop()
{
    vcpNUVPlayVideo->StopVideo();
    if (!isHidden())
        hide();
}

void CMediaPlayer::SlotPrevious()
{
    vcpNUVPlayVideo->PrevVideo();
}

void CMediaPlayer::SlotNext()
{
    vcpNUVPlayVideo->NextVideo();
}

void CMediaPlayer::SlotRewind()
{
    vcpNUVPlayVideo->RewindVideo();
}

void CMediaPlayer::SlotForward()
{
    vcpNUVPlayVideo->ForwardVideo();
}

void CMediaPlayer::SlotVolume()
{
    // The volume is set over the command connection; the button stays hidden.
}

// The slider counts in hundredths and the player in fractions: 50 seeks to 0.5.
void CMediaPlayer::SlotSetSeekValue(int nValue)
{
    vcpNUVPlayVideo->_nuvMLP->mediaPlayer()->setPosition(float(nValue) / 100.0f);
    seekBar->setSliderPosition(nValue);
}

// The fraction is cut, not rounded: 0.426 puts the handle at 42.
void CMediaPlayer::SetSeekBarValue(const float &fPosition)
{
    // Only the handle moves: the slider's value (and so a seek) changes only
    // through the user's own actions on it.
    int nHandle = int(100.0f * fPosition);
    if (nHandle > seekBar->maximum())
        nHandle = seekBar->maximum();
    // The earlier blocking state is kept and put back, so a caller that had already blocked the
    // signals finds them still blocked.
    const bool bBlocked = seekBar->blockSignals(true);
    seekBar->setSliderPosition(nHandle);
    seekBar->blockSignals(bBlocked);
}

// Shows only what follows the last slash: "/media/film.mp4" gives "film.mp4", and a name without a
// slash is shown whole.
void CMediaPlayer::SetPlayingFileName(QString strName)
{
    const int nSlash = strName.lastIndexOf(QLatin1Char('/'));
    const QString strPart = nSlash >= 0 ? strName.mid(nSlash + 1) : strName;
    lblCurrentFileName->setText(tr("Currently playing file:") + strPart);
}

// Does not ask the trace log's flag file, so these lines are written whether or not tracing is on.
// A file that cannot be opened drops the line silently.
void CMediaPlayer::WriteLog(QString strText)
{
    QFile oFile(QCoreApplication::applicationDirPath() + QStringLiteral("/MediaPlayerLog.txt"));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    oFile.write((strText + QStringLiteral("\r\n")).toUtf8());
    oFile.flush();
    oFile.waitForBytesWritten(100);
    oFile.close();
}

bool CMediaPlayer::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonDblClick && pObject->objectName() == QLatin1String("seekBar")) {
        WriteLog(QStringLiteral("Ignore double click of seek bar."));
        pEvent->ignore();
        // Returning true keeps the double click from the slider, so it cannot move the handle or
        // seek.
        return true;
    }
    return QWidget::eventFilter(pObject, pEvent);
}

void CMediaPlayer::mousePressEvent(QMouseEvent *pEvent)
{
    WriteLog(QStringLiteral("CMediaPlayer::mousePressEvent"));
    QWidget::mousePressEvent(pEvent);
}

void CMediaPlayer::mouseReleaseEvent(QMouseEvent *pEvent)
{
    WriteLog(QStringLiteral("CMediaPlayer::mouseReleaseEvent"));
    QWidget::mouseReleaseEvent(pEvent);
}

// The base class is not called, because its default passes a double click on to mousePressEvent,
// which would log it as a press as well.
void CMediaPlayer::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    WriteLog(QStringLiteral("CMediaPlayer::mouseDoubleClickEvent"));
    pEvent->ignore();
}

void CMediaPlayer::enterEvent(QEvent *pEvent)
{
    vbHoverFlag = true;
    vShwHideTimer->stop();
    setWindowOpacity(1.0);
    // Resetting the count gives the next fade its full five steps once the pointer leaves;
    // leaveEvent starts the timer but does not touch the count.
    vnTickSeconds = 0;
    if (isHidden())
        show();
    QWidget::enterEvent(pEvent);
}

void CMediaPlayer::leaveEvent(QEvent *pEvent)
{
    vbHoverFlag = false;
    vShwHideTimer->start(1000);
    QWidget::leaveEvent(pEvent);
}
