#ifndef CSYSHEALTH_H
#define CSYSHEALTH_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui_cSysHealth.h"

class CStyleLoad;
class QFrame;

// The System Health window: one row per server program of the unit, whose
// frame turns green or red on "Check Status". Running processes ("ps -A")
// and listening TCP ports (the kernel's tables, or "netstat -ltn" where
// unit.ini names it) are read once when the window is made; the database
// and web server service states are asked anew on every check.
class cSysHealth : public QWidget, public Ui::cSysHealth
{
    Q_OBJECT
public:
    explicit cSysHealth(QWidget *parent = nullptr);
    ~cSysHealth() override;

    void SetDefaultSetting();
    void GetActiveProcesses();
    void GetActiveTcpListeners();
    int checkService(const QString &strName);
    int checkNetStat(const QString &strEntry);
    void checkDB();
    void checkWebSrvr();
    void checkNUVPlayer();
    void checkChat();
    void checkPV();
    void checkPVipad();
    void checkFS();

    static QString TcpPortsFile();
    // The listening local addresses of a /proc/net/tcp or tcp6 table.
    static QStringList ListeningAddresses(const QByteArray &baTable);
    static QString ServiceStatusFile();

    QList<int> mlstTcpPorts;
    QStringList mlstProcesses;
    CStyleLoad *mpStyleLoad = nullptr;

public slots:
    void slotChkStatus();

private:
    bool hasPorts(std::initializer_list<int> lstPorts) const;
    static void paint(QFrame *pFrame, bool bGreen);
};

#endif
