#ifndef CMOVEEVENT_H
#define CMOVEEVENT_H

#include <QMainWindow>
#include <QPoint>

// Lets the frameless main window be dragged anywhere on its surface. A move
// that would take the top-left corner out of the reachable range (x -80 to
// screen width - 100, y 0 to screen height - 20 of screen 0) is dropped as a
// whole, never clamped. Other parts set mbMoveLock while they use the mouse.
class CMoveEvent : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMoveEvent(QWidget *pParent = nullptr);

    bool mbMoveLock = false;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

private:
    QPoint mcPressPoint;
};

#endif
