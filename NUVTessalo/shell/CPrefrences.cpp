#include "CPrefrences.h"

#include "CNUVMaster.h"
#include "CSqlite.h"

#include <QVector>

CPrefrences::CPrefrences(CNUVMaster *pMaster, QObject *pParent)
    : QObject(nullptr)
    , mpMaster(pMaster)
{
    Q_UNUSED(pParent)
    SetInitalValue();
}

void CPrefrences::SetInitalValue()
{
    mnMousePad = 0;
    mnAutoHide = 0;
    mnAutoHideTime = 10;
}

// Stored rows are deliberately not read back: a login starts from the
// defaults.
void CPrefrences::ReadPrefrencesTable()
{
    SetInitalValue();
}

void CPrefrences::SetPrefrenceTable(int nPref, int nValue1, int nValue2)
{
    CSqlite *pStore = mpMaster ? mpMaster->mpSqlite : nullptr;
    if (!pStore)
        return;
    QVector<CSqlite::StructPrefrenceTable> vRows;
    pStore->SelectStatementPrefrence(&vRows, QStringLiteral("where PrefVar = ?"), QVariantList() << nPref);
    if (!vRows.isEmpty()) {
        pStore->Upadate(QStringLiteral("update PrefrenceTable set PrefVal1 = ?,PrefVal2 = ? where PrefVar = ?"),
                        QVariantList() << nValue1 << nValue2 << nPref);
        return;
    }
    CSqlite::StructPrefrenceTable oRow;
    oRow.PrefVar = nPref;
    oRow.PrefVal1 = nValue1;
    oRow.PrefVal2 = nValue2;
    // PrefVal3 is not used by any reader; new rows carry 0 there.
    oRow.PrefVal3 = 0;
    // Empty texts, not NULLs.
    oRow.PrefVal4 = oRow.PrefVal5 = oRow.PrefVal6 = QLatin1String("");
    pStore->InsertPrefrence(&oRow);
}
