/*
 * Passes the engine's requests on to the main window and reads back the few window states the
 * engine asks for. Nothing is stored here: each call tests the window pointer, then makes a direct
 * call on the window or one of its widgets, so it belongs on the GUI thread. The test covers an
 * absent window but not a deleted one, so callers must pass null or a window that still lives. Two
 * functions set up signal connections instead, and one defers its call through a timer.
 */
#include "CEngineWindow.h"

#include "CMainWindow.h"
#include "CNUVMaster.h"

#include <QTimer>

namespace EngineWindow {

QString applicationFolder(CMainWindow *pWindow) { return pWindow ? pWindow->ApplicationFolder() : QString(); }
QString dataFolder(CMainWindow *pWindow) { return pWindow ? pWindow->DataFolder() : QString(); }
QString configFolder(CMainWindow *pWindow) { return pWindow ? pWindow->ConfigFolder() : QString(); }
QString applicationName(CMainWindow *pWindow) { return pWindow ? pWindow->ApplicationName() : QString(); }

void connectEngine(CMainWindow *pWindow, CNUVMaster *pEngine)
{
    // Both ends must exist, otherwise none of the three connections is made.
    if (!pWindow || !pEngine)
        return;
    // Qt::UniqueConnection lets this run again for the same pair without a slot firing twice for
    // one signal. It works because the slots are member functions; Qt cannot compare lambdas this
    // way.
    QObject::connect(pWindow, &CMainWindow::SetCaptureCardState, pEngine, &CNUVMaster::onSlotSetCaptureCardState,
                     Qt::UniqueConnection);
    QObject::connect(pWindow, &CMainWindow::SetMirroringState, pEngine, &CNUVMaster::onSlotSetMirroringState,
                     Qt::UniqueConnection);
    QObject::connect(pWindow, &CMainWindow::ShowRcode, pEngine, &CNUVMaster::slotShowRcode, Qt::UniqueConnection);
}

void onApplicationClosed(CMainWindow *pWindow, QObject *pReceiver, const std::function<void()> &fnClose)
{
    // pReceiver is the connection's context object: Qt drops the connection when it is destroyed,
    // so fnClose may use what pReceiver owns. Repeated calls add up, since functors cannot be
    // connected uniquely, and two calls make fnClose run twice. fnClose must not be empty, as
    // invoking an empty std::function throws.
    if (pWindow && pReceiver)
        QObject::connect(pWindow, &CMainWindow::NUVAppClosed, pReceiver, fnClose);
}

QString pushButtonStyle(CMainWindow *pWindow)
{
    // Without a window the result is an empty string, which as a style sheet adds no rules.
    return pWindow ? pWindow->StyleLoader().LoadPushBtnCss() : QString();
}

// ------------------------------------------------------------ login form

void setLoginButtonText(CMainWindow *pWindow, const QString &strText)
{
    if (pWindow)
        pWindow->mcpushBtnLogin->setText(strText);
}

void clearRoomCode(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->mcLineEditRoomCode->clear();
}

void showRoomCodeHint(CMainWindow *pWindow, const QString &strToolTip)
{
    if (!pWindow)
        return;
    pWindow->mclabelRCAvail->show();
    pWindow->mclabelRCAvail->setToolTip(strToolTip);
}

void hideRoomCodeHint(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->mclabelRCAvail->hide();
}

void setHiddenItems(CMainWindow *pWindow, int nGroup, bool bHide)
{
    if (pWindow)
        pWindow->setHiddenItems(nGroup, bHide);
}

void openAdvancedLogin(CMainWindow *pWindow)
{
    // The true stands in for the checked argument of a button's clicked signal, so the engine
    // takes the same path as a user's click. The close, chat, logo and display calls below do
    // likewise.
    if (pWindow)
        pWindow->onSlotAdvanceBtnClicked(true);
}

void unitIsOld(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->T7IsOld();
}

// isHidden() reports the login widget's own hidden flag, not whether it can be seen on screen.
// While the whole window is hidden or minimised the answer therefore stays the same, which
// !isVisible() would not give.
bool loggedInViewShown(CMainWindow *pWindow) { return pWindow && pWindow->mwidgetLogin->isHidden(); }
bool passwordMode(CMainWindow *pWindow) { return pWindow && pWindow->checkPasswordMode(); }

void insertRoom(CMainWindow *pWindow, int nIndex, const QString &strRoom)
{
    if (pWindow)
        pWindow->OnSlotInsValInCmbbox(nIndex, strRoom);
}

void setRoomCompleter(CMainWindow *pWindow, const QStringList &lstRooms)
{
    if (pWindow)
        pWindow->setComBoCompleter(lstRooms);
}

void setLoginValues(CMainWindow *pWindow, int nIndex, const QString &strUser, const QString &strPassword,
                    int nLoginType, int nKeepSelection)
{
    if (pWindow)
        pWindow->SetGuiValue(nIndex, strUser, strPassword, nLoginType, nKeepSelection);
}

void autoLogin(CMainWindow *pWindow, int nState, int nStart)
{
    if (pWindow)
        pWindow->CallAutoLogin(nState, nStart);
}

// ------------------------------------------------------------ notices and prompts

void showNotice(CMainWindow *pWindow, const QString &strText, int nSeconds)
{
    if (pWindow)
        pWindow->ShowErrorWindow(strText, nSeconds);
}

void closeNetworkNotice(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->CloseNetworkNotice();
}

void showBandwidthNotice(CMainWindow *pWindow, const QString &strState, float fSpeed)
{
    if (pWindow)
        pWindow->ShwBandwidthMsg(strState, fSpeed);
}

void askToAllowControl(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->RequestForAllowControl();
}

void askToAllowDisplay(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->RequestForAllowDisplay();
}

void askToAllowScreen(CMainWindow *pWindow, const QString &strBareJid, const QString &strUser, bool bGrant,
                      int nType)
{
    if (pWindow)
        pWindow->RequestforAllowScreen(strBareJid, strUser, bGrant, nType);
}

void askToShareScreen(CMainWindow *pWindow, const QString &strFrom)
{
    if (pWindow)
        pWindow->RequestforShareScreen(strFrom);
}

// ------------------------------------------------------------ the window

void raiseGatewayLater(CMainWindow *pWindow, int nDelayMs)
{
    // Returns at once; the slot runs from the event loop after nDelayMs milliseconds. With pWindow
    // as the timer's context, the call is dropped if the window is destroyed in the meantime.
    if (pWindow)
        QTimer::singleShot(nDelayMs, pWindow, &CMainWindow::SlotSetGatewayOnTop);
}

void animateOnDisplay(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->AnimationOnDisplay();
}

void animateLogout(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->LogOutAnimation();
}

void closeClient(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->onSlotCloseBtnClicked(true);
}

QString currentView(CMainWindow *pWindow) { return pWindow ? pWindow->CurrentWindow() : QString(); }

QWidget *sidePanel(CMainWindow *pWindow, const QString &strName)
{
    // Callers must test the result, since it is null when there is no window.
    return pWindow ? pWindow->SidePanel(strName) : nullptr;
}

void openChatView(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->OnChatClicked(true);
}

void pressLogo(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->onSlotNUVLogoClicked(true);
}

void setFloatingWindowOpen(CMainWindow *pWindow, bool bOpen)
{
    // The window takes a number here: 1 opens, 0 closes.
    if (pWindow)
        pWindow->OpenCloseFlotWindow(bOpen ? 1 : 0);
}

// ------------------------------------------------------------ presenting

void toggleDisplay(CMainWindow *pWindow)
{
    // No wanted state is passed, so a caller that needs a definite result must check the current
    // state first.
    if (pWindow)
        pWindow->OnSlotDisplayClicked(true);
}

void togglePause(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->onSlotPauseClicked();
}

bool pauseOffered(CMainWindow *pWindow)
{
    // The button's accessible name serves as the state, compared exactly and with case.
    // Translating or rewording that name where it is set would make this false for good. A missing
    // window also gives false, so false alone does not prove that the presentation is paused.
    return pWindow && pWindow->mbtnpause->accessibleName() == QLatin1String("pause");
}

// ------------------------------------------------------------ whiteboard, pairing, chat

void openWhiteBoard(CMainWindow *pWindow, bool bDesktop)
{
    if (pWindow)
        pWindow->OpenWhiteBoard(bDesktop);
}

void closeWhiteBoard(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->CloseWhiteBoard();
}

// False means either a closed whiteboard or no window; the two cannot be told apart here.
bool whiteBoardOpen(CMainWindow *pWindow) { return pWindow && pWindow->IsWhiteBoardOpen(); }

void openPairingWindow(CMainWindow *pWindow, const QString &strPeer, const QString &strDomain, bool bShowCode)
{
    if (pWindow)
        pWindow->OpenPairingWindow(strPeer, strDomain, bShowCode);
}

void setPairingDetails(CMainWindow *pWindow, int nPaired)
{
    if (pWindow)
        pWindow->SetPairingDetails(nPaired);
}

void showPairAddress(CMainWindow *pWindow, const QString &strAddress)
{
    if (pWindow)
        pWindow->OnPairUrlRecived(strAddress);
}

void closePairFileWindow(CMainWindow *pWindow)
{
    if (pWindow)
        pWindow->ClosePairFTWindow();
}

void removeFromChat(CMainWindow *pWindow, const QString &strUser)
{
    if (pWindow)
        pWindow->RemovePatFromChat(strUser);
}

} // namespace EngineWindow
