#include "CXmppName.h"

#include <QVector>

namespace {

// Characters the server's name mapping removes ("commonly mapped to
// nothing", RFC 3454 table B.1).
bool mappedToNothing(uint nChar)
{
    return nChar == 0x00AD || nChar == 0x034F || nChar == 0x1806 || (nChar >= 0x180B && nChar <= 0x180D)
        || (nChar >= 0x200B && nChar <= 0x200D) || nChar == 0x2060 || (nChar >= 0xFE00 && nChar <= 0xFE0F)
        || nChar == 0xFEFF;
}

QString foldedOnce(const QString &strName)
{
    QString strKept;
    strKept.reserve(strName.size());
    for (const uint nChar : strName.toUcs4()) {
        if (mappedToNothing(nChar))
            continue;
        if (QChar::requiresSurrogates(nChar)) {
            strKept += QChar(QChar::highSurrogate(nChar));
            strKept += QChar(QChar::lowSurrogate(nChar));
        } else {
            strKept += QChar(char16_t(nChar));
        }
    }
    // Full case folding: the upper case of "ß" is "SS", which QString's
    // simple folding alone would keep as "ß".
    return strKept.normalized(QString::NormalizationForm_KC)
        .toLower()
        .toUpper()
        .toCaseFolded()
        .normalized(QString::NormalizationForm_KC);
}

} // namespace

QString XmppName::folded(const QString &strName)
{
    // Folding may bring out characters that fold again (a compatibility
    // form whose unfolded letters have a case): until nothing changes.
    QString strResult = foldedOnce(strName);
    for (int i = 0; i < 3; ++i) {
        const QString strAgain = foldedOnce(strResult);
        if (strAgain == strResult)
            break;
        strResult = strAgain;
    }
    return strResult;
}

bool XmppName::sameAccount(const QString &strOne, const QString &strOther)
{
    return folded(strOne) == folded(strOther);
}
