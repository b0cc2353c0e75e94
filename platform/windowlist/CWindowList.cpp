/*
 * Copies a rectangle of the X11 root window into an image. CGWindowListCreateImage() grabs and
 * converts the pixels and returns an image the caller owns and must pass to CGImageRelease();
 * capturePrimaryScreen() does both around a conversion to QPixmap. Two atomic counters record
 * images made and released, so their difference is the number still held.
 */
#include "CWindowList.h"

#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cmath>

struct CGWindowImage
{
    QImage cPicture;
};

namespace {
std::atomic<int> g_nMade{0};
std::atomic<int> g_nReleased{0};

// A 24- or 32-bit TrueColor image, which is what every X server here
// serves; its masks say where each channel sits.
QImage fromXImage(XImage *pImage)
{
    if (pImage->bits_per_pixel != 32 && pImage->bits_per_pixel != 24)
        return QImage();
    // Counts the zero bits below a channel's mask: 0xff0000 gives 16, which brings the masked
    // pixel down to 0-255. An empty mask ends the loop at once and gives 0.
    auto shiftOf = [](unsigned long nMask) {
        int nShift = 0;
        while (nMask && !(nMask & 1)) {
            nMask >>= 1;
            ++nShift;
        }
        return nShift;
    };
    const int nRed = shiftOf(pImage->red_mask), nGreen = shiftOf(pImage->green_mask),
              nBlue = shiftOf(pImage->blue_mask);
    QImage cPicture(pImage->width, pImage->height, QImage::Format_RGB32);
    for (int y = 0; y < pImage->height; ++y) {
        auto *pLine = reinterpret_cast<QRgb *>(cPicture.scanLine(y));
        for (int x = 0; x < pImage->width; ++x) {
            // XGetPixel() allows for the image's byte order and pixel size, so both accepted
            // formats share this loop.
            const unsigned long nPixel = XGetPixel(pImage, x, y);
            pLine[x] = qRgb(int((nPixel & pImage->red_mask) >> nRed), int((nPixel & pImage->green_mask) >> nGreen),
                            int((nPixel & pImage->blue_mask) >> nBlue));
        }
    }
    return cPicture;
}

// Xlib's default handler ends the process on a protocol error; with this one a failed grab comes
// back as null.
int silentErrors(Display *, XErrorEvent *) { return 0; }
} // namespace

CGImageRef CGWindowListCreateImage(CGRect cBounds, CGWindowListOption eList, CGWindowID nWindow,
                                   CGWindowImageOption)
{
    if (!(eList & kCGWindowListOptionOnScreenOnly) || nWindow != kCGNullWindowID)
        return nullptr;
    const int nX = int(std::floor(cBounds.origin.x)), nY = int(std::floor(cBounds.origin.y));
    const int nWidth = int(std::ceil(cBounds.size.width)), nHeight = int(std::ceil(cBounds.size.height));
    if (nWidth <= 0 || nHeight <= 0)
        return nullptr;
    // A connection of its own, so that the grab neither waits on nor
    // disturbs the toolkit's; DISPLAY says which server.
    Display *pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return nullptr;
    XErrorHandler pOld = XSetErrorHandler(&silentErrors);
    const Window nRoot = DefaultRootWindow(pDisplay);
    XWindowAttributes oRoot;
    QImage cPicture;
    // XGetImage() fails for a rectangle that reaches off the root window, so it must fit whole: on
    // a 1920-wide screen, x 1000 with width 920 passes and 921 does not.
    if (XGetWindowAttributes(pDisplay, nRoot, &oRoot) && nX >= 0 && nY >= 0 && nX + nWidth <= oRoot.width
        && nY + nHeight <= oRoot.height) {
        if (XImage *pImage = XGetImage(pDisplay, nRoot, nX, nY, unsigned(nWidth), unsigned(nHeight), AllPlanes,
                                       ZPixmap)) {
            cPicture = fromXImage(pImage);
            XDestroyImage(pImage);
        }
    }
    // The error handler is process-wide. This round trip brings in outstanding errors while the
    // silent one is still installed; only then is the old one restored.
    XSync(pDisplay, False);
    XSetErrorHandler(pOld);
    XCloseDisplay(pDisplay);
    if (cPicture.isNull())
        return nullptr;
    ++g_nMade;
    return new CGWindowImage{cPicture};
}

void CGImageRelease(CGImageRef pImage)
{
    if (!pImage)
        return;
    ++g_nReleased;
    delete pImage;
}

namespace WindowList {
QPixmap toPixmap(CGImageRef pImage) { return pImage ? QPixmap::fromImage(pImage->cPicture) : QPixmap(); }

QPixmap capturePrimaryScreen(int nWidth, int nHeight)
{
    CGImageRef pImage = CGWindowListCreateImage(CGRectMake(0, 0, nWidth, nHeight), kCGWindowListOptionOnScreenOnly,
                                                kCGNullWindowID, kCGWindowImageBoundsIgnoreFraming);
    if (!pImage)
        return QPixmap();
    // The pixmap does not depend on pImage once made, so the image can be released before
    // returning.
    const QPixmap cPixmap = toPixmap(pImage);
    CGImageRelease(pImage);
    return cPixmap;
}

int imagesMade() { return g_nMade; }
int imagesReleased() { return g_nReleased; }
} // namespace WindowList
