#ifndef CWIFI_H
#define CWIFI_H

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui_cWifi.h"

class CMainWindow;
class CStyleLoad;
class QFrame;
class QObject;
class QProgressBar;

// The Wi-Fi page: the unit's own access point, on or off, its SSID (set
// through the control server, "SetSSID"), key, channel and internet sharing,
// kept in the small files of config/wifi/. It also writes the USB client for
// participants: the scrambled "SSID:key" in wifi.txt on a drive the control
// server mounts ("MountUSB"), with the brand's client installers beside it.
class cWifi : public QWidget, public Ui::cWifi
{
    Q_OBJECT
public:
    cWifi(CMainWindow *owner, QWidget *parent = nullptr);
    ~cWifi() override;

    void init();
    void ChkWhetherWifiOnOff();
    bool ReadHostNameAndPwd();
    void ReadChannelFile();
    void WriteToChannelFile();
    void CreateInfoFile();
    void ValidateSSID();
    void ValidatePassword();
    void CreateDialog();
    void ShowMsgBox(const QString &strText);
    void CreateFileForUSB();
    void CopyFilesToUSB();
    void CreatePasswordFile();
    void CreateNewApFile();
    void CreateUSBClient();

    // config/wifi/ + name
    static QString WifiFile(const QString &strName);

    // Ticks of the mount wait (200 ms each) and of the copy wait (400 ms).
    static const int knWaitTicks = 100;

    QFrame *mpWaitFrame = nullptr;
    QObject *mpSender = nullptr;
    CMainWindow *mpMainWindow = nullptr;
    CStyleLoad *mpStyleLoad = nullptr;
    QTimer mTimerMount;
    QTimer mTimerCopy;
    int mnProgressCount = 0;
    QProgressBar *mpProgressBar = nullptr;

public slots:
    void SlotWifiOn(bool bChecked);
    void SlotWifiOff(bool bChecked);
    void SlotApplySetting();
    void SlotSetInternetAccess(int nState);
    void SlotCreateUSBClient();
    void SlotOnTimer();
    void SlotOnTimer1();

private:
    QString brand() const;
    void endWait(QTimer &oTimer);
    void showFieldError(const QString &strMessage, QLineEdit *pField, QLabel *pIcon);
};

#endif
