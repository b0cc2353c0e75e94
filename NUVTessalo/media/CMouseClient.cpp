/*
 * Lets this desktop's pointer, keys and wheel control a unit over a TCP link. The Send methods
 * turn input into records, and the unit's replies bring its screen size and edge rules, from which
 * local moves are scaled into a remote position. Hooks and cursor changes are left to one shared
 * capture object, and without it those calls do nothing. Control starts on a timer and ends at the
 * unit's bottom edge, on a stalled or closed link, or through EndCapture.
 */
#include "CMouseClient.h"

#include "CMouseParser.h"
#include "CMouseRecord.h"
#include "CNUVFunc.h"
#include "CSocketWrite.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTcpSocket>

#include <cmath>
#include <memory>

CMouseClient *CMouseClient::vCMCollabLocal = nullptr;

namespace {

std::unique_ptr<CMouseCapture> s_pCapture;

const char kReplyEnd[] = "</CMD>";

} // namespace

CMouseCapture::~CMouseCapture() = default;

// Takes ownership and deletes the capture object held before. Every client shares it, so pointers
// obtained from Capture must not be kept across this call.
void CMouseClient::SetCapture(CMouseCapture *pCapture)
{
    s_pCapture.reset(pCapture);
}

CMouseCapture *CMouseClient::Capture()
{
    return s_pCapture.get();
}

bool CMouseClient::AccessibilityEnabled()
{
    return !s_pCapture || s_pCapture->accessibilityEnabled();
}

CMouseClient::CMouseClient(CNUVMaster *pMaster, QObject *)
    : QObject(nullptr)
    , mpMaster(pMaster)
{
    const QList<QScreen *> lstScreens = QGuiApplication::screens();
    mnScreens = lstScreens.size();
    if (QScreen *pPrimary = QGuiApplication::primaryScreen()) {
        mnPrimaryScreen = qMax(0, lstScreens.indexOf(pPrimary));
        const QRect cArea = pPrimary->geometry();
        mnPrimaryWidth = cArea.width();
        // QRect::right is left plus width minus 1, so a 1920 wide screen starting at 0 has its
        // centre at 959.
        mnCentreX = (cArea.left() + cArea.right()) / 2;
        mnCentreY = (cArea.top() + cArea.bottom()) / 2;
    }
    // The socket has no parent; CloseCollaborationSocket is what releases it.
    mpSocket = new QTcpSocket;
    mpParser = new CMouseParser(this);
    connect(&mcShowTimer, &QTimer::timeout, this, &CMouseClient::SlotOnInitTimer);
    connect(&mcStopTimer, &QTimer::timeout, this, &CMouseClient::SlotOnStopTimer);
    connect(mpSocket, &QTcpSocket::readyRead, this, &CMouseClient::SlotReadyRead);
    connect(mpSocket, &QTcpSocket::disconnected, this, &CMouseClient::SlotDisconnected);
    mcAckTimer.setSingleShot(true);
    mcAckTimer.setInterval(knAckStallMs);
    connect(&mcAckTimer, &QTimer::timeout, this, &CMouseClient::slotAckStalled);
    vCMCollabLocal = this;
}

CMouseClient::~CMouseClient()
{
    // The engine closes first; a client deleted otherwise still gives the
    // input back.
    CloseCollaborationSocket();
    // A newer client may have registered itself since, and its entry must stay.
    if (vCMCollabLocal == this)
        vCMCollabLocal = nullptr;
}

CMouseClient *CMouseClient::ReturnMouseClient()
{
    return vCMCollabLocal;
}

void CMouseClient::SetSelfObject(CMouseClient *pClient)
{
    vCMCollabLocal = pClient;
}

// Blocks the caller for up to knConnectWaitMs. The order is the "R" record with the name, then
// "MH", then the hooks, so input is captured only once the link stands. After
// CloseCollaborationSocket the socket is gone and this returns false.
bool CMouseClient::ConnectToServer(QString strAddress, QString strName)
{
    if (!mpSocket)
        return false;
    mpSocket->connectToHost(strAddress, snPort, QIODevice::ReadWrite);
    if (mpSocket->waitForConnected(knConnectWaitMs)) {
        // A pointer record answers a hand's move: no Nagle wait behind the
        // acknowledgement of the one before. The bytes are the same.
        mpSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        WriteDataOnSocket(GetXmlToSend(QStringLiteral("R"), strName, 1000, 0, 0));
    }
    if (mpSocket->state() != QAbstractSocket::ConnectedState) {
        CNUVFunc::WriteLog(QStringLiteral("CMCCTS"), QStringLiteral("NC ") + mpSocket->errorString());
        return false;
    }
    // The user's overlay on the unit stays hidden until control starts.
    send("MH");
    InstallHooking();
    return true;
}

void CMouseClient::SlotReadyRead()
{
    if (!mpSocket)
        return;
    // Any bytes count as an answer, even a bare acknowledgement. An unfinished reply stays in the
    // buffer for the next read.
    mcAckTimer.stop();
    mbaReceived += mpSocket->readAll();
    for (;;) {
        // Acknowledgements ("\r\n") between replies say only that the
        // server is there.
        int nStart = 0;
        while (nStart < mbaReceived.size() && (mbaReceived.at(nStart) == '\r' || mbaReceived.at(nStart) == '\n'
                                               || mbaReceived.at(nStart) == ' ' || mbaReceived.at(nStart) == '\0'))
            ++nStart;
        mbaReceived.remove(0, nStart);
        const int nEnd = mbaReceived.indexOf(kReplyEnd);
        if (nEnd < 0)
            break;
        // sizeof counts the closing NUL, so the tag adds 7 - 1 = 6 bytes: a tag found at 40 gives
        // a reply of 46.
        const int nLength = nEnd + int(sizeof(kReplyEnd)) - 1;
        const QByteArray baReply = mbaReceived.left(nLength);
        mbaReceived.remove(0, nLength);
        handleReply(baReply);
    }
    if (mbaReceived.size() > knMaxReplyBytes) {
        CNUVFunc::WriteLog(QStringLiteral("CMCSRR"), QStringLiteral("reply without end dropped"));
        mbaReceived.clear();
    }
}

// The X and Y fields of a reply hold the unit's screen size, and the keyboard field holds
// "left,top" edge numbers. Zero or more closes an edge and a negative number opens it: "-1,0"
// opens the left and closes the top. An empty field keeps the earlier edges.
void CMouseClient::handleReply(const QByteArray &baReply)
{
    QByteArray baText = baReply;
    const int nZero = baText.indexOf('\0');
    if (nZero >= 0)
        baText.truncate(nZero);
    const QString strText = QString::fromLatin1(baText);
    if (strText.trimmed().isEmpty())
        return;
    mpParser->XmlToParse(strText);
    const CMouseParser::EventInfo &oInfo = mpParser->eventInfo;
    const QString strEdges = oInfo.mcsKEYBOARDEVENT.trimmed();
    if (!strEdges.isEmpty()) {
        const QStringList lstEdges = strEdges.split(QLatin1Char(','));
        mnLeftEdge = lstEdges.value(0).trimmed().toInt();
        // One number alone names no top edge: that edge stays closed.
        mnTopEdge = lstEdges.size() > 1 ? lstEdges.value(1).trimmed().toInt() : 0;
    }
    mnRemoteWidth = oInfo.mcstrX.trimmed().toInt();
    mnRemoteHeight = oInfo.mcstrY.trimmed().toInt();
    CalculateRatio();
}

// Gives remote pixels per local pixel: a remote width of 1920 on a local 1280 gives 1.5, so a move
// of 10 becomes 15. The screen is looked up each time because the list can change.
void CMouseClient::CalculateRatio()
{
    const QList<QScreen *> lstScreens = QGuiApplication::screens();
    QScreen *pScreen = lstScreens.value(mnPrimaryScreen, QGuiApplication::primaryScreen());
    if (!pScreen)
        return;
    const QRect cArea = pScreen->geometry();
    if (cArea.width() > 0)
        mdRatioX = double(mnRemoteWidth) / double(cArea.width());
    if (cArea.height() > 0)
        mdRatioY = double(mnRemoteHeight) / double(cArea.height());
}

QPoint CMouseClient::CalculateDiffPoint(QPoint a, QPoint b)
{
    return QPoint(a.x() - b.x(), a.y() - b.y());
}

void CMouseClient::SlotDisconnected()
{
    if (mbActive)
        CloseCollaborationSocket();
}

void CMouseClient::CloseCollaborationSocket()
{
    mcAckTimer.stop();
    if (mpSocket) {
        // Both signals are cut before close, which would otherwise emit disconnected and enter
        // this method again through SlotDisconnected.
        disconnect(mpSocket, &QTcpSocket::readyRead, this, &CMouseClient::SlotReadyRead);
        disconnect(mpSocket, &QTcpSocket::disconnected, this, &CMouseClient::SlotDisconnected);
        mpSocket->close();
        // This may run inside the socket's own disconnected signal.
        mpSocket->deleteLater();
        mpSocket = nullptr;
    }
    UninstallHooking();
    if (mbActive) {
        setActive(false);
        ShowHideMouse();
        mcPreviousPoint = QPoint();
        mdRemoteX = 0;
        mdRemoteY = 0;
    }
}

void CMouseClient::StartCollaboration()
{
    send("MS");
    setActive(true);
    if (s_pCapture)
        s_pCapture->StartCollaboration(this);
}

// Sends nothing to the unit, so a caller that wants the overlay hidden sends "MH" first, as
// EndCapture does.
void CMouseClient::StopCollaboration()
{
    setActive(false);
    ShowHideMouse();
    mcPreviousPoint = QPoint();
    mdRemoteX = 0;
    mdRemoteY = 0;
}

// The timers stop first, so a pending start cannot take control after the hooks are gone. The
// socket stays open.
void CMouseClient::EndCapture()
{
    mcShowTimer.stop();
    mcStopTimer.stop();
    UninstallHooking();
    if (mbActive) {
        // As at a hand-back: the user's overlay on the unit hides again.
        send("MH");
        StopCollaboration();
    }
}

void CMouseClient::SlotOnInitTimer()
{
    mcShowTimer.stop();
    StartCollaboration();
}

// Finishes the hand-back that SendMouseMessage began at the bottom edge; by then the client is
// normally inactive already.
void CMouseClient::SlotOnStopTimer()
{
    mcStopTimer.stop();
    send("MH");
    mdRemoteX = 0;
    mdRemoteY = 0;
    mcPreviousPoint = QPoint();
    setActive(false);
    ShowHideMouse();
}

void CMouseClient::slotAckStalled()
{
    if (!mbActive)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CMCAS"), QStringLiteral("the pointer server stopped answering; control ends"));
    // The cursor comes back at the top edge under the remote pointer.
    mnReturnX = mdRatioX != 0 ? int(mdRemoteX / mdRatioX) : 0;
    // The return point must be set before StopCollaboration, which clears the remote position it
    // is derived from.
    mnReturnY = 0;
    StopCollaboration();
}

void CMouseClient::setActive(bool bActive)
{
    if (mbActive == bActive)
        return;
    mbActive = bActive;
    emit activeChanged(bActive);
}

// The position is kept as a double, so fractions of scaled moves add up. With ratio 1.5 and height
// 1080, a move of 10 down from 1070 gives 1085 and ends control; a remote x of 960 then returns at
// local 640.
void CMouseClient::SendMouseMessage(QPoint cDelta)
{
    const double sx = cDelta.x() * mdRatioX;
    const double sy = cDelta.y() * mdRatioY;
    const double nx = mdRemoteX + sx;
    const double ny = mdRemoteY + sy;
    mdRemoteX = nx;
    mdRemoteY = ny;
    if (std::ceil(ny) >= mnRemoteHeight) {
        // Down past the unit's bottom edge: control comes back here, at the
        // top of this screen under the point where the pointer left.
        mnReturnX = mdRatioX != 0 ? int(nx / mdRatioX) : 0;
        mnReturnY = mdRatioY != 0 ? int((mnRemoteHeight - ny) / mdRatioY) : 0;
        mdRemoteX = 0;
        mdRemoteY = 0;
        mcPreviousPoint = QPoint();
        setActive(false);
        mcStopTimer.start();
        return;
    }
    // At a closed left edge x goes back to its old value while a valid y is kept. Nothing is sent,
    // so the next accepted move carries that y.
    if (nx < 0 && mnLeftEdge >= 0) {
        mdRemoteX = nx - sx;
        if (ny < 0)
            mdRemoteY = ny - sy;
        return;
    }
    if (ny < 0 && mnTopEdge >= 0) {
        mdRemoteY = ny - sy;
        return;
    }
    if (nx > mnRemoteWidth) {
        mdRemoteX = mnRemoteWidth;
        return;
    }
    send("M", 0, nx, ny);
}

// The first left press after a right press sends "T" instead of "MD". Releasing a button does not
// clear the flag; only this press does.
void CMouseClient::SendLeftMouseDownMsg()
{
    if (mbRightPressed) {
        mbRightPressed = false;
        send("T");
        return;
    }
    send("MD");
}

void CMouseClient::SendRightMouseDownMsg()
{
    mbRightPressed = true;
    send("MR");
}

void CMouseClient::SendMouseUpMsg()
{
    send("MRR");
}

void CMouseClient::SendKeyPressMessage(int nKey)
{
    send("KD", nKey);
}

void CMouseClient::SendKeyUpMessage(int nKey)
{
    send("KU", nKey);
}

void CMouseClient::SendScrollMsg(int nAmount)
{
    send("W", nAmount);
}

void CMouseClient::send(const char *pcType, int nKey, double x, double y)
{
    WriteDataOnSocket(GetXmlToSend(QLatin1String(pcType), QString(), nKey, x, y));
}

// The pointer record (see CMouseRecord.h).
QString CMouseClient::GetXmlToSend(QString strType, QString strName, int nKey, double x, double y)
{
    return MouseRecord::serialize(strType, strName, nKey, x, y);
}

// Without a connection the record is dropped silently. The stall timer is not restarted while it
// runs, so it counts from the first unanswered record; otherwise steady movement would keep
// pushing the deadline away.
void CMouseClient::WriteDataOnSocket(QString strRecord)
{
    if (!mpSocket || mpSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // Out now, not on the event loop's next turn (after whatever else the
    // turn that captured the move still does).
    CSocketWrite::writeNow(mpSocket, strRecord.toUtf8());
    // Every record is acknowledged; a server that answers nothing for a
    // while must not keep this desktop's input.
    if (!mcAckTimer.isActive())
        mcAckTimer.start();
}

double CMouseClient::getScrollSpeed()
{
    return s_pCapture ? s_pCapture->getScrollSpeed(this) : 0.0;
}

// Speed 0, also the value without a capture object, gives factor 1; speed 1 gives 10 and -1 gives
// 0.1.
double CMouseClient::getScrollSpeedFactor()
{
    return std::pow(10.0, getScrollSpeed());
}

void CMouseClient::InstallHooking()
{
    if (s_pCapture)
        s_pCapture->InstallHooking(this);
}

// Can run more than once for one client, since both closing the socket and the destructor lead
// here, so the capture object must accept repeated calls.
void CMouseClient::UninstallHooking()
{
    if (s_pCapture)
        s_pCapture->UninstallHooking(this);
}

void CMouseClient::SetCursorPosition(int x, int y)
{
    if (s_pCapture)
        s_pCapture->SetCursorPosition(this, x, y);
}

void CMouseClient::ShowHideMouse()
{
    if (s_pCapture)
        s_pCapture->ShowHideMouse(this);
}

void CMouseClient::loadKeyTable()
{
    if (s_pCapture)
        s_pCapture->loadKeyTable(this);
}
