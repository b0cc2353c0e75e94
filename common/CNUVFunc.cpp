#include "CNUVFunc.h"

// The scrambling rounds shared by the client and the settings program.
//
// Scrambled text (bFull set) is three rounds of standard Base64 ("=" padding,
// no line breaks), with the text reversed between the rounds:
//     r1 = b64(bytes(text)); r2 = b64(reverse(r1)); result = b64(reverse(r2))
// "abc" -> "YWJj" -> "akpXWQ==" -> "PT1RV1hwa2E=".
// Decoding undoes the rounds in the opposite order. After every decoding the
// bytes are read as Latin-1, one character per byte, up to the first NUL: the
// Wi-Fi file the settings program writes is scrambled from Latin-1 bytes and
// must come back exactly, so the last step cannot read UTF-8. The decoder is
// Qt's lenient one: characters outside the alphabet are skipped, no error.

CNUVFunc::~CNUVFunc() = default;

QString CNUVFunc::ReverseString(const QString &strText)
{
    QString strResult(strText.size(), Qt::Uninitialized);
    const int nLast = strText.size() - 1;
    for (int n = 0; n <= nLast; ++n)
        strResult[n] = strText.at(nLast - n);
    return strResult;
}

QString CNUVFunc::ScrambleBytes(const QByteArray &baText)
{
    const QString strFirst = QString::fromLatin1(baText.toBase64());
    const QString strSecond = QString::fromLatin1(ReverseString(strFirst).toLatin1().toBase64());
    return QString::fromLatin1(ReverseString(strSecond).toLatin1().toBase64());
}

namespace {

// One decoding round: Base64 of the text's bytes, read back as Latin-1 up to
// the first NUL byte.
QString decodeRound(const QString &strText)
{
    const QByteArray baDecoded = QByteArray::fromBase64(strText.toLatin1());
    const int nNul = baDecoded.indexOf('\0');
    return QString::fromLatin1(nNul < 0 ? baDecoded : baDecoded.left(nNul));
}

} // namespace

QString CNUVFunc::Decryption(const QString &strText, bool bFull)
{
    if (!bFull) {
        QString strResult = strText;
        strResult.replace(QLatin1Char('_'), QLatin1Char(' '));
        return strResult;
    }
    const QString strFirst = decodeRound(strText);
    const QString strSecond = decodeRound(ReverseString(strFirst));
    return decodeRound(ReverseString(strSecond));
}
