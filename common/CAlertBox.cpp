/*
 * Fills in message boxes that the caller owns: one step sets frame, place and picture, another the
 * buttons and their texts. The file question chains both on a local box and blocks in exec() until
 * it is answered.
 */
#include "CAlertBox.h"

#include "CScreens.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

const char *const AlertBox::kIcon = ":/l/icon-32x32.png";

void AlertBox::prepare(QMessageBox &oBox, const QString &strTitle, const QString &strText, Options eOptions,
                       const QString &strObjectName, const QString &strIcon)
{
    // OnTop wins when both flags are given. Qt hides a widget whose window flags change, so a box
    // is prepared before it is shown.
    if (eOptions & OnTop)
        oBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    else if (eOptions & AddOnTop)
        oBox.setWindowFlags(oBox.windowFlags() | Qt::WindowStaysOnTopHint);
    if (eOptions & Placed) {
        const QRect cDesktop = Screens::desktop();
        // A 1920 x 1080 desktop gives 660, 380.
        oBox.move(cDesktop.width() / 3 + 20, cDesktop.height() / 3 + 20);
    }
    if (!strObjectName.isEmpty())
        oBox.setObjectName(strObjectName);
    oBox.setWindowTitle(strTitle);
    oBox.setWindowIcon(QIcon(strIcon));
    if (eOptions & Information)
        oBox.setIcon(QMessageBox::Information);
    // Comes after setIcon(), which would replace the picture with the standard icon.
    if (eOptions & Picture)
        oBox.setIconPixmap(QPixmap(strIcon));
    oBox.setText(strText);
}

void AlertBox::setButtons(QMessageBox &oBox, const Buttons &lstButtons, QMessageBox::StandardButton eDefault)
{
    QMessageBox::StandardButtons eAll = QMessageBox::NoButton;
    for (const auto &oButton : lstButtons)
        eAll |= oButton.first;
    oBox.setStandardButtons(eAll);
    // button() finds only what setStandardButtons() has created, hence the second pass.
    for (const auto &oButton : lstButtons)
        oBox.button(oButton.first)->setText(oButton.second);
    if (eDefault != QMessageBox::NoButton)
        oBox.setDefaultButton(eDefault);
}

QMessageBox::StandardButton AlertBox::askFileQuestion(const FileQuestion &oQuestion)
{
    QMessageBox oBox;
    prepare(oBox, oQuestion.strTitle, oQuestion.strText, oQuestion.eOptions, oQuestion.strObjectName);
    setButtons(oBox,
               {{QMessageBox::Yes, oQuestion.strYes},
                {QMessageBox::YesToAll, oQuestion.strYesToAll},
                {QMessageBox::Cancel, oQuestion.strCancel}},
               QMessageBox::Yes);
    // Closing the box yields Cancel because Qt takes that button as the escape button.
    return static_cast<QMessageBox::StandardButton>(oBox.exec());
}
