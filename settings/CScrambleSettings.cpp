#include "CNUVFunc.h"

// The settings program's own two members of CNUVFunc: its scrambling takes
// the Latin-1 bytes of the text (a character outside Latin-1 becomes "?"),
// and it keeps no trace log.

QString CNUVFunc::Encryption(const QString &strText, bool bFull)
{
    if (!bFull) {
        if (!strText.contains(QLatin1Char(' ')))
            return strText;
        QString strResult = strText;
        strResult.replace(QLatin1Char(' '), QLatin1Char('_'));
        return strResult;
    }
    return ScrambleBytes(strText.toLatin1());
}

void CNUVFunc::WriteLog(const QString &, const QString &)
{
}
