// RTCP compounds: any datagram parses or is refused; what parses writes
// back to a compound that reads and writes the same.
#include "CRtcpPacket.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    CRtcpCompound oCompound;
    if (!oCompound.parse(fuzzBytes(pData, nSize)))
        return 0;
    FUZZ_CHECK(oCompound.mlstBlocks.size() <= 31);
    const QByteArray baWritten = oCompound.serialize();
    CRtcpCompound oBack;
    FUZZ_CHECK(oBack.parse(baWritten));
    FUZZ_CHECK(oBack.serialize() == baWritten);
    return 0;
}
