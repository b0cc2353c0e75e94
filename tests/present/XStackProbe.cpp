/*
 * Reads an X server's window stack over its own connection and can add a plain window to it as a
 * reference to compare against. A caller takes a list of the visible top-level windows, looks up
 * places in it and compares them: the higher index lies on top. Places count only within one list,
 * as each call asks the server again. Without a connection the list is empty and no window is
 * made.
 */
#include "XStackProbe.h"

#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// A window that went away between the listing and the question is left out.
int silentErrors(Display *, XErrorEvent *) { return 0; }
} // namespace

XStackProbe::XStackProbe(const QString &strDisplay)
    : mpDisplay(XOpenDisplay(strDisplay.toLocal8Bit().constData()))
{
    // Xlib's default handler ends the process on an error such as BadWindow. The handler holds for
    // the whole process, not just for this connection.
    XSetErrorHandler(silentErrors);
}

XStackProbe::~XStackProbe()
{
    if (!mpDisplay)
        return;
    for (const quintptr nId : mlstOwn)
        XDestroyWindow(mpDisplay, Window(nId));
    XCloseDisplay(mpDisplay);
}

quintptr XStackProbe::mapPlainWindow(const QRect &cGeometry)
{
    if (!mpDisplay)
        return 0;
    const Window nWindow = XCreateSimpleWindow(mpDisplay, DefaultRootWindow(mpDisplay), cGeometry.x(), cGeometry.y(),
                                               unsigned(cGeometry.width()), unsigned(cGeometry.height()), 0, 0, 0);
    XStoreName(mpDisplay, nWindow, "plain window");
    XMapRaised(mpDisplay, nWindow);
    // Waits until the server has worked through the requests, so the window is in the stack before
    // the caller lists it.
    XSync(mpDisplay, False);
    mlstOwn << quintptr(nWindow);
    return quintptr(nWindow);
}

QList<XStackProbe::TopLevel> XStackProbe::viewable() const
{
    QList<TopLevel> lstWindows;
    if (!mpDisplay)
        return lstWindows;
    XSync(mpDisplay, False);
    const Atom nPidAtom = XInternAtom(mpDisplay, "_NET_WM_PID", False);
    Window nRoot = 0, nParent = 0;
    Window *pChildren = nullptr;
    unsigned int nChildren = 0;
    // XQueryTree gives the children in stacking order, bottom first, and the loop keeps that
    // order; skipped windows close up the indices without changing who is above whom.
    if (!XQueryTree(mpDisplay, DefaultRootWindow(mpDisplay), &nRoot, &nParent, &pChildren, &nChildren))
        return lstWindows;
    for (unsigned int i = 0; i < nChildren; ++i) {
        XWindowAttributes oAttributes;
        if (!XGetWindowAttributes(mpDisplay, pChildren[i], &oAttributes) || oAttributes.map_state != IsViewable)
            continue;
        TopLevel oWindow;
        oWindow.nId = quintptr(pChildren[i]);
        oWindow.cGeometry = QRect(oAttributes.x, oAttributes.y, oAttributes.width, oAttributes.height);
        char *pName = nullptr;
        if (XFetchName(mpDisplay, pChildren[i], &pName) && pName) {
            oWindow.strTitle = QString::fromLocal8Bit(pName);
            XFree(pName);
        }
        Atom nType = None;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char *pData = nullptr;
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the read
        // through unsigned long. Without the property the type comes back as None and nPid stays
        // 0.
        if (XGetWindowProperty(mpDisplay, pChildren[i], nPidAtom, 0, 1, False, XA_CARDINAL, &nType, &nFormat, &nItems,
                               &nAfter, &pData) == Success
            && nType == XA_CARDINAL && nFormat == 32 && nItems == 1 && pData)
            oWindow.nPid = qint64(*reinterpret_cast<unsigned long *>(pData));
        // Freed outside the check above, since Xlib may allocate a buffer even when the type or
        // the item count does not fit.
        if (pData)
            XFree(pData);
        lstWindows << oWindow;
    }
    if (pChildren)
        XFree(pChildren);
    return lstWindows;
}

// The lowest match wins when a process has several windows of that title. As -1 is below every
// real index, a missing window compares as lying under all others.
int XStackProbe::indexOf(const QList<TopLevel> &lstWindows, qint64 nPid, const QString &strTitle)
{
    for (int i = 0; i < lstWindows.size(); ++i)
        if (lstWindows.at(i).nPid == nPid && lstWindows.at(i).strTitle == strTitle)
            return i;
    return -1;
}

int XStackProbe::indexOf(const QList<TopLevel> &lstWindows, quintptr nId)
{
    for (int i = 0; i < lstWindows.size(); ++i)
        if (lstWindows.at(i).nId == nId)
            return i;
    return -1;
}

// Text for a failed check's message, with sizes in X geometry form: 400 by 300 at (100, 100) reads
// 400x300+100+100.
QString XStackProbe::describe(const QList<TopLevel> &lstWindows)
{
    QStringList lstText;
    for (const TopLevel &oWindow : lstWindows)
        lstText << QStringLiteral("\"%1\" pid %2 %3x%4+%5+%6")
                       .arg(oWindow.strTitle)
                       .arg(oWindow.nPid)
                       .arg(oWindow.cGeometry.width())
                       .arg(oWindow.cGeometry.height())
                       .arg(oWindow.cGeometry.x())
                       .arg(oWindow.cGeometry.y());
    return QStringLiteral("bottom to top: ") + lstText.join(QStringLiteral(", "));
}
