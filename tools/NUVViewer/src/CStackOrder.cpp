#include "CStackOrder.h"

#include <QVector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window that went away between the listing and the question is no
// error of ours: the answers of this connection are checked one by one.
int silentErrors(Display *, XErrorEvent *) { return 0; }

// The window a property of type WINDOW names, 0 without one.
Window windowProperty(Display *pDisplay, Window nWindow, Atom nProperty)
{
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char *pData = nullptr;
    Window nValue = 0;
    if (XGetWindowProperty(pDisplay, nWindow, nProperty, 0, 1, False, XA_WINDOW, &nType, &nFormat, &nItems, &nAfter,
                           &pData) == Success
        && nType == XA_WINDOW && nFormat == 32 && nItems == 1 && pData)
        nValue = *reinterpret_cast<Window *>(pData);
    if (pData)
        XFree(pData);
    return nValue;
}

// EWMH: a running window manager names its check window on the root window,
// and the check window names itself.
bool windowManagerRuns(Display *pDisplay)
{
    const Atom nCheck = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    const Window nChild = windowProperty(pDisplay, DefaultRootWindow(pDisplay), nCheck);
    return nChild && windowProperty(pDisplay, nChild, nCheck) == nChild;
}

bool asksToStayOnTop(Display *pDisplay, Window nWindow, Atom nState, Atom nAbove, Atom nStaysOnTop)
{
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char *pData = nullptr;
    bool bOnTop = false;
    if (XGetWindowProperty(pDisplay, nWindow, nState, 0, 64, False, XA_ATOM, &nType, &nFormat, &nItems, &nAfter,
                           &pData) == Success
        && nType == XA_ATOM && nFormat == 32 && pData) {
        const Atom *pAtoms = reinterpret_cast<const Atom *>(pData);
        for (unsigned long i = 0; i < nItems && !bOnTop; ++i)
            bOnTop = pAtoms[i] == nAbove || pAtoms[i] == nStaysOnTop;
    }
    if (pData)
        XFree(pData);
    return bOnTop;
}

} // namespace

bool StackOrder::raiseBelowStayOnTop(quintptr nWindow)
{
    // A connection of its own: the program's Qt connection has mapped the
    // window and waited for the server (Qt syncs after a map), so the window
    // is there for this one.
    Display *pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    XErrorHandler pPrevious = XSetErrorHandler(silentErrors);
    const bool bOwnStacking = !windowManagerRuns(pDisplay);
    if (bOwnStacking) {
        const Window nOwn = Window(nWindow);
        const Atom nState = XInternAtom(pDisplay, "_NET_WM_STATE", False);
        const Atom nAbove = XInternAtom(pDisplay, "_NET_WM_STATE_ABOVE", False);
        const Atom nStaysOnTop = XInternAtom(pDisplay, "_NET_WM_STATE_STAYS_ON_TOP", False);
        // The top-level windows from the bottom up; the viewable ones that
        // ask to stay on top go back over the viewer in that order.
        QVector<Window> lstOnTop;
        Window nRoot = 0, nParent = 0;
        Window *pChildren = nullptr;
        unsigned int nChildren = 0;
        if (XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &nRoot, &nParent, &pChildren, &nChildren)) {
            for (unsigned int i = 0; i < nChildren; ++i) {
                XWindowAttributes oAttributes;
                if (pChildren[i] != nOwn && XGetWindowAttributes(pDisplay, pChildren[i], &oAttributes)
                    && oAttributes.map_state == IsViewable
                    && asksToStayOnTop(pDisplay, pChildren[i], nState, nAbove, nStaysOnTop))
                    lstOnTop << pChildren[i];
            }
            if (pChildren)
                XFree(pChildren);
        }
        XRaiseWindow(pDisplay, nOwn);
        for (const Window nOnTop : lstOnTop)
            XRaiseWindow(pDisplay, nOnTop);
        XSync(pDisplay, False);
    }
    XSetErrorHandler(pPrevious);
    XCloseDisplay(pDisplay);
    return bOwnStacking;
}
