// MPEG audio framing and packing: any byte stream splits into frames that
// each are as long as their header says; packing them into RTP payloads
// keeps every byte, in order, inside the size limit.
#include "CMpaFrame.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    const QByteArray baStream = fuzzBytes(pData, nSize);
    const QList<QByteArray> lstFrames = CMpaFrameHeader::splitFrames(baStream);
    QByteArray baFrames;
    for (const QByteArray &baFrame : lstFrames) {
        CMpaFrameHeader oHeader;
        FUZZ_CHECK(CMpaFrameHeader::parse(baFrame, 0, oHeader));
        FUZZ_CHECK(oHeader.frameSize() == baFrame.size());
        FUZZ_CHECK(oHeader.durationUs() > 0);
        baFrames += baFrame;
    }
    QByteArray baPacked;
    for (const CMpaPacketizer::Payload &oPayload : CMpaPacketizer::pack(lstFrames)) {
        FUZZ_CHECK(oPayload.baData.size() <= CMpaPacketizer::MaxPacketSize - 12);
        quint16 nOffset = 0;
        FUZZ_CHECK(CMpaPayloadHeader::parse(oPayload.baData, nOffset));
        baPacked += oPayload.baData.mid(CMpaPayloadHeader::Size);
    }
    FUZZ_CHECK(baPacked == baFrames);
    quint16 nOffset = 0;
    CMpaPayloadHeader::parse(baStream, nOffset);
    return 0;
}
