#ifndef CFLOATWINDOW_H
#define CFLOATWINDOW_H

#include <QPoint>
#include <QPointer>
#include <QWidget>

class CMainWindow;
class QFrame;
class QLabel;

// The small button that stays on screen while the main window is away. On
// the room unit's own client it is a quick-launch icon in the bottom-left
// corner that brings the main window back; on a participant's client a
// "Stop Collaboration" button in the top-right corner. Always a top-level
// window; it can be dragged, and a press that travels no more than
// knDragThreshold pixels counts as a click.
class CFloatWindow : public QWidget
{
    Q_OBJECT
public:
    static const int knDragThreshold = 20;

    CFloatWindow(CMainWindow *pOwner, QWidget *pParent = nullptr);

    QFrame *mlblFrame = nullptr;
    QLabel *mlabelIcon = nullptr;
    QLabel *mlblText = nullptr;

    // The question a participant's click asks; Yes ends the collaboration.
    static QString StopQuestion();

public slots:
    void CloseWindow();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;

private:
    bool isGatewayRole() const;
    void clicked();

    QPointer<CMainWindow> mpOwner;
    bool mbMoved = false;
    QPoint mcPressPoint;      // inside the window
    QPoint mcPressPosition;   // on the desktop
};

#endif
