#include "ToolBar.h"

#include "CWBMainWidget.h"
#include "OtherScreenView.h"
#include "WBBoardView.h"
#include "WBDesktopAnnotationController.h"

ToolBar::ToolBar(CWBMainWidget *pWindow) : QWidget(pWindow), mpOwner(pWindow)
{
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

ToolBar::ToolBar(OtherScreenView *pView) : QWidget(pView), mpOwner(pView)
{
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

// The desktop annotation's dock: a window-manager-free child of the overlay.
ToolBar::ToolBar(WBBoardView *pView) : QWidget(pView), mpOwner(pView), mbAnnotationDock(true)
{
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setStyleSheet(QStringLiteral("background-color: rgba(127,127,127,255);color: white;border-style: outset;"
                                 "border-width: 3px;border-radius: 20px;border-color: beige;"));
}

// On the overlay's dock a press or a move closes the overlay's option pop-ups.
void ToolBar::closeAnnotationPopups()
{
    if (!mbAnnotationDock)
        return;
    auto *pView = qobject_cast<WBBoardView *>(mpOwner);
    WBDesktopAnnotationController *pOverlay = pView ? pView->mpDesktopAnnotation : nullptr;
    if (!pOverlay)
        return;
    if (pOverlay->mpPenOptions && pOverlay->mpPenOptions->isVisible())
        pOverlay->mpPenOptions->close();
    if (pOverlay->mpEraserOptions && pOverlay->mpEraserOptions->isVisible())
        pOverlay->mpEraserOptions->close();
}

void ToolBar::mousePressEvent(QMouseEvent *)
{
    setCursor(Qt::ArrowCursor);
    closeAnnotationPopups();
}
void ToolBar::mouseReleaseEvent(QMouseEvent *) { setCursor(Qt::ArrowCursor); }
void ToolBar::mouseMoveEvent(QMouseEvent *)
{
    setCursor(Qt::ArrowCursor);
    closeAnnotationPopups();
}
void ToolBar::paintEvent(QPaintEvent *) {}
