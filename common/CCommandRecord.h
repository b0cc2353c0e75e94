#ifndef CCOMMANDRECORD_H
#define CCOMMANDRECORD_H

#include <QString>
#include <QStringList>

// The command record of the control-server protocol (TCP 9982), as every
// program that talks to the control server writes it:
//
//   <P><UN>user</UN><Pwd>password</Pwd><Cmd>word</Cmd><P1>..</P1> ... <P10>..</P10></P>
//
// One line, all thirteen fields always present, empty ones as an empty
// element pair. Field texts are XML-escaped ("&", "<", ">", '"', "'"), so a
// value can neither open another element nor end the record early; the
// readers (QXmlStreamReader) give the text back as it was. Callers add what
// their peer expects after the record (the settings program "\r\n", the
// room unit's own client and the server nothing).
class CCommandRecord
{
public:
    enum { ParamCount = 10 };

    CCommandRecord() = default;
    CCommandRecord(const QString &strUser, const QString &strPassword, const QString &strCommand,
                   const QStringList &lstParams = QStringList());

    QString serialize() const;
    static QString escaped(const QString &strText);

    bool operator==(const CCommandRecord &oOther) const;

    QString mstrUser;
    QString mstrPassword;
    QString mstrCommand;
    QStringList mlstParams; // P1..P10; missing entries are empty
};

#endif
