// RTP data packets: any datagram parses or is refused without reading past
// it; what parses writes back to a packet that reads the same.
#include "CRtpPacket.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    CRtpPacket oPacket;
    if (!oPacket.parse(fuzzBytes(pData, nSize)))
        return 0;
    FUZZ_CHECK(oPacket.mlstCsrc.size() <= 15);
    FUZZ_CHECK(oPacket.mbaPayload.size() <= int(nSize) - CRtpPacket::HeaderSize);
    CRtpPacket oBack;
    FUZZ_CHECK(oBack.parse(oPacket.serialize()));
    FUZZ_CHECK(oBack == oPacket);
    return 0;
}
