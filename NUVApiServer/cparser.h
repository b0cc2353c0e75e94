#ifndef CPARSER_H
#define CPARSER_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>

#include <memory>

class QXmlStreamReader;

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
    // The same, also giving the spans of the text that hold the password
    // (from, to) as parse read it, for WithoutPassword.
    static CmdInformation parse(const QString &strXml, QList<QPair<int, int>> *pSecrets);

    // Cuts the next record off the front of baPending (the bytes a connection
    // has sent and that are not handled yet, Latin-1). A record is complete at
    // its closing "/P>"; a remainder that is the unfinished start of an XML
    // document waits for more input; anything else is handed over as it is,
    // so that it gets the same answer a malformed record gets. Junk in front
    // of a record's "<P>" is handed over on its own, so the record after it
    // still gets its answer.
    static TakeResult TakeRecord(QByteArray &baPending, QString &strRecord);

    // One connection's input that is not handled yet. take() cuts records
    // off it as TakeRecord does, but remembers how far it has looked: the
    // search for a record's end and the XML check of a record still
    // arriving go on from where they stopped, so input that trickles in a
    // byte at a time is looked at once rather than once per read. Records
    // come out the same; only how malformed text is cut into pieces may
    // depend on where the reads split it.
    class Input
    {
    public:
        Input();
        Input(const Input &oOther);
        Input &operator=(const Input &oOther);
        ~Input();

        void append(const QByteArray &baData);
        TakeResult take(QString &strRecord);
        const QByteArray &bytes() const { return mbaPending; }

    private:
        void dropFront(int nBytes);
        void feedReader();

        QByteArray mbaPending;
        int mnSearched = 0;                          // bytes searched for a record end, none found
        int mnFed = 0;                               // bytes the reader has been given
        std::unique_ptr<QXmlStreamReader> mpReader;  // made when first needed; a copy starts anew
    };

    // Where a record's "<P>" starts inside malformed text that has junk in
    // front of it, or -1.
    static int ResyncPoint(const QByteArray &baText);

    // The record's text with the content of its Pwd elements left out, for
    // the log: what parse() reads as the password, in any form, is never in it.
    static QString WithoutPassword(const QString &strRecord);

    // The one-line form, field texts escaped; empty when a field holds a
    // character a record cannot carry (see CCommandRecord).
    static QString CreateRecord(const QString &strUN, const QString &strPwd, const QString &strCmd,
                                const QString &strP1 = QString(), const QString &strP2 = QString(),
                                const QString &strP3 = QString(), const QString &strP4 = QString(),
                                const QString &strP5 = QString(), const QString &strP6 = QString(),
                                const QString &strP7 = QString(), const QString &strP8 = QString(),
                                const QString &strP9 = QString(), const QString &strP10 = QString());

    CmdInformation cmdInfo;
};

#endif
