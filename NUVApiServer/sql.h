#ifndef SQL_H
#define SQL_H

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class CCommandParser;
class CServer;
class QSqlQuery;

// The control server's one connection to the unit database (MySQL, the
// application's default connection). The account, host, port and database
// come from [database] in unit.ini; the password is never logged.
//
// Every statement that carries a value binds it to a "?" placeholder; only
// fixed statements go through ExecuteCmd. When the connection is down or a
// statement fails because the server went away, the connection is opened
// again (at most once per ReopenIntervalMs) and the statement tried once
// more, so a database restart does not lock users out until the service
// restarts.
class CSQL : public QObject
{
    Q_OBJECT
public:
    // AppUserID 1 to LastFixedAccountId are the unit's fixed accounts; the
    // programs' own rows start after them.
    enum { ReopenIntervalMs = 2000, LastFixedAccountId = 3 };

    explicit CSQL(CServer *pServer, QObject *parent = nullptr);

    // 1 when AppUserList has a row with the name and the MD5 of the password
    // that may open a control session, else 0. On the room unit only the
    // fixed accounts and staff accounts may (OpensControlSession); the other
    // roles admit any row. *pbAdministrator (when given) tells whether the
    // session may also run the administrator's commands: the fixed accounts
    // on the room unit, every account in the other roles.
    int Login(const QString &strUser, const QString &strPassword, bool *pbAdministrator = nullptr);
    // True when deviceinventory lists the address.
    bool ChkLoginOfApiClient(const QString &strAddress);
    // Network status of a device's report rows ("All": every row).
    bool SetNetwrkStatus(const QString &strAddress, int nStatus);
    // MAC address of the inventory rows of a device.
    bool InsertMacAddress(const QString &strAddress, const QString &strMac);
    // One fixed statement that carries no outside value.
    bool ExecuteCmd(const QString &strStatement);

    void LogFile(const QString &strSubject, const QString &strText);

    // Device inventory and system report (every role).
    // Loads every deviceinventory row into the server's inventory copy.
    void RetrieveDeviceInfo();
    // Reads the report rows' device numbers, then creates the missing rows.
    void ChkTblSysReport();
    void ChkDeviceAndSystemReportRecords();
    bool InsertSystemTblRecord(int nDID, int nNetworkStatus, const QString &strHdd, const QString &strCpu,
                               const QString &strVersion, const QDateTime &oTime);

    // Central and management roles.
    // Unit addresses (third column of encoderlist); empty unless the role is 1.
    QStringList GetIPList();
    // Stores the server's last received usage-log row.
    bool InsertProjectorLogInfo();
    bool SetSystemInfo(const QString &strAddress, const QString &strCpu, const QString &strHdd);
    bool SetVersionOfSystem(const QString &strAddress, const QString &strVersion);
    // MAC addresses of the devices whose StartTime is exactly strTime ("hh:mm:ss").
    QStringList RetrieveMacAddrs(const QString &strTime);
    // MAC addresses of the devices whose StartTime lies after strAfter (or at
    // it, with bIncludeFirst) and up to strUpTo, both "hh:mm:ss" of one day.
    QStringList RetrieveMacAddrsBetween(const QString &strAfter, const QString &strUpTo, bool bIncludeFirst = false);
    // Refills the server's address -> (reported version, selected package) map.
    void RetrieveLatestPackage();

    bool isOpen() const;
    static QString databaseNameForRole(int nRole);

    QSqlDatabase mydb;
    CCommandParser *mcpCCommandParser = nullptr;
    CServer *mcpServer = nullptr;
    QStringList strEncoderList;
    QString vstrConfigPath;

private:
    bool OpenDatabase();
    // What is wrong with unit.ini's [database] settings (the file and the
    // keys), or empty when they are all there.
    static QString SettingsProblem();
    bool EnsureOpen();
    // Prepares, binds and runs a statement; reopens and retries once when the
    // connection was lost. The query is left positioned before its first row.
    bool Run(QSqlQuery &oQuery, const QString &strStatement, const QVariantList &lstValues);
    bool LostConnection(const QSqlQuery &oQuery) const;
    // 0 the row opens no session, 1 a staff session, 2 an administrator's.
    int ControlSessionRights(int nId, const QString &strStoredName, bool bStaff) const;
    QString ErrorText(const QSqlQuery &oQuery) const;

    qint64 mnLastOpenAttempt = 0;
};

#endif
