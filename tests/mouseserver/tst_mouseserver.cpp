// The real NUVMouseServer on an X server of its own, driven over TCP 9989 the
// way the clients drive it. Its effect is read back from the X server: the
// overlay windows it maps, where the real pointer is, and the button and key
// events that a window of this test receives.

#include "MouseXProbe.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QHostAddress>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

using Chunks = QList<QByteArray>;
// Lets QTest carry a list of byte arrays as a data column and QFETCH read it back.
Q_DECLARE_METATYPE(Chunks)

namespace {

const quint16 snPort = 9989;
// Stands for "no overlay expected". It cannot be mistaken for a real corner, since the server
// keeps corners at 0 or above.
const QPoint scNone(-1, -1);

// A pointer record as the clients write it: padded with "-" to 65 bytes.
QByteArray pointerRecord(const QString &strType, const QString &strKey = QStringLiteral("0"),
                         const QString &strX = QStringLiteral("0"), const QString &strY = QStringLiteral("0"),
                         const QString &strName = QString())
{
    // All five values go into one arg() call, so a percent sign in a name is not taken for a place
    // marker. Nothing is escaped: markup characters in a value reach the server as they are.
    QString strRecord = QStringLiteral("<CMD><T>%1</T><K>%2</K><X>%3</X><Y>%4</Y><N>%5</N></CMD>")
                            .arg(strType, strKey, strX, strY, strName);
    // The padding counts characters, before the conversion to UTF-8. A bare tap record has 50
    // characters and gets 15 hyphens; a longer record is sent whole, and a name with umlauts makes
    // more bytes than characters.
    if (strRecord.size() < 65)
        strRecord += QString(65 - strRecord.size(), QLatin1Char('-'));
    return strRecord.toUtf8();
}

QByteArray moveRecord(double x, double y)
{
    // Six significant digits, so 100.5 goes out as 100.5 and 452.7 as 452.7; cutting off the
    // fraction is left to the server.
    return pointerRecord(QStringLiteral("M"), QStringLiteral("0"), QString::number(x, 'g', 6),
                         QString::number(y, 'g', 6));
}

QByteArray handshake(const QString &strName)
{
    return pointerRecord(QStringLiteral("R"), QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("0"),
                         strName);
}

// Ends in a bare newline, not in a carriage return and newline, so acks() does not count the reply
// as an acknowledgement.
const QByteArray sbaReply("<CMD I=\"R\"><T>\"R\"</T><K></K><X>1920</X><Y>1080</Y></CMD>\n");

// The overlay's width once it carries a name tag.
int taggedWidth(const QString &strName)
{
    // Measured with the fonts this process finds, so the result matches the server's only while
    // both resolve the font to the same one.
    return QFontMetrics(QFont(QStringLiteral("verdana"), 12)).horizontalAdvance(strName) + 41;
}

// One client link to the server.
class Link
{
public:
    bool open()
    {
        // Blocking calls throughout this class: a link needs no event loop and hands control back
        // only when the step is done or timed out.
        mcSocket.connectToHost(QHostAddress::LocalHost, snPort);
        return mcSocket.waitForConnected(10000);
    }
    void send(const QByteArray &baData)
    {
        // Waiting for the write pushes the bytes out now; otherwise they would stay in the
        // socket's buffer, as no event loop runs here to send them.
        mcSocket.write(baData);
        mcSocket.waitForBytesWritten(5000);
    }
    // Drops the connection at once instead of closing it in an orderly way, so the server sees a
    // client that simply goes.
    void close() { mcSocket.abort(); }
    // Counts over everything received since the link was opened, so the number only grows; callers
    // compare it with a running total.
    int acks() const { return received.count("\r\n"); }
    // Reads until bWanted() holds or nothing useful can come any more.
    template <typename F> bool readUntil(F bWanted, int nTimeoutMs = 20000)
    {
        // The condition is tested before the time limit and the socket state, so a link that
        // already has what it wants succeeds even after the server closed it.
        QElapsedTimer oTimer;
        oTimer.start();
        while (!bWanted()) {
            if (oTimer.elapsed() > nTimeoutMs || mcSocket.state() != QAbstractSocket::ConnectedState)
                return false;
            // Waits in short slices, so the time limit and the connection state are looked at
            // again even while nothing arrives. The limit can be overrun by up to one slice.
            if (mcSocket.waitForReadyRead(200))
                received += mcSocket.readAll();
        }
        return true;
    }
    bool waitForAcks(int nCount, int nTimeoutMs = 20000)
    {
        // nCount is the total for the life of the link, not the number still to come.
        return readUntil([&] { return acks() >= nCount; }, nTimeoutMs);
    }
    // Sends records and waits until each has been handled (acknowledged).
    bool sendHandled(const QByteArray &baRecords, int nRecords = 1)
    {
        // The target is fixed before sending. Acknowledgements of earlier records must have been
        // read by then, or a late one would be counted for these records.
        const int nWanted = acks() + nRecords;
        send(baRecords);
        return waitForAcks(nWanted);
    }
    // Everything the server sent for what was written since the last call:
    // a handshake goes after it, and its reply marks the end.
    QByteArray settle()
    {
        // Marks where this call's bytes begin, so the reply to an earlier handshake is not taken
        // for the end mark.
        const int nFrom = received.size();
        send(handshake(QString()));
        if (!readUntil([&] {
                const int n = received.indexOf(sbaReply, nFrom);
                // Also waits for the acknowledgement behind the reply; left unread, it would turn
                // up in the result of the next call.
                return n >= 0 && received.indexOf("\r\n", n + sbaReply.size()) >= 0;
            }))
            return QByteArray("(no reply)");
        // Cuts out what came before the reply. Two moves sent beforehand give exactly two
        // acknowledgements and nothing else.
        return received.mid(nFrom, received.indexOf(sbaReply, nFrom) - nFrom);
    }

    QByteArray received;

private:
    QTcpSocket mcSocket;
};

// A window of the test that writes down the button and key events it gets.
class Recorder : public QWidget
{
public:
    // In order of arrival, as text such as "press 1 400,300" or "key-press 38".
    QStringList events;

protected:
    static int buttonOf(const QMouseEvent *pEvent)
    {
        // Uses the X numbers, 1 for left and 3 for right; 0 marks any other button, so an
        // unexpected one shows in the comparison.
        return pEvent->button() == Qt::LeftButton ? 1 : pEvent->button() == Qt::RightButton ? 3 : 0;
    }
    void note(const char *pcWhat, const QMouseEvent *pEvent)
    {
        // Global positions, because the expected values are desktop coordinates like those the
        // probe reports.
        events << QStringLiteral("%1 %2 %3,%4")
                      .arg(QLatin1String(pcWhat))
                      .arg(buttonOf(pEvent))
                      .arg(pEvent->globalPos().x())
                      .arg(pEvent->globalPos().y());
    }
    void mousePressEvent(QMouseEvent *pEvent) override { note("press", pEvent); }
    // Qt delivers the second press of a quick pair as a double click instead of a press. Noting it
    // as a press keeps two fast taps readable as two full clicks.
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override { note("press", pEvent); }
    void mouseReleaseEvent(QMouseEvent *pEvent) override { note("release", pEvent); }
    void keyPressEvent(QKeyEvent *pEvent) override
    {
        // A key held down a little long repeats by itself; skipping the repeats leaves one press
        // and one release. The native scan code is the X keycode on this platform.
        if (!pEvent->isAutoRepeat())
            events << QStringLiteral("key-press %1").arg(pEvent->nativeScanCode());
    }
    void keyReleaseEvent(QKeyEvent *pEvent) override
    {
        if (!pEvent->isAutoRepeat())
            events << QStringLiteral("key-release %1").arg(pEvent->nativeScanCode());
    }
};

} // namespace

// One server process and one recording window serve all the tests. Each test opens links of its
// own, and cleanup() drops them and waits until the desktop has no overlay left, so no test sees
// another's windows. Tests write records, wait for the acknowledgements, then poll the X server,
// since a handled record may show on the desktop a moment later.
class tst_MouseServer : public QObject
{
    Q_OBJECT
public:
    // The probe connects here, so the display must already be up. A failed connection is reported
    // by initTestCase(), because a constructor cannot fail a test.
    explicit tst_MouseServer(TestEnv *pEnv)
        : mpEnv(pEnv)
        , mcProbe(pEnv->display())
    {
    }

private:
    TestEnv *mpEnv;
    MouseXProbe mcProbe;
    QProcess *mpServer = nullptr;
    Recorder mcRecorder;
    // Keeps each opened link alive after a failed check returns early from a test, so that
    // cleanup() can still close it.
    QList<std::shared_ptr<Link>> mlstLinks;

    // Returns null if the connection fails; callers check that before they use the link.
    std::shared_ptr<Link> openLink()
    {
        auto pLink = std::make_shared<Link>();
        if (pLink->open())
            mlstLinks << pLink;
        else
            pLink.reset();
        return pLink;
    }
    // Filtered by the server's process id, which leaves out the recording window and windows of
    // other processes.
    QList<QRect> overlays() const { return mcProbe.viewableWindowsOf(mpServer->processId()); }
    QList<QPoint> overlayCorners() const
    {
        QList<QPoint> lst;
        for (const QRect &r : overlays())
            lst << r.topLeft();
        // The probe lists windows in stacking order, which says nothing about users. Sorting by x
        // and then y gives a fixed order, and expected lists must be written in it: (300, 300)
        // before (600, 500).
        std::sort(lst.begin(), lst.end(), [](const QPoint &a, const QPoint &b) {
            return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
        });
        return lst;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void handshakeAndMove();
    void moveBeforeHandshake();
    void moveClamped_data();
    void moveClamped();
    void framing_data();
    void framing();
    void stalledRecordIsRefused();
    void longName_data();
    void longName();
    void dragWarpsThePointer();
    void rightClickMode();
    void tapAndDoubleClick();
    void keys_data();
    void keys();
    void hideAndShow();
    void droppedConnection();
    void manyUsers();
    void withoutDisplay();
    void idleOverlayFades();
};

void tst_MouseServer::initTestCase()
{
    QVERIFY(mcProbe.isOpen());
    mpServer = mpEnv->startProgram(QStringLiteral("NUVMouseServer"));
    QVERIFY(mpServer->state() == QProcess::Running);
    // A running process may not be listening yet, so the first link has to wait for the port.
    QVERIFY(TestEnv::waitForPort(snPort, 20000));

    // Buttons and keys land here; overlays and points below stay inside it.
    mcRecorder.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Covers x from 200 to 899 and y from 200 to 699: a click at (400, 300) lands in it, while the
    // pointer's resting place at (5, 5) is outside.
    mcRecorder.setGeometry(200, 200, 700, 500);
    mcRecorder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mcRecorder));
    mcRecorder.activateWindow();
    // Key events go to the window that has the X input focus, so it is set directly as well and
    // not left to the activation request alone.
    mcProbe.focus(mcRecorder.winId());
    QTRY_VERIFY_WITH_TIMEOUT(mcRecorder.isActiveWindow(), 10000);
}

void tst_MouseServer::init()
{
    mcRecorder.events.clear();
    // A known resting place: tests compare the pointer with (5, 5) later to show that nothing
    // moved it.
    mcProbe.warpPointer(QPoint(5, 5));
    QTRY_COMPARE(mcProbe.pointer(), QPoint(5, 5));
}

void tst_MouseServer::cleanup()
{
    // All links are dropped before the wait, as each open one could keep an overlay on the
    // desktop.
    for (const auto &pLink : mlstLinks)
        pLink->close();
    mlstLinks.clear();
    // A closed link's overlay goes at once.
    QTRY_VERIFY_WITH_TIMEOUT(overlays().isEmpty(), 10000);
    // Ties a server that died to the test during which it happened.
    QVERIFY(mpServer->state() == QProcess::Running);
}

void tst_MouseServer::handshakeAndMove()
{
    auto pLink = openLink();
    QVERIFY(pLink);
    QVERIFY(pLink->sendHandled(handshake(QStringLiteral("Anna"))));
    // Compares all bytes received so far: the reply comes first, then the acknowledgement of the
    // handshake record.
    QCOMPARE(pLink->received, sbaReply + "\r\n");
    // A handshake alone shows nothing; the overlay appears with the first move.
    QVERIFY(overlays().isEmpty());

    QVERIFY(pLink->sendHandled(moveRecord(100.5, 200)));
    QTRY_COMPARE(overlays(), QList<QRect>{QRect(100, 200, taggedWidth(QStringLiteral("Anna")), 50)});
    // Moves alone leave the unit's pointer where it was.
    QCOMPARE(mcProbe.pointer(), QPoint(5, 5));
}

void tst_MouseServer::moveBeforeHandshake()
{
    auto pLink = openLink();
    QVERIFY(pLink);
    QVERIFY(pLink->sendHandled(moveRecord(400, 300)));
    // Without a handshake there is no name tag, and the overlay has its plain width of 100.
    QTRY_COMPARE(overlays(), QList<QRect>{QRect(400, 300, 100, 50)});
    QCOMPARE(pLink->received, QByteArray("\r\n"));
}

void tst_MouseServer::moveClamped_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QPoint>("corner");

    // The limit is 1920 and 1080, not 1919 and 1079, so the overlay lies wholly off the desktop.
    // The probe still finds it, because X calls a window viewable when it is mapped, wherever it
    // stands.
    QTest::newRow("past the far corner: the size itself") << "5000" << "5000" << QPoint(1920, 1080);
    QTest::newRow("left of the desktop") << "-10" << "30" << QPoint(0, 30);
    QTest::newRow("fractions truncated") << "100.5" << "200.9" << QPoint(100, 200);
    QTest::newRow("not a number is 0") << "abc" << "7" << QPoint(0, 7);
    QTest::newRow("exponent form") << "1.5e+03" << "1e+02" << QPoint(1500, 100);
}

void tst_MouseServer::moveClamped()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QPoint, corner);
    auto pLink = openLink();
    QVERIFY(pLink);
    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("M"), QStringLiteral("0"), x, y)));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{corner});
}

void tst_MouseServer::framing_data()
{
    QTest::addColumn<Chunks>("chunks");    // written one after the other
    QTest::addColumn<int>("acks");         // -1: not counted
    QTest::addColumn<QPoint>("corner");    // the overlay's corner, or none shown

    const QByteArray baA = moveRecord(30, 40);
    const QByteArray baB = moveRecord(50, 60);
    // The same kind of record without its padding, 52 bytes long.
    const QByteArray baBare = QByteArray("<CMD><T>M</T><K>0</K><X>90</X><Y>95</Y><N></N></CMD>");

    QTest::newRow("one record") << Chunks{moveRecord(100, 200)} << 1 << QPoint(100, 200);
    QTest::newRow("two in one write") << Chunks{moveRecord(10, 20) + baA} << 2 << QPoint(30, 40);
    // The first 17 bytes end just after the key value, before its closing tag. A single
    // acknowledgement shows that the server held them until the rest came.
    QTest::newRow("split inside a tag") << Chunks{baB.left(17), baB.mid(17)} << 1 << QPoint(50, 60);
    QTest::newRow("split in three") << Chunks{baB.left(1), baB.mid(1, 40), baB.mid(41)} << 1 << QPoint(50, 60);
    QTest::newRow("joined and split") << Chunks{baA + baB.left(30), baB.mid(30)} << 2 << QPoint(50, 60);
    // The record is complete without its hyphens; when they arrive on their own they must not
    // count as another record.
    QTest::newRow("padding comes later") << Chunks{baBare, QByteArray("------------")} << 1 << QPoint(90, 95);
    // Two chunks but one acknowledgement, the one for the move.
    QTest::newRow("blank read is not acknowledged") << Chunks{"\r\n \t ", baA} << 1 << QPoint(30, 40);
    QTest::newRow("unknown type") << Chunks{pointerRecord(QStringLiteral("X"))} << 1 << scNone;
    QTest::newRow("type is case-sensitive")
        << Chunks{pointerRecord(QStringLiteral("m"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("10"))}
        << 1 << scNone;
    // The start of a new record ends the unfinished one, which is acknowledged but not carried
    // out: the drag in it would have moved the pointer.
    QTest::newRow("record cut short by the next")
        << Chunks{"<CMD><T>MD</T><K>0</K>", moveRecord(70, 80)} << 2 << QPoint(70, 80);
    QTest::newRow("text before a record") << Chunks{"hello", moveRecord(35, 45)} << 2 << QPoint(35, 45);
    // The second record is acknowledged, but the overlay stays at (10, 20) instead of going to
    // (500, 500): the type of the record before is not carried over.
    QTest::newRow("no type of its own repeats nothing")
        << Chunks{moveRecord(10, 20), "<CMD><K>0</K><X>500</X><Y>500</Y><N></N></CMD>"} << 2 << QPoint(10, 20);
    // The ampersand breaks the markup inside X. The type was read by then, so the move takes
    // place, but X and Y both count as 0 and the 300 is lost.
    QTest::newRow("markup error: fields before it count")
        << Chunks{"<CMD><T>M</T><K>0</K><X>1&2</X><Y>300</Y><N></N></CMD>"} << 1 << QPoint(0, 0);
    // The length of 21 is given because the text would otherwise end at the zero byte. The record
    // must not be read as the drag type MD.
    QTest::newRow("zero byte ends the text") << Chunks{QByteArray("<CMD><T>M\0D</T></CMD>", 21), baA}
                                             << 2 << QPoint(30, 40);
    // How many acknowledgements the garbage earns is left open; what matters is that the move
    // behind it still works.
    QTest::newRow("oversized garbage") << Chunks{QByteArray(3000, 'x'), moveRecord(65, 75)} << -1
                                       << QPoint(65, 75);
}

void tst_MouseServer::framing()
{
    QFETCH(Chunks, chunks);
    QFETCH(int, acks);
    QFETCH(QPoint, corner);

    auto pLink = openLink();
    QVERIFY(pLink);
    for (const QByteArray &baChunk : chunks) {
        pLink->send(baChunk);
        QThread::msleep(40);   // so that the pieces tend to arrive apart
    }
    // Once this returns, the chunks have been dealt with, because the closing handshake was
    // written after them on the same link.
    const QByteArray baBefore = pLink->settle();
    // An exact comparison, so a stray reply fails the row just as a wrong count does.
    if (acks >= 0)
        QCOMPARE(baBefore, QByteArray("\r\n").repeated(acks));
    // An absent overlay can be checked at once after settle(); an expected one is polled for, as
    // it may still be on its way to the screen.
    if (corner == scNone)
        QVERIFY(overlays().isEmpty());
    else
        QTRY_COMPARE(overlayCorners(), QList<QPoint>{corner});
    // No row holds a drag or a click: the unit's pointer never moved.
    QCOMPARE(mcProbe.pointer(), QPoint(5, 5));
}

void tst_MouseServer::stalledRecordIsRefused()
{
    auto pLink = openLink();
    QVERIFY(pLink);
    // The start of a drag whose end never comes: refused after a while,
    // acknowledged, and not acted on.
    pLink->send("<CMD><T>MD</T><K>0</K>");
    // Nothing more is sent, so this acknowledgement can only come from the server giving up on the
    // record.
    QVERIFY(pLink->waitForAcks(1));
    // The link is usable after the refusal, and the leftover start does not get mixed into this
    // record.
    QVERIFY(pLink->sendHandled(moveRecord(420, 320)));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(420, 320)});
    QCOMPARE(mcProbe.pointer(), QPoint(5, 5));
    QVERIFY(mcRecorder.events.isEmpty());
}

void tst_MouseServer::longName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("split");   // byte offset of a second write, or 0

    const QString strUmlauts = QStringLiteral("Zo\u00eb M\u00fcller-L\u00fcdenscheidt");
    // Finds the two bytes of the first u umlaut and adds 1, which puts the split between them.
    const int nInsideU = handshake(strUmlauts).indexOf("\xc3\xbc") + 1;
    // Such a handshake is 53 characters plus the name, so 12 characters fill the 65 exactly and
    // leave no padding.
    QTest::newRow("12 characters") << QStringLiteral("Maximiliana1") << 0;
    // 53 + 29 = 82 characters, well past the padded size.
    QTest::newRow("longer than a record") << QStringLiteral("Maximilian Alexander von Berg") << 0;
    QTest::newRow("non-ascii") << strUmlauts << 0;
    QTest::newRow("split inside a character") << strUmlauts << nInsideU;
}

void tst_MouseServer::longName()
{
    QFETCH(QString, name);
    QFETCH(int, split);
    auto pLink = openLink();
    QVERIFY(pLink);
    const QByteArray baRecord = handshake(name);
    // Half a character at the end of the first write must wait for its other half and not be
    // converted on its own.
    if (split > 0) {
        pLink->send(baRecord.left(split));
        QThread::msleep(40);
        pLink->send(baRecord.mid(split));
    } else {
        pLink->send(baRecord);
    }
    QVERIFY(pLink->waitForAcks(1));
    QVERIFY(pLink->sendHandled(moveRecord(300, 300)));
    // One reply, one acknowledgement per record, and the whole name shown.
    QCOMPARE(pLink->received, sbaReply + "\r\n\r\n");
    // The width stands in for the text: a name cut short or garbled would as a rule measure
    // differently.
    QTRY_COMPARE(overlays(), QList<QRect>{QRect(300, 300, taggedWidth(name), 50)});
}

void tst_MouseServer::dragWarpsThePointer()
{
    auto pLink = openLink();
    QVERIFY(pLink);
    // Two records in one write, hence two acknowledgements to wait for.
    QVERIFY(pLink->sendHandled(handshake(QStringLiteral("Dee")) + moveRecord(402, 302), 2));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(402, 302)});
    QCOMPARE(mcProbe.pointer(), QPoint(5, 5));

    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("MD"))));
    // The drag record carries 0 for X and Y, yet the pointer goes to where the overlay stands, 2
    // pixels up and left of its corner: (402, 302) gives (400, 300).
    QTRY_COMPARE(mcProbe.pointer(), QPoint(400, 300));
    QTRY_COMPARE(mcRecorder.events, QStringList{"press 1 400,300"});

    QVERIFY(pLink->sendHandled(moveRecord(452.7, 352)));
    // 452.7 is cut to 452, less 2 is 450. While the button is held, the pointer and the overlay
    // move together.
    QTRY_COMPARE(mcProbe.pointer(), QPoint(450, 350));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(452, 352)});

    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("MRR"))));
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    QTRY_COMPARE(mcRecorder.events, (QStringList{"press 1 400,300", "release 1 450,350"}));

    // The drag is over: moves leave the pointer again.
    QVERIFY(pLink->sendHandled(moveRecord(502, 402)));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(502, 402)});
    QCOMPARE(mcProbe.pointer(), QPoint(450, 350));
}

void tst_MouseServer::rightClickMode()
{
    auto pLink = openLink();
    QVERIFY(pLink);
    // No handshake here: clicks work for a client that gave no name.
    QVERIFY(pLink->sendHandled(moveRecord(402, 302)));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(402, 302)});

    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("MR"))));
    // One record makes the whole click, press and release; there is no separate release to send.
    QTRY_COMPARE(mcRecorder.events, (QStringList{"press 3 400,300", "release 3 400,300"}));
    QTRY_VERIFY(overlays().isEmpty());

    // In the right-click mode the pointer follows and the overlay stays away.
    QVERIFY(pLink->sendHandled(moveRecord(452, 352)));
    QTRY_COMPARE(mcProbe.pointer(), QPoint(450, 350));
    // Checked after the pointer has arrived, so the move was carried out by then and still showed
    // no overlay.
    QVERIFY(overlays().isEmpty());

    // A tap ends it.
    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("T"))));
    QTRY_COMPARE(mcRecorder.events, (QStringList{"press 3 400,300", "release 3 400,300", "press 1 450,350",
                                                 "release 1 450,350"}));
    // The overlay comes back at (452, 352), not at (402, 302), so its place was kept up to date
    // while it was hidden.
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(452, 352)});
    QVERIFY(pLink->sendHandled(moveRecord(502, 402)));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(502, 402)});
    QCOMPARE(mcProbe.pointer(), QPoint(450, 350));
}

void tst_MouseServer::tapAndDoubleClick()
{
    auto pLink = openLink();
    QVERIFY(pLink);
    // The overlay is placed first and then hidden, so the tap below has a position to fall back
    // on.
    QVERIFY(pLink->sendHandled(moveRecord(602, 402) + pointerRecord(QStringLiteral("MH")), 2));
    QTRY_VERIFY(overlays().isEmpty());

    // A tap clicks where the overlay stands and brings the overlay back.
    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("T"))));
    QTRY_COMPARE(mcRecorder.events, (QStringList{"press 1 600,400", "release 1 600,400"}));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(602, 402)});

    // Empties the record, so that the lists below start with the double click.
    mcRecorder.events.clear();
    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("DD"))));
    const QStringList lstDouble{"press 1 600,400", "release 1 600,400", "press 1 600,400", "release 1 600,400"};
    QTRY_COMPARE(mcRecorder.events, lstDouble);

    // A record without a type of its own does not repeat the last click;
    // the tap after it is the only one.
    QVERIFY(pLink->sendHandled(QByteArray("<CMD><K>0</K><X>0</X><Y>0</Y><N></N></CMD>")
                                   + pointerRecord(QStringLiteral("T")),
                               2));
    // Events are noted in order, so a click caused by the untyped record would stand as an extra
    // pair in this list.
    QTRY_COMPARE(mcRecorder.events, (lstDouble + QStringList{"press 1 600,400", "release 1 600,400"}));
}

void tst_MouseServer::keys_data()
{
    QTest::addColumn<Chunks>("records");
    QTest::addColumn<QStringList>("events");

    // A key takes two records, one for down and one for up, both with the same value.
    const auto keyPair = [](const char *pcKey) {
        return Chunks{pointerRecord(QStringLiteral("KD"), QLatin1String(pcKey)),
                      pointerRecord(QStringLiteral("KU"), QLatin1String(pcKey))};
    };
    // What the recorder notes for one key pressed and released.
    const auto tap = [](int nKeycode) {
        return QStringList{QStringLiteral("key-press %1").arg(nKeycode),
                           QStringLiteral("key-release %1").arg(nKeycode)};
    };
    QTest::newRow("letter A") << keyPair("65") << tap(38);
    QTest::newRow("Return by the client's code") << keyPair("-1007") << tap(36);
    QTest::newRow("the same entry by its low 16 bits") << keyPair("64529") << tap(36);
    QTest::newRow("keypad code over the letter a") << keyPair("97") << tap(87);
    QTest::newRow("letter l keeps its key") << keyPair("108") << tap(46);
    QTest::newRow("the later pair wins: right Super") << keyPair("-1046") << tap(134);
    // A single wheel record makes a full press and release. The sign chooses the key, with 0 on
    // the side of Page Up, and the size does not count: 120 is still one tap.
    QTest::newRow("wheel down is Page Down") << Chunks{pointerRecord(QStringLiteral("W"), QStringLiteral("-3"))}
                                             << tap(117);
    QTest::newRow("wheel 0 is Page Up") << Chunks{pointerRecord(QStringLiteral("W"), QStringLiteral("0"))}
                                        << tap(112);
    QTest::newRow("wheel of 120 is one step")
        << Chunks{pointerRecord(QStringLiteral("W"), QStringLiteral("120"))} << tap(112);
}

void tst_MouseServer::keys()
{
    QFETCH(Chunks, records);
    QFETCH(QStringList, events);
    // The focus is set again for each row, since key events follow it wherever an earlier step may
    // have left it.
    mcProbe.focus(mcRecorder.winId());
    QTRY_VERIFY(mcRecorder.isActiveWindow());
    auto pLink = openLink();
    QVERIFY(pLink);
    // The records are joined into one write, and each is still acknowledged on its own.
    QVERIFY(pLink->sendHandled(records.join(), records.size()));
    QTRY_COMPARE(mcRecorder.events, events);
}

void tst_MouseServer::hideAndShow()
{
    auto pLink = openLink();
    QVERIFY(pLink);
    // Shown where a new overlay waits: the middle of the bottom edge.
    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("MS"))));
    // 960 is half of 1920 and 980 is 100 above the bottom. It is the overlay's left edge that
    // stands in the middle, not its centre.
    QTRY_COMPARE(overlays(), QList<QRect>{QRect(960, 980, 100, 50)});
    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("MH"))));
    QTRY_VERIFY(overlays().isEmpty());
    QVERIFY(pLink->sendHandled(pointerRecord(QStringLiteral("MS"))));
    // Hiding does not lose the place: the overlay returns where it was.
    QTRY_COMPARE(overlays(), QList<QRect>{QRect(960, 980, 100, 50)});
}

void tst_MouseServer::droppedConnection()
{
    auto pAnn = openLink();
    auto pBob = openLink();
    QVERIFY(pAnn && pBob);
    QVERIFY(pAnn->sendHandled(handshake(QStringLiteral("Ann")) + moveRecord(300, 300), 2));
    QVERIFY(pBob->sendHandled(handshake(QStringLiteral("Bob")) + moveRecord(600, 500), 2));
    QTRY_COMPARE(overlayCorners(), (QList<QPoint>{QPoint(300, 300), QPoint(600, 500)}));

    pAnn->close();
    // Ann's overlay is gone, and Bob's still has the width of his own name tag.
    QTRY_COMPARE(overlays(), QList<QRect>{QRect(600, 500, taggedWidth(QStringLiteral("Bob")), 50)});
    QVERIFY(pBob->sendHandled(moveRecord(650, 520)));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(650, 520)});

    // A link that goes in the middle of a record takes nothing else down.
    auto pHalf = openLink();
    QVERIFY(pHalf);
    // The first 25 bytes end within the X value, after its first digit.
    pHalf->send(moveRecord(10, 10).left(25));
    pHalf->close();
    auto pNext = openLink();
    QVERIFY(pNext);
    QVERIFY(pNext->sendHandled(moveRecord(700, 100)));
    // Exactly two overlays: the half record showed none, and both the older link and the new one
    // still work.
    QTRY_COMPARE(overlayCorners(), (QList<QPoint>{QPoint(650, 520), QPoint(700, 100)}));
}

void tst_MouseServer::manyUsers()
{
    const int nUsers = 12;
    QList<std::shared_ptr<Link>> lstUsers;
    for (int n = 0; n < nUsers; ++n) {
        auto pLink = openLink();
        QVERIFY(pLink);
        QVERIFY(pLink->sendHandled(handshake(QStringLiteral("User %1").arg(n))));
        // Each link gets one reply of its own, and nothing meant for the users before it.
        QCOMPARE(pLink->received, sbaReply + "\r\n");
        lstUsers << pLink;
    }
    // Their records interleave; each overlay follows its own user.
    for (int nStep = 0; nStep < 3; ++nStep) {
        // Each step goes to all the users before the next begins, so the server has several links
        // with data at once.
        for (int n = 0; n < nUsers; ++n)
            lstUsers[n]->send(moveRecord(100 + 120 * n + nStep, 150 + 60 * n + nStep));
    }
    // Four acknowledgements each: one for the handshake and three for the moves.
    for (int n = 0; n < nUsers; ++n)
        QVERIFY(lstUsers[n]->waitForAcks(4));
    QList<QPoint> lstWanted;
    // The last step adds 2 to both starting values. User 11 ends at (1422, 812), inside the
    // desktop, so nothing is clamped, and x grows with n, so the list is already in sorted order.
    for (int n = 0; n < nUsers; ++n)
        lstWanted << QPoint(102 + 120 * n, 152 + 60 * n);
    QTRY_COMPARE(overlayCorners(), lstWanted);

    // Closes users 0, 2, 4 and so on up to 10, which leaves six overlays.
    for (int n = 0; n < nUsers; n += 2)
        lstUsers[n]->close();
    QTRY_COMPARE(overlays().size(), nUsers / 2);
}

void tst_MouseServer::withoutDisplay()
{
    // A second process with its own display setting; mpServer stays the one that cleanup() checks.
    QProcess *pProcess = mpEnv->startProgram(QStringLiteral("NUVMouseServer"), QStringList(),
                                             {QStringLiteral("DISPLAY=:31999")});
    QVERIFY(pProcess->waitForFinished(20000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(pProcess->exitStatus(), QProcess::NormalExit);
    QCOMPARE(pProcess->exitCode(), 1);
}

// Last: it waits out the idle time.
void tst_MouseServer::idleOverlayFades()
{
    // The probe looks at whether a window is mapped, not at how faint it is, so the wait below
    // ends only when the overlay has really been taken off the screen.
    auto pLink = openLink();
    QVERIFY(pLink);
    QVERIFY(pLink->sendHandled(moveRecord(700, 500)));
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(700, 500)});
    // Ten seconds without a move, then about five of fading.
    QTRY_VERIFY_WITH_TIMEOUT(overlays().isEmpty(), 45000);
    // A move brings it back at once.
    QVERIFY(pLink->sendHandled(moveRecord(710, 510)));
    // The same link is used again: fading out hides the overlay but does not end the client's
    // connection.
    QTRY_COMPARE(overlayCorners(), QList<QPoint>{QPoint(710, 510)});
}

// The test's window shares the server's X display, so the X server exists
// before the application object.
SHELL_TEST_MAIN(tst_MouseServer)

#include "tst_mouseserver.moc"
