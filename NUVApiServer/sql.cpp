#include "sql.h"

#include <QFileInfo>
#include <QStringList>

#include "CUnitConfig.h"
#include "CUnitDatabase.h"
#include "cserver.h"
#include "logfile.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Client error codes of the MySQL/MariaDB library that mean the link to the
// server is gone (server gone away, lost connection, cannot connect).
bool isConnectionErrorCode(const QString &strCode)
{
    static const QStringList lstCodes = {QStringLiteral("2002"), QStringLiteral("2003"),
                                         QStringLiteral("2006"), QStringLiteral("2013"),
                                         QStringLiteral("2055"), QStringLiteral("4031")};
    return lstCodes.contains(strCode);
}

// An empty field arrives as a null string, which Qt binds as SQL NULL; the
// statements compare texts, so an empty field is bound as empty text.
QString text(const QString &strValue)
{
    return strValue.isNull() ? QStringLiteral("") : strValue;
}
} // namespace

CSQL::CSQL(CServer *pServer, QObject *parent)
    : QObject(parent)
    , mcpServer(pServer)
{
    // A connection of its own name: the default connection is what every
    // other piece of Qt SQL code would take (and add again). It is opened
    // by OpenDatabase, which also paces the attempts to open it again.
    const int nRole = CServer::vnWhoAmI;
    mydb = CUnitDatabase::prepare(QStringLiteral("NUVApiServer"), databaseNameForRole(nRole));
    vstrConfigPath = CUnitConfig::configPath();

    static const char *const apszSubjects[3] = {"KSB", "NUVStream", "NUVStream2"};
    LogFile(QLatin1String(apszSubjects[nRole >= 0 && nRole < 3 ? nRole : 0]), QStringLiteral("Constructor"));

    if (OpenDatabase()) {
        ExecuteCmd(QStringLiteral("SET SQL_SAFE_UPDATES=0"));
        RetrieveDeviceInfo();
        // Nobody is logged in yet: every device is offline until its API
        // client logs in again.
        SetNetwrkStatus(QStringLiteral("All"), -1);
        ChkTblSysReport();
    }
}

QString CSQL::databaseNameForRole(int nRole)
{
    // The central server keeps its own database; the unit and the management
    // server use the unit database.
    if (nRole == 1)
        return CUnitConfig::stringValue(QStringLiteral("database/central_name"), QStringLiteral("nuvstreaming"));
    return CUnitConfig::stringValue(QStringLiteral("database/name"), QStringLiteral("ksb"));
}

bool CSQL::isOpen() const
{
    return mydb.isOpen();
}

bool CSQL::OpenDatabase()
{
    mnLastOpenAttempt = QDateTime::currentMSecsSinceEpoch();
    if (mydb.open()) {
        qDebug() << "Connected to Database";
        LogFile(QStringLiteral("Databse"), QStringLiteral("opened"));
        return true;
    }
    LogFile(QStringLiteral("Database"), QStringLiteral("NotConnected"));
    // Where the settings came from, when they are what is missing: the
    // driver's own text then names its built-in socket, not the cause.
    const QString strSettings = SettingsProblem();
    if (!strSettings.isEmpty())
        LogFile(QStringLiteral("Database"), strSettings);
    qDebug() << "Not Connected to Database";
    const QSqlError oError = mydb.lastError();
    if (oError.isValid())
        qDebug() << oError.text();
    return false;
}

QString CSQL::SettingsProblem()
{
    const QString strIni = CUnitConfig::iniPath();
    const QFileInfo oIni(strIni);
    if (!oIni.exists())
        return QStringLiteral("settings file %1 is missing: [database] host, name, user and password are the built-in ones").arg(strIni);
    if (!oIni.isReadable())
        return QStringLiteral("settings file %1 cannot be read: [database] host, name, user and password are the built-in ones").arg(strIni);
    QStringList lstMissing;
    for (const char *pcKey : {"host", "name", "user", "password"}) {
        const QString strKey = QStringLiteral("database/") + QLatin1String(pcKey);
        if (!CUnitConfig::value(strKey).isValid())
            lstMissing << QLatin1String(pcKey);
    }
    if (lstMissing.isEmpty())
        return QString();
    return QStringLiteral("settings file %1 has no [database] %2: the built-in value is used")
        .arg(strIni, lstMissing.join(QStringLiteral(", ")));
}

bool CSQL::EnsureOpen()
{
    if (mydb.isOpen())
        return true;
    // A database that is down is not asked again on every command.
    if (QDateTime::currentMSecsSinceEpoch() - mnLastOpenAttempt < ReopenIntervalMs)
        return false;
    if (!OpenDatabase())
        return false;
    QSqlQuery(mydb).exec(QStringLiteral("SET SQL_SAFE_UPDATES=0"));
    return true;
}

QString CSQL::ErrorText(const QSqlQuery &oQuery) const
{
    // A statement that never ran (database down) has no error of its own.
    const QSqlError oError = oQuery.lastError().isValid() ? oQuery.lastError() : mydb.lastError();
    return oError.isValid() ? oError.text() : QStringLiteral("database not open");
}

bool CSQL::LostConnection(const QSqlQuery &oQuery) const
{
    const QSqlError oError = oQuery.lastError();
    return oError.type() == QSqlError::ConnectionError || isConnectionErrorCode(oError.nativeErrorCode());
}

bool CSQL::Run(QSqlQuery &oQuery, const QString &strStatement, const QVariantList &lstValues)
{
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt) {
        if (!EnsureOpen())
            return false;
        oQuery = QSqlQuery(mydb);
        bool bOk;
        if (lstValues.isEmpty()) {
            bOk = oQuery.exec(strStatement);
        } else {
            bOk = oQuery.prepare(strStatement);
            if (bOk) {
                for (const QVariant &vValue : lstValues)
                    oQuery.addBindValue(vValue);
                bOk = oQuery.exec();
            }
        }
        if (bOk)
            return true;
        if (nAttempt > 0 || !LostConnection(oQuery))
            return false;
        // The server went away under an open handle: open it again now.
        mydb.close();
        mnLastOpenAttempt = 0;
    }
    return false;
}

int CSQL::Login(const QString &strUser, const QString &strPassword, bool *pbAdministrator)
{
    if (pbAdministrator)
        *pbAdministrator = false;
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery,
                         QStringLiteral("SELECT u.AppUserID, u.AppLoginName, "
                                        "EXISTS (SELECT 1 FROM AppUserGroups g WHERE g.AppuserID = u.AppUserID "
                                        "AND g.AppGroupID = 4) "
                                        "FROM AppUserList u WHERE u.AppLoginName = ? AND u.Password = MD5(?)"),
                         {text(strUser), text(strPassword)});
    LogFile(QStringLiteral("Login : "), strUser);
    bool bMatched = false;
    int nBest = 0;
    while (bOk && oQuery.next()) {
        bMatched = true;
        nBest = qMax(nBest, ControlSessionRights(oQuery.value(0).toInt(), oQuery.value(1).toString(),
                                                 oQuery.value(2).toBool()));
    }
    if (nBest > 0) {
        LogFile(QStringLiteral("Login While loop : "), QStringLiteral("InsideLoop"));
        if (pbAdministrator)
            *pbAdministrator = nBest == 2;
        return 1;
    }
    if (bMatched)
        LogFile(QStringLiteral("Login Refused"), QStringLiteral("neither a fixed nor a staff account: ") + strUser);
    return 0;
}

int CSQL::ControlSessionRights(int nId, const QString &strStoredName, bool bStaff) const
{
    if (CServer::vnWhoAmI != 0)
        return 2;
    // The unit's fixed accounts and rows that carry exactly one of the
    // unit's own account names (the display program never enters those for
    // a visitor) administer the unit; staff accounts (group 4) control the
    // meeting. Visitors and participant accounts, whose passwords every
    // client or participant knows, open no session. The stored name is
    // compared, not the typed one: the table's collation lets
    // "TessaloMaster" or "tessalomäster" match "tessalomaster".
    if (nId <= LastFixedAccountId
        || (mcpServer && (mcpServer->IsThisAppMaster(strStoredName) || mcpServer->IsThisAppAdmin(strStoredName))))
        return 2;
    return bStaff ? 1 : 0;
}

bool CSQL::ChkLoginOfApiClient(const QString &strAddress)
{
    QSqlQuery oQuery(mydb);
    const QString strStatement = QStringLiteral("SELECT DID FROM deviceinventory WHERE DeviceIP = ?");
    const bool bOk = Run(oQuery, strStatement, {text(strAddress)});
    LogFile(QStringLiteral("ChkLoginOfApiClient : "),
            QStringLiteral("SELECT DID FROM deviceinventory WHERE DeviceIP = '%1'").arg(strAddress));
    if (bOk && oQuery.next()) {
        LogFile(QStringLiteral("Login While loop : "), QStringLiteral("InsideLoop"));
        return true;
    }
    return false;
}

bool CSQL::SetNetwrkStatus(const QString &strAddress, int nStatus)
{
    qDebug() << "In SetNetwrkStatus";
    const QString strNow = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QSqlQuery oQuery(mydb);
    bool bOk;
    if (strAddress == QLatin1String("All")) {
        bOk = Run(oQuery, QStringLiteral("UPDATE tbl_sys_report SET Network_status = ?, Last_Updated_Time = ?"),
                  {nStatus, strNow});
    } else {
        bOk = Run(oQuery,
                  QStringLiteral("UPDATE tbl_sys_report SET Network_status = ?, Last_Updated_Time = ? "
                                 "WHERE deviceID_Fk IN (SELECT DID FROM deviceinventory WHERE DeviceIP = ?)"),
                  {nStatus, strNow, text(strAddress)});
    }
    LogFile(QStringLiteral("SetNetwrkStatus"), bOk ? QString() : ErrorText(oQuery));
    return bOk;
}

bool CSQL::InsertMacAddress(const QString &strAddress, const QString &strMac)
{
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery, QStringLiteral("UPDATE deviceinventory SET MacAddress = ? WHERE DeviceIP = ?"),
                         {text(strMac), text(strAddress)});
    LogFile(QStringLiteral("InsertMacAddress"), bOk ? QString() : ErrorText(oQuery));
    return bOk;
}

bool CSQL::ExecuteCmd(const QString &strStatement)
{
    LogFile(QStringLiteral("Execute Cmd"), strStatement);
    QSqlQuery oQuery(mydb);
    const bool bOk = Run(oQuery, strStatement, {});
    if (!bOk)
        LogFile(QStringLiteral("Qry Execution Rsult"), QStringLiteral("False"));
    return bOk;
}

void CSQL::LogFile(const QString &strSubject, const QString &strText)
{
    CLogFile::WriteLog(strSubject, strText);
}
