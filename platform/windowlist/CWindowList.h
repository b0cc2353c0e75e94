#ifndef CWINDOWLIST_H
#define CWINDOWLIST_H

#include <QPixmap>

// The participant build's window-list capture: what a laptop's window server
// hands out for "every on-screen window over this rectangle", made here from
// the X display the client runs on. The picture is an Xlib grab of the root
// window, so it holds whatever the X server shows there (a compositor's
// output included). The call may return null: no display, a rectangle
// outside the root window, a grab the server refuses.
//
// An image is counted when it is made and when it is released, so that a
// caller that leaks one shows up.

struct CGRect
{
    struct
    {
        double x, y;
    } origin;
    struct
    {
        double width, height;
    } size;
};

inline CGRect CGRectMake(double dX, double dY, double dWidth, double dHeight)
{
    return CGRect{{dX, dY}, {dWidth, dHeight}};
}

typedef struct CGWindowImage *CGImageRef;
typedef quint32 CGWindowListOption;
typedef quint32 CGWindowID;
typedef quint32 CGWindowImageOption;

enum : quint32 {
    kCGWindowListOptionOnScreenOnly = 1u << 0,
    kCGNullWindowID = 0,
    kCGWindowImageDefault = 0,
    kCGWindowImageBoundsIgnoreFraming = 1u << 0
};

// Only kCGWindowListOptionOnScreenOnly with kCGNullWindowID (every window on
// screen) is served; any other list gives null.
CGImageRef CGWindowListCreateImage(CGRect cBounds, CGWindowListOption eList, CGWindowID nWindow,
                                   CGWindowImageOption eImage);
// A null image is ignored, as the window server does.
void CGImageRelease(CGImageRef pImage);

namespace WindowList {
// The picture of an image, at the pixel size the grab returned (null for a
// null image); the image stays the caller's to release.
QPixmap toPixmap(CGImageRef pImage);
// The primary screen's rectangle (0, 0, nWidth, nHeight), on-screen windows,
// framing ignored, as a pixmap; the image is released. Null when the call
// gives none.
QPixmap capturePrimaryScreen(int nWidth, int nHeight);

// Images made and released since the program started.
int imagesMade();
int imagesReleased();
} // namespace WindowList

#endif
