#include "CSettingsOwner.h"

#include "CUnitConfig.h"

// Until the main window and its pages are part of the program, no owner is
// ever given; every function behaves as for a null owner.

QWidget *SettingsOwner::window(CMainWindow *) { return nullptr; }
QWidget *SettingsOwner::pageArea(CMainWindow *) { return nullptr; }
CSCControl *SettingsOwner::controlLink(CMainWindow *) { return nullptr; }
CStyleLoad *SettingsOwner::styleLoad(CMainWindow *) { return nullptr; }
bool SettingsOwner::chkOroFile(CMainWindow *) { return false; }
QString SettingsOwner::appFolder(CMainWindow *) { return CUnitConfig::homePath(); }
void SettingsOwner::loginSucceeded(CMainWindow *) {}
void SettingsOwner::forgetLoginDialog(CMainWindow *) {}
void SettingsOwner::lanSplitValues(CMainWindow *, const QString &) {}
void SettingsOwner::lanUpdateDatabase(CMainWindow *) {}
void SettingsOwner::lanEndWait(CMainWindow *) {}
QString SettingsOwner::lanAddressText(CMainWindow *) { return QString(); }
void SettingsOwner::lanUpdateIpaddTxt(CMainWindow *, const QString &) {}
QString SettingsOwner::prefsUpdatedText(CMainWindow *) { return QString(); }
bool SettingsOwner::hasWifiPage(CMainWindow *) { return false; }
QString SettingsOwner::wifiKeyText(CMainWindow *) { return QString(); }
QString SettingsOwner::wifiLastButton(CMainWindow *) { return QString(); }
void SettingsOwner::wifiCreateNewApFile(CMainWindow *) {}
void SettingsOwner::wifiCreatePasswordFile(CMainWindow *) {}
void SettingsOwner::wifiCreateUSBClient(CMainWindow *) {}
void SettingsOwner::volumeWindowClosed(cSysCtrl *) {}
