/*
 * Collects parsed Register answers in one list shared by all readers, so creating a reader
 * discards earlier results.
 */
#include "CRegisterParser.h"

QVector<CRegisterParser::RegInformation> CRegisterParser::sRegInfVector;

CRegisterParser::CRegisterParser(QObject *pParent)
    : QObject(pParent)
{
    sRegInfVector.clear();
}

CRegisterParser::~CRegisterParser() = default;

void CRegisterParser::xmlToParse(const QString &strXml)
{
    sRegInfVector.append(CRegisterRecord::parse(strXml));
}
