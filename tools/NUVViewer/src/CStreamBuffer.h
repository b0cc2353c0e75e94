#ifndef CSTREAMBUFFER_H
#define CSTREAMBUFFER_H

#include <QByteArray>
#include <condition_variable>
#include <mutex>

// Bytes handed from the GUI thread (the presenter's socket) to libvlc's
// input thread, which reads them through the media callbacks. read() blocks
// until bytes arrive or the buffer is closed (then it returns 0: the end of
// the stream). A player that falls behind loses the oldest bytes beyond
// MaxBytes; the transport stream demultiplexer resynchronises on the next
// packet.
class CStreamBuffer
{
public:
    enum { MaxBytes = 16 * 1024 * 1024 };

    void append(const QByteArray &baData);
    void close();
    qint64 read(char *pBuffer, size_t nMax);
    qint64 totalBytes() const;

private:
    mutable std::mutex mcMutex;
    std::condition_variable mcReady;
    QByteArray mbaData;
    qint64 mnTotal = 0;
    bool mbClosed = false;
};

#endif
