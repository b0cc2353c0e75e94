#include "CUnitDatabase.h"

#include "CUnitConfig.h"

QSqlDatabase CUnitDatabase::connection(const QString &strName, int nConnectTimeoutS)
{
    const QString strHost = CUnitConfig::stringValue(QStringLiteral("database/host"), QStringLiteral("localhost"));
    const int nPort = CUnitConfig::intValue(QStringLiteral("database/port"), 3306);
    const QString strDb = CUnitConfig::stringValue(QStringLiteral("database/name"), QStringLiteral("ksb"));
    const QString strUser = CUnitConfig::stringValue(QStringLiteral("database/user"), QStringLiteral("root"));
    const QString strPassword = CUnitConfig::stringValue(QStringLiteral("database/password"), QStringLiteral("pexun4"));
    QSqlDatabase oDb = QSqlDatabase::contains(strName)
        ? QSqlDatabase::database(strName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), strName);
    // unit.ini may have changed since (an address change): the same
    // connection then closes and opens with the new settings.
    if (oDb.isOpen() && oDb.hostName() == strHost && oDb.port() == nPort && oDb.databaseName() == strDb
        && oDb.userName() == strUser && oDb.password() == strPassword)
        return oDb;
    oDb.close();
    oDb.setHostName(strHost);
    oDb.setPort(nPort);
    oDb.setDatabaseName(strDb);
    oDb.setUserName(strUser);
    oDb.setPassword(strPassword);
    if (nConnectTimeoutS > 0)
        oDb.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(nConnectTimeoutS));
    oDb.open();
    return oDb;
}
