/*
 * Reads MPEG audio frame headers, cuts a byte stream into frames and packs those frames into RTP
 * payloads. parse() decodes the header fields from which frameSize() and durationUs() are
 * computed, and splitFrames() uses that size to step from frame to frame. CMpaPacketizer collects
 * small frames in moCurrent and moves it to mlstReady when full, while oversized frames go there
 * directly as fragments. After the last frame flush() must be called, or a partly filled payload
 * stays behind.
 */
#include "CMpaFrame.h"

namespace {

// kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index]
const int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

const int kRates[3] = {44100, 48000, 32000};

} // namespace

// All checks come before the first assignment, so a refused header leaves the fields as they were.
// The bytes FF FB 90 00 give MPEG-1 Layer III, 128 kbit/s, 44100 Hz and two channels.
bool CMpaFrameHeader::parse(const uchar *p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int nVersionBits = (p[1] >> 3) & 3;
    const int nLayerBits = (p[1] >> 1) & 3;
    const int nBitrateIndex = p[2] >> 4;
    const int nRateIndex = (p[2] >> 2) & 3;
    if (nVersionBits == 1 || nLayerBits == 0 || nBitrateIndex == 0 || nBitrateIndex == 15 || nRateIndex == 3)
        return false;
    mnVersion = nVersionBits == 3 ? 1 : (nVersionBits == 2 ? 2 : 25);
    mnLayer = 4 - nLayerBits;
    mnBitrate = kBitrates[mnVersion == 1 ? 0 : 1][mnLayer - 1][nBitrateIndex];
    // The table holds the MPEG-1 rates; MPEG-2 runs at half and MPEG-2.5 at a quarter, so 44100
    // becomes 22050 or 11025.
    mnSampleRate = kRates[nRateIndex] / (mnVersion == 1 ? 1 : (mnVersion == 2 ? 2 : 4));
    mbPadding = (p[2] & 0x02) != 0;
    mnChannels = (p[3] >> 6) == 3 ? 1 : 2;
    return true;
}

bool CMpaFrameHeader::parse(const QByteArray &ba, int nOffset, CMpaFrameHeader &header)
{
    if (nOffset < 0 || nOffset + 4 > ba.size())
        return false;
    return header.parse(reinterpret_cast<const uchar *>(ba.constData()) + nOffset);
}

int CMpaFrameHeader::frameSize() const
{
    if (mnSampleRate <= 0)
        return 0;
    if (mnLayer == 1)
        return (12 * mnBitrate * 1000 / mnSampleRate + (mbPadding ? 1 : 0)) * 4;
    const int nFactor = (mnLayer == 3 && mnVersion != 1) ? 72 : 144;
    return nFactor * mnBitrate * 1000 / mnSampleRate + (mbPadding ? 1 : 0);
}

int CMpaFrameHeader::samplesPerFrame() const
{
    if (mnLayer == 1)
        return 384;
    if (mnLayer == 3 && mnVersion != 1)
        return 576;
    return 1152;
}

qint64 CMpaFrameHeader::durationUs() const
{
    return mnSampleRate > 0 ? qint64(samplesPerFrame()) * 1000000 / mnSampleRate : 0;
}

QList<QByteArray> CMpaFrameHeader::splitFrames(const QByteArray &baStream)
{
    QList<QByteArray> lstFrames;
    int nOffset = 0;
    CMpaFrameHeader oHeader;
    while (nOffset + 4 <= baStream.size()) {
        if (!parse(baStream, nOffset, oHeader)) {
            ++nOffset;
            continue;
        }
        const int nSize = oHeader.frameSize();
        // The lower limit guarantees that the walk moves forward. A frame reaching past the end
        // stops it: 1000 bytes of 417-byte frames yield two.
        if (nSize < 4 || nOffset + nSize > baStream.size())
            break;
        lstFrames.append(baStream.mid(nOffset, nSize));
        nOffset += nSize;
    }
    return lstFrames;
}

QByteArray CMpaPayloadHeader::make(quint16 nFragmentOffset)
{
    QByteArray ba(Size, '\0');
    // High byte first, as network order requires: offset 300 is stored as 1, 44.
    ba[2] = char(nFragmentOffset >> 8);
    ba[3] = char(nFragmentOffset & 0xFF);
    return ba;
}

bool CMpaPayloadHeader::parse(const QByteArray &baPayload, quint16 &nFragmentOffset)
{
    if (baPayload.size() < Size)
        return false;
    nFragmentOffset = quint16((uchar(baPayload.at(2)) << 8) | uchar(baPayload.at(3)));
    return true;
}

// With the default 12-byte RTP header this is 1448 - 12 - 4 = 1432.
int CMpaPacketizer::maxFrameBytes(int nHeaderBytes)
{
    return MaxPacketSize - nHeaderBytes - CMpaPayloadHeader::Size;
}

CMpaPacketizer::CMpaPacketizer(int nHeaderBytes)
    : mnRoom(maxFrameBytes(nHeaderBytes))
    , mnPreferred(PreferredPacketSize - nHeaderBytes - CMpaPayloadHeader::Size)
{
}

void CMpaPacketizer::flush()
{
    if (moCurrent.nFrames > 0)
        mlstReady.append(moCurrent);
    moCurrent = Payload();
}

void CMpaPacketizer::addFrame(const QByteArray &baFrame, qint64 nTimeUs, qint64 nDurationUs)
{
    const int nIndex = mnFrameIndex++;
    if (baFrame.size() > mnRoom) {
        // Earlier frames must become ready before the fragments, or payloads would leave out of
        // order.
        flush();
        for (int nOffset = 0; nOffset < baFrame.size(); nOffset += mnRoom) {
            Payload oFragment;
            // With room for 1432 bytes, a 3000-byte frame is cut at offsets 0, 1432 and 2864. The
            // field has 16 bits, so larger offsets are held at 65535.
            oFragment.baData = CMpaPayloadHeader::make(quint16(qMin(nOffset, 0xFFFF))) + baFrame.mid(nOffset, mnRoom);
            oFragment.nTimeUs = nTimeUs;
            // The last fragment alone carries the play time and the first alone counts the frame,
            // so totals over the payloads stay right.
            oFragment.nDurationUs = nOffset + mnRoom >= baFrame.size() ? nDurationUs : 0;
            oFragment.nFirstFrame = nIndex;
            oFragment.nFrames = nOffset == 0 ? 1 : 0;
            mlstReady.append(oFragment);
        }
        return;
    }
    const int nUsed = moCurrent.baData.size() - CMpaPayloadHeader::Size;
    // The frame count is tested first because nUsed is -4 while moCurrent is empty.
    if (moCurrent.nFrames > 0 && nUsed + baFrame.size() > mnRoom)
        flush();
    if (moCurrent.nFrames == 0) {
        moCurrent.baData = CMpaPayloadHeader::make(0);
        moCurrent.nTimeUs = nTimeUs;
        moCurrent.nFirstFrame = nIndex;
    }
    moCurrent.baData.append(baFrame);
    moCurrent.nDurationUs += nDurationUs;
    ++moCurrent.nFrames;
    // With the default header the preferred size is 984 frame bytes, so 417-byte frames leave in
    // threes, at 1251.
    if (moCurrent.baData.size() - CMpaPayloadHeader::Size >= mnPreferred)
        flush();
}

QList<CMpaPacketizer::Payload> CMpaPacketizer::pack(const QList<QByteArray> &lstFrames, int nHeaderBytes)
{
    CMpaPacketizer oPacketizer(nHeaderBytes);
    for (const QByteArray &baFrame : lstFrames)
        oPacketizer.addFrame(baFrame);
    oPacketizer.flush();
    return oPacketizer.mlstReady;
}
