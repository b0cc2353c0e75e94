/*
 * Turns queued chunks into timed MP3 frames. MP3StreamState joins the chunks into one byte stream
 * and waits when it runs dry; MP3FileSource searches that stream for a frame header, then reads
 * the rest of the frame by the size the header gives. Reads consume bytes for good, so a header
 * found early has to be kept for the next call.
 */
#include "MP3FileSource.h"

#include "ChunkQueue.h"
#include "CMpaFrame.h"
#include "CRtpEndpoints.h"

#include <QThread>

#include <cstring>

namespace {

// How far the reader looks for the next frame header before it gives the
// stream up; a real MP3 stream never goes that long without one.
const unsigned knMaxSyncSkip = 65536;
const unsigned knFreshAfterMs = 5000;

} // namespace

MP3StreamState::MP3StreamState() = default;

void MP3StreamState::assignStream()
{
    QByteArray baChunk;
    while (!takeChunk(baChunk))
        QThread::msleep(100);
    mnReadOffset = 0;
    mbaData = baChunk;
    // Taken after the wait, so the time spent waiting for the first chunk does not count.
    mnStartUs = rtpNowUs();
}

// Discards whatever is still held, so the caller must save its unread tail first. The caller also
// sets the read offset afterwards.
unsigned MP3StreamState::refillFromQueue(unsigned nWanted)
{
    mbaData.clear();
    mnReadOffset = 0;
    unsigned nWaited = 0;
    mnPauses = 0;
    while (unsigned(mbaData.size()) <= nWanted) {
        QByteArray baChunk;
        while (!takeChunk(baChunk)) {
            nWaited += 20;
            mnPauses = nWaited / 20;
            QThread::msleep(20);
        }
        if (mbaData.isEmpty())
            mbaData = baChunk;
        else
            mbaData.append(baChunk);
    }
    return nWaited;
}

unsigned MP3StreamState::readFromStream(unsigned char *pBuffer, unsigned nCount)
{
    const unsigned nRemaining = unsigned(mbaData.size()) - mnReadOffset;
    if (nRemaining > nCount) {
        std::memcpy(pBuffer, mbaData.constData() + mnReadOffset, nCount);
        mnReadOffset += nCount;
        return nCount;
    }
    // With 100 bytes left and 417 wanted, the refill brings at least 418 new bytes; the result is
    // the 100 old ones plus 317 new, and reading goes on at offset 317.
    const QByteArray baTail = mbaData.mid(int(mnReadOffset), int(nRemaining));
    const unsigned nWaited = refillFromQueue(nCount);
    // 250 pauses make 5000 ms and still keep the tail; the 251st drops it.
    if (nWaited <= knFreshAfterMs) {
        std::memcpy(pBuffer, baTail.constData(), nRemaining);
        const unsigned nFresh = nCount - nRemaining;
        std::memcpy(pBuffer + nRemaining, mbaData.constData(), nFresh);
        mnReadOffset = nFresh;
    } else {
        std::memcpy(pBuffer, mbaData.constData(), nCount);
        mnReadOffset = nCount;
    }
    return nCount;
}

MP3FileSource::MP3FileSource()
    : mpState(new MP3StreamState)
{
}

MP3FileSource::~MP3FileSource()
{
    delete mpState;
}

MP3FileSource *MP3FileSource::createNew(const char *)
{
    MP3FileSource *pSource = new MP3FileSource;
    pSource->mpState->assignStream();
    // Probes for a first header, so a stream without one is refused here; the four bytes are kept
    // because they cannot be read again.
    if (!pSource->findNextHeader(pSource->macPending)) {
        delete pSource;
        return nullptr;
    }
    pSource->mbHavePendingHeader = true;
    pSource->mnNextTimeUs = pSource->mpState->mnStartUs;
    return pSource;
}

bool MP3FileSource::findNextHeader(unsigned char *pHeader)
{
    mpState->readFromStream(pHeader, 4);
    CMpaFrameHeader oHeader;
    // A frame size below 4 counts as no header, since getNextFrame() subtracts the 4 header bytes
    // and the unsigned result would wrap.
    for (unsigned nSkipped = 0; !oHeader.parse(pHeader) || oHeader.frameSize() < 4; ++nSkipped) {
        if (nSkipped >= knMaxSyncSkip)
            return false;
        // Slides the window by one byte, so a header at any offset is found.
        std::memmove(pHeader, pHeader + 1, 3);
        mpState->readFromStream(pHeader + 3, 1);
    }
    return true;
}

bool MP3FileSource::getNextFrame(QByteArray &baFrame, qint64 &nTimeUs, qint64 &nDurationUs)
{
    unsigned char acHeader[4];
    if (mbHavePendingHeader) {
        std::memcpy(acHeader, macPending, 4);
        mbHavePendingHeader = false;
    } else if (!findNextHeader(acHeader)) {
        return false;
    }
    CMpaFrameHeader oHeader;
    oHeader.parse(acHeader);
    const int nSize = oHeader.frameSize();
    baFrame.resize(nSize);
    std::memcpy(baFrame.data(), acHeader, 4);
    mpState->readFromStream(reinterpret_cast<unsigned char *>(baFrame.data()) + 4, unsigned(nSize - 4));
    nTimeUs = mnNextTimeUs;
    nDurationUs = oHeader.durationUs();
    // Times add up durations and ignore the clock: a 24000 us frame at time T puts the next at T +
    // 24000, however long the read blocked.
    mnNextTimeUs += nDurationUs;
    return true;
}
