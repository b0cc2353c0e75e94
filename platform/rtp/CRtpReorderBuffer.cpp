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
    if (CRtpPacket::sequenceBefore(nSeq, mnExpected))
        return false;
    int nAt = mlstWaiting.size();
    while (nAt > 0 && CRtpPacket::sequenceBefore(nSeq, mlstWaiting.at(nAt - 1).oPacket.mnSequence))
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
