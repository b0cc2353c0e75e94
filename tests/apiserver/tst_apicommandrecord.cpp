// The command record of the control server: positional parsing, cutting
// records off a connection's input, the log form without the password and
// the records the server writes.
#include "CCommandRecord.h"
#include "CNuvApiClientParser.h"
#include "cparser.h"

#include <QDomDocument>
#include <QtTest>

#include <ctime>

using Info = CCommandParser::CmdInformation;

// Goes through CreateRecord, so the framing tests cut the bytes the writer really produces.
// toLatin1() gives one byte per character, which lets a test split the result at a byte offset.
static QByteArray record(const QString &strUN, const QString &strPwd, const QString &strCmd,
                         const QString &strP1 = QString())
{
    return CCommandParser::CreateRecord(strUN, strPwd, strCmd, strP1).toLatin1();
}

// QtTest calls each X_data() first to fill a table, then X() once per row, so the two names of a
// pair must stay matched. The class has no members: every row builds its own buffers and records,
// and rows can be run alone or in another order. Slots without a _data partner run once.
class TestApiCommandRecord : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void oneLineReadingMatchesReader_data();
    void oneLineReadingMatchesReader();
    void takeRecord_data();
    void takeRecord();
    void overflowDropsInput();
    void writtenRecordRoundTrips_data();
    void writtenRecordRoundTrips();
    void controlCharactersThroughBothEnds_data();
    void controlCharactersThroughBothEnds();
    void inputTakenByteByByte();
    void trickledRecordLookedAtOnce();
    void bytesFieldsBytes_data();
    void bytesFieldsBytes();
    void indentedFormAsTheDomWroteIt_data();
    void indentedFormAsTheDomWroteIt();
    void crossEnds_data();
    void crossEnds();
    void readerRules_data();
    void readerRules();
    void passwordLeftOutOfLog_data();
    void passwordLeftOutOfLog();
};

// The columns watch the first four positions and the last one. Because fields are found by
// position and not by tag name, p10 shows whether the count still holds after thirteen elements.
void TestApiCommandRecord::parse_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("un");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("p1");
    QTest::addColumn<QString>("p10");

    QTest::newRow("full record") << "<P><UN>u</UN><Pwd>w</Pwd><Cmd>PList</Cmd><P1>a</P1><P2></P2><P3></P3>"
                                    "<P4></P4><P5></P5><P6></P6><P7></P7><P8></P8><P9></P9><P10>z</P10></P>"
                                 << "u" << "w" << "PList" << "a" << "z";
    // The self-closing Pwd still takes up the second position, so Cmd lands in the third. White
    // space between elements counts for nothing.
    QTest::newRow("indented with white space") << "\r\n<P>\n <UN>u</UN>\n <Pwd/>\n <Cmd>Vol</Cmd>\n</P>\n"
                                               << "u" << "" << "Vol" << "" << "";
    // Leaving out Pwd shifts Cmd and everything after it off its position.
    QTest::newRow("Pwd left out") << "<P><UN>u</UN><Cmd>Login</Cmd><P1>a</P1></P>" << "u" << "" << "" << "" << "";
    QTest::newRow("root name ignored") << "<Q><UN>u</UN><Pwd></Pwd><Cmd>c</Cmd></Q>" << "u" << "" << "c" << "" << "";
    // Once the thirteenth element is read, the second P10 and the later UN must not overwrite
    // "ten" and "u".
    QTest::newRow("elements after P10 ignored")
        << "<P><UN>u</UN><Pwd></Pwd><Cmd>c</Cmd><P1>1</P1><P2/><P3/><P4/><P5/><P6/><P7/><P8/><P9/>"
           "<P10>ten</P10><P10>again</P10><UN>late</UN></P>"
        << "u" << "" << "c" << "1" << "ten";
    QTest::newRow("entities decoded") << "<P><UN>a&amp;b</UN><Pwd>&lt;&gt;</Pwd><Cmd>c&quot;</Cmd></P>"
                                      << "a&b" << "<>" << "c\"" << "" << "";
    // A child element inside a field ends the parse; earlier fields stay.
    QTest::newRow("child element ends parse") << "<P><UN>u</UN><Pwd><x/></Pwd><Cmd>c</Cmd></P>"
                                              << "u" << "" << "" << "" << "";
    QTest::newRow("not XML") << "hello there" << "" << "" << "" << "" << "";
    // Cmd is expected empty, not "a": a field whose text breaks off is not stored in part, while
    // UN, read before the fault, stays.
    QTest::newRow("bare ampersand stops") << "<P><UN>u</UN><Pwd></Pwd><Cmd>a&b</Cmd></P>" << "u" << "" << "" << "" << "";
    QTest::newRow("Latin-1 text") << QString::fromLatin1("<P><UN>J\xe9r\xf4me</UN><Pwd></Pwd><Cmd>c</Cmd></P>")
                                  << QString::fromLatin1("J\xe9r\xf4me") << "" << "c" << "" << "";
}

void TestApiCommandRecord::parse()
{
    QFETCH(QString, xml);
    const Info oInfo = CCommandParser::parse(xml);
    // QTEST fetches the expected value from the column of that name, so these strings must match
    // the ones given to addColumn in parse_data().
    QTEST(oInfo.mcstrUN, "un");
    QTEST(oInfo.mcstrPwd, "pwd");
    QTEST(oInfo.mcstrCmd, "cmd");
    QTEST(oInfo.mcstrP1, "p1");
    QTEST(oInfo.mcstrP10, "p10");
}

// Rows marked true must be accepted by the direct reading. Rows marked false are texts where
// copying the characters straight out could differ from what an XML reader yields, or whose layout
// is not the plain full record, and these must be refused.
void TestApiCommandRecord::oneLineReadingMatchesReader_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("oneLine"); // read without the XML reader

    // Builds the complete thirteen-element layout, with only the user, the password and what
    // follows the record open to change. A row marked false thus fails for the one thing it puts
    // in.
    const auto line = [](const QString &strUN, const QString &strPwd, const QString &strTail = QString()) {
        return QStringLiteral("<P><UN>") + strUN + QStringLiteral("</UN><Pwd>") + strPwd
            + QStringLiteral("</Pwd><Cmd>PList</Cmd><P1>a|b</P1><P2></P2><P3></P3><P4></P4><P5></P5><P6></P6>"
                             "<P7>12</P7><P8></P8><P9></P9><P10>z</P10></P>")
            + strTail;
    };
    QTest::newRow("as written") << line("u", "w") << true;
    // A line end in front is accepted, since it is what remains of the record before. The same two
    // characters behind the record are refused further down.
    QTest::newRow("after the previous record's line end") << QStringLiteral("\r\n") + line("u", "w") << true;
    QTest::newRow("blanks, tab, line feed, quotes, > and ]] in text") << line("a b\tc\nd", "'\"x>]]y") << true;
    QTest::newRow("Latin-1 text") << line(QString::fromLatin1("J\xe9r\xf4me\xa0\xff"), "") << true;
    // XML forbids this sequence as plain text, so the reader has to decide on it. "]]" without the
    // ">" is ordinary text and was accepted above.
    QTest::newRow("]]> in text") << line("a]]>b", "w") << false;
    // An XML reader turns a raw CR into LF, so a direct copy would give a different value.
    QTest::newRow("CR in text") << line("a\rb", "w") << false;
    QTest::newRow("reference") << line("a&amp;b", "w&lt;") << false;
    QTest::newRow("control character") << line(QStringLiteral("a") + QChar(1), "w") << false;
    // 0x85 is refused although 0xa0 and 0xff pass above: the characters between DEL and 0xa0 are
    // where Latin-1 has control codes.
    QTest::newRow("C1 character") << line(QStringLiteral("a") + QChar(0x85), "w") << false;
    QTest::newRow("beyond Latin-1") << line(QStringLiteral("a") + QChar(0x20ac), "w") << false;
    QTest::newRow("line end after it") << line("u", "w", QStringLiteral("\r\n")) << false;
    QTest::newRow("element left out") << QStringLiteral("<P><UN>u</UN><Cmd>c</Cmd></P>") << false;
    QTest::newRow("element inside a field") << line("u", "<x/>") << false;
    QTest::newRow("indented") << QStringLiteral("<P>\n <UN>u</UN>\n</P>\n") << false;
    // With "u" and "w" the first 60 characters end inside the end tag of P2, after "</P", so the
    // text stops in the middle of the layout.
    QTest::newRow("cut short") << line("u", "w").left(60) << false;
}

void TestApiCommandRecord::oneLineReadingMatchesReader()
{
    QFETCH(QString, xml);
    QFETCH(bool, oneLine);
    // Filled beforehand so that a refused text which had already written some field would differ
    // from oBefore. A caller can then pass the same record on to the reader after a refusal.
    CCommandRecord oDirect(QStringLiteral("kept"), QStringLiteral("kept"), QStringLiteral("kept"));
    const CCommandRecord oBefore = oDirect;
    QList<QPair<int, int>> lstDirect;
    QCOMPARE(CCommandRecord::parseOneLine(xml, oDirect, &lstDirect), oneLine);
    if (!oneLine) {
        // Left alone for the reader.
        QVERIFY(oDirect == oBefore);
        QVERIFY(lstDirect.isEmpty());
        return;
    }
    // An accepted text has no element inside a field, so the choice of how to treat such children
    // must make no difference. Both are compared with the one direct result.
    for (const CCommandRecord::ChildElements eChildren :
         {CCommandRecord::ChildEndsRecord, CCommandRecord::ChildTextIncluded}) {
        CCommandRecord oRead(QStringLiteral("kept"), QStringLiteral("kept"), QStringLiteral("kept"));
        QList<QPair<int, int>> lstRead;
        CCommandRecord::parseWithReader(xml, oRead, eChildren, &lstRead);
        for (int n = 1; n <= CCommandRecord::FieldCount; ++n)
            QCOMPARE(*oDirect.field(n), *oRead.field(n));
        // The pairs collected beside the fields must agree in number, order and value, since a
        // caller cannot tell which of the two readings supplied them.
        QCOMPARE(lstDirect, lstRead);
    }
}

// Each row gives the input as it might arrive in pieces. "left" is what must still be waiting in
// the buffer after the last piece, which shows that blanks and junk are used up but the start of a
// record is kept.
void TestApiCommandRecord::takeRecord_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("records"); // UN of each record taken, in order ("" for junk)
    QTest::addColumn<QByteArray>("left");

    const QByteArray a = record("a", "", "X");
    const QByteArray b = record("b", "", "Y");
    QTest::newRow("two back to back") << QList<QByteArray>{a + b} << QStringList{"a", "b"} << QByteArray();
    QTest::newRow("CR LF between") << QList<QByteArray>{a + "\r\n" + b + "\r\n"} << QStringList{"a", "b"}
                                   << QByteArray();
    // The first cut, after 10 bytes, falls inside the end tag of UN. The second, after 40, falls
    // just behind the start tag of P1. Neither piece alone may give a record.
    QTest::newRow("split in three") << QList<QByteArray>{a.left(10), a.mid(10, 30), a.mid(40)} << QStringList{"a"}
                                    << QByteArray();
    // The last piece is just "P>", so the end tag must be recognised across two pieces and not
    // only within the newest one.
    QTest::newRow("split inside closing tag") << QList<QByteArray>{a.left(a.size() - 2), a.right(2)}
                                              << QStringList{"a"} << QByteArray();
    QTest::newRow("record then start of next") << QList<QByteArray>{a + b.left(20)} << QStringList{"a"} << b.left(20);
    QTest::newRow("blank only") << QList<QByteArray>{"\r\n  \t"} << QStringList{} << QByteArray();
    // Junk without a tag is not held back to wait for more: it comes out as a Record whose parse
    // finds no user, and the buffer is empty afterwards.
    QTest::newRow("junk handed over") << QList<QByteArray>{"garbage"} << QStringList{""} << QByteArray();
    QTest::newRow("junk then record") << QList<QByteArray>{"junk</P>" + a} << QStringList{"", "a"} << QByteArray();
    QTest::newRow("junk glued to record") << QList<QByteArray>{"junk" + a + "\r\n"} << QStringList{"", "a"}
                                          << QByteArray();
    // The junk is handed over with the first piece, while the 20 bytes from "<P>" on stay in the
    // buffer until the rest of the record arrives.
    QTest::newRow("junk glued to start of record") << QList<QByteArray>{"junk" + a.left(20), a.mid(20)}
                                                   << QStringList{"", "a"} << QByteArray();
    // Cutting does not depend on the XML being sound. The broken record still ends at its "</P>",
    // and parse() keeps the user it read before the fault.
    QTest::newRow("white space before broken record") << QList<QByteArray>{"\r\n<P><UN>u</UN><<&</P>"}
                                                      << QStringList{"u"} << QByteArray();
}

// takeRecord() gives one record per call and removes it from baPending, so the inner loop has to
// drain the buffer before the next piece is added. After each piece the last result must be
// NoRecord, which also rules out Overflow.
void TestApiCommandRecord::takeRecord()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, records);
    QFETCH(QByteArray, left);

    QByteArray baPending;
    QStringList lstTaken;
    for (const QByteArray &baChunk : chunks) {
        baPending += baChunk;
        QString strRecord;
        CCommandRecord::TakeResult eResult;
        while ((eResult = CCommandRecord::takeRecord(baPending, strRecord)) == CCommandRecord::Record)
            lstTaken << CCommandParser::parse(strRecord).mcstrUN;
        QCOMPARE(eResult, CCommandRecord::NoRecord);
    }
    QCOMPARE(lstTaken, records);
    QCOMPARE(baPending, left);
}

// "<P><UN>" puts 7 bytes in front of MaxPendingBytes characters, so the input is over the limit
// with no end tag in it. Overflow must both be reported and empty the buffer, otherwise the next
// bytes would be added to the same overfull input.
void TestApiCommandRecord::overflowDropsInput()
{
    // The start of a record that never ends is not kept for ever.
    QByteArray baPending = "<P><UN>" + QByteArray(CCommandRecord::MaxPendingBytes, 'x');
    QString strRecord;
    QCOMPARE(CCommandRecord::takeRecord(baPending, strRecord), CCommandRecord::Overflow);
    QVERIFY(baPending.isEmpty());
    // Its tail, when it comes, is not taken for a record of its own.
    baPending = "</UN></P>";
    // The framer does return Record here, because the bytes hold an end tag. It is parse() that
    // finds no user in them, so a caller must go by the parsed fields and not by the result alone.
    QCOMPARE(CCommandRecord::takeRecord(baPending, strRecord), CCommandRecord::Record);
    QVERIFY(CCommandParser::parse(strRecord).mcstrUN.isEmpty());
}

void TestApiCommandRecord::writtenRecordRoundTrips_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("markup") << QStringLiteral("<Cmd>x</Cmd></P><P>");
    QTest::newRow("ampersand and quotes") << QStringLiteral("a&b \"c\" 'd'");
    QTest::newRow("bars") << QStringLiteral("PList|a|b|");
    QTest::newRow("Latin-1") << QString::fromLatin1("caf\xe9");
}

void TestApiCommandRecord::writtenRecordRoundTrips()
{
    // The value goes into UN, P1, P2 and P3, and "7" goes into P7 behind three empty parameters.
    // Reading P7 back shows that empty values are written as elements too; if they were skipped,
    // "7" would move up to P4.
    QFETCH(QString, value);
    const QString strXml = CCommandParser::CreateRecord(value, QString(), QStringLiteral("PList"), value, value,
                                                        value, QString(), QString(), QString(), QStringLiteral("7"));
    // One line, one record: nothing in a value can end it early.
    QVERIFY(!strXml.contains(QLatin1Char('\n')));
    // Only the root's end tag may contain "/P>", as "</P1>" and the others do not. A value such as
    // "</P><P>" would add a second match if its ">" were written raw.
    QCOMPARE(strXml.count(QStringLiteral("/P>")), 1);
    const Info oInfo = CCommandParser::parse(strXml);
    QCOMPARE(oInfo.mcstrUN, value);
    QCOMPARE(oInfo.mcstrCmd, QStringLiteral("PList"));
    QCOMPARE(oInfo.mcstrP1, value);
    QCOMPARE(oInfo.mcstrP3, value);
    QCOMPARE(oInfo.mcstrP7, QStringLiteral("7"));
}

void TestApiCommandRecord::controlCharactersThroughBothEnds_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refused"); // the field named, or "" when the value comes through

    QTest::newRow("CR") << QStringLiteral("a\rb") << QString();
    QTest::newRow("CR LF") << QStringLiteral("line one\r\nline two") << QString();
    QTest::newRow("lone CR at the end") << QStringLiteral("x\r") << QString();
    QTest::newRow("LF") << QStringLiteral("a\nb") << QString();
    QTest::newRow("TAB") << QStringLiteral("a\tb") << QString();
    QTest::newRow("DEL") << QStringLiteral("a\x7f") << QString();
    // The length is given because a plain literal would end at the NUL and leave just "a".
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << QStringLiteral("P2");
    QTest::newRow("ESC") << QStringLiteral("\x1b[31m") << QStringLiteral("P2");
    QTest::newRow("BEL") << QStringLiteral("\a") << QStringLiteral("P2");
    QTest::newRow("U+FFFF") << QString(QChar(0xffff)) << QStringLiteral("P2");
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << QStringLiteral("P2");
    // Two surrogates together make one valid character, unlike the lone one above. It lies outside
    // Latin-1 and comes through because this test passes strings from writer to reader without
    // toLatin1().
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xf0\x9f\x98\x80") << QString();
}

// The value sits in P2 between two known neighbours, so a refusal must name "P2" and a success
// must leave "first" and "third" in place. The second half sends the parsed result through
// CreateRecord and the client parser, which shows that a value survives being escaped and decoded
// twice.
void TestApiCommandRecord::controlCharactersThroughBothEnds()
{
    QFETCH(QString, value);
    QFETCH(QString, refused);

    // Written by a client, read by the server.
    const CCommandRecord oRecord(QStringLiteral("u"), QString(), QStringLiteral("PList"),
                                 QStringList{QStringLiteral("first"), value, QStringLiteral("third")});
    QCOMPARE(oRecord.unwritableField(), refused);
    const QString strXml = oRecord.serialize();
    if (!refused.isEmpty()) {
        // Nothing goes out rather than a record its reader would cut short.
        QVERIFY(strXml.isEmpty());
        // Here the value is P1, so the refusal holds for the static writer and for another
        // position as well. Callers have to be ready for an empty string.
        QVERIFY(CCommandParser::CreateRecord(QStringLiteral("u"), QString(), QStringLiteral("PList"), value).isEmpty());
        return;
    }
    // A raw CR would reach the other end as LF. It has to be written as a character reference for
    // the comparison of P2 below to hold.
    QVERIFY(!strXml.contains(QLatin1Char('\r')));
    const Info oServer = CCommandParser::parse(strXml);
    QCOMPARE(oServer.mcstrP1, QStringLiteral("first"));
    QCOMPARE(oServer.mcstrP2, value);
    QCOMPARE(oServer.mcstrP3, QStringLiteral("third"));

    // Relayed by the server, read by the room unit's own client.
    const QString strRelayed = CCommandParser::CreateRecord(oServer.mcstrUN, QString(), oServer.mcstrCmd,
                                                            oServer.mcstrP1, oServer.mcstrP2);
    CNuvApiClientParser oClient;
    oClient.xmlToParse(strRelayed);
    QCOMPARE(oClient.cmdInfo.mcstrCmd, QStringLiteral("PList"));
    QCOMPARE(oClient.cmdInfo.mcstrP2, value);
}

void TestApiCommandRecord::inputTakenByteByByte()
{
    // A connection's input that arrives a byte at a time gives the same
    // records as when it arrives whole; only junk may be cut differently.
    const QByteArray baIn = "junk" + record("a", "pw", "X") + "\r\n" + record("b", "", "Y\r")
        + "</P><P><UN>u</UN><<&</P>" + record("c", "", "Z").left(30);
    // Lists "user/command" for each record with a user. Records without one are left out because
    // junk may be split into a different number of pieces depending on how the bytes arrive.
    // baLeft receives what is still waiting at the end.
    const auto usersOf = [](const QList<QByteArray> &lstChunks, QByteArray &baLeft) {
        CCommandRecord::Input oInput;
        QStringList lstUsers;
        QString strRecord;
        for (const QByteArray &baChunk : lstChunks) {
            oInput.append(baChunk);
            while (oInput.take(strRecord) == CCommandRecord::Record) {
                const Info oInfo = CCommandParser::parse(strRecord);
                if (!oInfo.mcstrUN.isEmpty())
                    lstUsers << oInfo.mcstrUN + QLatin1Char('/') + oInfo.mcstrCmd;
            }
        }
        baLeft = oInput.bytes();
        return lstUsers;
    };
    QList<QByteArray> lstBytes;
    for (const char c : baIn)
        lstBytes << QByteArray(1, c);
    QByteArray baLeftWhole, baLeftTrickle;
    const QStringList lstWhole = usersOf({baIn}, baLeftWhole);
    // "junk" and the stray "</P>" give no user and do not show. "Y\r" keeps its CR, the broken
    // record gives "u/" with an empty command, and the 30 bytes of the third record, which end
    // just after its "Z", stay in the input.
    QCOMPARE(lstWhole, (QStringList{"a/X", "b/Y\r", "u/"}));
    QCOMPARE(usersOf(lstBytes, baLeftTrickle), lstWhole);
    QCOMPARE(baLeftTrickle, baLeftWhole);
    QCOMPARE(baLeftWhole, record("c", "", "Z").left(30));
}

namespace {

using Fields = QStringList; // UN, Pwd, Cmd, P1 .. P10

// field() counts from 1 and the list from 0, so UN is field 1 and entry 0, and P1 is field 4 and
// entry 3.
Fields fieldsOf(const CCommandRecord &o)
{
    Fields lst;
    for (int n = 1; n <= CCommandRecord::FieldCount; ++n)
        lst << *o.field(n);
    return lst;
}

// The inverse of fieldsOf(). value() gives an empty string where the list is too short, and
// everything from entry 3 on is passed as parameters.
CCommandRecord recordOf(const Fields &lst)
{
    return CCommandRecord(lst.value(0), lst.value(1), lst.value(2), lst.mid(3));
}

// Fills the parameters up to ParamCount with empty strings. Without that, an expected list would
// be shorter than what fieldsOf() returns and the two could not compare equal.
Fields fields(const QString &strUN, const QString &strPwd, const QString &strCmd, const QStringList &lstParams = {})
{
    Fields lst{strUN, strPwd, strCmd};
    for (int i = 0; i < CCommandRecord::ParamCount; ++i)
        lst << lstParams.value(i);
    return lst;
}

// Spells out the one-line form without using serialize(), so the tests can hold the writer to it.
// The texts go in as they are: a row must give them already escaped. Texts not given become empty
// elements, never left out.
QByteArray lineOf(const QByteArrayList &lstTexts)
{
    QByteArray ba = "<P>";
    for (int n = 1; n <= CCommandRecord::FieldCount; ++n)
        ba += QByteArray("<") + CCommandRecord::sTags[n] + ">" + lstTexts.value(n - 1) + "</" + CCommandRecord::sTags[n]
            + ">";
    return ba + "</P>";
}

// The indented counterpart of lineOf(): one blank before each field, a line feed after each line,
// and the same need for escaped texts.
QByteArray indentedOf(const QByteArrayList &lstTexts)
{
    QByteArray ba = "<P>\n";
    for (int n = 1; n <= CCommandRecord::FieldCount; ++n)
        ba += QByteArray(" <") + CCommandRecord::sTags[n] + ">" + lstTexts.value(n - 1) + "</"
            + CCommandRecord::sTags[n] + ">\n";
    return ba + "</P>\n";
}

// Every record the server's framer cuts off bytes, read by the server's reader.
QList<Fields> serverReads(const QByteArray &baBytes)
{
    CCommandRecord::Input oInput;
    oInput.append(baBytes);
    QList<Fields> lstRead;
    QString strRecord;
    // The loop stops on NoRecord and on Overflow alike, and an unfinished rest is not reported.
    // Junk adds a list of empty fields, so callers must compare the whole result.
    while (oInput.take(strRecord) == CCommandRecord::Record)
        lstRead << fieldsOf(CCommandParser::parse(strRecord));
    return lstRead;
}

// The same through the room unit's client reader, which keeps no field
// from one record to the next (CNuvApiClient clears it per record).
QList<Fields> clientReads(const QByteArray &baBytes)
{
    CCommandRecord::Input oInput;
    oInput.append(baBytes);
    QList<Fields> lstRead;
    QString strRecord;
    while (oInput.take(strRecord) == CCommandRecord::Record) {
        CNuvApiClientParser oClient;
        oClient.xmlToParse(strRecord);
        lstRead << fieldsOf(oClient.cmdInfo);
    }
    return lstRead;
}

} // namespace

// The processor time (us) of this thread for cutting records off a
// connection's input that gets the start of a record of nBytes a byte at a
// time; -1 when a byte gave something other than "no record yet".
static qint64 trickleCpuUs(int nBytes)
{
    // The start tags take 7 bytes, so the input is exactly nBytes long: 15353 times 'x' for 15
    // KiB. nBytes must stay within the framer's limit, or Overflow would make the result -1.
    const QByteArray baIn = "<P><UN>" + QByteArray(nBytes - 7, 'x');
    CCommandRecord::Input oInput;
    QString strRecord;
    timespec tsStart, tsEnd;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &tsStart);
    for (int i = 0; i < baIn.size(); ++i) {
        oInput.append(baIn.mid(i, 1));
        if (oInput.take(strRecord) != CCommandRecord::NoRecord)
            return -1;
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &tsEnd);
    // The nanosecond part may be negative and still comes out right: from 1.9 s to 2.1 s it is
    // 1000000 - 800000 = 200000 us.
    return (tsEnd.tv_sec - tsStart.tv_sec) * 1000000 + (tsEnd.tv_nsec - tsStart.tv_nsec) / 1000;
}

void TestApiCommandRecord::trickledRecordLookedAtOnce()
{
    // Each byte of a record that trickles in is looked at once: four times
    // the bytes cost about four times as much. Looking at all the input
    // again on every byte costs sixteen times as much. The processor time is
    // this thread's own, and the best of five, so a busy machine moves it
    // little (at a load of 30: 2.6 to 5.6 times; looking at it all again:
    // 113 times, 43 s for 60 KiB, which is not tried again).
    qint64 nShort = -1;
    for (int i = 0; i < 5; ++i) {
        const qint64 nUs = trickleCpuUs(15 * 1024);
        // Catches the -1 of a wrong result as well as a measured time of 0, which would make the
        // ratio below meaningless.
        QVERIFY(nUs > 0);
        nShort = nShort < 0 ? nUs : qMin(nShort, nUs);
    }
    qint64 nLong = -1;
    // Repeats only while the answer is open. With nShort at 2000 us, a run below 20000 us has
    // passed and the loop ends; one above 80000 us is too far off for another try to help;
    // anything between is measured again, up to five times.
    for (int i = 0; i < 5 && (nLong < 0 || (nLong >= 10 * nShort && nLong <= 40 * nShort)); ++i) {
        const qint64 nUs = trickleCpuUs(60 * 1024);
        QVERIFY(nUs > 0);
        nLong = nLong < 0 ? nUs : qMin(nLong, nUs);
    }
    qInfo("a record start a byte at a time: 15 KiB %lld us, 60 KiB %lld us", nShort, nLong);
    // The limit of 10 lies between the factor 4 of linear cost and the factor 16 of quadratic
    // cost, with room for noise on both sides.
    QVERIFY2(nLong < 10 * nShort, qPrintable(QStringLiteral("60 KiB took %1 times as long as 15 KiB")
                                                 .arg(double(nLong) / double(nShort), 0, 'f', 1)));
}

// Each row is checked in both directions, so its bytes must use exactly the spelling the writer
// chooses. Another valid escape for the same character would parse but fail the comparison of
// bytes.
void TestApiCommandRecord::bytesFieldsBytes_data()
{
    QTest::addColumn<bool>("indented");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Fields>("fields");

    QTest::newRow("client login") << false << lineOf({"tessaloadmin", "", "Login"})
                                  << fields("tessaloadmin", "", "Login");
    QTest::newRow("client response") << false << lineOf({"tessaloadmin", "", "Response", "PList|all|3|ann,bob", "17"})
                                     << fields("tessaloadmin", "", "Response", {"PList|all|3|ann,bob", "17"});
    QTest::newRow("settings command, every field")
        << false << lineOf({"u", "pw", "SetVal", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
        << fields("u", "pw", "SetVal", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    // The one-line form escapes both kinds of quotes and writes CR as a decimal reference, while
    // LF stays raw.
    QTest::newRow("markup, quotes and CR escaped")
        << false << lineOf({"a&amp;b", "&lt;/Pwd&gt;", "c", "&quot;q&quot; &apos;s&apos;", "line&#13;\nnext"})
        << fields("a&b", "</Pwd>", "c", {"\"q\" 's'", "line\r\nnext"});
    QTest::newRow("Latin-1") << false << lineOf({"J\xe9r\xf4me", "", "c"})
                             << fields(QString::fromLatin1("J\xe9r\xf4me"), "", "c");
    QTest::newRow("master login, indented") << true << indentedOf({"tessalomaster", "secret", "Login"})
                                            << fields("tessalomaster", "secret", "Login");
    QTest::newRow("matrix relay, indented") << true << indentedOf({"tessalomaster", "", "Matrix", "HDMI1", "10.0.0.7"})
                                            << fields("tessalomaster", "", "Matrix", {"HDMI1", "10.0.0.7"});
    // The indented form has its own escapes: quotes and a single ">" stay raw, ">" is escaped
    // after "]]", and CR is a hexadecimal reference. The two writers therefore cannot share one
    // escape routine unchanged.
    QTest::newRow("markup, indented") << true << indentedOf({"u", "", "Matrix", "a&lt;b&amp;c>\"]]&gt;&#xd;"})
                                      << fields("u", "", "Matrix", {"a<b&c>\"]]>\r"});
}

void TestApiCommandRecord::bytesFieldsBytes()
{
    QFETCH(bool, indented);
    QFETCH(QByteArray, bytes);
    QFETCH(Fields, fields);

    const QString strBytes = QString::fromLatin1(bytes);
    // The bytes are read in both child modes, since no row has an element inside a field. Only
    // then is the record built from the fields and written back, so a fault in reading and a fault
    // in writing fail on different lines.
    QCOMPARE(fieldsOf(CCommandRecord::parse(strBytes)), fields);
    QCOMPARE(fieldsOf(CCommandRecord::parse(strBytes, CCommandRecord::ChildTextIncluded)), fields);
    const CCommandRecord oRecord = recordOf(fields);
    QCOMPARE((indented ? oRecord.serializeIndented() : oRecord.serialize()).toLatin1(), bytes);
    QVERIFY(CCommandRecord::parse(strBytes) == oRecord);
}

void TestApiCommandRecord::indentedFormAsTheDomWroteIt_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::newRow("login") << fields("tessalomaster", "pw", "Login");
    QTest::newRow("relay with markup") << fields("tessalomaster", "", "Matrix", {"a<b&c", "10.0.0.7"});
    QTest::newRow("every field") << fields("u", "p", "c", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    QTest::newRow("quotes and closing brackets") << fields("m@st&r<1>", "\"q\" 's'", "a]]>b", {"]>", "x]]"});
    QTest::newRow("CR and LF") << fields("u", "one\r\ntwo", "c", {"end\r"});
}

void TestApiCommandRecord::indentedFormAsTheDomWroteIt()
{
    // The units the control server relays to have always had this layout
    // and this escape from a DOM document: the bytes stay the same.
    QFETCH(Fields, fields);
    QDomDocument oDoc;
    QDomElement oRoot = oDoc.createElement(QStringLiteral("P"));
    oDoc.appendChild(oRoot);
    for (int n = 1; n <= CCommandRecord::FieldCount; ++n) {
        QDomElement oElement = oDoc.createElement(QLatin1String(CCommandRecord::sTags[n]));
        // The text node is added even when the field is empty. Without it the DOM would write
        // "<Pwd/>" instead of "<Pwd></Pwd>", and the comparison would fail.
        oElement.appendChild(oDoc.createTextNode(fields.at(n - 1)));
        oRoot.appendChild(oElement);
    }
    // The 1 is the indent per level, which gives the single blank in front of each field.
    QCOMPARE(recordOf(fields).serializeIndented(), oDoc.toString(1));
}

// The markup row puts end tags and "/P>" into the values, the texts most likely to make a framer
// cut too early. The CR rows need the reference form to arrive unchanged.
void TestApiCommandRecord::crossEnds_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::newRow("login") << fields("tessaloadmin", "", "Login");
    QTest::newRow("response") << fields("tessaloadmin", "", "Response", {"HDMI|get|Status|1|1", "12"});
    QTest::newRow("relayed request") << fields("ops", "", "PList", {"all", "3", "", "", "", "", "17"});
    QTest::newRow("markup in every place") << fields("<P>", "</Pwd>", "a&b", {"</P><P>", "\"'", "x/P>y"});
    QTest::newRow("CR LF and TAB") << fields("u", "", "c", {"one\r\ntwo", "a\tb", "end\r"});
    QTest::newRow("Latin-1") << fields(QString::fromLatin1("caf\xe9"), "", "c", {QString::fromLatin1("\xfc")});
}

void TestApiCommandRecord::crossEnds()
{
    QFETCH(Fields, fields);
    const CCommandRecord oRecord = recordOf(fields);

    // What the room unit's client and the settings program write ("\r\n"
    // after it from the settings program), the server reads.
    const QByteArray baClient = oRecord.serialize().toLatin1();
    // The two records follow each other with nothing between them, so the framer has to find the
    // border by the tags alone. The line end behind them must not give a third entry.
    QCOMPARE(serverReads(baClient + baClient + "\r\n"), (QList<Fields>{fields, fields}));

    // What the server sends on to the room unit's client in one line, the
    // client reads; its reply lines in between are no records.
    const QByteArray baServer =
        CCommandParser::CreateRecord(fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4),
                                     fields.at(5), fields.at(6), fields.at(7), fields.at(8), fields.at(9),
                                     fields.at(10), fields.at(11), fields.at(12))
            .toLatin1();
    QCOMPARE(baServer, baClient);
    const QList<Fields> lstClient = clientReads("Login|1\r\n" + baServer + baServer);
    // The reply line comes first as a piece of its own with empty fields, then the two records.
    // That makes three entries, and mid(1) skips the first.
    QCOMPARE(lstClient.size(), 3);
    QCOMPARE(lstClient.mid(1), (QList<Fields>{fields, fields}));

    // What the server relays to another unit in the indented form, that
    // unit's server reads, and so would a client.
    const QByteArray baIndented = oRecord.serializeIndented().toLatin1();
    // Each indented record ends in a line feed, which then stands in front of the next one and
    // must be skipped as white space.
    QCOMPARE(serverReads(baIndented + baIndented), (QList<Fields>{fields, fields}));
    QCOMPARE(clientReads(baIndented), QList<Fields>{fields});
}

void TestApiCommandRecord::readerRules_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<Fields>("server");
    QTest::addColumn<Fields>("client");

    // The one rule the two ends read differently.
    QTest::newRow("element inside a field") << "<P><UN>u</UN><Pwd>x<b>y</b>z</Pwd><Cmd>c</Cmd></P>"
                                            << fields("u", "", "") << fields("u", "xyz", "c");
    // The rules both share.
    QTest::newRow("missing Pwd shifts the rest") << "<P><UN>u</UN><Cmd>Login</Cmd><P1>a</P1></P>"
                                                 << fields("u", "", "") << fields("u", "", "");
    // X takes UN's place; its child is the next start element, Pwd's.
    QTest::newRow("unmatched element's children count") << "<P><X><Pwd>p</Pwd></X><Cmd>c</Cmd></P>"
                                                        << fields("", "p", "c") << fields("", "p", "c");
    // The fault in P1 leaves it empty instead of "a", and both readers keep what they had read up
    // to Cmd.
    QTest::newRow("broken after Cmd") << "<P><UN>u</UN><Pwd></Pwd><Cmd>c</Cmd><P1>a&b</P1></P>"
                                      << fields("u", "", "c") << fields("u", "", "c");
}

void TestApiCommandRecord::readerRules()
{
    QFETCH(QString, xml);
    QFETCH(Fields, server);
    QFETCH(Fields, client);
    QCOMPARE(fieldsOf(CCommandParser::parse(xml)), server);
    CNuvApiClientParser oClient;
    oClient.xmlToParse(xml);
    QCOMPARE(fieldsOf(oClient.cmdInfo), client);
}

// A complete password element is expected back as plain "<Pwd></Pwd>", whatever its tags looked
// like, so the log still shows that the field was there. The rows differ in how the element is
// written, as a search for the literal tags would not match all of these forms.
void TestApiCommandRecord::passwordLeftOutOfLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("record") << "<P><UN>u</UN><Pwd>secret</Pwd><Cmd>Login</Cmd></P>"
                            << "<P><UN>u</UN><Pwd></Pwd><Cmd>Login</Cmd></P>";
    QTest::newRow("empty password") << "<P><UN>u</UN><Pwd></Pwd></P>" << "<P><UN>u</UN><Pwd></Pwd></P>";
    QTest::newRow("two records") << "<P><Pwd>one</Pwd></P><P><Pwd>two</Pwd></P>"
                                 << "<P><Pwd></Pwd></P><P><Pwd></Pwd></P>";
    QTest::newRow("unterminated") << "<P><UN>u</UN><Pwd>secret" << "<P><UN>u</UN><Pwd>";
    // Every form parse() reads as the password.
    QTest::newRow("blank in the start tag") << "<P><UN>u</UN><Pwd >secret</Pwd></P>" << "<P><UN>u</UN><Pwd></Pwd></P>";
    QTest::newRow("attribute") << "<P><UN>u</UN><Pwd a=\"1\">secret</Pwd></P>" << "<P><UN>u</UN><Pwd></Pwd></P>";
    QTest::newRow("line break in the tags") << "<P><UN>u</UN><Pwd\n>secret</Pwd\n></P>" << "<P><UN>u</UN><Pwd></Pwd></P>";
    QTest::newRow("CDATA holding an end tag") << "<P><UN>u</UN><Pwd><![CDATA[sec</Pwd>ret]]></Pwd></P>"
                                              << "<P><UN>u</UN><Pwd></Pwd></P>";
    QTest::newRow("comment holding an end tag") << "<P><UN>u</UN><Pwd>sec<!--</Pwd>-->ret</Pwd></P>"
                                                << "<P><UN>u</UN><Pwd></Pwd></P>";
    // The prefix is expected to vanish with the content, because the whole element is replaced.
    // The reader goes by the local name, so the prefixed form counts as the password too.
    QTest::newRow("namespace prefix") << "<P xmlns:x=\"urn:x\"><UN>u</UN><x:Pwd>secret</x:Pwd></P>"
                                      << "<P xmlns:x=\"urn:x\"><UN>u</UN><Pwd></Pwd></P>";
    // The value stands in the DOCTYPE and not in the element, so emptying Pwd would not be enough:
    // the declaration has to go from the log as well.
    QTest::newRow("entity from a DTD") << "<!DOCTYPE P [<!ENTITY e \"secret\">]><P><UN>u</UN><Pwd>&e;</Pwd></P>"
                                       << "<P><UN>u</UN><Pwd></Pwd></P>";
    // With no end tag everything behind the start tag is dropped, and the start tag itself stays
    // as it was written, blank included.
    QTest::newRow("unterminated with a blank") << "<P><UN>u</UN><Pwd >secret" << "<P><UN>u</UN><Pwd >";
}

void TestApiCommandRecord::passwordLeftOutOfLog()
{
    QFETCH(QString, text);
    const QString strLogged = CCommandParser::WithoutPassword(text);
    QTEST(strLogged, "logged");
    // In the CDATA row the text is split by an end tag and never contains "secret" in one piece.
    // If the cut were made at that first "</Pwd>", "ret]]" would be left over, which is why it is
    // looked for separately.
    QVERIFY(!strLogged.contains(QLatin1String("secret")) && !strLogged.contains(QLatin1String("ret]]")));
    // Parsing the log text again ties the two together: what parse() would take for the password
    // must be empty in what is logged.
    QVERIFY(CCommandParser::parse(strLogged).mcstrPwd.isEmpty());
}

// No application object is created, so what is tested here has to work without an event loop. The
// .moc include behind it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestApiCommandRecord)
#include "tst_apicommandrecord.moc"
