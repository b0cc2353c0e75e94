// Operations of windows and engine parts that this build does not hold yet:
// the side-panel animations, the file transfer, the
// whiteboard, the pairing windows, the shared-folder browser, the chat panel,
// the float window and the engine's pairing, file and whiteboard-flag calls.
// The main window's hooks call them where those parts would do the work;
// until the parts are in place each one records in the trace log that it was
// reached, with what, and returns (a creation reports that no window was
// made). Pass codes are not written.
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

// File transfer: CFileTrasfer::FileToSend(to, file, description).
void CMainWindow::pendingFileToSend(const QString &strTo, const QString &strFile, const QString &strDecision)
{
    notInThisBuild("FileToSend", strTo + QLatin1Char(' ') + strDecision + QLatin1Char(' ') + strFile);
}

// Whiteboard controller and its desktop annotation.
bool CMainWindow::pendingCreateWhiteBoard(bool bDesktop)
{
    notInThisBuild("WhiteBoardController", flag(bDesktop));
    return false;
}
void CMainWindow::pendingRaiseWhiteBoard() { notInThisBuild("CWBMainWidget raise"); }
void CMainWindow::pendingCloseWhiteBoardToolBar() { notInThisBuild("WBDesktopAnnotationController::SlotCloseTB"); }

// Engine: room display content and the whiteboard-on flag file.
void CMainWindow::pendingSendMessageToNUVPlayer() { notInThisBuild("SendMessageToNUVPlayer"); }
void CMainWindow::pendingCreatRmvWhiteBrdFile(int nCreate) { notInThisBuild("CreatRmvWhiteBrdFile", number(nCreate)); }

// Pairing dialog and the engine's pass-code answer.
bool CMainWindow::pendingCreatePairingWindow(const QString &strPeer, const QString &strDomain, bool bShowCode)
{
    notInThisBuild("CPairingWindow", strPeer + QLatin1Char(' ') + strDomain + QLatin1Char(' ') + flag(bShowCode));
    return false;
}
void CMainWindow::pendingSendPassCode(const QString &strPeer, const QString &strDomain, const QString &,
                                      bool bShown)
{
    notInThisBuild("SendPassCode", strPeer + QLatin1Char(' ') + strDomain + QLatin1Char(' ') + flag(bShown));
}

// Window of files offered by paired gateways.
bool CMainWindow::pendingCreatePairFTWindow()
{
    notInThisBuild("CPairFTWindow");
    return false;
}
void CMainWindow::pendingPairFTAddUrl(const QString &strUrl) { notInThisBuild("FileUrlToDownload", strUrl); }
void CMainWindow::pendingClosePairFTWindow() { notInThisBuild("CPairFTWindow::CloseWindow"); }

// Participant panel's pair button.
void CMainWindow::pendingRefreshPairButton() { notInThisBuild("CParticipantWindow::SetPairingDetails"); }

// Shared-folder browser and the engine's file sending for it.
bool CMainWindow::pendingCreateTeslDir(int nMode)
{
    notInThisBuild("CTeslDirWindow", number(nMode));
    return false;
}
void CMainWindow::pendingShowTeslDir(const QString &strJid, int nMode)
{
    notInThisBuild("CTeslDirWindow show", strJid + QLatin1Char(' ') + number(nMode));
}
void CMainWindow::pendingFileForUserToSend(const QString &strJid, const QString &strFile, int nMode)
{
    notInThisBuild("FileForUserToSend", strJid + QLatin1Char(' ') + number(nMode) + QLatin1Char(' ') + strFile);
}

// Chat panel.
void CMainWindow::pendingRemoveChatWith(const QString &strUser) { notInThisBuild("CChatWindow::RemoveChatWith", strUser); }

// Float window.
bool CMainWindow::pendingCreateFloatWindow()
{
    notInThisBuild("CFloatWindow");
    return false;
}
void CMainWindow::pendingCloseFloatWindow() { notInThisBuild("CFloatWindow::CloseWindow"); }
