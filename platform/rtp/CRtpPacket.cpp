/*
 * Reads and writes single RTP data packets. parse() finds where the payload starts and ends by
 * stepping over the CSRC list, extension and padding, and only then stores fields; serialize()
 * writes the header, CSRC list and payload. sequenceBefore() compares sequence numbers on their
 * 16-bit circle.
 */
#include "CRtpPacket.h"

#include <QtEndian>

namespace {

quint16 get16(const uchar *p) { return qFromBigEndian<quint16>(p); }
quint32 get32(const uchar *p) { return qFromBigEndian<quint32>(p); }

void put16(QByteArray &ba, quint16 n)
{
    uchar a[2];
    qToBigEndian(n, a);
    ba.append(reinterpret_cast<const char *>(a), 2);
}

void put32(QByteArray &ba, quint32 n)
{
    uchar a[4];
    qToBigEndian(n, a);
    ba.append(reinterpret_cast<const char *>(a), 4);
}

} // namespace

// All checks come before the first assignment, so a refused datagram leaves the object unchanged.
bool CRtpPacket::parse(const QByteArray &baDatagram)
{
    const int nSize = baDatagram.size();
    if (nSize < HeaderSize)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(baDatagram.constData());
    if ((p[0] >> 6) != RtpVersion)
        return false;
    const bool bPadding = (p[0] & 0x20) != 0;
    const bool bExtension = (p[0] & 0x10) != 0;
    const int nCsrc = p[0] & 0x0F;
    int nOffset = HeaderSize + 4 * nCsrc;
    if (nOffset > nSize)
        return false;
    if (bExtension) {
        if (nOffset + 4 > nSize)
            return false;
        // The length leaves out the extension's own four-byte header. One word after a plain
        // header moves the offset from 12 to 20.
        const int nWords = get16(p + nOffset + 2);
        nOffset += 4 + 4 * nWords;
        if (nOffset > nSize)
            return false;
    }
    int nEnd = nSize;
    if (bPadding) {
        const int nPad = p[nSize - 1];
        // The padding count includes its own byte, so 0 is invalid. It may use up all bytes after
        // the headers, which leaves an empty payload.
        if (nPad == 0 || nPad > nSize - nOffset)
            return false;
        nEnd -= nPad;
    }

    mbMarker = (p[1] & 0x80) != 0;
    mnPayloadType = p[1] & 0x7F;
    mnSequence = get16(p + 2);
    mnTimestamp = get32(p + 4);
    mnSsrc = get32(p + 8);
    mlstCsrc.clear();
    for (int i = 0; i < nCsrc; ++i)
        mlstCsrc.append(get32(p + HeaderSize + 4 * i));
    mbaPayload = baDatagram.mid(nOffset, nEnd - nOffset);
    return true;
}

QByteArray CRtpPacket::serialize() const
{
    QByteArray ba;
    // The CSRC count has four bits, so entries after the 15th are not written.
    const int nCsrc = qMin(mlstCsrc.size(), 15);
    ba.reserve(HeaderSize + 4 * nCsrc + mbaPayload.size());
    ba.append(char((RtpVersion << 6) | nCsrc));
    ba.append(char((mbMarker ? 0x80 : 0) | (mnPayloadType & 0x7F)));
    put16(ba, mnSequence);
    put32(ba, mnTimestamp);
    put32(ba, mnSsrc);
    for (int i = 0; i < nCsrc; ++i)
        put32(ba, mlstCsrc.at(i));
    ba.append(mbaPayload);
    return ba;
}

bool CRtpPacket::operator==(const CRtpPacket &other) const
{
    return mbMarker == other.mbMarker && mnPayloadType == other.mnPayloadType && mnSequence == other.mnSequence
        && mnTimestamp == other.mnTimestamp && mnSsrc == other.mnSsrc && mlstCsrc == other.mlstCsrc
        && mbaPayload == other.mbaPayload;
}

bool CRtpPacket::sequenceBefore(quint16 a, quint16 b)
{
    // 65535 comes before 2, as the difference wraps to 3. Numbers exactly 0x8000 apart are before
    // each other in neither direction.
    return a != b && quint16(b - a) < 0x8000;
}
