#ifndef MP3FILESOURCE_H
#define MP3FILESOURCE_H

#include <QByteArray>

#include <atomic>

// Reads the queued MP3 chunks as one continuous byte stream. A read blocks
// until enough bytes are queued (the streaming thread does nothing else
// meanwhile). After a pause of more than five seconds (the PC played
// nothing) the bytes left from before are dropped, so the stream goes on
// with fresh sound and the frame reader resynchronises on it.
class MP3StreamState
{
public:
    MP3StreamState();

    // Blocks until the first chunk is queued and takes it.
    void assignStream();
    // Returns nCount, always, once that many bytes are at hand.
    unsigned readFromStream(unsigned char *pBuffer, unsigned nCount);
    // Takes chunks until more than nWanted bytes are held; returns the
    // milliseconds it waited.
    unsigned refillFromQueue(unsigned nWanted);
    // The 20 ms pauses of the refill under way (or the last one). The wait
    // is counted in pauses, not by a clock, so this is what decides whether
    // the bytes from before a pause are kept; another thread may read it.
    unsigned pausesInRefill() const { return mnPauses; }

    qint64 mnStartUs = 0;            // time of the first frame, on the rtpNowUs() clock

private:
    std::atomic<unsigned> mnPauses{0};
    QByteArray mbaData;              // bytes of the chunks taken last
    unsigned mnReadOffset = 0;
};

// The MP3 frames of that stream, each with its presentation time (the
// first frame at the time the stream began, on the rtpNowUs() clock, each
// next one a frame's duration later) and its duration.
class MP3FileSource
{
public:
    // Null, with the reason in the usage message, when the stream holds no
    // MPEG audio frame header. The name is not used: the data come from the
    // chunk queue. Blocks until the first chunk is queued.
    static MP3FileSource *createNew(const char *pszFileName);
    ~MP3FileSource();

    // The next whole frame; false when the stream has lost frame sync for
    // good (the source has ended).
    bool getNextFrame(QByteArray &baFrame, qint64 &nTimeUs, qint64 &nDurationUs);

private:
    MP3FileSource();
    bool findNextHeader(unsigned char *pHeader);

    MP3StreamState *mpState;
    qint64 mnNextTimeUs = 0;
    bool mbHavePendingHeader = false;
    unsigned char macPending[4];
};

#endif
