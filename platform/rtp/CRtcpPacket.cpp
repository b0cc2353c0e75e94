/*
 * Turns RTCP compound packets into bytes and back. serialize() writes a report, then an optional
 * SDES and an optional BYE, through helpers that append big-endian words. parse() walks a datagram
 * from packet to packet by the length fields and fills the same members. The report that opens the
 * compound supplies the sender information and the blocks, while later packets can add the CNAME
 * and the BYE sources. A failed check ends the walk.
 */
#include "CRtcpPacket.h"

#include <QDateTime>
#include <QtEndian>

namespace {

quint32 get32(const uchar *p) { return qFromBigEndian<quint32>(p); }

void put32(QByteArray &ba, quint32 n)
{
    uchar a[4];
    qToBigEndian(n, a);
    ba.append(reinterpret_cast<const char *>(a), 4);
}

// nBytes is the size of the whole packet with this header and must be a multiple of 4. A sender
// report with one block has 52 bytes, so its length field is 52 / 4 - 1 = 12.
void putHeader(QByteArray &ba, int nCount, int nType, int nBytes)
{
    ba.append(char(0x80 | (nCount & 0x1F)));
    ba.append(char(nType));
    const quint16 nWords = quint16(nBytes / 4 - 1);
    ba.append(char(nWords >> 8));
    ba.append(char(nWords & 0xFF));
}

void putBlock(QByteArray &ba, const CRtcpReportBlock &b)
{
    put32(ba, b.mnSsrc);
    // The mask keeps a negative loss out of the fraction byte: -1 is written as 0xFFFFFF.
    put32(ba, (quint32(b.mnFractionLost) << 24) | (quint32(b.mnCumulativeLost) & 0xFFFFFF));
    put32(ba, b.mnHighestSequence);
    put32(ba, b.mnJitter);
    put32(ba, b.mnLastSr);
    put32(ba, b.mnDelaySinceLastSr);
}

CRtcpReportBlock getBlock(const uchar *p)
{
    CRtcpReportBlock b;
    b.mnSsrc = get32(p);
    const quint32 nLost = get32(p + 4);
    b.mnFractionLost = quint8(nLost >> 24);
    qint32 nCumulative = qint32(nLost & 0xFFFFFF);
    // Bit 23 is the sign of the 24-bit number, so 0xFFFFFF becomes 0xFFFFFF - 0x1000000 = -1.
    if (nCumulative & 0x800000)
        nCumulative -= 0x1000000;
    b.mnCumulativeLost = nCumulative;
    b.mnHighestSequence = get32(p + 8);
    b.mnJitter = get32(p + 12);
    b.mnLastSr = get32(p + 16);
    b.mnDelaySinceLastSr = get32(p + 20);
    return b;
}

} // namespace

bool CRtcpReportBlock::operator==(const CRtcpReportBlock &o) const
{
    return mnSsrc == o.mnSsrc && mnFractionLost == o.mnFractionLost && mnCumulativeLost == o.mnCumulativeLost
        && mnHighestSequence == o.mnHighestSequence && mnJitter == o.mnJitter && mnLastSr == o.mnLastSr
        && mnDelaySinceLastSr == o.mnDelaySinceLastSr;
}

quint64 CRtcpCompound::ntpNow()
{
    // Seconds from 1900 to 1970.
    const quint64 knEpochOffset = 2208988800ULL;
    const qint64 nMs = QDateTime::currentMSecsSinceEpoch();
    const quint64 nSeconds = quint64(nMs / 1000) + knEpochOffset;
    // The milliseconds are widened before the shift, since 999 << 32 needs 42 bits. 500 ms give
    // 0x80000000, half of the 32-bit fraction.
    const quint64 nFraction = (quint64(nMs % 1000) << 32) / 1000;
    return (nSeconds << 32) | nFraction;
}

QByteArray CRtcpCompound::serialize() const
{
    QByteArray ba;
    // The count field has five bits, so blocks after the 31st are left out.
    const int nBlocks = qMin(mlstBlocks.size(), 31);
    if (meReport == SenderReport) {
        putHeader(ba, nBlocks, SenderReport, 28 + 24 * nBlocks);
        put32(ba, mnSsrc);
        put32(ba, quint32(mnNtpTime >> 32));
        put32(ba, quint32(mnNtpTime & 0xFFFFFFFF));
        put32(ba, mnRtpTime);
        put32(ba, mnPacketCount);
        put32(ba, mnOctetCount);
    } else {
        putHeader(ba, nBlocks, ReceiverReport, 8 + 24 * nBlocks);
        put32(ba, mnSsrc);
    }
    for (int i = 0; i < nBlocks; ++i)
        putBlock(ba, mlstBlocks.at(i));

    if (!mbaCname.isEmpty()) {
        const QByteArray baName = mbaCname.left(255);
        // SSRC, CNAME item (type 1, length, text), end item, padding to 32 bits.
        const int nChunk = 4 + 2 + baName.size() + 1;
        const int nPadded = (nChunk + 3) & ~3;
        putHeader(ba, 1, SourceDescription, 4 + nPadded);
        put32(ba, mnSsrc);
        ba.append(char(1));
        ba.append(char(baName.size()));
        ba.append(baName);
        // nChunk already counts the end item, hence the + 1. A two-byte name gives nChunk 9 and
        // nPadded 12, so four zero bytes follow it: the end item and three of padding.
        ba.append(QByteArray(nPadded - nChunk + 1, '\0'));
    }
    if (mbBye) {
        putHeader(ba, 1, Bye, 8);
        put32(ba, mnSsrc);
    }
    return ba;
}

bool CRtcpCompound::parse(const QByteArray &baDatagram)
{
    const uchar *p = reinterpret_cast<const uchar *>(baDatagram.constData());
    const int nSize = baDatagram.size();
    // A datagram this short leaves the object as it was. A failure after the reset below can leave
    // it partly filled, so the members count only when true is returned.
    if (nSize < 8)
        return false;
    *this = CRtcpCompound();
    int nOffset = 0;
    bool bFirst = true;
    while (nOffset < nSize) {
        if (nOffset + 4 > nSize)
            return false;
        const uchar *h = p + nOffset;
        if ((h[0] >> 6) != 2)
            return false;
        const int nCount = h[0] & 0x1F;
        const int nType = h[1];
        // The field holds words minus one, so nBytes is at least 4 and the loop advances on every
        // pass.
        const int nBytes = (((h[2] << 8) | h[3]) + 1) * 4;
        if (nOffset + nBytes > nSize)
            return false;
        // Padding is allowed only on the last packet of a compound.
        if ((h[0] & 0x20) && nOffset + nBytes != nSize)
            return false;
        if (bFirst && nType != SenderReport && nType != ReceiverReport)
            return false;
        const uchar *b = h + 4;
        switch (nType) {
        case SenderReport:
        case ReceiverReport: {
            const int nFixed = nType == SenderReport ? 28 : 8;
            // The count comes from the datagram, so the room for all blocks is checked before one
            // is read.
            if (nBytes < nFixed + 24 * nCount)
                return false;
            if (bFirst) {
                meReport = Type(nType);
                mnSsrc = get32(b);
                if (nType == SenderReport) {
                    mnNtpTime = (quint64(get32(b + 4)) << 32) | get32(b + 8);
                    mnRtpTime = get32(b + 12);
                    mnPacketCount = get32(b + 16);
                    mnOctetCount = get32(b + 20);
                }
                for (int i = 0; i < nCount; ++i)
                    mlstBlocks.append(getBlock(h + nFixed + 24 * i));
            }
            break;
        }
        case SourceDescription: {
            // Only the first chunk's CNAME is of interest.
            if (nCount > 0 && nBytes >= 8) {
                // Items start behind the header and the chunk's SSRC; a type byte of 0 ends them.
                int nItem = 8;
                while (nItem + 2 <= nBytes && h[nItem] != 0) {
                    const int nLen = h[nItem + 1];
                    if (nItem + 2 + nLen > nBytes)
                        return false;
                    if (h[nItem] == 1 && mbaCname.isEmpty())
                        mbaCname = QByteArray(reinterpret_cast<const char *>(h + nItem + 2), nLen);
                    nItem += 2 + nLen;
                }
            }
            break;
        }
        case Bye:
            if (4 + 4 * nCount > nBytes)
                return false;
            for (int i = 0; i < nCount; ++i)
                mlstByeSsrc.append(get32(b + 4 * i));
            mbBye = !mlstByeSsrc.isEmpty();
            break;
        default:
            break;
        }
        bFirst = false;
        nOffset += nBytes;
    }
    return true;
}
