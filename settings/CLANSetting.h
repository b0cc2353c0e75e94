#ifndef CLANSETTING_H
#define CLANSETTING_H

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui_CLANSetting.h"

class CMainWindow;
class CStyleLoad;
class QFrame;
class QProgressBar;

// The LAN page: shows and changes the unit's wired address, mask, gateway
// and DNS server through the control server ("IpInfo", "IpSetting"); it
// never opens the network files itself. The control link's reply handler
// calls back into the page with the values or the result.
class CLANSetting : public QWidget, public Ui::CLANSetting
{
    Q_OBJECT
public:
    CLANSetting(CMainWindow *owner, QWidget *parent = nullptr);
    ~CLANSetting() override;

    void init();
    void GetNetworkValues();
    void SplitValues(const QString &strReply);
    void UpdateDatabase();
    void UpdateIpaddTxt(const QString &strAddress);
    QString NetworkConfigFileName() const;
    void CreateDialog();
    // Ends a running wait without success (refused or unreadable settings),
    // so the application-modal window never blocks the program.
    void EndWait();
    // Follows the control link's answers so that a refusal also ends the wait.
    void WatchReplies();

    // Ticks of an Apply without any answer before the page gives up.
    static const int knNoAnswerTicks = 120;

    QTimer mTimerWait;
    int mnProgressCount = 0;
    QProgressBar *mpProgressBar = nullptr;
    QFrame *mpWaitFrame = nullptr;
    CStyleLoad *mpStyleLoad = nullptr;
    CMainWindow *mpMainWindow = nullptr;

public slots:
    void slotAplySeting();
    void SlotOnTimer();
    void SlotLinkReply();
};

#endif
