#ifndef CRTPREORDERBUFFER_H
#define CRTPREORDERBUFFER_H

#include "CRtpPacket.h"

#include <QList>

// Puts received RTP packets back into sequence-number order. The first packet
// fixes the number expected next. A packet that comes after the expected one
// waits until the missing one arrives or until it has waited the threshold
// (100 ms); then the missing packets count as lost and delivery goes on from
// it. Packets from before the expected number (too late) and duplicates are
// dropped.
class CRtpReorderBuffer
{
public:
    explicit CRtpReorderBuffer(qint64 nThresholdUs = 100000);

    // False when the packet is dropped (late or duplicate).
    bool store(const CRtpPacket &oPacket, qint64 nArrivalUs);
    // The next packet in order, if one may be delivered at nNowUs.
    bool takeNext(qint64 nNowUs, CRtpPacket &oPacket);
    // Microseconds until the waiting head may be delivered; -1 when nothing waits.
    qint64 usUntilRelease(qint64 nNowUs) const;
    bool isEmpty() const { return mlstWaiting.isEmpty(); }
    void reset();

private:
    struct Entry {
        CRtpPacket oPacket;
        qint64 nArrivalUs;
    };
    qint64 mnThresholdUs;
    bool mbSeenFirst = false;
    quint16 mnExpected = 0;
    QList<Entry> mlstWaiting;        // sorted by sequence number
};

#endif
