// The client's own helpers of CNUVFunc (the shared part is in common/).
#include "CNUVFunc.h"

#include <QRegularExpression>

QString CNUVFunc::Encryption(const QString &strText, bool bFull)
{
    if (!bFull) {
        QString strResult = strText;
        strResult.replace(QLatin1Char(' '), QLatin1Char('_'));
        return strResult;
    }
    // The client scrambles the UTF-8 bytes of the text; the peers that read
    // the result (presentation server, the unit's web server) expect that.
    return ScrambleBytes(strText.toUtf8());
}

bool CNUVFunc::NUVCompareString(const QString &strFirst, const QString &strSecond)
{
    return QString::compare(strFirst, strSecond, Qt::CaseInsensitive) != 0;
}

QString CNUVFunc::bytesToString(quint64 nBytes)
{
    const double dKilo = double(nBytes) / 1024.0;
    if (dKilo < 1.0)
        return QObject::tr("%1 Bytes").arg(nBytes);
    const double dMega = dKilo / 1024.0;
    if (dMega < 1.0)
        return QObject::tr("%1 KB").arg(dKilo, 0, 'f', 2);
    const double dGiga = dMega / 1024.0;
    if (dGiga < 1.0)
        return QObject::tr("%1 MB").arg(dMega, 0, 'f', 2);
    return QObject::tr("%1 GB").arg(dGiga, 0, 'f', 2);
}

QString CNUVFunc::RegularString(const QString &strName)
{
    // Order matters: a "#" takes the rest of its line with it before the
    // later steps look at that text.
    static const QRegularExpression reComment(QStringLiteral("#[^\\n]*"));
    static const QRegularExpression reContinuation(QStringLiteral("\\\\\\s*\\n"));
    static const QRegularExpression reQuoting(QStringLiteral("['\"?$%]"));
    static const QRegularExpression reAmpersand(QStringLiteral("&(?!amp;)"));
    // The result is used as a file name inside a chosen folder (received
    // files, shared copies): it must never name another folder.
    static const QRegularExpression reParent(QStringLiteral("\\.\\."));

    const QString strUnderscore = QStringLiteral("_");
    QString strResult = strName;
    strResult.replace(reComment, strUnderscore);
    strResult.replace(reContinuation, strUnderscore);
    strResult.replace(reQuoting, strUnderscore);
    strResult.replace(reAmpersand, strUnderscore);
    strResult.replace(QLatin1Char(' '), QLatin1Char('_'));
    strResult.replace(QLatin1Char('/'), QLatin1Char('_'));
    strResult.replace(reParent, QStringLiteral("__"));
    return strResult;
}

QStringList CNUVFunc::MountedVolumePath()
{
    // No volume is searched: the automatic Wi-Fi login finds nothing.
    return QStringList();
}
