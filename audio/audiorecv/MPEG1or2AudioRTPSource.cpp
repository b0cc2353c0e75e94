/*
 * Hands the payload of queued RTP packets to a sink, one packet for each request. getNextFrame()
 * only notes the sink's buffer and callback and sets mbAwaitingData; SlotDeliver(), run by a timer
 * or by the receiver's signal, does the copying. While no request is open, packets stay with the
 * receiver.
 */
#include "MPEG1or2AudioRTPSource.h"

#include "CMpaFrame.h"

#include <QTimer>

#include <chrono>
#include <cstring>

MPEG1or2AudioRTPSource *MPEG1or2AudioRTPSource::createNew(QUdpSocket *pSocket, unsigned char nPayloadFormat,
                                                          unsigned nTimestampFrequency)
{
    MPEG1or2AudioRTPSource *pSource = new MPEG1or2AudioRTPSource(pSocket, nTimestampFrequency);
    pSource->frtpPayload = nPayloadFormat;
    return pSource;
}

MPEG1or2AudioRTPSource::MPEG1or2AudioRTPSource(QUdpSocket *pSocket, unsigned nTimestampFrequency)
    : mpReceiver(new CRtpReceiver(pSocket, nTimestampFrequency, this))
{
    connect(mpReceiver, &CRtpReceiver::packetsReady, this, &MPEG1or2AudioRTPSource::SlotDeliver);
}

void MPEG1or2AudioRTPSource::getNextFrame(unsigned char *pTo, unsigned nMaxSize, afterGettingFunc *pAfterGetting,
                                          void *pAfterGettingData, onCloseFunc *, void *)
{
    mpTo = pTo;
    mnMaxSize = nMaxSize;
    mpAfterGetting = pAfterGetting;
    mpAfterGettingData = pAfterGettingData;
    mbAwaitingData = true;
    // Packets may already wait; deliver from the event loop, never from
    // inside the sink's own call.
    QTimer::singleShot(0, this, &MPEG1or2AudioRTPSource::SlotDeliver);
}

void MPEG1or2AudioRTPSource::stopGettingFrames()
{
    // A delivery already posted to the event loop still runs, but finds the flag off and does
    // nothing.
    mbAwaitingData = false;
}

void MPEG1or2AudioRTPSource::SlotDeliver()
{
    CRtpPacket oPacket;
    // When the packets run out the flag stays set, and the next packetsReady signal resumes the
    // request.
    while (mbAwaitingData && mpReceiver->nextPacket(oPacket)) {
        quint16 nOffset = 0;
        if (!CMpaPayloadHeader::parse(oPacket.mbaPayload, nOffset))
            continue;
        // With the 4-byte header, a payload of 422 bytes holds 418; a sink buffer of 400 gets 400
        // and is told of 18 cut off.
        const unsigned nSize = unsigned(oPacket.mbaPayload.size() - CMpaPayloadHeader::Size);
        const unsigned nKept = qMin(nSize, mnMaxSize);
        std::memcpy(mpTo, oPacket.mbaPayload.constData() + CMpaPayloadHeader::Size, nKept);
        frtpPayload = mpReceiver->lastPayloadType();
        // The presentation time is the wall clock at delivery, as the
        // library's sources give it (gettimeofday).
        timeval oTime;
        const qint64 nNow = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        oTime.tv_sec = time_t(nNow / 1000000);
        oTime.tv_usec = suseconds_t(nNow % 1000000);
        // Cleared before the callback, because the sink's new request sets it again; clearing it
        // afterwards would lose that request.
        mbAwaitingData = false;
        // The sink asks for the next frame from inside this call.
        mpAfterGetting(mpAfterGettingData, nKept, nSize - nKept, oTime, 0, frtpPayload);
        return;
    }
}
