// The main window's whiteboard hooks: it creates the whiteboard when asked to
// open one and raises the window of the one it holds.
#include "CMainWindow.h"

#include "CWBMainWidget.h"
#include "ToolBar.h"
#include "WBBoardView.h"
#include "WBDesktopAnnotationController.h"
#include "WhiteBoardController.h"

bool CMainWindow::pendingCreateWhiteBoard(bool bDesktop)
{
    mpWhiteBoard = new WhiteBoardController(this, nullptr);
    mpWhiteBoard->showWindow(bDesktop);
    if (bDesktop)
        mpWhiteBoard->SlotShowDesktop();
    return true;
}

// The main window's close reaches the whole board through the overlay's
// close, which asks about pending drawings on the gateway.
void CMainWindow::pendingCloseWhiteBoardToolBar() { mpWhiteBoard->mpDesktopAnnotation->SlotCloseTB(); }

// A board sent away by "Show Desktop" comes back with its bar; from the
// desktop overlay it goes back the overlay's own way, so that only one of
// the two is up.
void CMainWindow::pendingRaiseWhiteBoard()
{
    if (mpWhiteBoard->mpDesktopAnnotation->mpBoardView->isVisible())
        mpWhiteBoard->mpDesktopAnnotation->SlotChangeMode();
    if (mpWhiteBoard->mpMainWidget->isHidden()) {
        mpWhiteBoard->mpToolBar->show();
        mpWhiteBoard->mpMainWidget->show();
    }
    mpWhiteBoard->mpMainWidget->raise();
    mpWhiteBoard->mpMainWidget->activateWindow();
}

// The engine asks before it tells the room display what to show.
bool CMainWindow::IsWhiteBoardOpen() const { return mpWhiteBoard != nullptr; }
