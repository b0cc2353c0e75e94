// Who may reach the ports of a presentation and what one peer may hold
// there, against the real programs: the presenter's RTSP port 5544
// (NUVPresentationServer), the room unit's screen for viewers on 9992
// (NUVPresentationServer --serve) and the room unit's viewer on 9990
// (NUVViewer). The limits are set low in unit.ini. Viewers and attackers
// are processes of their own on addresses of their own:
// tests/support/rtsp_peer.py plays the stream as a player does,
// tests/support/hostile_peer.py holds connections or asks once.
#include "HostilePeer.h"
#include "TestEnv.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const int kPerAddress = 2;
// As many addresses as it takes to fill a total.
const int kFillers = 32;
const int kTotal = kFillers * kPerAddress;
// The addresses that fill the total beside a first one, from this one on,
// and one after them.
const char kFillersFrom[] = "127.0.0.100";
const char kLate[] = "127.0.0.140";
// A member of the room (roompeers.txt): it has places of its own.
const char kMember[] = "127.0.0.150";
// Long enough for the connections held to be counted before it runs out.
const int kFirstRecordS = 12;
const int knWaitMs = 30000;

// The unit the presentation is sent to.
const char kUnit[] = "127.0.0.3";

// An RTSP viewer in a process of its own (rtsp_peer.py).
class RtspViewer : public DyingChild
{
public:
    RtspViewer() { setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~RtspViewer() override
    {
        closeWriteChannel();
        if (state() != QProcess::NotRunning && !waitForFinished(5000)) {
            kill();
            waitForFinished(5000);
        }
    }
    // Plays the stream from strFrom; its line: "picture K", "closed", ...
    QString play(const QString &strFrom, int nPiece = 0)
    {
        QStringList lstArgs{TestEnv::sourceDir() + QStringLiteral("/tests/support/rtsp_peer.py"),
                            QStringLiteral("--bind"), strFrom};
        if (nPiece > 0)
            lstArgs << QStringLiteral("--piece") << QString::number(nPiece);
        start(QStringLiteral("/usr/bin/python3"), lstArgs);
        return line();
    }
    // "ended" once the server closed the stream, "open" when it did not.
    QString ended()
    {
        write("ended?\n");
        return line();
    }

private:
    QString line()
    {
        QElapsedTimer oTimer;
        oTimer.start();
        while (!canReadLine()) {
            if (state() == QProcess::NotRunning || oTimer.elapsed() > 90000)
                return QStringLiteral("(no line)");
            waitForReadyRead(200);
        }
        return QString::fromLatin1(readLine().trimmed());
    }
};

// A program of build/bin whose output the test waits on; it dies with the
// test. Its standard input is the room unit's client's line to it.
class WatchedProgram : public DyingChild
{
public:
    QByteArray mbaOut;

    ~WatchedProgram() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }

    bool start(const TestEnv &oEnv, const QString &strName, const QStringList &lstArgs)
    {
        setProcessEnvironment(oEnv.environment());
        setProcessChannelMode(QProcess::MergedChannels);
        QProcess::start(TestEnv::binDir() + QLatin1Char('/') + strName, lstArgs);
        return waitForStarted(5000);
    }
    // Waits until the output holds baNeedle nCount times in all.
    bool waitFor(const QByteArray &baNeedle, int nCount = 1)
    {
        QElapsedTimer oTimer;
        oTimer.start();
        while (mbaOut.count(baNeedle) < nCount && oTimer.elapsed() < knWaitMs && state() == QProcess::Running) {
            waitForReadyRead(200);
            mbaOut += readAll();
        }
        mbaOut += readAll();
        if (mbaOut.count(baNeedle) < nCount)
            qWarning("%s said: %s", qPrintable(program()), mbaOut.constData());
        return mbaOut.count(baNeedle) >= nCount;
    }
    // A line to the standard input; true once the program reported it.
    bool admit(const QByteArray &baLine, const QByteArray &baReport)
    {
        const int nBefore = mbaOut.count(baReport);
        write(baLine + '\n');
        return waitFor(baReport, nBefore + 1);
    }
};

// The presentation server's argument as the client scrambles it: three
// rounds of Base64, the text reversed between them.
QString scrambled(const QByteArray &baPlain)
{
    QByteArray ba = baPlain.toBase64();
    std::reverse(ba.begin(), ba.end());
    ba = ba.toBase64();
    std::reverse(ba.begin(), ba.end());
    return QString::fromLatin1(ba.toBase64());
}

QString firstWord(const QString &strLine)
{
    return strLine.section(QLatin1Char(' '), 0, 0);
}

} // namespace

class TestPresentPorts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rtspOnlyForTheViewersOfThePresentation_data();
    void rtspOnlyForTheViewersOfThePresentation();
    void rtspViewerWithdrawnLosesTheStream();
    void rtspBounded();
    void unitScreenBoundedPerViewer();
    void viewerPortBounded();

private:
    bool startPresenter(WatchedProgram &oPresenter, const QString &strHost);
    // Silent connections: strFirst keeps only its share, kFillers - 1
    // addresses from kFillersFrom on the rest of the total, kLate gets none,
    // a member of the room still gets one. The first and the others stay
    // held by oFirst and oSecond.
    void fillTheCaps(quint16 nPort, const QString &strFirst, HostilePeer &oFirst, HostilePeer &oSecond);
    bool admitted(WatchedProgram &oServer, const QString &strAddress)
    {
        return oServer.admit("allow " + strAddress.toLatin1(), "viewer " + strAddress.toLatin1() + " admitted\n");
    }

    std::unique_ptr<TestEnv> mpEnv;
    // The unit's viewer port as the presenter reaches it: it takes the
    // stream and drops it.
    QTcpServer mcUnitSink;
    WatchedProgram mcPresenter;
};

void TestPresentPorts::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(!mpEnv->startXvfb(QStringLiteral("800x600x24")).isEmpty(), "no Xvfb");
    mpEnv->setIniValue(QStringLiteral("viewer/capture_device"), mpEnv->path(QStringLiteral("no-video0")));
    for (const QString &strPrefix : {QStringLiteral("presentation/rtsp_"), QStringLiteral("presentation/viewers_"),
                                     QStringLiteral("viewer/")}) {
        mpEnv->setIniValue(strPrefix + QStringLiteral("max_connections"), QString::number(kTotal));
        mpEnv->setIniValue(strPrefix + QStringLiteral("max_connections_per_address"), QString::number(kPerAddress));
        mpEnv->setIniValue(strPrefix + QStringLiteral("first_record_timeout_s"), QString::number(kFirstRecordS));
    }
    mpEnv->writeConfigFile(QStringLiteral("roompeers.txt"), QByteArray("member ") + kMember + '\n');
    QVERIFY(mcUnitSink.listen(QHostAddress(QLatin1String(kUnit)), 9990));
    connect(&mcUnitSink, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *pSocket = mcUnitSink.nextPendingConnection()) {
            connect(pSocket, &QTcpSocket::readyRead, pSocket, [pSocket]() { pSocket->readAll(); });
            connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
        }
    });
    QVERIFY(startPresenter(mcPresenter, QLatin1String(kUnit)));
    QVERIFY(mcPresenter.waitFor("serving rtsp on port 5544"));
}

void TestPresentPorts::cleanupTestCase()
{
    mpEnv.reset();
}

bool TestPresentPorts::startPresenter(WatchedProgram &oPresenter, const QString &strHost)
{
    const QString strArgument = scrambled("NUV -ksbconnecthost " + strHost.toLatin1()
                                          + " -ksbconnectport 9990  -ksbquad 0 -ksbuser Jo_Doe  -ksbdisablelog ");
    return oPresenter.start(*mpEnv, QStringLiteral("NUVPresentationServer"), {strArgument});
}

void TestPresentPorts::rtspOnlyForTheViewersOfThePresentation_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArrayList>("admissions");   // lines to the server's input first
    QTest::addColumn<QByteArray>("report");           // what the server says of the last one
    QTest::addColumn<int>("piece");                   // requests in pieces of so many bytes
    QTest::addColumn<QString>("result");
    QTest::newRow("the unit it is presented to")
        << QString::fromLatin1(kUnit) << QByteArrayList() << QByteArray() << 0 << "picture";
    QTest::newRow("the machine itself, requests in pieces")
        << "127.0.0.1" << QByteArrayList() << QByteArray() << 3 << "picture";
    QTest::newRow("a viewer the unit let view")
        << "127.0.0.4" << QByteArrayList{"allow 127.0.0.4"} << QByteArray("viewer 127.0.0.4 admitted\n") << 0
        << "picture";
    QTest::newRow("a host on the network") << "127.0.0.2" << QByteArrayList() << QByteArray() << 0 << "closed";
    QTest::newRow("a viewer the unit let view no more")
        << "127.0.0.5" << QByteArrayList{"allow 127.0.0.5", "deny 127.0.0.5"}
        << QByteArray("viewer 127.0.0.5 admitted no more") << 0 << "closed";
    QTest::newRow("junk in place of an address")
        << "127.0.0.6" << QByteArrayList{"allow 127.0.0.6 x", "allow"} << QByteArray("admission line ignored: allow\n")
        << 0 << "closed";
}

void TestPresentPorts::rtspOnlyForTheViewersOfThePresentation()
{
    QFETCH(QString, from);
    QFETCH(QByteArrayList, admissions);
    QFETCH(QByteArray, report);
    QFETCH(int, piece);
    QFETCH(QString, result);
    const int nReported = mcPresenter.mbaOut.count(report);
    for (const QByteArray &baLine : admissions)
        mcPresenter.write(baLine + '\n');
    if (!report.isEmpty())
        QVERIFY(mcPresenter.waitFor(report, nReported + 1));
    RtspViewer oViewer;
    const QString strLine = oViewer.play(from, piece);
    QCOMPARE(firstWord(strLine), result);
    if (result == QLatin1String("picture"))
        QVERIFY2(strLine.section(QLatin1Char(' '), 1).toInt() >= 20000, qPrintable(strLine));
    QCOMPARE(mcPresenter.state(), QProcess::Running);
}

// The unit's client withdraws a viewer while it plays: its stream ends.
void TestPresentPorts::rtspViewerWithdrawnLosesTheStream()
{
    QVERIFY(admitted(mcPresenter, QStringLiteral("127.0.0.7")));
    RtspViewer oViewer;
    QCOMPARE(firstWord(oViewer.play(QStringLiteral("127.0.0.7"))), QStringLiteral("picture"));
    QVERIFY(mcPresenter.admit("deny 127.0.0.7", "viewer 127.0.0.7 admitted no more"));
    QCOMPARE(oViewer.ended(), QStringLiteral("ended"));
    RtspViewer oLater;
    QCOMPARE(oLater.play(QStringLiteral("127.0.0.7")), QStringLiteral("closed"));
}

void TestPresentPorts::fillTheCaps(quint16 nPort, const QString &strFirst, HostilePeer &oFirst, HostilePeer &oSecond)
{
    QCOMPARE(oFirst.run(HostilePeer::holdArgs(strFirst, nPort, 2 * kPerAddress)), 2 * kPerAddress);
    QTRY_COMPARE_WITH_TIMEOUT(oFirst.openCount(), kPerAddress, 15000);
    QCOMPARE(oSecond.run(HostilePeer::holdArgs(QLatin1String(kFillersFrom), nPort, 2 * kPerAddress, kFillers - 1)),
             2 * kPerAddress * (kFillers - 1));
    QTRY_COMPARE_WITH_TIMEOUT(oSecond.openCount(), kTotal - kPerAddress, 15000);
    HostilePeer oThird;
    QCOMPARE(oThird.run(HostilePeer::holdArgs(QLatin1String(kLate), nPort, 2)), 2);
    QTRY_COMPARE_WITH_TIMEOUT(oThird.openCount(), 0, 15000);
    HostilePeer oMember, oAfter;
    QCOMPARE(oMember.run(HostilePeer::holdArgs(QLatin1String(kMember), nPort, 1)), 1);
    // Connections are taken in turn: once a later one is refused, the
    // member's would have been too.
    QCOMPARE(oAfter.run(HostilePeer::holdArgs(QLatin1String(kLate), nPort, 1)), 1);
    QTRY_COMPARE_WITH_TIMEOUT(oAfter.openCount(), 0, 15000);
    QCOMPARE(oMember.openCount(), 1);
}

// So many connections from one admitted viewer and in all; the unit itself
// is always served; a connection that sends no request in time is closed.
void TestPresentPorts::rtspBounded()
{
    QVERIFY(admitted(mcPresenter, QStringLiteral("127.0.0.8")));
    QVERIFY(admitted(mcPresenter, QLatin1String(kLate)));
    QVERIFY(admitted(mcPresenter, QLatin1String(kMember)));
    const quint32 nFillersFrom = QHostAddress(QLatin1String(kFillersFrom)).toIPv4Address();
    for (int n = 0; n < kFillers - 1; ++n)
        QVERIFY(admitted(mcPresenter, QHostAddress(nFillersFrom + quint32(n)).toString()));
    HostilePeer oFirst, oSecond;
    fillTheCaps(5544, QStringLiteral("127.0.0.8"), oFirst, oSecond);
    if (QTest::currentTestFailed())
        return;
    {
        RtspViewer oUnit;
        QCOMPARE(firstWord(oUnit.play(QStringLiteral("127.0.0.1"))), QStringLiteral("picture"));
    }
    // Silent connections go after the first-record time; then a viewer of
    // the same address is served.
    QTRY_COMPARE_WITH_TIMEOUT(oFirst.openCount(), 0, (kFirstRecordS + 15) * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(oSecond.openCount(), 0, 15000);
    RtspViewer oViewer;
    QCOMPARE(firstWord(oViewer.play(QStringLiteral("127.0.0.8"))), QStringLiteral("picture"));
    QCOMPARE(mcPresenter.state(), QProcess::Running);
}

// One admitted viewer's machine takes no more than its share of the unit's
// encoders: another admitted viewer still gets the screen.
void TestPresentPorts::unitScreenBoundedPerViewer()
{
    WatchedProgram oServe;
    QVERIFY(oServe.start(*mpEnv, QStringLiteral("NUVPresentationServer"),
                         {QStringLiteral("--serve"), QStringLiteral("9992"), QStringLiteral("Room")}));
    QVERIFY(oServe.waitFor("to viewers on port 9992"));
    for (const char *pszViewer : {"127.0.0.2", "127.0.0.3"})
        QVERIFY(admitted(oServe, QLatin1String(pszViewer)));
    auto viewerGets = [](const QString &strFrom) {
        HostilePeer oViewer;
        return oViewer.firstLine({QStringLiteral("ask"), QStringLiteral("--bind"), strFrom, QStringLiteral("--port"),
                                  QStringLiteral("9992")});
    };
    HostilePeer oGreedy;
    QCOMPARE(oGreedy.run(HostilePeer::holdArgs(QStringLiteral("127.0.0.2"), 9992, 4 * kPerAddress)), 4 * kPerAddress);
    QTRY_COMPARE_WITH_TIMEOUT(oGreedy.openCount(), kPerAddress, 15000);
    const QString strHeader = QString::fromLatin1(QByteArray("TESSALO-PRESENT 1 Room\n").toHex());
    const QString strGot = viewerGets(QStringLiteral("127.0.0.3"));
    QVERIFY2(strGot.startsWith(QStringLiteral("answer ") + strHeader), qPrintable(strGot));
    QCOMPARE(viewerGets(QStringLiteral("127.0.0.5")), QStringLiteral("closed"));
    QCOMPARE(oServe.state(), QProcess::Running);
}

// The room unit's viewer: so many presenters' connections from one address
// and in all, none kept without its header line, which is read however it
// is split; the unit's own presentation is shown meanwhile.
void TestPresentPorts::viewerPortBounded()
{
    mcUnitSink.close();
    WatchedProgram oViewer;
    QVERIFY(oViewer.start(*mpEnv, QStringLiteral("NUVViewer"), QStringList()));
    QVERIFY(oViewer.waitFor("listening for presentations"));

    HostilePeer oFirst, oSecond;
    fillTheCaps(9990, QStringLiteral("127.0.0.2"), oFirst, oSecond);
    if (QTest::currentTestFailed())
        return;
    // The unit's own presentation comes from its own address.
    WatchedProgram oOwn;
    QVERIFY(startPresenter(oOwn, QStringLiteral("127.0.0.1")));
    QVERIFY(oViewer.waitFor("presentation of Jo_Doe from 127.0.0.1 started"));
    QTRY_COMPARE_WITH_TIMEOUT(oFirst.openCount(), 0, (kFirstRecordS + 15) * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(oSecond.openCount(), 0, 15000);
    // A header in pieces is read whole (and refused: no link let that
    // address present).
    HostilePeer oSplit;
    oSplit.firstLine({QStringLiteral("ask"), QStringLiteral("--bind"), QStringLiteral("127.0.0.2"),
                      QStringLiteral("--port"), QStringLiteral("9990"), QStringLiteral("--send"),
                      QString::fromLatin1(QByteArray("TESSALO-PRESENT 1 Pat\n").toHex()), QStringLiteral("--piece"),
                      QStringLiteral("3")});
    QVERIFY(oViewer.waitFor("presentation from 127.0.0.2 refused"));
    QCOMPARE(oOwn.state(), QProcess::Running);
    QCOMPARE(oViewer.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestPresentPorts)
#include "tst_presentports.moc"
