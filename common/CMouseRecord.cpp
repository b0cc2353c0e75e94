/*
 * Builds one pointer record as text and pads short ones to a minimum length.
 */
#include "CMouseRecord.h"

#include "CXmlText.h"

QString MouseRecord::serialize(const QString &strType, const QString &strName, int nKey, double x, double y)
{
    QString strRecord = QStringLiteral("<CMD><T>") + XmlText::escaped(strType) + QStringLiteral("</T><K>")
        + QString::number(nKey) + QStringLiteral("</K><X>") + QString::number(x, 'g', 6) + QStringLiteral("</X><Y>")
        + QString::number(y, 'g', 6) + QStringLiteral("</Y><N>") + XmlText::escaped(strName)
        + QStringLiteral("</N></CMD>");
    // One-character values give 51 characters, so 14 dashes follow; a record already longer than
    // 65 is sent whole, never cut.
    if (strRecord.size() < RecordLength)
        strRecord += QString(RecordLength - strRecord.size(), QLatin1Char('-'));
    return strRecord;
}
