/*
 * Buffers raw bytes and hands them out as lines: append() adds a piece, and next() is called until
 * it answers NeedMore.
 */
#include "CFtpLineReader.h"

void CFtpLineReader::append(const QByteArray &baData)
{
    // Handed-out lines are dropped here, not one by one as they go.
    mbaBuffer = mbaBuffer.mid(mnStart) + baData;
    mnStart = 0;
}

CFtpLineReader::Result CFtpLineReader::next(QByteArray &baLine)
{
    const int nEnd = mbaBuffer.indexOf('\n', mnStart);
    // Exactly the limit without a line end still waits; one byte more is refused.
    if (nEnd < 0)
        return buffered() > mnMaxLine ? TooLong : NeedMore;
    baLine = mbaBuffer.mid(mnStart, nEnd - mnStart);
    mnStart = nEnd + 1;
    // Dropped before the length check, so the CR does not count towards the limit.
    if (baLine.endsWith('\r'))
        baLine.chop(1);
    return baLine.size() > mnMaxLine ? TooLong : Line;
}

void CFtpLineReader::split(const QByteArray &baLine, QByteArray &baVerb, QByteArray &baArg)
{
    const int nSpace = baLine.indexOf(' ');
    baVerb = (nSpace < 0 ? baLine : baLine.left(nSpace)).toUpper();
    baArg = nSpace < 0 ? QByteArray() : baLine.mid(nSpace + 1);
}
