#ifndef CREGISTERPARSER_H
#define CREGISTERPARSER_H

#include "CRegisterRecord.h"

#include <QObject>
#include <QString>
#include <QVector>

// Reader of the display program's answer to a Register record:
//   <Register><UN>..</UN><Pwd>..</Pwd><Rcode>..</Rcode><P1>..</P1><P2>..</P2>
//   <P3>..</P3><P4>..</P4></Register>
// read by CRegisterRecord::parse. Each call appends one record to
// sRegInfVector, also when nothing matched; making a reader empties it.
class CRegisterParser : public QObject
{
    Q_OBJECT
public:
    using RegInformation = CRegisterRecord;

    explicit CRegisterParser(QObject *pParent = nullptr);
    ~CRegisterParser() override;

    void xmlToParse(const QString &strXml);

    static QVector<RegInformation> sRegInfVector;
};

#endif
