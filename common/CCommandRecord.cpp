#include "CCommandRecord.h"

CCommandRecord::CCommandRecord(const QString &strUser, const QString &strPassword, const QString &strCommand,
                               const QStringList &lstParams)
    : mstrUser(strUser)
    , mstrPassword(strPassword)
    , mstrCommand(strCommand)
    , mlstParams(lstParams)
{
}

QString CCommandRecord::escaped(const QString &strText)
{
    QString strOut;
    strOut.reserve(strText.size());
    for (const QChar c : strText) {
        switch (c.unicode()) {
        case '&': strOut += QLatin1String("&amp;"); break;
        case '<': strOut += QLatin1String("&lt;"); break;
        case '>': strOut += QLatin1String("&gt;"); break;
        case '"': strOut += QLatin1String("&quot;"); break;
        case '\'': strOut += QLatin1String("&apos;"); break;
        default: strOut += c;
        }
    }
    return strOut;
}

QString CCommandRecord::serialize() const
{
    QString strRecord = QStringLiteral("<P><UN>") + escaped(mstrUser) + QStringLiteral("</UN><Pwd>")
        + escaped(mstrPassword) + QStringLiteral("</Pwd><Cmd>") + escaped(mstrCommand) + QStringLiteral("</Cmd>");
    for (int i = 0; i < ParamCount; ++i) {
        const QString strTag = QStringLiteral("P") + QString::number(i + 1);
        strRecord += QLatin1Char('<') + strTag + QLatin1Char('>') + escaped(mlstParams.value(i))
            + QStringLiteral("</") + strTag + QLatin1Char('>');
    }
    return strRecord + QStringLiteral("</P>");
}

bool CCommandRecord::operator==(const CCommandRecord &oOther) const
{
    if (mstrUser != oOther.mstrUser || mstrPassword != oOther.mstrPassword || mstrCommand != oOther.mstrCommand)
        return false;
    for (int i = 0; i < ParamCount; ++i)
        if (mlstParams.value(i) != oOther.mlstParams.value(i))
            return false;
    return true;
}
