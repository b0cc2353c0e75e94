#ifndef CMPAFRAME_H
#define CMPAFRAME_H

#include <QByteArray>
#include <QList>

// The 4-byte header of one MPEG audio frame (ISO 11172-3 / 13818-3):
//
//   11 bits sync (all ones), 2 bits version (3 = MPEG-1, 2 = MPEG-2,
//   0 = MPEG-2.5), 2 bits layer (3 = I, 2 = II, 1 = III), 1 bit no-CRC,
//   4 bits bit-rate index, 2 bits sample-rate index, 1 bit padding, then
//   private, mode, mode extension, copyright, original, emphasis.
//
// Free-format frames (bit-rate index 0) carry no length and are refused, as
// are the reserved values; a refused header is how a reader resynchronises.
class CMpaFrameHeader
{
public:
    bool parse(const uchar *p);      // the 4 bytes at p
    static bool parse(const QByteArray &ba, int nOffset, CMpaFrameHeader &header);

    int mnVersion = 0;               // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
    int mnLayer = 0;                 // 1, 2 or 3
    int mnBitrate = 0;               // kbit/s
    int mnSampleRate = 0;            // Hz
    int mnChannels = 0;
    bool mbPadding = false;

    int frameSize() const;           // bytes, header included
    int samplesPerFrame() const;
    qint64 durationUs() const;       // one frame's play time

    // The whole frames of an MPEG audio byte stream, skipping bytes that do
    // not begin a frame; a cut last frame is left out.
    static QList<QByteArray> splitFrames(const QByteArray &baStream);
};

// The 4-byte MPEG audio payload header of RFC 2250, section 3.5: 16 bits that
// must be zero, then the 16-bit offset of this payload's first byte inside
// the frame it belongs to (0 when the payload starts with a frame).
class CMpaPayloadHeader
{
public:
    enum { Size = 4 };
    static QByteArray make(quint16 nFragmentOffset);
    // False when the payload is shorter than the header.
    static bool parse(const QByteArray &baPayload, quint16 &nFragmentOffset);
};

// Groups whole MPEG audio frames into RTP payloads: frames are appended to a
// payload until it reaches the preferred size or the next frame would not
// fit; a frame larger than one payload is split into fragments, each carrying
// its offset inside the frame. Frames go in one at a time (a stream), ready
// payloads come out in order.
class CMpaPacketizer
{
public:
    enum { PreferredPacketSize = 1000, MaxPacketSize = 1448 };

    struct Payload {
        QByteArray baData;           // header of RFC 2250 plus frame bytes
        qint64 nTimeUs = 0;          // presentation time of its first byte's frame
        qint64 nDurationUs = 0;      // play time of the frames it ends
        int nFirstFrame = 0;         // index of the frame it begins in
        int nFrames = 0;             // frames begun in it
    };

    explicit CMpaPacketizer(int nHeaderBytes = 12);

    void addFrame(const QByteArray &baFrame, qint64 nTimeUs = 0, qint64 nDurationUs = 0);
    void flush();                    // the payload being filled becomes ready
    bool hasReady() const { return !mlstReady.isEmpty(); }
    Payload takeReady() { return mlstReady.takeFirst(); }

    // All payloads for a list of frames.
    static QList<Payload> pack(const QList<QByteArray> &lstFrames, int nHeaderBytes = 12);
    // Frame bytes one payload can carry behind the RTP and payload headers.
    static int maxFrameBytes(int nHeaderBytes = 12);

private:
    int mnRoom;
    int mnPreferred;
    int mnFrameIndex = 0;
    Payload moCurrent;
    QList<Payload> mlstReady;
};

#endif
