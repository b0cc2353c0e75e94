#include "CNuvApiClientParser.h"

#include "CTagTableReader.h"

#include <QXmlStreamReader>

const QStringList CNuvApiClientParser::sXMLTags = {
    QStringLiteral("P"),  QStringLiteral("UN"), QStringLiteral("Pwd"), QStringLiteral("Cmd"),
    QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),  QStringLiteral("P4"),
    QStringLiteral("P5"), QStringLiteral("P6"), QStringLiteral("P7"),  QStringLiteral("P8"),
    QStringLiteral("P9"), QStringLiteral("P10")};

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
    QString *const apFields[] = {nullptr, &cmdInfo.mcstrUN, &cmdInfo.mcstrPwd, &cmdInfo.mcstrCmd,
                                 &cmdInfo.mcstrP1, &cmdInfo.mcstrP2, &cmdInfo.mcstrP3, &cmdInfo.mcstrP4,
                                 &cmdInfo.mcstrP5, &cmdInfo.mcstrP6, &cmdInfo.mcstrP7, &cmdInfo.mcstrP8,
                                 &cmdInfo.mcstrP9, &cmdInfo.mcstrP10};

    QXmlStreamReader oReader(strXml);
    int nIndex = 0;
    TagTableReader::read(oReader, sXMLTags, nIndex, [&](int nAt, const QString &strText) {
        *apFields[nAt] = strText;
    });
}
