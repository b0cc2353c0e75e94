/*
 * Builds pop-up pieces as children at fixed positions, so the pop-up deletes them with itself; a
 * piece added while it is already visible needs its own show().
 */
#include "WBPopup.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace WBPopup {

QLabel *addLabel(QWidget *pPopup, const QString &strText, const QRect &cGeometry)
{
    auto *pLabel = new QLabel(strText, pPopup);
    pLabel->setGeometry(cGeometry);
    pLabel->setStyleSheet(QStringLiteral("color: white;background-color: transparent;"));
    return pLabel;
}

QToolButton *addButton(QWidget *pPopup, const char *pszName, const char *pszIcon, int nIconSize,
                       const QRect &cGeometry)
{
    auto *pButton = new QToolButton(pPopup);
    // Name and icon path are both read as Latin-1, so UTF-8 text beyond ASCII would come out
    // garbled.
    pButton->setObjectName(QLatin1String(pszName));
    pButton->setIcon(QIcon(QLatin1String(pszIcon)));
    pButton->setIconSize(QSize(nIconSize, nIconSize));
    pButton->setGeometry(cGeometry);
    pButton->setStyleSheet(QStringLiteral("background-color: transparent;"));
    return pButton;
}

} // namespace WBPopup
