#ifndef CREGISTERPARSER_H
#define CREGISTERPARSER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Reader of the display program's answer to a Register record:
//   <Register><UN>..</UN><Pwd>..</Pwd><Rcode>..</Rcode><P1>..</P1><P2>..</P2>
//   <P3>..</P3><P4>..</P4></Register>
// read by position (see CTagTableReader.h). Each call appends one record to
// sRegInfVector, also when nothing matched; making a reader empties it.
class CRegisterParser : public QObject
{
    Q_OBJECT
public:
    struct RegInformation
    {
        QString UN;
        QString Pwd;
        QString Rcode;
        QString P1;
        QString P2;
        QString P3;
        QString P4;
    };

    explicit CRegisterParser(QObject *pParent = nullptr);
    ~CRegisterParser() override;

    void xmlToParse(const QString &strXml);

    // "Register", "UN", "Pwd", "Rcode", "P1", "P2", "P3", "P4"
    static const QStringList sXMLTags;
    static QVector<RegInformation> sRegInfVector;

private:
    int mnIndex = 0;
};

#endif
