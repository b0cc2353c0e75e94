#ifndef CNUVAPICLIENTPARSER_H
#define CNUVAPICLIENTPARSER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Reader of a command record from the control server:
//   <P><UN>..</UN><Pwd>..</Pwd><Cmd>..</Cmd><P1>..</P1> .. <P10>..</P10></P>
// read by position (see CTagTableReader.h) into the reader's own cmdInfo.
// Fields are not cleared between records: a field whose element is missing
// or unmatched keeps its value from the previous record.
class CNuvApiClientParser : public QObject
{
    Q_OBJECT
public:
    struct CmdInformation
    {
        QString mcstrUN;
        QString mcstrPwd;
        QString mcstrCmd;
        QString mcstrP1;
        QString mcstrP2;
        QString mcstrP3;
        QString mcstrP4;
        QString mcstrP5;
        QString mcstrP6;
        QString mcstrP7;
        QString mcstrP8;
        QString mcstrP9;
        QString mcstrP10;
    };

    explicit CNuvApiClientParser(QObject *pParent = nullptr);
    ~CNuvApiClientParser() override;

    void xmlToParse(const QString &strXml);

    CmdInformation cmdInfo;

    // "P", "UN", "Pwd", "Cmd", "P1" .. "P10"
    static const QStringList sXMLTags;
    // Kept for the record type's sake; the reader fills cmdInfo, never this.
    static QVector<CmdInformation> sCmdInfVector;
};

#endif
