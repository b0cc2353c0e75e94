#ifndef CSTACKORDER_H
#define CSTACKORDER_H

#include <QtGlobal>

// Where the viewer's full-screen window goes among the room display's
// windows. A window manager keeps the windows that ask to stay on top (the
// room unit's own client, its alerts, the room code) above the others; the
// room unit often runs its X server without one, and there a window goes
// wherever it was last raised. The viewer then keeps the same rule itself:
// its window above every other one, and the windows that ask to stay on top
// (the EWMH state _NET_WM_STATE_ABOVE that Qt sets for
// Qt::WindowStaysOnTopHint) raised above it again, in their own order.
namespace StackOrder {

// Raises the top-level X window nWindow under the windows that ask to stay
// on top. False when a window manager runs (it keeps the layers; the caller
// raises the window as usual) or the X display cannot be reached.
bool raiseBelowStayOnTop(quintptr nWindow);

} // namespace StackOrder

#endif
