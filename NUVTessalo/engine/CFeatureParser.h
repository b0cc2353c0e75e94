#ifndef CFEATUREPARSER_H
#define CFEATUREPARSER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamReader;

// Reader of a feature-list document:
//   <rss><FeatureList><RC>n</RC><IP>n</IP> .. <CHT>n</CHT></FeatureList></rss>
// read by position (see CTagTableReader.h) from the entry after FeatureList;
// each FeatureList appends one record of 22 integers to sFeatInfVector.
class CFeatureParser : public QObject
{
    Q_OBJECT
public:
    struct FeatureInformation
    {
        int RC = 0, IP = 0, DC = 0, UC = 0, SS = 0, CM = 0, CO = 0, WB = 0, GV = 0, SA = 0, CH = 0;
        int CP = 0, ND = 0, SK = 0, LY = 0, BR = 0, TP = 0, CL = 0, WE = 0, GM = 0, FT = 0, CHT = 0;
    };

    explicit CFeatureParser(QObject *pParent = nullptr);
    ~CFeatureParser() override;

    void xmlToParse(const QString &strXml);
    // Reads one list; the reader stands on a FeatureList start element.
    void ParseXml(QXmlStreamReader &oReader);

    // "rss", "FeatureList", "RC", "IP", "DC", "UC", "SS", "CM", "CO", "WB",
    // "GV", "SA", "CH", "CP", "ND", "SK", "LY", "BR", "TP", "CL", "WE", "GM",
    // "FT", "CHT"
    static const QStringList sXMLTags;
    static QVector<FeatureInformation> sFeatInfVector;

private:
    int mnIndex = 0;
};

#endif
