// The client's tag-table readers (register reply, command record from the
// control server, feature list) over any text: no crash, no hang, and the
// reader's record vectors do not grow behind its back.
#include "CFeatureParser.h"
#include "CNuvApiClientParser.h"
#include "CRegisterParser.h"
#include "CTagTableReader.h"
#include "FuzzSupport.h"

#include <QXmlStreamReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    const QString strText = QString::fromUtf8(fuzzBytes(pData, nSize));

    CRegisterParser oRegister;
    oRegister.xmlToParse(strText);
    CRegisterParser::sRegInfVector.clear(); // one entry a call, by design

    CNuvApiClientParser oCommand;
    oCommand.xmlToParse(strText);
    oCommand.xmlToParse(strText); // fields kept from the last record: no harm either
    FUZZ_CHECK(CNuvApiClientParser::sCmdInfVector.isEmpty());

    CFeatureParser oFeatures;
    oFeatures.xmlToParse(strText);

    // The reading rule itself, over a table with repeated names.
    QXmlStreamReader oReader(strText);
    const QStringList lstTags = {QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")};
    int nPos = 0;
    int nStored = 0;
    TagTableReader::read(oReader, lstTags, nPos, [&](int nIndex, const QString &) {
        FUZZ_CHECK(nIndex >= 1 && nIndex < lstTags.size());
        ++nStored;
    });
    FUZZ_CHECK(nStored <= lstTags.size() - 1);
    return 0;
}
