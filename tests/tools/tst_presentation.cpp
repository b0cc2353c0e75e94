// A presentation end to end: the real NUVPresentationServer, started with its
// scrambled argument on an own Xvfb, sends the display to the real NUVViewer
// on port 9990; the viewer link on 127.0.0.1:9991 is driven byte by byte;
// the RTSP form is read back with ffprobe; the gateway control client ends a
// presentation by address. Presentations from the network are shown only
// from the addresses the link allows, and no more than the grid shows; a
// host on the network is a process of its own on 127.0.0.2.
#include "CNUVFunc.h"
#include "OutsidePeer.h"
#include "TestEnv.h"
#include "UnitKeyPeer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QByteArray item(qint32 n)
{
    QByteArray ba(4, '\0');
    qToLittleEndian<qint32>(n, ba.data());
    return ba;
}

// The option line exactly as the client builds it, scrambled as it does.
QString presentationArgument(const QString &strHost, const QString &strUser)
{
    return CNUVFunc::Encryption(QStringLiteral("NUV -ksbconnecthost ") + strHost +
                                    QStringLiteral(" -ksbconnectport 9990  -ksbquad 0 -ksbuser ") + strUser +
                                    QStringLiteral("  -ksbdisablelog "),
                                true);
}

// The event loop of the link exchanges may already have seen the end.
bool hasEnded(QProcess *pProcess, int nTimeoutMs)
{
    return pProcess->state() == QProcess::NotRunning || pProcess->waitForFinished(nTimeoutMs);
}

} // namespace

class TestPresentation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void linkAnswers_data();
    void linkAnswers();
    void overlongTextClosesLink();
    void linkWantsTheUnitKey();
    void presentationReachesViewer();
    void gatewayDisconnectsByAddress();
    void badArguments_data();
    void badArguments();
    void noDisplay();
    void presentersAllowedByTheLink_data();
    void presentersAllowedByTheLink();
    void tilesCappedAtTheGrid();
    void junkOnTheLink_data();
    void junkOnTheLink();

private:
    QProcess *startPresenter(const QString &strArgument, bool bWithDisplay = true);
    bool waitForViewer(const QByteArray &baNeedle, int nTimeoutMs);
    QByteArray linkExchange(const QList<QByteArray> &lstWrites, const QByteArray &baExpected);
    // The presenter list on the link (code 31), and the viewer's word on it.
    bool allowPresenters(const QByteArray &baList, const QByteArray &baTaken = "<as sent>");
    // A presenter of the test on a socket bound to strFrom; null when the
    // connection fails.
    // A presenter's connection from strFrom; with the unit key as the unit's
    // own presentation server opens it.
    QTcpSocket *present(const QString &strFrom, const QByteArray &baUser, bool bUnitKey = false);

    TestEnv *mpEnv = nullptr;
    QProcess *mpViewer = nullptr;
    QByteArray mbaViewerOut;
    QList<QProcess *> mlstPresenters;
};

void TestPresentation::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(!mpEnv->startXvfb(QStringLiteral("800x600x24")).isEmpty(), "no Xvfb");
    // No capture input in the test, whatever the machine has.
    mpEnv->setIniValue(QStringLiteral("viewer/capture_device"), mpEnv->path(QStringLiteral("no-video0")));
    mpViewer = new QProcess;
    mpViewer->setProcessEnvironment(mpEnv->environment());
    mpViewer->setProcessChannelMode(QProcess::MergedChannels);
    mpViewer->start(TestEnv::binDir() + QStringLiteral("/NUVViewer"), QStringList());
    QVERIFY(mpViewer->waitForStarted(5000));
    QVERIFY2(waitForViewer("listening for presentations", 15000), mbaViewerOut.constData());
}

void TestPresentation::cleanupTestCase()
{
    for (QProcess *p : mlstPresenters) {
        p->kill();
        p->waitForFinished(3000);
        delete p;
    }
    if (mpViewer) {
        mpViewer->kill();
        mpViewer->waitForFinished(3000);
        delete mpViewer;
    }
    delete mpEnv;
}

bool TestPresentation::waitForViewer(const QByteArray &baNeedle, int nTimeoutMs)
{
    QElapsedTimer oTimer;
    oTimer.start();
    while (!mbaViewerOut.contains(baNeedle) && oTimer.elapsed() < nTimeoutMs) {
        mpViewer->waitForReadyRead(200);
        mbaViewerOut += mpViewer->readAll();
    }
    return mbaViewerOut.contains(baNeedle);
}

QProcess *TestPresentation::startPresenter(const QString &strArgument, bool bWithDisplay)
{
    QProcess *pProcess = new QProcess;
    QProcessEnvironment oEnv = mpEnv->environment();
    if (!bWithDisplay)
        oEnv.remove(QStringLiteral("DISPLAY"));
    pProcess->setProcessEnvironment(oEnv);
    pProcess->setProcessChannelMode(QProcess::MergedChannels);
    pProcess->start(TestEnv::binDir() + QStringLiteral("/NUVPresentationServer"), {strArgument});
    pProcess->waitForStarted(5000);
    mlstPresenters.append(pProcess);
    return pProcess;
}

// Writes each chunk on its own (as the client's link does) and collects
// what comes back until the link is quiet for nQuietMs.
// Writes the items, then a probe (code 21, answered "27" while no capture
// input exists). The link answers in order, so once as many bytes as the
// expected answer and the probe's have come, they are all the items made.
QByteArray TestPresentation::linkExchange(const QList<QByteArray> &lstWrites, const QByteArray &baExpected)
{
    QTcpSocket oSocket;
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), 9991);
    if (!oSocket.waitForConnected(5000) || !sendUnitKey(oSocket))
        return "NOT CONNECTED";
    for (const QByteArray &ba : lstWrites) {
        oSocket.write(ba);
        oSocket.waitForBytesWritten(5000);
        // Separate reads on the viewer's side: let each write go on its own.
        QTest::qWait(30);
    }
    oSocket.write(item(21));
    oSocket.waitForBytesWritten(5000);
    QByteArray baReply;
    waitOrSay([&]() {
        baReply += oSocket.readAll();
        return baReply.size() >= baExpected.size() + 2 || oSocket.state() != QAbstractSocket::ConnectedState;
    }, 15000, "the presentation server's answers");
    if (!baReply.endsWith("27"))
        return baReply + "<no probe answer>";
    baReply.chop(2);
    return baReply;
}

void TestPresentation::linkAnswers_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("capture input missing") << QList<QByteArray>{item(21)} << QByteArray("27");
    QTest::newRow("code split across writes") << QList<QByteArray>{item(21).left(1), item(21).mid(1, 2), item(21).mid(3)}
                                              << QByteArray("27");
    QTest::newRow("logged in gets no answer") << QList<QByteArray>{item(28)} << QByteArray();
    QTest::newRow("two codes in one write") << QList<QByteArray>{item(28) + item(21)} << QByteArray("27");
    // The text's bytes must be taken as text, not as codes.
    QTest::newRow("notice text then a code") << QList<QByteArray>{item(23), item(4), QByteArray("Anna"), item(21)}
                                             << QByteArray("27");
    QTest::newRow("latin-1 text") << QList<QByteArray>{item(23), item(3), QByteArray("J\xf6rg", 4).left(3), item(21)}
                                  << QByteArray("27");
    QTest::newRow("unknown code skipped") << QList<QByteArray>{item(99), item(21)} << QByteArray("27");
    QTest::newRow("stop without capture") << QList<QByteArray>{item(24), item(25)} << QByteArray();
    QTest::newRow("close for nobody") << QList<QByteArray>{item(29), item(6), QByteArray("Nobody")} << QByteArray();
}

void TestPresentation::linkAnswers()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QByteArray, answer);
    QCOMPARE(linkExchange(writes, answer), answer);
    QVERIFY(!QFile::exists(mpEnv->configDir() + QStringLiteral("/running.txt")));
}

void TestPresentation::overlongTextClosesLink()
{
    QTcpSocket oSocket;
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), 9991);
    QVERIFY(oSocket.waitForConnected(3000));
    QVERIFY(sendUnitKey(oSocket));
    oSocket.write(item(23) + item(5000));
    QVERIFY(oSocket.waitForDisconnected(5000));
    // The viewer still serves the next link.
    QCOMPARE(linkExchange({item(21)}, "27"), QByteArray("27"));
}

// The link is the unit's own client's: another program on the unit (a web
// page in its browser) that does not open with the unit key is closed
// unanswered, and an HTTP request line too.
void TestPresentation::linkWantsTheUnitKey()
{
    for (const QByteArray &baFirst : {item(21), QByteArray("POST / HTTP/1.1\r\nContent-Type: text/plain\r\n\r\n"),
                                      QByteArray("<UnitKey>0000000000000000000000000</UnitKey>\n") + item(21)}) {
        QTcpSocket oSocket;
        oSocket.connectToHost(QStringLiteral("127.0.0.1"), 9991);
        QVERIFY(oSocket.waitForConnected(3000));
        oSocket.write(baFirst);
        QVERIFY2(oSocket.waitForDisconnected(5000), baFirst.toHex().constData());
        QCOMPARE(oSocket.readAll(), QByteArray());
    }
    QCOMPARE(linkExchange({item(21)}, "27"), QByteArray("27"));
}

void TestPresentation::presentationReachesViewer()
{
    mbaViewerOut.clear();
    QProcess *pPresenter = startPresenter(presentationArgument(QStringLiteral("127.0.0.1"), QStringLiteral("Jo_Doe")));
    QVERIFY2(waitForViewer("showing Jo_Doe from 127.0.0.1", 30000),
             (mbaViewerOut + pPresenter->readAll()).constData());

    // The same display over RTSP, under the name a matrix request uses.
    QProcess oProbe;
    oProbe.start(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-rtsp_transport"), QStringLiteral("tcp"),
                  QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,width,height"),
                  QStringLiteral("-of"), QStringLiteral("default=nw=1"),
                  QStringLiteral("rtsp://127.0.0.1:5544/127.0.0.1.sdp")});
    QVERIFY(oProbe.waitForFinished(30000));
    const QByteArray baProbe = oProbe.readAllStandardOutput();
    QVERIFY2(baProbe.contains("codec_name=h264") && baProbe.contains("width=800"), baProbe.constData());

    // A name that is only a prefix closes nothing; the full name closes it.
    QCOMPARE(linkExchange({item(29), item(2), QByteArray("Jo")}, QByteArray()), QByteArray());
    QVERIFY(waitForViewer("closed 0 presentation(s) of Jo\n", 5000));
    QCOMPARE(pPresenter->state(), QProcess::Running);
    QCOMPARE(linkExchange({item(29), item(6), QByteArray("Jo_Doe")}, QByteArray()), QByteArray());
    QVERIFY(hasEnded(pPresenter, 10000));
    QCOMPARE(pPresenter->exitCode(), 0);
    QVERIFY(pPresenter->readAll().contains("the viewer closed the presentation"));
    QVERIFY(waitForViewer("presentation of Jo_Doe from 127.0.0.1 ended", 5000));
}

void TestPresentation::gatewayDisconnectsByAddress()
{
    mbaViewerOut.clear();
    QProcess *pPresenter = startPresenter(presentationArgument(QStringLiteral("127.0.0.1"), QStringLiteral("Room_Unit")));
    QVERIFY2(waitForViewer("presentation of Room_Unit from 127.0.0.1 started", 20000), mbaViewerOut.constData());

    // (A program's start and leak check under the sanitizer build take
    // seconds on a busy machine; the waits end when the program does.)
    QProcess oOther;
    oOther.start(TestEnv::binDir() + QStringLiteral("/KSBClient-Linux.exe"),
                 {QStringLiteral("-ksbcontrolapp"), QStringLiteral("-ksbdisconnect"), QStringLiteral("10.9.9.9")});
    QVERIFY(oOther.waitForFinished(30000));
    QCOMPARE(oOther.exitCode(), 1);
    QCOMPARE(pPresenter->state(), QProcess::Running);

    QProcess oClient;
    oClient.start(TestEnv::binDir() + QStringLiteral("/KSBClient-Linux.exe"),
                  {QStringLiteral("-ksbcontrolapp"), QStringLiteral("-ksbdisconnect"), QStringLiteral("127.0.0.1")});
    QVERIFY(oClient.waitForFinished(30000));
    QCOMPARE(oClient.exitCode(), 0);
    QVERIFY(hasEnded(pPresenter, 10000));
    QVERIFY(waitForViewer("presentation of Room_Unit from 127.0.0.1 ended", 10000));
}

void TestPresentation::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("not scrambled") << QStringList{QStringLiteral("-ksbconnecthost 127.0.0.1")};
    QTest::newRow("no host") << QStringList{CNUVFunc::Encryption(QStringLiteral("NUV -ksbconnectport 9990 -ksbuser x"), true)};
    QTest::newRow("port out of range") << QStringList{CNUVFunc::Encryption(
        QStringLiteral("NUV -ksbconnecthost 127.0.0.1 -ksbconnectport 70000 -ksbuser x"), true)};
    QTest::newRow("host with shell text") << QStringList{CNUVFunc::Encryption(
        QStringLiteral("NUV -ksbconnecthost a;reboot -ksbconnectport 9990 -ksbuser x"), true)};
    QTest::newRow("two arguments") << QStringList{presentationArgument(QStringLiteral("127.0.0.1"), QStringLiteral("x")),
                                                  QStringLiteral("extra")};
    QTest::newRow("none") << QStringList();
}

void TestPresentation::badArguments()
{
    QFETCH(QStringList, args);
    QProcess oProcess;
    oProcess.setProcessEnvironment(mpEnv->environment());
    oProcess.start(TestEnv::binDir() + QStringLiteral("/NUVPresentationServer"), args);
    QVERIFY(oProcess.waitForFinished(30000));
    QCOMPARE(oProcess.exitCode(), 2);
    QVERIFY(oProcess.readAllStandardError().startsWith("NUVPresentationServer: "));
}

void TestPresentation::noDisplay()
{
    QProcess *pPresenter = startPresenter(presentationArgument(QStringLiteral("127.0.0.1"), QStringLiteral("x")), false);
    QVERIFY(hasEnded(pPresenter, 5000));
    QCOMPARE(pPresenter->exitCode(), 3);
    QVERIFY(pPresenter->readAll().contains("no X display to present"));
}


bool TestPresentation::allowPresenters(const QByteArray &baList, const QByteArray &baTaken)
{
    mbaViewerOut.clear();
    if (linkExchange({item(31), item(baList.size()), baList}, QByteArray()) != QByteArray())
        return false;
    const QByteArray baWord = baTaken != "<as sent>" ? baTaken : baList.isEmpty() ? QByteArray("none") : baList;
    return waitForViewer("presenters allowed: " + baWord + "\n", 10000);
}

QTcpSocket *TestPresentation::present(const QString &strFrom, const QByteArray &baUser, bool bUnitKey)
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    pSocket->bind(QHostAddress(strFrom));
    pSocket->connectToHost(QStringLiteral("127.0.0.1"), 9990);
    if (!pSocket->waitForConnected(5000) || (bUnitKey && !sendUnitKey(*pSocket))) {
        delete pSocket;
        return nullptr;
    }
    pSocket->write("TESSALO-PRESENT 1 " + baUser + "\n");
    pSocket->waitForBytesWritten(5000);
    return pSocket;
}

void TestPresentation::presentersAllowedByTheLink_data()
{
    QTest::addColumn<QByteArray>("allowed");   // the list on the link
    QTest::addColumn<QByteArray>("taken");     // what the viewer makes of it
    QTest::addColumn<QString>("from");         // the presenter's address
    QTest::addColumn<bool>("shown");
    QTest::newRow("granted presenter") << QByteArray("127.0.0.3") << QByteArray("127.0.0.3") << "127.0.0.3" << true;
    QTest::newRow("one of two granted") << QByteArray("127.0.0.5 127.0.0.3") << QByteArray("127.0.0.5 127.0.0.3")
                                        << "127.0.0.3" << true;
    QTest::newRow("nobody granted") << QByteArray() << QByteArray("none") << "127.0.0.3" << false;
    QTest::newRow("another address granted") << QByteArray("127.0.0.4") << QByteArray("127.0.0.4") << "127.0.0.3"
                                             << false;
    QTest::newRow("junk in the list") << QByteArray("127.0.0.3x ; host.example") << QByteArray("none") << "127.0.0.3"
                                      << false;
    // The unit's own programs present with the unit key (from "127.0.0.1+key");
    // the unit's address alone (another program on the unit) is no grant.
    QTest::newRow("the unit itself") << QByteArray() << QByteArray("none") << "127.0.0.1+key" << true;
    QTest::newRow("the unit's address without the key") << QByteArray() << QByteArray("none") << "127.0.0.1" << false;
}

void TestPresentation::presentersAllowedByTheLink()
{
    QFETCH(QByteArray, allowed);
    QFETCH(QByteArray, taken);
    QFETCH(QString, from);
    QFETCH(bool, shown);
    QVERIFY2(allowPresenters(allowed, taken), mbaViewerOut.constData());

    // A host on the network that sends the header is never shown.
    mbaViewerOut.clear();
    const OutsidePeer::Result oAttack = OutsidePeer::exchange(
        9990, {QByteArray("TESSALO-PRESENT 1 mallory\n") + QByteArray(188 * 50, '\x47')}, QByteArray(), 10000);
    QVERIFY(oAttack.bConnected);
    QVERIFY2(waitForViewer("presentation from 127.0.0.2 refused", 10000), mbaViewerOut.constData());
    QVERIFY(!mbaViewerOut.contains("presentation of mallory"));

    const bool bKey = from.endsWith(QLatin1String("+key"));
    from.remove(QStringLiteral("+key"));
    std::unique_ptr<QTcpSocket> pPresenter(present(from, "anna", bKey));
    QVERIFY(pPresenter);
    if (shown) {
        QVERIFY2(waitForViewer("presentation of anna from " + from.toLatin1() + " started", 10000),
                 mbaViewerOut.constData());
        pPresenter->close();
        QVERIFY(waitForViewer("presentation of anna from " + from.toLatin1() + " ended", 10000));
    } else {
        QVERIFY2(waitForViewer("presentation from " + from.toLatin1() + " refused", 10000), mbaViewerOut.constData());
        QVERIFY(pPresenter->state() == QAbstractSocket::UnconnectedState || pPresenter->waitForDisconnected(10000));
        QVERIFY(!mbaViewerOut.contains("presentation of anna"));
    }
}

void TestPresentation::tilesCappedAtTheGrid()
{
    QVERIFY(allowPresenters("127.0.0.3"));
    std::vector<std::unique_ptr<QTcpSocket>> lstPresenters;
    for (int n = 1; n <= 4; ++n) {
        lstPresenters.emplace_back(present(QStringLiteral("127.0.0.3"), "p" + QByteArray::number(n)));
        QVERIFY(lstPresenters.back());
        QVERIFY2(waitForViewer("presentation of p" + QByteArray::number(n) + " from 127.0.0.3 started", 10000),
                 mbaViewerOut.constData());
    }
    // The fifth has no place: it is closed, the four stay.
    std::unique_ptr<QTcpSocket> pFifth(present(QStringLiteral("127.0.0.3"), "p5"));
    QVERIFY(pFifth);
    QVERIFY2(waitForViewer("presentation of p5 from 127.0.0.3 refused: the display shows 4 pictures already", 10000),
             mbaViewerOut.constData());
    QVERIFY(pFifth->state() == QAbstractSocket::UnconnectedState || pFifth->waitForDisconnected(10000));
    for (const auto &pPresenter : lstPresenters)
        QCOMPARE(pPresenter->state(), QAbstractSocket::ConnectedState);
    // One leaves: the next one gets its place.
    lstPresenters.front()->close();
    QVERIFY(waitForViewer("presentation of p1 from 127.0.0.3 ended", 10000));
    std::unique_ptr<QTcpSocket> pNext(present(QStringLiteral("127.0.0.3"), "p6"));
    QVERIFY(pNext);
    QVERIFY2(waitForViewer("presentation of p6 from 127.0.0.3 started", 10000), mbaViewerOut.constData());
    pNext->close();
    for (const auto &pPresenter : lstPresenters)
        pPresenter->close();
    QVERIFY(waitForViewer("presentation of p6 from 127.0.0.3 ended", 10000));
    QVERIFY(allowPresenters(QByteArray()));
}

void TestPresentation::junkOnTheLink_data()
{
    QTest::addColumn<QByteArray>("first");   // what the link sent before the junk
    QTest::addColumn<bool>("closed");
    QTest::newRow("only junk") << QByteArray() << true;
    QTest::newRow("junk after the login code") << item(28) << false;
}

void TestPresentation::junkOnTheLink()
{
    QFETCH(QByteArray, first);
    QFETCH(bool, closed);
    // 1 MiB of codes nobody sends; a known code's bytes never occur in it.
    QByteArray baJunk;
    for (int n = 0; n < 262144; ++n)
        baJunk += item(1000 + n % 5000);
    mbaViewerOut.clear();
    QTcpSocket oSocket;
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), 9991);
    QVERIFY(oSocket.waitForConnected(5000));
    QVERIFY(sendUnitKey(oSocket));
    if (!first.isEmpty()) {
        oSocket.write(first);
        oSocket.waitForBytesWritten(5000);
        QVERIFY(waitForViewer("the room unit's client logged in", 10000));
    }
    oSocket.write(baJunk);
    if (closed) {
        QVERIFY(oSocket.waitForDisconnected(15000));
        QVERIFY2(waitForViewer("sent only unknown codes, connection closed", 10000), mbaViewerOut.constData());
    } else {
        // The link is still served once the junk is through; the run is
        // reported when it ends.
        oSocket.write(item(21));
        QByteArray baReply;
        QVERIFY(QTest::qWaitFor([&]() { baReply += oSocket.readAll(); return baReply.contains("27"); }, 30000));
        QVERIFY2(waitForViewer("262144 unknown viewer link codes ignored", 10000), mbaViewerOut.constData());
    }
    QCOMPARE(mbaViewerOut.count("unknown viewer link code "), 1);
    // The viewer still serves the next link.
    QCOMPARE(linkExchange({item(21)}, "27"), QByteArray("27"));
}

QTEST_GUILESS_MAIN(TestPresentation)
#include "tst_presentation.moc"
