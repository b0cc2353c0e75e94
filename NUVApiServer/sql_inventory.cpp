/*
 * Loads the device inventory into the server's memory and reads and writes the report, usage-log
 * and package tables around it. The methods hand SQL text and bound values to Run, then read the
 * rows from the same query object. RetrieveDeviceInfo has to come first: its address map supplies
 * the device numbers for the report check and the addresses for RetrieveLatestPackage. The report
 * updates don't need that map, because their SQL finds the device by address itself. Results go
 * either into the server's shared members or back to the caller.
 */
#include "sql.h"

#include "cserver.h"
#include "deviceinventory.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

// Statements on the device inventory and the system report table, run in
// every role. The inventory itself is maintained by the administrator: the
// server never creates or deletes inventory rows, and never deletes report
// rows.

namespace {
// An empty field arrives as a null string, which Qt binds as SQL NULL; the
// statements compare and store texts, so an empty field is bound as "".
QString boundText(const QString &strValue)
{
    // Only a null string is replaced; an empty string that isn't null already binds as text.
    return strValue.isNull() ? QStringLiteral("") : strValue;
}

// The usage log keeps its date and times in date and time columns: a field
// left empty is stored as "not known" rather than refused.
QVariant dateOrNull(const QString &strValue)
{
    // A null variant of string type binds as SQL NULL. A field of blanks counts as empty, while
    // other text is bound as it came, untrimmed.
    return strValue.trimmed().isEmpty() ? QVariant(QVariant::String) : QVariant(strValue);
}

// Without an AM/PM marker "hh" counts 24 hours, so five past two in the afternoon is written as
// "14:05:00", a form MySQL reads as a date and time.
const char *const kNowFormat = "yyyy-MM-dd hh:mm:ss";
} // namespace

// Merges the table into the map, keyed by address: a row adds or replaces its own entry, and
// entries for other addresses stay as they were.
void CSQL::RetrieveDeviceInfo()
{
    CDeviceInventory *pInventory = mcpServer ? mcpServer->mcpDeviceInventry : nullptr;
    const QString strStatement = QStringLiteral("Select * From deviceinventory");
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery, strStatement, {});
    LogFile(QStringLiteral("RetrieveDeviceInfo"), strStatement);
    // The statement is run and logged even when there is no inventory copy to fill; a failed read
    // leaves the map as it was.
    if (!bOk || !pInventory)
        return;
    // Columns by position; the table's column order is fixed.
    while (oQuery.next()) {
        CDeviceInventory::StructDeviceInventry oRow;
        // toInt() gives 0 for a NULL or non-numeric column, here and for DeviceGrpID.
        oRow.DID = oQuery.value(0).toInt();
        oRow.DeviceID = oQuery.value(1).toString();
        oRow.DeviceName = oQuery.value(2).toString();
        oRow.DeviceIP = oQuery.value(3).toString();
        oRow.STime = oQuery.value(4).toString();
        oRow.ETime = oQuery.value(5).toString();
        oRow.Remark = oQuery.value(6).toString();
        oRow.UName = oQuery.value(7).toString();
        oRow.HName = oQuery.value(8).toString();
        oRow.ModifyDate = oQuery.value(9).toString();
        oRow.DeviceGrpID = oQuery.value(10).toInt();
        oRow.Active = oQuery.value(11).toString();
        oRow.MacAdrr = oQuery.value(12).toString();
        // Debug output of the same 13 columns, numbered from 1, so number 4 is the DeviceIP read
        // from position 3.
        for (int n = 0; n < 13; ++n)
            qDebug().noquote() << QString::number(n + 1) << oQuery.value(n).toString();
        // The row returned later replaces an earlier one with the same address.
        pInventory->mMapLocToDeviceStruct.insert(oRow.DeviceIP, oRow);
    }
}

// Run this after RetrieveDeviceInfo, since the check it ends with compares the report rows with
// the inventory map and creates nothing while that map is empty.
void CSQL::ChkTblSysReport()
{
    qDebug() << "In ChkTblSysReport";
    CDeviceInventory *pInventory = mcpServer ? mcpServer->mcpDeviceInventry : nullptr;
    if (!pInventory)
        return;
    QSqlQuery oQuery(mydb);
    if (!Run(oQuery, QStringLiteral("Select deviceID_Fk From tbl_sys_report"), {}))
        return;
    // Cleared only once the read has succeeded. Clearing it earlier would make a failed read look
    // like an empty report table, and the check would then insert a second row for devices that
    // already have one.
    pInventory->mListOfDeviceID.clear();
    while (oQuery.next())
        pInventory->mListOfDeviceID.append(oQuery.value(0).toInt());
    ChkDeviceAndSystemReportRecords();
}

// Creates a report row for each device in the map whose number isn't in mListOfDeviceID. With
// devices 4, 7 and 9 in the map and 4 and 9 in the list, only 7 gets a row. The list must be fresh
// from the table, which is why ChkTblSysReport fills it just before the call.
void CSQL::ChkDeviceAndSystemReportRecords()
{
    CDeviceInventory *pInventory = mcpServer ? mcpServer->mcpDeviceInventry : nullptr;
    if (!pInventory)
        return;
    LogFile(QStringLiteral("ChkDeviceAndSystemReportRecords In"), QString::number(pInventory->mListOfDeviceID.size()));

    // The map holds one row per address, so when inventory rows share an address only the number
    // of the one kept there is checked.
    QList<int> lstDIDs;
    for (const CDeviceInventory::StructDeviceInventry &oRow : qAsConst(pInventory->mMapLocToDeviceStruct))
        lstDIDs.append(oRow.DID);

    // With no report rows at all, every device in the map needs one, so the lookup is skipped and
    // only failed inserts are logged here.
    if (pInventory->mListOfDeviceID.isEmpty()) {
        for (int nDID : qAsConst(lstDIDs)) {
            if (!InsertSystemTblRecord(nDID, -1, QString(), QString(), QString(), QDateTime::currentDateTime()))
                LogFile(QStringLiteral("ChkDeviceAndSystemReportRecords whn no records"), QStringLiteral("False"));
        }
        return;
    }

    qDebug() << "Size:" << lstDIDs.size();
    LogFile(QStringLiteral("QList<CDeviceInventory::StructDeviceInventry>  Size"), QString::number(lstDIDs.size()));
    // Rows created in this pass are seen by the next check, which reads them
    // from the table.
    for (int nDID : qAsConst(lstDIDs)) {
        if (pInventory->mListOfDeviceID.contains(nDID)) {
            LogFile(QStringLiteral("mcpServer->mcpDeviceInventry->mListOfDeviceID.contains(DIDFrmDeviceTbl[j])"),
                    QStringLiteral("true"));
        } else {
            // A new row starts with network status -1 and empty texts; SetSystemInfo and
            // SetVersionOfSystem only update, so they need this row to exist.
            const bool bOk =
                InsertSystemTblRecord(nDID, -1, QString(), QString(), QString(), QDateTime::currentDateTime());
            // A failed insert is logged and the loop goes on, so one refused row doesn't keep the
            // remaining devices from getting theirs.
            LogFile(QStringLiteral("ChkDeviceAndSystemReportRecords records insert"),
                    bOk ? QStringLiteral("True") : QStringLiteral("False"));
        }
    }
}

// Inserts without looking for an existing row; the caller has to make sure the device has none
// yet.
bool CSQL::InsertSystemTblRecord(int nDID, int nNetworkStatus, const QString &strHdd, const QString &strCpu,
                                 const QString &strVersion, const QDateTime &oTime)
{
    QSqlQuery oQuery(mydb);
    // Values are matched to the "?" marks by position, so the list has to keep the order of the
    // column names.
    const bool bOk = Run(oQuery,
                         QStringLiteral("INSERT INTO tbl_sys_report (deviceID_Fk,Network_status,HD_Status,CPU_Status,"
                                        "Version,Last_Updated_Time)VALUES (?,?,?,?,?,?)"),
                         {nDID, nNetworkStatus, boundText(strHdd), boundText(strCpu), boundText(strVersion),
                          oTime.toString(QLatin1String(kNowFormat))});
    LogFile(QStringLiteral("InsertSystemTblRecord"), bOk ? QString() : ErrorText(oQuery));
    return bOk;
}

// ---- central and management roles ------------------------------------------

QStringList CSQL::GetIPList()
{
    QStringList lstAddresses;
    // Any other role gets the empty list without a query being sent.
    if (CServer::vnWhoAmI != 1)
        return lstAddresses;
    const QString strStatement = QStringLiteral("SELECT * FROM encoderlist");
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery, strStatement, {});
    LogFile(QStringLiteral("GetIP 11"), strStatement);
    if (!bOk)
        return lstAddresses;
    while (oQuery.next()) {
        // Positions count from 0, so 2 is the third column; "SELECT *" makes this depend on the
        // table's column order.
        const QString strAddress = oQuery.value(2).toString();
        LogFile(QStringLiteral("GetIP 22"), QStringLiteral("InsideQuery"));
        LogFile(QStringLiteral("GetIP 22"), strAddress);
        lstAddresses.append(strAddress);
    }
    return lstAddresses;
}

// Takes its values from the server's ProjectorLog member, so the caller must have filled that
// before calling.
bool CSQL::InsertProjectorLogInfo()
{
    if (!mcpServer)
        return false;
    // A reference, not a copy: the values are read from the server's member when the list for Run
    // is built.
    const CServer::ProjectorLogInfo &oLog = mcpServer->ProjectorLog;
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery,
                         QStringLiteral("INSERT INTO projectorlog (UserName,ActivityDate,StartTime,EndTime,DeviceID,"
                                        "PlayedType,Comments,UserProfile)VALUES (?,?,?,?,?,?,?,?)"),
                         {boundText(oLog.UName), dateOrNull(oLog.ActivityDate), dateOrNull(oLog.STime),
                          dateOrNull(oLog.ETime), oLog.DID, boundText(oLog.PlayedType), boundText(oLog.Cmnts),
                          boundText(oLog.Profile)});
    LogFile(QStringLiteral("InsertProjectorLogInfo"), bOk ? QString() : ErrorText(oQuery));
    return bOk;
}

// Updates the report rows of every inventory row with this address. An address that isn't in the
// inventory matches nothing, which is not an SQL error.
bool CSQL::SetSystemInfo(const QString &strAddress, const QString &strCpu, const QString &strHdd)
{
    const QString strNow = QDateTime::currentDateTime().toString(QLatin1String(kNowFormat));
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery,
                         QStringLiteral("UPDATE tbl_sys_report SET CPU_Status = ?, HD_Status = ?, Last_Updated_Time = ? "
                                        "WHERE deviceID_Fk IN (SELECT DID FROM DeviceInventory WHERE DeviceIP = ?)"),
                         {boundText(strCpu), boundText(strHdd), strNow, boundText(strAddress)});
    LogFile(QStringLiteral("SetSystemInfo"), bOk ? QString() : ErrorText(oQuery));
    return bOk;
}

bool CSQL::SetVersionOfSystem(const QString &strAddress, const QString &strVersion)
{
    LogFile(QStringLiteral("SetVersionOfSystem IP"), strAddress);
    LogFile(QStringLiteral("SetVersionOfSystem Version"), strVersion);
    const QString strNow = QDateTime::currentDateTime().toString(QLatin1String(kNowFormat));
    // Kept in a variable so that the text can be logged before it runs; the log shows the "?"
    // marks, and the values are logged separately above.
    const QString strStatement = QStringLiteral(
        "UPDATE tbl_sys_report SET Version = ?, Last_Updated_Time = ? "
        "WHERE deviceID_Fk IN (SELECT DID FROM DeviceInventory WHERE DeviceIP = ?)");
    LogFile(QStringLiteral("Query"), strStatement);
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery, strStatement, {boundText(strVersion), strNow, boundText(strAddress)});
    LogFile(QStringLiteral("SetVersionOfSystem"), bOk ? QString() : ErrorText(oQuery));
    return bOk;
}

// Returns the addresses as stored, in whatever order the database gives them, without filtering
// out empty or repeated ones. An empty list can mean no match or a failed statement.
QStringList CSQL::RetrieveMacAddrs(const QString &strTime)
{
    QStringList lstMacs;
    const QString strStatement = QStringLiteral("SELECT MacAddress FROM DeviceInventory WHERE StartTime = ?");
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery, strStatement, {boundText(strTime)});
    LogFile(QStringLiteral("RetrieveMacAddrs"), strStatement);
    if (!bOk)
        return lstMacs;
    while (oQuery.next())
        lstMacs.append(oQuery.value(0).toString());
    return lstMacs;
}

// By default the lower bound is left out and the upper one included, so consecutive ranges neither
// miss nor repeat a device: 08:00:00 to 08:05:00 takes a start at 08:05:00, and a following range
// from 08:05:00 doesn't. A range across midnight, such as 23:59:00 to 00:01:00, matches nothing
// and has to be split; bIncludeFirst lets the second part take in 00:00:00 itself.
QStringList CSQL::RetrieveMacAddrsBetween(const QString &strAfter, const QString &strUpTo, bool bIncludeFirst)
{
    // Start times are "hh:mm:ss" text, so text order is time order.
    QStringList lstMacs;
    // Only the comparison operator is put into the text, chosen from two fixed strings; both times
    // stay bound values.
    const QString strStatement =
        QStringLiteral("SELECT MacAddress FROM DeviceInventory WHERE StartTime %1 ? AND StartTime <= ? "
                       "ORDER BY StartTime, DID")
            .arg(bIncludeFirst ? QStringLiteral(">=") : QStringLiteral(">"));
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery, strStatement, {boundText(strAfter), boundText(strUpTo)});
    // Uses the same log subject as RetrieveMacAddrs; the logged statement tells the two apart.
    LogFile(QStringLiteral("RetrieveMacAddrs"), strStatement);
    if (!bOk)
        return lstMacs;
    while (oQuery.next())
        lstMacs.append(oQuery.value(0).toString());
    return lstMacs;
}

void CSQL::RetrieveLatestPackage()
{
    if (!mcpServer)
        return;
    const QStringList lstAddresses =
        mcpServer->mcpDeviceInventry ? mcpServer->mcpDeviceInventry->mMapLocToDeviceStruct.keys() : QStringList();
    // Emptied before the refill, so addresses no longer in the inventory map drop out; with no
    // inventory object the map simply stays empty.
    mcpServer->mMapIPWidPackage.clear();

    // The highest selected number wins: with 3 and 5 selected for a device, the name of package 5
    // is returned. With nothing selected MAX gives NULL, which equals no AUpdID, so no row comes
    // back.
    const QString strPackageLookup = QStringLiteral(
        "SELECT PackageName FROM autoupdate WHERE AUpdID = "
        "(SELECT MAX(AUpdID_FK) FROM tbl_autoupdate_selected WHERE device_ip = ?)");
    const QString strVersionLookup = QStringLiteral(
        "SELECT Version FROM tbl_sys_report WHERE deviceID_Fk IN (SELECT DID FROM DeviceInventory WHERE DeviceIP = ?)");
    for (const QString &strAddress : lstAddresses) {
        QSqlQuery oPackage(mydb);
        const bool bPackage = Run(oPackage, strPackageLookup, {boundText(strAddress)});
        QString strNew;
        // If several rows come back the last one is kept; after a failed lookup the loop doesn't
        // run and the name stays null.
        while (bPackage && oPackage.next())
            strNew = oPackage.value(0).toString();
        QSqlQuery oVersion(mydb);
        const bool bVersion = Run(oVersion, strVersionLookup, {boundText(strAddress)});
        QString strOld;
        while (bVersion && oVersion.next())
            strOld = oVersion.value(0).toString();
        LogFile(QStringLiteral("RetrieveAutoUpdatedDeviceInfo"), strPackageLookup);
        LogFile(QStringLiteral("RetrieveAutoUpdatedDeviceInfo"), strVersionLookup);
        qDebug() << "qry.value(0).toString()" << strNew;
        qDebug() << "qry1.value(0).toString()" << strOld;
        // Entered even when one or both lookups found nothing, so each address has an entry. The
        // reported version goes first and the selected package second.
        mcpServer->mMapIPWidPackage.insert(strAddress, CServer::PackageNames{strOld, strNew});
    }
}
