/*
 * Turns elapsed time into a count of frames due and serves them as 16-bit packets, whatever sample
 * type the mix format names. Initialize must succeed before Start, and then a reader repeats
 * GetNextPacketSize, GetBuffer and ReleaseBuffer. The first compares the clock with mnDelivered,
 * the second has the subclass's produce() fill the shared packet buffer, and the third advances
 * mnDelivered. The tone computes its samples from a running frame number; the WAV endpoint needs a
 * successful open() first and then reads on through the file's data chunk.
 */
#include "CPacedEndpoint.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

CPacedEndpoint::CPacedEndpoint(const CWaveFormat &oMix)
    : moMix(oMix)
{
}

// 44100 Hz gives 441 frames and 22050 Hz gives 220, the half frame being dropped. The minimum of 1
// keeps rates below 100 Hz from yielding empty packets.
quint32 CPacedEndpoint::packetFrames() const
{
    return qMax<quint32>(1, moMix.nSamplesPerSec / 100);
}

qint32 CPacedEndpoint::GetDevicePeriod(qint64 &nPeriod100ns)
{
    nPeriod100ns = 100000; // 10 ms
    return 0;
}

qint32 CPacedEndpoint::GetMixFormat(CWaveFormat &oFormat)
{
    oFormat = moMix;
    return 0;
}

// The block alignment must be exactly two bytes per channel, since GetBuffer packs the samples
// without gaps.
qint32 CPacedEndpoint::Initialize(const CWaveFormat &oFormat)
{
    // Loopback capture changes only the sample type; rate and channels are
    // the endpoint's own.
    if (!oFormat.isInt16Pcm() || oFormat.nChannels != moMix.nChannels
        || oFormat.nSamplesPerSec != moMix.nSamplesPerSec || oFormat.nBlockAlign != moMix.nChannels * 2)
        return ErrorUnsupportedFormat;
    mbInitialized = true;
    return 0;
}

// Clock and delivered count restart together because their difference decides what is due. The
// subclass keeps its own position, so sound resumes where it was after a Stop.
qint32 CPacedEndpoint::Start()
{
    if (!mbInitialized)
        return ErrorNotInitialized;
    mbStarted = true;
    mnDelivered = 0;
    moClock.start();
    return 0;
}

qint32 CPacedEndpoint::Stop()
{
    mbStarted = false;
    return 0;
}

qint32 CPacedEndpoint::GetNextPacketSize(quint32 &nFrames)
{
    if (!mbStarted)
        return ErrorNotInitialized;
    const quint64 nRate = moMix.nSamplesPerSec;
    // Ten milliseconds at 44100 Hz is 10000 us * 44100 / 1000000 = 441 frames. Going to
    // microseconds before multiplying keeps the product within 64 bits for years instead of days.
    const quint64 nDue = quint64(moClock.nsecsElapsed()) / 1000 * nRate / 1000000;
    const quint32 nPacket = packetFrames();
    // At 44100 Hz this takes a lag of more than 44541 frames. With 50000 due and none delivered,
    // the count jumps to 5900, leaving exactly one second waiting.
    if (nDue > mnDelivered + nRate + nPacket) {
        // More than the endpoint's one-second buffer is waiting: the oldest is gone.
        mnDelivered = nDue - nRate;
        mbLostSound = true;
    }
    // Only whole packets are offered: at 44100 Hz, 440 waiting frames still report 0.
    nFrames = nDue >= mnDelivered + nPacket ? nPacket : 0;
    return 0;
}

// Does not check that a packet is due, so ask GetNextPacketSize first. Each call produces new
// sound, and pData points into mbaPacket, which the next call overwrites.
qint32 CPacedEndpoint::GetBuffer(const uchar *&pData, quint32 &nFrames, quint32 &nFlags)
{
    if (!mbStarted)
        return ErrorNotInitialized;
    nFrames = packetFrames();
    nFlags = 0;
    mbaPacket.resize(int(nFrames * moMix.nChannels * 2));
    produce(reinterpret_cast<qint16 *>(mbaPacket.data()), nFrames, nFlags);
    // Added after produce() so that it can stand beside FlagSilent, and cleared so that one loss
    // marks one packet.
    if (mbLostSound) {
        nFlags |= FlagDiscontinuity;
        mbLostSound = false;
    }
    pData = reinterpret_cast<const uchar *>(mbaPacket.constData());
    return 0;
}

// The count moves here and not in GetBuffer, so a packet stays due until it is released.
qint32 CPacedEndpoint::ReleaseBuffer(quint32 nFrames)
{
    mnDelivered += nFrames;
    return 0;
}

// ------------------------------------------------------------ tone

CToneEndpoint::CToneEndpoint(const CWaveFormat &oMix, double dFrequency)
    : CPacedEndpoint(oMix)
    , mdFrequency(dFrequency)
{
}

void CToneEndpoint::produce(qint16 *pOut, quint32 nFrames, quint32 &nFlags)
{
    // Phase advance per frame in radians, about 0.0627 for 440 Hz at 44100 Hz. mnFrame runs on
    // across packets, which keeps the wave free of jumps at their borders.
    const double dStep = 2.0 * M_PI * mdFrequency / moMix.nSamplesPerSec;
    for (quint32 i = 0; i < nFrames; ++i, ++mnFrame) {
        const qint16 nValue = qint16(std::lround(16383.0 * std::sin(dStep * double(mnFrame))));
        for (int c = 0; c < moMix.nChannels; ++c)
            *pOut++ = nValue;
    }
    if (mdFrequency <= 0)
        nFlags |= FlagSilent;
}

// ------------------------------------------------------------ WAV file

CWavFileEndpoint::CWavFileEndpoint()
    : CPacedEndpoint(CWaveFormat())
{
}

// On success the file stands at the first sample byte and moMix describes the float mix, so call
// this before the format is asked for or Initialize is called.
bool CWavFileEndpoint::open(const QString &strPath, QString &strError)
{
    moFile.setFileName(strPath);
    if (strPath.isEmpty() || !moFile.open(QIODevice::ReadOnly)) {
        strError = QStringLiteral("cannot read the capture file \"%1\"").arg(strPath);
        return false;
    }
    const QByteArray baRiff = moFile.read(12);
    if (baRiff.size() != 12 || !baRiff.startsWith("RIFF") || baRiff.mid(8, 4) != "WAVE") {
        strError = QStringLiteral("\"%1\" is not a WAV file").arg(strPath);
        return false;
    }
    bool bHaveFormat = false;
    while (!moFile.atEnd()) {
        const QByteArray baChunk = moFile.read(8);
        if (baChunk.size() != 8)
            break;
        const quint32 nSize = qFromLittleEndian<quint32>(baChunk.constData() + 4);
        if (baChunk.startsWith("fmt ")) {
            // The read is capped at 64 bytes whatever length the chunk claims; the fields used
            // below lie within the first 26.
            const QByteArray baFmt = moFile.read(qMin<qint64>(nSize, 64));
            if (baFmt.size() < 16)
                break;
            const uchar *p = reinterpret_cast<const uchar *>(baFmt.constData());
            moMix.wFormatTag = qFromLittleEndian<quint16>(p);
            moMix.nChannels = qFromLittleEndian<quint16>(p + 2);
            moMix.nSamplesPerSec = qFromLittleEndian<quint32>(p + 4);
            moMix.nAvgBytesPerSec = qFromLittleEndian<quint32>(p + 8);
            moMix.nBlockAlign = qFromLittleEndian<quint16>(p + 12);
            moMix.wBitsPerSample = qFromLittleEndian<quint16>(p + 14);
            moMix.wValidBitsPerSample = moMix.wBitsPerSample;
            quint16 nKind = moMix.wFormatTag;
            // A shorter extensible chunk has no readable sub-format; nKind then keeps the
            // extensible tag and the file is refused below.
            if (moMix.wFormatTag == CWaveFormat::FormatExtensible && baFmt.size() >= 26) {
                moMix.wValidBitsPerSample = qFromLittleEndian<quint16>(p + 18);
                nKind = qFromLittleEndian<quint16>(p + 24); // first bytes of the sub-format GUID
                moMix.eSubFormat = nKind == CWaveFormat::FormatIeeeFloat ? CWaveFormat::SubFormatIeeeFloat
                                                                         : CWaveFormat::SubFormatPcm;
            }
            // Must be settled before moMix is overwritten with the mixer's format: afterwards
            // mbFloat alone remembers how the file's samples are stored.
            mbFloat = nKind == CWaveFormat::FormatIeeeFloat && moMix.wBitsPerSample == 32;
            const bool bPcm16 = nKind == CWaveFormat::FormatPcm && moMix.wBitsPerSample == 16;
            if ((!mbFloat && !bPcm16) || moMix.nChannels == 0 || moMix.nSamplesPerSec == 0) {
                strError = QStringLiteral("\"%1\" holds neither 16-bit PCM nor 32-bit float samples").arg(strPath);
                return false;
            }
            // What the file holds is the program's sound; the endpoint mixes
            // it like a PC's shared mixer, whose format is 32-bit float at
            // the sound's rate and channels whatever the program played.
            moMix.wFormatTag = CWaveFormat::FormatExtensible;
            moMix.eSubFormat = CWaveFormat::SubFormatIeeeFloat;
            moMix.wBitsPerSample = 32;
            moMix.wValidBitsPerSample = 32;
            moMix.nBlockAlign = quint16(moMix.nChannels * 4);
            moMix.nAvgBytesPerSec = moMix.nBlockAlign * moMix.nSamplesPerSec;
            // Goes back to the start of the chunk body, then past its full length and the pad byte
            // that follows an odd length. For a 100-byte chunk, 64 are read and 36 more skipped.
            moFile.seek(moFile.pos() - baFmt.size() + nSize + (nSize & 1));
            bHaveFormat = true;
        } else if (baChunk.startsWith("data")) {
            if (!bHaveFormat)
                break;
            // Limits playback to this chunk, so chunks stored after it are not played as sound.
            mnDataLeft = nSize;
            return true;
        } else {
            moFile.seek(moFile.pos() + nSize + (nSize & 1));
        }
    }
    strError = QStringLiteral("\"%1\" has no sound data").arg(strPath);
    return false;
}

void CWavFileEndpoint::produce(qint16 *pOut, quint32 nFrames, quint32 &nFlags)
{
    const int nSamples = int(nFrames) * moMix.nChannels;
    const int nInBytes = nSamples * (mbFloat ? 4 : 2);
    QByteArray baIn;
    if (mnDataLeft > 0) {
        baIn = moFile.read(qMin<qint64>(nInBytes, mnDataLeft));
        mnDataLeft -= baIn.size();
    }
    // Whole samples only; the bytes of a sample cut off at the end are dropped.
    const int nGot = baIn.size() / (mbFloat ? 4 : 2);
    const char *p = baIn.constData();
    for (int i = 0; i < nGot; ++i) {
        if (mbFloat) {
            float f;
            // The bits are assembled as a little-endian integer and then copied into the float,
            // which works on either byte order and avoids an unaligned access.
            const quint32 nBits = qFromLittleEndian<quint32>(p + 4 * i);
            std::memcpy(&f, &nBits, 4);
            // Clamping comes before the narrowing, which would otherwise wrap: 1.5 becomes 49151
            // and is held at 32767.
            pOut[i] = qint16(qBound(-32768L, std::lround(double(f) * 32767.0), 32767L));
        } else {
            pOut[i] = qFromLittleEndian<qint16>(p + 2 * i);
        }
    }
    for (int i = nGot; i < nSamples; ++i)
        pOut[i] = 0;
    // A last packet that is only partly filled is padded with zeros but not flagged, because it
    // still carries sound.
    if (nGot == 0)
        nFlags |= FlagSilent;
}
