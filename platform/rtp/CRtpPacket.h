#ifndef CRTPPACKET_H
#define CRTPPACKET_H

#include <QByteArray>
#include <QVector>

// One RTP data packet (RFC 3550, section 5.1):
//
//   byte 0   V(2) P(1) X(1) CC(4)        version 2, padding, extension, CSRC count
//   byte 1   M(1) PT(7)                  marker, payload type
//   2..3     sequence number             big-endian, as every field below
//   4..7     timestamp
//   8..11    SSRC
//   then     CC x 32-bit CSRC, an optional extension (16-bit profile word,
//            16-bit length in 32-bit words, the words), the payload and, with
//            P set, padding whose last byte counts the padding bytes.
//
// parse() refuses a datagram that is shorter than 12 bytes, is not version 2,
// or whose CSRC list, extension or padding does not fit inside it. The
// extension and the padding are skipped; serialize() writes neither.
class CRtpPacket
{
public:
    enum { HeaderSize = 12, RtpVersion = 2 };

    bool parse(const QByteArray &baDatagram);
    QByteArray serialize() const;
    bool operator==(const CRtpPacket &other) const;

    bool mbMarker = false;
    quint8 mnPayloadType = 0;    // 7 bits
    quint16 mnSequence = 0;
    quint32 mnTimestamp = 0;
    quint32 mnSsrc = 0;
    QVector<quint32> mlstCsrc;   // at most 15
    QByteArray mbaPayload;

    // Sequence-number order with wrap-around: true when a comes before b.
    static bool sequenceBefore(quint16 a, quint16 b);
};

#endif
