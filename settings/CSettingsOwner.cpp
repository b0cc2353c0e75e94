#include "CSettingsOwner.h"

#include "CLANSetting.h"
#include "CMainWindow.h"
#include "CUnitConfig.h"
#include "cConfiguration.h"
#include "cSysCtrl.h"
#include "cWifi.h"

#include <QProgressBar>

// The main window and its pages as the login window, the control link and
// the dialogs of this folder reach them. Every function accepts a null
// owner (a page or dialog made on its own).

QWidget *SettingsOwner::window(CMainWindow *pOwner) { return pOwner; }

QWidget *SettingsOwner::pageArea(CMainWindow *pOwner) { return pOwner ? pOwner->widgetForm : nullptr; }

CSCControl *SettingsOwner::controlLink(CMainWindow *pOwner) { return pOwner ? pOwner->mpSCControl : nullptr; }

CStyleLoad *SettingsOwner::styleLoad(CMainWindow *pOwner) { return pOwner ? pOwner->mpStyleLoad : nullptr; }

bool SettingsOwner::chkOroFile(CMainWindow *pOwner) { return pOwner && pOwner->ChkOroFile(); }

QString SettingsOwner::appFolder(CMainWindow *pOwner)
{
    return pOwner ? pOwner->mstrAppDir : CUnitConfig::homePath();
}

void SettingsOwner::loginSucceeded(CMainWindow *pOwner)
{
    if (pOwner)
        pOwner->init();
}

void SettingsOwner::forgetLoginDialog(CMainWindow *pOwner)
{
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
    if (!pOwner || !pOwner->mpLANSetting)
        return;
    CLANSetting *pPage = pOwner->mpLANSetting;
    if (pPage->mpProgressBar)
        pPage->mpProgressBar->setValue(100);
    pPage->EndWait();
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
    return pOwner && pOwner->mpConfiguration ? pOwner->mpConfiguration->mstrMsgPrefsUpdated : QString();
}

bool SettingsOwner::hasWifiPage(CMainWindow *pOwner) { return pOwner && pOwner->mpWifi; }

QString SettingsOwner::wifiKeyText(CMainWindow *pOwner)
{
    return pOwner && pOwner->mpWifi ? pOwner->mpWifi->lePassword->text() : QString();
}

QString SettingsOwner::wifiLastButton(CMainWindow *pOwner)
{
    return pOwner && pOwner->mpWifi && pOwner->mpWifi->mpSender ? pOwner->mpWifi->mpSender->objectName() : QString();
}

void SettingsOwner::wifiCreateNewApFile(CMainWindow *pOwner)
{
    if (pOwner && pOwner->mpWifi)
        pOwner->mpWifi->CreateNewApFile();
}

void SettingsOwner::wifiCreatePasswordFile(CMainWindow *pOwner)
{
    if (pOwner && pOwner->mpWifi)
        pOwner->mpWifi->CreatePasswordFile();
}

void SettingsOwner::wifiCreateUSBClient(CMainWindow *pOwner)
{
    if (pOwner && pOwner->mpWifi)
        pOwner->mpWifi->CreateUSBClient();
}

void SettingsOwner::volumeWindowClosed(cSysCtrl *pOwner)
{
    if (pOwner)
        pOwner->mpVolumeSetting = nullptr;
}
