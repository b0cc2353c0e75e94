/*
 * Sends one RTP packet per shot of a single-shot timer. startPlaying() arms it; each
 * SlotSendNext() pulls frames until the packetizer has a payload, sends that and rearms the timer.
 * The owning thread needs a running event loop, and it blocks whenever the source waits for data.
 * Once the source has ended and no payload is left, the callback runs instead.
 */
#include "MPEG1or2AudioRTPSink.h"

#include "MP3FileSource.h"

#include <QTimer>

MPEG1or2AudioRTPSink *MPEG1or2AudioRTPSink::createNew(QUdpSocket *pSocket, const QHostAddress &oDestination,
                                                      quint16 nPort, unsigned char nPayloadFormat)
{
    return new MPEG1or2AudioRTPSink(pSocket, oDestination, nPort, nPayloadFormat);
}

MPEG1or2AudioRTPSink::MPEG1or2AudioRTPSink(QUdpSocket *pSocket, const QHostAddress &oDestination, quint16 nPort,
                                           unsigned char nPayloadFormat)
    : moSender(pSocket, oDestination, nPort, nPayloadFormat, 90000)
    , mpTimer(new QTimer(this))
{
    mpTimer->setSingleShot(true);
    mpTimer->setTimerType(Qt::PreciseTimer);
    connect(mpTimer, &QTimer::timeout, this, &MPEG1or2AudioRTPSink::SlotSendNext);
}

bool MPEG1or2AudioRTPSink::startPlaying(MP3FileSource *pSource, afterPlayingFunc *pAfter, void *pClientData)
{
    if (!pSource)
        return false;
    mpSource = pSource;
    mpAfter = pAfter;
    mpClientData = pClientData;
    delete mpPacketizer;
    mpPacketizer = new CMpaPacketizer(CRtpPacket::HeaderSize);
    mbFirstPacket = true;
    mbSourceEnded = false;
    mnNextSendUs = rtpNowUs();
    mpTimer->start(0);
    return true;
}

// Only forgets the source; deleting it is left to whoever started the sink.
void MPEG1or2AudioRTPSink::stopPlaying()
{
    mpTimer->stop();
    mpSource = nullptr;
    delete mpPacketizer;
    mpPacketizer = nullptr;
}

void MPEG1or2AudioRTPSink::SlotSendNext()
{
    if (!mpSource || !mpPacketizer)
        return;
    while (!mpPacketizer->hasReady() && !mbSourceEnded) {
        QByteArray baFrame;
        qint64 nTimeUs = 0;
        qint64 nDurationUs = 0;
        if (!mpSource->getNextFrame(baFrame, nTimeUs, nDurationUs)) {
            // Remembered so that later shots send the remaining payloads without asking the ended
            // source again.
            mbSourceEnded = true;
            mpPacketizer->flush();
            break;
        }
        mpPacketizer->addFrame(baFrame, nTimeUs, nDurationUs);
    }
    if (!mpPacketizer->hasReady()) {
        // The source has ended: whoever started the sink decides what next.
        if (mpAfter)
            mpAfter(mpClientData);
        // The callback may already have restarted the sink, so its state must not be touched after
        // it.
        return;
    }
    const CMpaPacketizer::Payload oPayload = mpPacketizer->takeReady();
    moSender.send(oPayload.baData, mbFirstPacket, oPayload.nTimeUs);
    mbFirstPacket = false;
    // Counts from the previous due time, not from now, so timer lateness does not add up: due at
    // 1000000, a 24000 us payload and a clock at 1003500 leave 20500 us, a 20 ms wait.
    mnNextSendUs += oPayload.nDurationUs;
    const qint64 nWaitUs = mnNextSendUs - rtpNowUs();
    mpTimer->start(nWaitUs > 0 ? int(nWaitUs / 1000) : 0);
}
