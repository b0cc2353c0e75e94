/*
 * Carries mouse, touch and key input from this computer to the pointer server and scales it to the
 * remote desktop. ConnectToServer must succeed first: it makes the socket, the parser, the key map
 * and, once, the touch area. SendHandShakeCommand then goes out, and slotreadyRead passes the
 * parsed reply to CalculateRatio, without which movement has a scale of zero. Pointer input enters
 * through CWidgetMouseMove::event, keys through the pad's own key handlers, and both leave through
 * WriteDataOnSocket. DisconnectFrmServer takes down the link but keeps the touch area and its
 * remote position for a later connection.
 */
#include "CMousePadWidget.h"

#include "CMainWindow.h"
#include "CMouseParser.h"
#include "CMouseRecord.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// The wait blocks the calling thread, so an unreachable server holds up the user interface for as
// long as this.
const int snConnectWaitMs = 2000;
const int snMoveReadyMs = 300;

} // namespace

// The main window builds the pad under this panel name.
void CMousePadWidget::RegisterPanel()
{
    // The factory receives the area first and the window second, the reverse of the constructor's
    // order. The cast gives the lambda the plain QWidget pointer as its return type.
    CMainWindow::RegisterDefaultSidePanel(QStringLiteral("MousePad"), [](QWidget *pArea, CMainWindow *pWindow) {
        return static_cast<QWidget *>(new CMousePadWidget(pWindow, pArea));
    });
}

CMousePadWidget::CMousePadWidget(CMainWindow *pMainWindow, QWidget *pParent)
    : QWidget(nullptr)
    , mpMainWindow(pMainWindow)
{
    setupUi(this);
    setObjectName(QStringLiteral("CMousePadWidget"));
    resize(544, 514);
    const QString strBlue = QStringLiteral("background-color: rgb(27, 147, 218);");
    mWidgetMuseMove->setStyleSheet(strBlue);
    mbtnRightClick->setStyleSheet(strBlue);
    mbtnLeftClick->setStyleSheet(strBlue);
    // setParent resets the window flags, so the flags have to be set after it.
    setParent(pParent);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setWindowTitle(tr("MOUSEPAD"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    // The form's own area and buttons stay out of sight; the touch area made in ConnectToServer
    // brings its own bars.
    mWidgetMuseMove->hide();
    mbtnRightClick->hide();
    mbtnLeftClick->hide();
}

CMousePadWidget::~CMousePadWidget()
{
    // Releasing the move lock writes to the main window through a plain pointer, so the window
    // must still exist here. The touch area does too, as child widgets are deleted later, in the
    // QWidget destructor.
    DisconnectFrmServer();
}

bool CMousePadWidget::ConnectToServer(QString strAddress)
{
    // A second call replaces the link. Without this the old socket and parser would be lost and
    // the button connections below would be doubled.
    if (mpSocket)
        DisconnectFrmServer();
    mpParser = new CMouseParser(this);
    mpSocket = new QTcpSocket;
    mpSocket->connectToHost(strAddress, snPort, QIODevice::ReadWrite);
    // On failure both pointers go back to null, the state the other methods take as "no link". The
    // signals are connected after this point, so a failed attempt cannot reach slotdisconnected
    // and close the pad.
    if (!mpSocket->waitForConnected(snConnectWaitMs)) {
        delete mpSocket;
        mpSocket = nullptr;
        delete mpParser;
        mpParser = nullptr;
        return false;
    }
    connect(mpSocket, SIGNAL(readyRead()), this, SLOT(slotreadyRead()));
    connect(mpSocket, SIGNAL(disconnected()), this, SLOT(slotdisconnected()));
    SetKeyValueMap();
    // Made on the first successful connection and reused afterwards; just the button connections
    // below are renewed each time.
    if (!mpMouseMove)
        mpMouseMove = new CWidgetMouseMove(this, this);
    connect(mbtnLeftClick, SIGNAL(pressed()), mpMouseMove, SLOT(SlotLeftClickBtnPressed()));
    connect(mbtnLeftClick, SIGNAL(released()), mpMouseMove, SLOT(SlotLeftClickBtnReleased()));
    connect(mbtnRightClick, SIGNAL(pressed()), mpMouseMove, SLOT(SlotRightClickBtn()));
    connect(mbtnRightClick, SIGNAL(released()), mpMouseMove, SLOT(SlotRightClickBtn()));
    return true;
}

void CMousePadWidget::SendHandShakeCommand(QString strName)
{
    // The answer arrives later in slotreadyRead; nothing here waits for it.
    WriteDataOnSocket(GetXmlToSend(QStringLiteral("R"), strName, 1000, 0, 0));
}

void CMousePadWidget::DisconnectFrmServer()
{
    if (mpSocket) {
        // The signals are cut before close(), which can itself report the disconnection. Otherwise
        // a deliberate disconnect would also ask the main window to close the pad.
        disconnect(mpSocket, SIGNAL(readyRead()), this, SLOT(slotreadyRead()));
        disconnect(mpSocket, SIGNAL(disconnected()), this, SLOT(slotdisconnected()));
        mpSocket->close();
        // This may run while the socket reports its own disconnection.
        mpSocket->deleteLater();
        mpSocket = nullptr;
    }
    if (mpMouseMove) {
        // The null signal and slot remove whatever connects the button to the touch area, so the
        // next ConnectToServer does not make one press send two records.
        disconnect(mbtnLeftClick, nullptr, mpMouseMove, nullptr);
        disconnect(mbtnRightClick, nullptr, mpMouseMove, nullptr);
    }
    delete mpParser;
    mpParser = nullptr;
    // The link may end in the middle of a touch, whose end would otherwise be what frees the
    // window.
    SetMoveLock(false);
}

void CMousePadWidget::SetMoveLock(bool bLock)
{
    if (mpMainWindow)
        mpMainWindow->mbMoveLock = bLock;
}

// The pointer record (see CMouseRecord.h).
QString CMousePadWidget::GetXmlToSend(QString strType, QString strName, int nKey, double x, double y)
{
    return MouseRecord::serialize(strType, strName, nKey, x, y);
}

void CMousePadWidget::WriteDataOnSocket(QString strRecord)
{
    // Without a connected socket the record is dropped silently, so input handlers may send
    // without checking the link first.
    if (mpSocket && mpSocket->state() == QAbstractSocket::ConnectedState)
        mpSocket->write(strRecord.toUtf8());
}

void CMousePadWidget::slotreadyRead()
{
    if (!mpSocket || !mpParser)
        return;
    QByteArray baData = mpSocket->readAll();
    // Text ends at the first zero byte; whatever follows it in the same read is discarded.
    const int nZero = baData.indexOf('\0');
    if (nZero >= 0)
        baData.truncate(nZero);
    // Acknowledgements hold no element and leave the fields as they were.
    mpParser->XmlToParse(QString::fromLatin1(baData));
    // The reply's X and Y fields hold the desktop's width and height, and its key field the left
    // and top edges. This runs after each read, and after a bare acknowledgement it merely sets
    // the same values again.
    if (mpMouseMove)
        mpMouseMove->CalculateRatio(mpParser->eventInfo.mcstrX.toFloat(), mpParser->eventInfo.mcstrY.toFloat(),
                                    mpParser->eventInfo.mcsKEYBOARDEVENT.trimmed());
}

void CMousePadWidget::slotdisconnected()
{
    // The main window deletes the pad; not from inside the socket's signal.
    QPointer<CMainWindow> pWindow = mpMainWindow;
    // The call is queued for the event loop, and the guarded pointer becomes null if the window
    // goes away before it runs.
    QTimer::singleShot(0, pWindow.data(), [pWindow] {
        if (pWindow)
            pWindow->CloseMousePadWidget(1);
    });
}

void CMousePadWidget::SendKeyPressMessage(int nCode)
{
    WriteDataOnSocket(GetXmlToSend(QStringLiteral("KD"), QString(), nCode, 0, 0));
}

void CMousePadWidget::SendKeyUpMessage(int nCode)
{
    WriteDataOnSocket(GetXmlToSend(QStringLiteral("KU"), QString(), nCode, 0, 0));
}

int CMousePadWidget::WireKeyCode(int nQtKey) const
{
    // Letters have no entry and go out as Qt numbers them: Key_A is sent as 65, while Key_Comma is
    // sent as -1018.
    return mmapKeyValue.value(nQtKey, nQtKey);
}

void CMousePadWidget::keyPressEvent(QKeyEvent *pEvent)
{
    // The touch area holds the focus, but its default key handling ignores the event, which then
    // moves up to the pad. Auto-repeat is not filtered, so a held key goes on sending records.
    SendKeyPressMessage(WireKeyCode(pEvent->key()));
}

void CMousePadWidget::keyReleaseEvent(QKeyEvent *pEvent)
{
    SendKeyUpMessage(WireKeyCode(pEvent->key()));
}

bool CMousePadWidget::focusNextPrevChild(bool)
{
    // The focused touch area passes this question to its parent, which is the pad. Answering false
    // makes Qt deliver Tab as an ordinary key press, so it reaches keyPressEvent.
    return false;
}

// Punctuation keys send one code for the plain and the shifted character;
// shifted digits send the digit.
void CMousePadWidget::SetKeyValueMap()
{
    mmapKeyValue.clear();
    // Qt reports a shifted character as a key of its own, such as Key_Question for Shift and
    // slash, so both need an entry. The pairs follow the US keyboard layout. Shift also goes out
    // as its own record, -1002.
    const struct
    {
        int nKey;
        int nCode;
    } aPairs[] = {
        {Qt::Key_Tab, -1000},         {Qt::Key_Shift, -1002},       {Qt::Key_CapsLock, -1003},
        {Qt::Key_Meta, -1005},        {Qt::Key_Control, -1011},     {Qt::Key_Alt, -1006},
        {Qt::Key_Return, -1007},      {Qt::Key_Delete, -1008},      {Qt::Key_Backspace, -1009},
        {Qt::Key_Escape, -1013},      {Qt::Key_Up, -1014},          {Qt::Key_Down, -1015},
        {Qt::Key_Left, -1016},        {Qt::Key_Right, -1017},
        {Qt::Key_Comma, -1018},       {Qt::Key_Less, -1018},        {Qt::Key_Minus, -1019},
        {Qt::Key_Underscore, -1019},  {Qt::Key_Period, -1020},      {Qt::Key_Greater, -1020},
        {Qt::Key_Slash, -1021},       {Qt::Key_Question, -1021},    {Qt::Key_Semicolon, -1022},
        {Qt::Key_Colon, -1022},       {Qt::Key_Equal, -1023},       {Qt::Key_Plus, -1023},
        {Qt::Key_BracketLeft, -1024}, {Qt::Key_BraceLeft, -1024},   {Qt::Key_Backslash, -1025},
        {Qt::Key_Bar, -1025},         {Qt::Key_BracketRight, -1026}, {Qt::Key_BraceRight, -1026},
        {Qt::Key_Apostrophe, -1027},  {Qt::Key_QuoteDbl, -1027},    {Qt::Key_AsciiTilde, -1028},
        {Qt::Key_QuoteLeft, -1028},
        {Qt::Key_0, 48}, {Qt::Key_ParenRight, 48},  {Qt::Key_1, 49}, {Qt::Key_Exclam, 49},
        {Qt::Key_2, 50}, {Qt::Key_At, 50},          {Qt::Key_3, 51}, {Qt::Key_NumberSign, 51},
        {Qt::Key_4, 52}, {Qt::Key_Dollar, 52},      {Qt::Key_5, 53}, {Qt::Key_Percent, 53},
        {Qt::Key_6, 54}, {Qt::Key_AsciiCircum, 54}, {Qt::Key_7, 55}, {Qt::Key_Ampersand, 55},
        {Qt::Key_8, 56}, {Qt::Key_Asterisk, 56},    {Qt::Key_9, 57}, {Qt::Key_ParenLeft, 57},
    };
    for (const auto &oPair : aPairs)
        mmapKeyValue.insert(oPair.nKey, oPair.nCode);
    // Relies on Qt numbering the function keys in sequence: F1 gives -1029, F5 gives -1033 and F12
    // gives -1040.
    for (int n = 0; n < 12; ++n)
        mmapKeyValue.insert(Qt::Key_F1 + n, -1029 - n);
}

// ------------------------------------------------------------ touch area

CWidgetMouseMove::CWidgetMouseMove(CMousePadWidget *pPad, QWidget *)
    : QWidget(pPad)
    , mpPad(pPad)
{
    SetInitalValue();
}

void CWidgetMouseMove::SetInitalValue()
{
    setObjectName(QStringLiteral("Mouse Pad"));
    setGeometry(10, 50, 520, 400);
    // CalculateRatio divides by this size, so it is fixed; a resize would make the scale wrong
    // until the next reply.
    setFixedSize(520, 400);
    setAutoFillBackground(true);
    QPalette oPalette = palette();
    oPalette.setColor(QPalette::Window, QColor(216, 216, 216));
    setPalette(oPalette);

    const QString strBar = QStringLiteral("background-color: rgb(160,160,160)");
    mpLeftClick = new QPushButton(this);
    mpLeftClick->setObjectName(QStringLiteral("Left Click"));
    mpLeftClick->setGeometry(1, 351, 259, 50);
    mpLeftClick->setStyleSheet(strBar);
    mpRightClick = new QPushButton(this);
    mpRightClick->setObjectName(QStringLiteral("Right Click"));
    mpRightClick->setGeometry(260, 351, 260, 50);
    mpRightClick->setStyleSheet(strBar);
    connect(mpLeftClick, SIGNAL(pressed()), this, SLOT(SlotLeftClickBtnPressed()));
    connect(mpLeftClick, SIGNAL(released()), this, SLOT(SlotLeftClickBtnReleased()));
    // A right click when the bar goes down and another when it comes up.
    connect(mpRightClick, SIGNAL(pressed()), this, SLOT(SlotRightClickBtn()));
    connect(mpRightClick, SIGNAL(released()), this, SLOT(SlotRightClickBtn()));

    mcCurrentPoint = QPoint();
    mcLastPoint = QPoint();
    mfRatioX = mfRatioY = 0;
    mfRemoteWidth = mfRemoteHeight = 0;
    mnLeftEdge = mnTopEdge = 0;
    mdRemoteX = mdRemoteY = 0;
    vMouseRightClickFlag = mbTouching = mbMoveReady = mbTwoFinger = false;

    // Tracking delivers moves with no button held, so the remote pointer can follow a hovering
    // mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    // Focus is taken at once so that typing works without a click first.
    setFocus();
    show();
}

void CWidgetMouseMove::CalculateRatio(float fRemoteWidth, float fRemoteHeight, QString strK)
{
    mfRemoteWidth = fRemoteWidth;
    mfRemoteHeight = fRemoteHeight;
    // The text is "left,top": "-1280,0" sets the left edge to -1280 and the top edge to 0. Empty
    // text keeps both edges, and a single number changes the left one alone.
    if (!strK.isEmpty()) {
        const QStringList lstParts = strK.split(QLatin1Char(','));
        mnLeftEdge = lstParts.value(0).toInt();
        if (lstParts.size() > 1)
            mnTopEdge = lstParts.at(1).toInt();
    }
    // For a desktop of 1920 by 1080 the ratios are 1920 / 520, about 3.69, and 1080 / 345, about
    // 3.13. The height leaves out the strip at the bottom where the bars lie.
    mfRatioX = mfRemoteWidth / float(width());
    mfRatioY = mfRemoteHeight / float(height() - 55);
}

void CWidgetMouseMove::send(const char *pcType, int nKey, double x, double y)
{
    mpPad->WriteDataOnSocket(mpPad->GetXmlToSend(QLatin1String(pcType), QString(), nKey, x, y));
}

// Adds the scaled step to a running position kept in doubles, so fractions of a remote pixel are
// not lost between small moves.
void CWidgetMouseMove::SendMouseMessage(QPoint oDelta)
{
    const double dStepX = oDelta.x() * double(mfRatioX);
    const double dStepY = oDelta.y() * double(mfRatioY);
    mdRemoteX += dStepX;
    mdRemoteY += dStepY;
    // A negative X is accepted when the left edge is negative, that is when the desktop extends
    // left of zero. Otherwise the X step is undone and nothing is sent, but a Y step that stays at
    // or above zero is kept and shows up in the next record.
    if (mdRemoteX < 0 && mnLeftEdge >= 0) {
        mdRemoteX -= dStepX;
        if (mdRemoteY < 0)
            mdRemoteY -= dStepY;
        return;
    }
    // X keeps its step here. From (100, 5) with ratios 3.69 and 3.13, a delta of (10, -4) takes Y
    // to -7.52 and back to 5, while X stays at 136.9 for the next record.
    if (mdRemoteY < 0 && mnTopEdge >= 0) {
        mdRemoteY -= dStepY;
        return;
    }
    // Beyond the right or bottom edge nothing goes out; the position stays
    // out there and comes back in from there.
    if (mdRemoteX > mfRemoteWidth || mdRemoteY > mfRemoteHeight)
        return;
    // The record holds the absolute position rather than the step, so moves that were not sent
    // cause no lasting offset.
    send("M", 0, mdRemoteX, mdRemoteY);
}

void CWidgetMouseMove::slotdisconnected()
{
}

void CWidgetMouseMove::SlotLeftClickBtnPressed()
{
    // The first left press after a right click sends "T" in place of "MD" and clears the flag, so
    // the press after that sends "MD" again. The release is "MRR" in both cases.
    if (vMouseRightClickFlag) {
        vMouseRightClickFlag = false;
        send("T");
    } else {
        send("MD");
    }
}

void CWidgetMouseMove::SlotLeftClickBtnReleased()
{
    send("MRR");
}

void CWidgetMouseMove::SlotRightClickBtn()
{
    vMouseRightClickFlag = true;
    send("MR");
}

void CWidgetMouseMove::SlotOnTimer()
{
    mbMoveReady = true;
}

bool CWidgetMouseMove::event(QEvent *pEvent)
{
    // Accepting a TouchBegin is what makes Qt deliver the updates and the end of that touch.
    pEvent->accept();
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress: {
        const QMouseEvent *pMouse = static_cast<QMouseEvent *>(pEvent);
        mbMoveReady = true;
        // Qt can also synthesize mouse events from a touch; skipping them keeps one finger from
        // being relayed twice.
        if (mbTouching)
            return true;
        if (pMouse->button() == Qt::LeftButton)
            SlotLeftClickBtnPressed();
        else if (pMouse->button() == Qt::RightButton)
            SlotRightClickBtn();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const QMouseEvent *pMouse = static_cast<QMouseEvent *>(pEvent);
        // Moves after a release are held back until a timer or a new press makes the area ready
        // again.
        mbMoveReady = false;
        mbTouching = false;
        if (pMouse->button() == Qt::LeftButton)
            send("MRR");
        // The widget that took the press keeps the mouse until the release, so a drag begun on the
        // area can end over a bar.
        if (mpLeftClick->geometry().contains(pMouse->pos()))
            SlotLeftClickBtnReleased();
        if (mpRightClick->geometry().contains(pMouse->pos()))
            SlotRightClickBtn();
        return true;
    }
    // Qt sends this in place of the second press, so the sequence is "MD", "MRR", "DD" and then
    // "MRR" from the last release.
    case QEvent::MouseButtonDblClick:
        if (!mbTouching)
            send("DD");
        return true;
    case QEvent::MouseMove: {
        if (mbTouching) {
            // Takes back the accept made above, so the move travels on to the parent widgets.
            pEvent->ignore();
            return false;
        }
        const QMouseEvent *pMouse = static_cast<QMouseEvent *>(pEvent);
        if (mbMoveReady) {
            mcCurrentPoint = pMouse->pos();
            // The step runs from the last relayed point, so moves skipped while waiting are caught
            // up: with 100 relayed and 130 skipped, a move to 135 gives a step of 35.
            SendMouseMessage(mcCurrentPoint - mcLastPoint);
            mcLastPoint = mcCurrentPoint;
        } else {
            QTimer::singleShot(snMoveReadyMs, this, SLOT(SlotOnTimer()));
        }
        return true;
    }
    case QEvent::Wheel: {
        const QWheelEvent *pWheel = static_cast<QWheelEvent *>(pEvent);
        // The vertical wheel angle travels in the key field, in Qt's eighths of a degree; one
        // notch of a common mouse wheel is 120 or -120.
        send("W", pWheel->angleDelta().y());
        return true;
    }
    case QEvent::TouchBegin: {
        const QTouchEvent *pTouch = static_cast<QTouchEvent *>(pEvent);
        mbTouching = true;
        mbMoveReady = true;
        mpPad->SetMoveLock(true);
        if (pTouch->touchPoints().size() == 1) {
            // The bars do not accept touch events themselves, so a finger on one arrives here and
            // is matched by position.
            const QPoint oAt = pTouch->touchPoints().first().pos().toPoint();
            if (mpLeftClick->geometry().contains(oAt))
                SlotLeftClickBtnPressed();
            else if (mpRightClick->geometry().contains(oAt))
                SlotRightClickBtn();
        }
        return true;
    }
    case QEvent::TouchUpdate: {
        const QTouchEvent *pTouch = static_cast<QTouchEvent *>(pEvent);
        const QList<QTouchEvent::TouchPoint> &lstPoints = pTouch->touchPoints();
        if (lstPoints.size() == 1) {
            const QPoint oAt = lstPoints.first().pos().toPoint();
            if (mpLeftClick->geometry().contains(oAt) || mpRightClick->geometry().contains(oAt))
                return true;
            // When two fingers become one outside the bars, a single "MRR" ends the drag. If the
            // remaining finger rests on a bar, the return above comes first and no release is
            // sent.
            if (mbTwoFinger) {
                SlotLeftClickBtnReleased();
                mbTwoFinger = false;
            }
            // The step uses the finger's own previous position, so lifting it and landing
            // elsewhere does not make the remote pointer jump.
            mcLastPoint = lstPoints.first().lastPos().toPoint();
            mcCurrentPoint = oAt;
            SendMouseMessage(mcCurrentPoint - mcLastPoint);
        } else if (lstPoints.size() == 2) {
            mbTwoFinger = true;
            // Each finger adds its own step. One finger resting on the left bar adds nothing while
            // the other drags; two fingers moving 10 pixels each move the pointer by 20 scaled
            // pixels.
            for (const QTouchEvent::TouchPoint &oPoint : lstPoints) {
                mcLastPoint = oPoint.lastPos().toPoint();
                mcCurrentPoint = oPoint.pos().toPoint();
                SendMouseMessage(mcCurrentPoint - mcLastPoint);
            }
        }
        return true;
    }
    case QEvent::TouchEnd: {
        const QTouchEvent *pTouch = static_cast<QTouchEvent *>(pEvent);
        if (pTouch->touchPoints().size() == 1) {
            const QPoint oAt = pTouch->touchPoints().first().pos().toPoint();
            if (mpLeftClick->geometry().contains(oAt)) {
                SlotLeftClickBtnReleased();
            } else if (mpRightClick->geometry().contains(oAt)) {
                SlotRightClickBtn();
            } else {
                // With the touch over, mouse events count again, and the first mouse move has to
                // wait for readiness.
                mbTouching = false;
                mbMoveReady = false;
            }
        }
        mpPad->SetMoveLock(false);
        return true;
    }
    default:
        return QWidget::event(pEvent);
    }
}
