// The command record of the control server: positional parsing, cutting
// records off a connection's input, the log form without the password and
// the records the server writes.
#include "CCommandRecord.h"
#include "CNuvApiClientParser.h"
#include "cparser.h"
#include "cserver.h"

#include <QtTest>

using Info = CCommandParser::CmdInformation;

static QByteArray record(const QString &strUN, const QString &strPwd, const QString &strCmd,
                         const QString &strP1 = QString())
{
    return CCommandParser::CreateRecord(strUN, strPwd, strCmd, strP1).toLatin1();
}

class TestApiCommandRecord : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void takeRecord_data();
    void takeRecord();
    void overflowDropsInput();
    void writtenRecordRoundTrips_data();
    void writtenRecordRoundTrips();
    void controlCharactersThroughBothEnds_data();
    void controlCharactersThroughBothEnds();
    void inputTakenByteByByte();
    void indentedFormParses();
    void passwordLeftOutOfLog_data();
    void passwordLeftOutOfLog();
};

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
    QTest::newRow("indented with white space") << "\r\n<P>\n <UN>u</UN>\n <Pwd/>\n <Cmd>Vol</Cmd>\n</P>\n"
                                               << "u" << "" << "Vol" << "" << "";
    // Leaving out Pwd shifts Cmd and everything after it off its position.
    QTest::newRow("Pwd left out") << "<P><UN>u</UN><Cmd>Login</Cmd><P1>a</P1></P>" << "u" << "" << "" << "" << "";
    QTest::newRow("root name ignored") << "<Q><UN>u</UN><Pwd></Pwd><Cmd>c</Cmd></Q>" << "u" << "" << "c" << "" << "";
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
    QTest::newRow("bare ampersand stops") << "<P><UN>u</UN><Pwd></Pwd><Cmd>a&b</Cmd></P>" << "u" << "" << "" << "" << "";
    QTest::newRow("Latin-1 text") << QString::fromLatin1("<P><UN>J\xe9r\xf4me</UN><Pwd></Pwd><Cmd>c</Cmd></P>")
                                  << QString::fromLatin1("J\xe9r\xf4me") << "" << "c" << "" << "";
}

void TestApiCommandRecord::parse()
{
    QFETCH(QString, xml);
    const Info oInfo = CCommandParser::parse(xml);
    QTEST(oInfo.mcstrUN, "un");
    QTEST(oInfo.mcstrPwd, "pwd");
    QTEST(oInfo.mcstrCmd, "cmd");
    QTEST(oInfo.mcstrP1, "p1");
    QTEST(oInfo.mcstrP10, "p10");
}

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
    QTest::newRow("split in three") << QList<QByteArray>{a.left(10), a.mid(10, 30), a.mid(40)} << QStringList{"a"}
                                    << QByteArray();
    QTest::newRow("split inside closing tag") << QList<QByteArray>{a.left(a.size() - 2), a.right(2)}
                                              << QStringList{"a"} << QByteArray();
    QTest::newRow("record then start of next") << QList<QByteArray>{a + b.left(20)} << QStringList{"a"} << b.left(20);
    QTest::newRow("blank only") << QList<QByteArray>{"\r\n  \t"} << QStringList{} << QByteArray();
    QTest::newRow("junk handed over") << QList<QByteArray>{"garbage"} << QStringList{""} << QByteArray();
    QTest::newRow("junk then record") << QList<QByteArray>{"junk</P>" + a} << QStringList{"", "a"} << QByteArray();
    QTest::newRow("junk glued to record") << QList<QByteArray>{"junk" + a + "\r\n"} << QStringList{"", "a"}
                                          << QByteArray();
    QTest::newRow("junk glued to start of record") << QList<QByteArray>{"junk" + a.left(20), a.mid(20)}
                                                   << QStringList{"", "a"} << QByteArray();
    QTest::newRow("white space before broken record") << QList<QByteArray>{"\r\n<P><UN>u</UN><<&</P>"}
                                                      << QStringList{"u"} << QByteArray();
}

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
        CCommandParser::TakeResult eResult;
        while ((eResult = CCommandParser::TakeRecord(baPending, strRecord)) == CCommandParser::Record)
            lstTaken << CCommandParser::parse(strRecord).mcstrUN;
        QCOMPARE(eResult, CCommandParser::NoRecord);
    }
    QCOMPARE(lstTaken, records);
    QCOMPARE(baPending, left);
}

void TestApiCommandRecord::overflowDropsInput()
{
    // The start of a record that never ends is not kept for ever.
    QByteArray baPending = "<P><UN>" + QByteArray(CCommandParser::MaxPendingBytes, 'x');
    QString strRecord;
    QCOMPARE(CCommandParser::TakeRecord(baPending, strRecord), CCommandParser::Overflow);
    QVERIFY(baPending.isEmpty());
    // Its tail, when it comes, is not taken for a record of its own.
    baPending = "</UN></P>";
    QCOMPARE(CCommandParser::TakeRecord(baPending, strRecord), CCommandParser::Record);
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
    QFETCH(QString, value);
    const QString strXml = CCommandParser::CreateRecord(value, QString(), QStringLiteral("PList"), value, value,
                                                        value, QString(), QString(), QString(), QStringLiteral("7"));
    // One line, one record: nothing in a value can end it early.
    QVERIFY(!strXml.contains(QLatin1Char('\n')));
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
    QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << QStringLiteral("P2");
    QTest::newRow("ESC") << QStringLiteral("\x1b[31m") << QStringLiteral("P2");
    QTest::newRow("BEL") << QStringLiteral("\a") << QStringLiteral("P2");
    QTest::newRow("U+FFFF") << QString(QChar(0xffff)) << QStringLiteral("P2");
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << QStringLiteral("P2");
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xf0\x9f\x98\x80") << QString();
}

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
        QVERIFY(CCommandParser::CreateRecord(QStringLiteral("u"), QString(), QStringLiteral("PList"), value).isEmpty());
        return;
    }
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
    const auto usersOf = [](const QList<QByteArray> &lstChunks, QByteArray &baLeft) {
        CCommandParser::Input oInput;
        QStringList lstUsers;
        QString strRecord;
        for (const QByteArray &baChunk : lstChunks) {
            oInput.append(baChunk);
            while (oInput.take(strRecord) == CCommandParser::Record) {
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
    QCOMPARE(lstWhole, (QStringList{"a/X", "b/Y\r", "u/"}));
    QCOMPARE(usersOf(lstBytes, baLeftTrickle), lstWhole);
    QCOMPARE(baLeftTrickle, baLeftWhole);
    QCOMPARE(baLeftWhole, record("c", "", "Z").left(30));
}

void TestApiCommandRecord::indentedFormParses()
{
    const QString strXml = CServer::CreateXML(QStringLiteral("u"), QString(), QStringLiteral("Matrix"),
                                              QStringLiteral("a<b"), QString(), QString(), QString(), QString(),
                                              QString(), QString(), QString(), QString(), QStringLiteral("z"));
    QVERIFY(strXml.contains(QLatin1String("\n <UN>u</UN>")));
    const Info oInfo = CCommandParser::parse(strXml);
    QCOMPARE(oInfo.mcstrUN, QStringLiteral("u"));
    QCOMPARE(oInfo.mcstrCmd, QStringLiteral("Matrix"));
    QCOMPARE(oInfo.mcstrP1, QStringLiteral("a<b"));
    QCOMPARE(oInfo.mcstrP10, QStringLiteral("z"));
}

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
    QTest::newRow("namespace prefix") << "<P xmlns:x=\"urn:x\"><UN>u</UN><x:Pwd>secret</x:Pwd></P>"
                                      << "<P xmlns:x=\"urn:x\"><UN>u</UN><Pwd></Pwd></P>";
    QTest::newRow("entity from a DTD") << "<!DOCTYPE P [<!ENTITY e \"secret\">]><P><UN>u</UN><Pwd>&e;</Pwd></P>"
                                       << "<P><UN>u</UN><Pwd></Pwd></P>";
    QTest::newRow("unterminated with a blank") << "<P><UN>u</UN><Pwd >secret" << "<P><UN>u</UN><Pwd >";
}

void TestApiCommandRecord::passwordLeftOutOfLog()
{
    QFETCH(QString, text);
    const QString strLogged = CCommandParser::WithoutPassword(text);
    QTEST(strLogged, "logged");
    QVERIFY(!strLogged.contains(QLatin1String("secret")) && !strLogged.contains(QLatin1String("ret]]")));
    QVERIFY(CCommandParser::parse(strLogged).mcstrPwd.isEmpty());
}

QTEST_APPLESS_MAIN(TestApiCommandRecord)
#include "tst_apicommandrecord.moc"
