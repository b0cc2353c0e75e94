/*
 * Starts the settings program in 13-pixel Verdana, set again for five widget classes, since a
 * platform's own class font wins over the general one.
 */
#include "CMainWindow.h"
#include "CFontSubstitutes.h"

#include <QApplication>
#include <QFont>

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    installFontSubstitutes();
    QFont oFont(QStringLiteral("Verdana"));
    oFont.setPixelSize(13);
    QApplication::setFont(oFont);
    for (const char *pszClass : {"QLabel", "QLineEdit", "QPushButton", "QCheckBox", "QGroupBox"})
        QApplication::setFont(oFont, pszClass);
    CMainWindow oWindow(nullptr);
    return oApp.exec();
}
