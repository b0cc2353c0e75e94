#ifndef MPEG1OR2AUDIORTPSINK_H
#define MPEG1OR2AUDIORTPSINK_H

#include "CMpaFrame.h"
#include "CRtpEndpoints.h"

#include <QObject>

class MP3FileSource;
class QTimer;

// Sends the frames of an MP3 source as RTP MPEG audio (RFC 2250, encoding
// name "MPA", 90 kHz clock) with the payload type it was created with.
// Frames are packed as CMpaPacketizer packs them; each packet carries the
// presentation time of its first frame as timestamp, the first packet after
// startPlaying() the marker bit. Packets leave at the pace of the frames'
// durations: the next one is due when the previous packet's sound has
// played; a sink that fell behind (the source waited) sends at once until it
// has caught up.
class MPEG1or2AudioRTPSink : public QObject
{
    Q_OBJECT
public:
    typedef void(afterPlayingFunc)(void *pClientData);

    static MPEG1or2AudioRTPSink *createNew(QUdpSocket *pSocket, const QHostAddress &oDestination, quint16 nPort,
                                           unsigned char nPayloadFormat);

    bool startPlaying(MP3FileSource *pSource, afterPlayingFunc *pAfter, void *pClientData);
    void stopPlaying();
    CRtpSender &sender() { return moSender; }

private slots:
    void SlotSendNext();

private:
    MPEG1or2AudioRTPSink(QUdpSocket *pSocket, const QHostAddress &oDestination, quint16 nPort,
                         unsigned char nPayloadFormat);

    CRtpSender moSender;
    CMpaPacketizer *mpPacketizer = nullptr;
    MP3FileSource *mpSource = nullptr;
    afterPlayingFunc *mpAfter = nullptr;
    void *mpClientData = nullptr;
    bool mbFirstPacket = true;
    bool mbSourceEnded = false;
    qint64 mnNextSendUs = 0;
    QTimer *mpTimer;
};

#endif
