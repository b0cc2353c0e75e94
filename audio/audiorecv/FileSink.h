#ifndef FILESINK_H
#define FILESINK_H

#include "MPEG1or2AudioRTPSource.h"

#include <QByteArray>

#include <ao/ao.h>
#include <mpg123.h>

#include <cstdio>

// The receiver's decoding sink: every frame from the source is fed to an
// MPEG audio decoder (libmpg123 in feed mode) and the decoded PCM is played
// on the audio output (libao), opened anew whenever the decoder reports a
// new output format. The output file given at creation ("stdout") is only
// flushed after each frame, never written; when that flush fails the sink
// stops and runs its after-playing function.
//
// The output is the system's default libao driver, or the one unit.ini
// [audio]/output_driver names ("null", "wav", "raw", "alsa", ...); a file
// driver writes to [audio]/output_file.
class FileSink
{
public:
    typedef void(afterPlayingFunc)(void *pClientData);

    static FileSink *createNew(const char *pszFileName, unsigned nBufferSize, unsigned char bOneFilePerFrame);
    ~FileSink();

    bool startPlaying(MPEG1or2AudioRTPSource *pSource, afterPlayingFunc *pAfter, void *pClientData);
    void stopPlaying();

    static void afterGettingFrame(void *pClientData, unsigned nFrameSize, unsigned nNumTruncatedBytes,
                                  timeval oPresentationTime, unsigned nDurationInMicroseconds,
                                  unsigned char nRtpPayload);

private:
    FileSink(FILE *pOut, unsigned nBufferSize);

    bool continuePlaying();
    void afterGettingFrame(unsigned nFrameSize, unsigned nNumTruncatedBytes, timeval oPresentationTime,
                           unsigned char nRtpPayload);
    void addData(const unsigned char *pData, unsigned nDataSize, timeval oPresentationTime);
    void MPG123Conversion(const unsigned char *pData, unsigned nDataSize);
    void openOutput(const ao_sample_format &oFormat);
    static void onSourceClosure(void *pClientData);

    FILE *fOutFid;
    unsigned char *fBuffer;
    unsigned fBufferSize;
    unsigned char frtpPayloadType = 14;
    mpg123_handle *mh = nullptr;
    ao_device *dev = nullptr;

    MPEG1or2AudioRTPSource *mpSource = nullptr;
    afterPlayingFunc *mpAfter = nullptr;
    void *mpAfterData = nullptr;
};

#endif
