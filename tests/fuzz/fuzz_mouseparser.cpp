// The pointer record reader (both ends of the pointer link): no crash, and
// the field bits it reports are the fields it set.
#include "CMouseParser.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    static CMouseParser s_oKept; // fields carry over between records, as in the server
    const QString strText = QString::fromUtf8(fuzzBytes(pData, nSize));
    CMouseParser oFresh;
    const int nBits = oFresh.XmlToParse(strText);
    FUZZ_CHECK((nBits & ~(CMouseParser::FieldType | CMouseParser::FieldKey | CMouseParser::FieldX
                          | CMouseParser::FieldY | CMouseParser::FieldName)) == 0);
    if (!(nBits & CMouseParser::FieldType))
        FUZZ_CHECK(oFresh.eventInfo.mcstrTYPE.isEmpty());
    if (!(nBits & CMouseParser::FieldX))
        FUZZ_CHECK(oFresh.eventInfo.mcstrX.isEmpty());
    FUZZ_CHECK(oFresh.eventInfo.mcstrCMD_ID.isEmpty());
    s_oKept.XmlToParse(strText);
    return 0;
}
