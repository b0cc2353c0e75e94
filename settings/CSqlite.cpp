#include "CSqlite.h"

#include "CBrandMessageBox.h"
#include "CStyleLoad.h"
#include "CUnitConfig.h"

#include <QSqlError>

CSqlite::CSqlite(CMainWindow *pOwner, QObject *pParent)
    : QObject(pParent)
    , mpStyleLoad(new CStyleLoad(this))
    , mpOwner(pOwner)
{
}

CSqlite::~CSqlite() = default;

void CSqlite::ConnectToDatabase()
{
    // The login window registers the same (default) connection name; the
    // newest registration replaces the older one.
    mqQuery = QSqlQuery();
    mdbUnit = QSqlDatabase();
    if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    mdbUnit = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    mdbUnit.setDatabaseName(CUnitConfig::stringValue(QStringLiteral("database/name"), QStringLiteral("ksb")));
    mdbUnit.setUserName(CUnitConfig::stringValue(QStringLiteral("database/user"), QStringLiteral("root")));
    mdbUnit.setPassword(CUnitConfig::stringValue(QStringLiteral("database/password"), QStringLiteral("pexun4")));
    mdbUnit.setHostName(CUnitConfig::stringValue(QStringLiteral("database/host"), QStringLiteral("localhost")));
    mdbUnit.setPort(CUnitConfig::intValue(QStringLiteral("database/port"), 3306));
    // The GUI thread waits for the server; one that is gone must not hold
    // it for long.
    mdbUnit.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (mdbUnit.open())
        mqQuery = QSqlQuery(mdbUnit);
    else
        ShwMsgBox(tr("Unable to create and open connection with database."));
}

void CSqlite::ExecuteCmd(const QString &strStatement, const QVariantList &lstValues)
{
    bool bDone = mdbUnit.isOpen() && mqQuery.prepare(strStatement);
    if (bDone) {
        for (const QVariant &vValue : lstValues)
            mqQuery.addBindValue(vValue);
        bDone = mqQuery.exec();
    }
    if (!bDone)
        ShwMsgBox(tr("Unable to execute command."));
}

void CSqlite::DisconnectToDatabase()
{
    if (mdbUnit.isOpen())
        mdbUnit.close();
}

void CSqlite::ShwMsgBox(const QString &strMessage)
{
    BrandMessageBox::show(mpStyleLoad->appName(), strMessage);
}
