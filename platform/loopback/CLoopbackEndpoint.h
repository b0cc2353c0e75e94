#ifndef CLOOPBACKENDPOINT_H
#define CLOOPBACKENDPOINT_H

#include <QString>
#include <QtGlobal>

// A sample format in the shape a PC's audio endpoints describe it.
struct CWaveFormat
{
    enum Tag : quint16 { FormatPcm = 1, FormatIeeeFloat = 3, FormatExtensible = 0xFFFE };
    enum SubFormat { SubFormatNone, SubFormatPcm, SubFormatIeeeFloat };

    quint16 wFormatTag = FormatPcm;
    quint16 nChannels = 2;
    quint32 nSamplesPerSec = 44100;
    quint32 nAvgBytesPerSec = 176400;
    quint16 nBlockAlign = 4;
    quint16 wBitsPerSample = 16;
    quint16 wValidBitsPerSample = 16;   // extensible formats only
    SubFormat eSubFormat = SubFormatNone; // extensible formats only

    bool isInt16Pcm() const;
};

// The loopback capture of the PC's default render endpoint: what the PC
// plays, as packets of frames. The calls mirror the platform's capture
// client; each returns 0 or a negative 32-bit error code.
//
//  GetMixFormat   the endpoint's own format (rate, channels, sample type)
//  Initialize     shared-mode loopback capture, delivered in the given format
//                 (16-bit integer PCM; only the sample type may differ from
//                 the mix format)
//  Start / Stop
//  GetNextPacketSize  frames in the next packet, 0 while none is ready
//  GetBuffer      the next packet: data, frame count, flags (FlagDiscontinuity,
//                 FlagSilent); a packet holds at most 10 ms
//  ReleaseBuffer  hands the packet back
class CLoopbackEndpoint
{
public:
    enum Flags : quint32 { FlagDiscontinuity = 1, FlagSilent = 2 };
    enum Error : qint32 { ErrorFailed = qint32(0x80004005), ErrorNotInitialized = qint32(0x88890001),
                          ErrorUnsupportedFormat = qint32(0x88890008), ErrorNotFound = qint32(0x80070002) };

    virtual ~CLoopbackEndpoint();

    virtual qint32 GetDevicePeriod(qint64 &nPeriod100ns) = 0;
    virtual qint32 GetMixFormat(CWaveFormat &oFormat) = 0;
    virtual qint32 Initialize(const CWaveFormat &oFormat) = 0;
    virtual qint32 Start() = 0;
    virtual qint32 Stop() = 0;
    virtual qint32 GetNextPacketSize(quint32 &nFrames) = 0;
    virtual qint32 GetBuffer(const uchar *&pData, quint32 &nFrames, quint32 &nFlags) = 0;
    virtual qint32 ReleaseBuffer(quint32 nFrames) = 0;

    // The default endpoint this installation captures from, chosen by
    // unit.ini [audio]:
    //   capture_source      "tone" (default) or "file"
    //   tone_frequency      Hz of the generated tone (default 440)
    //   capture_rate        mix rate of the tone endpoint (default 44100)
    //   capture_channels    its channel count (default 2)
    //   capture_mix_format  its sample type: "extensible-float" (default),
    //                       "float", "pcm16", "extensible-pcm" or "pcm24"
    //                       (a PC's shared mixer is float; the others show
    //                       how the capture refuses them)
    //   capture_file        the WAV file (16-bit PCM or 32-bit float) that the
    //                       file endpoint plays; after its end the endpoint
    //                       delivers silence, flagged silent
    // Returns null with the reason in strError when none can be opened.
    static CLoopbackEndpoint *openDefault(qint32 &nError, QString &strError);
};

#endif
