/*
 * Hands out named QMYSQL connections whose settings are read through CUnitConfig at the time of
 * the call, and checks logins over them. prepare() and connection() both compare the fresh
 * settings with those the connection holds, and close and refill it when they differ; only
 * connection() also opens it. loginCount() opens a closed connection itself, so it can take the
 * result of either.
 */
#include "CUnitDatabase.h"

#include "CUnitConfig.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

struct Settings
{
    QString strHost;
    int nPort;
    QString strDb;
    QString strUser;
    QString strPassword;
};

Settings current(const QString &strDatabase)
{
    // Filled by position, so the order here must stay that of the fields in Settings.
    return {CUnitConfig::stringValue(QStringLiteral("database/host"), QStringLiteral("localhost")),
            CUnitConfig::intValue(QStringLiteral("database/port"), 3306),
            strDatabase.isEmpty() ? CUnitConfig::stringValue(QStringLiteral("database/name"), QStringLiteral("ksb"))
                                  : strDatabase,
            CUnitConfig::stringValue(QStringLiteral("database/user"), QStringLiteral("root")),
            CUnitConfig::stringValue(QStringLiteral("database/password"), QStringLiteral("pexun4"))};
}

bool holds(const QSqlDatabase &oDb, const Settings &o)
{
    return oDb.hostName() == o.strHost && oDb.port() == o.nPort && oDb.databaseName() == o.strDb
        && oDb.userName() == o.strUser && oDb.password() == o.strPassword;
}

QSqlDatabase named(const QString &strName)
{
    // addDatabase() on a name already in use would replace that connection, hence the contains()
    // test; false keeps database() from opening it with the old settings.
    return QSqlDatabase::contains(strName) ? QSqlDatabase::database(strName, false)
                                           : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), strName);
}

void apply(QSqlDatabase &oDb, const Settings &o)
{
    oDb.setHostName(o.strHost);
    oDb.setPort(o.nPort);
    oDb.setDatabaseName(o.strDb);
    oDb.setUserName(o.strUser);
    oDb.setPassword(o.strPassword);
    oDb.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                         "MYSQL_OPT_WRITE_TIMEOUT=%3")
                              .arg(int(CUnitDatabase::ConnectTimeoutS))
                              .arg(int(CUnitDatabase::ReadTimeoutS))
                              .arg(int(CUnitDatabase::WriteTimeoutS)));
}

} // namespace

QSqlDatabase CUnitDatabase::prepare(const QString &strName, const QString &strDatabase)
{
    const Settings oSettings = current(strDatabase);
    QSqlDatabase oDb = named(strName);
    if (!holds(oDb, oSettings)) {
        // New settings take effect only at the next open, so an open connection is closed first.
        oDb.close();
        apply(oDb, oSettings);
    }
    return oDb;
}

QSqlDatabase CUnitDatabase::connection(const QString &strName, const QString &strDatabase)
{
    const Settings oSettings = current(strDatabase);
    QSqlDatabase oDb = named(strName);
    // unit.ini may have changed since (an address change): the same
    // connection then closes and opens with the new settings.
    if (oDb.isOpen() && holds(oDb, oSettings))
        return oDb;
    oDb.close();
    apply(oDb, oSettings);
    // A failure here shows only in the returned connection, so the caller has to test isOpen().
    oDb.open();
    return oDb;
}

// -1 means that the open, the prepare or the query failed, 0 that no row matches. The handle is
// passed by value but shares the connection, so an open made here also holds for the caller's
// copy.
qint64 CUnitDatabase::loginCount(QSqlDatabase oDb, const QString &strUser, const QString &strPassword)
{
    if (!oDb.isOpen() && !oDb.open())
        return -1;
    QSqlQuery oQuery(oDb);
    if (!oQuery.prepare(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = ? AND Password = MD5(?)")))
        return -1;
    // A missing text is bound as an empty one: Qt would bind it as NULL,
    // which no "= ?" finds.
    oQuery.addBindValue(strUser.isNull() ? QStringLiteral("") : strUser);
    oQuery.addBindValue(strPassword.isNull() ? QStringLiteral("") : strPassword);
    if (!oQuery.exec() || !oQuery.next())
        return -1;
    return oQuery.value(0).toLongLong();
}
