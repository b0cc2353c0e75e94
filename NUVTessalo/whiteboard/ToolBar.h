#ifndef TOOLBAR_H
#define TOOLBAR_H

#include <QWidget>

class CWBMainWidget;
class OtherScreenView;
class WBBoardView;

// The floating bar of the whiteboard window, of the second-screen view and
// of the desktop annotation's dock. It stays a child widget of its owner; it
// does not move with the mouse and paints nothing itself.
class ToolBar : public QWidget
{
public:
    explicit ToolBar(CWBMainWidget *pWindow);
    explicit ToolBar(OtherScreenView *pView);
    explicit ToolBar(WBBoardView *pView);

    QWidget *mpOwner = nullptr;
    bool mbAnnotationDock = false;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    void closeAnnotationPopups();
};

#endif
