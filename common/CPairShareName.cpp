/*
 * Adds a random hexadecimal value to a file name and later finds or removes it by one shared
 * pattern. The pattern accepts a value only where withValue() puts it, so the insertion point and
 * the pattern must change together.
 */
#include "CPairShareName.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// "~", the value, then the suffix (or nothing) up to the end.
const QRegularExpression &valuePattern()
{
    static const QRegularExpression s_oPattern(QStringLiteral("~[0-9a-f]{%1}(?=(\\.[^.]*)?$)")
                                                   .arg(int(PairShareName::ValueDigits)));
    return s_oPattern;
}

} // namespace

QString PairShareName::withValue(const QString &strName)
{
    QString strValue;
    // ValueDigits / 8 makes four draws of 32 bits; the zero padding keeps each at 8 digits (255
    // gives "000000ff"), which the fixed-length pattern relies on.
    for (int i = 0; i < ValueDigits / 8; ++i)
        strValue += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const int nDot = strName.lastIndexOf(QLatin1Char('.'));
    const int nAt = nDot < 0 ? strName.size() : nDot;
    return strName.left(nAt) + QLatin1Char('~') + strValue + strName.mid(nAt);
}

QString PairShareName::withoutValue(const QString &strName)
{
    const QRegularExpressionMatch oMatch = valuePattern().match(strName);
    if (!oMatch.hasMatch())
        return strName;
    return strName.left(oMatch.capturedStart()) + strName.mid(oMatch.capturedEnd());
}

bool PairShareName::hasValue(const QString &strName)
{
    return valuePattern().match(strName).hasMatch();
}
