/*
 * Captures what a loopback endpoint plays as 16-bit stereo PCM and encodes it to MP3.
 * StartCapture() must succeed first: it opens the device and sets the channel count and sample
 * rate that the other methods use. EncodeLoop() then calls ReadPacket() until a block is full,
 * encodes it and passes the result to queueChunk(). A device error in ReadPacket() deletes
 * mpDevice, which ends the loop; capturing again needs a new StartCapture().
 */
#include "CAudioCapture.h"

#include "ChunkQueue.h"
#include "CLoopbackEndpoint.h"

#include <QThread>

#include <lame/lame.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A mix at another rate, 32000 for example, makes StartCapture() fail.
bool acceptedRate(quint32 nRate)
{
    return nRate == 44100 || nRate == 48000 || nRate == 88200 || nRate == 96000 || nRate == 192000;
}

} // namespace

CAudioCapture::CAudioCapture() = default;

// Takes ownership of the endpoint. It serves the first StartCapture(); later ones open the default
// device.
CAudioCapture::CAudioCapture(CLoopbackEndpoint *pEndpoint)
    : mpGiven(pEndpoint)
{
}

CAudioCapture::~CAudioCapture()
{
    releaseAll();
    // Still set only if no capture ever took it; otherwise it became mpDevice and is already
    // deleted.
    delete mpGiven;
}

void CAudioCapture::releaseAll()
{
    delete mpDevice;
    mpDevice = nullptr;
}

// Gives ownership of the device to the caller through ppDevice. Returns 0, or the error of the
// failed opening.
qint32 CAudioCapture::GetDefaultDevice(CLoopbackEndpoint **ppDevice)
{
    qint32 nError = 0;
    QString strWhy;
    if (mpGiven) {
        *ppDevice = mpGiven;
        // Cleared so that the endpoint has one owner and is not deleted twice.
        mpGiven = nullptr;
        return 0;
    }
    *ppDevice = CLoopbackEndpoint::openDefault(nError, strWhy);
    if (!*ppDevice) {
        std::printf("GetDefaultAudioEndpoint failed (%s): hr = 0x%08x\n", qPrintable(strWhy), quint32(nError));
        std::fflush(stdout);
        return nError;
    }
    return 0;
}

// May be called again: an earlier device is released and the counters start afresh. On every
// failure the new device is released too, so mpDevice is set only after success.
bool CAudioCapture::StartCapture()
{
    mnFramesCaptured = 0;
    mbDiscontinuitySeen = false;
    releaseAll();
    if (GetDefaultDevice(&mpDevice) != 0)
        return false;

    // The format passed in must hold exactly one conversion, for the error code.
    auto fail = [this](const char *pszFormat, qint32 nHr) {
        std::printf(pszFormat, quint32(nHr));
        std::fflush(stdout);
        releaseAll();
        return false;
    };

    qint64 nPeriod = 0;
    qint32 nHr = mpDevice->GetDevicePeriod(nPeriod);
    if (nHr != 0)
        return fail("IAudioClient::GetDevicePeriod failed: hr = 0x%08x\n", nHr);
    CWaveFormat oFormat;
    nHr = mpDevice->GetMixFormat(oFormat);
    if (nHr != 0)
        return fail("IAudioClient::GetMixFormat failed: hr = 0x%08x\n", nHr);

    // Loopback capture delivers the mix's rate and channels; only the sample
    // type changes, from the shared mixer's float to 16-bit integer PCM. A
    // mix of any other kind (integer PCM included) is not coerced.
    if (oFormat.wFormatTag == CWaveFormat::FormatIeeeFloat) {
        oFormat.wFormatTag = CWaveFormat::FormatPcm;
        oFormat.wBitsPerSample = 16;
    } else if (oFormat.wFormatTag == CWaveFormat::FormatExtensible) {
        // An extensible format names its sample type in the subformat, so the tag stays and the
        // subformat is changed instead.
        if (oFormat.eSubFormat != CWaveFormat::SubFormatIeeeFloat) {
            std::printf("Don't know how to coerce mix format to int-16\n");
            std::fflush(stdout);
            releaseAll();
            return false;
        }
        oFormat.eSubFormat = CWaveFormat::SubFormatPcm;
        oFormat.wBitsPerSample = 16;
        oFormat.wValidBitsPerSample = 16;
    } else {
        std::printf("Don't know how to coerce WAVEFORMATEX with wFormatTag = 0x%08x to int-16\n",
                    quint32(oFormat.wFormatTag));
        std::fflush(stdout);
        releaseAll();
        return false;
    }
    // Both sizes follow from the new sample width and must agree with it: stereo at 16 bits gives
    // 2 * 16 / 8 = 4 bytes a frame, and at 48000 Hz 192000 bytes a second.
    oFormat.nBlockAlign = quint16(oFormat.nChannels * oFormat.wBitsPerSample / 8);
    oFormat.nAvgBytesPerSec = oFormat.nBlockAlign * oFormat.nSamplesPerSec;

    nHr = mpDevice->Initialize(oFormat);
    if (nHr != 0)
        return fail("IAudioClient::Initialize failed: hr = 0x%08x\n", nHr);
    mnBytesPerFrame = oFormat.nBlockAlign;
    mnChannels = oFormat.nChannels;
    mnSampleRate = int(oFormat.nSamplesPerSec);
    if (!acceptedRate(oFormat.nSamplesPerSec)) {
        releaseAll();
        return false;
    }
    nHr = mpDevice->Start();
    if (nHr != 0)
        return fail("IAudioClient::Start failed: hr = 0x%08x\n", nHr);
    return true;
}

// Waits for the next packet and writes it as stereo. Returns the number of bytes written, or the
// error code, which EncodeLoop() recognises by its being negative. There is no timeout: while the
// device reports no packet, the call does not return.
qint32 CAudioCapture::ReadPacket(void *pDestination, int nRoom)
{
    if (!mpDevice)
        return CLoopbackEndpoint::ErrorNotInitialized;
    // The formats used here take two values, the frames captured so far and the error code. The
    // device is gone afterwards, so a further call returns ErrorNotInitialized.
    auto fail = [this](const char *pszFormat, qint32 nHr) {
        std::printf(pszFormat, mnFramesCaptured, quint32(nHr));
        std::fflush(stdout);
        mpDevice->Stop();
        releaseAll();
        return nHr;
    };

    quint32 nNext = 0;
    for (;;) {
        const qint32 nHr = mpDevice->GetNextPacketSize(nNext);
        if (nHr != 0)
            return fail("IAudioCaptureClient::GetNextPacketSize failed after %u frames: hr = 0x%08x\n", nHr);
        if (nNext != 0)
            break;
        QThread::msleep(1);
    }

    const uchar *pData = nullptr;
    quint32 nFrames = 0;
    quint32 nFlags = 0;
    qint32 nHr = mpDevice->GetBuffer(pData, nFrames, nFlags);
    if (nHr != 0)
        return fail("IAudioCaptureClient::GetBuffer failed after %u frames: hr = 0x%08x\n", nHr);

    // The flags are compared as a whole, so a packet with several set is reported as unknown and
    // not marked silent.
    if (nFlags == CLoopbackEndpoint::FlagDiscontinuity) {
        if (!mbDiscontinuitySeen)
            std::printf("IAudioCaptureClient::discontinuity GetBuffer set flags to 0x%08x after %u frames\n", nFlags,
                        mnFramesCaptured);
        else
            std::printf("Probably spurious glitch reported on first packet, or two discontinuity errors occurred "
                        "before it read from the cached buffer\n");
        std::fflush(stdout);
        mbDiscontinuitySeen = true;
    } else if (nFlags == CLoopbackEndpoint::FlagSilent) {
        // The data is still copied below; EncodeLoop() reads the mark and clears it.
        mbSilentMark = true;
    } else if (nFlags != 0) {
        std::printf("IAudioCaptureClient::unknown discontinuity GetBuffer set flags to 0x%08x after %u frames\n",
                    nFlags, mnFramesCaptured);
        std::fflush(stdout);
        mbDiscontinuitySeen = true;
    }
    mnFramesCaptured += nFrames;

    // The encoder takes two interleaved channels: a mono endpoint is doubled,
    // an endpoint with more channels gives its first two (front left/right).
    // A packet that would not fit the caller's room is cut to it.
    const quint32 nFit = qMin<quint32>(nFrames, quint32(qMax(0, nRoom)) / 4);
    const qint16 *pIn = reinterpret_cast<const qint16 *>(pData);
    qint16 *pOut = static_cast<qint16 *>(pDestination);
    // Stereo input already has the output's layout of 4 bytes a frame and is copied in one piece.
    if (mnChannels == 2) {
        std::memcpy(pOut, pIn, nFit * 4);
    } else {
        for (quint32 i = 0; i < nFit; ++i) {
            // Input steps by the device's channels, output by two: with 6 channels, frame 2 starts
            // at sample 12 and goes to samples 4 and 5.
            const qint16 *pFrame = pIn + i * quint32(mnChannels);
            pOut[2 * i] = pFrame[0];
            pOut[2 * i + 1] = mnChannels > 1 ? pFrame[1] : pFrame[0];
        }
    }

    // pData belongs to the device and may not be read after this. The full packet is released,
    // including frames cut for lack of room.
    nHr = mpDevice->ReleaseBuffer(nFrames);
    if (nHr != 0)
        return fail("IAudioCaptureClient::ReleaseBuffer failed after %u frames: hr = 0x%08x\n", nHr);
    return qint32(nFit * 4);
}

// Runs until ReadPacket() fails, or returns at once when the encoder cannot be set up.
void CAudioCapture::EncodeLoop()
{
    lame_global_flags *pLame = lame_init();
    if (!pLame)
        return;
    // The channel count is left at LAME's default of two, which is what ReadPacket() delivers.
    lame_set_in_samplerate(pLame, mnSampleRate);
    lame_set_brate(pLame, 128);
    if (lame_init_params(pLame) < 0) {
        std::fprintf(stderr, "audiosend: the MP3 encoder refuses %d Hz\n", mnSampleRate);
        lame_close(pLame);
        return;
    }

    std::vector<unsigned char> vGather(GatherBytes);
    std::vector<short> vBlock(BlockBytes / 2);
    // LAME's own bound for one call: 1.25 x samples + 7200 bytes.
    std::vector<unsigned char> vOut(BlockFrames * 5 / 4 + 7200);
    // nCarry counts the bytes read beyond the last block; they lie in vGather from offset
    // nPrevNeeded. With blocks of 4608 bytes and packets of 1920, three packets give 5760, so 1152
    // are carried from offset 4608 and the next pass needs 3456.
    int nCarry = 0;
    int nPrevNeeded = 0;
    for (;;) {
        int nGathered = 0;
        // Moved to the front of the block before the reads below overwrite vGather.
        if (nCarry != 0)
            std::memcpy(vBlock.data(), vGather.data() + nPrevNeeded, size_t(nCarry));
        const int nNeeded = BlockBytes - nCarry;
        bool bFailed = false;
        while (nGathered < nNeeded) {
            const qint32 nRead = ReadPacket(vGather.data() + nGathered, GatherBytes - nGathered);
            if (nRead < 0) {
                bFailed = true;
                break;
            }
            // With a carry the block has already begun with older sound, so the mark is left for
            // the check after the block is filled.
            if (mbSilentMark && nCarry == 0) {
                // Silence begins a fresh block: what came before it in this pass is dropped.
                mbSilentMark = false;
                // The two ranges may overlap, hence memmove.
                std::memmove(vGather.data(), vGather.data() + nGathered, size_t(nRead));
                nGathered = 0;
            }
            nGathered += nRead;
        }
        if (bFailed)
            break;
        std::memcpy(reinterpret_cast<unsigned char *>(vBlock.data()) + nCarry, vGather.data(), size_t(nNeeded));
        nCarry = nGathered - nNeeded;
        nPrevNeeded = nNeeded;
        // Silence arrived while a carry was in use: the block is completed, and the surplus is
        // dropped so that the next one starts empty.
        if (mbSilentMark) {
            nCarry = 0;
            mbSilentMark = false;
        }
        const int nBytes = lame_encode_buffer_interleaved(pLame, vBlock.data(), BlockFrames, vOut.data(),
                                                          int(vOut.size()));
        // LAME returns 0 while it is still collecting samples and a negative value on an error;
        // neither queues anything, and the loop goes on.
        if (nBytes > 0)
            queueChunk(QByteArray(reinterpret_cast<const char *>(vOut.data()), nBytes));
    }
    lame_close(pLame);
}
