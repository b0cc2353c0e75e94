// The main window as the hub that opens the client's other windows for the
// engine and the panels: whiteboard, pairing dialog, files offered by paired
// gateways, shared-folder browser, float window and the settings login. One
// reference per window; a hook tests it before creating a window, so at most
// one window of each kind exists through these hooks. The whiteboard's own
// hooks are in whiteboard/CMainWindowWhiteBoard.cpp.
#include "CMainWindow.h"

#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPartCall.h"
#include "CFloatWindow.h"
#include "CPairFTWindow.h"
#include "CPairingWindow.h"
#include "CSettingAuthentication.h"
#include "CTeslDirWindow.h"

#include <QFile>

void CMainWindow::OpenWhiteBoard(bool bDesktop)
{
    // An installed whiteboard application replaces the built-in one; only
    // the file's existence counts.
    if (QFile::exists(mpMaster->mpData->mstrConfigPath + QStringLiteral("/whiteboardapp.txt")))
        return;
    if (mpWhiteBoard) {
        pendingRaiseWhiteBoard();
        return;
    }
    if (!pendingCreateWhiteBoard(bDesktop))
        return;
    if (bDesktop)
        AnimationWhiteBoard();
    if (mpMaster->mbGateway)
        mpMaster->SendMessageToNUVPlayer();
}

void CMainWindow::CloseWhiteBoard()
{
    if (mpWhiteBoard)
        pendingCloseWhiteBoardToolBar();
    if (mpMaster->mbGateway)
        mpMaster->CreatRmvWhiteBrdFile(0);
}

void CMainWindow::OpenPairingWindow(const QString &strPeer, const QString &strDomain, bool bShowCode)
{
    // A second request while the dialog is open is dropped.
    if (mpPairingWindow)
        return;
    mpPairingWindow = new CPairingWindow(this, strPeer, strDomain);
}

void CMainWindow::PassCodeForAuth(const QString &strPeer, const QString &strDomain, const QString &strCode,
                                  bool bShown)
{
    mpMaster->SendPassCode(strPeer, strDomain, strCode, bShown);
}

void CMainWindow::OnPairUrlRecived(const QString &strUrl)
{
    if (!mpPairFTWindow)
        mpPairFTWindow = new CPairFTWindow(this, nullptr);
    mpPairFTWindow->FileUrlToDownload(strUrl);
}

void CMainWindow::ClosePairFTWindow()
{
    if (mpPairFTWindow)
        mpPairFTWindow->CloseWindow();
}

void CMainWindow::SetPairingDetails(int nPaired)
{
    PartCall::invoke(SidePanel(QStringLiteral("Participant_Window")), "SetPairingDetails");
    // The pair-control panel stays current and registered; only the panel
    // area closes.
    if (nPaired == 0 && mstrCurrentWindow == QLatin1String("PairControlWindow"))
        BottomToTopAnimation(false);
}

// Share modes: 0 a file for one participant, 1 the cloud folder, 2 a picture
// for the whiteboard.
void CMainWindow::OpenTeslDir(const QString &strJid, int nMode)
{
    if (!mpTeslDirWindow) {
        mpTeslDirWindow = new CTeslDirWindow(this, nMode, nullptr);
    } else {
        if (mpTeslDirWindow->isHidden())
            mpTeslDirWindow->show();
        mpTeslDirWindow->raise();
        mpTeslDirWindow->activateWindow();
    }
    mpTeslDirWindow->SetTypeShare(nMode);
    mpTeslDirWindow->SetJidForFilTrnsfer(strJid);
}

void CMainWindow::FileForUser(const QString &strJid, const QString &strFile, int nMode)
{
    mpMaster->FileForUserToSend(strJid, strFile, nMode);
}

void CMainWindow::RemovePatFromChat(const QString &strUser)
{
    PartCall::invoke(SidePanel(QStringLiteral("Chat_Window")), "RemoveChatWith", Q_ARG(QString, strUser));
}

void CMainWindow::OpenCloseFlotWindow(int nOpen)
{
    if (nOpen == 1) {
        if (!mpFloatWindow)
            mpFloatWindow = new CFloatWindow(this, nullptr);
    } else if (nOpen == 0) {
        if (mpFloatWindow)
            mpFloatWindow->CloseWindow();
    }
}

void CMainWindow::OpenFloatWindow()
{
    if (!mpMaster || !mpMaster->mbGateway)
        return;
    if (QFile::exists(mstrConfigPath + QStringLiteral("/quick.txt")) && !mpFloatWindow)
        mpFloatWindow = new CFloatWindow(this, nullptr);
}

// The settings button exists on the room unit's own client only. Every
// press brings up the on-screen keyboard, also while the login window is
// open; the login window itself is made once.
void CMainWindow::OnSlotTessaloSettingClicked()
{
    if (!mpMaster || !mpMaster->mbGateway)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CMWOSTSC"), QStringLiteral("TSC"));
    CSettingAuthentication::StartKeyboardScript();
    if (!mpSettingAuthentication) {
        mpSettingAuthentication = new CSettingAuthentication(this, nullptr);
        mpSettingAuthentication->show();
    }
}

void CMainWindow::ShowHideSetiingButton(bool bHide)
{
    mbtnTeslSetting->setVisible(!bHide);
}
