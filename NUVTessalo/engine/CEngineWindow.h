#ifndef CENGINEWINDOW_H
#define CENGINEWINDOW_H

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CMainWindow;
class CNUVMaster;
class QObject;

// What the engine (and the small windows of this folder) use of the main
// window, in one place: CEngineWindow.cpp is the one engine file that knows
// CMainWindow. Each operation names what the engine wants done, never which
// widget does it. Every function accepts a null window and then does nothing
// (or returns an empty or false value), so an engine without its window
// keeps working. Texts arrive translated by the caller.
namespace EngineWindow {

// The window's folders and name, read once by the engine's constructor.
QString applicationFolder(CMainWindow *pWindow);
QString dataFolder(CMainWindow *pWindow);
QString configFolder(CMainWindow *pWindow);
QString applicationName(CMainWindow *pWindow);

// The window's signals the engine follows (capture card, mirroring, room code).
void connectEngine(CMainWindow *pWindow, CNUVMaster *pEngine);
// fnClose runs when the application closes, while pReceiver lives.
void onApplicationClosed(CMainWindow *pWindow, QObject *pReceiver, const std::function<void()> &fnClose);
// The push-button style sheet of the window's style.
QString pushButtonStyle(CMainWindow *pWindow);

// ---- The login form.
void setLoginButtonText(CMainWindow *pWindow, const QString &strText);
void clearRoomCode(CMainWindow *pWindow);
// The hint beside the room code field: shown with that tooltip, or hidden.
void showRoomCodeHint(CMainWindow *pWindow, const QString &strToolTip);
void hideRoomCodeHint(CMainWindow *pWindow);
// A group of the form's fields (1 room code, 2 nick name, 3 user name and password).
void setHiddenItems(CMainWindow *pWindow, int nGroup, bool bHide);
void openAdvancedLogin(CMainWindow *pWindow);
// The unit runs a display program too old for this client.
void unitIsOld(CMainWindow *pWindow);
// True while the logged-in view (not the login form) is shown.
bool loggedInViewShown(CMainWindow *pWindow);
bool passwordMode(CMainWindow *pWindow);
// Remembered rooms.
void insertRoom(CMainWindow *pWindow, int nIndex, const QString &strRoom);
void setRoomCompleter(CMainWindow *pWindow, const QStringList &lstRooms);
void setLoginValues(CMainWindow *pWindow, int nIndex, const QString &strUser, const QString &strPassword,
                    int nLoginType, int nKeepSelection);
void autoLogin(CMainWindow *pWindow, int nState, int nStart);

// ---- Notices and prompts.
void showNotice(CMainWindow *pWindow, const QString &strText, int nSeconds);
void closeNetworkNotice(CMainWindow *pWindow);
void showBandwidthNotice(CMainWindow *pWindow, const QString &strState, float fSpeed);
void askToAllowControl(CMainWindow *pWindow);
void askToAllowDisplay(CMainWindow *pWindow);
void askToAllowScreen(CMainWindow *pWindow, const QString &strBareJid, const QString &strUser, bool bGrant,
                      int nType);
void askToShareScreen(CMainWindow *pWindow, const QString &strFrom);

// ---- The window itself.
// Brings the room unit's window back on top after nDelayMs.
void raiseGatewayLater(CMainWindow *pWindow, int nDelayMs);
void animateOnDisplay(CMainWindow *pWindow);
void animateLogout(CMainWindow *pWindow);
// The close button's path: the client ends.
void closeClient(CMainWindow *pWindow);
// The name of the view the window shows ("Chat_Window", ...).
QString currentView(CMainWindow *pWindow);
QWidget *sidePanel(CMainWindow *pWindow, const QString &strName);
void openChatView(CMainWindow *pWindow);
// The logo's path (the window slides out of, or back to, the screen edge).
void pressLogo(CMainWindow *pWindow);
void setFloatingWindowOpen(CMainWindow *pWindow, bool bOpen);

// ---- Presenting.
// The display button's path (start or stop presenting).
void toggleDisplay(CMainWindow *pWindow);
void togglePause(CMainWindow *pWindow);
// True while the pause button offers to pause (the presentation runs).
bool pauseOffered(CMainWindow *pWindow);

// ---- Whiteboard, pairing and chat.
void openWhiteBoard(CMainWindow *pWindow, bool bDesktop);
void closeWhiteBoard(CMainWindow *pWindow);
bool whiteBoardOpen(CMainWindow *pWindow);
void openPairingWindow(CMainWindow *pWindow, const QString &strPeer, const QString &strDomain, bool bShowCode);
void setPairingDetails(CMainWindow *pWindow, int nPaired);
void showPairAddress(CMainWindow *pWindow, const QString &strAddress);
void closePairFileWindow(CMainWindow *pWindow);
void removeFromChat(CMainWindow *pWindow, const QString &strUser);

} // namespace EngineWindow

#endif
