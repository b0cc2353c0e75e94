#ifndef MPEG1OR2AUDIORTPSOURCE_H
#define MPEG1OR2AUDIORTPSOURCE_H

#include "CRtpEndpoints.h"

#include <QObject>

#include <sys/time.h>

// What a frame source hands its sink with every frame: the sink's data, the
// frame size, the bytes cut off because the frame did not fit the sink's
// buffer, the presentation time, the duration (not known here: 0) and the
// RTP payload type of the packet read last.
typedef void(afterGettingFunc)(void *pClientData, unsigned nFrameSize, unsigned nNumTruncatedBytes,
                               timeval oPresentationTime, unsigned nDurationInMicroseconds,
                               unsigned char nRtpPayload);
typedef void(onCloseFunc)(void *pClientData);

// The RTP source of MPEG audio (RFC 2250): takes the packets of the stream
// in order from CRtpReceiver, strips the 4-byte MPEG audio header and hands
// each packet's frame data to the sink as one frame. Packets of every
// payload type are taken; the payload type is passed on with each frame.
// A packet too short for the header is dropped.
class MPEG1or2AudioRTPSource : public QObject
{
    Q_OBJECT
public:
    static MPEG1or2AudioRTPSource *createNew(QUdpSocket *pSocket, unsigned char nPayloadFormat,
                                             unsigned nTimestampFrequency);

    void getNextFrame(unsigned char *pTo, unsigned nMaxSize, afterGettingFunc *pAfterGetting,
                      void *pAfterGettingData, onCloseFunc *pOnClose, void *pOnCloseData);
    void stopGettingFrames();
    CRtpReceiver *receiver() { return mpReceiver; }

    unsigned char frtpPayload = 14;  // payload type of the packet read last

private slots:
    void SlotDeliver();

private:
    MPEG1or2AudioRTPSource(QUdpSocket *pSocket, unsigned nTimestampFrequency);

    CRtpReceiver *mpReceiver;
    unsigned char *mpTo = nullptr;
    unsigned mnMaxSize = 0;
    afterGettingFunc *mpAfterGetting = nullptr;
    void *mpAfterGettingData = nullptr;
    bool mbAwaitingData = false;
};

#endif
