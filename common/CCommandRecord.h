#ifndef CCOMMANDRECORD_H
#define CCOMMANDRECORD_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QXmlStreamReader;

// The command record of the control-server protocol (TCP 9982):
//
//   <P><UN>user</UN><Pwd>password</Pwd><Cmd>word</Cmd><P1>..</P1> ... <P10>..</P10></P>
//
// Writing. Every program that talks to the control server writes it in one
// line (serialize()), all thirteen fields always present, empty ones as an
// empty element pair. The control server writes the records it sends on to
// other units in the indented form its peers have always had from it
// (serializeIndented()): the same elements, one a line, indented by one
// blank. Field texts are XML-escaped ("&", "<", ">", '"', "'", and CR as
// "&#13;"; the indented form with the smaller escape it has always had,
// XmlText::escapedMinimal, and ">" after "/P" too, where a record ends),
// so a value can neither open another element
// nor end the record early, and the readers give the text back as it was.
// A field holding a
// character XML cannot carry (NUL, ESC and the other control characters but
// TAB, LF and CR) makes the record unwritable: both forms give an empty
// text, and the caller logs unwritableField() and sends nothing, rather
// than a record the reader would cut short. Callers add what their peer
// expects after the record (the settings program "\r\n", the room unit's
// own client and the server nothing).
//
// Reading (parse()). Fields are taken strictly by position in the tag table
// "P", "UN", "Pwd", "Cmd", "P1" .. "P10", not by name:
//  - every start element counts, at any depth, and moves the position on by
//    one, whether its name matched or not; entry 0 is the root, never stored;
//  - a start element whose name equals its entry (exactly) has its text
//    read up to its end tag; start elements past P10 are ignored;
//  - so a record that leaves an element out or adds one shifts every later
//    element off its position, and those fields stay as they were;
//  - reading stops at the end of the text or at the first error (malformed
//    text, a second document); the fields read before it are kept.
// The two ends differ in one point, which is why it is a choice: to the
// control server an element inside a field is an error that ends the
// record (ChildEndsRecord); the room unit's client takes the text of the
// children as the field's text (ChildTextIncluded).
//
// Framing (Input). A connection's bytes are cut into records at each
// closing "/P>"; see Input::take.
class CCommandRecord
{
public:
    enum { ParamCount = 10, FieldCount = 13 };
    enum ChildElements { ChildEndsRecord, ChildTextIncluded };

    // "P", "UN", "Pwd", "Cmd", "P1" .. "P10": entry n >= 1 is field(n)'s tag.
    static const char *const sTags[FieldCount + 1];

    CCommandRecord() = default;
    CCommandRecord(const QString &strUser, const QString &strPassword, const QString &strCommand,
                   const QStringList &lstParams = QStringList());

    // The one-line record, or an empty text when a field cannot be written.
    QString serialize() const;
    // The indented form, ending in a line end; empty as serialize() is.
    QString serializeIndented() const;
    // The tag of the first field that cannot be written ("UN", "Pwd", "Cmd",
    // "P1" .. "P10"), or an empty text when every field can.
    QString unwritableField() const;
    static QString escaped(const QString &strText);

    // The record in strXml, read by the rule above from an empty record.
    static CCommandRecord parse(const QString &strXml, ChildElements eChildren = ChildEndsRecord);
    // The same into oRecord, whose fields the text does not give keep their
    // value. pSecrets, when given, gets the spans of the text (from, to)
    // that spell out the password as the reader took it: the Pwd element's
    // content and a DTD whose entities may spell it.
    static void parseInto(const QString &strXml, CCommandRecord &oRecord, ChildElements eChildren,
                          QList<QPair<int, int>> *pSecrets = nullptr);

    // parseInto has two ways of reading that give the same fields and
    // spans: the one-line form the peers write is read directly
    // (parseOneLine, false for any other text, which it leaves alone), all
    // else by Qt's XML reader (parseWithReader).
    static bool parseOneLine(const QString &strXml, CCommandRecord &oRecord, QList<QPair<int, int>> *pSecrets);
    static void parseWithReader(const QString &strXml, CCommandRecord &oRecord, ChildElements eChildren,
                                QList<QPair<int, int>> *pSecrets = nullptr);

    // 1 = UN, 2 = Pwd, 3 = Cmd, 4 = P1 .. 13 = P10, else nullptr.
    QString *field(int nPosition);
    const QString *field(int nPosition) const;

    bool operator==(const CCommandRecord &oOther) const;
    bool operator!=(const CCommandRecord &oOther) const { return !(*this == oOther); }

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

    // What Input::take found at the front of a connection's input.
    enum TakeResult {
        NoRecord,  // nothing yet: blank input, or the start of a record still arriving
        Record,    // one record (or one piece that can never become one) taken off
        Overflow   // more than MaxPendingBytes without an end: the input was dropped
    };
    enum { MaxPendingBytes = 64 * 1024 };

    // One connection's input (Latin-1 bytes) that is not handled yet.
    // take() cuts the next record off its front: a record is complete at
    // its closing "/P>"; a remainder that is the unfinished start of an XML
    // document waits for more input; anything else is handed over as it
    // is, so that it gets the same answer a malformed record gets. Junk in
    // front of a record's "<P>" is handed over on its own, so the record
    // after it still gets its answer. take() remembers how far it has
    // looked: the search for a record's end and the XML check of a record
    // still arriving go on from where they stopped, so input that trickles
    // in a byte at a time is looked at once rather than once per read.
    // Records come out the same; only how malformed text is cut into
    // pieces may depend on where the reads split it.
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
        void clear();

    private:
        void dropFront(int nBytes);
        void feedReader();
        // Takes the first nBytes off as one piece, or only the junk in
        // front of a record that starts inside them.
        TakeResult handOver(int nBytes, QString &strRecord);

        QByteArray mbaPending;
        int mnSearched = 0;                          // bytes searched for a record end, none found
        int mnFed = 0;                               // bytes the reader has been given
        std::unique_ptr<QXmlStreamReader> mpReader;  // made when first needed; a copy starts anew
    };

    // Input::take on baPending alone, for a caller that keeps plain bytes.
    static TakeResult takeRecord(QByteArray &baPending, QString &strRecord);
    // Where a record's "<P>" starts inside malformed text that has junk in
    // front of it, or -1.
    static int resyncPoint(const QByteArray &baText);
};

#endif
