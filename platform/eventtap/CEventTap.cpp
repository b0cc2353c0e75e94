#include "CEventTap.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>

// Xlib's macros (None, Bool, KeyPress, ...) clash with Qt's names: the X
// headers come after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <cstdio>

namespace EventTap {

class RunLoopSource
{
public:
    Tap *mpTap = nullptr;
    QSocketNotifier *mpNotifier = nullptr;
    QMetaObject::Connection mcBlock;
};

// The process's one connection to the display, as the laptop's window
// server connection: opened on first use, kept to the end of the process,
// so that cursor calls also work before a tap exists and after it is gone.
struct Connection
{
    Display *mpDisplay = nullptr;
    Window mnRoot = 0;
    int mnXiOpcode = 0;
    bool mbXi = false;
    bool mbFixes = false;
    bool mbHeld = false;
    bool mbHidden = false;
};

class Tap
{
public:
    Display *mpDisplay = nullptr;
    Window mnRoot = 0;
    int mnXiOpcode = 0;
    Callback mfnCallback = nullptr;
    void *mpUserData = nullptr;
    bool mbEnabled = false;
    quint32 mnPendingNotice = NullEvent;
    RunLoopSource *mpSource = nullptr;
    bool mbCapsOn = false;
    QHash<int, quint64> mhModifierKeys;   // X keycode held -> its flag
    unsigned mnButtons = 0;               // bit per X button held
    QPointF mcLast;
    bool mbHaveLast = false;
    bool mbDraining = false;

    void drain();
    void handle(XEvent &oEvent);
    void move(bool bRaw);
    void button(int nButton, bool bPress);
    void key(int nKeycode, bool bPress);
    void dispatch(Event &oEvent);
    quint64 modifierFlags() const;
};

namespace {

Tap *s_pTap = nullptr;
Connection s_cConnection;

const int knXiMajor = 2;
const int knXiMinor = 2;

bool hasXi22(Display *pDisplay, int *pnOpcode)
{
    int nEvent = 0, nError = 0;
    if (!XQueryExtension(pDisplay, "XInputExtension", pnOpcode, &nEvent, &nError))
        return false;
    int nMajor = knXiMajor, nMinor = knXiMinor;
    return XIQueryVersion(pDisplay, &nMajor, &nMinor) == Success
        && (nMajor > knXiMajor || (nMajor == knXiMajor && nMinor >= knXiMinor));
}

quint64 modifierFlagOf(KeySym nSym)
{
    switch (nSym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return FlagShift;
    case XK_Control_L:
    case XK_Control_R:
        return FlagControl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return FlagAlternate;
    case XK_Super_L:
    case XK_Super_R:
        return FlagCommand;
    default:
        return 0;
    }
}

// The connection, opened when needed; null display when there is none.
Connection &connection()
{
    Connection &c = s_cConnection;
    if (c.mpDisplay)
        return c;
    c.mpDisplay = XOpenDisplay(nullptr);
    if (!c.mpDisplay)
        return c;
    c.mnRoot = DefaultRootWindow(c.mpDisplay);
    c.mbXi = hasXi22(c.mpDisplay, &c.mnXiOpcode);
    int nEvent = 0, nError = 0;
    c.mbFixes = XFixesQueryExtension(c.mpDisplay, &nEvent, &nError);
    return c;
}

void selectRawEvents(Connection &c, bool bOn)
{
    unsigned char aMask[XIMaskLen(XI_LASTEVENT)] = {0};
    if (bOn) {
        XISetMask(aMask, XI_RawMotion);
        XISetMask(aMask, XI_RawButtonPress);
        XISetMask(aMask, XI_RawButtonRelease);
        XISetMask(aMask, XI_RawKeyPress);
        XISetMask(aMask, XI_RawKeyRelease);
        XISetMask(aMask, XI_Motion);
    }
    XIEventMask oMask;
    oMask.deviceid = XIAllDevices;
    oMask.mask_len = sizeof(aMask);
    oMask.mask = aMask;
    XISelectEvents(c.mpDisplay, c.mnRoot, &oMask, 1);
    XSync(c.mpDisplay, False);
}

} // namespace

quint64 Tap::modifierFlags() const
{
    quint64 nFlags = FlagNonCoalesced;
    for (auto it = mhModifierKeys.constBegin(); it != mhModifierKeys.constEnd(); ++it)
        nFlags |= it.value();
    if (mbCapsOn)
        nFlags |= FlagAlphaShift;
    return nFlags;
}

void Tap::dispatch(Event &oEvent)
{
    if (!mbEnabled || !mfnCallback)
        return;
    oEvent.flags = modifierFlags();
    QElapsedTimer cTimer;
    cTimer.start();
    mfnCallback(this, oEvent.type, &oEvent, mpUserData);
    if (cTimer.elapsed() > knSlowCallbackMs && s_pTap == this) {
        mbEnabled = false;
        mnPendingNotice = TapDisabledByTimeout;
    }
}

void Tap::move(bool bRaw)
{
    const QPointF cAt = currentLocation();
    // Absolute moves arrive as XI2 and grabbed core motion as well; the same
    // place twice is one move. A raw move always counts: it may press
    // against an edge the pointer already sits on.
    if (!bRaw && mbHaveLast && cAt == mcLast)
        return;
    mcLast = cAt;
    mbHaveLast = true;
    Event oEvent;
    oEvent.location = cAt;
    if (mnButtons & (1u << 1))
        oEvent.type = LeftMouseDragged;
    else if (mnButtons & (1u << 3))
        oEvent.type = RightMouseDragged;
    else if (mnButtons)
        oEvent.type = OtherMouseDragged;
    else
        oEvent.type = MouseMoved;
    dispatch(oEvent);
}

void Tap::button(int nButton, bool bPress)
{
    Event oEvent;
    oEvent.location = currentLocation();
    if (nButton >= 4 && nButton <= 7) {
        // The wheel: one notch per press, up and left positive.
        if (!bPress)
            return;
        oEvent.type = ScrollWheel;
        if (nButton == 4 || nButton == 5)
            oEvent.fields[ScrollWheelEventDeltaAxis1] = nButton == 4 ? 1 : -1;
        else
            oEvent.fields[ScrollWheelEventDeltaAxis2] = nButton == 6 ? 1 : -1;
        dispatch(oEvent);
        return;
    }
    if (nButton > 0 && nButton < 32) {
        if (bPress)
            mnButtons |= 1u << nButton;
        else
            mnButtons &= ~(1u << nButton);
    }
    if (nButton == 1)
        oEvent.type = bPress ? LeftMouseDown : LeftMouseUp;
    else if (nButton == 3)
        oEvent.type = bPress ? RightMouseDown : RightMouseUp;
    else
        oEvent.type = bPress ? OtherMouseDown : OtherMouseUp;
    dispatch(oEvent);
}

void Tap::key(int nKeycode, bool bPress)
{
    const KeySym nSym = XkbKeycodeToKeysym(mpDisplay, KeyCode(nKeycode), 0, 0);
    Event oEvent;
    oEvent.location = currentLocation();
    oEvent.fields[KeyboardEventKeycode] = virtualKeyCodeOfKeysym(nSym);
    if (nSym == XK_Caps_Lock) {
        // A lock: each press switches it; its release says nothing.
        if (!bPress)
            return;
        mbCapsOn = !mbCapsOn;
        oEvent.type = FlagsChanged;
        dispatch(oEvent);
        return;
    }
    if (const quint64 nFlag = modifierFlagOf(nSym)) {
        // Only a change of the flags is an event: a repeated press or the
        // release of a key that is not down says nothing.
        if (bPress == mhModifierKeys.contains(nKeycode))
            return;
        if (bPress)
            mhModifierKeys.insert(nKeycode, nFlag);
        else
            mhModifierKeys.remove(nKeycode);
        oEvent.type = FlagsChanged;
        dispatch(oEvent);
        return;
    }
    oEvent.type = bPress ? KeyDown : KeyUp;
    dispatch(oEvent);
}

void Tap::handle(XEvent &oEvent)
{
    if (oEvent.type == MotionNotify) {
        move(false);
        return;
    }
    if (oEvent.type != GenericEvent || oEvent.xcookie.extension != mnXiOpcode)
        return;
    if (!XGetEventData(mpDisplay, &oEvent.xcookie))
        return;
    const int nType = oEvent.xcookie.evtype;
    if (nType == XI_Motion) {
        move(false);
    } else {
        const XIRawEvent *pRaw = static_cast<const XIRawEvent *>(oEvent.xcookie.data);
        switch (nType) {
        case XI_RawMotion:
            move(true);
            break;
        case XI_RawButtonPress:
        case XI_RawButtonRelease:
            button(pRaw->detail, nType == XI_RawButtonPress);
            break;
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
            key(pRaw->detail, nType == XI_RawKeyPress);
            break;
        default:
            break;
        }
    }
    XFreeEventData(mpDisplay, &oEvent.xcookie);
}

void Tap::drain()
{
    // A callback may warp or query, which reads more events; they are taken
    // in this same loop.
    if (mbDraining)
        return;
    mbDraining = true;
    for (;;) {
        if (mnPendingNotice != NullEvent) {
            Event oNotice;
            oNotice.type = mnPendingNotice;
            mnPendingNotice = NullEvent;
            if (mfnCallback)
                mfnCallback(this, oNotice.type, &oNotice, mpUserData);
            continue;
        }
        if (!XPending(mpDisplay))
            break;
        XEvent oEvent;
        XNextEvent(mpDisplay, &oEvent);
        handle(oEvent);
        if (s_pTap != this)
            break;   // released by the callback; this object is gone
    }
    if (s_pTap == this)
        mbDraining = false;
}

Tap *tapCreate(Callback fnCallback, void *pUserData, QString *pstrWhy)
{
    if (s_pTap) {
        if (pstrWhy)
            *pstrWhy = QStringLiteral("a tap exists already");
        return nullptr;
    }
    Connection &c = connection();
    if (!c.mpDisplay) {
        if (pstrWhy)
            *pstrWhy = QStringLiteral("the X display \"%1\" cannot be opened").arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
        return nullptr;
    }
    if (!c.mbXi) {
        if (pstrWhy)
            *pstrWhy = QStringLiteral("the X display has no XInput 2.2");
        return nullptr;
    }
    Tap *pTap = new Tap;
    pTap->mpDisplay = c.mpDisplay;
    pTap->mnRoot = c.mnRoot;
    pTap->mnXiOpcode = c.mnXiOpcode;
    pTap->mfnCallback = fnCallback;
    pTap->mpUserData = pUserData;

    XkbStateRec oState;
    if (XkbGetState(c.mpDisplay, XkbUseCoreKbd, &oState) == Success)
        pTap->mbCapsOn = (oState.locked_mods & LockMask) != 0;
    selectRawEvents(c, true);
    // What came before the tap is not its business.
    while (XPending(c.mpDisplay)) {
        XEvent oOld;
        XNextEvent(c.mpDisplay, &oOld);
    }
    s_pTap = pTap;
    pTap->mcLast = currentLocation();
    pTap->mbHaveLast = true;
    return pTap;
}

void tapEnable(Tap *pTap, bool bEnable)
{
    if (pTap)
        pTap->mbEnabled = bEnable;
}

bool tapIsEnabled(const Tap *pTap)
{
    return pTap && pTap->mbEnabled;
}

void tapRelease(Tap *pTap)
{
    if (!pTap)
        return;
    // Input is never left held by a tap that is gone.
    holdInput(false);
    selectRawEvents(s_cConnection, false);
    if (pTap->mpSource)
        pTap->mpSource->mpTap = nullptr;
    if (s_pTap == pTap)
        s_pTap = nullptr;
    delete pTap;
}

RunLoopSource *createRunLoopSource(Tap *pTap)
{
    if (!pTap)
        return nullptr;
    RunLoopSource *pSource = new RunLoopSource;
    pSource->mpTap = pTap;
    pTap->mpSource = pSource;
    return pSource;
}

void addSourceToMainLoop(RunLoopSource *pSource)
{
    if (!pSource || !pSource->mpTap || pSource->mpNotifier)
        return;
    pSource->mpNotifier = new QSocketNotifier(ConnectionNumber(pSource->mpTap->mpDisplay), QSocketNotifier::Read);
    QObject::connect(pSource->mpNotifier, &QSocketNotifier::activated, [pSource] {
        if (pSource->mpTap)
            pSource->mpTap->drain();
    });
    // Replies to the tap's own requests can carry events into Xlib's queue
    // without the socket becoming readable again.
    if (QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance(qApp ? qApp->thread() : nullptr))
        pSource->mcBlock = QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, [pSource] {
            if (pSource->mpTap)
                pSource->mpTap->drain();
        });
}

void sourceRelease(RunLoopSource *pSource)
{
    if (!pSource)
        return;
    QObject::disconnect(pSource->mcBlock);
    delete pSource->mpNotifier;
    if (pSource->mpTap)
        pSource->mpTap->mpSource = nullptr;
    delete pSource;
}

Tap *currentTap()
{
    return s_pTap;
}

bool holdInput(bool bHold)
{
    Connection &c = connection();
    if (!c.mpDisplay)
        return false;
    if (!bHold) {
        if (c.mbHeld) {
            XUngrabPointer(c.mpDisplay, CurrentTime);
            XUngrabKeyboard(c.mpDisplay, CurrentTime);
            XFlush(c.mpDisplay);
        }
        c.mbHeld = false;
        return true;
    }
    if (c.mbHeld)
        return true;
    const int nPointer = XGrabPointer(c.mpDisplay, c.mnRoot, False,
                                      ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                      GrabModeAsync, 0, 0, CurrentTime);
    const int nKeyboard = XGrabKeyboard(c.mpDisplay, c.mnRoot, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (nPointer != GrabSuccess || nKeyboard != GrabSuccess) {
        XUngrabPointer(c.mpDisplay, CurrentTime);
        XUngrabKeyboard(c.mpDisplay, CurrentTime);
        XFlush(c.mpDisplay);
        std::fprintf(stderr, "event tap: the display refused the input grab (pointer %d, keyboard %d)\n", nPointer,
                     nKeyboard);
        if (s_pTap) {
            s_pTap->mbEnabled = false;
            s_pTap->mnPendingNotice = TapDisabledByUserInput;
        }
        return false;
    }
    XFlush(c.mpDisplay);
    c.mbHeld = true;
    return true;
}

bool inputHeld()
{
    return s_cConnection.mbHeld;
}

QPointF currentLocation()
{
    Connection &c = connection();
    if (!c.mpDisplay)
        return QPointF();
    Window nRoot = 0, nChild = 0;
    int nRootX = 0, nRootY = 0, nWinX = 0, nWinY = 0;
    unsigned int nMask = 0;
    XQueryPointer(c.mpDisplay, c.mnRoot, &nRoot, &nChild, &nRootX, &nRootY, &nWinX, &nWinY, &nMask);
    return QPointF(nRootX, nRootY);
}

void warpCursor(const QPoint &oTo)
{
    Connection &c = connection();
    if (!c.mpDisplay)
        return;
    XWarpPointer(c.mpDisplay, 0, c.mnRoot, 0, 0, 0, 0, oTo.x(), oTo.y());
    XFlush(c.mpDisplay);
    // The motion a warp may report is not the user's: the place it ends on
    // (the display keeps the pointer on the screen) is the last one seen.
    if (s_pTap) {
        s_pTap->mcLast = currentLocation();
        s_pTap->mbHaveLast = true;
    }
}

int hideCursor()
{
    Connection &c = connection();
    if (!c.mpDisplay || !c.mbFixes)
        return 1;
    if (!c.mbHidden)
        XFixesHideCursor(c.mpDisplay, c.mnRoot);
    XFlush(c.mpDisplay);
    c.mbHidden = true;
    return 0;
}

int showCursor()
{
    Connection &c = connection();
    if (!c.mpDisplay || !c.mbFixes)
        return 1;
    if (c.mbHidden)
        XFixesShowCursor(c.mpDisplay, c.mnRoot);
    XFlush(c.mpDisplay);
    c.mbHidden = false;
    return 0;
}

int moveCursorToPoint(const QPoint &oTo)
{
    if (!connection().mpDisplay)
        return 1;
    warpCursor(oTo);
    return 0;
}

bool cursorHidden()
{
    return s_cConnection.mbHidden;
}

// X moves the pointer at once after a warp and suppresses nothing, and the
// cursor always follows the pointer: these two have nothing to set here.
void setLocalEventsSuppressionInterval(double)
{
}

void associateMouseAndCursor(bool)
{
}

bool accessibilityEnabled(QString *pstrWhy)
{
    Display *pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) {
        if (pstrWhy)
            *pstrWhy = QStringLiteral("no X display");
        return false;
    }
    int nOpcode = 0, nEvent = 0, nError = 0, nMajor = 0, nMinor = 0;
    bool bOk = hasXi22(pDisplay, &nOpcode);
    if (!bOk && pstrWhy)
        *pstrWhy = QStringLiteral("the X display has no XInput 2.2");
    if (bOk && !XTestQueryExtension(pDisplay, &nEvent, &nError, &nMajor, &nMinor)) {
        bOk = false;
        if (pstrWhy)
            *pstrWhy = QStringLiteral("the X display has no XTest");
    }
    XCloseDisplay(pDisplay);
    return bOk;
}

bool preferenceNumber(const QString &strFolder, const QString &strName, double *pdValue)
{
    QFile oFile(strFolder + QLatin1Char('/') + strName);
    if (!oFile.open(QIODevice::ReadOnly))
        return false;
    bool bOk = false;
    const double dValue = QString::fromUtf8(oFile.readLine(64)).trimmed().toDouble(&bOk);
    if (bOk && pdValue)
        *pdValue = dValue;
    return bOk;
}

// The laptop keyboard's key positions (US layout) by the symbol X gives the
// same key without modifiers.
int virtualKeyCodeOfKeysym(unsigned long nKeysym)
{
    static const QHash<unsigned long, int> s_hCodes = [] {
        QHash<unsigned long, int> h;
        const char *pcLetters = "asdfhgzxcv bqweryt123465=97-80]ou[ip lj'k;\\,/nm.";
        // Key codes 0 to 47 in the order of the keyboard's rows; ' ' marks
        // codes that are no letter, digit or punctuation.
        for (int i = 0; pcLetters[i]; ++i)
            if (pcLetters[i] != ' ')
                h.insert(static_cast<unsigned char>(pcLetters[i]), i);
        const struct {
            unsigned long nSym;
            int nCode;
        } aKeys[] = {
            {XK_grave, 50},       {XK_space, 49},        {XK_Tab, 48},          {XK_Return, 36},
            {XK_KP_Enter, 76},    {XK_BackSpace, 51},    {XK_Delete, 117},      {XK_Escape, 53},
            {XK_Shift_L, 56},     {XK_Shift_R, 60},      {XK_Caps_Lock, 57},    {XK_Control_L, 59},
            {XK_Control_R, 62},   {XK_Super_L, 55},      {XK_Super_R, 54},      {XK_Meta_L, 55},
            {XK_Meta_R, 54},      {XK_Alt_L, 58},        {XK_Alt_R, 61},        {XK_ISO_Level3_Shift, 61},
            {XK_Up, 126},         {XK_Down, 125},        {XK_Left, 123},        {XK_Right, 124},
            {XK_Home, 115},       {XK_End, 119},         {XK_Help, 114},        {XK_Insert, 114},
            {XK_Prior, 116},      {XK_Next, 121},        {XK_KP_0, 82},         {XK_KP_1, 83},
            {XK_KP_2, 84},        {XK_KP_3, 85},         {XK_KP_4, 86},         {XK_KP_5, 87},
            {XK_KP_6, 88},        {XK_KP_7, 89},         {XK_KP_8, 91},         {XK_KP_9, 92},
            {XK_KP_Multiply, 67}, {XK_KP_Add, 69},       {XK_KP_Subtract, 78},  {XK_KP_Decimal, 65},
            {XK_KP_Divide, 75},   {XK_Num_Lock, 71},     {XK_Clear, 71},        {XK_KP_Equal, 81},
            {XK_F1, 122},         {XK_F2, 120},          {XK_F3, 99},           {XK_F4, 118},
            {XK_F5, 96},          {XK_F6, 97},           {XK_F7, 98},           {XK_F8, 100},
            {XK_F9, 101},         {XK_F10, 109},         {XK_F11, 103},         {XK_F12, 111},
            {XK_F13, 105},        {XK_F14, 107},         {XK_F15, 113},         {XK_F16, 106},
        };
        for (const auto &oKey : aKeys)
            h.insert(oKey.nSym, oKey.nCode);
        return h;
    }();
    return s_hCodes.value(nKeysym, knNoKeyCode);
}

} // namespace EventTap
