#include "WBAlert.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace WBAlert {

void prepare(QMessageBox &oBox)
{
    const QRect cDesktop = QApplication::desktop()->geometry();
    oBox.move(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20);
    oBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    oBox.setWindowTitle(QMessageBox::tr("ALERT"));
    oBox.setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
}

void tell(const QString &strText, bool bIcon)
{
    QMessageBox oBox;
    prepare(oBox);
    if (bIcon)
        oBox.setIconPixmap(QPixmap(QStringLiteral(":/l/icon-32x32.png")));
    oBox.setText(strText);
    oBox.setStandardButtons(QMessageBox::Ok);
    oBox.button(QMessageBox::Ok)->setText(QMessageBox::tr("Ok"));
    oBox.setDefaultButton(QMessageBox::Ok);
    oBox.exec();
}

bool ask(const QString &strText)
{
    QMessageBox oBox;
    prepare(oBox);
    oBox.setIconPixmap(QPixmap(QStringLiteral(":/l/icon-32x32.png")));
    oBox.setText(strText);
    oBox.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    oBox.button(QMessageBox::Yes)->setText(QMessageBox::tr("Yes"));
    oBox.button(QMessageBox::No)->setText(QMessageBox::tr("No"));
    oBox.setDefaultButton(QMessageBox::Yes);
    return oBox.exec() == QMessageBox::Yes;
}

} // namespace WBAlert
