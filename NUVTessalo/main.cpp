/*
 * Installs the build traits before anything else, sets up fonts around creating the application
 * object, and runs one window until the loop ends.
 */
#include "CBuildTraits.h"
#include "CMainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    CBuildTraits::install(tessaloBuildTraits());
    QApplication::setDesktopSettingsAware(false);
    CBuildTraits::prepareFonts();

    QApplication oApp(argc, argv);
    CBuildTraits::installWidgetFonts();
    CMainWindow *pWindow = new CMainWindow(nullptr);
    pWindow->show();
    const int nResult = oApp.exec();
    delete pWindow;
    return nResult;
}
