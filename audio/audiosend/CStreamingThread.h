#ifndef CSTREAMINGTHREAD_H
#define CSTREAMINGTHREAD_H

#include <QHostAddress>
#include <QThread>

// The sender's streaming thread: RTP (payload type 14 at 44100 Hz, 15 at
// 48000 Hz) to the destination port and RTCP sender reports to the port
// above it, fed from the chunk queue. It runs until the process ends; it
// ends early, sending nothing, at any other capture rate.
class CStreamingThread : public QThread
{
public:
    CStreamingThread(const QHostAddress &oDestination, quint16 nPort, const int *pSampleRate);

    // 14, 15, or 0 for a rate the stream has no payload type for.
    static unsigned char payloadTypeForRate(int nRate);

protected:
    void run() override;

private:
    QHostAddress moDestination;
    quint16 mnPort;
    const int *mpSampleRate;
};

#endif
