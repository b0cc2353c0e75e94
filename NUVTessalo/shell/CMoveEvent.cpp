/*
 * Keeps the grabbed point of the window under the cursor while dragging.
 */
#include "CMoveEvent.h"

#include "CScreens.h"

#include <QApplication>
#include <QMouseEvent>

CMoveEvent::CMoveEvent(QWidget *pParent)
    : QMainWindow(pParent)
{
}

void CMoveEvent::mousePressEvent(QMouseEvent *pEvent)
{
    mcPressPoint = pEvent->pos();
}

void CMoveEvent::mouseMoveEvent(QMouseEvent *pEvent)
{
    // Pressed at (30, 10) with the cursor now at (500, 200), the top-left corner goes to (470,
    // 190).
    const QPoint cTarget = pEvent->globalPos() - mcPressPoint;
    const QRect cScreen = Screens::geometry(0);
    if (mbMoveLock)
        return;
    if (cTarget.x() < -80 || cTarget.y() < 0)
        return;
    if (cTarget.x() > cScreen.width() - 100 || cTarget.y() > cScreen.height() - 20)
        return;
    move(cTarget);
}
