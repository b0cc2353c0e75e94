// The client's relay feed link against a relay peer on 127.0.0.1:9955 (this
// test): the feeder connects out, the peer sends the "@"-ended commands and
// reads back the raw answer bytes, counting them as a real peer does.
#include "CMFileSenderSocket.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Bytes i % 251: consecutive values, so neither "EOF" nor "ABOR" can occur
// inside the data.
QByteArray pattern(int nSize)
{
    QByteArray ba(nSize, '\0');
    for (int i = 0; i < nSize; ++i)
        ba[i] = char(i % 251);
    return ba;
}

} // namespace

class TestRelayFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void sizeAnswers_data();
    void sizeAnswers();
    void offsetsThenData_data();
    void offsetsThenData();
    void incompletePiecesAreDropped();
    void nothingFollowsRetr_data();
    void nothingFollowsRetr();
    void aborWhileIdle();
    void aborDuringTransfer();
    void otherFileDuringTransfer();
    void endingTheLinkClosesIt();
    void peerMissing();

private:
    void send(const QByteArray &baText) { mpPeer->write(baText); mpPeer->flush(); }
    // Everything that arrives until nothing more comes for nQuietMs.
    QByteArray collectQuiet(int nQuietMs = 400, int nLimitMs = 20000);
    // Reads until the received bytes end with baTail (or nLimitMs passed).
    QByteArray collectUntil(const QByteArray &baTail, int nLimitMs = 30000);
    void startSlowTransfer();

    TestEnv *mpEnv = nullptr;
    QTcpServer mcServer;
    CMFileSenderSocket *mpFeeder = nullptr;
    QTcpSocket *mpPeer = nullptr;
    QString mstrSmall, mstrBlank, mstrUtf8, mstrEmpty, mstrBig, mstrFolder, mstrOutside;
    QByteArray mbaSmall;
    QByteArray mbaBig;
};

void TestRelayFeed::initTestCase()
{
    mpEnv = new TestEnv;
    const QString strMedia = mpEnv->path(QStringLiteral("media"));
    QDir().mkpath(strMedia);
    auto write = [](const QString &strPath, const QByteArray &baData) {
        QFile oFile(strPath);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        QCOMPARE(oFile.write(baData), qint64(baData.size()));
    };
    mbaSmall = pattern(10000);
    mbaBig = pattern(24 * 1024 * 1024);
    mstrSmall = strMedia + QStringLiteral("/small.mp4");
    mstrBlank = strMedia + QStringLiteral("/with blank.mp4");
    mstrUtf8 = strMedia + QStringLiteral("/fil\u00e9 \u00fcber.mkv");
    mstrEmpty = strMedia + QStringLiteral("/empty.mp4");
    mstrBig = strMedia + QStringLiteral("/big.mp4");
    mstrFolder = strMedia + QStringLiteral("/folder.mp4");
    mstrOutside = mpEnv->path(QStringLiteral("secret.mp4"));
    write(mstrSmall, mbaSmall);
    write(mstrBlank, pattern(1234));
    write(mstrUtf8, pattern(777));
    write(mstrEmpty, QByteArray());
    write(mstrBig, mbaBig);
    write(mstrOutside, pattern(99));
    QVERIFY(QDir().mkpath(mstrFolder));
    QVERIFY2(mcServer.listen(QHostAddress::LocalHost, 9955), "port 9955 is taken");
}

void TestRelayFeed::cleanupTestCase()
{
    delete mpEnv;
}

void TestRelayFeed::init()
{
    mpFeeder = new CMFileSenderSocket(nullptr, nullptr);
    mpFeeder->LocationToConnect(QStringLiteral("127.0.0.1"));
    mpFeeder->SetAllowedFiles({mstrSmall, mstrBlank, mstrUtf8, mstrEmpty, mstrBig, mstrFolder});
    mpFeeder->SlotConnectToSocket();
    QVERIFY(mpFeeder->IsConnected());
    QVERIFY(mcServer.waitForNewConnection(5000));
    mpPeer = mcServer.nextPendingConnection();
    QVERIFY(mpPeer);
}

void TestRelayFeed::cleanup()
{
    delete mpFeeder;
    mpFeeder = nullptr;
    delete mpPeer;
    mpPeer = nullptr;
}

QByteArray TestRelayFeed::collectQuiet(int nQuietMs, int nLimitMs)
{
    QByteArray baAll;
    QElapsedTimer oTotal, oQuiet;
    oTotal.start();
    oQuiet.start();
    while (oQuiet.elapsed() < nQuietMs && oTotal.elapsed() < nLimitMs) {
        QTest::qWait(20);
        const QByteArray baNew = mpPeer->readAll();
        if (!baNew.isEmpty()) {
            baAll += baNew;
            oQuiet.restart();
        }
    }
    return baAll;
}

QByteArray TestRelayFeed::collectUntil(const QByteArray &baTail, int nLimitMs)
{
    QByteArray baAll;
    QElapsedTimer oTotal;
    oTotal.start();
    while (!baAll.endsWith(baTail) && oTotal.elapsed() < nLimitMs) {
        QTest::qWait(10);
        baAll += mpPeer->readAll();
    }
    return baAll;
}

void TestRelayFeed::sizeAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("library file") << mstrSmall << QByteArray("SIZE-10000\n");
    QTest::newRow("blank in the path") << mstrBlank << QByteArray("SIZE-1234\n");
    QTest::newRow("non-ASCII path as UTF-8") << mstrUtf8 << QByteArray("SIZE-777\n");
    QTest::newRow("empty file") << mstrEmpty << QByteArray("SIZE-0\n");
    QTest::newRow("missing file") << mpEnv->path(QStringLiteral("media/none.mp4")) << QByteArray("SIZE-0\n");
    // A peer may not read files that are not in the media library.
    QTest::newRow("file outside the library") << mstrOutside << QByteArray("SIZE-0\n");
    QTest::newRow("library file by a dot-dot path")
        << mpEnv->path(QStringLiteral("media/../media/small.mp4")) << QByteArray("SIZE-10000\n");
    QTest::newRow("folder") << mstrFolder << QByteArray("SIZE-0\n");
}

void TestRelayFeed::sizeAnswers()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, answer);
    send("SIZE " + path.toUtf8() + "@");
    QCOMPARE(collectUntil(answer, 10000), answer);
    // Any one separator character may follow the word.
    send("SIZE\t" + path.toUtf8() + "@");
    QCOMPARE(collectUntil(answer, 10000), answer);
}

void TestRelayFeed::offsetsThenData_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<int>("from");
    QTest::newRow("REST 1000, RETR") << QByteArray("REST-1000@RETR@") << 1000;
    QTest::newRow("REST with a second dash") << QByteArray("REST-4096-7@RETR@") << 4096;
    QTest::newRow("bare number 2048") << QByteArray("2048@RETR@") << 2048;
    QTest::newRow("three letters set 0") << QByteArray("2048@RET@RETR@") << 0;
    QTest::newRow("REST without a number") << QByteArray("2048@REST@RETR@") << 0;
    QTest::newRow("no offset") << QByteArray("RETR@") << 0;
    QTest::newRow("blanks around the pieces") << QByteArray(" REST-9999 @ RETR @") << 9999;
}

void TestRelayFeed::offsetsThenData()
{
    QFETCH(QByteArray, commands);
    QFETCH(int, from);
    send("SIZE " + mstrSmall.toUtf8() + "@");
    QCOMPARE(collectUntil(QByteArray("SIZE-10000\n"), 10000), QByteArray("SIZE-10000\n"));
    send(commands);
    const QByteArray baExpected = "RETR" + mbaSmall.mid(from) + "EOF";
    QCOMPARE(collectUntil("EOF"), baExpected);
    QVERIFY(collectQuiet().isEmpty());
    // The offset went back to 0 at the end: the next RETR sends it all.
    send("RETR@");
    QCOMPARE(collectUntil("EOF"), "RETR" + mbaSmall + "EOF");
}

void TestRelayFeed::incompletePiecesAreDropped()
{
    // No "@": nothing is a command yet, and it is not kept for the next read.
    send("SIZE " + mstrSmall.toUtf8());
    QVERIFY(collectQuiet().isEmpty());
    send("@");
    QVERIFY(collectQuiet().isEmpty());
    send("SIZE " + mstrSmall.toUtf8() + "@");
    QCOMPARE(collectUntil(QByteArray("SIZE-10000\n"), 10000), QByteArray("SIZE-10000\n"));
    // Only the piece before the "@" is handled; "SIZ" is dropped.
    send("RETR@SIZ");
    QCOMPARE(collectUntil("EOF"), "RETR" + mbaSmall + "EOF");
    QVERIFY(collectQuiet().isEmpty());
}

void TestRelayFeed::nothingFollowsRetr_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("empty file") << mstrEmpty << QByteArray("RETR@") << QByteArray("RETR" "EOF");
    QTest::newRow("offset at the end") << mstrSmall << QByteArray("REST-10000@RETR@") << QByteArray("RETR" "EOF");
    QTest::newRow("offset past the end") << mstrSmall << QByteArray("REST-20000@RETR@") << QByteArray("RETR");
    QTest::newRow("largest offset") << mstrSmall << QByteArray("REST-2147483647@RETR@") << QByteArray("RETR");
    QTest::newRow("missing file") << mpEnv->path(QStringLiteral("media/none.mp4")) << QByteArray("RETR@")
                                  << QByteArray("RETR");
    QTest::newRow("file outside the library") << mstrOutside << QByteArray("RETR@") << QByteArray("RETR");
    QTest::newRow("folder") << mstrFolder << QByteArray("RETR@") << QByteArray("RETR");
}

void TestRelayFeed::nothingFollowsRetr()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, commands);
    QFETCH(QByteArray, answer);
    send("SIZE " + path.toUtf8() + "@");
    QVERIFY(collectUntil("\n", 10000).startsWith("SIZE-"));
    send(commands);
    QCOMPARE(collectUntil(answer, 10000), answer);
    QVERIFY(collectQuiet().isEmpty());
    // The link still works afterwards.
    send("SIZE " + mstrSmall.toUtf8() + "@");
    QCOMPARE(collectUntil(QByteArray("SIZE-10000\n"), 10000), QByteArray("SIZE-10000\n"));
}

void TestRelayFeed::aborWhileIdle()
{
    send("ABOR@");
    QCOMPARE(collectUntil(QByteArray("ABOR"), 10000), QByteArray("ABOR"));
    send("SIZE " + mstrSmall.toUtf8() + "@ABOR@");
    QCOMPARE(collectUntil(QByteArray("SIZE-10000\nABOR"), 10000), QByteArray("SIZE-10000\nABOR"));
}

// The peer stops reading, so the client's writes back up and the transfer
// of the big file is still running when the next command comes.
void TestRelayFeed::startSlowTransfer()
{
    mpPeer->setReadBufferSize(4096);
    send("SIZE " + mstrBig.toUtf8() + "@");
    QTRY_VERIFY_WITH_TIMEOUT(mpPeer->bytesAvailable() > 0, 5000);
    send("RETR@");
    QTRY_VERIFY_WITH_TIMEOUT(mpPeer->bytesAvailable() >= 4096, 10000);
    // A pace: the sender fills what the peer's socket takes and stalls.
    QTest::qWait(300);
}

void TestRelayFeed::aborDuringTransfer()
{
    startSlowTransfer();
    QSignalSpy oStop(mpFeeder, &CMFileSenderSocket::StopFileTransfer);
    send("ABOR@");
    QTRY_COMPARE_WITH_TIMEOUT(oStop.count(), 1, 10000);
    // A pace: the reader thread takes the stop while the peer still reads nothing.
    QTest::qWait(300);
    mpPeer->setReadBufferSize(0);
    const QByteArray baAll = collectUntil("ABOR", 60000);
    const QByteArray baHead = QByteArray("SIZE-") + QByteArray::number(mbaBig.size()) + "\nRETR";
    QVERIFY(baAll.startsWith(baHead));
    QVERIFY2(baAll.endsWith("ABOR"), baAll.right(16).toHex().constData());
    const QByteArray baData = baAll.mid(baHead.size(), baAll.size() - baHead.size() - 4);
    QVERIFY(baData.size() < mbaBig.size());
    QVERIFY(baData.size() % 4096 == 0);
    QVERIFY(baData == mbaBig.left(baData.size()));
    QVERIFY(collectQuiet().isEmpty());

    // Until a SIZE or RETR the link answers nothing, not even an ABOR.
    send("ABOR@");
    QVERIFY(collectQuiet().isEmpty());
    send("SIZE " + mstrSmall.toUtf8() + "@ABOR@");
    QCOMPARE(collectUntil(QByteArray("SIZE-10000\nABOR"), 10000), QByteArray("SIZE-10000\nABOR"));
}

void TestRelayFeed::otherFileDuringTransfer()
{
    startSlowTransfer();
    send("SIZE " + mstrSmall.toUtf8() + "@");
    // A pace: the new size is read while the transfer is stalled (nothing
    // outside shows it before the peer reads again).
    QTest::qWait(300);
    mpPeer->setReadBufferSize(0);
    const QByteArray baAll = collectUntil("SIZE-10000\n", 60000);
    QVERIFY2(baAll.endsWith("SIZE-10000\n"), baAll.right(16).toHex().constData());
    // Nothing of the ended transfer comes after the new size, and no marker.
    QVERIFY(collectQuiet(1000).isEmpty());
    const QByteArray baHead = QByteArray("SIZE-") + QByteArray::number(mbaBig.size()) + "\nRETR";
    QVERIFY(baAll.startsWith(baHead));
    const QByteArray baData = baAll.mid(baHead.size(), baAll.size() - baHead.size() - 11);
    QVERIFY(baData.size() < mbaBig.size());
    QVERIFY(baData == mbaBig.left(baData.size()));
    // The new file is served from its start.
    send("RETR@");
    QCOMPARE(collectUntil("EOF"), "RETR" + mbaSmall + "EOF");
}

void TestRelayFeed::endingTheLinkClosesIt()
{
    startSlowTransfer();
    mpFeeder->SlotDisconnectFromSocket(1);
    mpPeer->setReadBufferSize(0);
    QElapsedTimer oTimer;
    oTimer.start();
    while (mpPeer->state() != QAbstractSocket::UnconnectedState && oTimer.elapsed() < 30000) {
        QTest::qWait(20);
        mpPeer->readAll();
    }
    QCOMPARE(mpPeer->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!mpFeeder->IsConnected());
    // Answers after the end are dropped without harm.
    mpFeeder->SlotWriteDataOnSocket("ABOR");
    mpFeeder->SlotDisconnectFromSocket(1);
}

void TestRelayFeed::peerMissing()
{
    cleanup();
    mcServer.close();
    CMFileSenderSocket oFeeder(nullptr);
    oFeeder.LocationToConnect(QStringLiteral("127.0.0.1"));
    oFeeder.SlotConnectToSocket();
    QVERIFY(!oFeeder.IsConnected());
    oFeeder.SlotWriteDataOnSocket("SIZE-0\n");
    oFeeder.SlotDisconnectFromSocket(0);
    oFeeder.SlotDisconnectFromSocket(1);
    QVERIFY(mcServer.listen(QHostAddress::LocalHost, 9955));
    init();
}

QTEST_GUILESS_MAIN(TestRelayFeed)
#include "tst_relayfeed.moc"
