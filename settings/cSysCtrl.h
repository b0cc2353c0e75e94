#ifndef CSYSCTRL_H
#define CSYSCTRL_H

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui_cSysCtrl.h"

class CMainWindow;
class CRegionalLang;
class CStyleLoad;
class CVolumeSetting;
class cConfiguration;
class cSysHealth;
class QFrame;
class QProgressBar;

// The System Controls page: the desktop's sound, display and clock tools
// (GNOME or LXDE, as the main window detected), the Volume Control window,
// the language page, the System Health window and the copy of the unit's
// log folder to a USB drive mounted by the control server ("MountUSB").
class cSysCtrl : public QWidget, public Ui::cSysCtrl
{
    Q_OBJECT
public:
    cSysCtrl(CMainWindow *owner, cConfiguration *configuration, QWidget *parent = nullptr);
    ~cSysCtrl() override;

    void SetButtonsGeometry();
    void CreateDialog();
    void showMsgBox(const QString &strText);
    void ChkWhetherUSBMountOrNot();

    // Ticks of one mount wait (200 ms each, 20 s in all).
    static const int knWaitTicks = 100;

    CVolumeSetting *mpVolumeSetting = nullptr;
    CMainWindow *mpMainWindow = nullptr;
    CStyleLoad *mpStyleLoad = nullptr;
    CRegionalLang *mpRegionalLang = nullptr;
    QTimer mTimerMount;
    int mnProgressCount = 0;
    QProgressBar *mpProgressBar = nullptr;
    QFrame *mpWaitFrame = nullptr;
    cConfiguration *mpConfiguration = nullptr;
    cSysHealth *mpSysHealth = nullptr;
    int mnMountAttempts = 0;

public slots:
    void slotAudio();
    void slotCPanel();
    void slotDisplay();
    void slotLogFolder();
    void slotSysHealth();
    void slotTaskmnger();
    void SlotOnTimer();
    void SlotOnClock();
    void slotLang();

private:
    QString brand() const;
    QString desktop() const;
    void endWait();
    // Copies the files of the unit's log folder to the drive; true on success.
    bool copyLogFiles();
};

#endif
