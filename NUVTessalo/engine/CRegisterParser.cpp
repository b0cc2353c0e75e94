#include "CRegisterParser.h"

#include "CTagTableReader.h"

#include <QXmlStreamReader>

const QStringList CRegisterParser::sXMLTags = {
    QStringLiteral("Register"), QStringLiteral("UN"), QStringLiteral("Pwd"), QStringLiteral("Rcode"),
    QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4")};

QVector<CRegisterParser::RegInformation> CRegisterParser::sRegInfVector;

CRegisterParser::CRegisterParser(QObject *pParent)
    : QObject(pParent)
{
    sRegInfVector.clear();
}

CRegisterParser::~CRegisterParser() = default;

void CRegisterParser::xmlToParse(const QString &strXml)
{
    RegInformation oInfo;
    QString *const apFields[] = {nullptr, &oInfo.UN, &oInfo.Pwd, &oInfo.Rcode,
                                 &oInfo.P1, &oInfo.P2, &oInfo.P3, &oInfo.P4};

    QXmlStreamReader oReader(strXml);
    mnIndex = 0;
    TagTableReader::read(oReader, sXMLTags, mnIndex, [&](int nIndex, const QString &strText) {
        *apFields[nIndex] = strText;
    });
    sRegInfVector.append(oInfo);
}
