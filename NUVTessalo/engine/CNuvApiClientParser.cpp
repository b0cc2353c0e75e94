#include "CNuvApiClientParser.h"

QVector<CNuvApiClientParser::CmdInformation> CNuvApiClientParser::sCmdInfVector;

CNuvApiClientParser::CNuvApiClientParser(QObject *pParent)
    : QObject(pParent)
{
    sCmdInfVector.clear();
}

CNuvApiClientParser::~CNuvApiClientParser() = default;

void CNuvApiClientParser::xmlToParse(const QString &strXml)
{
    // Fields are deliberately not cleared: an element that is missing keeps
    // the previous record's value, which the control-server link relies on.
    CCommandRecord::parseInto(strXml, cmdInfo, CCommandRecord::ChildTextIncluded);
}
