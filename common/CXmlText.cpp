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
        case '\r': strOut += QLatin1String("&#13;"); break;
        default: strOut += c; break;
        }
    }
    return strOut;
}

QString XmlText::escapedMinimal(const QString &strText)
{
    QString strOut;
    strOut.reserve(strText.size());
    for (int i = 0; i < strText.size(); ++i) {
        const QChar c = strText.at(i);
        if (c == QLatin1Char('&'))
            strOut += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            strOut += QLatin1String("&lt;");
        else if (c == QLatin1Char('>') && i >= 2 && strText.at(i - 1) == QLatin1Char(']')
                 && strText.at(i - 2) == QLatin1Char(']'))
            strOut += QLatin1String("&gt;");
        else if (c == QLatin1Char('\r'))
            strOut += QLatin1String("&#xd;");
        else
            strOut += c;
    }
    return strOut;
}

bool XmlText::carriable(const QString &strText)
{
    const int nSize = strText.size();
    for (int i = 0; i < nSize; ++i) {
        const ushort c = strText.at(i).unicode();
        if (c < 0x20) {
            if (c != 0x09 && c != 0x0a && c != 0x0d)
                return false;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= nSize || !QChar::isLowSurrogate(strText.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c) || c == 0xfffe || c == 0xffff) {
            return false;
        }
    }
    return true;
}
