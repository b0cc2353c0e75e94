#ifndef MP3FILESOURCE_H
#define MP3FILESOURCE_H

#include <QByteArray>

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

    qint64 mnStartUs = 0;            // wall-clock time of the first frame

private:
    QByteArray mbaData;              // bytes of the chunks taken last
    unsigned mnReadOffset = 0;
};

// The MP3 frames of that stream, each with its presentation time (the
// first frame at the wall-clock time the stream began, each next one a
// frame's duration later) and its duration.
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
