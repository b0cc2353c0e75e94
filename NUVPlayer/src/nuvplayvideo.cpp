/*
 * Plays media full screen through a libvlc list player, on command of Play records.
 * ProcessCommand() reads a record into the class-wide sServerCommands, checks sender and
 * locations, and either steers the running play or calls VideoPlayerParser(), which fills the
 * media list from that same record and starts it. The end of the last media, the loss of the
 * requester's connection and a repeated stall check each end the play through StopVideo(), which
 * resets flags, list and windows. Records must be handled one after the other, since the steps of
 * a play read the shared record again.
 */
#include "nuvplayvideo.h"

#include "CHeapTrim.h"
#include "CPlayerLog.h"
#include "CUnitConfig.h"
#include "MediaPlayer.h"
#include "PlayerCodes.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <vlc/vlc.h>

namespace {
// The port of the participants' file relays.
const int kRelayPort = 9954;
// Streams are served by the presenter's streaming server on this port.
const char *const kStreamPort = ":5544/";
const int kCountdownStepMs = 1000;
const int kStopMarkMs = 2000;
const int kWatchdogFirstMs = 11000;
const int kWatchdogStepMs = 10000;
const int kMediaFlagWaitMs = 500;

QString mediaFlagPath()
{
    return CUnitConfig::configFile(QStringLiteral("mediaplaying.txt"));
}

// White text on black for the countdown window. The Active and Inactive groups get the same
// brushes, so the window looks alike with and without focus.
QPalette countdownPalette()
{
    QPalette oPalette;
    const QBrush oWhite(QColor(255, 255, 255), Qt::SolidPattern);
    const QBrush oBlack(QColor(0, 0, 0), Qt::SolidPattern);
    const QBrush oTip(QColor(255, 255, 220), Qt::SolidPattern);
    const QPalette::ColorRole aLight[] = {QPalette::WindowText, QPalette::Text, QPalette::BrightText,
                                          QPalette::ButtonText};
    const QPalette::ColorRole aDark[] = {QPalette::Button, QPalette::Light, QPalette::Midlight,
                                         QPalette::Dark, QPalette::Mid, QPalette::Base,
                                         QPalette::Window, QPalette::Shadow, QPalette::AlternateBase};
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole eRole : aLight)
            oPalette.setBrush(eGroup, eRole, oWhite);
        for (QPalette::ColorRole eRole : aDark)
            oPalette.setBrush(eGroup, eRole, oBlack);
        oPalette.setBrush(eGroup, QPalette::ToolTipBase, oTip);
        oPalette.setBrush(eGroup, QPalette::ToolTipText, oBlack);
    }
    // The loop blackens each role of the Disabled group, so the two exceptions have to be set
    // after it.
    for (int nRole = 0; nRole < QPalette::NColorRoles; ++nRole)
        oPalette.setBrush(QPalette::Disabled, QPalette::ColorRole(nRole), oBlack);
    oPalette.setBrush(QPalette::Disabled, QPalette::BrightText, oWhite);
    oPalette.setBrush(QPalette::Disabled, QPalette::ToolTipBase, oTip);
    return oPalette;
}
}

// Builds the player from the inside out: instance, list player, media list, then the signals, the
// countdown window and the stream address. The event filter goes in near the end because it sees
// the events of the whole application.
NUVPlayVideo::NUVPlayVideo(QWidget *pParent)
    : QWidget(pParent), iSocketPlayer(nullptr), _nuvPI(nullptr), _nuvM(nullptr), _nuvMLP(nullptr),
      _nuvML(nullptr), bCurrentPlayListPoistion(0.0f), fLastPosition(0.0f), mydeskCheck(nullptr),
      qtStreamPlayerTimer(nullptr), myboolPlayeStreaming(false), bStopMediaCalled(false),
      vcpMediaPlayer(nullptr), iStreamCounter(2), iNetworkErrorCounter(0), boolisCommandCame(false),
      vbShuldPlayerVisible(false), mpTrim(new CHeapTrim(this))
{
    ui.setupUi(this);
    writeLog(QStringLiteral("Starting player now"));

    // libvlc 3 has no --ftp-caching any more (it warned at every start and
    // ignored it): FTP is a network access, which --network-caching covers.
    // --no-xlib: libvlc draws into our window over XCB alone (XVideo, else
    // plain X11 pictures), not through its Xlib-based OpenGL output: on a
    // display without a GPU driver that runs on the software OpenGL driver,
    // which made the first picture come several times later and kept tens
    // of MB after every play.
    const QStringList qlArg = {QStringLiteral("--no-video-title-show"), QStringLiteral("--network-caching=5000"),
                               QStringLiteral("--file-caching=5000"), QStringLiteral("--rtsp-timeout=5"),
                               QStringLiteral("--no-xlib"), QStringLiteral("--qt-video-autoresize=1")};
    _nuvPI = new VlcInstance(qlArg, this);

    _nuvMLP = new VlcMediaListPlayer(_nuvPI);
    _nuvMLP->mediaPlayer()->setVideoWidget(ui.video);
    ui.video->setMediaPlayer(_nuvMLP->mediaPlayer());

    setWindowState(Qt::WindowFullScreen);
    setCursor(Qt::ArrowCursor);

    _nuvML = new VlcMediaList(_nuvPI);
    mydeskCheck = QApplication::desktop();

    connect(_nuvMLP->mediaPlayer(), &VlcMediaPlayer::mediaChanged, this, &NUVPlayVideo::playerMediaChanged);
    connect(_nuvMLP->mediaPlayer(), &VlcMediaPlayer::stateChanged, this, &NUVPlayVideo::changePlayerState);
    // Relayed to the central object only after the player's own handling.
    connect(_nuvMLP->mediaPlayer(), &VlcMediaPlayer::stateChanged, this, &NUVPlayVideo::stateChanged);
    connect(_nuvMLP->mediaPlayer(), &VlcMediaPlayer::positionChanged, this, &NUVPlayVideo::positionChanged);

    // Without a parent this is a window of its own; the stay-on-top flag keeps it above the
    // full-screen video.
    qtStreamPlayerTimer = new QWidget();
    uishowStreamTimeronly.setupUi(qtStreamPlayerTimer);
    const QPalette oPalette = countdownPalette();
    qtStreamPlayerTimer->setPalette(oPalette);
    uishowStreamTimeronly.lblTimerShow->setPalette(oPalette);
    iStreamCounter = 2;
    qtStreamPlayerTimer->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    qtStreamPlayerTimer->setAttribute(Qt::WA_TranslucentBackground);

    SetStreamingIP();

    iNetworkErrorCounter = 0;
    boolisCommandCame = false;
    // Without tracking, Qt sends this widget move events only while a button is held, and a bare
    // mouse move would not bring up the controls.
    setMouseTracking(true);
    qApp->installEventFilter(this);
    vbShuldPlayerVisible = false;
}

// The filter goes first so that no event reaches a half-destroyed object. The list player and the
// list go before the instance they were made from.
NUVPlayVideo::~NUVPlayVideo()
{
    qApp->removeEventFilter(this);
    delete _nuvMLP;
    delete _nuvML;
    delete _nuvPI;
}

// A missing or unreadable file leaves the address as it was. The constructor calls this, so a
// later edit of the file counts only after another call.
void NUVPlayVideo::SetStreamingIP()
{
    QFile oFile(CUnitConfig::configFile(QStringLiteral("streamingIpConf.txt")));
    if (!oFile.exists() || !oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream oStream(&oFile);
    oStream.setCodec("UTF-8");
    // Every line replaces the one before: the last line wins, an empty one too.
    while (!oStream.atEnd())
        mcStrServerIP = oStream.readLine().trimmed();
}

bool NUVPlayVideo::isRelayLocation(const QString &strLocation)
{
    // "ftp://" <host> ":9954/" <file name>, as a participant's client builds
    // it from its own address. Anything else (file://, http://, other hosts'
    // services, user names in the address) is not played.
    static const QRegularExpression oRelay(
        QStringLiteral("^ftp://([^/@:\\s]+|\\[[0-9A-Fa-f:.]+\\]):(\\d+)/(.+)$"));
    // The final "." of the pattern accepts most control characters and "$" also matches ahead of a
    // closing line break, so these are turned away separately.
    if (strLocation.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]"))))
        return false;
    const QRegularExpressionMatch oMatch = oRelay.match(strLocation);
    // toInt() gives 0 for a number too large for an int, so an overlong port cannot equal
    // kRelayPort.
    return oMatch.hasMatch() && oMatch.captured(2).toInt() == kRelayPort;
}

// Returns the host without the brackets of an IPv6 literal, ready to compare with a sender
// address. Whatever isRelayLocation() turns down gives an empty string.
QString NUVPlayVideo::relayHost(const QString &strLocation)
{
    if (!isRelayLocation(strLocation))
        return QString();
    static const QRegularExpression oHost(QStringLiteral("^ftp://\\[?([^/@\\]]+?)\\]?:\\d+/"));
    return oHost.match(strLocation).captured(1);
}

bool NUVPlayVideo::isStreamName(const QString &strName)
{
    // The presentation server names its stream with letters, digits, ".",
    // "_" and "-" (such as "demo.sdp"): nothing that could leave the path of
    // the streaming server's address.
    static const QRegularExpression oName(QStringLiteral("^[\\p{L}\\p{N}_][\\p{L}\\p{N}._-]*$"));
    // The first character may not be a dot or a dash: "demo.sdp" passes, ".sdp" and "-a" fail.
    // "a..b" fits the pattern and is stopped by the second test.
    return oName.match(strName).hasMatch() && !strName.contains(QStringLiteral(".."));
}

// Carries out one Play record. An empty strSender marks a command of the unit itself. iTcpSocket
// may be null: no reply is sent then and the play has no requester. Names and locations are all
// checked before any state changes, so a refused record leaves the running play alone.
void NUVPlayVideo::ProcessCommand(QString cmd, QTcpSocket *iTcpSocket, const QString &strSender)
{
    const int nNul = cmd.indexOf(QChar(0));
    if (nNul >= 0)
        cmd.truncate(nNul);
    scpCmd = cmd.trimmed();
    const QByteArray baCmd = scpCmd.toUtf8();
    if (!mcCServerCommandsXML.ProcessCommand(baCmd.constData())) {
        // Not a Play document: acting on what an earlier one left in the
        // record would replay or stop the wrong thing.
        writeLog(QStringLiteral("Play record not read"));
        return;
    }
    if (!mcCServerCommandsXML.operationSupplied()) {
        // The record still holds the Operation of an earlier document: a
        // record that names none asks for nothing.
        writeLog(QStringLiteral("Play record without Operation"));
        return;
    }
    const Commands &oCommands = CServerCommandsXML::sServerCommands.mcCommands;
    const FileSelectedVector &vFiles = CServerCommandsXML::sServerCommands.mcFileSelectedVector;

    if (!strSender.isEmpty()) {
        // A presenter plays only what its own file relay serves; streams of
        // the unit's server are the unit's own programs' to start.
        if (oCommands.mnOperation == eOPMacMPlay) {
            refuse(iTcpSocket, QStringLiteral("stream play refused: not from the unit"));
            return;
        }
        if (oCommands.mnOperation == eOPMacSPlay) {
            // The reader ends the list with a copy of its last File, so the loop stops one short:
            // files A and B arrive as A, B, B and n takes 0 and 1. Written as n + 1, the test also
            // holds for an empty list.
            for (int n = 0; n + 1 < vFiles.size(); ++n) {
                // strSender is not empty here, so the empty host of an unusable location can never
                // equal it.
                if (relayHost(vFiles.at(n).mcstrFileName.trimmed()) != strSender) {
                    refuse(iTcpSocket, QStringLiteral("media location refused: not the sender's own relay"));
                    return;
                }
            }
        }
    }

    switch (oCommands.mnOperation) {
    case eOPWsPause:
    case eOPFpPausePlay:
        ResumeVideo();
        break;
    case eOPFpPause:
    case eOPTVPause:
        PuseVideo();
        break;
    case eOPNext:
        NextVideo();
        break;
    case eOPPrev:
        PrevVideo();
        break;
    case eOPFStop:
        myboolPlayeStreaming = false;
        StopVideo();
        break;
    case eOPMacMPlay:
        for (int n = 0; n + 1 < vFiles.size(); ++n) {
            if (!isStreamName(vFiles.at(n).mcstrFileName.trimmed())) {
                refuse(iTcpSocket, QStringLiteral("stream name refused"));
                return;
            }
        }
        myboolPlayeStreaming = true;
        // A stream replaces what is playing, while a file play is turned away in that case.
        // StopVideo() sets bStopMediaCalled, so the flag is cleared after it.
        if (isMediaPlaying())
            StopVideo();
        bStopMediaCalled = false;
        bindRequester(iTcpSocket);
        // VideoPlayerParser() shows this number at once, so it has to be set before that call.
        iStreamCounter = 2;
        VideoPlayerParser();
        break;
    case eOPMacSPlay:
        for (int n = 0; n + 1 < vFiles.size(); ++n) {
            // The unit's own commands skip the sender check, so for them this is the one test of
            // the location.
            if (!isRelayLocation(vFiles.at(n).mcstrFileName.trimmed())) {
                refuse(iTcpSocket, QStringLiteral("media location refused"));
                return;
            }
        }
        // boolisCommandCame stays set from an accepted file play until StopVideo(). A second
        // command is therefore refused even while the first is still opening and libvlc does not
        // yet report it as playing.
        if (boolisCommandCame) {
            if (iTcpSocket && iTcpSocket->state() == QAbstractSocket::ConnectedState)
                iTcpSocket->write(MediaStatusCode::PlayRefused);
            return;
        }
        boolisCommandCame = true;
        QTimer::singleShot(kStopMarkMs, this, &NUVPlayVideo::SlotSetUpdateGateway);
        // Reached when something runs that no file play started, such as a stream. It plays on and
        // keeps its requester; the signal reports the case.
        if (isMediaPlaying()) {
            writeLog(QStringLiteral("File already running"));
            emit sAlredyPlaying();
            return;
        }
        bStopMediaCalled = false;
        iNetworkErrorCounter = 0;
        myboolPlayeStreaming = false;
        bindRequester(iTcpSocket);
        VideoPlayerParser();
        break;
    case eOPForward:
        ForwardVideo();
        break;
    case eOPRewind:
        RewindVideo();
        break;
    case eOPSetPosition:
        setVideoPosition();
        break;
    default:
        // 0 to 4, 6, 7 and 15 to 18 mean nothing to the player.
        break;
    }
}

// Answers on the connection that asked, which need not be the bound requester, and leaves the
// current play and its requester untouched.
void NUVPlayVideo::refuse(QTcpSocket *pSocket, const QString &strWhy)
{
    writeLog(strWhy);
    if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState)
        pSocket->write(MediaStatusCode::Stopped);
}

// The earlier requester is let go first: its later disconnect must not stop the new play, and
// binding the same socket twice must not double its connections. A null or unconnected socket
// leaves the play without a requester.
void NUVPlayVideo::bindRequester(QTcpSocket *pSocket)
{
    releaseRequester();
    if (!pSocket || pSocket->state() != QAbstractSocket::ConnectedState)
        return;
    iSocketPlayer = pSocket;
    connect(pSocket, &QAbstractSocket::errorOccurred, this,
            QOverload<QAbstractSocket::SocketError>::of(&NUVPlayVideo::mySocketerror));
    connect(pSocket, &QAbstractSocket::disconnected, this, QOverload<>::of(&NUVPlayVideo::mySocketerror));
    connect(pSocket, &QAbstractSocket::stateChanged, this, &NUVPlayVideo::mySocketStateChanged);
}

void NUVPlayVideo::releaseRequester()
{
    if (iSocketPlayer)
        iSocketPlayer->disconnect(this);
    iSocketPlayer = nullptr;
}

void NUVPlayVideo::writeToRequester(const QByteArray &baText)
{
    if (iSocketPlayer && iSocketPlayer->state() == QAbstractSocket::ConnectedState)
        iSocketPlayer->write(baText);
}

Vlc::State NUVPlayVideo::playerState() const
{
    return _nuvMLP->mediaPlayer()->state();
}

// Starts the play described by the shared record; ProcessCommand() has to validate the names
// first. With no File at all nothing is started, yet the control window is still made or shown.
void NUVPlayVideo::VideoPlayerParser()
{
    const Commands &oCommands = CServerCommandsXML::sServerCommands.mcCommands;
    const FileSelectedVector &vFiles = CServerCommandsXML::sServerCommands.mcFileSelectedVector;
    const int n = vFiles.size();
    // The reader closes the list with a copy of the last File: it is no media.
    for (int i = 0; i + 1 < n; ++i) {
        writeLog(QStringLiteral("Coming to play file"));
        const QString strText = vFiles.at(i).mcstrFileName.trimmed();
        // A stream name such as "demo.sdp" is put behind the configured server address and port
        // 5544; a file location is used as it came.
        const QString strLocation = oCommands.mnOperation == eOPMacMPlay
            ? QStringLiteral("rtsp://") + mcStrServerIP + QLatin1String(kStreamPort) + strText
            : strText;
        _nuvM = new VlcMedia(strLocation, false, _nuvPI);
        // After the loop this holds the location of the last media added, by which
        // changePlayerState() knows that the list is through.
        _nuvLastMedia = _nuvM->currentLocation();
        _nuvML->addMedia(_nuvM);
    }
    if (n >= 1) {
        _nuvMLP->setMediaList(_nuvML);
        _nuvMLP->play();
        _nuvMLP->mediaPlayer()->play();
        showFullScreen();
        const QList<QScreen *> lstScreens = QGuiApplication::screens();
        const QRect oScreen = lstScreens.isEmpty() ? geometry() : lstScreens.first()->geometry();
        // Leaves a margin of one pixel on each side: a 1920 x 1080 screen gives 1918 x 1078 at (1,
        // 1).
        ui.video->setGeometry(1, 1, oScreen.width() - 2, oScreen.height() - 2);
        if (lstScreens.size() > 1)
            writeMediaFlag();
        if (oCommands.mnOperation == eOPMacMPlay) {
            uishowStreamTimeronly.lblTimerShow->setText(QStringLiteral("Starting in : ") +
                                                        QString::number(iStreamCounter));
            qtStreamPlayerTimer->show();
            // Each play takes a new chain number and its timers carry a copy. If play 4 is stopped
            // and play 5 starts within the second, the pending timer of 4 finds 5 and does
            // nothing; otherwise two countdowns would run on one counter.
            const quint32 nChain = ++mnCountdownChain;
            QTimer::singleShot(kCountdownStepMs, this, [this, nChain]() {
                if (nChain == mnCountdownChain)
                    SlotShowStreamTimer();
            });
        } else {
            writeLog(QStringLiteral("starting playlist timer"));
            // The same scheme keeps one stall check per play: first after 11 s, then every 10 s
            // for as long as the window is visible.
            const quint32 nChain = ++mnWatchdogChain;
            QTimer::singleShot(kWatchdogFirstMs, this, [this, nChain]() {
                if (nChain == mnWatchdogChain)
                    SlotCheckNetworkOnTop();
            });
        }
    }
    // The control window is made at the first play and reused afterwards.
    if (vcpMediaPlayer) {
        vcpMediaPlayer->show();
    } else {
        vcpMediaPlayer = new CMediaPlayer(this, nullptr);
        vcpMediaPlayer->SetPlayingFileName(_currentMediaPlay);
    }
    vbShuldPlayerVisible = true;
}

void NUVPlayVideo::writeMediaFlag()
{
    // Other programs of a two-screen unit read this; nobody else may change it.
    const QFileDevice::Permissions ePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile oFile(mediaFlagPath());
    // Set before opening, so that an existing file the owner could not write becomes writable, and
    // again after closing, because a newly created file gets its permissions from the process
    // defaults.
    if (oFile.exists())
        oFile.setPermissions(ePermissions);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    oFile.write("1");
    oFile.waitForBytesWritten(kMediaFlagWaitMs);
    oFile.close();
    oFile.setPermissions(ePermissions);
}

// Ends the play and brings flags, media list and windows back to rest; it may be called when
// nothing plays. The requester stays bound, so callers that have lost it release it themselves.
void NUVPlayVideo::StopVideo()
{
    bStopMediaCalled = true;
    boolisCommandCame = false;
    // With both positions at zero, the next play's stall check does not count until a position
    // other than zero is seen.
    fLastPosition = 0.0f;
    bCurrentPlayListPoistion = 0.0f;
    writeLog(QStringLiteral("Coming to stop media. "));
    const Vlc::State eState = playerState();
    VlcMediaList *pList = _nuvMLP->currentMediaList();
    const int nCount = pList ? pList->count() : 0;
    // A play asked for a moment ago can still read as stopped: libvlc has
    // taken the new media but not begun to open it. Its media in the list
    // says it is coming, and the stop must end it too, or it plays on.
    if ((eState != Vlc::Stopped && eState != Vlc::Idle) || nCount > 0) {
        writeLog(QStringLiteral("checking if not stopped"));
        _nuvMLP->mediaPlayer()->stop();
        _nuvMLP->stop();
        // Removing entry 0 moves the rest up, so three media go by removing entry 0 three times. A
        // list left filled would play again ahead of the next play's media.
        for (int n = 0; n < nCount; ++n)
            pList->removeMedia(0);
        hide();
        if (qtStreamPlayerTimer->isVisible())
            qtStreamPlayerTimer->hide();
        if (QFile::exists(mediaFlagPath()))
            QFile::remove(mediaFlagPath());
        writeLog(QStringLiteral("media is stopped fully "));
    } else if (isVisible()) {
        // A play of an empty list shows the black window without any media
        // state: a stop must still take it down.
        hide();
        if (qtStreamPlayerTimer->isVisible())
            qtStreamPlayerTimer->hide();
        if (QFile::exists(mediaFlagPath()))
            QFile::remove(mediaFlagPath());
    }
    if (vcpMediaPlayer) {
        vcpMediaPlayer->vbHoverFlag = false;
        vcpMediaPlayer->vShwHideTimer->stop();
        if (!vcpMediaPlayer->isHidden())
            vcpMediaPlayer->hide();
    }
    // From here on eventFilter() no longer brings the controls back when the mouse moves.
    vbShuldPlayerVisible = false;
}

// Runs ahead of the relayed stateChanged signal. The StopVideo() call below can lead back here
// with the Stopped state, which merely releases memory and so does not loop.
void NUVPlayVideo::changePlayerState()
{
    const Vlc::State eState = playerState();
    // What the play's decoder and picture held goes back to the system.
    if (eState == Vlc::Stopped || eState == Vlc::Ended || eState == Vlc::Error)
        mpTrim->released();
    if (eState == Vlc::Ended) {
        writeLog(QStringLiteral("video player state") + QString::number(int(eState)));
        // With media A, B and C, the ends of A and B leave the list player to go on, and the end
        // of C stops the play and takes the window down.
        if (_nuvML->count() == 1 || _currentMediaPlay == _nuvLastMedia)
            StopVideo();
    } else if (eState == Vlc::Error) {
        writeLog(QStringLiteral("video player state") + QString::number(int(eState)));
    }
}

void NUVPlayVideo::playerMediaChanged(libvlc_media_t *_nuvCurrentM)
{
    writeLog(QStringLiteral("current media location changed playermediach"));
    // Kept because changePlayerState() compares it with the last media when a media ends.
    _currentMediaPlay = _nuvMLP->getMediaUrl(_nuvCurrentM);
    emit sMediaName(_currentMediaPlay);
}

// One tick of the stream countdown. It goes on only while the player reads as playing and the two
// positions are equal; otherwise the countdown window is hidden. When the video window is hidden
// the chain simply ends.
void NUVPlayVideo::SlotShowStreamTimer()
{
    if (!isVisible())
        return;
    if (fLastPosition == bCurrentPlayListPoistion && playerState() == Vlc::Playing) {
        uishowStreamTimeronly.lblTimerShow->setText(QStringLiteral("Starting in : ") +
                                                    QString::number(iStreamCounter));
        // Starting from 2, the ticks at 1, 2 and 3 s write 2, 1 and 0. The last one finds the
        // counter at 0 and falls through to hide the window.
        if (iStreamCounter > 0) {
            --iStreamCounter;
            const quint32 nChain = mnCountdownChain;
            QTimer::singleShot(kCountdownStepMs, this, [this, nChain]() {
                if (nChain == mnCountdownChain)
                    SlotShowStreamTimer();
            });
            return;
        }
    }
    qtStreamPlayerTimer->hide();
}

// Compares the position with the one noted at the previous check. Equal values mean that the play
// stands still, either stalled or paused. A hidden window ends the chain.
void NUVPlayVideo::SlotCheckNetworkOnTop()
{
    if (!isVisible())
        return;
    const float L = fLastPosition;
    const float P = bCurrentPlayListPoistion;
    const Vlc::State eState = playerState();
    if (L == P) {
        // A position of zero is not counted, as the play may not have begun to report progress.
        if (L != 0.0f && eState == Vlc::Playing) {
            // The counter is tested before it is raised: stalled checks one and two take it to 1
            // and 2, and the third stops the play. Moving on in between does not reset it; a new
            // file play does.
            if (iNetworkErrorCounter > 1) {
                writeLog(QStringLiteral("called stop video from network error"));
                StopVideo();
            }
            ++iNetworkErrorCounter;
        } else if (eState == Vlc::Paused && iSocketPlayer) {
            // Six significant digits hide the rounding of the float: 0.1f is sent as "0.1", not as
            // 0.100000001.
            writeToRequester(QByteArray::number(double(P), 'g', 6));
        }
    }
    fLastPosition = P;
    // The number is taken over without raising it, so the next check belongs to the same chain and
    // a newer play still cuts it off.
    const quint32 nChain = mnWatchdogChain;
    QTimer::singleShot(kWatchdogStepMs, this, [this, nChain]() {
        if (nChain == mnWatchdogChain)
            SlotCheckNetworkOnTop();
    });
}

// Clears the stop mark two seconds after a file play was accepted; boolisCommandCame is not
// touched and goes on refusing further file plays.
void NUVPlayVideo::SlotSetUpdateGateway()
{
    bStopMediaCalled = false;
}

void NUVPlayVideo::mySocketerror()
{
    // The requester went away: its play ends, and nothing more is written
    // to that connection.
    releaseRequester();
    // boolisCommandCame also covers a play that was accepted but shows no window yet.
    if (isVisible() || boolisCommandCame || isMediaPlaying())
        StopVideo();
}

void NUVPlayVideo::mySocketerror(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error);
    QTcpSocket *pSocket = qobject_cast<QTcpSocket *>(sender());
    // An error can be reported while the socket still reads as connected. The requester then stays
    // bound, and the disconnected signal releases it through the other overload. The comparison
    // keeps an older socket from releasing the current requester.
    if (pSocket && pSocket->state() != QAbstractSocket::ConnectedState && pSocket == iSocketPlayer)
        releaseRequester();
    if (isVisible())
        StopVideo();
}

void NUVPlayVideo::mySocketStateChanged(QAbstractSocket::SocketState state)
{
    writeLog(QStringLiteral("Socket state changed") + QString::number(int(state)));
}

void NUVPlayVideo::SlotRaiseMediaPlayer()
{
    raise();
}

// Everything except Idle and Stopped counts, so opening, paused, ended and failed media are
// "playing" too and keep a new file play out.
bool NUVPlayVideo::isMediaPlaying()
{
    const Vlc::State eState = playerState();
    return eState != Vlc::Idle && eState != Vlc::Stopped;
}

int NUVPlayVideo::mediaPlayerState() const
{
    return int(playerState());
}

bool NUVPlayVideo::isMediaPaused()
{
    return playerState() == Vlc::Paused;
}

// Acts in the Playing state alone, so a repeated pause changes nothing. ResumeVideo() is the
// counterpart for the Paused state.
void NUVPlayVideo::PuseVideo()
{
    if (playerState() == Vlc::Playing)
        _nuvMLP->mediaPlayer()->pause();
}

void NUVPlayVideo::ResumeVideo()
{
    if (playerState() == Vlc::Paused)
        _nuvMLP->mediaPlayer()->resume();
}

void NUVPlayVideo::NextVideo()
{
    _nuvMLP->next();
}

void NUVPlayVideo::PrevVideo()
{
    _nuvMLP->previous();
}

// libvlc gives the position as a fraction of the length, so 0.1 is a tenth of the media: six
// minutes of an hour. RewindVideo() goes back by the same step.
void NUVPlayVideo::ForwardVideo()
{
    const float fPosition = _nuvMLP->mediaPlayer()->position();
    _nuvMLP->mediaPlayer()->setPosition(fPosition + 0.1f);
}

void NUVPlayVideo::RewindVideo()
{
    const float fPosition = _nuvMLP->mediaPlayer()->position();
    _nuvMLP->mediaPlayer()->setPosition(fPosition - 0.1f);
}

void NUVPlayVideo::setVideoPosition()
{
    const int nHandle = CServerCommandsXML::sServerCommands.mcCommands.mnUserHandle;
    // For this operation the UserHandle field carries a percentage: 37 becomes 0.37. Dividing by
    // 100.0 matters, since an integer division would turn 37 into 0.
    _nuvMLP->mediaPlayer()->setPosition(float(nHandle / 100.0));
}

void NUVPlayVideo::writeLog(QString cDebugMessage)
{
    CPlayerLog::write(cDebugMessage, false);
}

// Installed on the application, so it sees the events of all its widgets. A mouse move brings the
// controls back at full opacity and restarts their hide timer; other events pass through.
bool NUVPlayVideo::eventFilter(QObject *obj, QEvent *event)
{
    Q_UNUSED(obj);
    if (event->type() != QEvent::MouseMove)
        return false;
    // The controls do not exist before the first play, and after a stop they have to stay hidden.
    if (vbShuldPlayerVisible && vcpMediaPlayer) {
        vcpMediaPlayer->vbHoverFlag = true;
        vcpMediaPlayer->vShwHideTimer->stop();
        vcpMediaPlayer->setWindowOpacity(1.0);
        vcpMediaPlayer->vnTickSeconds = 0;
        if (vcpMediaPlayer->isHidden())
            vcpMediaPlayer->show();
        vcpMediaPlayer->SlotStartTimer();
    }
    // Returning true ends the delivery: no widget of the program receives mouse moves while this
    // filter is installed, whether or not something plays.
    return true;
}
