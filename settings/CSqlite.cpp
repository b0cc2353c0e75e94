#include "CSqlite.h"

#include "CBrandMessageBox.h"
#include "CStyleLoad.h"
#include "CUnitDatabase.h"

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
    // A connection of its own (the login window has another), made once.
    // The GUI thread waits for the server; one that is gone must not hold
    // it for long.
    mqQuery = QSqlQuery();
    mdbUnit = CUnitDatabase::connection(QStringLiteral("settings"));
    if (mdbUnit.isOpen())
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
