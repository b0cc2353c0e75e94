// The room unit's own client's link to the control server, across a real
// socket: a listener of the test on 127.0.0.1:9982 plays the control server
// (login, relayed commands, answers and pushes, byte for byte).
#include "CNuvApiClient.h"
#include "BoxAnswerer.h"
#include "LinksSupport.h"
#include "TestEnv.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Requests are built by the client's own writer, always with an empty password. Expected answers
// are spelled out by hand instead, so a change in that writer cannot alter both sides of a
// comparison.
QByteArray record(const QString &strUN, const QString &strCmd, const QStringList &lstP)
{
    return CNuvApiClient::RecordText(strUN, QString(), strCmd, lstP).toLatin1();
}

// A relayed request as the control server writes it.
QByteArray relayed(const QString &strCmd, const QString &strP1, const QString &strP2, const QString &strP3,
                   const QString &strP7)
{
    // P7 carries the requester's number, which the client must hand back as P2 of its answer. P4
    // to P6 stay empty.
    return record(QStringLiteral("api"), strCmd,
                  {strP1, strP2, strP3, QString(), QString(), QString(), strP7}) + "\r\n";
}

// The result goes in as it is, without escaping, so this suits only results free of markup
// characters; valuesAreEscaped() writes out its bytes itself.
QByteArray answer(const QString &strResult, const QString &strRequester)
{
    return "<P><UN>tessaloadmin</UN><Pwd></Pwd><Cmd>Response</Cmd><P1>" + strResult.toLatin1() + "</P1><P2>"
        + strRequester.toLatin1()
        + "</P2><P3></P3><P4></P4><P5></P5><P6></P6><P7></P7><P8></P8><P9></P9><P10></P10></P>";
}

// The bare JID made here becomes the key in roomOf(), so people are listed in the order of their
// names unless a test changes it.
participantDetails person(const QString &strUser, int nState, const QString &strResource = QString(),
                          int nControl = 0)
{
    participantDetails oRecord;
    oRecord.mstrUserName = strUser;
    oRecord.mstrBareJid = strUser + QStringLiteral("@127.0.0.1");
    oRecord.mnState = nState;
    oRecord.mnGroupId = 9;
    oRecord.mstrResource = strResource;
    oRecord.mnControl = nControl;
    return oRecord;
}

} // namespace

// Plays the control server against a real main window. The test functions run in the order they
// are declared and depend on it: loginRecordFirst() opens the one connection that the tests after
// it write to and read from, and reconnectAndGiveUp() comes last because it closes the listener
// and uses up the attempts. The attempt count runs on through all of them, from 0 to 3. Each test
// that needs people fills the room anew, so nothing depends on who was there before.
class TestApiLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginRecordFirst();
    void answers_data();
    void answers();
    void twoRecordsInOneWrite();
    void recordSplitAcrossWrites();
    void missingFieldIsEmptyNotPrevious();
    void valuesAreEscaped();
    void pushes_data();
    void pushes();
    void resetAnswersBeforeQuestion();
    void reconnectAndGiveUp();

private:
    void roomOf(const QList<participantDetails> &lstPeople);
    // Reads from the newest connection. The marker does not match the end tags of P1 to P10, so it
    // stops only at the end of a record. When none comes within five seconds the result is empty
    // and the caller's comparison fails.
    QByteArray nextRecord() { return mpServer->takeUntil("</P>"); }

    TestEnv *mpEnv = nullptr;
    TestPeer *mpDisplay = nullptr;
    TestPeer *mpServer = nullptr;
    CMainWindow *mpWindow = nullptr;
    // Belongs to the window's master and is only borrowed here, so cleanupTestCase() does not
    // delete it.
    CNuvApiClient *mpLink = nullptr;
};

// Settings, listeners and build traits must be in place before the window is built. A taken port
// leaves the function at once with the later pointers still null, which the deletes in
// cleanupTestCase() accept.
void TestApiLink::initTestCase()
{
    mpEnv = new TestEnv;
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    mpEnv->writeScript(QStringLiteral("bin/killall"), "exit 0\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    mpDisplay = new TestPeer(9984);
    QVERIFY2(mpDisplay->isListening(), "port 9984 is taken");
    mpServer = new TestPeer(CNuvApiClient::knPort);
    QVERIFY2(mpServer->isListening(), "port 9982 is taken");
    installBuildTraits();
    mpWindow = new CMainWindow;
    mpLink = mpWindow->Master()->mpApiClient;
    QVERIFY(mpLink);
    // Building the window only starts the timer; no attempt has been made yet. The counts checked
    // in the later tests build on this zero.
    QVERIFY(mpLink->TimerActive());
    QCOMPARE(mpLink->AttemptCount(), 0);
    QVERIFY(!mpLink->Socket());
}

// The window goes first, while the listeners and the settings it was built with still exist.
void TestApiLink::cleanupTestCase()
{
    delete mpWindow;
    delete mpServer;
    delete mpDisplay;
    delete mpEnv;
}

// Writes straight into the master's participant map, without any join or leave event. The map
// sorts by bare JID, which sets the order of names in list answers, and two people with the same
// JID would leave only the later one.
void TestApiLink::roomOf(const QList<participantDetails> &lstPeople)
{
    QMap<QString, participantDetails> &mapRoom = mpWindow->Master()->mpData->mmapParticipants;
    mapRoom.clear();
    for (const participantDetails &oRecord : lstPeople)
        mapRoom.insert(oRecord.mstrBareJid, oRecord);
}

void TestApiLink::loginRecordFirst()
{
    // The timer's attempt, made at once instead of after 20 s.
    mpLink->CreateClientSocket();
    QVERIFY(mpServer->waitForConnection());
    QCOMPARE(mpLink->AttemptCount(), 1);
    // The timer runs only to get a connection, so success stops it.
    QVERIFY(!mpLink->TimerActive());
    QCOMPARE(nextRecord(),
             QByteArray("<P><UN>tessaloadmin</UN><Pwd></Pwd><Cmd>Login</Cmd><P1></P1><P2></P2><P3></P3><P4></P4>"
                        "<P5></P5><P6></P6><P7></P7><P8></P8><P9></P9><P10></P10></P>"));
    // Nothing after the record's end.
    QTest::qWait(50);
    // A line end after the record, such as the server puts after its own, would show up here.
    QCOMPARE(mpServer->data(), QByteArray());
}

// Each row gives the command, P1 to P3 and the text expected in P1 of the answer. The rows count
// on the room that answers() sets up: ann and cat presenting, bob and tab not, cat already with
// control. That room is rebuilt for each row, but the window and the connection are the same
// throughout.
void TestApiLink::answers_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("p1");
    QTest::addColumn<QString>("p2");
    QTest::addColumn<QString>("p3");
    QTest::addColumn<QString>("expected");   // empty: no answer at all

    // An empty kind is answered as kind 3, which counts the unit's own user too: four people and
    // tessaloadmin make 5.
    QTest::newRow("cnt, kind empty") << "PList" << "cnt" << "" << "" << "PList|cnt|3|5";
    QTest::newRow("CNT presenting") << "PList" << "CNT" << "1" << "" << "PList|CNT|1|2";
    QTest::newRow("cnt, kind not a number") << "PList" << "cnt" << "abc" << "" << "PList|cnt|abc|2";
    // Only this list ends without a closing "#", because tessaloadmin is added last; the lists by
    // kind end each name with one.
    QTest::newRow("all, kind empty") << "PList" << "all" << "" << "" << "PList|all|3|ann#bob#tab#cat#tessaloadmin";
    QTest::newRow("all presenting") << "PList" << "all" << "1" << "" << "PList|all|1|ann#cat#";
    // Nobody in the room has state 2, and an empty list is reported as an error instead of as
    // empty text.
    QTest::newRow("all waiting, none") << "PList" << "all" << "2" << "" << "PList|all|2|Error14";
    QTest::newRow("all with states") << "PList" << "all" << "4" << "" << "PList|all|4|ann_1#bob_0#tab_0#cat_1#";
    // A known command with an argument it does not know is answered with its bare name and a bar.
    // A command name that is not known, or is in the wrong case, gets no answer at all, as the
    // next two rows show.
    QTest::newRow("PList other word") << "PList" << "some" << "" << "" << "PList|";
    QTest::newRow("command in lower case") << "plist" << "cnt" << "" << "" << "";
    QTest::newRow("unknown command") << "Bogus" << "" << "" << "" << "";

    // The answer spells the word its own way, "Get" for "get" or "GET", while PList gives back
    // "cnt" or "CNT" as it was sent.
    QTest::newRow("get presenting") << "DisplayStatus" << "get" << "ann" << "" << "DisplayStatus|Get|Presenting";
    QTest::newRow("get nobody") << "DisplayStatus" << "GET" << "zed" << "" << "DisplayStatus|";
    QTest::newRow("set nobody") << "DisplayStatus" << "set" << "zed" << "1" << "DisplayStatus|Set|UsrNotExist";
    QTest::newRow("set already presenting") << "DisplayStatus" << "set" << "ann" << "1"
                                            << "DisplayStatus|Set|AlreadyPresenting";
    QTest::newRow("stop already stopped") << "DisplayStatus" << "set" << "bob" << "0"
                                          << "DisplayStatus|Set|AlreadyNotPresenting";
    QTest::newRow("start bob") << "DisplayStatus" << "set" << "bob" << "1" << "DisplayStatus|Set|bob|1";
    QTest::newRow("set, other P3") << "DisplayStatus" << "set" << "bob" << "5" << "DisplayStatus|";

    QTest::newRow("HDMI cnt") << "HDMI" << "cnt" << "" << "" << "HDMI|cnt|0";
    // A question about a card is answered with "Status", not with the word "get" that asked it.
    QTest::newRow("HDMI card 1 not shown") << "HDMI" << "get" << "1" << "" << "HDMI|Status|1|0";
    QTest::newRow("HDMI card 3") << "HDMI" << "get" << "3" << "" << "HDMI|";
    QTest::newRow("HDMI on, card 3") << "HDMI" << "on" << "3" << "" << "HDMI|On|3|1";
    QTest::newRow("HDMI off, card 1") << "HDMI" << "Off" << "1" << "" << "HDMI|Off|1|1";
    QTest::newRow("HDMI switch") << "HDMI" << "switch" << "" << "" << "HDMI|switch|1|1";
    QTest::newRow("HDMI other") << "HDMI" << "up" << "" << "" << "HDMI|";

    QTest::newRow("share on") << "ScreenShare" << "On" << "" << "" << "ScreenShare|On|1";
    QTest::newRow("share off") << "ScreenShare" << "off" << "" << "" << "ScreenShare|Off|1";
    QTest::newRow("share other") << "ScreenShare" << "x" << "" << "" << "ScreenShare|";
    QTest::newRow("whiteboard on") << "WhiteBoard" << "On" << "" << "" << "WhiteBoard|On|1";
    QTest::newRow("whiteboard off") << "WhiteBoard" << "Off" << "" << "" << "WhiteBoard|Error15";

    // Each error follows from one person in the room: tab has the resource Tablet, ann has no
    // control to take back, cat has control already, and bob is not presenting.
    QTest::newRow("control tablet") << "Control" << "1" << "tab" << "" << "Control|Error113";
    QTest::newRow("take back, not controlled") << "Control" << "0" << "ann" << "" << "Control|Error111";
    QTest::newRow("grant, already controlled") << "Control" << "1" << "cat" << "" << "Control|Error112";
    QTest::newRow("grant, not presenting") << "Control" << "1" << "bob" << "" << "Control|Error114";
    QTest::newRow("grant to presenter") << "Control" << "2" << "ann" << "" << "";

    // Code 0 looks the name up among the listed applications, and a code that is not a number gets
    // the same answer. Codes 1 and 4 are not answered.
    QTest::newRow("launch unlisted name") << "Launch" << "0" << "Zoom" << "" << "Launch|Error121";
    QTest::newRow("launch code not a number") << "Launch" << "abc" << "Zoom" << "" << "Launch|Error121";
    QTest::newRow("launch code 1") << "Launch" << "1" << "" << "" << "";
    QTest::newRow("launch code 4") << "Launch" << "4" << "example.org" << "" << "";
    QTest::newRow("no application list") << "GetTPApp" << "" << "" << "" << "GetTPApp|Error122";
}

void TestApiLink::answers()
{
    QFETCH(QString, cmd);
    QFETCH(QString, p1);
    QFETCH(QString, p2);
    QFETCH(QString, p3);
    QFETCH(QString, expected);
    // The connection comes from loginRecordFirst(); without it the writes below would go through a
    // null pointer.
    QVERIFY(mpServer->socket());

    // Keys in order: ann, bob, tab, zcat.
    participantDetails oCat = person(QStringLiteral("cat"), 1, QString(), 1);
    // By name cat would come before tab. The changed key puts it last, which shows that lists are
    // sorted by JID while they print the user name.
    oCat.mstrBareJid = QStringLiteral("zcat@127.0.0.1");
    roomOf({person(QStringLiteral("ann"), 1), person(QStringLiteral("bob"), 0),
            person(QStringLiteral("tab"), 0, QStringLiteral("Tablet")), oCat});

    mpServer->socket()->write(relayed(cmd, p1, p2, p3, QStringLiteral("17")));
    // A request that always answers follows: when the one above gives no
    // answer, this one's is the first to arrive.
    mpServer->socket()->write(relayed(QStringLiteral("HDMI"), QStringLiteral("x"), QString(), QString(),
                                      QStringLiteral("99")));
    if (!expected.isEmpty())
        QCOMPARE(nextRecord(), answer(expected, QStringLiteral("17")));
    // This also catches a second answer to the first request, and leaves nothing unread for the
    // next row.
    QCOMPARE(nextRecord(), answer(QStringLiteral("HDMI|"), QStringLiteral("99")));
}

void TestApiLink::twoRecordsInOneWrite()
{
    roomOf({person(QStringLiteral("ann"), 1), person(QStringLiteral("bob"), 0)});
    // Back to back, without the line end between them.
    QByteArray baBoth = relayed(QStringLiteral("PList"), QStringLiteral("cnt"), QString(), QString(), QStringLiteral("1"));
    baBoth.chop(2);
    baBoth += relayed(QStringLiteral("DisplayStatus"), QStringLiteral("get"), QStringLiteral("bob"), QString(),
                      QStringLiteral("2"));
    mpServer->socket()->write(baBoth);
    // The 3 at the end is ann, bob and the unit's own user.
    QCOMPARE(nextRecord(), answer(QStringLiteral("PList|cnt|3|3"), QStringLiteral("1")));
    QCOMPARE(nextRecord(), answer(QStringLiteral("DisplayStatus|Get|NotPresenting"), QStringLiteral("2")));
}

void TestApiLink::recordSplitAcrossWrites()
{
    roomOf({person(QStringLiteral("ann"), 1)});
    const QByteArray baRecord = relayed(QStringLiteral("PList"), QStringLiteral("all"), QStringLiteral("1"), QString(),
                                        QStringLiteral("33"));
    // Cuts inside the tag itself: the first part ends in "<P" and the second begins with "7>33".
    const int nCut = baRecord.indexOf("<P7>") + 2;
    mpServer->socket()->write(baRecord.left(nCut));
    mpServer->socket()->flush();
    // Gives the client time to read the first part by itself; otherwise both parts could arrive in
    // one read and the split would test nothing.
    QTest::qWait(100);
    QCOMPARE(mpServer->data(), QByteArray());   // half a record is not acted on
    mpServer->socket()->write(baRecord.mid(nCut));
    QCOMPARE(nextRecord(), answer(QStringLiteral("PList|all|1|ann#"), QStringLiteral("33")));
    QTest::qWait(50);
    QCOMPARE(mpServer->data(), QByteArray());   // and only once
}

void TestApiLink::missingFieldIsEmptyNotPrevious()
{
    roomOf({person(QStringLiteral("ann"), 1)});
    mpServer->socket()->write(relayed(QStringLiteral("PList"), QStringLiteral("cnt"), QStringLiteral("1"), QString(),
                                      QStringLiteral("17")));
    QCOMPARE(nextRecord(), answer(QStringLiteral("PList|cnt|1|1"), QStringLiteral("17")));
    // No P2 and no P7 in this one.
    mpServer->socket()->write("<P><UN>api</UN><Pwd></Pwd><Cmd>PList</Cmd><P1>cnt</P1></P>\r\n");
    // Had P2 and P7 been kept from the request before, this would be "PList|cnt|1|1" for requester
    // 17. Empty P2 means kind 3 instead, ann and the unit's own user, and the requester comes back
    // empty.
    QCOMPARE(nextRecord(), answer(QStringLiteral("PList|cnt|3|2"), QString()));
}

void TestApiLink::valuesAreEscaped()
{
    // The first name needs all three escapes. The second ends in a euro sign, which Latin-1 does
    // not have, so it goes out as a question mark.
    roomOf({person(QStringLiteral("a<b>&c"), 0), person(QString::fromUtf8("z\xe2\x82\xac"), 0)});
    mpServer->socket()->write(relayed(QStringLiteral("PList"), QStringLiteral("all"), QStringLiteral("0"), QString(),
                                      QStringLiteral("5")));
    const QByteArray baAnswer = nextRecord();
    QCOMPARE(baAnswer, QByteArray("<P><UN>tessaloadmin</UN><Pwd></Pwd><Cmd>Response</Cmd>"
                                  "<P1>PList|all|0|a&lt;b&gt;&amp;c#z?#</P1><P2>5</P2><P3></P3><P4></P4><P5></P5>"
                                  "<P6></P6><P7></P7><P8></P8><P9></P9><P10></P10></P>"));
}

// An empty text here still means a record is sent, with an empty P1, unlike in answers_data(). The
// count ignores the value given and reports ann, bob and the unit's own user. Presenting and
// NotPresenting fix the last number at 1 and 0 whatever the value, as 7 and 1 show; any other
// state passes its value on.
void TestApiLink::pushes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("count") << "PList" << "cnt" << 1 << "PList|UP|cnt|3";
    QTest::newRow("joined") << "PList" << "All" << 1 << "PList|UP|ann|1";
    QTest::newRow("left") << "PList" << "All" << 0 << "PList|UP|ann|0";
    QTest::newRow("PList other detail") << "PList" << "all" << 1 << "";
    QTest::newRow("presenting") << "DisplayStatus" << "Presenting" << 7 << "DisplayStatus|UP|ann|1";
    QTest::newRow("not presenting") << "DisplayStatus" << "NotPresenting" << 1 << "DisplayStatus|UP|ann|0";
    QTest::newRow("other state") << "DisplayStatus" << "Paused" << 5 << "DisplayStatus|UP|ann|5";
    QTest::newRow("other command") << "Chat" << "x" << 1 << "";
}

// No request comes before a push, so P2, which names the requester in an answer, stays empty.
void TestApiLink::pushes()
{
    QFETCH(QString, command);
    QFETCH(QString, detail);
    QFETCH(int, value);
    QFETCH(QString, text);
    roomOf({person(QStringLiteral("ann"), 1), person(QStringLiteral("bob"), 0)});
    mpWindow->Master()->WriteUpdateNUVApiClient(QStringLiteral("ann"), command, detail, value);
    QCOMPARE(nextRecord(), "<P><UN>tessaloadmin</UN><Pwd></Pwd><Cmd>Update</Cmd><P1>" + text.toLatin1()
                               + "</P1><P2></P2><P3></P3><P4></P4><P5></P5><P6></P6><P7></P7><P8></P8><P9></P9>"
                                 "<P10></P10></P>");
}

void TestApiLink::resetAnswersBeforeQuestion()
{
    QByteArray baSeenWhileAsking;
    // The question is modal: look at the wire while it is open, then cancel.
    BoxAnswerer oAnswer(QMessageBox::Cancel);
    // This runs while the question is still open, before the button is pressed, so what it reads
    // was sent without waiting for the user's choice.
    oAnswer.onlyNext().pressWith([&](QAbstractButton *pButton) {
        mpServer->socket()->waitForReadyRead(100);
        // The bytes may already be in the peer's buffer or still in the socket, so both are
        // joined. Clearing the buffer afterwards lets the last check see only what follows the
        // Cancel.
        baSeenWhileAsking = mpServer->data() + mpServer->socket()->readAll();
        mpServer->data().clear();
        pButton->click();
    });
    mpServer->socket()->write(relayed(QStringLiteral("Reset"), QString(), QString(), QString(), QStringLiteral("8")));
    QTRY_COMPARE(oAnswer.count(), 1);
    QCOMPARE(oAnswer.mlstNames, QStringList{QStringLiteral("CloseQuestion")});
    QCOMPARE(oAnswer.mlstTexts.first(),
             QStringLiteral("This will end the current running session. Do you want to reset?"));
    QCOMPARE(baSeenWhileAsking, answer(QStringLiteral("Reset|1"), QStringLiteral("8")));
    // Cancel: nothing else goes to the requester.
    QTest::qWait(50);
    QCOMPARE(mpServer->data(), QByteArray());
}

void TestApiLink::reconnectAndGiveUp()
{
    // The control server drops us: the timer runs again.
    mpServer->socket()->disconnectFromHost();
    QTRY_VERIFY(mpLink->TimerActive());
    // Losing the connection is not an attempt, and the login that worked did not set the count
    // back to 0.
    QCOMPARE(mpLink->AttemptCount(), 1);

    // Second attempt while the server listens: connected and logged in again.
    mpLink->CreateClientSocket();
    // The peer counts every connection it ever accepted, dropped ones included, so the second
    // attempt is number 2. From here nextRecord() reads from the new one.
    QVERIFY(mpServer->waitForConnection(2));
    QCOMPARE(mpLink->AttemptCount(), 2);
    QVERIFY(!mpLink->TimerActive());
    QVERIFY(nextRecord().contains("<Cmd>Login</Cmd>"));

    // Gone for good: the third attempt fails and stops the timer for ever.
    mpServer->close();
    mpServer->socket()->disconnectFromHost();
    QTRY_VERIFY(mpLink->TimerActive());
    // The result is checked without running the event loop, so the refused connection must be
    // known by the time this call returns.
    mpLink->CreateClientSocket();
    QCOMPARE(mpLink->AttemptCount(), 3);
    QVERIFY(!mpLink->TimerActive());
    // A push now costs one more connection try and is dropped.
    mpWindow->Master()->WriteUpdateNUVApiClient(QStringLiteral("ann"), QStringLiteral("PList"), QStringLiteral("cnt"), 1);
    // The extra try is not counted and does not start the timer again, so the link stays given up.
    QCOMPARE(mpLink->AttemptCount(), 3);
    QVERIFY(!mpLink->TimerActive());
}

// The class is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestApiLink)
#include "tst_apilink.moc"
