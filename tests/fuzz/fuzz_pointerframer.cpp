// The pointer server's framer over any byte stream in pieces: records are
// whole "<CMD ... </CMD>", nothing is handed out twice or made up, and the
// buffer stays bounded.
#include "CPointerFramer.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize < 1)
        return 0;
    const int nSplit = 1 + pData[0] % 32;
    const QByteArray baIn = fuzzBytes(pData + 1, nSize - 1);
    CPointerFramer oFramer;
    qint64 nOut = 0;
    for (int n = 0; n < baIn.size(); n += nSplit) {
        const QByteArray baPiece = baIn.mid(n, nSplit);
        oFramer.append(baPiece);
        CPointerFramer::Kind eKind;
        QByteArray baOut;
        while (oFramer.next(eKind, baOut)) {
            FUZZ_CHECK(!baOut.isEmpty());
            FUZZ_CHECK(baIn.contains(baOut));
            if (eKind == CPointerFramer::Record)
                FUZZ_CHECK(baOut.startsWith("<CMD") && baOut.endsWith("</CMD>"));
            nOut += baOut.size();
        }
        if (oFramer.hasPending())
            FUZZ_CHECK(oFramer.takePending().size() <= CPointerFramer::snMaxRecordBytes + baPiece.size());
    }
    FUZZ_CHECK(nOut <= baIn.size());
    return 0;
}
