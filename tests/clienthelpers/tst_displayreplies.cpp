// The client's reader of the display link (TCP 9984): the display program's
// replies, which carry no terminator, sent over a real loopback connection
// in one write, cut in two at every byte, and one byte at a time. Whatever
// the cut, the engine must get the same replies in the same order.
#include "CDisplayReplyReader.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using Replies = QList<QByteArray>;
Q_DECLARE_METATYPE(Replies)

class TestDisplayReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void anyCut_data();
    void anyCut();
    void fixedRepliesNeedNoQuiet();
    void openReplyEndsAfterQuiet();
    void endlessReplyIsDropped();

private:
    // Writes each chunk from the display side and waits until the reader has
    // taken it off the client's socket.
    bool deliver(const QList<QByteArray> &lstChunks);

    QTcpServer mcServer;
    QTcpSocket *mpDisplay = nullptr;   // the display program's end
    QTcpSocket *mpClient = nullptr;    // the engine's end
    CDisplayReplyReader *mpReader = nullptr;
    qint64 mnSeen = 0;
    QStringList mlstReplies;
};

void TestDisplayReplies::initTestCase()
{
    QVERIFY(mcServer.listen(QHostAddress::LocalHost, 0));
    mpClient = new QTcpSocket(this);
    // Counted before the reader drains the socket: connected first, run first.
    connect(mpClient, &QIODevice::readyRead, this, [this]() { mnSeen += mpClient->bytesAvailable(); });
    mpReader = new CDisplayReplyReader(mpClient);
    connect(mpReader, &CDisplayReplyReader::replyReceived, this,
            [this](const QString &strReply) { mlstReplies << strReply; });
    mpClient->connectToHost(QHostAddress::LocalHost, mcServer.serverPort());
    QVERIFY(mpClient->waitForConnected(5000));
    QTRY_VERIFY(mcServer.hasPendingConnections());
    mpDisplay = mcServer.nextPendingConnection();
    // As the display program sends: each write goes out at once.
    mpDisplay->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void TestDisplayReplies::cleanupTestCase()
{
    delete mpClient;
    mpClient = nullptr;
}

void TestDisplayReplies::init()
{
    // A quiet time no busy machine reaches between two chunks: the tests end
    // open replies themselves.
    mpReader->setQuietMs(600000);
    mpReader->flushQuiet();
    mlstReplies.clear();
}

bool TestDisplayReplies::deliver(const QList<QByteArray> &lstChunks)
{
    for (const QByteArray &baChunk : lstChunks) {
        const qint64 nUntil = mnSeen + baChunk.size();
        mpDisplay->write(baChunk);
        mpDisplay->flush();
        QElapsedTimer oTimer;
        oTimer.start();
        while (mnSeen < nUntil && oTimer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (mnSeen != nUntil)
            return false;
    }
    return true;
}

void TestDisplayReplies::anyCut_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::newRow("a failed play: item, then stop")
        << Replies{"-3|ftp://127.0.0.1:9954/tmp/scratch/media/gone.mp4", "-1"};
    QTest::newRow("register reply, then play state")
        << Replies{"<Register><UN>1</UN><Pwd>127.0.0.1-20-0-0</Pwd><Rcode></Rcode><P1>0</P1><P2>-1</P2>"
                   "<P3>4</P3><P4></P4></Register>",
                   "getPlS|0"};
    QTest::newRow("stop, next item with -1 in its name, play state")
        << Replies{"-1", "-3|ftp://127.0.0.1:9954/home/u/clip-1-3.mp4", "getPlS|1"};
    QTest::newRow("already playing, then stop") << Replies{"-3|", "-1"};
    QTest::newRow("positions, stop, refused") << Replies{"0.25", "-1", "0.123457", "-4|"};
    QTest::newRow("small position, then stop") << Replies{"1e-05", "-1"};
    QTest::newRow("volume, then a stream item")
        << Replies{"getVol|37.5", "-3|rtsp://127.0.0.1:5544/screen.sdp", "-1"};
    QTest::newRow("tagged volume, stops, play state") << Replies{"getVol|50|17", "-1", "-1", "getPlS|3"};
    QTest::newRow("item, then its first position")
        << Replies{"-3|ftp://127.0.0.1:9954/tmp/scratch/media/clipA.mp4", "0.0123457"};
    QTest::newRow("item with a space, positions, stop")
        << Replies{"-3|ftp://127.0.0.1:9954/m/clip B.mp4", "0.5", "0.512346", "-1"};
    QTest::newRow("item, small position") << Replies{"-3|ftp://127.0.0.1:9954/m/a.mkv", "1e-05"};
    QTest::newRow("positions one after another") << Replies{"0.25", "0.250412", "0.3", "0", "-1"};
    QTest::newRow("stream at an address ending in digits, stop")
        << Replies{"-3|rtsp://10.0.0.121", "-1"};
    QTest::newRow("feature list, play state") << Replies{"getFeature|PIP,Media", "getPlS|0", "-2"};
}

void TestDisplayReplies::anyCut()
{
    QFETCH(Replies, replies);
    QByteArray baAll;
    QStringList lstExpected;
    for (const QByteArray &baReply : replies) {
        baAll += baReply;
        lstExpected << QString::fromLatin1(baReply);
    }

    QList<QList<QByteArray>> lstDeliveries;
    lstDeliveries << QList<QByteArray>{baAll};
    for (int nCut = 1; nCut < baAll.size(); ++nCut)
        lstDeliveries << QList<QByteArray>{baAll.left(nCut), baAll.mid(nCut)};
    QList<QByteArray> lstBytes;
    for (char c : baAll)
        lstBytes << QByteArray(1, c);
    lstDeliveries << lstBytes;

    for (const QList<QByteArray> &lstChunks : qAsConst(lstDeliveries)) {
        mlstReplies.clear();
        QVERIFY(deliver(lstChunks));
        mpReader->flushQuiet();
        QCOMPARE(mlstReplies, lstExpected);
        QCOMPARE(mpReader->pendingBytes(), 0);
    }
}

// The play state and the Register reply end by themselves: the presentation
// start waits for no quiet time.
void TestDisplayReplies::fixedRepliesNeedNoQuiet()
{
    QVERIFY(deliver({"getPlS|1"}));
    QCOMPARE(mlstReplies, QStringList{"getPlS|1"});
    QVERIFY(deliver({"<Register><UN>0</UN>", "<Pwd>x</Pwd></Register>-4|"}));
    QCOMPARE(mlstReplies, (QStringList{"getPlS|1", "<Register><UN>0</UN><Pwd>x</Pwd></Register>", "-4|"}));
}

void TestDisplayReplies::openReplyEndsAfterQuiet()
{
    mpReader->setQuietMs(CDisplayReplyReader::knQuietMs);
    QVERIFY(deliver({"-3|ftp://127.0.0.1:9954/m/a.mp4"}));
    QTRY_COMPARE(mlstReplies, QStringList{"-3|ftp://127.0.0.1:9954/m/a.mp4"});
    QVERIFY(deliver({"0.5"}));
    QTRY_COMPARE(mlstReplies.size(), 2);
    QCOMPARE(mlstReplies.last(), QStringLiteral("0.5"));
    // A position in a read of its own ends the location before it, however
    // soon it comes; the rest of a cut location does not.
    mpReader->setQuietMs(600000);
    mlstReplies.clear();
    QVERIFY(deliver({"-3|ftp://127.0.0.1:9954/m/b.mp4", "0.00125", "-3|ftp://127.0.0.1:9954/m/c.mp", "4"}));
    mpReader->flushQuiet();
    QCOMPARE(mlstReplies, (QStringList{"-3|ftp://127.0.0.1:9954/m/b.mp4", "0.00125",
                                        "-3|ftp://127.0.0.1:9954/m/c.mp4"}));
    // Separators between replies are no reply.
    mlstReplies.clear();
    QVERIFY(deliver({QByteArray("\r\n\0-1", 5)}));
    QCOMPARE(mlstReplies, QStringList{"-1"});
}

void TestDisplayReplies::endlessReplyIsDropped()
{
    QVERIFY(deliver({"<Register><UN>" + QByteArray(CDisplayReplyReader::knMaxPending, 'x')}));
    QCOMPARE(mpReader->pendingBytes(), 0);
    QVERIFY(deliver({"getPlS|0"}));
    QCOMPARE(mlstReplies, QStringList{"getPlS|0"});
}

QTEST_GUILESS_MAIN(TestDisplayReplies)
#include "tst_displayreplies.moc"
