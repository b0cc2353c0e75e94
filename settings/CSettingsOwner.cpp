/*
 * Passes requests from the login window, the control link and the pages on to the main window and
 * the objects it owns. Callers need only a forward-declared owner pointer, since the full classes
 * are included here. Calls aimed at a page test the page pointer as well as the owner, so a server
 * answer that arrives while the page does not exist is dropped.
 */
#include "CSettingsOwner.h"

#include "CLANSetting.h"
#include "CMainWindow.h"
#include "CUnitConfig.h"
#include "cConfiguration.h"
#include "cSysCtrl.h"
#include "cWifi.h"

#include <QProgressBar>

QWidget *SettingsOwner::window(CMainWindow *pOwner)
{
    // The conversion to QWidget needs the complete CMainWindow class; a null owner stays null.
    return pOwner;
}

QWidget *SettingsOwner::pageArea(CMainWindow *pOwner)
{
    return pOwner ? pOwner->widgetForm : nullptr;
}

CSCControl *SettingsOwner::controlLink(CMainWindow *pOwner)
{
    return pOwner ? pOwner->mpSCControl : nullptr;
}

CStyleLoad *SettingsOwner::styleLoad(CMainWindow *pOwner)
{
    return pOwner ? pOwner->mpStyleLoad : nullptr;
}

bool SettingsOwner::chkOroFile(CMainWindow *pOwner)
{
    return pOwner && pOwner->ChkOroFile();
}

QString SettingsOwner::appFolder(CMainWindow *pOwner)
{
    // An owner whose mstrAppDir is still empty is treated like no owner.
    return pOwner && !pOwner->mstrAppDir.isEmpty() ? pOwner->mstrAppDir : CUnitConfig::homePath();
}

void SettingsOwner::loginSucceeded(CMainWindow *pOwner)
{
    if (pOwner)
        pOwner->init();
}

void SettingsOwner::forgetLoginDialog(CMainWindow *pOwner)
{
    // Clears the pointer without deleting the window, because the window itself calls this while
    // it is closing or being destroyed.
    if (pOwner)
        pOwner->mpSettingAuthentication = nullptr;
}

void SettingsOwner::lanSplitValues(CMainWindow *pOwner, const QString &strReply)
{
    if (pOwner && pOwner->mpLANSetting)
        pOwner->mpLANSetting->SplitValues(strReply);
}

void SettingsOwner::lanUpdateDatabase(CMainWindow *pOwner)
{
    if (pOwner && pOwner->mpLANSetting)
        pOwner->mpLANSetting->UpdateDatabase();
}

void SettingsOwner::lanEndWait(CMainWindow *pOwner)
{
    CLANSetting *pLan = pOwner ? pOwner->mpLANSetting : nullptr;
    if (!pLan)
        return;
    // The bar must be set before the window below is deleted, since the bar goes with it.
    if (pLan->mpProgressBar)
        pLan->mpProgressBar->setValue(100);
    // Stopped ahead of the deletion, so the timer does not tick on after the wait window is gone.
    pLan->mTimerWait.stop();
    if (pLan->mpWaitFrame) {
        delete pLan->mpWaitFrame;
        pLan->mpWaitFrame = nullptr;
        // The bar was a child of the window.
        pLan->mpProgressBar = nullptr;
    }
    pLan->mnProgressCount = 0;
}

QString SettingsOwner::lanAddressText(CMainWindow *pOwner)
{
    return pOwner && pOwner->mpLANSetting ? pOwner->mpLANSetting->leIPAddrs->text() : QString();
}

void SettingsOwner::lanUpdateIpaddTxt(CMainWindow *pOwner, const QString &strAddress)
{
    if (pOwner && pOwner->mpLANSetting)
        pOwner->mpLANSetting->UpdateIpaddTxt(strAddress);
}

QString SettingsOwner::prefsUpdatedText(CMainWindow *pOwner)
{
    // The control link takes an empty text as the sign to use its own translated message.
    return pOwner && pOwner->mpConfiguration ? pOwner->mpConfiguration->mstrMsgPrefsUpdated : QString();
}

bool SettingsOwner::hasWifiPage(CMainWindow *pOwner)
{
    // The other Wi-Fi calls rely on this test before they follow mpWifi.
    return pOwner && pOwner->mpWifi;
}

QString SettingsOwner::wifiKeyText(CMainWindow *pOwner)
{
    return hasWifiPage(pOwner) ? pOwner->mpWifi->lePassword->text() : QString();
}

QString SettingsOwner::wifiLastButton(CMainWindow *pOwner)
{
    // Before a button has been pressed mpSender is null and the name is empty, which matches
    // neither button the control link looks for.
    return hasWifiPage(pOwner) && pOwner->mpWifi->mpSender ? pOwner->mpWifi->mpSender->objectName() : QString();
}

void SettingsOwner::wifiCreateNewApFile(CMainWindow *pOwner)
{
    if (hasWifiPage(pOwner))
        pOwner->mpWifi->CreateNewApFile();
}

void SettingsOwner::wifiCreatePasswordFile(CMainWindow *pOwner)
{
    if (hasWifiPage(pOwner))
        pOwner->mpWifi->CreatePasswordFile();
}

void SettingsOwner::wifiCreateUSBClient(CMainWindow *pOwner)
{
    if (hasWifiPage(pOwner))
        pOwner->mpWifi->CreateUSBClient();
}

void SettingsOwner::volumeWindowClosed(cSysCtrl *pOwner)
{
    // The owner here is the cSysCtrl page, not the main window.
    if (pOwner)
        pOwner->mpVolumeSetting = nullptr;
}
