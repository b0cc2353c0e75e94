#ifndef CEVENTTAP_H
#define CEVENTTAP_H

#include <QPoint>
#include <QPointF>
#include <QString>

// The participant build's input tap: the pointer, button, wheel and key
// events of the whole desktop handed to one callback, in the shape the
// collaboration mouse client expects of a laptop's event tap (event types
// and fields by number, modifier flags, tap-disabled notices, a run-loop
// source that the Qt event loop drives), made here from the X display the
// client runs on:
//
//  - XInput2 raw events on the root window (every device, also while another
//    client grabs), plus XI2 and grabbed core motion for absolute moves;
//    the location of every event is the pointer's place on the root window;
//  - X keysyms of the first level mapped to the laptop's virtual key codes;
//    the modifiers become "flags changed" events with the flags after them;
//  - an event cannot be held back one by one on X: while the client holds
//    the input (holdInput), an active pointer and keyboard grab keeps every
//    event from the desktop's applications;
//  - warp with XWarpPointer, cursor hiding with XFixes.
//
// A callback that runs longer than knSlowCallbackMs disables the tap; the
// next event delivered is then the timeout notice. A grab the display
// refuses (another program holds the input) disables it with the
// user-input notice. All of it runs on the GUI thread.
namespace EventTap {

enum EventType : quint32 {
    NullEvent = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    TapDisabledByTimeout = 0xFFFFFFFEu,
    TapDisabledByUserInput = 0xFFFFFFFFu
};

enum Field {
    KeyboardEventKeycode = 9,
    ScrollWheelEventDeltaAxis1 = 11,
    ScrollWheelEventDeltaAxis2 = 12,
    FieldCount = 13
};

enum Flag : quint64 {
    FlagNonCoalesced = 0x100,
    FlagAlphaShift = 0x10000,
    FlagShift = 0x20000,
    FlagControl = 0x40000,
    FlagAlternate = 0x80000,
    FlagCommand = 0x100000
};

// Virtual key code of a key the laptop's keyboard does not have.
const int knNoKeyCode = 0xFFFF;

struct Event
{
    quint32 type = NullEvent;
    QPointF location;
    qint64 fields[FieldCount] = {};
    quint64 flags = FlagNonCoalesced;
};

class Tap;
class RunLoopSource;

// Returns the event to let it pass, or null to have it held back.
using Callback = Event *(*)(void *pProxy, quint32 nType, Event *pEvent, void *pUserData);

const int knSlowCallbackMs = 1000;

// A tap over the display of $DISPLAY; null (and the reason in pstrWhy) when
// there is no display or it lacks XInput 2.2.
Tap *tapCreate(Callback fnCallback, void *pUserData, QString *pstrWhy = nullptr);
void tapEnable(Tap *pTap, bool bEnable);
bool tapIsEnabled(const Tap *pTap);
void tapRelease(Tap *pTap);
RunLoopSource *createRunLoopSource(Tap *pTap);
// Attaches the source to the Qt event loop of the GUI thread.
void addSourceToMainLoop(RunLoopSource *pSource);
void sourceRelease(RunLoopSource *pSource);

// The one tap of the process (or null), for the calls below.
Tap *currentTap();
// Pointer and keyboard grab while bHold; false when the display refused it.
bool holdInput(bool bHold);
bool inputHeld();

// The pointer's place now (root window pixels).
QPointF currentLocation();
void warpCursor(const QPoint &oTo);
// 0, or a non-zero error when the display has no way to hide the cursor.
int hideCursor();
int showCursor();
int moveCursorToPoint(const QPoint &oTo);
bool cursorHidden();
void setLocalEventsSuppressionInterval(double dSeconds);
void associateMouseAndCursor(bool bAssociate);

// What the platform calls the accessibility permission: input can be
// captured and replayed on this display (XInput 2.2 and XTest); else false
// and why.
bool accessibilityEnabled(QString *pstrWhy = nullptr);

// A number preference of the user: the first line of <folder>/<name>, when
// it holds a number.
bool preferenceNumber(const QString &strFolder, const QString &strName, double *pdValue);

// The laptop's virtual key code of an X keysym of the first level.
int virtualKeyCodeOfKeysym(unsigned long nKeysym);

} // namespace EventTap

#endif
