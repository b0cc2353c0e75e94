// The main window's whiteboard hooks: it creates the whiteboard when asked to
// open one and raises the window of the one it holds.
#include "CMainWindow.h"

#include "CNUVFunc.h"
#include "CWBMainWidget.h"
#include "ToolBar.h"
#include "WhiteBoardController.h"

bool CMainWindow::pendingCreateWhiteBoard(bool bDesktop)
{
    // The desktop annotation the whiteboard would switch to at once is not in
    // this build: no whiteboard is made that would stay hidden.
    if (bDesktop) {
        CNUVFunc::WriteLog(QStringLiteral("CMWPEND"), QStringLiteral("WBDesktopAnnotationController 1"));
        return false;
    }
    mpWhiteBoard = new WhiteBoardController(this, nullptr);
    mpWhiteBoard->showWindow(false);
    return true;
}

// A board sent away by "Show Desktop" comes back with its bar.
void CMainWindow::pendingRaiseWhiteBoard()
{
    if (mpWhiteBoard->mpMainWidget->isHidden()) {
        mpWhiteBoard->mpToolBar->show();
        mpWhiteBoard->mpMainWidget->show();
    }
    mpWhiteBoard->mpMainWidget->raise();
    mpWhiteBoard->mpMainWidget->activateWindow();
}

// The engine asks before it tells the room display what to show.
bool CMainWindow::IsWhiteBoardOpen() const { return mpWhiteBoard != nullptr; }
