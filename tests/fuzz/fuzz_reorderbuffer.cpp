// The receiver's reorder buffer under any sequence of arrivals and time
// steps (three bytes an operation): it keeps one packet per number, hands
// out only packets it took, each once, and never one from before the
// number it expects.
#include "CRtpReorderBuffer.h"
#include "FuzzSupport.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    CRtpReorderBuffer oBuffer(100000);
    QSet<quint16> setHeld;
    qint64 nNow = 0;
    bool bDelivered = false;
    quint16 nNext = 0; // the number after the last one delivered
    for (size_t i = 0; i + 3 <= nSize; i += 3) {
        const quint16 nValue = quint16(pData[i + 1] << 8 | pData[i + 2]);
        switch (pData[i] % 4) {
        case 0:
        case 1: {
            CRtpPacket oPacket;
            oPacket.mnSequence = nValue;
            const bool bKept = oBuffer.store(oPacket, nNow);
            if (bKept)
                FUZZ_CHECK(!setHeld.contains(nValue));
            if (bKept)
                setHeld.insert(nValue);
            break;
        }
        case 2:
            nNow += nValue * 10; // up to 655 ms
            break;
        default: {
            CRtpPacket oPacket;
            while (oBuffer.takeNext(nNow, oPacket)) {
                FUZZ_CHECK(setHeld.remove(oPacket.mnSequence));
                if (bDelivered)
                    FUZZ_CHECK(quint16(oPacket.mnSequence - nNext) < 0x8000);
                bDelivered = true;
                nNext = quint16(oPacket.mnSequence + 1);
            }
            FUZZ_CHECK(oBuffer.usUntilRelease(nNow) != 0 || oBuffer.isEmpty());
            break;
        }
        }
        FUZZ_CHECK(oBuffer.isEmpty() == setHeld.isEmpty());
    }
    return 0;
}
