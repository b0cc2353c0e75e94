#ifndef DEVICEINVENTORY_H
#define DEVICEINVENTORY_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CServer;
class QTimer;

// The server's copy of the device inventory (table deviceinventory), keyed by
// the device address. It is loaded when the database layer opens and again
// every 30 minutes; each load also makes sure every inventoried device has a
// row in the system report table. The statements themselves belong to the
// database layer (CSQL), which fills mMapLocToDeviceStruct and
// mListOfDeviceID.
//
// The copy is never emptied: a device whose row has gone keeps its record
// until the server restarts, and of two rows with one address the one the
// database returns last wins.
class CDeviceInventory : public QObject
{
    Q_OBJECT
public:
    enum { RefreshIntervalMs = 30 * 60 * 1000 };

    // One inventory row, read by position in this column order.
    struct StructDeviceInventry
    {
        int DID = 0;          // DID; the report rows refer to it in deviceID_Fk
        QString DeviceID;     // DeviceID
        QString DeviceName;   // DeviceName
        QString DeviceIP;     // DeviceIP: the key of the copy
        QString STime;        // StartTime, "hh:mm:ss": when the management server wakes the device
        QString ETime;        // EndTime
        QString Remark;       // Remarks
        QString UName;        // UserName
        QString HName;        // HostName
        QString ModifyDate;   // ModifyDate
        int DeviceGrpID = 0;  // DeviceGrpID
        QString Active;       // Active
        QString MacAdrr;      // MacAddress, as the device's API client last sent it
    };

    explicit CDeviceInventory(CServer *pServer, QObject *parent = nullptr);

    // Loads the copy and checks the report rows through the server's
    // database layer.
    void GetRecordsFrmDatabase();

    QList<int> mListOfDeviceID;                               // deviceID_Fk values at the last report check
    QMap<QString, StructDeviceInventry> mMapLocToDeviceStruct; // address -> row
    QTimer *vTimerForDeviceRecords = nullptr;
    CServer *vcpServerCls = nullptr;

public slots:
    void SlotOnTimer();
};

#endif
