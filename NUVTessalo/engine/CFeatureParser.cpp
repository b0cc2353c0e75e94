/*
 * Turns feature-list XML into integer records held in one static vector that all parsers share.
 * xmlToParse scans for FeatureList elements and hands the reader to ParseXml, which appends one
 * record per call. Constructing a parser empties the vector, so copy earlier results first.
 */
#include "CFeatureParser.h"

#include "CTagTableReader.h"

#include <QXmlStreamReader>

const QStringList CFeatureParser::sXMLTags = {
    QStringLiteral("rss"), QStringLiteral("FeatureList"),
    QStringLiteral("RC"),  QStringLiteral("IP"), QStringLiteral("DC"), QStringLiteral("UC"),
    QStringLiteral("SS"),  QStringLiteral("CM"), QStringLiteral("CO"), QStringLiteral("WB"),
    QStringLiteral("GV"),  QStringLiteral("SA"), QStringLiteral("CH"), QStringLiteral("CP"),
    QStringLiteral("ND"),  QStringLiteral("SK"), QStringLiteral("LY"), QStringLiteral("BR"),
    QStringLiteral("TP"),  QStringLiteral("CL"), QStringLiteral("WE"), QStringLiteral("GM"),
    QStringLiteral("FT"),  QStringLiteral("CHT")};

QVector<CFeatureParser::FeatureInformation> CFeatureParser::sFeatInfVector;

CFeatureParser::CFeatureParser(QObject *pParent)
    : QObject(pParent)
{
    sFeatInfVector.clear();
}

CFeatureParser::~CFeatureParser() = default;

void CFeatureParser::xmlToParse(const QString &strXml)
{
    QXmlStreamReader oReader(strXml);
    // Malformed XML ends the loop without a report; records appended before the error stay.
    while (!oReader.atEnd() && !oReader.hasError()) {
        oReader.readNext();
        if (oReader.isStartElement() && oReader.name() == sXMLTags.at(1))
            ParseXml(oReader);
    }
}

void CFeatureParser::ParseXml(QXmlStreamReader &oReader)
{
    FeatureInformation oInfo;
    // Slots run parallel to sXMLTags, so a change of order there must be repeated here; the two
    // nulls cover "rss" and "FeatureList", which have no field.
    int *const apFields[] = {nullptr, nullptr, &oInfo.RC, &oInfo.IP, &oInfo.DC, &oInfo.UC,
                             &oInfo.SS, &oInfo.CM, &oInfo.CO, &oInfo.WB, &oInfo.GV, &oInfo.SA,
                             &oInfo.CH, &oInfo.CP, &oInfo.ND, &oInfo.SK, &oInfo.LY, &oInfo.BR,
                             &oInfo.TP, &oInfo.CL, &oInfo.WE, &oInfo.GM, &oInfo.FT, &oInfo.CHT};
    mnIndex = 2;
    TagTableReader::read(oReader, sXMLTags, mnIndex, [&](int nIndex, const QString &strText) {
        // Index 3 with text " 7 " sets IP to 7; text that is no integer stores 0.
        if (apFields[nIndex])
            *apFields[nIndex] = strText.trimmed().toInt();
    });
    sFeatInfVector.append(oInfo);
}
