#include "CConnectionLimit.h"
#include "CScreens.h"
#include "CXDisplay.h"
#include "myserver.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // Every injection goes through this connection; without an X display
    // there is nothing to serve.
    if (!CXDisplay::open()) {
        const char *pcName = std::getenv("DISPLAY");
        std::fprintf(stderr, "NUVMouseServer: cannot open the X display \"%s\"; not started.\n",
                     pcName ? pcName : "");
        return 1;
    }
    // Every connection holds a descriptor.
    CConnectionLimit::raiseDescriptorLimit();
    // The overlays are painted by Qt's raster engine. Without this, the
    // first translucent window makes Qt pick its visual through GLX, which
    // loads the software OpenGL driver (tens of MB) for nothing.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication oApp(argc, argv);
    Q_INIT_RESOURCE(mouseserver);
    // Overlays come and go with connections; none of them is the main window.
    oApp.setQuitOnLastWindowClosed(false);

    const QRect rDesktop = Screens::desktop();
    MyServer *pServer = new MyServer;
    pServer->StartServer(rDesktop.width(), rDesktop.height());
    return oApp.exec();
}
