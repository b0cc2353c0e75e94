/*
 * Keeps the room unit's usage log and login table by running bound SQL statements over one named
 * connection. Each operation builds its own query on the handle from connection(), which first
 * reopens a closed database. The lookups log a statement error and answer it with an empty result
 * or a negative number. UpdateUserLoggedInTable confirms a login, and LoggedInLocation and
 * AdmittedLogin later read that confirmation.
 */
#include "CSql.h"

#include "CNUVFunc.h"
#include "CUnitDatabase.h"
#include "CXmppName.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

const char *const CSql::kConnectionName = "TWO";

// Texts are stored as texts: an unset one is the empty text, not NULL.
static QString text(const QString &strValue)
{
    return strValue.isNull() ? QStringLiteral("") : strValue;
}

// The base gets a null parent whatever the caller passes, so no parent object deletes this one.
CSql::CSql(CNUVMaster *pMaster, const QString &, QObject *)
    : QObject(nullptr)
    , mpMaster(pMaster)
{
    mdbMysql = CUnitDatabase::connection(QLatin1String(kConnectionName));
    mstrPassword = mdbMysql.password();
    if (!mdbMysql.isOpen())
        CNUVFunc::WriteLog(QStringLiteral("CSL"), QStringLiteral("DBN"));
}

CSql::~CSql()
{
    mdbMysql.close();
    // Qt wants no live handle left when a connection is removed; without this line removeDatabase
    // warns that it is still in use.
    mdbMysql = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
}

// The named connection, opened again when it is not open (the database may
// have been down at an earlier event).
QSqlDatabase CSql::connection()
{
    // The returned handle is a copy that shares this connection. If reopening fails it is returned
    // closed, and the caller learns of it when its statement fails.
    if (!mdbMysql.isOpen())
        mdbMysql.open();
    return mdbMysql;
}

bool CSql::CreateAndInsertLog(const QString &strUser, int nDeviceId, const QString &strPlayedType,
                              const QString &strComments, const QString &strProfile, bool bStart)
{
    // One clock reading serves both date and time, so a row written at midnight cannot mix two
    // days. A start at 09:15:30 gives StartTime 09:15:30 and EndTime 00:00:00; an end gives the
    // reverse.
    const QDateTime oNow = QDateTime::currentDateTime();
    const QString strTime = oNow.toString(QStringLiteral("hh:mm:ss"));
    StructProjectorLog oRow;
    oRow.UserName = strUser;
    oRow.ActivityDate = oNow.toString(QStringLiteral("yyyy-MM-dd"));
    oRow.StartTime = bStart ? strTime : QStringLiteral("00:00:00");
    oRow.EndTime = bStart ? QStringLiteral("00:00:00") : strTime;
    oRow.DeviceID = nDeviceId;
    oRow.PlayedType = strPlayedType;
    oRow.Comments = strComments;
    oRow.UserProfile = strProfile;
    return InsertProjectorLog(&oRow);
}

bool CSql::InsertProjectorLog(StructProjectorLog *pRow)
{
    if (!pRow)
        return false;
    QSqlQuery oQuery(connection());
    oQuery.prepare(QStringLiteral("INSERT INTO ProjectorLog (UserName, ActivityDate,StartTime,EndTime,DeviceID,"
                                  "PlayedType,Comments,UserProfile)VALUES (?, ?, ?,?,?,?,?,?)"));
    oQuery.addBindValue(text(pRow->UserName));
    oQuery.addBindValue(text(pRow->ActivityDate));
    oQuery.addBindValue(text(pRow->StartTime));
    oQuery.addBindValue(text(pRow->EndTime));
    oQuery.addBindValue(pRow->DeviceID);
    oQuery.addBindValue(text(pRow->PlayedType));
    oQuery.addBindValue(text(pRow->Comments));
    oQuery.addBindValue(text(pRow->UserProfile));
    const bool bOk = oQuery.exec();
    CNUVFunc::WriteLog(QStringLiteral("CSLIPL"), bOk ? QString() : oQuery.lastError().text());
    return bOk;
}

bool CSql::UpdateUserLoggedInTable(const QString &strUser)
{
    CNUVFunc::WriteLog(QStringLiteral("CSLUULT"), strUser);
    QSqlQuery oQuery(connection());
    // The count has to come before the update, which sets NewHolder to 0 and would hide the mark.
    // The result reports only this count; a failed update shows in the trace log alone.
    oQuery.prepare(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ? AND NewHolder = 1"));
    oQuery.addBindValue(strUser);
    const bool bNewHolder = oQuery.exec() && oQuery.next() && oQuery.value(0).toLongLong() > 0;
    oQuery.prepare(QStringLiteral("UPDATE UserLoggedIn SET Success = 1, NewHolder = 0 WHERE UserName = ?"));
    oQuery.addBindValue(strUser);
    const bool bOk = oQuery.exec();
    CNUVFunc::WriteLog(QStringLiteral("CSLUULT"), bOk ? QString() : oQuery.lastError().text());
    return bNewHolder;
}

void CSql::DeleteUserFromLoggedInTable(const QString &strUser)
{
    CNUVFunc::WriteLog(QStringLiteral("CSDUFLT"), strUser);
    QSqlQuery oQuery(connection());
    oQuery.prepare(QStringLiteral("DELETE FROM UserLoggedIn WHERE UserName = ?"));
    oQuery.addBindValue(strUser);
    const bool bOk = oQuery.exec();
    CNUVFunc::WriteLog(QStringLiteral("CSDUFLT"), bOk ? QString() : oQuery.lastError().text());
}

QString CSql::LoggedInLocation(const QString &strUser)
{
    QSqlQuery oQuery(connection());
    // Success sorts before time: a confirmed login from 09:00 is chosen over an unconfirmed one
    // from 10:00.
    oQuery.prepare(QStringLiteral("SELECT Location FROM UserLoggedIn WHERE UserName = ? "
                                  "ORDER BY Success DESC, ProcessDateTime DESC LIMIT 1"));
    oQuery.addBindValue(strUser);
    if (!oQuery.exec()) {
        CNUVFunc::WriteLog(QStringLiteral("CSLLIL"), oQuery.lastError().text());
        return QString();
    }
    return oQuery.next() ? oQuery.value(0).toString().trimmed() : QString();
}

int CSql::AccountGroup(const QString &strUser)
{
    QSqlQuery oQuery(connection());
    // The group filter stands in the join, not in WHERE, so an account without group 4 or 9 still
    // gives a row. Groups 4 and 9 together give count 1 and maximum 9; group 7 alone gives count 1
    // and NULL, returned as 0; an unknown name gives count 0, returned as -1.
    oQuery.prepare(QStringLiteral("SELECT COUNT(DISTINCT u.AppUserID), MAX(g.AppGroupID) FROM AppUserList u "
                                  "LEFT JOIN AppUserGroups g ON g.AppuserID = u.AppUserID AND g.AppGroupID IN (4, 9) "
                                  "WHERE u.AppLoginName = ?"));
    oQuery.addBindValue(strUser);
    if (!oQuery.exec() || !oQuery.next()) {
        CNUVFunc::WriteLog(QStringLiteral("CSLAG"), oQuery.lastError().text());
        return -2;
    }
    if (oQuery.value(0).toLongLong() == 0)
        return -1;
    return oQuery.value(1).isNull() ? 0 : oQuery.value(1).toInt();
}

// An empty list also stands for a failed query; only the trace log tells the two apart.
QStringList CSql::LoginAddresses(const QString &strUser)
{
    QStringList lstAddresses;
    QSqlQuery oQuery(connection());
    oQuery.prepare(QStringLiteral("SELECT DISTINCT Location FROM UserLoggedIn WHERE UserName = ?"));
    oQuery.addBindValue(strUser);
    if (!oQuery.exec()) {
        CNUVFunc::WriteLog(QStringLiteral("CSLLA"), oQuery.lastError().text());
        return lstAddresses;
    }
    while (oQuery.next())
        lstAddresses << oQuery.value(0).toString();
    return lstAddresses;
}

int CSql::AdmittedLogin(const QString &strUser, int nMinutes)
{
    // The room's logins are few: the names are folded here, not compared by
    // the database's collation, which knows fewer forms of a name.
    QSqlQuery oQuery(connection());
    // The age is measured on the database's clock. With nMinutes 5, an unconfirmed login made 3
    // minutes ago is a candidate and one made 8 minutes ago is not; a confirmed one counts at any
    // age.
    oQuery.prepare(QStringLiteral("SELECT DISTINCT UserName FROM UserLoggedIn WHERE Success = 1 OR "
                                  "ProcessDateTime > now() - INTERVAL ? MINUTE"));
    oQuery.addBindValue(nMinutes);
    if (!oQuery.exec()) {
        CNUVFunc::WriteLog(QStringLiteral("CSLAL"), oQuery.lastError().text());
        return -1;
    }
    const QString strFolded = XmppName::folded(strUser);
    while (oQuery.next()) {
        if (XmppName::folded(oQuery.value(0).toString()) == strFolded)
            return 1;
    }
    return 0;
}
