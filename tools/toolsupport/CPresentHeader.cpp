/*
 * Writes and checks the presenter line; both directions share kMagic, so they agree on the prefix.
 */
#include "CPresentHeader.h"

static const char kMagic[] = "TESSALO-PRESENT 1 ";

QByteArray CPresentHeader::serialize() const
{
    QString strClean = strUser.left(MaxUser);
    // A line break inside the name would end the header early.
    strClean.replace(QLatin1Char('\n'), QLatin1Char('_'));
    strClean.replace(QLatin1Char('\r'), QLatin1Char('_'));
    return QByteArray(kMagic) + strClean.toUtf8() + '\n';
}

bool CPresentHeader::parse(const QByteArray &baLine)
{
    if (baLine.size() > MaxLine || !baLine.startsWith(kMagic))
        return false;
    // sizeof counts the closing NUL: 19 - 1 skips the 18 prefix characters.
    const QString strName = QString::fromUtf8(baLine.mid(int(sizeof(kMagic)) - 1)).trimmed();
    if (strName.isEmpty() || strName.size() > MaxUser)
        return false;
    strUser = strName;
    return true;
}
