#ifndef WBPOPUP_H
#define WBPOPUP_H

#include <QRect>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// The pieces the pen and eraser pop-ups of the board and of the desktop
// overlay are made of: a white caption and a flat icon button. Each
// controller keeps its own table of positions and its own connections.
namespace WBPopup {
QLabel *addLabel(QWidget *pPopup, const QString &strText, const QRect &cGeometry);
QToolButton *addButton(QWidget *pPopup, const char *pszName, const char *pszIcon, int nIconSize,
                       const QRect &cGeometry);
}

#endif
