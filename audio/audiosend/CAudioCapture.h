#ifndef CAUDIOCAPTURE_H
#define CAUDIOCAPTURE_H

#include <QtGlobal>

class CLoopbackEndpoint;

// Captures what the PC plays from its default render endpoint in shared-mode
// loopback, as 16-bit integer PCM at the endpoint's own mix rate, and turns
// it into MP3 chunks for the streaming thread (EncodeLoop). Main thread only.
class CAudioCapture
{
public:
    CAudioCapture();
    // Captures from pEndpoint (taken over) instead of the installation's
    // default endpoint.
    explicit CAudioCapture(CLoopbackEndpoint *pEndpoint);
    ~CAudioCapture();

    qint32 GetDefaultDevice(CLoopbackEndpoint **ppDevice);
    bool StartCapture();
    // Copies the next packet to pDestination as stereo 16-bit frames; returns
    // the bytes copied or, after a failure, the negative error code.
    qint32 ReadPacket(void *pDestination, int nRoom);
    void EncodeLoop();

    int sampleRate() const { return mnSampleRate; }

    // The PCM block handed to the encoder: 8192 frames, two channels, 16 bits.
    enum { BlockBytes = 32768, BlockFrames = 8192, GatherBytes = 40960 };

private:
    void releaseAll();

    int mnSampleRate = 44100;
    CLoopbackEndpoint *mpDevice = nullptr;
    CLoopbackEndpoint *mpGiven = nullptr;
    int mnBytesPerFrame = 0;         // of the endpoint: channels x 2
    int mnChannels = 0;
    quint32 mnFramesCaptured = 0;
    bool mbDiscontinuitySeen = false;
    bool mbSilentMark = false;
};

#endif
