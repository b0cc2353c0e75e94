// The XML command readers: Register and Play records (and the three further
// readers of the same design) read by their tag tables, with malformed,
// truncated and oversized documents.

#include "driver.h"

#include "TestEnv.h"

#include <QFile>
#include <QTest>

namespace {
// A record that fills every field, read before each row so that stale values
// would show.
const char *const scFullRegister =
    "<Register><UN>old</UN><Pwd>oldpw</Pwd><Rcode>1111</Rcode><P1>9.9.9.9</P1><P2>99</P2><P3>33</P3>"
    "<P4>four</P4><P5>five</P5><P6>66</P6><P7>seven</P7></Register>";
} // namespace

// Checks how the command readers fill their records from XML text. The rows of registerRecord_data
// and playRecord_data feed the tests of the same name. Both tests first read a complete document
// with the reader under test and then the row's document, since the records are static members
// that outlive a reader: a field showing the earlier value was kept, an empty one was cleared.
// Much of the expected data follows from one rule: a reader waits for the next tag of its table
// and passes over elements that come out of turn.
class tst_PlayerReaders : public QObject
{
    Q_OBJECT

private slots:
    void registerRecord_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("texts");   // UN Pwd Rcode P1 P2 P4 P5 P7
        QTest::addColumn<int>("p3");
        QTest::addColumn<int>("p6");

        // Arguments left out become null strings, which compare equal to empty ones in Qt, so
        // texts("bob") demands that the other seven text fields are empty, not merely unset.
        auto texts = [](QString un, QString pwd = QString(), QString rcode = QString(), QString p1 = QString(),
                        QString p2 = QString(), QString p4 = QString(), QString p5 = QString(),
                        QString p7 = QString()) { return QStringList{un, pwd, rcode, p1, p2, p4, p5, p7}; };

        // The empty P3 has to come out as 0, and the fields after P4, which this document does not
        // carry, as empty or 0 although the earlier read filled them.
        QTest::newRow("client record") << QByteArray("<Register><UN>bob</UN><Pwd>pw</Pwd><Rcode>1234</Rcode>"
                                                     "<P1>10.0.0.1</P1><P2>15</P2><P3></P3><P4></P4></Register>")
                                       << true << texts("bob", "pw", "1234", "10.0.0.1", "15") << 0 << 0;
        QTest::newRow("all ten fields") << QByteArray(scFullRegister) << true
                                        << texts("old", "oldpw", "1111", "9.9.9.9", "99", "four", "five", "seven")
                                        << 33 << 66;
        // The order of the tags matters. After UN the reader expects Pwd, so Rcode, P1 and P2 are
        // passed over although they are present, and only "bob" arrives.
        QTest::newRow("no Pwd: reader waits for it")
            << QByteArray("<Register><UN>bob</UN><Rcode>1234</Rcode><P1>a</P1><P2>15</P2></Register>") << true
            << texts("bob") << 0 << 0;
        // The same rule from the other side: Pwd comes while UN is awaited and is dropped, then P2
        // comes while Pwd is awaited and is dropped too.
        QTest::newRow("Pwd before UN") << QByteArray("<Register><Pwd>pw</Pwd><UN>bob</UN><P2>15</P2></Register>")
                                       << true << texts("bob") << 0 << 0;
        // The first Pwd ("x") is passed over because UN has not been seen. The second stands in
        // its turn and supplies "pw".
        QTest::newRow("second Pwd after UN")
            << QByteArray("<Register><Pwd>x</Pwd><UN>bob</UN><Pwd>pw</Pwd></Register>") << true
            << texts("bob", "pw") << 0 << 0;
        // The empty elements Pwd to P2 are needed here: each one takes its turn in the table,
        // otherwise P3 would not be reached and the 0 would prove nothing about its letters.
        QTest::newRow("P3 letters") << QByteArray("<Register><UN>a</UN><Pwd/><Rcode/><P1/><P2/><P3>abc</P3></Register>")
                                    << true << texts("a") << 0 << 0;
        // Leading blanks are skipped and the number ends at the first character that is no digit,
        // so " 12x" gives 12.
        QTest::newRow("P3 blank digits letter")
            << QByteArray("<Register><UN>a</UN><Pwd/><Rcode/><P1/><P2/><P3> 12x</P3></Register>") << true
            << texts("a") << 12 << 0;
        // Numbers beyond an int are clamped to its limits and do not wrap. The minimum is written
        // as -2147483647 - 1 because the literal 2147483648 does not fit an int.
        QTest::newRow("P3 out of range")
            << QByteArray("<Register><UN>a</UN><Pwd/><Rcode/><P1/><P2/><P3>99999999999</P3><P4/><P5/><P6>-99999999999</P6></Register>")
            << true << texts("a") << 2147483647 << int(-2147483647 - 1);
        // P2 is held as text despite the prefix of mnPar2, so its blanks must survive, unlike
        // those before the number in P3.
        QTest::newRow("P2 blanks kept") << QByteArray("<Register><UN>a</UN><Pwd/><Rcode/><P1/><P2> 15 </P2></Register>")
                                        << true << texts("a", "", "", "", " 15 ") << 0 << 0;
        QTest::newRow("lower-case un skipped") << QByteArray("<Register><un>a</un><UN>b</UN></Register>") << true
                                               << texts("b") << 0 << 0;
        // Text on both sides of a nested element is joined, while the nested element's own text is
        // left out: "a", then "c", without the "x".
        QTest::newRow("text around a child element")
            << QByteArray("<Register><UN>a<x>x</x>c</UN></Register>") << true << texts("ac") << 0 << 0;
        // Predefined entities, a CDATA section and a numeric character reference all end up as
        // plain characters. Reference 233 is the letter whose UTF-8 bytes are c3 a9.
        QTest::newRow("entities and CDATA")
            << QByteArray("<Register><UN>a&amp;b&lt;c<![CDATA[<d>]]></UN><Pwd>&#233;</Pwd></Register>") << true
            << texts("a&b<c<d>", QString::fromUtf8("\xc3\xa9")) << 0 << 0;
        // Line breaks, indentation and comments between elements must not use up a turn in the
        // table, so Pwd is still found after them.
        QTest::newRow("pretty-printed") << QByteArray("<Register>\n  <UN>bob</UN>\n  <!-- c -->\n  <Pwd>pw</Pwd>\n</Register>\n")
                                        << true << texts("bob", "pw") << 0 << 0;
        QTest::newRow("non-ASCII name") << QByteArray("<Register><UN>J\xc3\xb6rg \xe2\x82\xac</UN></Register>") << true
                                        << texts(QString::fromUtf8("J\xc3\xb6rg \xe2\x82\xac")) << 0 << 0;
        // UN is complete before the error, yet it must not appear: a refused Register document
        // leaves an empty record, neither "bob" nor the earlier "old". The other rows with read
        // set to false expect the same.
        QTest::newRow("not well-formed") << QByteArray("<Register><UN>bob</UN><Pwd>pw</Register>") << false
                                         << texts("") << 0 << 0;
        QTest::newRow("truncated") << QByteArray("<Register><UN>bob</UN><Pw") << false << texts("") << 0 << 0;
        QTest::newRow("empty text") << QByteArray("") << false << texts("") << 0 << 0;
        QTest::newRow("plain word") << QByteArray("getPlS") << false << texts("") << 0 << 0;
        QTest::newRow("wrong root") << QByteArray("<Play><UN>bob</UN></Play>") << false << texts("") << 0 << 0;
        QTest::newRow("bare ampersand") << QByteArray("<Register><UN>a&b</UN></Register>") << false << texts("") << 0
                                        << 0;
        // Entities are resolved exactly once. A second pass would turn the remaining "&amp;" into
        // a bare "&".
        QTest::newRow("doubly escaped ampersand")
            << QByteArray("<Register><UN>a&amp;amp;b</UN></Register>") << true << texts("a&amp;b") << 0 << 0;

        // 1 << 20 is 1048576 characters, and the first row expects the name back at full length,
        // so a reader that cut long text short would fail.
        const QByteArray baLong(1 << 20, 'n');
        QTest::newRow("1 MiB name") << QByteArray("<Register><UN>") + baLong + "</UN><Pwd>pw</Pwd></Register>" << true
                                    << texts(QString::fromLatin1(baLong), "pw") << 0 << 0;
        QTest::newRow("1 MiB unclosed") << QByteArray("<Register><UN>") + baLong << false << texts("") << 0 << 0;
        // 262144 elements of four bytes make 1 MiB. None of them is UN, so the reader must pass
        // over them and still take the name at the end.
        QTest::newRow("1 MiB of elements")
            << QByteArray("<Register>") + QByteArray("<x/>").repeated(1 << 18) + "<UN>z</UN></Register>" << true
            << texts("z") << 0 << 0;
    }

    void registerRecord()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, read);
        QFETCH(QStringList, texts);
        QFETCH(int, p3);
        QFETCH(int, p6);

        CRegisterCommandXML oReader;
        // Fills the ten fields through the same reader, so that anything the second read fails to
        // reset shows up as "old", 33 or 66.
        QVERIFY(oReader.ProcessCommand(scFullRegister));
        QCOMPARE(oReader.ProcessCommand(document.constData()), read);
        const RegisterCommand &r = CRegisterCommandXML::sRegisterCommand;
        QCOMPARE(QStringList({r.mcStrUserName, r.mcStrPassword, r.mcStrRoomCode, r.mcStrPar1, r.mnPar2, r.mcStrPar4,
                              r.mcStrPar5, r.mcStrPar7}),
                 texts);
        QCOMPARE(r.mnPar3, p3);
        QCOMPARE(r.mnPar6, p6);
    }

    // Documents must never make the reader open a file or a URL, nor expand
    // without bound.
    void registerRecordEntities()
    {
        TestEnv oEnv;
        const QString strSecret = oEnv.path(QStringLiteral("secret.txt"));
        QFile oFile(strSecret);
        // The file has to exist with its text flushed before the document is read. Otherwise a
        // reader that does follow the entity would find nothing and the test would pass for the
        // wrong reason.
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write("top secret");
        oFile.close();

        CRegisterCommandXML oReader;
        const QByteArray baExternal = "<?xml version='1.0'?><!DOCTYPE Register [<!ENTITY s SYSTEM 'file://"
                                      + strSecret.toUtf8() + "'>]><Register><UN>a&s;b</UN></Register>";
        // The return value is left unchecked on purpose of the rule tested: refusing the document
        // and reading it without the entity's content both satisfy it.
        oReader.ProcessCommand(baExternal.constData());
        QVERIFY(!CRegisterCommandXML::sRegisterCommand.mcStrUserName.contains(QLatin1String("secret")));

        QByteArray baLaughs = "<?xml version='1.0'?><!DOCTYPE Register [<!ENTITY l0 'lol'>";
        // Each entity refers ten times to the one before. With 3 characters in l0, l1 stands for
        // 30 and l9 for 3 * 10^9, far above the limit of 1000000 checked below.
        for (int i = 1; i < 10; ++i)
            baLaughs += QStringLiteral("<!ENTITY l%1 '%2'>")
                            .arg(i)
                            .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10))
                            .toUtf8();
        baLaughs += "]><Register><UN>&l9;</UN></Register>";
        oReader.ProcessCommand(baLaughs.constData());
        QVERIFY(CRegisterCommandXML::sRegisterCommand.mcStrUserName.size() < 1000000);
    }

    void playRecord_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("operationSupplied");
        QTest::addColumn<QString>("osType");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("localIp");
        QTest::addColumn<QStringList>("files");

        // The row before each document sets: OSType "prev", Operation 5,
        // UserHandle 6, UserNickName "prevnick", LocalIP "1.1.1.1".
        QTest::newRow("three files")
            << QByteArray("<Play><Commands><OSType>1</OSType><Operation>14</Operation><UserHandle>3</UserHandle>"
                          "<UserNickName>bob</UserNickName><LocalIP>10.0.0.2</LocalIP><FileSelected><File>a</File>"
                          "<File>b</File><File>c</File></FileSelected></Commands></Play>")
            << true << true << "1" << 14 << 3 << "bob" << "10.0.0.2" << QStringList({"a", "b", "c", "c"});
        // The five fields before FileSelected, as clients write them.
        auto head = [](const char *pcOperation) {
            // Supplies the five fields in table order, so a row built with it reaches FileSelected
            // and expects "o", 1, "n" and "i" beside its own operation.
            return QByteArray("<OSType>o</OSType><Operation>") + pcOperation
                + "</Operation><UserHandle>1</UserHandle><UserNickName>n</UserNickName><LocalIP>i</LocalIP>";
        };
        // The end of a FileSelected group adds one more entry holding the last file name read in
        // it. Three files a, b, c therefore give a, b, c, c, and an empty group gives a single
        // empty name.
        QTest::newRow("no files") << QByteArray("<Play><Commands>") + head("12") + "<FileSelected/></Commands></Play>"
                                  << true << true << "o" << 12 << 1 << "n" << "i" << QStringList({""});
        // Without the group nothing is added, so the list is empty and not a list with one empty
        // name.
        QTest::newRow("no FileSelected") << QByteArray("<Play><Commands>") + head("12") + "</Commands></Play>"
                                         << true << true << "o" << 12 << 1 << "n" << "i" << QStringList();
        QTest::newRow("pretty-printed")
            << QByteArray("<Play>\n <Commands>\n  <OSType>2</OSType>\n  <Operation>8</Operation>\n"
                          "  <UserHandle>4</UserHandle>\n  <UserNickName>n</UserNickName>\n  <LocalIP>i</LocalIP>\n"
                          "  <FileSelected>\n   <File>x y</File>\n   <!-- c -->\n  </FileSelected>\n </Commands>\n</Play>\n")
            << true << true << "2" << 8 << 4 << "n" << "i" << QStringList({"x y", "x y"});
        // Operation 14 comes while OSType is awaited and is dropped. The record keeps the 5 of the
        // earlier read, and operationSupplied() is what tells a caller that this value is not from
        // the present document.
        QTest::newRow("Operation before OSType is skipped")
            << QByteArray("<Play><Commands><Operation>14</Operation><OSType>3</OSType></Commands></Play>") << true
            << false << "3" << 5 << 6 << "prevnick" << "1.1.1.1" << QStringList();
        // Everything after the gap is lost, the nickname as well as the files: handle 6 and
        // "prevnick" are left from the earlier read.
        QTest::newRow("missing UserHandle: files wait for it")
            << QByteArray("<Play><Commands><OSType>o</OSType><Operation>14</Operation><UserNickName>n</UserNickName>"
                          "<FileSelected><File>a</File></FileSelected></Commands></Play>")
            << true << true << "o" << 14 << 6 << "prevnick" << "1.1.1.1" << QStringList();
        QTest::newRow("no Operation keeps the old one")
            << QByteArray("<Play><Commands><OSType>3</OSType></Commands></Play>") << true << false << "3" << 5 << 6
            << "prevnick" << "1.1.1.1" << QStringList();
        // An empty element counts as no operation at all. It does not become 0, as an empty P3
        // does in a Register record.
        QTest::newRow("empty Operation keeps the old one")
            << QByteArray("<Play><Commands><OSType>o</OSType><Operation></Operation></Commands></Play>") << true
            << false << "o" << 5 << 6 << "prevnick" << "1.1.1.1" << QStringList();
        QTest::newRow("operation beyond range")
            << QByteArray("<Play><Commands>") + head("2147483648") + "</Commands></Play>" << true << true << "o"
            << 2147483647 << 1 << "n" << "i" << QStringList();
        QTest::newRow("negative operation") << QByteArray("<Play><Commands>") + head("-7") + "</Commands></Play>"
                                            << true << true << "o" << -7 << 1 << "n" << "i" << QStringList();
        // Only a File inside FileSelected counts, so z and q are ignored, and the second "a" is
        // the entry added at the end of the group.
        QTest::newRow("File directly under Commands not taken")
            << QByteArray("<Play><Commands>") + head("14")
                   + "<File>z</File><FileSelected><File>a</File></FileSelected><File>q</File></Commands></Play>"
            << true << true << "o" << 14 << 1 << "n" << "i" << QStringList({"a", "a"});
        // The table starts afresh with the second Commands group. Its single fields overwrite the
        // first group's, so 13 replaces 14, while the files of both groups are collected in one
        // list.
        QTest::newRow("two groups")
            << QByteArray("<Play><Commands>") + head("14") + "<FileSelected><File>a</File></FileSelected></Commands>"
                   + "<Other/><Commands>" + head("13") + "<FileSelected><File>b</File></FileSelected></Commands></Play>"
            << true << true << "o" << 13 << 1 << "n" << "i" << QStringList({"a", "a", "b", "b"});
        // Unlike a Register record, a refused Play document leaves the five single fields as they
        // were. The file list is emptied all the same: the earlier "old" is gone.
        QTest::newRow("not well-formed")
            << QByteArray("<Play><Commands><Operation>14</Operation><FileSelected><File>a</File></Commands></Play>")
            << false << false << "prev" << 5 << 6 << "prevnick" << "1.1.1.1" << QStringList();
        QTest::newRow("truncated") << QByteArray("<Play><Commands><Operation>1") << false << false << "prev" << 5 << 6
                                   << "prevnick" << "1.1.1.1" << QStringList();
        QTest::newRow("wrong root") << QByteArray("<Register><Commands><Operation>1</Operation></Commands></Register>")
                                    << false << false << "prev" << 5 << 6 << "prevnick" << "1.1.1.1" << QStringList();
        // 70000 elements of 14 bytes are 980000 bytes. The list expected below has 70001 names
        // because of the entry added when the group ends.
        const QByteArray baFiles = QByteArray("<File>f</File>").repeated(70000);
        QTest::newRow("1 MiB of files")
            << QByteArray("<Play><Commands>") + head("14") + "<FileSelected>" + baFiles
                   + "</FileSelected></Commands></Play>"
            << true << true << "o" << 14 << 1 << "n" << "i" << QStringList(QVector<QString>(70001, QStringLiteral("f")).toList());
    }

    void playRecord()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, read);
        QFETCH(bool, operationSupplied);
        QFETCH(QString, osType);
        QFETCH(int, operation);
        QFETCH(int, handle);
        QFETCH(QString, nick);
        QFETCH(QString, localIp);
        QFETCH(QStringList, files);

        CServerCommandsXML oReader;
        QVERIFY(oReader.ProcessCommand("<Play><Commands><OSType>prev</OSType><Operation>5</Operation>"
                                       "<UserHandle>6</UserHandle><UserNickName>prevnick</UserNickName>"
                                       "<LocalIP>1.1.1.1</LocalIP><FileSelected><File>old</File></FileSelected>"
                                       "</Commands></Play>"));
        QCOMPARE(oReader.ProcessCommand(document.constData()), read);
        // The earlier document did supply an operation, so a row expecting false also shows that
        // the flag starts anew with each document.
        QCOMPARE(oReader.operationSupplied(), operationSupplied);
        const CServerCommands &r = CServerCommandsXML::sServerCommands;
        QCOMPARE(r.mcCommands.mcstrOSType, osType);
        QCOMPARE(r.mcCommands.mnOperation, operation);
        QCOMPARE(r.mcCommands.mnUserHandle, handle);
        QCOMPARE(r.mcCommands.mcstrUserNickName, nick);
        QCOMPARE(r.mcCommands.mcstrLocalIP, localIp);
        QStringList lstFiles;
        for (const FileSelected &f : r.mcFileSelectedVector)
            lstFiles << f.mcstrFileName;
        // Compares order and repetitions too, so the extra entry at the end of a group is part of
        // what is fixed here.
        QCOMPARE(lstFiles, files);
    }

    void furtherReaders()
    {
        CPanelCommandXML oPanel;
        QVERIFY(oPanel.ProcessCommand("<P><UN>u</UN><Pwd>p</Pwd><Cmd>c</Cmd><P1>1</P1><P2>2</P2><P3>x</P3></P>"));
        QCOMPARE(CPanelCommandXML::sPanelCommand.mcStrCommand, QStringLiteral("c"));
        QCOMPARE(CPanelCommandXML::sPanelCommand.mnPar2, 2);
        QCOMPARE(CPanelCommandXML::sPanelCommand.mnPar3, 0);
        // The document breaks off after "u". The panel record is cleared like a Register record,
        // so neither this text nor the earlier name is left.
        QVERIFY(!oPanel.ProcessCommand("<P><UN>u"));
        QCOMPARE(CPanelCommandXML::sPanelCommand.mcStrUserName, QString());

        // A wrong root is reported, and its Command groups are read all the same.
        CCommandXML oCommands("<Other><Command><P>3</P><Ch>4</Ch><UN>u</UN><CMD>go</CMD><PRM>x</PRM></Command>"
                              "<Command><UN>w</UN><P>8</P><Ch>1</Ch><UN>v</UN></Command></Other>");
        // In the second group the first UN ("w") precedes P and is passed over, and the second one
        // ("v") is taken. That group has no CMD, so "go" remains from the first.
        QVERIFY(oCommands.isRead());
        QCOMPARE(CCommandXML::sCommandsDetails.mnP, 8);
        QCOMPARE(CCommandXML::sCommandsDetails.mcstrUserName, QStringLiteral("v"));
        QCOMPARE(CCommandXML::sCommandsDetails.mcstrCommand, QStringLiteral("go"));

        CMediaXML oMedia("<rss><Media><SNO>1</SNO><MedID>7</MedID><MOrgName>a.mp4</MOrgName><User>bob</User></Media>"
                         "<Media><SNO>5</SNO><MOrgName>b.mp3</MOrgName></Media>"
                         "<Media><SNO>2</SNO><MedID>3</MedID><MOrgName>a.mp4</MOrgName></Media></rss>");
        QVERIFY(oMedia.isRead());
        // The map is keyed by MOrgName. The third entry replaces the first under "a.mp4", and the
        // second is stored under an empty key, which makes two entries out of three.
        QCOMPARE(CMediaXML::sMediaMap.size(), 2);
        QCOMPARE(CMediaXML::sMediaMap.value(QStringLiteral("a.mp4")).mnSNO, 2);
        // The replacing entry has no User, and "bob" must not carry over from the one it replaces.
        QCOMPARE(CMediaXML::sMediaMap.value(QStringLiteral("a.mp4")).mcstrUser, QString());
        // An entry without MedID waits for it: its name is never read.
        QCOMPARE(CMediaXML::sMediaMap.value(QString()).mnSNO, 5);
        // 0 and not 7: the number of the entry before does not leak into one that lacks its own.
        QCOMPARE(CMediaXML::sMediaMap.value(QString()).mnMedID, 0);
        CMediaXML oWrong("<feed><Media><MOrgName>c</MOrgName></Media></feed>");
        QVERIFY(!oWrong.isRead());
        // Here a wrong root is refused, unlike with CCommandXML, and the entries of the earlier
        // document are dropped from the shared map.
        QVERIFY(CMediaXML::sMediaMap.isEmpty());
    }
};

// The readers need no window system, so the test runs on a plain QCoreApplication without a
// display.
QTEST_GUILESS_MAIN(tst_PlayerReaders)
#include "tst_playerreaders.moc"
