/*
 * Passes stream bytes between threads under one mutex, with read() blocking until data arrives or
 * the buffer is closed.
 */
#include "CStreamBuffer.h"

#include <cstring>

void CStreamBuffer::append(const QByteArray &baData)
{
    {
        std::lock_guard<std::mutex> oLock(mcMutex);
        if (mbClosed)
            return;
        mbaData += baData;
        mnTotal += baData.size();
        // The oldest bytes go, down to half of MaxBytes, so a full buffer is not trimmed on every
        // append; mnTotal still counts them.
        if (mbaData.size() > MaxBytes)
            mbaData.remove(0, mbaData.size() - MaxBytes / 2);
    }
    mcReady.notify_all();
}

void CStreamBuffer::close()
{
    {
        std::lock_guard<std::mutex> oLock(mcMutex);
        mbClosed = true;
    }
    mcReady.notify_all();
}

qint64 CStreamBuffer::read(char *pBuffer, size_t nMax)
{
    std::unique_lock<std::mutex> oLock(mcMutex);
    mcReady.wait(oLock, [this]() { return mbClosed || !mbaData.isEmpty(); });
    // Reached only after close(); bytes left at that time are handed out first, then 0 marks the
    // end.
    if (mbaData.isEmpty())
        return 0;
    const int n = int(qMin<size_t>(nMax, size_t(mbaData.size())));
    std::memcpy(pBuffer, mbaData.constData(), size_t(n));
    mbaData.remove(0, n);
    return n;
}

qint64 CStreamBuffer::totalBytes() const
{
    std::lock_guard<std::mutex> oLock(mcMutex);
    return mnTotal;
}
