#include "deviceinventory.h"

#include "cserver.h"
#include "sql.h"

#include <QDebug>
#include <QTimer>

CDeviceInventory::CDeviceInventory(CServer *pServer, QObject *parent)
    : QObject(parent)
    , vcpServerCls(pServer)
{
    // The timer runs whether or not the database opens; a refresh on a
    // database that is down finds no rows and changes nothing.
    vTimerForDeviceRecords = new QTimer(this);
    connect(vTimerForDeviceRecords, &QTimer::timeout, this, &CDeviceInventory::SlotOnTimer);
    vTimerForDeviceRecords->start(RefreshIntervalMs);
}

void CDeviceInventory::SlotOnTimer()
{
    qDebug() << "In SlotOnTimer of Device Inventry Cls";
    GetRecordsFrmDatabase();
}

void CDeviceInventory::GetRecordsFrmDatabase()
{
    if (!vcpServerCls || !vcpServerCls->sqlDB)
        return;
    // Network statuses are reset only when the server starts, not here.
    vcpServerCls->sqlDB->RetrieveDeviceInfo();
    vcpServerCls->sqlDB->ChkTblSysReport();
}
