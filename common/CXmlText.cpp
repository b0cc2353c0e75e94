#include "CXmlText.h"

QString XmlText::escaped(const QString &strText)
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
        default: strOut += c; break;
        }
    }
    return strOut;
}
