// Operations of windows and engine parts that this build does not hold yet:
// the side-panel animations, the whiteboard and the window of files offered
// by paired gateways.
// The main window's hooks call them where those parts would do the work;
// until the parts are in place each one records in the trace log that it was
// reached, with what, and returns (a creation reports that no window was
// made).
#include "CMainWindow.h"

#include "CNUVFunc.h"

static void notInThisBuild(const char *pszName, const QString &strDetail = QString())
{
    CNUVFunc::WriteLog(QStringLiteral("CMWPEND"), strDetail.isEmpty()
                                                      ? QLatin1String(pszName)
                                                      : QLatin1String(pszName) + QLatin1Char(' ') + strDetail);
}

static QString number(int n) { return QString::number(n); }
static QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// Side panels and window animations.
void CMainWindow::pendingAnimationOnDisplay() { notInThisBuild("AnimationOnDisplay"); }
void CMainWindow::pendingNUVLogoClicked() { notInThisBuild("onSlotNUVLogoClicked"); }
void CMainWindow::pendingTopToBottomAnimation() { notInThisBuild("TopToBottomAnimation"); }
void CMainWindow::pendingBottomToTopAnimation(bool bFlag) { notInThisBuild("BottomToTopAnimation", flag(bFlag)); }
void CMainWindow::pendingAnimationWhiteBoard() { notInThisBuild("AnimationWhiteBoard"); }

// The quick return from the edge strip has no animation yet: the step that
// follows its end runs at once, so dropped items are not lost.
void CMainWindow::pendingOpenMinimizeClient(int nMode)
{
    notInThisBuild("OpenMinimizeClient", number(nMode));
    OnSlotlDropAnimationFinished();
}

// Whiteboard controller and its desktop annotation.
bool CMainWindow::pendingCreateWhiteBoard(bool bDesktop)
{
    notInThisBuild("WhiteBoardController", flag(bDesktop));
    return false;
}
void CMainWindow::pendingRaiseWhiteBoard() { notInThisBuild("CWBMainWidget raise"); }
void CMainWindow::pendingCloseWhiteBoardToolBar() { notInThisBuild("WBDesktopAnnotationController::SlotCloseTB"); }

// Window of files offered by paired gateways.
bool CMainWindow::pendingCreatePairFTWindow()
{
    notInThisBuild("CPairFTWindow");
    return false;
}
void CMainWindow::pendingPairFTAddUrl(const QString &strUrl) { notInThisBuild("FileUrlToDownload", strUrl); }
void CMainWindow::pendingClosePairFTWindow() { notInThisBuild("CPairFTWindow::CloseWindow"); }

