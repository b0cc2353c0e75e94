#include "CCommandRecord.h"

#include "CXmlText.h"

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
    return XmlText::escaped(strText);
}

QString CCommandRecord::unwritableField() const
{
    if (!XmlText::carriable(mstrUser))
        return QStringLiteral("UN");
    if (!XmlText::carriable(mstrPassword))
        return QStringLiteral("Pwd");
    if (!XmlText::carriable(mstrCommand))
        return QStringLiteral("Cmd");
    for (int i = 0; i < ParamCount; ++i)
        if (!XmlText::carriable(mlstParams.value(i)))
            return QStringLiteral("P") + QString::number(i + 1);
    return QString();
}

QString CCommandRecord::serialize() const
{
    if (!unwritableField().isEmpty())
        return QString();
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
