#include "CRtpReorderBuffer.h"

CRtpReorderBuffer::CRtpReorderBuffer(qint64 nThresholdUs)
    : mnThresholdUs(nThresholdUs)
{
}

void CRtpReorderBuffer::reset()
{
    mbSeenFirst = false;
    mlstWaiting.clear();
}

bool CRtpReorderBuffer::store(const CRtpPacket &oPacket, qint64 nArrivalUs)
{
    const quint16 nSeq = oPacket.mnSequence;
    if (!mbSeenFirst) {
        mbSeenFirst = true;
        mnExpected = nSeq;
    }
    // Packets are ordered by their distance ahead of the expected number.
    // Only the half of the number circle ahead of it counts as "after": a
    // packet exactly half-way round, or behind, is late. Every waiting packet
    // is inside that half, and the expected number only moves up to the
    // first of them, so the distances keep their order as it moves.
    const quint16 nAhead = quint16(nSeq - mnExpected);
    if (nAhead >= 0x8000)
        return false;
    int nAt = mlstWaiting.size();
    while (nAt > 0 && quint16(mlstWaiting.at(nAt - 1).oPacket.mnSequence - mnExpected) > nAhead)
        --nAt;
    if (nAt > 0 && mlstWaiting.at(nAt - 1).oPacket.mnSequence == nSeq)
        return false;
    mlstWaiting.insert(nAt, Entry{oPacket, nArrivalUs});
    return true;
}

bool CRtpReorderBuffer::takeNext(qint64 nNowUs, CRtpPacket &oPacket)
{
    if (mlstWaiting.isEmpty())
        return false;
    const Entry &oHead = mlstWaiting.first();
    if (oHead.oPacket.mnSequence != mnExpected && nNowUs - oHead.nArrivalUs < mnThresholdUs)
        return false;
    oPacket = mlstWaiting.takeFirst().oPacket;
    mnExpected = quint16(oPacket.mnSequence + 1);
    return true;
}

qint64 CRtpReorderBuffer::usUntilRelease(qint64 nNowUs) const
{
    if (mlstWaiting.isEmpty())
        return -1;
    const Entry &oHead = mlstWaiting.first();
    if (oHead.oPacket.mnSequence == mnExpected)
        return 0;
    return qMax<qint64>(0, oHead.nArrivalUs + mnThresholdUs - nNowUs);
}
