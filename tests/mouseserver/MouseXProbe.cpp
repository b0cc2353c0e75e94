/*
 * Talks to the X server through one Xlib connection, opened in the constructor and closed in the
 * destructor. The pointer cast on entry to each method keeps Xlib's types out of the header.
 * Readings return plain Qt values and are taken fresh at each call, so callers poll until the
 * server shows what they expect. With no connection, readings give an empty list or the point (-1,
 * -1), and actions do nothing.
 */
#include "MouseXProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window may go between listing it and asking about it (an overlay whose
// link just closed); Xlib's default handler would end the test for that.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

MouseXProbe::MouseXProbe(const QString &strDisplay)
{
    // The handler is process-wide, so it covers other Xlib connections in the test as well.
    XSetErrorHandler(ignoreXError);
    mpDisplay = XOpenDisplay(strDisplay.toLocal8Bit().constData());
}

MouseXProbe::~MouseXProbe()
{
    if (mpDisplay)
        XCloseDisplay(static_cast<Display *>(mpDisplay));
}

QList<QRect> MouseXProbe::viewableWindowsOf(qint64 nPid) const
{
    QList<QRect> lstFound;
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return lstFound;
    const Atom nPidAtom = XInternAtom(pDisplay, "_NET_WM_PID", False);
    Window nRoot = 0, nParent = 0;
    Window *pChildren = nullptr;
    unsigned int nCount = 0;
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &nRoot, &nParent, &pChildren, &nCount))
        return lstFound;
    // These are direct children of the root, so their x and y are already desktop coordinates.
    // They come in stacking order, not sorted by place.
    for (unsigned int n = 0; n < nCount; ++n) {
        XWindowAttributes oAttributes;
        if (!XGetWindowAttributes(pDisplay, pChildren[n], &oAttributes)
            || oAttributes.map_state != IsViewable)
            continue;
        Atom nType = 0;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char *pData = nullptr;
        if (XGetWindowProperty(pDisplay, pChildren[n], nPidAtom, 0, 1, False, XA_CARDINAL, &nType,
                               &nFormat, &nItems, &nAfter, &pData)
                == Success
            && pData && nItems == 1 && nFormat == 32) {
            // Xlib hands out format 32 data as C longs, even where a long has 64 bits.
            if (qint64(*reinterpret_cast<unsigned long *>(pData)) == nPid)
                lstFound << QRect(oAttributes.x, oAttributes.y, oAttributes.width, oAttributes.height);
        }
        // Freed outside the check above, because data can come back even when its type or count is
        // not the wanted one.
        if (pData)
            XFree(pData);
    }
    if (pChildren)
        XFree(pChildren);
    return lstFound;
}

QPoint MouseXProbe::pointer() const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return QPoint(-1, -1);
    Window nRoot = 0, nChild = 0;
    int nRootX = 0, nRootY = 0, nX = 0, nY = 0;
    unsigned int nMask = 0;
    XQueryPointer(pDisplay, DefaultRootWindow(pDisplay), &nRoot, &nChild, &nRootX, &nRootY, &nX, &nY,
                  &nMask);
    return QPoint(nRootX, nRootY);
}

void MouseXProbe::warpPointer(const QPoint &oTo) const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return;
    XWarpPointer(pDisplay, None, DefaultRootWindow(pDisplay), 0, 0, 0, 0, oTo.x(), oTo.y());
    // Without this the request could stay in Xlib's output buffer while the test waits for its
    // effect.
    XSync(pDisplay, False);
}

void MouseXProbe::focus(unsigned long nWindow) const
{
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return;
    XSetInputFocus(pDisplay, Window(nWindow), RevertToPointerRoot, CurrentTime);
    XSync(pDisplay, False);
}

QList<int> MouseXProbe::keysDown() const
{
    QList<int> lstDown;
    Display *pDisplay = static_cast<Display *>(mpDisplay);
    if (!pDisplay)
        return lstDown;
    char acKeys[32] = {0};
    XQueryKeymap(pDisplay, acKeys);
    // The keymap has one bit per keycode: keycode 38 is bit 6 of byte 4.
    for (int n = 0; n < 256; ++n) {
        if (acKeys[n / 8] & (1 << (n % 8)))
            lstDown << n;
    }
    return lstDown;
}
