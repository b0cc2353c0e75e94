#include "CBuildTraits.h"
#include "CMainWindow.h"

#include <QApplication>
#include <QFont>

int main(int argc, char **argv)
{
    CBuildTraits::install(tessaloBuildTraits());
    const int nPoints = CBuildTraits::current()->widgetFontPoints();

    QApplication::setDesktopSettingsAware(false);
    QApplication::setFont(QFont(QStringLiteral("verdana")));
    static const char *const s_aClasses[] = {
        "QCheckBox", "QLabel", "QLineEdit", "QWidget", "QPushButton",
        "QToolButton", "QAbstractButton", "QTableWidget", "QComboBox" };
    for (const char *pszClass : s_aClasses)
        QApplication::setFont(QFont(QApplication::font().family(), nPoints), pszClass);

    QApplication oApp(argc, argv);
    CMainWindow *pWindow = new CMainWindow(nullptr);
    pWindow->show();
    const int nResult = oApp.exec();
    delete pWindow;
    return nResult;
}
