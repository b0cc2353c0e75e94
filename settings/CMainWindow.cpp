/*
 * Runs the settings window: buttons that show one page at a time, plus commands for reboot,
 * shutdown and the on-screen keyboard. Work starts in two stages. The constructor installs the
 * translation, builds the hidden form and opens the login dialog; init() then creates the control
 * link, the pages and the database helper, opens the LAN page and shows the window. Pages are
 * given a pointer back to the window, and the LAN page reaches the shared link and database
 * through it, so the order of creation matters.
 */
#include "CMainWindow.h"

#include "CAuthentication.h"
#include "CLANSetting.h"
#include "CLanguageTrans.h"
#include "CNUVFunc.h"
#include "CPageSupport.h"
#include "CRegionalLang.h"
#include "CRoomSettings.h"
#include "CSCControl.h"
#include "CScreens.h"
#include "CSettingAuthentication.h"
#include "CSqlite.h"
#include "CStyleLoad.h"
#include "CThirdPartyApp.h"
#include "CUnitConfig.h"
#include "cConfiguration.h"
#include "cSysCtrl.h"
#include "cWallpaper.h"
#include "cWifi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

static void initSettingsResources()
{
    // Qt needs this explicit call when the resources come from a static library. The constructor
    // makes it before setupUi(), so the form can already use them.
    Q_INIT_RESOURCE(SettingsPages);
}

QString CMainWindow::ApplicationFolder()
{
    return CUnitConfig::homePath();
}

QString CMainWindow::WifiModuleFile()
{
    return CUnitConfig::configPath() + QStringLiteral("/wifi/1.txt");
}

CMainWindow::CMainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags())
{
    initSettingsResources();
    // The installed program lives in the unit's data folder, so its own
    // folder and the data folder are one; the data folder is a setting.
    mstrAppDir = ApplicationFolder();
    // The translation must be installed before the form's captions are set.
    mpLanguageTrans = new CLanguageTrans(this, mstrAppDir);
    setupUi(this);
    lblSeting->setText(tr("SETTINGS"));

    const QRect rcDesktop = Screens::desktop();
    // A 1920 x 1080 desktop puts the window at 480, 135.
    move(rcDesktop.width() / 4, rcDesktop.height() / 8);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    // The window stays hidden until init() ends with show(); only the login dialog is opened here.
    hide();

    mpStyleLoad = new CStyleLoad(this);
    mpSettingAuthentication = new CSettingAuthentication(this, nullptr);
    mpSettingAuthentication->show();
}

CMainWindow::~CMainWindow()
{
    // "no process found" is the usual answer (no keyboard was brought up).
    SettingsPage::runProgram(QStringLiteral("killall"), QStringLiteral("/usr/bin/killall"),
                             {QStringLiteral("-9"), QStringLiteral("eekboard")}, false);
    if (mpSCControl && mpSCControl->mpSocket)
        mpSCControl->mpSocket->close();
    // A wait window still on screen is dropped here, with its timer stopped first so that no tick
    // touches it.
    if (mpLANSetting && mpLANSetting->mpWaitFrame && mpLANSetting->mpWaitFrame->isVisible()) {
        mpLANSetting->mTimerWait.stop();
        SettingsPage::dropWaitFrame(mpLANSetting->mpWaitFrame);
    }
    if (mpWifi && mpWifi->mpWaitFrame && mpWifi->mpWaitFrame->isVisible())
        SettingsPage::dropWaitFrame(mpWifi->mpWaitFrame);
    // The login dialog and the helpers without parent go with the window.
    delete mpSettingAuthentication;
    delete mpSCControl;
    // Cleared because other code, such as CLANSetting::SlotLinkReply(), tests this pointer before
    // using it.
    mpSCControl = nullptr;
    delete mpSqlite;
    mpSqlite = nullptr;
    delete mpNUVFunc;
    mpNUVFunc = nullptr;
    close();
    // Last: its translator goes out of the application with it, and the
    // pages' texts stay as they are until they go too.
    delete mpLanguageTrans;
    mpLanguageTrans = nullptr;
}

bool CMainWindow::ChkOroFile()
{
    return QFile::exists(CUnitConfig::homePath() + QStringLiteral("/oro.txt"));
}

void CMainWindow::init()
{
    if (ChkOroFile())
        lblSeting->setGeometry(335, 60, 90, 15);
    QFont oFont(QStringLiteral("Verdana"));
    oFont.setPixelSize(10);
    lblVersion->setFont(oFont);
    lblVersion->setText(QStringLiteral("V-SET-1.6.0215.176"));
    widgetForm->hide();
    ChkDesktopEnvironment();

    // The link must exist before WatchReplies() connects to its socket and before the LAN page
    // sends its first request through this window.
    mpSCControl = new CSCControl(this, nullptr);

    // Replaces the stay-on-top flag of the constructor. Changing the flags hides a window in Qt,
    // so show() has to come after it.
    setWindowFlags(Qt::FramelessWindowHint);
    mstrConfigPath = ApplicationFolder() + QStringLiteral("/config");
    if (!QDir(mstrConfigPath).exists())
        QDir().mkpath(mstrConfigPath);

    childWidgetCall();
    mpLANSetting->WatchReplies();

    setStyleSheet(mpStyleLoad->StyleSheetForMainWindow());
    const QString strThirdParty = mpStyleLoad->StyleSheetForThirdPartyApp();
    mpThirdPartyApp->setStyleSheet(strThirdParty);
    mpThirdPartyApp->btnAddApp->setStyleSheet(strThirdParty);
    mpThirdPartyApp->btnInstallApp->setStyleSheet(strThirdParty);
    mpThirdPartyApp->btnAdvance->setStyleSheet(strThirdParty);
    lblTitle->setStyleSheet(mpStyleLoad->StyleSheetForTitle());
    lblSeting->setStyleSheet(mpStyleLoad->StyleSheetForMainWindow());

    pushBtnProperty();
    // Opens the LAN page as the first one, which also asks for the current network values.
    slotLANSetting();

    if (!QFile::exists(WifiModuleFile()))
        btnWifi->hide();

    // The Third Party Apps page is reached from elsewhere: its button's place
    // goes to Authentication, and the browser button has no action.
    btnAuthentication->setGeometry(122, 35, 150, 24);
    btnThirdParty->hide();
    btnBrowser->hide();

    connect(btnClose, &QPushButton::clicked, this, &CMainWindow::slotClose);
    connect(btnLanSetting, &QPushButton::clicked, this, &CMainWindow::slotLANSetting);
    connect(btnConfiguration, &QPushButton::clicked, this, &CMainWindow::slotConfiguration);
    connect(btnSysControl, &QPushButton::clicked, this, &CMainWindow::slotSysControl);
    connect(btnWallpapr, &QPushButton::clicked, this, &CMainWindow::slotWallpapr);
    connect(btnWifi, &QPushButton::clicked, this, &CMainWindow::slotWifi);
    connect(btnReboot, &QPushButton::clicked, this, &CMainWindow::slotReboot);
    connect(btnShutdown, &QPushButton::clicked, this, &CMainWindow::slotShutDown);
    connect(btnKBoard, &QPushButton::clicked, this, &CMainWindow::slotKBoard);
    connect(btnRoomSettings, &QPushButton::clicked, this, &CMainWindow::SlotRoomSettings);
    connect(btnAuthentication, &QPushButton::clicked, this, &CMainWindow::SlotAuthenticate);
    connect(btnThirdParty, &QPushButton::clicked, this, &CMainWindow::SlotThirdParty);

    show();
}

// Each page is given this window as owner and then moved into widgetForm. setParent() leaves a
// widget hidden, so showPage() has to show the page explicitly.
void CMainWindow::childWidgetCall()
{
    mpLANSetting = new CLANSetting(this, nullptr);
    mpLANSetting->setParent(widgetForm);
    mpConfiguration = new cConfiguration(this, nullptr);
    mpConfiguration->setParent(widgetForm);
    mpWallpaper = new cWallpaper(this, nullptr);
    mpWallpaper->setParent(widgetForm);
    // Takes the configuration page as an argument, so that page must be created first.
    mpSysCtrl = new cSysCtrl(this, mpConfiguration, nullptr);
    mpSysCtrl->setParent(widgetForm);
    mpWifi = new cWifi(this, nullptr);
    mpWifi->setParent(widgetForm);
    mpThirdPartyApp = new CThirdPartyApp(this);
    mpThirdPartyApp->setParent(widgetForm);
    mpNUVFunc = new CNUVFunc;
    mpRoomSettings = new CRoomSettings(this, nullptr);
    mpRoomSettings->setParent(widgetForm);
    mpAuthentication = new CAuthentication(this, nullptr);
    mpAuthentication->setParent(widgetForm);
    mpSqlite = new CSqlite(this, nullptr);
}

void CMainWindow::pushBtnProperty()
{
    const QString strSheet = mpStyleLoad->StyleSheetForMainWindow();
    for (QPushButton *pButton : {btnLanSetting, btnConfiguration, btnSysControl, btnWallpapr, btnWifi, btnReboot,
                                 btnShutdown, btnAuthentication, btnRoomSettings, btnThirdParty})
        pButton->setStyleSheet(strSheet);
}

// Hides the other pages, shows the wanted one and marks its button. A null page is allowed and
// leaves the area without a page, but pButton must not be null.
void CMainWindow::showPage(QWidget *pPage, QPushButton *pButton)
{
    // The regional page is held by mpSysCtrl rather than by this window, so it is fetched from
    // there. It is hidden even when the mpSysCtrl page itself is opened.
    QWidget *const apPages[] = {mpLANSetting, mpConfiguration, mpWallpaper,    mpSysCtrl,
                                mpWifi,       mpThirdPartyApp, mpRoomSettings, mpAuthentication,
                                mpSysCtrl ? mpSysCtrl->mpRegionalLang : nullptr};
    for (QWidget *pOther : apPages) {
        if (pOther && pOther != pPage)
            pOther->hide();
    }
    widgetForm->show();
    if (pPage)
        pPage->show();
    // The values are asked for at every opening of the LAN page, not just at the start.
    if (pButton == btnLanSetting && mpLANSetting)
        mpLANSetting->GetNetworkValues();
    // The listed buttons get the normal sheet first; in the reverse order the pressed look would
    // be wiped out again.
    pushBtnProperty();
    pButton->setStyleSheet(mpStyleLoad->StyleForPrsdBtn());
}

void CMainWindow::slotClose()
{
    close();
}

void CMainWindow::slotLANSetting()
{
    showPage(mpLANSetting, btnLanSetting);
}

void CMainWindow::SlotRoomSettings()
{
    showPage(mpRoomSettings, btnRoomSettings);
}

void CMainWindow::slotConfiguration()
{
    showPage(mpConfiguration, btnConfiguration);
    mpConfiguration->CheckAndSetOptns();
}

void CMainWindow::slotSysControl()
{
    showPage(mpSysCtrl, btnSysControl);
}

void CMainWindow::slotWallpapr()
{
    showPage(mpWallpaper, btnWallpapr);
}

void CMainWindow::SlotAuthenticate()
{
    showPage(mpAuthentication, btnAuthentication);
}

void CMainWindow::SlotThirdParty()
{
    showPage(mpThirdPartyApp, btnThirdParty);
}

void CMainWindow::slotWifi()
{
    // Tested again at the click, since init() decides only once whether the button is visible.
    if (!QFile::exists(WifiModuleFile())) {
        const QString strBrand = ChkOroFile() ? QStringLiteral("ORO") : QStringLiteral("Tessalo");
        SettingsPage::showBox(strBrand, tr("Wifi module is not available."));
        return;
    }
    showPage(mpWifi, btnWifi);
    mpWifi->move(40, 10);
}

void CMainWindow::slotReboot()
{
    SettingsPage::runProgram(QStringLiteral("shutdown"), QStringLiteral("/sbin/shutdown"),
                             {QStringLiteral("-r"), QStringLiteral("now")});
}

void CMainWindow::slotShutDown()
{
    SettingsPage::runProgram(QStringLiteral("shutdown"), QStringLiteral("/sbin/shutdown"), {QStringLiteral("now")});
}

void CMainWindow::slotKBoard()
{
    // The unit's script shows the on-screen keyboard and keeps running.
    SettingsPage::startProgram(QStringLiteral("sh"), QStringLiteral("/usr/bin/sh"),
                               {ApplicationFolder() + QStringLiteral("/CheckKeyboard.sh")});
}

void CMainWindow::ChkDesktopEnvironment()
{
    // Without a private folder the name is taken straight from the environment and no file is
    // written.
    const QString strFolder = SettingsPage::privateTempFolder();
    if (strFolder.isEmpty()) {
        mstrDesktopEnv = QString::fromLocal8Bit(qgetenv("DESKTOP_SESSION")).trimmed();
        return;
    }
    const QString strFile = strFolder + QStringLiteral("/DesktopEnvironment.txt");
    // The session name is taken from this program's own environment, as the
    // shell would expand it, and kept in the file the unit's tools know.
    {
        // The inner block closes this file at its end, so the text has been flushed when the file
        // is opened for reading below.
        QFile oOut(strFile);
        if (oOut.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            oOut.write(qgetenv("DESKTOP_SESSION"));
            oOut.write("\n");
        }
    }
    QFile oIn(strFile);
    if (!oIn.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream oStream(&oIn);
    // The last line wins: "gnome" plus a line end gives "gnome", and an unset variable leaves just
    // an empty line, so the name becomes empty.
    while (!oStream.atEnd())
        mstrDesktopEnv = oStream.readLine().trimmed();
}

void CMainWindow::mousePressEvent(QMouseEvent *pEvent)
{
    mptPressPos = pEvent->pos();
}

void CMainWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    // Keeps the pressed point under the pointer: pressed at 30, 10 in the window and now at 530,
    // 210 on the screen, the window moves to 500, 200.
    move(pEvent->globalPos() - mptPressPos);
}
