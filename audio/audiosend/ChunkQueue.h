#ifndef CHUNKQUEUE_H
#define CHUNKQUEUE_H

#include <QByteArray>
#include <QList>
#include <QMutex>

// The queue of encoded MP3 chunks between the encode loop (main thread, the
// only writer) and the stream state of the streaming thread (the only
// reader). A chunk and its size record are appended together and taken
// together, always under m_listLock, so the n-th entries of the two lists
// belong together; nobody sleeps while holding the lock.
struct node
{
    quint32 Size;
};

extern QList<QByteArray> m_listBuffer;
extern QList<node> m_listSize;
extern QMutex m_listLock;

// Appends one chunk. While nobody reads (a capture rate the stream has no
// payload type for, or a stalled stream) the queue keeps only the newest
// knMaxQueuedChunks chunks, about twelve seconds of sound.
const int knMaxQueuedChunks = 64;
void queueChunk(const QByteArray &baChunk);
// Takes the oldest chunk; false while the queue is empty.
bool takeChunk(QByteArray &baChunk);
bool chunkQueued();

#endif
