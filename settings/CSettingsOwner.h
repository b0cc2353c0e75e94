#ifndef CSETTINGSOWNER_H
#define CSETTINGSOWNER_H

#include <QString>

class CMainWindow;
class CSCControl;
class CStyleLoad;
class cSysCtrl;
class QWidget;

// What the login window, the control link and the pages of this folder use
// of the settings main window and its other pages, in one place. Every
// function accepts a null owner and then does nothing (or returns null), so
// a page also works on its own.
namespace SettingsOwner {

QWidget *window(CMainWindow *pOwner);
QWidget *pageArea(CMainWindow *pOwner);        // widgetForm
CSCControl *controlLink(CMainWindow *pOwner);
CStyleLoad *styleLoad(CMainWindow *pOwner);
bool chkOroFile(CMainWindow *pOwner);
// The application folder: the owner's, else the unit's data folder.
QString appFolder(CMainWindow *pOwner);

// The login succeeded: init() builds and shows the main window.
void loginSucceeded(CMainWindow *pOwner);
// The login window is gone (logged in, closed or destroyed).
void forgetLoginDialog(CMainWindow *pOwner);

// What the control link's answers touch on the LAN page.
void lanSplitValues(CMainWindow *pOwner, const QString &strReply);
void lanUpdateDatabase(CMainWindow *pOwner);
// Ends the page's "Please Wait": bar to 100, timer stopped, window deleted
// and forgotten, counter back to 0.
void lanEndWait(CMainWindow *pOwner);
QString lanAddressText(CMainWindow *pOwner);    // leIPAddrs
void lanUpdateIpaddTxt(CMainWindow *pOwner, const QString &strAddress);
// The Configurations page's success text (empty without the page).
QString prefsUpdatedText(CMainWindow *pOwner);
// ... and on the Wi-Fi page.
bool hasWifiPage(CMainWindow *pOwner);
QString wifiKeyText(CMainWindow *pOwner);       // lePassword
QString wifiLastButton(CMainWindow *pOwner);    // object name of the last button pressed
void wifiCreateNewApFile(CMainWindow *pOwner);
void wifiCreatePasswordFile(CMainWindow *pOwner);
void wifiCreateUSBClient(CMainWindow *pOwner);

// The Volume Control window was closed: its owner forgets it.
void volumeWindowClosed(cSysCtrl *pOwner);

} // namespace SettingsOwner

#endif
