#ifndef CPARSER_H
#define CPARSER_H

#include <QByteArray>
#include <QObject>
#include <QString>

// The command record of the control-server protocol on TCP 9982:
//
//   <P><UN>user</UN><Pwd>password</Pwd><Cmd>word</Cmd><P1>..</P1> ... <P10>..</P10></P>
//
// Peers write it in one line with every element present, also when empty.
// The settings program ends each record with "\r\n", the room unit's own
// client sends no terminator, so a record ends at its closing "/P>".
//
// Fields are taken strictly by position: an element is accepted only at its
// own place in the tag table, so a record that leaves one out or adds one
// shifts every later element off its position and those fields stay empty.
// The server answers with reply lines: a Latin-1 text and "\r\n".
class CCommandParser : public QObject
{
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

        QString *field(int nPosition); // 1 = UN .. 13 = P10, else nullptr
    };

    // What TakeRecord found at the front of a connection's input.
    enum TakeResult {
        NoRecord,  // nothing yet: blank input, or the start of a record still arriving
        Record,    // one record (or one piece that can never become one) taken off
        Overflow   // more than MaxPendingBytes without an end: the input was dropped
    };

    enum { MaxPendingBytes = 64 * 1024 };

    static const char *const sXMLTags[14];

    explicit CCommandParser(QObject *parent = nullptr);

    // Parses one record into cmdInfo, starting from an empty record.
    void xmlToParse(const QString &strXml);
    static CmdInformation parse(const QString &strXml);

    // Cuts the next record off the front of baPending (the bytes a connection
    // has sent and that are not handled yet, Latin-1). A record is complete at
    // its closing "/P>"; a remainder that is the unfinished start of an XML
    // document waits for more input; anything else is handed over as it is,
    // so that it gets the same answer a malformed record gets. Junk in front
    // of a record's "<P>" is handed over on its own, so the record after it
    // still gets its answer.
    static TakeResult TakeRecord(QByteArray &baPending, QString &strRecord);

    // Where a record's "<P>" starts inside malformed text that has junk in
    // front of it, or -1.
    static int ResyncPoint(const QByteArray &baText);

    // The record's text with the content of its Pwd element left out, for the log.
    static QString WithoutPassword(const QString &strRecord);

    // The one-line form, field texts escaped.
    static QString CreateRecord(const QString &strUN, const QString &strPwd, const QString &strCmd,
                                const QString &strP1 = QString(), const QString &strP2 = QString(),
                                const QString &strP3 = QString(), const QString &strP4 = QString(),
                                const QString &strP5 = QString(), const QString &strP6 = QString(),
                                const QString &strP7 = QString(), const QString &strP8 = QString(),
                                const QString &strP9 = QString(), const QString &strP10 = QString());

    CmdInformation cmdInfo;
};

#endif
