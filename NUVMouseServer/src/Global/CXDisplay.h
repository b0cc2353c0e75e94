#ifndef CXDISPLAY_H
#define CXDISPLAY_H

// Xlib's own names, declared here so that Qt code may include this header:
// Xlib's macros clash with Qt's headers, so only .cpp files include Xlib,
// after their Qt headers.
typedef struct _XDisplay Display;

// The one Xlib connection of the process, opened on the display that the
// environment names before any connection is served. Every overlay injects
// through it from the GUI thread, so it needs no lock.
//
// Xlib's default error handler ends the process; an injected event that the
// server refuses (a keycode without a key, say) must not take every other
// user's pointer down with it, so errors are written to the debug output.
namespace CXDisplay {

// Opens the connection; false when there is no X display.
bool open();
Display *display();
unsigned long rootWindow();   // the root window's XID

} // namespace CXDisplay

#endif
