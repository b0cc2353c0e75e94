// The client's positional record readers: the documents the display program,
// the control server, the pointer server and a paired master send, in order
// and out of order, with missing, repeated and extra elements, and broken.
#include "CFeatureParser.h"
#include "CMouseParser.h"
#include "CNuvApiClientParser.h"
#include "CPairUserListParser.h"
#include "CRegisterParser.h"

#include <QtTest>

using Fields = QStringList;
Q_DECLARE_METATYPE(Fields)

namespace {

// Each overload flattens one record into its fields in document order, so a data row can list the
// expected values by position and a failed comparison names the index that differs.
Fields fieldsOf(const CRegisterParser::RegInformation &o)
{
    return {o.UN, o.Pwd, o.Rcode, o.P1, o.P2, o.P3, o.P4};
}

Fields fieldsOf(const CNuvApiClientParser::CmdInformation &o)
{
    return {o.mcstrUN, o.mcstrPwd, o.mcstrCmd, o.mcstrP1, o.mcstrP2, o.mcstrP3, o.mcstrP4,
            o.mcstrP5, o.mcstrP6, o.mcstrP7, o.mcstrP8, o.mcstrP9, o.mcstrP10};
}

Fields fieldsOf(const CMouseParser::EventInfo &o)
{
    return {o.mcstrCMD_ID, o.mcstrTYPE, o.mcsKEYBOARDEVENT, o.mcstrX, o.mcstrY, o.mcstrN};
}

const char *const kRegisterReply =
    "<Register><UN>1</UN><Pwd>10.0.0.7-15-1-2</Pwd><Rcode></Rcode><P1>1</P1><P2>15</P2><P3></P3><P4></P4></Register>";

// Builds a whole command record in which the caller picks Cmd, P1 and P7 and the rest is fixed, so
// a value left over from an earlier record is easy to tell: b, c and z come from here.
QString apiRecord(const QString &strCmd, const QString &strP1, const QString &strP7)
{
    return QStringLiteral("<P><UN>ops</UN><Pwd></Pwd><Cmd>%1</Cmd><P1>%2</P1><P2>b</P2><P3>c</P3><P4></P4>"
                          "<P5></P5><P6></P6><P7>%3</P7><P8></P8><P9></P9><P10>z</P10></P>\r\n")
        .arg(strCmd, strP1, strP7);
}

} // namespace

// The Register, command and pointer readers count start elements from the root and expect one name
// at each place. A name that fits stores the element's text; one that does not is passed over but
// still uses up its place. Results sit either in a static list, as with Register and feature
// records, or in a member of the reader that lasts from call to call.
class TestClientReaders : public QObject
{
    Q_OBJECT
private slots:
    void registerReply_data();
    void registerReply();
    void registerVectorPerReader();

    void commandRecord_data();
    void commandRecord();

    void pointerAnswer_data();
    void pointerAnswer();

    void pairUserList_data();
    void pairUserList();

    void featureList();
};

// The places are root 1, UN 2, Pwd 3, Rcode 4, and P1 to P4 at 5 to 8. The root's name is not
// compared. One element too few or too many moves all later ones off their places, while a swap or
// a wrong name costs just the fields concerned.
void TestClientReaders::registerReply_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<Fields>("fields");

    const Fields lstFull = {"1", "10.0.0.7-15-1-2", "", "1", "15", "", ""};
    const Fields lstEmpty = {"", "", "", "", "", "", ""};
    QTest::newRow("in order") << QString::fromLatin1(kRegisterReply) << lstFull;
    QTest::newRow("line breaks") << QStringLiteral("<Register>\n <UN>1</UN>\n <Pwd>10.0.0.7-15-1-2</Pwd>\n"
                                                   " <Rcode></Rcode>\n <P1>1</P1>\n <P2>15</P2>\n <P3></P3>\n"
                                                   " <P4></P4>\n</Register>\n")
                                 << lstFull;
    QTest::newRow("other root name") << QStringLiteral("<Reg><UN>1</UN><Pwd>p</Pwd><Rcode>r</Rcode><P1>a</P1>"
                                                       "<P2>b</P2><P3>4</P3><P4>d</P4></Reg>")
                                     << Fields{"1", "p", "r", "a", "b", "4", "d"};
    // Rcode arrives at place 3, where Pwd is expected, P1 at place 4, and so on; UN alone fits.
    QTest::newRow("missing Pwd shifts the rest")
        << QStringLiteral("<Register><UN>1</UN><Rcode>r</Rcode><P1>1</P1><P2>15</P2><P3>9</P3><P4></P4></Register>")
        << Fields{"1", "", "", "", "", "", ""};
    // Pwd and UN each stand in the other's place and are both lost. Rcode is again at place 4, so
    // from there on the values fit.
    QTest::newRow("out of order") << QStringLiteral("<Register><Pwd>p</Pwd><UN>1</UN><Rcode>r</Rcode><P1>a</P1>"
                                                    "<P2>b</P2><P3>9</P3><P4>d</P4></Register>")
                                  << Fields{"", "", "r", "a", "b", "9", "d"};
    QTest::newRow("repeated UN") << QStringLiteral("<Register><UN>1</UN><UN>2</UN><Pwd>p</Pwd><Rcode>r</Rcode>"
                                                   "<P1>a</P1><P2>b</P2><P3>9</P3><P4>d</P4></Register>")
                                 << Fields{"1", "", "", "", "", "", ""};
    QTest::newRow("wrong case loses one field")
        << QStringLiteral("<Register><UN>1</UN><pwd>p</pwd><Rcode>r</Rcode><P1>a</P1><P2>b</P2><P3>9</P3>"
                          "<P4>d</P4></Register>")
        << Fields{"1", "", "r", "a", "b", "9", "d"};
    // An element whose end never comes stores nothing, not even the part that was read; fields
    // completed before it are kept.
    QTest::newRow("truncated inside Pwd") << QStringLiteral("<Register><UN>1</UN><Pwd>10.0.0.7-1") << Fields{"1", "", "", "", "", "", ""};
    QTest::newRow("truncated after Rcode") << QStringLiteral("<Register><UN>0</UN><Pwd>p</Pwd><Rcode>7</Rcode><P1>")
                                           << Fields{"0", "p", "7", "", "", "", ""};
    QTest::newRow("mismatched end tag") << QStringLiteral("<Register><UN>1</UN><Pwd>p</Rcode><P1>a</P1></Register>")
                                        << Fields{"1", "", "", "", "", "", ""};
    QTest::newRow("two documents in one read")
        << QString::fromLatin1(kRegisterReply) + QStringLiteral("<Register><UN>0</UN></Register>") << lstFull;
    QTest::newRow("empty text") << QString() << lstEmpty;
    QTest::newRow("not xml") << QStringLiteral("getPlS|0") << lstEmpty;
    QTest::newRow("markup in a value") << QStringLiteral("<Register><UN>1</UN><Pwd>a&lt;b&amp;c|d</Pwd></Register>")
                                       << Fields{"1", "a<b&c|d", "", "", "", "", ""};
    QTest::newRow("non-ascii") << QStringLiteral("<Register><UN>1</UN><Pwd>x</Pwd><Rcode>\u4f1a</Rcode></Register>")
                               << Fields{"1", "x", QStringLiteral("\u4f1a"), "", "", "", ""};
    // Nested children of a matched element belong to its text.
    QTest::newRow("child inside a field") << QStringLiteral("<Register><UN>1<b>2</b></UN><Pwd>p</Pwd></Register>")
                                          << Fields{"12", "p", "", "", "", "", ""};

    // Seven fields and thirteen more P4 elements make twenty below the root. The extra ones lie
    // beyond place 8, so P4 keeps d.
    QString strMany = QStringLiteral("<Register><UN>1</UN><Pwd>p</Pwd><Rcode>r</Rcode><P1>a</P1><P2>b</P2>"
                                     "<P3>c</P3><P4>d</P4>");
    for (int n = 0; n < 13; ++n)
        strMany += QStringLiteral("<P4>x%1</P4>").arg(n);
    strMany += QStringLiteral("</Register>");
    QTest::newRow("twenty start elements") << strMany << Fields{"1", "p", "r", "a", "b", "c", "d"};
}

// One call adds one entry, even for empty or unreadable text, where all fields are blank. The
// reader made here also starts the static list afresh, without which the size would grow from row
// to row.
void TestClientReaders::registerReply()
{
    QFETCH(QString, xml);
    QFETCH(Fields, fields);
    CRegisterParser oParser;
    oParser.xmlToParse(xml);
    QCOMPARE(CRegisterParser::sRegInfVector.size(), 1);
    QCOMPARE(fieldsOf(CRegisterParser::sRegInfVector.at(0)), fields);
}

void TestClientReaders::registerVectorPerReader()
{
    {
        CRegisterParser oFirst;
        oFirst.xmlToParse(QString::fromLatin1(kRegisterReply));
        oFirst.xmlToParse(QStringLiteral("<Register><UN>0</UN></Register>"));
        QCOMPARE(CRegisterParser::sRegInfVector.size(), 2);
        QCOMPARE(CRegisterParser::sRegInfVector.at(1).UN, QStringLiteral("0"));
        QCOMPARE(CRegisterParser::sRegInfVector.at(1).Pwd, QString());
    }
    // A new reader per reply: entry 0 is always the reply just read.
    CRegisterParser oSecond;
    QVERIFY(CRegisterParser::sRegInfVector.isEmpty());
    oSecond.xmlToParse(QStringLiteral("<Register><UN>-2</UN></Register>"));
    QCOMPARE(CRegisterParser::sRegInfVector.size(), 1);
    QCOMPARE(CRegisterParser::sRegInfVector.at(0).UN, QStringLiteral("-2"));
}

// The places here are P 1, UN 2, Pwd 3, Cmd 4, and P1 to P10 at 5 to 14. An element that is
// present but empty overwrites the old value with an empty text; an absent, misplaced or cut-off
// one leaves it standing.
void TestClientReaders::commandRecord_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<Fields>("fields");

    QTest::newRow("relayed PList") << QStringList{apiRecord("PList", "a", "17")}
                                   << Fields{"ops", "", "PList", "a", "b", "c", "", "", "", "17", "", "", "z"};
    // Fields are not cleared: what a record lacks keeps the previous value.
    QTest::newRow("lower-case cmd keeps the previous command")
        << QStringList{apiRecord("HDMI", "1", "5"),
                       QStringLiteral("<P><UN>u2</UN><Pwd></Pwd><cmd>Reset</cmd><P1>9</P1><P2></P2><P3></P3>"
                                      "<P4></P4><P5></P5><P6></P6><P7>6</P7><P8></P8><P9></P9><P10></P10></P>")}
        << Fields{"u2", "", "HDMI", "9", "", "", "", "", "", "6", "", "", ""};
    QTest::newRow("missing Cmd shifts the rest")
        << QStringList{apiRecord("HDMI", "1", "5"), QStringLiteral("<P><UN>u2</UN><Pwd>x</Pwd><P1>9</P1><P2>8</P2></P>")}
        << Fields{"u2", "x", "HDMI", "1", "b", "c", "", "", "", "5", "", "", "z"};
    QTest::newRow("out of order")
        << QStringList{QStringLiteral("<P><Cmd>Launch</Cmd><UN>u</UN><Pwd></Pwd><P1>p1</P1></P>")}
        << Fields{"", "", "", "p1", "", "", "", "", "", "", "", "", ""};
    QTest::newRow("repeated P1")
        << QStringList{QStringLiteral("<P><UN>u</UN><Pwd></Pwd><Cmd>Control</Cmd><P1>a</P1><P1>b</P1><P2>c</P2></P>")}
        << Fields{"u", "", "Control", "a", "", "", "", "", "", "", "", "", ""};
    QTest::newRow("two records in one read")
        << QStringList{apiRecord("PList", "a", "17") + apiRecord("HDMI", "2", "18")}
        << Fields{"ops", "", "PList", "a", "b", "c", "", "", "", "17", "", "", "z"};
    // Cmd is cut off and keeps HDMI although UN is already the new one: after a broken record the
    // fields can mix two records.
    QTest::newRow("truncated keeps what was read")
        << QStringList{apiRecord("HDMI", "1", "5"), QStringLiteral("<P><UN>late</UN><Pwd></Pwd><Cmd>Res")}
        << Fields{"late", "", "HDMI", "1", "b", "c", "", "", "", "5", "", "", "z"};
    QTest::newRow("garbage changes nothing")
        << QStringList{apiRecord("PList", "a", "17"), QStringLiteral("Vol|Get|50\r\n"), QString()}
        << Fields{"ops", "", "PList", "a", "b", "c", "", "", "", "17", "", "", "z"};
}

// One reader takes all records of a row, because the carry-over between calls is what is tested.
// The result is in cmdInfo; the static list must stay empty.
void TestClientReaders::commandRecord()
{
    QFETCH(QStringList, records);
    QFETCH(Fields, fields);
    CNuvApiClientParser oParser;
    for (const QString &strRecord : records)
        oParser.xmlToParse(strRecord);
    QCOMPARE(fieldsOf(oParser.cmdInfo), fields);
    QVERIFY(CNuvApiClientParser::sCmdInfVector.isEmpty());
}

// The places are CMD 1, T 2, K 3, X 4, Y 5 and N 6. The first expected field is empty in all rows,
// even where CMD has an attribute I.
void TestClientReaders::pointerAnswer_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<Fields>("fields");

    // The quotes around R are part of the text and are kept. K is present but empty, so it clears
    // an earlier 12, whereas the absent N leaves jane standing.
    const QString strSize = QStringLiteral("<CMD I=\"1\"><T>\"R\"</T><K></K><X>1920</X><Y>1080</Y></CMD>\n");
    const QString strFull = QStringLiteral("<CMD><T>MV</T><K>12</K><X>5</X><Y>6</Y><N>jane</N></CMD>");
    QTest::newRow("size answer") << QStringList{strSize} << Fields{"", "\"R\"", "", "1920", "1080", ""};
    QTest::newRow("size answer keeps N") << QStringList{strFull, strSize}
                                         << Fields{"", "\"R\"", "", "1920", "1080", "jane"};
    QTest::newRow("missing K shifts the rest")
        << QStringList{strFull, QStringLiteral("<CMD><T>LC</T><X>7</X><Y>8</Y></CMD>")}
        << Fields{"", "LC", "12", "5", "6", "jane"};
    QTest::newRow("out of order") << QStringList{QStringLiteral("<CMD><X>1</X><T>MV</T><K>3</K><Y>2</Y></CMD>")}
                                  << Fields{"", "", "", "", "2", ""};
    QTest::newRow("repeated T") << QStringList{QStringLiteral("<CMD><T>A</T><T>B</T><X>1</X></CMD>")}
                                << Fields{"", "A", "", "1", "", ""};
    QTest::newRow("truncated") << QStringList{strFull, QStringLiteral("<CMD><T>KD</T><K>6")}
                               << Fields{"", "KD", "12", "5", "6", "jane"};
    QTest::newRow("ack only") << QStringList{strFull, QStringLiteral("\r\n")}
                              << Fields{"", "MV", "12", "5", "6", "jane"};
}

void TestClientReaders::pointerAnswer()
{
    QFETCH(QStringList, answers);
    QFETCH(Fields, fields);
    CMouseParser oParser;
    for (const QString &strAnswer : answers)
        oParser.XmlToParse(strAnswer);
    QCOMPARE(fieldsOf(oParser.eventInfo), fields);
}

// This reader goes by steps, not names: after a Location start the next item is taken as the
// address and the one after it as the name.
void TestClientReaders::pairUserList_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("entries");   // "address|name" per entry

    QTest::newRow("two compact entries")
        << QStringLiteral("<UserList><Location><LocatioIp>10.0.0.5</LocatioIp><LocationName>Board Room</LocationName>"
                          "</Location><Location><LocatioIp>10.0.0.6</LocatioIp><LocationName>Lab</LocationName>"
                          "</Location></UserList>")
        << QStringList{"10.0.0.5|Board Room", "10.0.0.6|Lab"};
    QTest::newRow("pretty printed")
        << QStringLiteral("<UserList>\n  <Location>\n    <LocatioIp>10.0.0.5</LocatioIp>\n"
                          "    <LocationName>Board Room</LocationName>\n  </Location>\n</UserList>\n")
        << QStringList{"|10.0.0.5"};
    QTest::newRow("names not compared")
        << QStringLiteral("<UserList><Location><A>1.2.3.4</A><B>x</B></Location></UserList>")
        << QStringList{"1.2.3.4|x"};
    QTest::newRow("name missing") << QStringLiteral("<UserList><Location><LocatioIp>10.0.0.9</LocatioIp></Location></UserList>")
                                  << QStringList{"10.0.0.9|"};
    QTest::newRow("closing tag missing")
        << QStringLiteral("<UserList><Location><LocatioIp>10.0.0.5</LocatioIp><LocationName>Lab</LocationName>")
        << QStringList{"10.0.0.5|Lab"};
    // The second Location start stands where the name is expected and is used up there, so it
    // makes no entry of its own.
    QTest::newRow("truncated inside the address")
        << QStringLiteral("<UserList><Location><LocatioIp>10.0.0.5</LocatioIp><Location><LocatioIp>10.0")
        << QStringList{"10.0.0.5|"};
    QTest::newRow("empty list") << QStringLiteral("<UserList></UserList>") << QStringList{};
    QTest::newRow("empty text") << QString() << QStringList{};
    QTest::newRow("not xml") << QStringLiteral("UserList|10.0.0.5") << QStringList{};
    QTest::newRow("non-ascii name")
        << QStringLiteral("<UserList><Location><LocatioIp>10.0.0.5</LocatioIp><LocationName>\u4f1a\u8bae &amp; Co"
                          "</LocationName></Location></UserList>")
        << QStringList{QStringLiteral("10.0.0.5|\u4f1a\u8bae & Co")};
}

void TestClientReaders::pairUserList()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, entries);
    CPairUserListParser oParser;
    oParser.xmlToParse(xml);
    QStringList lstRead;
    for (const CPairUserListParser::PairUserListInfo &oInfo : CPairUserListParser::sPairUserListInfoVector)
        lstRead << oInfo.mcstrLocationIp + QLatin1Char('|') + oInfo.mcstrLocationName;
    QCOMPARE(lstRead, entries);
}

void TestClientReaders::featureList()
{
    CFeatureParser oParser;
    oParser.xmlToParse(QStringLiteral("<rss><FeatureList><RC>1</RC><IP>0</IP><DC>1</DC><UC>1</UC><SS>0</SS>"
                                      "<CM>1</CM><CO>0</CO><WB>1</WB><GV>0</GV><SA>0</SA><CH>1</CH><CP>0</CP>"
                                      "<ND>0</ND><SK>0</SK><LY>0</LY><BR>1</BR><TP>0</TP><CL>1</CL><WE>0</WE>"
                                      "<GM>0</GM><FT>1</FT><CHT>1</CHT></FeatureList></rss>"));
    QCOMPARE(CFeatureParser::sFeatInfVector.size(), 1);
    // This reference points into the static list and is valid only until the next reader empties
    // that list.
    const CFeatureParser::FeatureInformation &o = CFeatureParser::sFeatInfVector.at(0);
    QCOMPARE(o.RC, 1);
    QCOMPARE(o.IP, 0);
    QCOMPARE(o.WB, 1);
    QCOMPARE(o.CHT, 1);

    CFeatureParser oBroken;
    // oParser still exists here, so it is the making of a new reader that empties the list, not
    // the end of the old one.
    QVERIFY(CFeatureParser::sFeatInfVector.isEmpty());
    oBroken.xmlToParse(QStringLiteral("<rss><FeatureList><RC>x</RC><IP>1</IP><DC"));
    QCOMPARE(CFeatureParser::sFeatInfVector.size(), 1);
    // A value that is not a number gives 0 and does not stop the reading: IP after it is still 1.
    // The broken tag after that ends the document, yet the entry is kept.
    QCOMPARE(CFeatureParser::sFeatInfVector.at(0).RC, 0);
    QCOMPARE(CFeatureParser::sFeatInfVector.at(0).IP, 1);
}

QTEST_GUILESS_MAIN(TestClientReaders)
#include "tst_clientreaders.moc"
