#include "CMouseParser.h"

#include "CTagTableReader.h"

#include <QXmlStreamReader>

const QStringList CMouseParser::sXMLTags = {
    QStringLiteral("CMD"), QStringLiteral("T"), QStringLiteral("K"),
    QStringLiteral("X"),   QStringLiteral("Y"), QStringLiteral("N")};

QVector<CMouseParser::EventInfo> CMouseParser::sEventInfVector;

CMouseParser::CMouseParser(QObject *pParent)
    : QObject(pParent)
{
    sEventInfVector.clear();
}

CMouseParser::~CMouseParser() = default;

int CMouseParser::XmlToParse(const QString &strXml)
{
    // The size answer carries no N element: N keeps its previous value, as
    // every field does whose element is missing.
    QString *const apFields[] = {nullptr, &eventInfo.mcstrTYPE, &eventInfo.mcsKEYBOARDEVENT,
                                 &eventInfo.mcstrX, &eventInfo.mcstrY, &eventInfo.mcstrN};

    int nRead = 0;
    QXmlStreamReader oReader(strXml);
    vnIndex = 0;
    TagTableReader::read(oReader, sXMLTags, vnIndex, [&](int nIndex, const QString &strText) {
        *apFields[nIndex] = strText;
        nRead |= 1 << nIndex;
    });
    return nRead;
}
