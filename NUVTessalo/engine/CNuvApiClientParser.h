#ifndef CNUVAPICLIENTPARSER_H
#define CNUVAPICLIENTPARSER_H

#include "CCommandRecord.h"

#include <QObject>
#include <QString>
#include <QVector>

// Reader of a command record from the control server:
//   <P><UN>..</UN><Pwd>..</Pwd><Cmd>..</Cmd><P1>..</P1> .. <P10>..</P10></P>
// read by position (CCommandRecord::parseInto) into the reader's own
// cmdInfo, with two rules of the client's own: an element inside a field
// gives its text to the field (ChildTextIncluded) rather than ending the
// record, and fields are not cleared between records: a field whose
// element is missing or unmatched keeps its value from the previous record.
class CNuvApiClientParser : public QObject
{
    Q_OBJECT
public:
    using CmdInformation = CCommandRecord;

    explicit CNuvApiClientParser(QObject *pParent = nullptr);
    ~CNuvApiClientParser() override;

    void xmlToParse(const QString &strXml);

    CmdInformation cmdInfo;

    // Kept for the record type's sake; the reader fills cmdInfo, never this.
    static QVector<CmdInformation> sCmdInfVector;
};

#endif
