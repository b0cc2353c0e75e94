/*
 * Runs the viewer on the GUI thread and ties sockets, players and tiles together. A presenter's
 * socket, accepted in onPresenter or dialled in dialOut, becomes a CPresenterConnection whose
 * started and closed signals add and remove a Picture in mhPresentations. The capture input uses
 * the same Picture pair, or a window of its own, and is switched by commands from the link. Both
 * ways end a tile picture through dropPicture, which stops the player before its tile goes.
 * start() has to succeed before presenters or the link are served; connectOut needs no listening
 * port.
 */
#include "CViewer.h"

#include "CConnectionLimit.h"
#include "CHeapTrim.h"
#include "CPresenterConnection.h"
#include "CUnitConfig.h"
#include "CViewerLink.h"
#include "CViewerWindow.h"
#include "CVlcVideo.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QScreen>
#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// Flushes after each line because stdout is fully buffered when it goes to a pipe or a file, and
// the messages of a running viewer would sit in the buffer.
void say(const QString &strText)
{
    std::fprintf(stdout, "NUVViewer: %s\n", qPrintable(strText));
    std::fflush(stdout);
}

void complain(const QString &strText)
{
    std::fprintf(stderr, "NUVViewer: %s\n", qPrintable(strText));
    std::fflush(stderr);
}

const char kRunning[] = "running.txt";
const char kRunningPip[] = "runningpip.txt";

// The presence of the file is the flag: off removes it instead of writing another value, and
// removing one that is not there does no harm. A file that cannot be opened for writing is passed
// over without a message.
void setFlag(const char *pName, bool bOn)
{
    const QString strPath = CUnitConfig::configFile(QLatin1String(pName));
    if (!bOn) {
        QFile::remove(strPath);
        return;
    }
    QFile oFile(strPath);
    if (oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        oFile.write("1");
}

} // namespace

CViewer::CViewer(QObject *pParent)
    : QObject(pParent), mpLink(new CViewerLinkServer(this)), mpWindow(new CViewerWindow),
      mpTrim(new CHeapTrim(this))
{
    // The defaults handed over are 256 connections in total, 8 for one address and 5 for the first
    // record.
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxConnections;
    oLimits.nPerAddress = DefaultMaxConnectionsPerAddress;
    oLimits.nFirstRecordS = DefaultFirstRecordS;
    mpLimit = new CConnectionLimit(QStringLiteral("NUVViewer"), QStringLiteral("viewer/"), oLimits, this);
    mpLimit->watch(&mcStreams);
    connect(&mcStreams, &QTcpServer::newConnection, this, &CViewer::onPresenter);
    connect(mpLink, &CViewerLinkServer::command, this, &CViewer::onLinkCommand);
    // Nothing is shown at start: flags left by a viewer that was killed
    // would tell the client a capture input is on.
    setFlag(kRunning, false);
    setFlag(kRunningPip, false);
}

// The players stop before mpWindow is deleted, because they draw into its tiles by raw window id.
// dropPicture empties each hash entry but does not erase it, so the loop's iterator stays valid.
// The window has no parent and has to be deleted here.
CViewer::~CViewer()
{
    for (auto it = mhPresentations.begin(); it != mhPresentations.end(); ++it)
        dropPicture(it.value());
    stopCapture();
    delete mpWindow;
}

bool CViewer::start(quint16 nStreamPort, quint16 nLinkPort)
{
    if (!mcStreams.listen(QHostAddress::Any, nStreamPort)) {
        complain(QStringLiteral("cannot listen for presentations on port %1: %2").arg(nStreamPort).arg(mcStreams.errorString()));
        return false;
    }
    // Without a link port mbLinked stays false, so presenterAllowed lets everyone present. A
    // libvlc that does not start is only reported: start() still returns true, and each later
    // presentation is closed when playStream returns false.
    if (nLinkPort == 0) {
        if (!CVlcVideo::instance())
            complain(QStringLiteral("libvlc does not start: presentations cannot be shown"));
        say(QStringLiteral("listening for presentations on port %1").arg(nStreamPort));
        return true;
    }
    if (!mpLink->listen(QHostAddress::LocalHost, nLinkPort)) {
        complain(QStringLiteral("cannot listen for the viewer link on 127.0.0.1:%1: %2").arg(nLinkPort).arg(mpLink->errorString()));
        return false;
    }
    // Set only once both ports are open. From here on a presentation from another program needs
    // its address in mlstPresenters, which is empty until the first Presenters command, so until
    // then only the unit's own programs get in.
    mbLinked = true;
    // Done before the first tile, since changing the window flags hides a window that is already
    // shown.
    mpWindow->keepUnderStayOnTop();
    if (!CVlcVideo::instance())
        complain(QStringLiteral("libvlc does not start: presentations cannot be shown"));
    say(QStringLiteral("listening for presentations on port %1 and for the viewer link on 127.0.0.1:%2")
            .arg(nStreamPort).arg(nLinkPort));
    return true;
}

void CViewer::connectOut(const QString &strHost, quint16 nPort)
{
    mstrOutHost = strHost;
    mnOutPort = nPort;
    if (!CVlcVideo::instance())
        complain(QStringLiteral("libvlc does not start: the stream cannot be shown"));
    dialOut();
}

// Makes one attempt and arranges the next itself: a socket error or a close before the stream
// began calls this again after 1000 ms, each time with a new socket.
void CViewer::dialOut()
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    connect(pSocket, &QTcpSocket::connected, this, [this, pSocket]() {
        say(QStringLiteral("connected to %1:%2").arg(mstrOutHost).arg(mnOutPort));
        CPresenterConnection *pConnection = new CPresenterConnection(pSocket, this);
        // Shared by the two lambdas below, which outlive this one. Slots run in the order they
        // were connected, so the flag is set before onPresentationStarted, and a close made in
        // there already counts as the end of a started stream. Likewise onPresentationClosed drops
        // the picture before the lambda below decides between exit and retry.
        auto pStarted = std::make_shared<bool>(false);
        connect(pConnection, &CPresenterConnection::started, this, [pStarted] { *pStarted = true; });
        connect(pConnection, &CPresenterConnection::started, this, &CViewer::onPresentationStarted);
        connect(pConnection, &CPresenterConnection::closed, this, &CViewer::onPresentationClosed);
        // The unit's stream is all this viewer shows: it ends with it. A unit
        // that closes before its stream began has not admitted this viewer
        // yet (it does once the client has told it our address): ask again.
        connect(pConnection, &CPresenterConnection::closed, this, [this, pStarted] {
            if (*pStarted) {
                // Leaves from the event loop, after the handlers of the closed signal have
                // returned.
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
                return;
            }
            QTimer::singleShot(ReconnectMs, this, &CViewer::dialOut);
        });
    });
    connect(pSocket, &QAbstractSocket::errorOccurred, this, [this, pSocket](QAbstractSocket::SocketError) {
        if (pSocket->parent() != this)
            return;   // a connection that came up belongs to its presentation now
        pSocket->deleteLater();
        QTimer::singleShot(ReconnectMs, this, &CViewer::dialOut);
    });
    pSocket->connectToHost(mstrOutHost, mnOutPort);
}

void CViewer::onPresenter()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied each
    // time.
    while (mcStreams.hasPendingConnections()) {
        QTcpSocket *pSocket = mcStreams.nextPendingConnection();
        if (!mpLimit->admit(pSocket))
            continue;
        CPresenterConnection *pConnection = new CPresenterConnection(pSocket, this);
        // Connected ahead of onPresentationStarted so that the limit hears of the start before
        // that slot may refuse and close the connection.
        connect(pConnection, &CPresenterConnection::started, this,
                [this](CPresenterConnection *pStarted) { mpLimit->inUse(pStarted->socket()); });
        connect(pConnection, &CPresenterConnection::started, this, &CViewer::onPresentationStarted);
        connect(pConnection, &CPresenterConnection::closed, this, &CViewer::onPresentationClosed);
    }
}

// Only prepares the pair: addTile brings the window up, but nothing plays until the caller passes
// the tile's window id to playStream or playLocation.
CViewer::Picture CViewer::showPicture()
{
    Picture oPicture;
    oPicture.pTile = mpWindow->addTile();
    oPicture.pVideo = new CVlcVideo(this);
    return oPicture;
}

// Stops the player first, as it draws into the tile's native window until stop() returns. The
// caller's Picture is emptied, so a second call finds null pointers and touches neither a player
// nor a tile.
void CViewer::dropPicture(Picture &oPicture)
{
    if (oPicture.pVideo) {
        oPicture.pVideo->stop();
        oPicture.pVideo->deleteLater();
    }
    if (oPicture.pTile)
        mpWindow->removeTile(oPicture.pTile);
    oPicture = Picture();
    // The decoder's pictures and threads are gone: give their memory back.
    mpTrim->released();
}

// The match is on the exact text of the address, which is why the Presenters command stores one
// spelling for each. It is asked only when a presentation starts.
bool CViewer::presenterAllowed(const CPresenterConnection *pConnection) const
{
    if (!mbLinked || pConnection->fromOwnProgram())
        return true;
    return mlstPresenters.contains(pConnection->peer());
}

void CViewer::onPresentationStarted(CPresenterConnection *pConnection)
{
    const QString strWho = pConnection->user() + QStringLiteral(" from ") + pConnection->peer();
    if (!presenterAllowed(pConnection)) {
        complain(QStringLiteral("presentation from %1 refused: the room unit has not let that address present")
                     .arg(pConnection->peer()));
        pConnection->close();
        return;
    }
    // The full-size capture input takes a tile too: with it and three presentations on screen the
    // count is 4 and the next presentation is refused. Picture-in-picture has its own window and
    // does not count.
    if (mpWindow->tileCount() >= CViewerWindow::MaxTiles) {
        complain(QStringLiteral("presentation of %1 refused: the display shows %2 pictures already")
                     .arg(strWho).arg(int(CViewerWindow::MaxTiles)));
        pConnection->close();
        return;
    }
    say(QStringLiteral("presentation of %1 started").arg(strWho));
    Picture oPicture = showPicture();
    // Entered before playing, so that when playStream fails and the connection closes,
    // onPresentationClosed finds the entry and takes the tile away again.
    mhPresentations.insert(pConnection, oPicture);
    // libvlc reports every change of its video outputs; tell the first.
    auto pShown = std::make_shared<QMetaObject::Connection>();
    *pShown = connect(oPicture.pVideo, &CVlcVideo::pictureShown, this, [strWho, pShown]() {
        // The handle lives in a shared pointer because connect() returns it only after the lambda
        // that needs it has been made.
        QObject::disconnect(*pShown);
        say(QStringLiteral("showing %1").arg(strWho));
    });
    // With pConnection as the context the lambda is disconnected when the connection is destroyed,
    // so a late failure cannot reach a dead pointer.
    connect(oPicture.pVideo, &CVlcVideo::failed, pConnection, [pConnection, strWho]() {
        complain(QStringLiteral("the presentation of %1 cannot be played").arg(strWho));
        pConnection->close();
    });
    if (!oPicture.pVideo->playStream(pConnection->buffer(), quint32(oPicture.pTile->winId()))) {
        complain(QStringLiteral("the presentation of %1 cannot be played").arg(strWho));
        pConnection->close();
    }
}

// Also reached by connections that were refused or never started; they have no entry and are only
// deleted. The deletion is deferred because the connection is still emitting the signal that led
// here.
void CViewer::onPresentationClosed(CPresenterConnection *pConnection)
{
    auto it = mhPresentations.find(pConnection);
    if (it != mhPresentations.end()) {
        say(QStringLiteral("presentation of %1 from %2 ended").arg(pConnection->user(), pConnection->peer()));
        dropPicture(it.value());
        mhPresentations.erase(it);
    }
    pConnection->deleteLater();
}

// Expects the requested form not to be running, since its pointers are overwritten; onLinkCommand
// checks that before each call. A missing device returns false before any window, player or flag
// is touched.
bool CViewer::startCapture(bool bPip)
{
    const QString strDevice = CUnitConfig::stringValue(QStringLiteral("viewer/capture_device"), QStringLiteral("/dev/video0"));
    if (!QFileInfo::exists(strDevice)) {
        complain(QStringLiteral("capture input 1 is not present (no %1)").arg(strDevice));
        return false;
    }
    const QString strLocation = QStringLiteral("v4l2://") + strDevice;
    if (bPip) {
        mpPipWindow = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        mpPipWindow->setAttribute(Qt::WA_NativeWindow);
        QRect oArea(0, 0, 1920, 1080);
        if (QScreen *pScreen = QGuiApplication::primaryScreen())
            oArea = pScreen->geometry();
        const QSize oSize(oArea.width() / 4, oArea.height() / 4);
        // A quarter of the screen's width and height, near the bottom right corner. On 1920 x 1080
        // the size is 480 x 270; QRect's right() is 1919 and bottom() 1079, so the window starts
        // at 1419, 789.
        mpPipWindow->setGeometry(oArea.right() - oSize.width() - 20, oArea.bottom() - oSize.height() - 20,
                                 oSize.width(), oSize.height());
        mpPipWindow->show();
        mpPipVideo = new CVlcVideo(this);
        mpPipVideo->playLocation(strLocation, quint32(mpPipWindow->winId()));
        setFlag(kRunningPip, true);
        say(QStringLiteral("capture input 1 shown as picture-in-picture"));
        return true;
    }
    mcCapture = showPicture();
    mcCapture.pVideo->playLocation(strLocation, quint32(mcCapture.pTile->winId()));
    setFlag(kRunning, true);
    say(QStringLiteral("capture input 1 shown"));
    return true;
}

// Ends both forms of the capture input and skips one that is not running, so the destructor can
// call it in any state.
void CViewer::stopCapture()
{
    if (mcCapture.pVideo) {
        dropPicture(mcCapture);
        setFlag(kRunning, false);
        say(QStringLiteral("capture input 1 stopped"));
    }
    if (mpPipVideo) {
        // The player has to let go of the X window before the widget that owns it is deleted.
        mpPipVideo->stop();
        delete mpPipVideo;
        mpPipVideo = nullptr;
        delete mpPipWindow;
        mpPipWindow = nullptr;
        setFlag(kRunningPip, false);
        say(QStringLiteral("picture-in-picture stopped"));
    }
}

void CViewer::onLinkCommand(CViewerLinkConnection *pFrom, int nCode, const QString &strText)
{
    switch (nCode) {
    case CViewerLinkConnection::CaptureCard:
        // A toggle: "27" answers both a stop and a start that failed for want of the device, "26"
        // a start.
        if (mcCapture.pVideo) {
            stopCapture();
            pFrom->answer("27");
        } else {
            pFrom->answer(startCapture(false) ? "26" : "27");
        }
        break;
    case CViewerLinkConnection::PipMode:
        if (mpPipVideo)
            stopCapture();
        else
            startCapture(true);
        break;
    case CViewerLinkConnection::PostMessage:
        say(QStringLiteral("notice for %1").arg(strText));
        mpWindow->showNotice(tr("%1 asks for the full screen").arg(strText), NoticeSeconds);
        break;
    case CViewerLinkConnection::StopOne:
    case CViewerLinkConnection::StopTwo:
        // Both codes do the same, and an answer goes out only when a picture was in fact stopped.
        if (mcCapture.pVideo) {
            dropPicture(mcCapture);
            setFlag(kRunning, false);
            say(QStringLiteral("capture input 1 stopped"));
            pFrom->answer("27");
        }
        break;
    case CViewerLinkConnection::LoggedIn:
        say(QStringLiteral("the room unit's client logged in"));
        break;
    case CViewerLinkConnection::Presenters: {
        // Each command replaces the whole list, and an empty text leaves nobody on it.
        // Presentations already on screen go on, because the list is read only when one starts.
        QStringList lstAddresses;
        for (const QString &strWord : strText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QHostAddress oAddress(strWord);
            if (oAddress.isNull())
                continue;
            // An IPv6 address that maps an IPv4 one also converts, so both spellings are stored in
            // the dotted form. Words that are no address were skipped above.
            bool bIpv4 = false;
            const quint32 nIpv4 = oAddress.toIPv4Address(&bIpv4);
            lstAddresses << (bIpv4 ? QHostAddress(nIpv4).toString() : oAddress.toString());
        }
        mlstPresenters = lstAddresses;
        say(QStringLiteral("presenters allowed: %1")
                .arg(lstAddresses.isEmpty() ? QStringLiteral("none") : lstAddresses.join(QLatin1Char(' '))));
        break;
    }
    case CViewerLinkConnection::CloseUser: {
        int nClosed = 0;
        // keys() returns a copy, which the loop needs because closing a connection leads to
        // onPresentationClosed, and that erases from the hash.
        const QList<CPresenterConnection *> lstConnections = mhPresentations.keys();
        for (CPresenterConnection *pConnection : lstConnections) {
            if (pConnection->user() == strText) {
                pConnection->close();
                ++nClosed;
            }
        }
        say(QStringLiteral("closed %1 presentation(s) of %2").arg(nClosed).arg(strText));
        break;
    }
    default:
        // The link reports unknown codes itself, once per run.
        break;
    }
}
