// The records of the display link that both ends write with one class each:
// the Register request and its reply, the Play record, and the pointer
// record of the pointer link. Each row goes bytes -> fields -> bytes, and
// across the link: what one end writes, the other end's reader reads.
#include "CMouseParser.h"
#include "CMouseRecord.h"
#include "CPlayRecord.h"
#include "CRegisterParser.h"
#include "CRegisterRecord.h"
#include "driver.h"

#include <QTest>

// QtTest stores the columns of a data table as QVariant, so both record types must be declared as
// metatypes, at global scope and before addColumn() or QFETCH() uses them.
Q_DECLARE_METATYPE(CRegisterRecord)
Q_DECLARE_METATYPE(CPlayRecord)

using registerRecord = CRegisterRecord;

// QtTest runs each test once for each row of the function with the same name and the ending _data.
// The BytesFieldsBytes tests pin the exact bytes of a record, and the ReadBy tests hand written
// records to the reader of the other end. No socket or running program takes part, so a failure
// lies in a writer or a reader.
class TestDisplayRecords : public QObject
{
    Q_OBJECT
private slots:
    void registerBytesFieldsBytes_data();
    void registerBytesFieldsBytes();
    void registerRequestReadByTheDisplay_data();
    void registerRequestReadByTheDisplay();
    void registerReplyReadByTheClient_data();
    void registerReplyReadByTheClient();
    void playBytesFieldsBytes_data();
    void playBytesFieldsBytes();
    void playReadByTheDisplay_data();
    void playReadByTheDisplay();
    void pointerReadByTheServer_data();
    void pointerReadByTheServer();
};

// These rows fix the format itself: the seven elements are written in this order, and an empty
// field still gets its pair of tags.
void TestDisplayRecords::registerBytesFieldsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CRegisterRecord>("fields");

    // Five values are given here. P3 and P4 are left out and must come out as empty elements.
    QTest::newRow("client's request")
        << QByteArray("<Register><UN>jane</UN><Pwd>pw</Pwd><Rcode>ABCD</Rcode><P1>10.0.0.9</P1><P2>15</P2>"
                      "<P3></P3><P4></P4></Register>")
        << registerRecord("jane", "pw", "ABCD", "10.0.0.9", "15");
    QTest::newRow("display's reply")
        << QByteArray("<Register><UN>1</UN><Pwd>10.0.0.7-15-1-2</Pwd><Rcode></Rcode><P1>2</P1><P2>1</P2>"
                      "<P3>1</P3><P4></P4></Register>")
        << registerRecord("1", "10.0.0.7-15-1-2", "", "2", "1", "1");
    // The password contains its own closing tag. Unless the angle brackets were escaped, a reader
    // would end the field there and take the rest as markup. Both kinds of quotes are escaped too.
    QTest::newRow("markup in the password")
        << QByteArray("<Register><UN>a&amp;b</UN><Pwd>&lt;/Pwd&gt;&quot;&apos;</Pwd><Rcode></Rcode><P1></P1>"
                      "<P2>15</P2><P3></P3><P4></P4></Register>")
        << registerRecord("a&b", "</Pwd>\"'", "", "", "15");
    QTest::newRow("user name as UTF-8")
        << QByteArray("<Register><UN>Zo\xc3\xab \xe4\xbc\x9a</UN><Pwd>p\xc3\xa4</Pwd><Rcode></Rcode><P1></P1><P2>15</P2>"
                      "<P3></P3><P4></P4></Register>")
        << registerRecord(QString::fromUtf8("Zo\xc3\xab \xe4\xbc\x9a"), QString::fromUtf8("p\xc3\xa4"), "", "", "15");
    // An XML reader turns a literal CR LF into a single line feed. Written as a character
    // reference, the CR survives, and the text comes back with both characters.
    QTest::newRow("CR as a reference, line feed as it is")
        << QByteArray("<Register><UN>a&#13;\nb</UN><Pwd></Pwd><Rcode></Rcode><P1></P1><P2>15</P2>"
                      "<P3></P3><P4></P4></Register>")
        << registerRecord("a\r\nb", "", "", "", "15");
}

void TestDisplayRecords::registerBytesFieldsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CRegisterRecord, fields);
    const CRegisterRecord oRead = CRegisterRecord::parse(QString::fromUtf8(bytes));
    // Fields are numbered from 1 to FieldCount inclusive, and field() returns a pointer to the
    // text.
    for (int n = 1; n <= CRegisterRecord::FieldCount; ++n)
        QCOMPARE(*oRead.field(n), *fields.field(n));
    // Writing is checked from both sides: the record that was read must give back its bytes, and
    // the one built by hand must give the same.
    QCOMPARE(oRead.bytes(), bytes);
    QCOMPARE(fields.bytes(), bytes);
}

// The client's request as the display program reads it: the bytes arrive,
// are decoded as UTF-8 and given to the libxml2 reader as UTF-8.
void TestDisplayRecords::registerRequestReadByTheDisplay_data()
{
    QTest::addColumn<CRegisterRecord>("request");
    QTest::newRow("plain") << registerRecord("jane", "pw", "ABCD", "10.0.0.9", "15");
    // Text that looks like a reference or the end of a CDATA section must arrive as typed: "&#1;"
    // stays four characters of text and does not become a control character.
    QTest::newRow("markup everywhere") << registerRecord("<UN>&", "a\"b'c<>", "&#1;", "]]>", "15");
    QTest::newRow("non-ASCII name and password")
        << registerRecord(QString::fromUtf8("J\xc3\xb6rg \xe4\xbc\x9a"), QString::fromUtf8("p\xc3\xa4\xc3\x9f"), "K7",
                          "10.0.0.1", "15");
    QTest::newRow("CR LF in the name") << registerRecord("a\r\nb", "p", "", "", "15");
}

void TestDisplayRecords::registerRequestReadByTheDisplay()
{
    QFETCH(CRegisterRecord, request);
    // trimmed() touches only the ends of the whole record. These are tags, so blanks or line ends
    // inside a field are not lost.
    const QByteArray baArrived = QString::fromUtf8(request.bytes()).trimmed().toUtf8();
    CRegisterCommandXML oReader;
    QVERIFY(oReader.ProcessCommand(baArrived.constData()));
    // The reader leaves its result in a static member shared by all its objects, so it must be
    // read after this row's ProcessCommand() and before the next one.
    const RegisterCommand &r = CRegisterCommandXML::sRegisterCommand;
    QCOMPARE(r.mcStrUserName, request.UN);
    QCOMPARE(r.mcStrPassword, request.Pwd);
    QCOMPARE(r.mcStrRoomCode, request.Rcode);
    QCOMPARE(r.mcStrPar1, request.P1);
    QCOMPARE(r.mnPar2, request.P2);
}

// The display's reply as the client reads it: Latin-1 text (the reply's
// fields are ASCII) through the client's reader.
void TestDisplayRecords::registerReplyReadByTheClient_data()
{
    // A reply uses the same seven fields for other things than a request. UN holds the result, for
    // example 1 in the accepted row and -2 for a name in use.
    QTest::addColumn<CRegisterRecord>("reply");
    QTest::newRow("accepted") << registerRecord("1", "10.0.0.7-15-1-2", "", "2", "1", "");
    QTest::newRow("name in use, account mode") << registerRecord("-2", "10.0.0.7-15-0-2", "", "2", "0", "1");
    QTest::newRow("room code carried") << registerRecord("1", "10.0.0.7-15-1-2", "K7QZ", "1", "2", "1");
    QTest::newRow("markup") << registerRecord("0", "<&>", "\"'", "2", "0");
}

void TestDisplayRecords::registerReplyReadByTheClient()
{
    QFETCH(CRegisterRecord, reply);
    const QString strArrived = QString::fromLatin1(reply.bytes()).trimmed();
    QCOMPARE(CRegisterRecord::parse(strArrived), reply);

    CRegisterParser oParser;
    oParser.xmlToParse(strArrived);
    // The vector is static and outlives the parser of each row. A size of 1 in the later rows
    // shows that a new reply replaces the previous one and is not appended to it.
    QCOMPARE(CRegisterParser::sRegInfVector.size(), 1);
    const CRegisterParser::RegInformation &o = CRegisterParser::sRegInfVector.at(0);
    // All seven fields are compared as one list, so a value that lands in the wrong field fails as
    // well.
    QCOMPARE(QStringList({o.UN, o.Pwd, o.Rcode, o.P1, o.P2, o.P3, o.P4}),
             QStringList({reply.UN, reply.Pwd, reply.Rcode, reply.P1, reply.P2, reply.P3, reply.P4}));
}

void TestDisplayRecords::playBytesFieldsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CPlayRecord>("fields");

    // A stop carries one empty file name, written as an empty File element. That differs from the
    // row without a file, where FileSelected has no element inside, and parsing must keep the two
    // apart.
    QTest::newRow("stop")
        << QByteArray("<Play><Commands><OSType>de</OSType><Operation>12</Operation><UserHandle>1</UserHandle>"
                      "<UserNickName>Zo\xc3\xab</UserNickName><LocalIP>10.0.0.2</LocalIP><FileSelected><File></File>"
                      "</FileSelected></Commands></Play>")
        << CPlayRecord("de", 12, "1", QString::fromUtf8("Zo\xc3\xab"), "10.0.0.2", {QString()});
    // The line feed belongs to the file name and must come back with it. A parser that trimmed the
    // text of an element would fail here.
    QTest::newRow("two files, each with a line feed")
        << QByteArray("<Play><Commands><OSType>en</OSType><Operation>14</Operation><UserHandle>1</UserHandle>"
                      "<UserNickName>u</UserNickName><LocalIP>10.0.0.2</LocalIP><FileSelected>"
                      "<File>ftp://10.0.0.2:9954//m/a.mp4\n</File><File>ftp://10.0.0.2:9954//m/\xc3\xa9.mp4\n</File>"
                      "</FileSelected></Commands></Play>")
        << CPlayRecord("en", 14, "1", "u", "10.0.0.2",
                       {"ftp://10.0.0.2:9954//m/a.mp4\n", QString::fromUtf8("ftp://10.0.0.2:9954//m/\xc3\xa9.mp4\n")});
    QTest::newRow("no file")
        << QByteArray("<Play><Commands><OSType>en</OSType><Operation>14</Operation><UserHandle>1</UserHandle>"
                      "<UserNickName>u</UserNickName><LocalIP>10.0.0.2</LocalIP><FileSelected></FileSelected>"
                      "</Commands></Play>")
        << CPlayRecord("en", 14, "1", "u", "10.0.0.2", {});
    QTest::newRow("markup in the name and a folder")
        << QByteArray("<Play><Commands><OSType></OSType><Operation>13</Operation><UserHandle>1</UserHandle>"
                      "<UserNickName>a&amp;b&lt;/UserNickName&gt;&apos;&quot;</UserNickName><LocalIP>10.0.0.2</LocalIP>"
                      "<FileSelected><File>x&lt;y&gt;.sdp</File></FileSelected></Commands></Play>")
        << CPlayRecord("", 13, "1", "a&b</UserNickName>'\"", "10.0.0.2", {"x<y>.sdp"});
}

void TestDisplayRecords::playBytesFieldsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CPlayRecord, fields);
    const CPlayRecord oRead = CPlayRecord::parse(QString::fromUtf8(bytes));
    QCOMPARE(oRead.OSType, fields.OSType);
    // The constructor is given the operation as a number, but the record holds it as text: 12
    // becomes "12".
    QCOMPARE(oRead.Operation, fields.Operation);
    QCOMPARE(oRead.UserHandle, fields.UserHandle);
    QCOMPARE(oRead.UserNickName, fields.UserNickName);
    QCOMPARE(oRead.LocalIP, fields.LocalIP);
    QCOMPARE(oRead.Files, fields.Files);
    QCOMPARE(oRead.bytes(), bytes);
    QCOMPARE(fields.bytes(), bytes);
}

// Every writer's record as the display program reads it (UTF-8 decoded,
// then the libxml2 reader). Its reader ends the file list with one more
// copy of the last entry.
void TestDisplayRecords::playReadByTheDisplay_data()
{
    QTest::addColumn<CPlayRecord>("record");
    QTest::newRow("client's stop") << CPlayRecord("de", 12, "1", QString::fromUtf8("Zo\xc3\xab"), "10.0.0.2", {QString()});
    QTest::newRow("client's play of two files")
        << CPlayRecord("en", 14, "2", "u", "10.0.0.2", {"ftp://10.0.0.2:9954//m/a b.mp4\n", "ftp://x//&<>\n"});
    // The name holds both kinds of quotes, an ampersand and angle brackets, so each character that
    // needs escaping passes through the libxml2 reader.
    QTest::newRow("server's matrix on")
        << CPlayRecord("en", 13, "1", "tessalomaster", "10.0.0.2", {"cam'1\"&<x>.sdp"});
    QTest::newRow("server's matrix off") << CPlayRecord("", 12, "1", "tessalomaster", "10.0.0.2", {QString()});
    QTest::newRow("markup in the nick name") << CPlayRecord("en", 12, "1", "</UserNickName><x>&", "10.0.0.2", {QString()});
}

void TestDisplayRecords::playReadByTheDisplay()
{
    QFETCH(CPlayRecord, record);
    const QByteArray baArrived = QString::fromUtf8(record.bytes()).trimmed().toUtf8();
    CServerCommandsXML oReader;
    QVERIFY(oReader.ProcessCommand(baArrived.constData()));
    // Checked apart from the value, so that an operation the reader found is told from one that
    // was missing.
    QVERIFY(oReader.operationSupplied());
    const CServerCommands &r = CServerCommandsXML::sServerCommands;
    QCOMPARE(r.mcCommands.mcstrOSType, record.OSType);
    // The reader holds the operation and the user handle as numbers, so they are turned back into
    // text to compare them with the record.
    QCOMPARE(QString::number(r.mcCommands.mnOperation), record.Operation);
    QCOMPARE(QString::number(r.mcCommands.mnUserHandle), record.UserHandle);
    QCOMPARE(r.mcCommands.mcstrUserNickName, record.UserNickName);
    QCOMPARE(r.mcCommands.mcstrLocalIP, record.LocalIP);
    QStringList lstFiles;
    for (const FileSelected &o : r.mcFileSelectedVector)
        lstFiles << o.mcstrFileName;
    // For files a and b the reader holds a, b, b: three entries for two files. The extra one is
    // removed before the lists are compared. A stop with its single empty name gives two empty
    // entries.
    QCOMPARE(lstFiles.size(), record.Files.size() + 1);
    lstFiles.removeLast();
    QCOMPARE(lstFiles, record.Files);
}

// The client's pointer record as the pointer server reads it, padded to
// its length when short.
void TestDisplayRecords::pointerReadByTheServer_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("bytes");

    // The record proper has 55 characters here, and ten dashes fill it up to 65. The register row
    // below has 59 and gets six.
    QTest::newRow("move, padded") << "M" << "" << 0 << 1000.0 << 500.0
                                  << "<CMD><T>M</T><K>0</K><X>1000</X><Y>500</Y><N></N></CMD>" + QString(10, '-');
    // Coordinates are written with six significant digits and rounded: 1234.5678 becomes 1234.57.
    // Leading zeros don't count, so 0.000123456789 keeps the digits 123457. With 66 characters the
    // record needs no padding.
    QTest::newRow("six significant digits") << "M" << "" << 0 << 1234.5678 << 0.000123456789
                                            << "<CMD><T>M</T><K>0</K><X>1234.57</X><Y>0.000123457</Y><N></N></CMD>";
    QTest::newRow("register with a name") << "R" << "direct" << 1000 << 0.0 << 0.0
                                          << "<CMD><T>R</T><K>1000</K><X>0</X><Y>0</Y><N>direct</N></CMD>------";
    // Escaping makes the name longer than it was typed. The record then exceeds the padded length
    // and is sent whole, neither cut nor filled.
    QTest::newRow("markup in the name, longer than the padding")
        << "R" << "O'Neil & <Co> \"x\"" << 1000 << 0.0 << 0.0
        << "<CMD><T>R</T><K>1000</K><X>0</X><Y>0</Y><N>O&apos;Neil &amp; &lt;Co&gt; &quot;x&quot;</N></CMD>";
}

void TestDisplayRecords::pointerReadByTheServer()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, bytes);

    const QString strRecord = MouseRecord::serialize(type, name, key, x, y);
    QCOMPARE(strRecord, bytes);
    // RecordLength is a minimum and not a fixed size, as the rows without padding show.
    QVERIFY(strRecord.size() >= MouseRecord::RecordLength);

    CMouseParser oParser;
    // trimmed() does not remove the dashes, since they are no white space. The parser therefore
    // gets them behind the closing tag and must still read the record.
    const int nRead = oParser.XmlToParse(QString::fromUtf8(strRecord.toUtf8()).trimmed());
    // The return value has one bit for each field that was read. The mask ignores other bits, and
    // an empty name still counts as read, as the move row requires.
    const int nAll = CMouseParser::FieldType | CMouseParser::FieldKey | CMouseParser::FieldX | CMouseParser::FieldY
        | CMouseParser::FieldName;
    QCOMPARE(nRead & nAll, nAll);
    // The coordinates are not compared with x and y, because writing has rounded them. Writing
    // them again is the check: 1234.57 read back must give 1234.57.
    const CMouseParser::EventInfo &o = oParser.eventInfo;
    QCOMPARE(o.mcstrTYPE, type);
    QCOMPARE(o.mcsKEYBOARDEVENT, QString::number(key));
    QCOMPARE(o.mcstrN, name);
    // fields -> bytes: what the server read, written again, is the record.
    QCOMPARE(MouseRecord::serialize(o.mcstrTYPE, o.mcstrN, o.mcsKEYBOARDEVENT.toInt(), o.mcstrX.toDouble(),
                                    o.mcstrY.toDouble()),
             bytes);
}

// Records and parsers need no window, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestDisplayRecords)
#include "tst_displayrecords.moc"
