// The control server's command record: parse any text; the log form never
// holds what parse read as the password; what the writer makes of the
// fields read back the same.
#include "CCommandRecord.h"
#include "FuzzSupport.h"
#include "cparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    // The server reads its connections as Latin-1.
    const QString strText = QString::fromLatin1(fuzzBytes(pData, nSize));
    const CCommandParser::CmdInformation oInfo = CCommandParser::parse(strText);
    // The direct reading of the one-line form agrees with the XML reader.
    CCommandRecord oDirect;
    QList<QPair<int, int>> lstDirect;
    if (CCommandRecord::parseOneLine(strText, oDirect, &lstDirect)) {
        CCommandRecord oRead;
        QList<QPair<int, int>> lstRead;
        CCommandRecord::parseWithReader(strText, oRead, CCommandRecord::ChildEndsRecord, &lstRead);
        FUZZ_CHECK(oDirect == oRead);
        FUZZ_CHECK(lstDirect == lstRead);
    }

    const QString strLogged = CCommandParser::WithoutPassword(strText);
    FUZZ_CHECK(CCommandParser::parse(strLogged).mcstrPwd.isEmpty());
    if (oInfo.mcstrPwd.size() >= 4 && !strText.contains(oInfo.mcstrPwd))
        FUZZ_CHECK(!strLogged.contains(oInfo.mcstrPwd)); // spelled with references: must not appear spelled out

    CCommandParser::CmdInformation oCopy = oInfo;
    const QString strWritten = CCommandParser::CreateRecord(
        oCopy.mcstrUN, oCopy.mcstrPwd, oCopy.mcstrCmd, oCopy.mcstrP1, oCopy.mcstrP2, oCopy.mcstrP3, oCopy.mcstrP4,
        oCopy.mcstrP5, oCopy.mcstrP6, oCopy.mcstrP7, oCopy.mcstrP8, oCopy.mcstrP9, oCopy.mcstrP10);
    FUZZ_CHECK(!strWritten.isEmpty()); // text read from XML can always be written again
    FUZZ_CHECK(strWritten.count(QLatin1String("/P>")) == 1);
    CCommandParser::CmdInformation oBack = CCommandParser::parse(strWritten);
    for (int i = 1; i <= 13; ++i)
        FUZZ_CHECK(*oBack.field(i) == *oCopy.field(i));
    return 0;
}
