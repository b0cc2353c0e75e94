/*
 * Opens system tools and windows from a page of buttons, and copies log files to a USB drive.
 * Several tools are chosen by the desktop name held by the main window. The copy is driven by a
 * timer: slotLogFolder() asks for the mount and shows a wait frame, SlotOnTimer() advances the
 * bar, and after knWaitTicks ticks ChkWhetherUSBMountOrNot() looks for the mount folder, then
 * copies, retries once or gives up. These steps share the timer, the frame and two counters, which
 * have to start afresh with each run.
 */
#include "cSysCtrl.h"

#include "CAuthentication.h"
#include "CLANSetting.h"
#include "CMainWindow.h"
#include "CPageSupport.h"
#include "CRegionalLang.h"
#include "CRoomSettings.h"
#include "CScreens.h"
#include "CStyleLoad.h"
#include "CThirdPartyApp.h"
#include "CUnitConfig.h"
#include "CVolumeSetting.h"
#include "cConfiguration.h"
#include "cSysHealth.h"
#include "cWallpaper.h"
#include "cWifi.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QProgressBar>

cSysCtrl::cSysCtrl(CMainWindow *owner, cConfiguration *configuration, QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    mpWaitFrame = nullptr;
    setParent(owner);
    mpMainWindow = owner;
    mpConfiguration = configuration;
    mpSysHealth = nullptr;
    mpVolumeSetting = nullptr;
    SetButtonsGeometry();
    mpRegionalLang = new CRegionalLang(owner, nullptr);
    mpStyleLoad = new CStyleLoad(nullptr);
    connect(btnAudio, &QToolButton::clicked, this, &cSysCtrl::slotAudio);
    connect(btnDisplay, &QToolButton::clicked, this, &cSysCtrl::slotDisplay);
    connect(btnLogFolder, &QToolButton::clicked, this, &cSysCtrl::slotLogFolder);
    connect(btnSysHealth, &QToolButton::clicked, this, &cSysCtrl::slotSysHealth);
    connect(btnClock, &QToolButton::clicked, this, &cSysCtrl::SlotOnClock);
    connect(btnTaskMngr, &QToolButton::clicked, this, &cSysCtrl::slotTaskmnger);
    connect(btnCtrlPanel, &QToolButton::clicked, this, &cSysCtrl::slotCPanel);
    connect(btnLang, &QToolButton::clicked, this, &cSysCtrl::slotLang);
    connect(&mTimerMount, &QTimer::timeout, this, &cSysCtrl::SlotOnTimer);
    mnMountAttempts = 0;
}

cSysCtrl::~cSysCtrl()
{
    close();
    // Stopped before the frame is dropped, so no tick is handled while the page is being torn
    // down.
    mTimerMount.stop();
    SettingsPage::dropWaitFrame(mpWaitFrame);
    delete mpStyleLoad;
}

QString cSysCtrl::brand() const
{
    return SettingsPage::brandOf(mpStyleLoad);
}

QString cSysCtrl::desktop() const
{
    // Without a main window the name is empty and matches no desktop test: slotDisplay() then
    // starts lxrandr, while slotTaskmnger() and slotCPanel() do nothing.
    return mpMainWindow ? mpMainWindow->mstrDesktopEnv : QString();
}

void cSysCtrl::SetButtonsGeometry()
{
    btnAudio->setGeometry(20, 10, 101, 71);
    btnDisplay->setGeometry(210, 10, 101, 71);
    btnLogFolder->setGeometry(390, 10, 101, 73);
    btnSysHealth->setGeometry(20, 100, 101, 71);
    btnClock->setGeometry(390, 100, 101, 71);
    btnLang->setGeometry(20, 190, 101, 71);
    btnTaskMngr->hide();
    btnCtrlPanel->hide();
}

void cSysCtrl::slotAudio()
{
    if (desktop() == QLatin1String("GNOME")) {
        SettingsPage::runProgram(QStringLiteral("gnome-control-center"), QStringLiteral("/usr/bin/gnome-control-center"),
                                 {QStringLiteral("sound")});
        return;
    }
    // Allows one volume window at a time; another click while it is open changes nothing.
    if (mpVolumeSetting)
        return;
    // When it is closed the window makes this page forget it; the closed
    // window itself stays allocated.
    mpVolumeSetting = new CVolumeSetting(this, nullptr);
    mpVolumeSetting->show();
}

void cSysCtrl::slotDisplay()
{
    if (desktop() == QLatin1String("GNOME"))
        SettingsPage::runProgram(QStringLiteral("gnome-control-center"), QStringLiteral("/usr/bin/gnome-control-center"),
                                 {QStringLiteral("display")});
    else
        SettingsPage::runProgram(QStringLiteral("lxrandr"), QStringLiteral("/usr/bin/lxrandr"), {});
}

void cSysCtrl::SlotOnClock()
{
    SettingsPage::runProgram(QStringLiteral("sudo"), QStringLiteral("/usr/bin/sudo"),
                             {CUnitConfig::programPath(QStringLiteral("system-config-date"),
                                                       QStringLiteral("/usr/bin/system-config-date"))});
}

void cSysCtrl::slotTaskmnger()
{
    if (desktop() == QLatin1String("GNOME"))
        SettingsPage::runProgram(QStringLiteral("gnome-system-monitor"), QStringLiteral("/usr/bin/gnome-system-monitor"),
                                 {});
    else if (desktop() == QLatin1String("LXDE"))
        SettingsPage::runProgram(QStringLiteral("lxtask"), QStringLiteral("/usr/bin/lxtask"), {});
}

void cSysCtrl::slotCPanel()
{
    if (desktop() == QLatin1String("GNOME"))
        SettingsPage::runProgram(QStringLiteral("gnome-control-center"), QStringLiteral("/usr/bin/gnome-control-center"),
                                 {});
}

void cSysCtrl::slotLang()
{
    if (!mpMainWindow)
        return;
    // The array includes mpSysCtrl, and null entries are skipped below. A page left out of it
    // would stay visible when the language page opens.
    QWidget *const apPages[] = {mpMainWindow->mpConfiguration, mpMainWindow->mpWallpaper,
                                mpMainWindow->mpSysCtrl,       mpMainWindow->mpWifi,
                                mpMainWindow->mpRoomSettings,  mpMainWindow->mpAuthentication,
                                mpMainWindow->mpThirdPartyApp, mpMainWindow->mpLANSetting};
    for (QWidget *pPage : apPages) {
        if (pPage)
            pPage->hide();
    }
    mpRegionalLang->show();
}

void cSysCtrl::slotSysHealth()
{
    if (mpSysHealth && mpSysHealth->isVisible())
        return;
    // A hidden earlier window is left as it is; the new one takes its place.
    mpSysHealth = new cSysHealth(nullptr);
    mpSysHealth->show();
    const QRect rcDesktop = Screens::desktop();
    mpSysHealth->move(rcDesktop.width() / 3, rcDesktop.height() / 3);
}

void cSysCtrl::showMsgBox(const QString &strText)
{
    SettingsPage::showBox(brand(), strText, QMessageBox::Ok, QMessageBox::Ok, false);
}

void cSysCtrl::slotLogFolder()
{
    // Judged by the check box itself, not by the flag file; without a configuration page, logging
    // counts as off.
    if (!mpConfiguration || !mpConfiguration->chkActvateSysLog->isChecked()) {
        if (SettingsPage::isTessalo(brand()))
            showMsgBox(tr("Log is not enabled, Please go to Configurations and enable it. Enable log in case you are "
                          "facing any problem and want NUV support to help."));
        else if (SettingsPage::isOro(brand()))
            showMsgBox(tr("Log is not enabled, Please go to Configurations and enable it. Enable log in case you are "
                          "facing any problem and want Halden support to help."));
        else
            showMsgBox(QString());
        return;
    }
    const QMessageBox::StandardButton eAnswer =
        SettingsPage::showBox(brand(), tr("Please connect the USB drive to copy log files and press OK."),
                              QMessageBox::Ok | QMessageBox::No, QMessageBox::Ok);
    if (eAnswer != QMessageBox::Ok)
        return;
    // Clears the count of an earlier run, because the first look at the mount folder must bring it
    // to 1 to get its retry.
    mnMountAttempts = 0;
    SettingsPage::sendCommand(mpMainWindow, QStringLiteral("MountUSB"));
    CreateDialog();
    // One tick every 200 ms, so each wait for the drive lasts knWaitTicks times 0.2 s.
    mTimerMount.start(200);
}

void cSysCtrl::CreateDialog()
{
    // Drops a frame left by an earlier press before its pointer is overwritten. The new frame and
    // its progress bar are set in one call, so SlotOnTimer() tests only the frame.
    SettingsPage::dropWaitFrame(mpWaitFrame);
    mpWaitFrame = SettingsPage::createWaitFrame(mpMainWindow, brand(), &mpProgressBar);
    mnProgressCount = 0;
}

void cSysCtrl::endWait()
{
    mTimerMount.stop();
    SettingsPage::dropWaitFrame(mpWaitFrame);
    mpProgressBar = nullptr;
    mnProgressCount = 0;
}

void cSysCtrl::SlotOnTimer()
{
    if (!mpWaitFrame)
        return;
    if (mpWaitFrame->isHidden())
        mpWaitFrame->show();
    ++mnProgressCount;
    mpProgressBar->setValue(mnProgressCount);
    // The count rises by one per tick, so equality is met once per wait; the check then either
    // ends the wait or sets the count back to 0.
    if (mnProgressCount == knWaitTicks)
        ChkWhetherUSBMountOrNot();
}

void cSysCtrl::ChkWhetherUSBMountOrNot()
{
    ++mnMountAttempts;
    if (QFileInfo(SettingsPage::usbMountFolder()).isDir()) {
        // The wait ends before the copy and the message, so no tick can start another check
        // meanwhile.
        endWait();
        if (copyLogFiles())
            showMsgBox(tr("Files successfully copied."));
        else
            showMsgBox(tr("Files not successfully copied."));
        return;
    }
    // On the first miss the mount command is sent again and the count starts over with the timer
    // still running. The second miss brings the attempts to 2 and falls through to the error, so a
    // missing drive is reported after 2 * knWaitTicks ticks.
    if (mnMountAttempts == 1) {
        SettingsPage::sendCommand(mpMainWindow, QStringLiteral("MountUSB"));
        mnProgressCount = 0;
        return;
    }
    endWait();
    showMsgBox(tr("USB Device not connected properly."));
}

// The copy program gets the log files one by one (no shell expands a
// pattern); an empty or missing log folder is a failed copy.
bool cSysCtrl::copyLogFiles()
{
    const QDir oLogDir(CUnitConfig::logPath());
    // Takes the files of the top level only, sorted by name; subfolders aren't copied.
    const QFileInfoList lstFiles = oLogDir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    if (lstFiles.isEmpty())
        return false;
    QStringList lstArgs;
    for (const QFileInfo &oFile : lstFiles)
        lstArgs << oFile.absoluteFilePath();
    // scp takes its last argument as the destination: for a.log and b.log the list holds both
    // absolute paths and then the mount folder.
    lstArgs << SettingsPage::usbMountFolder();
    return SettingsPage::runProgram(QStringLiteral("scp"), QStringLiteral("/usr/bin/scp"), lstArgs) == 0;
}
