/*
 * Fills the lists of reserved admin and master account names, picks the one for the running brand
 * and tests whether a login name is reserved.
 */
#include "CNUVData.h"

CNUVData::CNUVData(CNUVMaster *pMaster, QObject *)
    : QObject(nullptr)
    , mpMaster(pMaster)
    , mstrLanguage(QStringLiteral("en"))
{
}

void CNUVData::CreateAppAdminList()
{
    // Clearing first keeps a repeated call from doubling the entries. Their order matters, as
    // brandEntry() picks by position.
    mlstAppAdmin.clear();
    mlstAppAdmin << QStringLiteral("tessaloadmin") << QStringLiteral("oroadmin");
}

void CNUVData::CreateMasterList()
{
    mlstAppMaster.clear();
    mlstAppMaster << QStringLiteral("tessalomaster") << QStringLiteral("oromaster");
}

// The brand picks the entry: first for Tessalo (and any unknown brand),
// second for Oro.
static QString brandEntry(const QStringList &lstNames, const QString &strBrand, const QString &strFallback)
{
    if (lstNames.isEmpty())
        return strFallback;
    // The brand is compared case-sensitively: "Oro" gives "oroadmin", while "oro" or a name not
    // yet set gives "tessaloadmin".
    if (strBrand == QLatin1String("Oro") && lstNames.size() > 1)
        return lstNames.at(1);
    return lstNames.first();
}

QString CNUVData::GetAppAdminName() const
{
    return brandEntry(mlstAppAdmin, mstrAppName, QStringLiteral("tessaloadmin"));
}

QString CNUVData::GetAppMasterName() const
{
    return brandEntry(mlstAppMaster, mstrAppName, QStringLiteral("tessalomaster"));
}

bool CNUVData::IsThisAppAdmin(const QString &strName) const
{
    // Accepts either brand's name in any case, so "OroAdmin" matches under Tessalo too. Before
    // CreateAppAdminList() has run, nothing matches.
    for (const QString &strEntry : mlstAppAdmin)
        if (strEntry.toUpper() == strName.toUpper())
            return true;
    return false;
}

bool CNUVData::IsThisAppMaster(const QString &strName) const
{
    for (const QString &strEntry : mlstAppMaster)
        if (strEntry.toUpper() == strName.toUpper())
            return true;
    return false;
}
