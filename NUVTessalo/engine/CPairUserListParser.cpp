#include "CPairUserListParser.h"

#include <QXmlStreamReader>

const QStringList CPairUserListParser::sXMLTags = {
    QStringLiteral("UserList"), QStringLiteral("Location"), QStringLiteral("LocatioIp"),
    QStringLiteral("LocationName")};

QVector<CPairUserListParser::PairUserListInfo> CPairUserListParser::sPairUserListInfoVector;

CPairUserListParser::CPairUserListParser(QObject *pParent)
    : QObject(pParent)
{
    sPairUserListInfoVector.clear();
}

CPairUserListParser::~CPairUserListParser() = default;

void CPairUserListParser::xmlToParse(const QString &strXml)
{
    QXmlStreamReader oReader(strXml);
    while (!oReader.atEnd() && !oReader.hasError()) {
        oReader.readNext();
        if (oReader.isStartElement() && oReader.name() == sXMLTags.at(1))
            ParseXml(oReader);
    }
}

void CPairUserListParser::ParseXml(QXmlStreamReader &oReader)
{
    // Positions count tokens from the Location start tag (position 1): the
    // token at 2 is the address element, the token at 3 the name element.
    // Their names are not compared, which is why pretty-printed lists (text
    // between the elements) yield an empty address and a shifted name.
    PairUserListInfo oInfo;
    mnIndex = 1;
    while (!oReader.atEnd() && !oReader.hasError()) {
        if (oReader.isEndElement() && oReader.name() == sXMLTags.at(1))
            break;
        if (oReader.isStartElement()) {
            if (mnIndex == 2) {
                const QString strText = oReader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!oReader.hasError())
                    oInfo.mcstrLocationIp = strText;
            } else if (mnIndex == 3) {
                const QString strText = oReader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!oReader.hasError())
                    oInfo.mcstrLocationName = strText;
            }
        }
        ++mnIndex;
        oReader.readNext();
    }
    sPairUserListInfoVector.append(oInfo);
}
