/*
 * Answers the engine's calls to its window with no window behind them, leaving a trace that a test
 * can compare. Recorded commands go through note() into one list shared by the whole process,
 * while questions are answered from four flags, the build traits or fixed empty values and add no
 * line. List and flags outlive a test case, so a test that needs a clean start clears and resets
 * them itself.
 */
#include "EngineWindowStandIn.h"

#include "CBuildTraits.h"
#include "CEngineWindow.h"

namespace EngineWindowStandIn {

// Returned by reference so that a test can clear the list as well as read it. The local static is
// built on first use, whatever the order of other static objects.
QStringList &calls()
{
    static QStringList s_lstCalls;
    return s_lstCalls;
}

// Only a test changes these flags: openWhiteBoard and togglePause are recorded but leave them as
// they are, so a test that needs the new state sets it before the engine asks.
bool sbLoggedInView = false;
bool sbPauseOffered = false;
bool sbWhiteBoardOpen = false;
bool sbPasswordMode = false;

} // namespace EngineWindowStandIn

namespace {

// Without arguments the line is the bare name. One empty argument still counts, so an empty hint
// text gives "showRoomCodeHint:" with its colon. Arguments are not escaped, and a "|" inside one
// reads like a separator.
void note(const char *pszName, const QStringList &lstArgs = QStringList())
{
    EngineWindowStandIn::calls()
        << (lstArgs.isEmpty() ? QString::fromLatin1(pszName)
                              : QString::fromLatin1(pszName) + QLatin1Char(':') + lstArgs.join(QLatin1Char('|')));
}

// Integers come through here as doubles, printed with six significant digits: 2000 gives "2000",
// but 1000000 gives "1e+06".
QString number(double d) { return QString::number(d); }
QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

namespace EngineWindow {

QString applicationName(CMainWindow *) { return CBuildTraits::current()->applicationName(); }
QString applicationFolder(CMainWindow *) { return CBuildTraits::current()->applicationFolder(); }
QString dataFolder(CMainWindow *pWindow) { return CBuildTraits::current()->dataFolder(applicationName(pWindow)); }
QString configFolder(CMainWindow *pWindow)
{
    return CBuildTraits::current()->configFolder(applicationFolder(pWindow));
}

// Neither call leaves a line, and the function handed to onApplicationClosed is never run.
void connectEngine(CMainWindow *, CNUVMaster *) {}
void onApplicationClosed(CMainWindow *, QObject *, const std::function<void()> &) {}
QString pushButtonStyle(CMainWindow *) { return QString(); }

void setLoginButtonText(CMainWindow *, const QString &strText) { note("setLoginButtonText", {strText}); }
void clearRoomCode(CMainWindow *) { note("clearRoomCode"); }
void showRoomCodeHint(CMainWindow *, const QString &strToolTip) { note("showRoomCodeHint", {strToolTip}); }
void hideRoomCodeHint(CMainWindow *) { note("hideRoomCodeHint"); }
void setHiddenItems(CMainWindow *, int nGroup, bool bHide) { note("setHiddenItems", {number(nGroup), flag(bHide)}); }
void openAdvancedLogin(CMainWindow *) { note("openAdvancedLogin"); }
void unitIsOld(CMainWindow *) { note("unitIsOld"); }
bool loggedInViewShown(CMainWindow *) { return EngineWindowStandIn::sbLoggedInView; }
bool passwordMode(CMainWindow *) { return EngineWindowStandIn::sbPasswordMode; }
void insertRoom(CMainWindow *, int nIndex, const QString &strRoom) { note("insertRoom", {number(nIndex), strRoom}); }
// Each room becomes one argument, as in "setRoomCompleter:101|102"; an empty list records the bare
// name.
void setRoomCompleter(CMainWindow *, const QStringList &lstRooms) { note("setRoomCompleter", lstRooms); }
// Index 0, user anna, login type 1 and keep 0 give "setLoginValues:0|anna|1|0".
void setLoginValues(CMainWindow *, int nIndex, const QString &strUser, const QString &, int nLoginType,
                    int nKeepSelection)
{
    // The password stays out of the record.
    note("setLoginValues", {number(nIndex), strUser, number(nLoginType), number(nKeepSelection)});
}
void autoLogin(CMainWindow *, int nState, int nStart) { note("autoLogin", {number(nState), number(nStart)}); }

void showNotice(CMainWindow *, const QString &strText, int nSeconds) { note("showNotice", {strText, number(nSeconds)}); }
void closeNetworkNotice(CMainWindow *) { note("closeNetworkNotice"); }
void showBandwidthNotice(CMainWindow *, const QString &strState, float fSpeed)
{
    note("showBandwidthNotice", {strState, number(fSpeed)});
}
void askToAllowControl(CMainWindow *) { note("askToAllowControl"); }
void askToAllowDisplay(CMainWindow *) { note("askToAllowDisplay"); }
void askToAllowScreen(CMainWindow *, const QString &strBareJid, const QString &strUser, bool bGrant, int nType)
{
    note("askToAllowScreen", {strBareJid, strUser, flag(bGrant), number(nType)});
}
void askToShareScreen(CMainWindow *, const QString &strFrom) { note("askToShareScreen", {strFrom}); }

// Recorded at once with the delay as its argument; nothing is scheduled.
void raiseGatewayLater(CMainWindow *, int nDelayMs) { note("raiseGatewayLater", {number(nDelayMs)}); }
void animateOnDisplay(CMainWindow *) { note("animateOnDisplay"); }
void animateLogout(CMainWindow *) { note("animateLogout"); }
void closeClient(CMainWindow *) { note("closeClient"); }
QString currentView(CMainWindow *) { return QString(); }
// Gives null for every panel name, so the engine runs as if no side panel existed.
QWidget *sidePanel(CMainWindow *, const QString &) { return nullptr; }
void openChatView(CMainWindow *) { note("openChatView"); }
void pressLogo(CMainWindow *) { note("pressLogo"); }
void setFloatingWindowOpen(CMainWindow *, bool bOpen) { note("setFloatingWindowOpen", {flag(bOpen)}); }

void toggleDisplay(CMainWindow *) { note("toggleDisplay"); }
void togglePause(CMainWindow *) { note("togglePause"); }
bool pauseOffered(CMainWindow *) { return EngineWindowStandIn::sbPauseOffered; }

void openWhiteBoard(CMainWindow *, bool bDesktop) { note("openWhiteBoard", {flag(bDesktop)}); }
void closeWhiteBoard(CMainWindow *) { note("closeWhiteBoard"); }
bool whiteBoardOpen(CMainWindow *) { return EngineWindowStandIn::sbWhiteBoardOpen; }
void openPairingWindow(CMainWindow *, const QString &strPeer, const QString &strDomain, bool bShowCode)
{
    note("openPairingWindow", {strPeer, strDomain, flag(bShowCode)});
}
void setPairingDetails(CMainWindow *, int nPaired) { note("setPairingDetails", {number(nPaired)}); }
void showPairAddress(CMainWindow *, const QString &strAddress) { note("showPairAddress", {strAddress}); }
void closePairFileWindow(CMainWindow *) { note("closePairFileWindow"); }
void removeFromChat(CMainWindow *, const QString &strUser) { note("removeFromChat", {strUser}); }

} // namespace EngineWindow
