/*
 * Holds the process's single X connection and its root window; open() must succeed before
 * display() and rootWindow() return anything but null and 0.
 */
#include "CXDisplay.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

Display *spDisplay = nullptr;
Window svRoot = 0;

int logXError(Display *pDisplay, XErrorEvent *pEvent)
{
    char acText[256] = {0};
    XGetErrorText(pDisplay, pEvent->error_code, acText, sizeof acText - 1);
    std::fprintf(stderr, "X error: %s (request %d.%d)\n", acText, int(pEvent->request_code),
                 int(pEvent->minor_code));
    return 0;
}

} // namespace

bool CXDisplay::open()
{
    if (spDisplay)
        return true;
    spDisplay = XOpenDisplay(nullptr);
    if (!spDisplay)
        return false;
    svRoot = XDefaultRootWindow(spDisplay);
    // Xlib's default handler ends the process on a protocol error; this one logs it and lets the
    // program go on.
    XSetErrorHandler(logXError);
    return true;
}

Display *CXDisplay::display() { return spDisplay; }

unsigned long CXDisplay::rootWindow() { return svRoot; }
