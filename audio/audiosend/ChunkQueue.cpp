/*
 * Hands whole chunks from one thread to another through two lists that change in step under one
 * lock.
 */
#include "ChunkQueue.h"

#include <QMutexLocker>

QList<QByteArray> m_listBuffer;
QList<node> m_listSize;
QMutex m_listLock;

void queueChunk(const QByteArray &baChunk)
{
    QMutexLocker oLock(&m_listLock);
    // Makes room before appending: with 64 chunks queued the oldest goes and the new one becomes
    // the 64th.
    while (m_listBuffer.size() >= knMaxQueuedChunks) {
        m_listBuffer.removeFirst();
        m_listSize.removeFirst();
    }
    m_listBuffer.append(baChunk);
    m_listSize.append(node{quint32(baChunk.size())});
}

bool takeChunk(QByteArray &baChunk)
{
    QMutexLocker oLock(&m_listLock);
    if (m_listSize.isEmpty())
        return false;
    baChunk = m_listBuffer.takeFirst();
    m_listSize.removeFirst();
    return true;
}

bool chunkQueued()
{
    QMutexLocker oLock(&m_listLock);
    return !m_listSize.isEmpty();
}
