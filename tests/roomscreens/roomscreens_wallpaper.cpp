// Puts a wallpaper on the X screen the way a room unit's desktop does: the
// picture becomes the background of the root window and stays there after
// this program ends. Usage: roomscreens_wallpaper <picture.png>
#include <QGuiApplication>
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: roomscreens_wallpaper <picture.png>\n");
        return 2;
    }
    QImage oPicture;
    if (!oPicture.load(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    Display *pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const int nScreen = DefaultScreen(pDisplay);
    const Window nRoot = RootWindow(pDisplay, nScreen);
    XWindowAttributes oRootAttr;
    XGetWindowAttributes(pDisplay, nRoot, &oRootAttr);
    const QImage oScaled = oPicture.scaled(oRootAttr.width, oRootAttr.height)
                               .convertToFormat(QImage::Format_RGB32);

    const int nDepth = DefaultDepth(pDisplay, nScreen);
    Pixmap nPixmap = XCreatePixmap(pDisplay, nRoot, oScaled.width(), oScaled.height(), nDepth);
    XImage *pImage = XCreateImage(pDisplay, DefaultVisual(pDisplay, nScreen), nDepth, ZPixmap, 0,
                                  nullptr, oScaled.width(), oScaled.height(), 32, 0);
    pImage->data = static_cast<char *>(std::malloc(pImage->bytes_per_line * pImage->height));
    for (int y = 0; y < oScaled.height(); ++y)
        std::memcpy(pImage->data + y * pImage->bytes_per_line, oScaled.constScanLine(y),
                    oScaled.width() * 4);
    GC pGc = XCreateGC(pDisplay, nPixmap, 0, nullptr);
    XPutImage(pDisplay, nPixmap, pGc, pImage, 0, 0, 0, 0, oScaled.width(), oScaled.height());
    XFreeGC(pDisplay, pGc);
    XDestroyImage(pImage);

    XSetWindowBackgroundPixmap(pDisplay, nRoot, nPixmap);
    XClearWindow(pDisplay, nRoot);
    // Keep the pixmap when this client goes.
    XSetCloseDownMode(pDisplay, RetainPermanent);
    XCloseDisplay(pDisplay);
    return 0;
}
