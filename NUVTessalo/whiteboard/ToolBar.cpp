#include "ToolBar.h"

#include "CWBMainWidget.h"
#include "OtherScreenView.h"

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

void ToolBar::mousePressEvent(QMouseEvent *) { setCursor(Qt::ArrowCursor); }
void ToolBar::mouseReleaseEvent(QMouseEvent *) { setCursor(Qt::ArrowCursor); }
void ToolBar::mouseMoveEvent(QMouseEvent *) { setCursor(Qt::ArrowCursor); }
void ToolBar::paintEvent(QPaintEvent *) {}
