// Cutting a connection's input into records, whole and in pieces of the
// size the input's first byte gives: the pending bytes stay bounded and are
// always the input's tail, and every record handed out can be parsed.
#include "FuzzSupport.h"
#include "cparser.h"

static void recordsOf(const QList<QByteArray> &lstPieces, QByteArray &baLeft)
{
    CCommandRecord::Input oInput;
    QString strRecord;
    for (QByteArray baPiece : lstPieces) {
        // As the server reads: the text of one read ends at its first NUL.
        const int nNul = baPiece.indexOf('\0');
        if (nNul >= 0)
            baPiece.truncate(nNul);
        oInput.append(baPiece);
        CCommandRecord::TakeResult eResult;
        while ((eResult = oInput.take(strRecord)) != CCommandRecord::NoRecord) {
            if (eResult == CCommandRecord::Record) {
                FUZZ_CHECK(!strRecord.isEmpty());
                CCommandParser::parse(strRecord);
            }
        }
        FUZZ_CHECK(oInput.bytes().size() <= CCommandRecord::MaxPendingBytes + baPiece.size());
    }
    baLeft = oInput.bytes();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    if (nSize < 1)
        return 0;
    const int nSplit = 1 + pData[0] % 16;
    const QByteArray baIn = fuzzBytes(pData + 1, nSize - 1);
    QList<QByteArray> lstPieces;
    for (int n = 0; n < baIn.size(); n += nSplit)
        lstPieces << baIn.mid(n, nSplit);
    QByteArray baLeftWhole, baLeftPieces;
    recordsOf({baIn}, baLeftWhole);
    recordsOf(lstPieces, baLeftPieces);
    FUZZ_CHECK(baLeftWhole.size() <= baIn.size());
    if (!baIn.contains('\0')) {
        FUZZ_CHECK(baIn.endsWith(baLeftWhole));
        FUZZ_CHECK(baIn.endsWith(baLeftPieces));
    }
    return 0;
}
