// Saves what the X screen shows, both heads where there are two, as a PNG.
// Usage: roomscreens_grab <file.png>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication oApp(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: roomscreens_grab <file.png>\n");
        return 2;
    }
    QScreen *pScreen = QGuiApplication::primaryScreen();
    const QRect oAll = pScreen->virtualGeometry();
    const QPixmap oShot = pScreen->grabWindow(0, oAll.x(), oAll.y(), oAll.width(), oAll.height());
    return oShot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
