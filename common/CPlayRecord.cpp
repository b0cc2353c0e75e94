/*
 * Turns a play record into one line of XML and back. Writing escapes each text through element();
 * reading streams through the elements and fills a record that starts out empty, so a field that
 * was not found stays empty. The field order in serialize() and the tag table in parse() belong
 * together, because parse() only searches forward through that table.
 */
#include "CPlayRecord.h"

#include "CXmlText.h"

#include <QXmlStreamReader>

namespace {

QString element(const char *pcTag, const QString &strText)
{
    const QLatin1String strTag(pcTag);
    return QLatin1Char('<') + strTag + QLatin1Char('>') + XmlText::escaped(strText) + QLatin1String("</") + strTag
        + QLatin1Char('>');
}

} // namespace

QString CPlayRecord::serialize() const
{
    QString strOut = QStringLiteral("<Play><Commands>") + element("OSType", OSType) + element("Operation", Operation)
        + element("UserHandle", UserHandle) + element("UserNickName", UserNickName) + element("LocalIP", LocalIP)
        + QLatin1String("<FileSelected>");
    for (const QString &strFile : Files)
        strOut += element("File", strFile);
    return strOut + QLatin1String("</FileSelected></Commands></Play>");
}

CPlayRecord CPlayRecord::parse(const QString &strXml)
{
    CPlayRecord oRecord;
    // Both arrays share one index, so a new field needs an entry at the same place in each, and
    // FieldCount raised.
    QString *const apFields[] = {&oRecord.OSType, &oRecord.Operation, &oRecord.UserHandle, &oRecord.UserNickName,
                                 &oRecord.LocalIP};
    static const char *const apszTags[] = {"OSType", "Operation", "UserHandle", "UserNickName", "LocalIP"};
    enum { FieldCount = 5 };

    QXmlStreamReader oReader(strXml);
    if (!oReader.readNextStartElement() || oReader.name() != QLatin1String("Play"))
        return oRecord;
    while (oReader.readNextStartElement()) {
        if (oReader.name() != QLatin1String("Commands")) {
            oReader.skipCurrentElement();
            continue;
        }
        int nNext = 0;
        while (oReader.readNextStartElement()) {
            // FileSelected is handled outside the field order, so its place among the fields does
            // not matter.
            if (oReader.name() == QLatin1String("FileSelected")) {
                while (oReader.readNextStartElement()) {
                    if (oReader.name() == QLatin1String("File"))
                        oRecord.Files << oReader.readElementText();
                    else
                        oReader.skipCurrentElement();
                }
                continue;
            }
            // The search starts after the last field found. If Operation is missing, UserHandle is
            // looked for from 1, matches at 2 and sets nNext to 3; an Operation that comes later,
            // or a second UserHandle, finds no match and is skipped.
            int n = nNext;
            while (n < FieldCount && oReader.name() != QLatin1String(apszTags[n]))
                ++n;
            if (n < FieldCount) {
                *apFields[n] = oReader.readElementText();
                nNext = n + 1;
            } else {
                // Skipping takes the unknown element's children with it, so nested tags are not
                // mistaken for fields.
                oReader.skipCurrentElement();
            }
        }
        break; // the first Commands group only
    }
    return oRecord;
}

bool CPlayRecord::operator==(const CPlayRecord &oOther) const
{
    return OSType == oOther.OSType && Operation == oOther.Operation && UserHandle == oOther.UserHandle
        && UserNickName == oOther.UserNickName && LocalIP == oOther.LocalIP && Files == oOther.Files;
}
