// The participant's collaboration mouse client with the participant build's
// input capture, on an X server of 1920x1080 that this test process draws on
// and whose input XTest (xdotool) makes. The pointer server is first a
// listening socket of the test's own on 127.0.0.2:9989, where the exact
// records matter, then the real NUVMouseServer on a second X server of
// 3840x1080.
#include "CEventTap.h"
#include "CMouseClient.h"
#include "CMouseClientCapture.h"
#include "CollabXWindow.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

#include <QCursor>
#include <QKeyEvent>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <QtTest>

namespace {

// Builds the text a record must have on the wire, to compare whole. The last arg() call fills %3
// to %5 in one go, so a percent sign in the name is not taken for a place marker.
QString record(const QString &strType, int nKey = 0, const QString &strX = QStringLiteral("0"),
               const QString &strY = QStringLiteral("0"), const QString &strName = QString())
{
    QString s = QStringLiteral("<CMD><T>%1</T><K>%2</K><X>%3</X><Y>%4</Y><N>%5</N></CMD>")
                    .arg(strType)
                    .arg(nKey)
                    .arg(strX, strY, strName);
    // Records are padded with hyphens to 65 characters: "M" with key 0, x 120 and y 105 is 54
    // characters long and gets 11 hyphens. leftJustified() does not cut, so a longer record would
    // keep its full length.
    return s.leftJustified(65, QLatin1Char('-'));
}

// The K field is empty here, which leaves all edges of the unit's desktop closed; moves_data()
// puts values such as "-1,0" there to open one. Against the local 1920x1080 screen the size gives
// the ratios 2.0 and 1.0.
const QByteArray kReply3840 = "<CMD I=\"R\"><T>\"R\"</T><K></K><X>3840</X><Y>1080</Y></CMD>\n";

// The test's own pointer server: keeps every record, answers each read with
// "\r\n" while it acknowledges.
class RecordSink : public QObject
{
public:
    RecordSink()
    {
        // The sink lives in the test's own thread, so connections are accepted and records read
        // while the event loop runs. That is why the tests look at it through QTRY macros or after
        // a qWait().
        connect(&mcServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *pSocket = mcServer.nextPendingConnection()) {
                mpPeer = pSocket;
                connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] {
                    // TCP keeps no record borders: one read may bring several records or a part of
                    // one. The bytes are therefore just collected here, and records() cuts them
                    // apart later. One read gets one acknowledgement, however many records it
                    // held.
                    mbaReceived += pSocket->readAll();
                    if (mbAck)
                        pSocket->write("\r\n");
                });
            }
        });
    }
    bool start() { return mcServer.listen(QHostAddress(QStringLiteral("127.0.0.2")), CMouseClient::snPort); }
    // Closes the connection and gives up port 9989 on 127.0.0.2. realServerPointer() calls it
    // before NUVMouseServer starts; nothing starts the sink again, so the tests after that one
    // connect to 127.0.0.1.
    void stop()
    {
        delete mpPeer;
        mcServer.close();
    }
    // Cuts the collected bytes at each "<CMD>", so a record keeps its hyphens up to the next one.
    // A last record that has not fully arrived is returned as far as it goes; comparing under
    // QTRY_COMPARE waits for the rest.
    QStringList records() const
    {
        QStringList lst;
        const QString strAll = QString::fromUtf8(mbaReceived);
        int nAt = strAll.indexOf(QLatin1String("<CMD>"));
        while (nAt >= 0) {
            const int nNext = strAll.indexOf(QLatin1String("<CMD>"), nAt + 1);
            // A length of -1 makes mid() take everything to the end, which is right for the last
            // record.
            lst << strAll.mid(nAt, nNext < 0 ? -1 : nNext - nAt);
            nAt = nNext;
        }
        return lst;
    }
    // Returns the records so far and forgets them, so that the next comparison sees just what a
    // later step sends. Call it once the expected records are in: a late one would count towards
    // the next step.
    QStringList take()
    {
        const QStringList lst = records();
        mbaReceived.clear();
        return lst;
    }
    // Does nothing while no client is connected, so a caller has to wait for mpPeer first, as
    // replyDesktop() does.
    void write(const QByteArray &ba)
    {
        if (mpPeer) {
            mpPeer->write(ba);
            mpPeer->flush();
        }
    }

    QTcpServer mcServer;
    // The connection accepted last. The server owns the socket, and the QPointer turns null when
    // it is deleted, so stop() and write() never meet a dangling pointer.
    QPointer<QTcpSocket> mpPeer;
    QByteArray mbaReceived;
    // Set to false to play a server that still reads but no longer answers; cleanup() sets it back
    // for the next test.
    bool mbAck = true;
};

// A window of the participant's desktop that records the keys it gets.
class KeyRecorder : public QWidget
{
public:
    QStringList mlstKeys;

protected:
    // A key without text, such as Shift, still adds an empty string, so comparing with an empty
    // list shows that no key press at all came through.
    void keyPressEvent(QKeyEvent *pEvent) override { mlstKeys << pEvent->text(); }
};

} // namespace

// Each test makes its client through connectTo(), and cleanup() deletes it after every test
// function and data row. Since the class has Q_OBJECT in a .cpp file, the .moc include at the end
// is needed.
class TstCollabMouse : public QObject
{
    Q_OBJECT
public:
    explicit TstCollabMouse(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    // Qt Test runs these slots in the order they are declared, and the order matters:
    // realServerPointer() closes the sink and starts the second display and its server, which the
    // two tests after it go on using.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // The test's own pointer server.
    void handshakeAndReply();
    void moves_data();
    void moves();
    void buttons();
    void stalledServerEndsControl();
    void topEdgeStartsControl();
    void inputDuringControl_data();
    void inputDuringControl();
    void releaseKeysEndControl();
    void bottomEdgeEndsControl();
    void leavingTheEdgeInTimeCancels();

    // The real pointer server on the room display.
    void realServerPointer();
    void realServerKeys();
    void closingGivesInputBack();

private:
    bool xdo(const QString &strDisplay, const QStringList &lstArgs);
    bool local(const QStringList &lstArgs) { return xdo(mpEnv->display(), lstArgs); }
    QPoint remoteMouseLocation();
    void connectTo(const QString &strAddress);
    void startControl(int nX = 960);
    void replyDesktop();

    // Borrowed from the caller of the constructor and not deleted here, unlike mpUnit, which
    // realServerPointer() creates and cleanupTestCase() deletes.
    TestEnv *mpEnv;
    TestEnv *mpUnit = nullptr;
    RecordSink mcSink;
    CMouseClient *mpClient = nullptr;
    QProcess *mpServer = nullptr;
    KeyRecorder *mpLocalWindow = nullptr;
};

// Returns false when xdotool does not start, runs longer than a minute or ends with an exit code
// other than 0.
bool TstCollabMouse::xdo(const QString &strDisplay, const QStringList &lstArgs)
{
    QProcess oXdo;
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("DISPLAY"), strDisplay);
    oXdo.setProcessEnvironment(oEnv);
    oXdo.start(QStringLiteral("xdotool"), lstArgs);
    // Blocking on purpose: the client reads what xdotool did only when the
    // test lets its event loop run, so that moves made one after the other
    // are read in one pass (leavingTheEdgeInTimeCancels).
    return oXdo.waitForFinished(60000) && oXdo.exitCode() == 0;
}

// Reads lines such as "X=1978" and "Y=978" from xdotool's output. Without them the result stays
// (-1, -1), which matches no expected place, so a QTRY_COMPARE around the call asks again.
QPoint TstCollabMouse::remoteMouseLocation()
{
    QProcess oXdo;
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("DISPLAY"), mpUnit->display());
    oXdo.setProcessEnvironment(oEnv);
    oXdo.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    TestEnv::waitEnded(oXdo, 60000);
    QPoint cAt(-1, -1);
    for (const QByteArray &baLine : oXdo.readAllStandardOutput().split('\n')) {
        if (baLine.startsWith("X="))
            cAt.setX(baLine.mid(2).toInt());
        else if (baLine.startsWith("Y="))
            cAt.setY(baLine.mid(2).toInt());
    }
    return cAt;
}

void TstCollabMouse::initTestCase()
{
    // The capture is installed before the first client exists; connectTo() then expects a
    // connected client to have an event tap.
    CMouseClientCapture::install();
    QVERIFY(mcSink.start());
    // The participant's window that must not see the keys meant for the unit.
    mpLocalWindow = new KeyRecorder;
    // The window covers x 200 to 599 and y 300 to 599. Both the resting place (700, 700) of
    // connectTo() and the screen's centre, where the pointer is kept during control, lie outside
    // it.
    mpLocalWindow->setGeometry(200, 300, 400, 300);
    mpLocalWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpLocalWindow));
}

void TstCollabMouse::cleanup()
{
    // The client goes first, because the checks below are about what its destruction gives back,
    // also when a test ends in the middle of control. Deleting a null pointer is harmless when a
    // test made no client.
    delete mpClient;
    mpClient = nullptr;
    // Nothing of the input stays held after a client is gone.
    QVERIFY(!EventTap::inputHeld());
    QVERIFY(!EventTap::cursorHidden());
    QVERIFY(!CMouseClientCapture::eventTap);
    mcSink.mbAck = true;
    mcSink.mbaReceived.clear();
}

void TstCollabMouse::cleanupTestCase()
{
    delete mpLocalWindow;
    delete mpUnit;
}

void TstCollabMouse::connectTo(const QString &strAddress)
{
    // Takes the pointer away from the top edge before the client watches it. An earlier test may
    // have left it there, as bottomEdgeEndsControl() can, and reaching that edge is what starts
    // control.
    QVERIFY(local({QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("700")}));
    mpClient = new CMouseClient(nullptr, this);
    // The client does not become a child of the object passed to it, so Qt will not delete it with
    // the test; cleanup() has to.
    QVERIFY(!mpClient->parent());
    QVERIFY(mpClient->ConnectToServer(strAddress, QStringLiteral("Pia")));
    QVERIFY(CMouseClientCapture::eventTap);
}

void TstCollabMouse::replyDesktop()
{
    QTRY_VERIFY(mcSink.mpPeer);
    // The two records are the "R" and "MH" of the handshake. Waiting for both before the take()
    // below keeps them out of what the test compares next.
    QTRY_COMPARE(mcSink.records().size(), 2);
    mcSink.write(kReply3840);
    // 3840 / 1920 = 2.0 across and 1080 / 1080 = 1.0 down. The ratio also shows that the client
    // has read the reply, without which it could not place the pointer on the unit.
    QTRY_COMPARE(mpClient->mdRatioX, 2.0);
    QCOMPARE(mpClient->mdRatioY, 1.0);
    mcSink.take();
}

// Goes to y 100 first, so that arriving at y 0 is a real movement even if the pointer already
// rests on the top edge. It leaves "MS" and the first "M" in the sink for the caller to check or
// take.
void TstCollabMouse::startControl(int nX)
{
    QVERIFY(local({QStringLiteral("mousemove"), QString::number(nX), QStringLiteral("100")}));
    QVERIFY(local({QStringLiteral("mousemove"), QString::number(nX), QStringLiteral("0")}));
    QTRY_VERIFY(mpClient->mbActive);
    // Control being active and the input being held are waited for separately; input made before
    // the hold could still reach this desktop's windows.
    QTRY_VERIFY(EventTap::inputHeld());
}

void TstCollabMouse::handshakeAndReply()
{
    connectTo(QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(mcSink.records(),
                 QStringList({record(QStringLiteral("R"), 1000, QStringLiteral("0"), QStringLiteral("0"),
                                     QStringLiteral("Pia")),
                              record(QStringLiteral("MH"))}));
    QCOMPARE(mcSink.records().first().size(), 65);
    // The reply in two pieces, with acknowledgements before and between.
    mcSink.write("\r\n<CMD I=\"R\"><T>\"R\"</T><K>-1,");
    QTest::qWait(100);
    // The first piece ends inside the K field, so the client must keep it and change nothing until
    // the closing tag arrives.
    QCOMPARE(mpClient->mnRemoteWidth, 0);
    // Together the pieces give K the value "-1,0": the left edge becomes -1 and the top edge 0, as
    // compared below.
    mcSink.write("0</K><X>3840</X><Y>1080</Y></CMD>\n\r\n");
    QTRY_COMPARE(mpClient->mnRemoteWidth, 3840);
    QCOMPARE(mpClient->mnRemoteHeight, 1080);
    QCOMPARE(mpClient->mdRatioX, 2.0);
    QCOMPARE(mpClient->mdRatioY, 1.0);
    QCOMPARE(mpClient->mnLeftEdge, -1);
    QCOMPARE(mpClient->mnTopEdge, 0);
    // Bare acknowledgements change nothing.
    mcSink.write("\r\n\r\n");
    QTest::qWait(100);
    QCOMPARE(mpClient->mnRemoteWidth, 3840);
    QCOMPARE(mpClient->mnLeftEdge, -1);
}

// Each row gives the K field of the reply, the pointer's place on the unit, a local movement, and
// then the record, place and state expected after it. The movement is multiplied by 2 across and
// by 1 down.
void TstCollabMouse::moves_data()
{
    QTest::addColumn<QByteArray>("edges");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QString>("sent");     // "" for nothing
    QTest::addColumn<QPointF>("after");
    QTest::addColumn<bool>("active");

    const QString strNone;
    // 100 + 10 * 2 = 120 and 100 + 5 * 1 = 105.
    QTest::newRow("inside") << QByteArray() << QPointF(100, 100) << QPoint(10, 5)
                            << record(QStringLiteral("M"), 0, QStringLiteral("120"), QStringLiteral("105"))
                            << QPointF(120, 105) << true;
    // The record carries six significant digits, 1002.12, while the client keeps 1002.123456, so
    // the rounding does not add up over many moves.
    QTest::newRow("six digits") << QByteArray() << QPointF(1000.123456, 10) << QPoint(1, 0)
                                << record(QStringLiteral("M"), 0, QStringLiteral("1002.12"), QStringLiteral("10"))
                                << QPointF(1002.123456, 10) << true;
    // 5 - 10 * 2 = -15 lies beyond a closed edge. The move is dropped as a whole: the place stays
    // 5 instead of becoming 0, and nothing is sent.
    QTest::newRow("left refused") << QByteArray() << QPointF(5, 100) << QPoint(-10, 0) << strNone
                                  << QPointF(5, 100) << true;
    QTest::newRow("left and top refused") << QByteArray() << QPointF(5, 3) << QPoint(-10, -5) << strNone
                                          << QPointF(5, 3) << true;
    QTest::newRow("top refused") << QByteArray() << QPointF(100, 3) << QPoint(0, -5) << strNone
                                 << QPointF(100, 3) << true;
    // Unlike on the left, the place is moved to the limit: 3830 + 10 * 2 = 3850 becomes 3840,
    // again without a record.
    QTest::newRow("right stops at the edge") << QByteArray() << QPointF(3830, 100) << QPoint(10, 0) << strNone
                                             << QPointF(3840, 100) << true;
    // The same move as in "left refused", but with -1 for the left edge it goes through to -15 and
    // is sent.
    QTest::newRow("left open") << QByteArray("-1,0") << QPointF(5, 100) << QPoint(-10, 0)
                               << record(QStringLiteral("M"), 0, QStringLiteral("-15"), QStringLiteral("100"))
                               << QPointF(-15, 100) << true;
    QTest::newRow("top open") << QByteArray("0,-1") << QPointF(100, 3) << QPoint(0, -5)
                              << record(QStringLiteral("M"), 0, QStringLiteral("100"), QStringLiteral("-2"))
                              << QPointF(100, -2) << true;
    // 1079.2 rounds up to the height: control ends, "MH" follows.
    QTest::newRow("bottom ends control") << QByteArray() << QPointF(100, 1078.2) << QPoint(0, 1)
                                         << record(QStringLiteral("MH")) << QPointF(0, 0) << false;
}

void TstCollabMouse::moves()
{
    QFETCH(QByteArray, edges);
    QFETCH(QPointF, from);
    QFETCH(QPoint, delta);
    QFETCH(QString, sent);
    QFETCH(QPointF, after);
    QFETCH(bool, active);

    connectTo(QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(mcSink.records().size(), 2);
    mcSink.write("<CMD I=\"R\"><T>\"R\"</T><K>" + edges + "</K><X>3840</X><Y>1080</Y></CMD>\n");
    QTRY_COMPARE(mpClient->mdRatioX, 2.0);
    mcSink.take();
    // Control without the capture's part: the moves alone.
    mpClient->setActive(true);
    mpClient->mdRemoteX = from.x();
    mpClient->mdRemoteY = from.y();
    // Called directly, so the new place and state can be compared at once, before the event loop
    // runs.
    mpClient->SendMouseMessage(delta);
    QCOMPARE(mpClient->mdRemoteX, after.x());
    QCOMPARE(mpClient->mdRemoteY, after.y());
    QCOMPARE(mpClient->mbActive, active);
    // A marker shows where the records of the move end (after what the
    // stop timer sends on the next pass of the event loop).
    QTest::qWait(50);
    // Without a record known to come last, a row that expects nothing could not tell "not sent"
    // from "not yet arrived".
    mpClient->SendScrollMsg(1);
    QStringList lstExpected;
    if (!sent.isEmpty())
        lstExpected << sent;
    lstExpected << record(QStringLiteral("W"), 1);
    QTRY_COMPARE(mcSink.records(), lstExpected);
    // The place on the unit is already back to (0, 0) here, yet the return point still comes from
    // where control ended: 100 / 2 = 50.
    if (!active) {
        // The cursor comes back at the top, under the remote x.
        QCOMPARE(mpClient->mnReturnX, 50);
        QCOMPARE(mpClient->mnReturnY, 0);
    }
}

// The first left press after a right click goes out as "T"; the second, with no right click before
// it, as "MD". The calls are made without control, so these methods do not depend on mbActive.
void TstCollabMouse::buttons()
{
    connectTo(QStringLiteral("127.0.0.2"));
    replyDesktop();
    mpClient->SendRightMouseDownMsg();
    mpClient->SendMouseUpMsg();
    mpClient->SendLeftMouseDownMsg();
    mpClient->SendLeftMouseDownMsg();
    mpClient->SendKeyPressMessage(-1002);
    mpClient->SendKeyUpMessage(65535);
    QTRY_COMPARE(mcSink.records(),
                 QStringList({record(QStringLiteral("MR")), record(QStringLiteral("MRR")), record(QStringLiteral("T")),
                              record(QStringLiteral("MD")), record(QStringLiteral("KD"), -1002),
                              record(QStringLiteral("KU"), 65535)}));
}

void TstCollabMouse::stalledServerEndsControl()
{
    connectTo(QStringLiteral("127.0.0.2"));
    replyDesktop();
    startControl();
    // The server goes quiet: what is sent now is never acknowledged.
    mcSink.mbAck = false;
    QVERIFY(local({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("5"),
                   QStringLiteral("-20")}));
    // "MS" and the first "M" from the start of control are still in the sink, so the third record
    // is the unanswered move.
    QTRY_VERIFY(mcSink.records().size() >= 3);
    // Control has to end by itself once answers stay away, which takes longer than the usual five
    // seconds of QTRY_VERIFY may allow.
    QTRY_VERIFY_WITH_TIMEOUT(!mpClient->mbActive, 15000);
    QTRY_VERIFY(!EventTap::inputHeld());
    QVERIFY(!EventTap::cursorHidden());
    // The local pointer is this desktop's again.
    QVERIFY(local({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("400")}));
    QTRY_COMPARE(QCursor::pos(), QPoint(400, 400));
}

void TstCollabMouse::topEdgeStartsControl()
{
    connectTo(QStringLiteral("127.0.0.2"));
    replyDesktop();
    startControl(960);
    // x 960 of 1920 enters at x 1920 of 3840, at the unit's bottom.
    QTRY_COMPARE(mcSink.records(), QStringList({record(QStringLiteral("MS")),
                                                record(QStringLiteral("M"), 0, QStringLiteral("1920"),
                                                       QStringLiteral("1080"))}));
    QVERIFY(EventTap::cursorHidden());
    // The centre in whole pixels, halfway to the last column and row: 1919 / 2 = 959 and 1079 / 2
    // = 539.
    QTRY_COMPARE(QCursor::pos(), QPoint(959, 539));
    mcSink.take();
    // Up by 10 and right by 5 here: twice as far across on the unit.
    QVERIFY(local({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("5"),
                   QStringLiteral("-10")}));
    QTRY_COMPARE(mcSink.records(), QStringList({record(QStringLiteral("M"), 0, QStringLiteral("1930"),
                                                       QStringLiteral("1070"))}));
    // Warped back to the centre, so the edges of this screen never stop it.
    QTRY_COMPARE(QCursor::pos(), QPoint(959, 539));
}

void TstCollabMouse::inputDuringControl_data()
{
    QTest::addColumn<QStringList>("xdotool");
    QTest::addColumn<QStringList>("sent");

    // A plain "a" is sent as 65, the code of the capital letter; Shift travels as a key of its
    // own, as the row with "b" shows.
    QTest::newRow("letter") << QStringList({QStringLiteral("key"), QStringLiteral("a")})
                            << QStringList({record(QStringLiteral("KD"), 65), record(QStringLiteral("KU"), 65)});
    QTest::newRow("digit and tab")
        << QStringList({QStringLiteral("key"), QStringLiteral("7"), QStringLiteral("Tab")})
        << QStringList({record(QStringLiteral("KD"), 55), record(QStringLiteral("KU"), 55),
                        record(QStringLiteral("KD"), -1000), record(QStringLiteral("KU"), -1000)});
    QTest::newRow("key without a code") << QStringList({QStringLiteral("key"), QStringLiteral("F13")})
                                        << QStringList({record(QStringLiteral("KD"), 65535),
                                                        record(QStringLiteral("KU"), 65535)});
    // Caps Lock on is a press, off a release.
    QTest::newRow("caps lock") << QStringList({QStringLiteral("key"), QStringLiteral("Caps_Lock"),
                                               QStringLiteral("Caps_Lock")})
                               << QStringList({record(QStringLiteral("KD"), -1003),
                                               record(QStringLiteral("KU"), -1003)});
    QTest::newRow("shift held for a letter")
        << QStringList({QStringLiteral("keydown"), QStringLiteral("Shift_L"), QStringLiteral("keydown"),
                        QStringLiteral("b"), QStringLiteral("keyup"), QStringLiteral("b"), QStringLiteral("keyup"),
                        QStringLiteral("Shift_L")})
        << QStringList({record(QStringLiteral("KD"), -1002), record(QStringLiteral("KD"), 66),
                        record(QStringLiteral("KU"), 66), record(QStringLiteral("KU"), -1002)});
    // X reports a wheel step as a click of button 4 or 5. Its press and release together must give
    // one record.
    QTest::newRow("wheel up") << QStringList({QStringLiteral("click"), QStringLiteral("4")})
                              << QStringList({record(QStringLiteral("W"), 120)});
    QTest::newRow("wheel down") << QStringList({QStringLiteral("click"), QStringLiteral("5")})
                                << QStringList({record(QStringLiteral("W"), -120)});
    QTest::newRow("horizontal swipe") << QStringList({QStringLiteral("click"), QStringLiteral("7")})
                                      << QStringList({record(QStringLiteral("W"), -120)});
    // The left press after a right click is "T" here too, as in buttons(), while both releases are
    // "MRR".
    QTest::newRow("right then left")
        << QStringList({QStringLiteral("click"), QStringLiteral("3"), QStringLiteral("click"), QStringLiteral("1")})
        << QStringList({record(QStringLiteral("MR")), record(QStringLiteral("MRR")), record(QStringLiteral("T")),
                        record(QStringLiteral("MRR"))});
    QTest::newRow("middle acts as left")
        << QStringList({QStringLiteral("click"), QStringLiteral("2")})
        << QStringList({record(QStringLiteral("MD")), record(QStringLiteral("MRR"))});
}

// Makes the same input twice, first without control and then with it. The Caps Lock row presses
// the key twice, so the first run leaves the lock as it was for the second.
void TstCollabMouse::inputDuringControl()
{
    QFETCH(QStringList, xdotool);
    QFETCH(QStringList, sent);

    connectTo(QStringLiteral("127.0.0.2"));
    replyDesktop();
    // Outside control nothing is sent.
    QVERIFY(local(xdotool));
    QTest::qWait(200);
    QCOMPARE(mcSink.take(), QStringList());

    startControl();
    QTRY_COMPARE(mcSink.records().size(), 2);
    mcSink.take();
    // The run without control may have typed into this window, so its list is emptied before the
    // run that must not reach it.
    mpLocalWindow->mlstKeys.clear();
    QVERIFY(local(xdotool));
    QTRY_COMPARE(mcSink.records().join(QLatin1Char('\n')), sent.join(QLatin1Char('\n')));
    // Held from this desktop's own windows.
    QCOMPARE(mpLocalWindow->mlstKeys, QStringList());
}

void TstCollabMouse::releaseKeysEndControl()
{
    connectTo(QStringLiteral("127.0.0.2"));
    replyDesktop();
    startControl();
    QTRY_COMPARE(mcSink.records().size(), 2);
    mcSink.take();
    QVERIFY(local({QStringLiteral("key"), QStringLiteral("ctrl+alt+Escape")}));
    QTRY_VERIFY(!mpClient->mbActive);
    QTRY_VERIFY(!EventTap::inputHeld());
    QVERIFY(!EventTap::cursorHidden());
    // The modifiers the unit holds are released; Escape is not sent.
    QTRY_COMPARE(mcSink.records().size(), 5);
    QStringList lst = mcSink.records();
    QCOMPARE(lst.mid(0, 2), QStringList({record(QStringLiteral("KD"), -1004), record(QStringLiteral("KD"), -1011)}));
    QStringList lstReleased = lst.mid(2, 2);
    // The order in which the two modifiers are released is left open, so the pair is sorted before
    // comparing; "MH" must still come after both.
    lstReleased.sort();
    QCOMPARE(lstReleased, QStringList({record(QStringLiteral("KU"), -1004), record(QStringLiteral("KU"), -1011)}));
    QCOMPARE(lst.at(4), record(QStringLiteral("MH")));
    // xdotool's own key releases may arrive after control has ended; the wait shows that they add
    // no sixth record.
    QTest::qWait(200);
    QCOMPARE(mcSink.records().size(), 5);
}

void TstCollabMouse::bottomEdgeEndsControl()
{
    connectTo(QStringLiteral("127.0.0.2"));
    replyDesktop();
    startControl(960);
    QTRY_COMPARE(mcSink.records().size(), 2);
    mcSink.take();
    QVERIFY(local({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("10"),
                   QStringLiteral("-100")}));
    QTRY_COMPARE(mcSink.records(), QStringList({record(QStringLiteral("M"), 0, QStringLiteral("1940"),
                                                       QStringLiteral("980"))}));
    mcSink.take();
    // The next relative move has to begin at the centre, so the warp is waited for. From y 539,
    // 150 down ends at 689, well inside this screen.
    QTRY_COMPARE(QCursor::pos(), QPoint(959, 539));
    QVERIFY(local({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("0"),
                   QStringLiteral("150")}));
    // 980 + 150 = 1130 passes the unit's height of 1080, so "MH" is sent in place of a move.
    QTRY_COMPARE(mcSink.records(), QStringList({record(QStringLiteral("MH"))}));
    QVERIFY(!mpClient->mbActive);
    QTRY_VERIFY(!EventTap::inputHeld());
    QVERIFY(!EventTap::cursorHidden());
    // Back at the top edge of this screen, under x 1940 / 2.
    QCOMPARE(QCursor::pos(), QPoint(970, 0));
    // Watching again: the edge starts the next control.
    mcSink.take();
    startControl(100);
    QTRY_COMPARE(mcSink.records(), QStringList({record(QStringLiteral("MS")),
                                                record(QStringLiteral("M"), 0, QStringLiteral("200"),
                                                       QStringLiteral("1080"))}));
}

void TstCollabMouse::leavingTheEdgeInTimeCancels()
{
    connectTo(QStringLiteral("127.0.0.2"));
    replyDesktop();
    // The start waits for the next pass of the event loop; a move off the
    // edge before it cancels it.
    QVERIFY(local({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("0")}));
    QVERIFY(local({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("40")}));
    // Both moves are read in one pass once the loop runs.
    QTRY_VERIFY(QCursor::pos() == QPoint(500, 40));
    // Gives a start that was not cancelled time to show itself before the checks below.
    QTest::qWait(300);
    QVERIFY(!mpClient->mbActive);
    QCOMPARE(mcSink.take(), QStringList());
}

void TstCollabMouse::realServerPointer()
{
    // Frees the port before the real server is started on the same number.
    mcSink.stop();
    mpUnit = new TestEnv;
    QVERIFY(!mpUnit->startXvfb(QStringLiteral("3840x1080x24")).isEmpty());
    mpServer = mpUnit->startProgram(QStringLiteral("NUVMouseServer"));
    QVERIFY(TestEnv::waitForPort(CMouseClient::snPort, 20000));
    QVERIFY(xdo(mpUnit->display(), {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")}));

    connectTo(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(mpClient->mdRatioX, 2.0);
    QCOMPARE(mpClient->mdRatioY, 1.0);
    startControl(960);
    // Holding the left button: the unit's pointer follows the moves, twice
    // as far across.
    QVERIFY(local({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("0"),
                   QStringLiteral("-80")}));
    QVERIFY(local({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(local({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("30"),
                   QStringLiteral("-20")}));
    // The moves add up to 1920 + 30 * 2 = 1980 and 1080 - 80 - 20 = 980; the pointer is expected
    // two pixels left of and above that. Each retry runs xdotool anew.
    QTRY_COMPARE(remoteMouseLocation(), QPoint(1978, 978));
    QVERIFY(local({QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The participant's own pointer stayed at the centre all along.
    QTRY_COMPARE(QCursor::pos(), QPoint(959, 539));
}

// Needs the display and the server that realServerPointer() started, so it cannot run on its own.
void TstCollabMouse::realServerKeys()
{
    CollabXWindow oRemote(mpUnit->display());
    QVERIFY(oRemote.isOpen());
    oRemote.show(QPoint(100, 100));
    connectTo(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(mpClient->mdRatioX, 2.0);
    startControl();
    // With the focus on the local window, the keys would land there if they were not held, which
    // gives the empty list below its meaning.
    mpLocalWindow->activateWindow();
    mpLocalWindow->mlstKeys.clear();
    QVERIFY(local({QStringLiteral("type"), QStringLiteral("ab")}));
    const int nA = oRemote.keycodeOf("a");
    const int nB = oRemote.keycodeOf("b");
    // A positive number is a press and a negative one a release. The codes are looked up on the
    // unit's display, since they depend on its keyboard map.
    QTRY_COMPARE(oRemote.keys(), QList<int>({nA, -nA, nB, -nB}));
    QCOMPARE(mpLocalWindow->mlstKeys, QStringList());
}

void TstCollabMouse::closingGivesInputBack()
{
    connectTo(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(mpClient->mdRatioX, 2.0);
    startControl();
    // A point that differs from where control began, so the cursor can get there just by way of
    // these two fields.
    mpClient->mnReturnX = 600;
    mpClient->mnReturnY = 450;
    // Closes in the middle of control. The checks right after it do not wait, so everything must
    // be given back before the call returns.
    mpClient->CloseCollaborationSocket();
    QVERIFY(!mpClient->mbActive);
    QVERIFY(!CMouseClientCapture::eventTap);
    QVERIFY(!EventTap::inputHeld());
    QVERIFY(!EventTap::cursorHidden());
    // The cursor is back at the last exit point, and keys reach this
    // desktop's window again.
    QTRY_COMPARE(QCursor::pos(), QPoint(600, 450));
    mpLocalWindow->activateWindow();
    QTRY_VERIFY(mpLocalWindow->isActiveWindow());
    mpLocalWindow->mlstKeys.clear();
    QVERIFY(local({QStringLiteral("key"), QStringLiteral("c")}));
    QTRY_COMPARE(mpLocalWindow->mlstKeys, QStringList({QStringLiteral("c")}));
}

SHELL_TEST_MAIN(TstCollabMouse)

#include "tst_collabmouse.moc"
