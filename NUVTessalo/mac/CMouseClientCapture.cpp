/*
 * Turns this computer's mouse and keyboard input into messages for the unit, through a single
 * event tap held in static members. handleCGEvent receives the tapped events: moves are looked at
 * even without control, because a push against the top edge starts it, while other input is used
 * only when mbActive is set. Control starts and ends through the client's timers, so that the
 * heavier work runs outside the callback. ShowHideMouse serves both directions and reads mbActive
 * to tell which, so the flag must be set before it is called.
 */
#include "CMouseClientCapture.h"

#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

using namespace EventTap;

const char *const CMouseClientCapture::kScrollScalingFile = "scrollwheel-scaling.txt";
// Non-null also means "installed": InstallHooking and UninstallHooking both decide by it.
EventTap::Tap *CMouseClientCapture::eventTap = nullptr;
EventTap::RunLoopSource *CMouseClientCapture::runLoopSource = nullptr;
// Indexed by virtual key code, holding wire codes. It is empty until loadKeyTable has run, and
// keyEntry answers 65535 until then.
QVector<qint32> CMouseClientCapture::skeyTable;
// Holds wire codes, not key codes, so the keys 56 and 60, which share -1002, take one place.
QSet<int> CMouseClientCapture::ssetHeldModifiers;
bool CMouseClientCapture::sbSwallowEscapeUp = false;

namespace {

const int knEscapeKeyCode = 53;

struct KeyPair
{
    qint32 nWire;
    qint32 nKeyCode;
};

// Characters by their upper-case code, the digits and space; the grave
// accent and Tab are given their special codes by the second list.
const KeyPair USKeyCodes[] = {
    {'A', 0},  {'B', 11}, {'C', 8},  {'D', 2},  {'E', 14}, {'F', 3},  {'G', 5},  {'H', 4},  {'I', 34},
    {'J', 38}, {'K', 40}, {'L', 37}, {'M', 46}, {'N', 45}, {'O', 31}, {'P', 35}, {'Q', 12}, {'R', 15},
    {'S', 1},  {'T', 17}, {'U', 32}, {'V', 9},  {'W', 13}, {'X', 7},  {'Y', 16}, {'Z', 6},
    {'0', 29}, {'1', 18}, {'2', 19}, {'3', 20}, {'4', 21}, {'5', 23}, {'6', 22}, {'7', 26}, {'8', 28},
    {'9', 25}, {' ', 49}, {192, 50}, {25, 48},
};

// Applied after USKeyCodes, so an entry here wins: key code 48 is first given 25 and ends as
// -1000, and 50 goes from 192 to -1028.
const KeyPair SpecialKeyCodes[] = {
    {-1000, 48},  {-1002, 56},  {-1002, 60},  {-1003, 57},  {-1004, 59},  {-1004, 62},  {-1006, 55},
    {-1006, 54},  {-1007, 36},  {-1007, 76},  {-1008, 117}, {-1009, 51},  {-1011, 58},  {-1012, 61},
    {-1013, 53},  {-1014, 126}, {-1015, 125}, {-1016, 123}, {-1017, 124}, {-1018, 43},  {-1019, 27},
    {-1020, 47},  {-1021, 44},  {-1022, 41},  {-1023, 24},  {-1024, 33},  {-1025, 42},  {-1026, 30},
    {-1027, 39},  {-1028, 50},  {-1041, 115}, {-1042, 119}, {-1043, 114}, {-1044, 116}, {-1045, 121},
    {96, 82},     {97, 83},     {98, 84},     {99, 85},     {100, 86},    {101, 87},    {102, 88},
    {103, 89},    {104, 91},    {105, 92},    {106, 67},    {107, 69},    {109, 78},    {110, 65},
    {111, 75},    {144, 71},    {65470, 122}, {65471, 120}, {65472, 99},  {65473, 118}, {65474, 96},
    {65475, 97},  {65476, 98},  {65477, 100}, {65478, 101}, {65479, 109}, {65480, 103}, {65481, 111},
    {65300, 107}, {65299, 113},
};

void tellUser(CMouseClient *pClient, const QString &strText)
{
    // Without a main window the message is dropped.
    if (pClient->mpMaster && pClient->mpMaster->mpMainWindow)
        pClient->mpMaster->mpMainWindow->ShowErrorWindow(strText, 3);
}

// Ends control from inside the tap: the record and the cursor work run
// after the callback has returned.
void endControlSoon(CMouseClient *pClient)
{
    // The unit's position is scaled back to this screen: 960 there with a ratio of 1.5 returns at
    // 640 here. The test keeps a ratio of 0 from dividing.
    pClient->mnReturnX = pClient->mdRatioX != 0 ? int(pClient->mdRemoteX / pClient->mdRatioX) : 0;
    pClient->mnReturnY = 0;
    pClient->setActive(false);
    pClient->mcStopTimer.start();
}

void movement(CMouseClient *pClient, const Event *pEvent)
{
    const double x = pEvent->location.x();
    const double y = pEvent->location.y();
    if (y == 0 || y == -1) {
        // During control a position on the edge is dropped without a record.
        if (!pClient->mbActive)
            pClient->mcShowTimer.start();
        return;
    }
    QScreen *pScreen = QGuiApplication::primaryScreen();
    const int nDesktopHeight = pScreen ? pScreen->virtualGeometry().height() : 0;
    // With a desktop height of 1080, only positions above 0 and below 1080 count. Without a
    // primary screen the height is 0 and no move passes.
    if (!(y > 0 && y < nDesktopHeight))
        return;
    // Leaving the edge takes back a handover that has not happened yet.
    pClient->mcShowTimer.stop();
    if (!pClient->mbActive)
        return;
    pClient->mcCurrentPoint = QPoint(int(x), int(y));
    const QPoint cDelta = pClient->CalculateDiffPoint(pClient->mcCurrentPoint, pClient->mcPreviousPoint);
    pClient->mcPreviousPoint = pClient->mcCurrentPoint;
    if (cDelta.isNull())
        return;
    const QPoint cCentre(pClient->mnCentreX, pClient->mnCentreY);
    // An event exactly at the centre is taken as the echo of the warp below. Sending it could undo
    // the move just sent.
    if (pClient->mcCurrentPoint == cCentre)
        return;
    // The record first: the warp waits for the display's answer, and the
    // unit's pointer need not wait for it.
    pClient->SendMouseMessage(cDelta);
    warpCursor(cCentre);
    // A move past the unit's bottom edge has ended control and forgotten
    // the last point.
    if (pClient->mbActive)
        pClient->mcPreviousPoint = cCentre;
}

void wheel(CMouseClient *pClient, const Event *pEvent)
{
    // Both axes go out as the same kind of scroll message.
    const qint64 aDeltas[2] = {pEvent->fields[ScrollWheelEventDeltaAxis1], pEvent->fields[ScrollWheelEventDeltaAxis2]};
    for (qint64 nDelta : aDeltas) {
        const double s = pClient->getScrollSpeed();
        // A larger setting scrolls less: one notch gives 120 at s = 0, 24 at s = 1 (2 / 10 * 120),
        // and at s = 3 only 0.48, which is cut to 0 and not sent.
        const int nAmount = int(double(nDelta) * (s + 1) / std::pow(10.0, s) * 120);
        if (nAmount != 0)
            pClient->SendScrollMsg(nAmount);
    }
}

void flagsChanged(CMouseClient *pClient, const Event *pEvent)
{
    const int nEntry = CMouseClientCapture::keyEntry(pEvent->fields[KeyboardEventKeycode]);
    // These flags alone mean that no modifier is down, so the whole set can be emptied.
    if (pEvent->flags == FlagNonCoalesced) {
        pClient->SendKeyUpMessage(nEntry);
        CMouseClientCapture::ssetHeldModifiers.clear();
    } else {
        pClient->SendKeyPressMessage(nEntry);
        CMouseClientCapture::ssetHeldModifiers.insert(nEntry);
    }
}

bool releaseCombination(const Event *pEvent)
{
    // The flags are tested bit by bit, so a further modifier such as Shift does not prevent the
    // release.
    return pEvent->fields[KeyboardEventKeycode] == knEscapeKeyCode && (pEvent->flags & FlagControl)
        && (pEvent->flags & FlagAlternate);
}

} // namespace

Event *handleCGEvent(void *, quint32 nType, Event *pEvent, void *)
{
    CMouseClient *pClient = CMouseClient::vCMCollabLocal;
    // A tap switched off for slowness is switched on again; one switched off by user input stays
    // off.
    if (nType == TapDisabledByTimeout) {
        if (CMouseClientCapture::eventTap)
            tapEnable(CMouseClientCapture::eventTap, true);
        return nullptr;
    }
    if (nType == TapDisabledByUserInput)
        return nullptr;
    if (!pClient || !pEvent)
        return pEvent;
    // Comes before the mbActive test, since control could otherwise never start from the edge.
    // Moves are handed back even during control.
    switch (nType) {
    case MouseMoved:
    case LeftMouseDragged:
    case RightMouseDragged:
    case OtherMouseDragged:
        movement(pClient, pEvent);
        return pEvent;
    default:
        break;
    }
    if (!pClient->mbActive)
        return pEvent;
    switch (nType) {
    case LeftMouseDown:
    // Any button other than the right one is sent as a left press, and the release message does
    // not tell buttons apart.
    case OtherMouseDown:
        pClient->SendLeftMouseDownMsg();
        return nullptr;
    case LeftMouseUp:
    case RightMouseUp:
    case OtherMouseUp:
        pClient->SendMouseUpMsg();
        return nullptr;
    case RightMouseDown:
        pClient->SendRightMouseDownMsg();
        return nullptr;
    case KeyDown:
        if (releaseCombination(pEvent)) {
            // Modifiers are released while the client is still active. With key codes 59 and 58
            // held, the unit gets key ups for -1004 and -1011; without them it would keep both
            // pressed.
            for (int nHeld : qAsConst(CMouseClientCapture::ssetHeldModifiers))
                pClient->SendKeyUpMessage(nHeld);
            CMouseClientCapture::ssetHeldModifiers.clear();
            CMouseClientCapture::sbSwallowEscapeUp = true;
            CNUVFunc::WriteLog(QStringLiteral("CMCHE"), QStringLiteral("release keys"));
            endControlSoon(pClient);
            return nullptr;
        }
        pClient->SendKeyPressMessage(CMouseClientCapture::keyEntry(pEvent->fields[KeyboardEventKeycode]));
        return nullptr;
    case KeyUp:
        // The unit never got the press of this Escape, so one release is swallowed and the flag
        // falls back.
        if (CMouseClientCapture::sbSwallowEscapeUp && pEvent->fields[KeyboardEventKeycode] == knEscapeKeyCode) {
            CMouseClientCapture::sbSwallowEscapeUp = false;
            return nullptr;
        }
        pClient->SendKeyUpMessage(CMouseClientCapture::keyEntry(pEvent->fields[KeyboardEventKeycode]));
        return nullptr;
    case FlagsChanged:
        flagsChanged(pClient, pEvent);
        return nullptr;
    case ScrollWheel:
        wheel(pClient, pEvent);
        return nullptr;
    default:
        return pEvent;
    }
}

void CMouseClientCapture::install()
{
    CMouseClient::SetCapture(new CMouseClientCapture);
}

int CMouseClientCapture::keyEntry(qint64 nKeyCode)
{
    // Valid codes run from 0 to 65534, so 0 gives 65 ('A') and 65535 is already out of range. The
    // size test covers a table not yet filled.
    if (nKeyCode < 0 || nKeyCode >= knKeyTableSize || skeyTable.size() != knKeyTableSize)
        return 65535;
    return skeyTable.at(int(nKeyCode));
}

void CMouseClientCapture::InstallHooking(CMouseClient *pClient)
{
    // An existing tap is kept, so a repeated call changes nothing.
    if (eventTap)
        return;
    QString strWhy;
    // The client passed here as user data is not what the callback uses; it takes
    // CMouseClient::vCMCollabLocal.
    eventTap = tapCreate(&handleCGEvent, pClient, &strWhy);
    if (!eventTap) {
        // Without a tap nothing is captured: the link stays, control never
        // starts.
        CNUVFunc::WriteLog(QStringLiteral("CMCIH"), QStringLiteral("no tap: ") + strWhy);
        qWarning("mouse collaboration: no input capture: %s", qPrintable(strWhy));
        tellUser(pClient, QCoreApplication::translate("CMouseClient",
                                                      "This computer's mouse and keyboard cannot be captured: %1")
                              .arg(strWhy));
        return;
    }
    // The source joins the main loop before the tap is enabled, so that the first events already
    // have a way in.
    runLoopSource = createRunLoopSource(eventTap);
    addSourceToMainLoop(runLoopSource);
    tapEnable(eventTap, true);
    loadKeyTable(pClient);
}

void CMouseClientCapture::UninstallHooking(CMouseClient *)
{
    if (!eventTap)
        return;
    // Taken down in reverse: the tap stops, then the source made from it goes, then the tap
    // itself. The null pointers let InstallHooking start afresh.
    tapEnable(eventTap, false);
    sourceRelease(runLoopSource);
    runLoopSource = nullptr;
    tapRelease(eventTap);
    eventTap = nullptr;
}

void CMouseClientCapture::loadKeyTable(CMouseClient *)
{
    // Codes that neither list names keep 65535, meaning no key.
    skeyTable.fill(65535, knKeyTableSize);
    for (const KeyPair &oPair : USKeyCodes)
        skeyTable[oPair.nKeyCode] = oPair.nWire;
    for (const KeyPair &oPair : SpecialKeyCodes)
        skeyTable[oPair.nKeyCode] = oPair.nWire;
}

void CMouseClientCapture::ShowHideMouse(CMouseClient *pClient)
{
    if (pClient->mbActive) {
        const QPointF cAt = currentLocation();
        // A remote position of 0,0 stands for "not placed yet". With the pointer at 640,0, ratios
        // of 1.5 and a remote height of 1080, the unit's pointer starts at 960,1080.
        if (pClient->mdRemoteX == 0 && pClient->mdRemoteY == 0) {
            // A pointer at the top edge here enters the unit's display at
            // its bottom edge, at the same relative place across.
            pClient->mdRemoteX = cAt.x() * pClient->mdRatioX;
            pClient->mdRemoteY = pClient->mnRemoteHeight - cAt.y() * pClient->mdRatioY;
        }
        pClient->WriteDataOnSocket(
            pClient->GetXmlToSend(QStringLiteral("M"), QString(), 0, pClient->mdRemoteX, pClient->mdRemoteY));
        if (const int nError = hideCursor())
            qDebug() << "Error in Hide" << nError;
        associateMouseAndCursor(true);
        // Control warps the cursor after the moves it sends, so a long pause in local input after
        // a warp would swallow real movement.
        setLocalEventsSuppressionInterval(0.0001);
        if (!holdInput(true)) {
            // Input that cannot be held would reach both desktops: no control.
            CNUVFunc::WriteLog(QStringLiteral("CMCSHM"), QStringLiteral("input not held; control ends"));
            // Put off to the event loop because the start of control is still running here.
            // Control may have ended by then, hence the second test, and the call lapses if the
            // client is deleted.
            QTimer::singleShot(0, pClient, [pClient] {
                if (pClient->mbActive)
                    pClient->StopCollaboration();
            });
        }
        return;
    }
    holdInput(false);
    // The cursor is placed before it is shown, so it does not appear at the centre first.
    moveCursorToPoint(QPoint(pClient->mnReturnX, pClient->mnReturnY));
    if (const int nError = showCursor())
        qDebug() << "Error in Show" << nError;
    associateMouseAndCursor(true);
    setLocalEventsSuppressionInterval(0.0);
}

void CMouseClientCapture::SetCursorPosition(CMouseClient *pClient, int x, int y)
{
    warpCursor(QPoint(x, y));
    // Keeps the jump itself from being counted as movement by the next event.
    pClient->mcPreviousPoint = QPoint(x, y);
}

double CMouseClientCapture::getScrollSpeed(CMouseClient *)
{
    double dValue = 0;
    if (!preferenceNumber(CNUVMaster::sstrPath, QLatin1String(kScrollScalingFile), &dValue))
        return 0.0;
    // Negative values are cut off because the formula in wheel would send nothing at -1 and
    // reverse the direction below it.
    return dValue < 0 ? 0.0 : dValue;
}

void CMouseClientCapture::StartCollaboration(CMouseClient *pClient)
{
    // Must come before the warp: it reads where the pointer crossed the edge, and after the warp
    // it would find the centre.
    ShowHideMouse(pClient);
    const QPoint cCentre(pClient->mnCentreX, pClient->mnCentreY);
    warpCursor(cCentre);
    pClient->mcPreviousPoint = cCentre;
}

bool CMouseClientCapture::accessibilityEnabled()
{
    QString strWhy;
    // The qualifier is needed, as the bare name would find this method instead of the tap's
    // function.
    const bool bEnabled = EventTap::accessibilityEnabled(&strWhy);
    if (!bEnabled)
        CNUVFunc::WriteLog(QStringLiteral("CMCAE"), strWhy);
    return bEnabled;
}
