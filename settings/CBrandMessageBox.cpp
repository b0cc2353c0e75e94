/*
 * Builds a message box on the stack for one call and waits in exec() until it is answered, so the
 * box is gone when the caller gets the pressed button.
 */
#include "CBrandMessageBox.h"

#include "CScreens.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

const char *const BrandMessageBox::kObjectName = "BrandMessageBox";

int BrandMessageBox::show(const QString &strBrand, const QString &strText, QMessageBox::StandardButtons eButtons,
                          QMessageBox::StandardButton eDefault)
{
    QMessageBox oBox;
    oBox.setObjectName(QLatin1String(kObjectName));
    const QRect cDesktop = Screens::desktop();
    // On a 1920 x 1080 desktop the box is placed at 640 + 20 = 660 across and 360 + 20 = 380 down.
    oBox.move(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20);
    oBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    QString strIcon;
    if (strBrand == QLatin1String("Tessalo"))
        strIcon = QStringLiteral(":/new/prefix1/icon-32x32.png");
    else if (strBrand == QLatin1String("Oro"))
        strIcon = QStringLiteral(":/new/prefix1/oroicon-32x32.png");
    if (!strIcon.isEmpty()) {
        oBox.setWindowTitle(strBrand);
        oBox.setWindowIcon(QIcon(strIcon));
        oBox.setIconPixmap(QPixmap(strIcon));
    }
    oBox.setText(strText);
    oBox.setStandardButtons(eButtons);
    if (eDefault != QMessageBox::NoButton)
        oBox.setDefaultButton(eDefault);
    return oBox.exec();
}
