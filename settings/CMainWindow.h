#ifndef CMAINWINDOW_SETTINGS_H
#define CMAINWINDOW_SETTINGS_H

#include <QMainWindow>
#include <QPoint>
#include <QString>

#include "ui_CMainWindow.h"

class CAuthentication;
class CLANSetting;
class CLanguageTrans;
class CNUVFunc;
class CRoomSettings;
class CSCControl;
class CSettingAuthentication;
class CSqlite;
class CStyleLoad;
class CThirdPartyApp;
class cConfiguration;
class cSysCtrl;
class cWallpaper;
class cWifi;
class QMouseEvent;
class QPushButton;
class QWidget;

// The settings program's one window: a frameless, draggable frame with a row
// of page buttons over a page area in which exactly one page is visible. It
// is built hidden behind the settings login; the login calls init(), which
// builds every page and shows the window. The pages reach the shared
// services (control link, database helper) through the public members.
class CMainWindow : public QMainWindow, public Ui::CMainWindow
{
    Q_OBJECT
public:
    explicit CMainWindow(QWidget *parent = nullptr);
    ~CMainWindow() override;

    void init();
    void childWidgetCall();
    bool ChkOroFile();
    void ChkDesktopEnvironment();
    void pushBtnProperty();

    // The unit's data folder, which is the installed program's own folder.
    static QString ApplicationFolder();
    // The wifi module's flag file; the Wi-Fi button exists only with it.
    static QString WifiModuleFile();

    CLanguageTrans *mpLanguageTrans = nullptr;
    QString mstrConfigPath;
    CSCControl *mpSCControl = nullptr;
    CLANSetting *mpLANSetting = nullptr;
    CSqlite *mpSqlite = nullptr;
    cConfiguration *mpConfiguration = nullptr;
    cWifi *mpWifi = nullptr;
    CNUVFunc *mpNUVFunc = nullptr;
    cSysCtrl *mpSysCtrl = nullptr;
    CRoomSettings *mpRoomSettings = nullptr;
    CAuthentication *mpAuthentication = nullptr;
    CStyleLoad *mpStyleLoad = nullptr;
    CThirdPartyApp *mpThirdPartyApp = nullptr;
    CSettingAuthentication *mpSettingAuthentication = nullptr;
    cWallpaper *mpWallpaper = nullptr;
    QString mstrDesktopEnv;
    QPoint mptPressPos;
    QString mstrAppDir;

public slots:
    void slotClose();
    void slotLANSetting();
    void SlotRoomSettings();
    void slotConfiguration();
    void slotSysControl();
    void slotWallpapr();
    void SlotAuthenticate();
    void SlotThirdParty();
    void slotWifi();
    void slotReboot();
    void slotShutDown();
    void slotKBoard();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

private:
    // Hides every page but pPage, shows the page area and pPage at its own
    // place, and gives pButton the pressed look.
    void showPage(QWidget *pPage, QPushButton *pButton);
};

#endif
