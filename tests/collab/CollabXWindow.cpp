/*
 * Wraps one Xlib connection and one simple window on a named display, so that a test can watch key
 * input there and inject pointer input. The constructor opens the connection that the other
 * non-static methods share; if that fails they do nothing or return a fallback value. Call show()
 * before expecting keys, since it maps the window and gives it the focus, then keys() to collect
 * what arrived. Pointer injection acts on the whole display, not just this window.
 */
#include "CollabXWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

CollabXWindow::CollabXWindow(const QString &strDisplay, const QSize &oSize, unsigned long nRgb)
{
    Display *pDisplay = XOpenDisplay(strDisplay.toLocal8Bit().constData());
    mpDisplay = pDisplay;
    if (!pDisplay)
        return;
    mnWindow = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, unsigned(oSize.width()),
                                   unsigned(oSize.height()), 0, 0, nRgb);
    // The key masks feed keys(); structure events also land in that queue and are discarded there.
    XSelectInput(pDisplay, mnWindow, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
}

CollabXWindow::~CollabXWindow()
{
    if (mpDisplay)
        XCloseDisplay(static_cast<Display *>(mpDisplay));
}

void CollabXWindow::show(const QPoint &oAt)
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return;
    XMoveWindow(pDisplay, mnWindow, oAt.x(), oAt.y());
    XMapRaised(pDisplay, mnWindow);
    // Focus needs a viewable window.
    for (int n = 0; n < 200; ++n) {
        XWindowAttributes oAttributes;
        XGetWindowAttributes(pDisplay, mnWindow, &oAttributes);
        if (oAttributes.map_state == IsViewable)
            break;
        // The round trip lets the server handle pending requests before the map state is read
        // again.
        XSync(pDisplay, False);
    }
    XSetInputFocus(pDisplay, mnWindow, RevertToParent, CurrentTime);
    // Waits until the server has handled the focus request, so keys sent afterwards from another
    // connection find it in place.
    XSync(pDisplay, False);
}

QList<int> CollabXWindow::keys()
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return mlstKeys;
    // XPending does not block, so XNextEvent runs only when an event is already queued.
    while (XPending(pDisplay)) {
        XEvent oEvent;
        XNextEvent(pDisplay, &oEvent);
        if (oEvent.type == KeyPress)
            mlstKeys << int(oEvent.xkey.keycode);
        else if (oEvent.type == KeyRelease)
            mlstKeys << -int(oEvent.xkey.keycode);
    }
    // The list is never cleared: pressing and releasing keycode 38 gives 38, -38, and later calls
    // return both again before newer entries.
    return mlstKeys;
}

int CollabXWindow::keycodeOf(const char *pcKeysym) const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return 0;
    // An unknown name yields keycode 0, the same result as without a display.
    return XKeysymToKeycode(pDisplay, XStringToKeysym(pcKeysym));
}

QPoint CollabXWindow::pointer() const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return QPoint(-1, -1);
    Window nRoot = 0, nChild = 0;
    int nRootX = 0, nRootY = 0, nX = 0, nY = 0;
    unsigned int nMask = 0;
    XQueryPointer(pDisplay, DefaultRootWindow(pDisplay), &nRoot, &nChild, &nRootX, &nRootY, &nX, &nY, &nMask);
    return QPoint(nRootX, nRootY);
}

void CollabXWindow::moveTo(const QPoint &oTo) const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return;
    XTestFakeMotionEvent(pDisplay, -1, oTo.x(), oTo.y(), CurrentTime);
    // Without the flush the request could stay in Xlib's output buffer, as no reply is awaited.
    XFlush(pDisplay);
}

void CollabXWindow::moveBy(int dx, int dy) const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return;
    XTestFakeRelativeMotionEvent(pDisplay, dx, dy, CurrentTime);
    XFlush(pDisplay);
}

void CollabXWindow::button(int nButton, bool bPress) const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return;
    XTestFakeButtonEvent(pDisplay, unsigned(nButton), bPress ? True : False, CurrentTime);
    XFlush(pDisplay);
}

long CollabXWindow::screenPixel(const QString &strDisplay, const QPoint &oAt)
{
    Display *pDisplay = XOpenDisplay(strDisplay.toLocal8Bit().constData());
    if (!pDisplay)
        return -1;
    long nPixel = -1;
    // The root window's image is the screen, the windows above it included.
    if (XImage *pImage = XGetImage(pDisplay, DefaultRootWindow(pDisplay), oAt.x(), oAt.y(), 1, 1, AllPlanes, ZPixmap)) {
        // Keeps the low 24 bits, so 0xff336699 becomes 0x336699 and no pixel can equal the -1
        // failure value.
        nPixel = long(XGetPixel(pImage, 0, 0) & 0xffffff);
        XDestroyImage(pImage);
    }
    XCloseDisplay(pDisplay);
    return nPixel;
}
