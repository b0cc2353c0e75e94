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
// element pair. Field texts are XML-escaped ("&", "<", ">", '"', "'", and CR
// as "&#13;"), so a value can neither open another element nor end the record
// early; the readers (QXmlStreamReader) give the text back as it was. A field
// holding a character XML cannot carry (NUL, ESC and the other control
// characters but TAB, LF and CR) makes the record unwritable: serialize()
// gives an empty text, and the caller logs unwritableField() and sends
// nothing, rather than a record the reader would cut short. Callers add what
// their peer expects after the record (the settings program "\r\n", the
// room unit's own client and the server nothing).
class CCommandRecord
{
public:
    enum { ParamCount = 10 };

    CCommandRecord() = default;
    CCommandRecord(const QString &strUser, const QString &strPassword, const QString &strCommand,
                   const QStringList &lstParams = QStringList());

    // The record's text, or an empty text when a field cannot be written.
    QString serialize() const;
    // The tag of the first field that cannot be written ("UN", "Pwd", "Cmd",
    // "P1" .. "P10"), or an empty text when every field can.
    QString unwritableField() const;
    static QString escaped(const QString &strText);

    bool operator==(const CCommandRecord &oOther) const;

    QString mstrUser;
    QString mstrPassword;
    QString mstrCommand;
    QStringList mlstParams; // P1..P10; missing entries are empty
};

#endif
