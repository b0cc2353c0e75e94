// The file relay as the room display program uses it: a real Stream on port
// 9954 over a scratch media folder, driven by Python's ftplib.
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

class TestStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void session_data();
    void session();
    void refusesWholeFileSystem();
    void refusesMissingFolder();
    void unreadRepliesStayBounded();

private:
    QString probe(const QString &strVerb, const QString &strPath);

    TestEnv *mpEnv = nullptr;
    QString mstrMedia;
    QProcess *mpStream = nullptr;
};

void TestStream::initTestCase()
{
    mpEnv = new TestEnv;
    mstrMedia = mpEnv->path(QStringLiteral("media"));
    QDir().mkpath(mstrMedia + QStringLiteral("/sub"));
    mpEnv->writeConfigFile(QStringLiteral("../media/clip.txt"), "clip bytes");
    mpEnv->writeConfigFile(QStringLiteral("../media/sub/inner.txt"), "inner bytes");
    mpEnv->writeConfigFile(QStringLiteral("../media/with blank.txt"), "blank bytes");
    mpEnv->writeConfigFile(QStringLiteral("../secret.txt"), "secret bytes");
    QVERIFY(QFile::link(mpEnv->path(QStringLiteral("secret.txt")), mstrMedia + QStringLiteral("/link.txt")));
    mpStream = mpEnv->startProgram(QStringLiteral("Stream"),
                                   {QStringLiteral("-p"), QStringLiteral("9954"), QStringLiteral("tester"), mstrMedia});
    QVERIFY2(TestEnv::waitForPort(9954, 10000), "Stream does not listen on 9954");
}

void TestStream::cleanupTestCase()
{
    delete mpEnv;
}

QString TestStream::probe(const QString &strVerb, const QString &strPath)
{
    QProcess oPython;
    oPython.start(QStringLiteral("/usr/bin/python3"),
                  {TestEnv::sourceDir() + QStringLiteral("/tests/tools/ftp_probe.py"), QStringLiteral("9954"),
                   strVerb, strPath});
    if (!oPython.waitForFinished(20000)) {
        oPython.kill();
        oPython.waitForFinished(1000);
        return QStringLiteral("TIMEOUT");
    }
    return QString::fromUtf8(oPython.readAllStandardOutput() + oPython.readAllStandardError()).trimmed();
}

void TestStream::session_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("path");   // "@" stands for the media folder
    QTest::addColumn<QString>("expected");

    QTest::newRow("relative name") << "RETR" << "clip.txt" << "OK clip bytes";
    // The display program's form: "ftp://host:9954//<absolute path>".
    QTest::newRow("absolute path inside") << "RETR" << "@/clip.txt" << "OK clip bytes";
    QTest::newRow("subfolder") << "RETR" << "sub/inner.txt" << "OK inner bytes";
    QTest::newRow("blank in the name") << "RETR" << "with blank.txt" << "OK blank bytes";
    QTest::newRow("size") << "SIZE" << "@/clip.txt" << "OK 10";
    QTest::newRow("dot-dot out") << "RETR" << "../secret.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("dot-dot through a subfolder") << "RETR" << "sub/../../secret.txt"
                                                 << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("absolute outside") << "RETR" << "/etc/hostname" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("absolute missing outside") << "RETR" << "/no/such/file" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("link leading out") << "RETR" << "link.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("size outside") << "SIZE" << "../secret.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("missing inside") << "RETR" << "nothere.txt" << "ERR 550 No such file or folder.";
    QTest::newRow("folder is not a file") << "RETR" << "sub" << "ERR 550 Not a plain file.";
    QTest::newRow("cwd above the folder") << "CWD" << ".." << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("cwd into a subfolder") << "CWD" << "sub" << "OK @/sub";
    QTest::newRow("upload refused") << "STOR" << "new.txt" << "ERR 550 This file relay is read-only.";
}

void TestStream::session()
{
    QFETCH(QString, verb);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QString strRoot = QFileInfo(mstrMedia).canonicalFilePath();
    path.replace(QLatin1Char('@'), strRoot);
    expected.replace(QLatin1Char('@'), strRoot);
    QCOMPARE(probe(verb, path), expected);
    QVERIFY(!QFile::exists(mstrMedia + QStringLiteral("/new.txt")));
}

void TestStream::refusesWholeFileSystem()
{
    QProcess oStream;
    oStream.start(TestEnv::binDir() + QStringLiteral("/Stream"),
                  {QStringLiteral("-p"), QStringLiteral("9954"), QStringLiteral("tester"), QStringLiteral("/")});
    QVERIFY(oStream.waitForFinished(5000));
    QCOMPARE(oStream.exitCode(), 2);
    QVERIFY(oStream.readAllStandardError().contains("refusing to serve the whole file system"));
}

void TestStream::refusesMissingFolder()
{
    QProcess oStream;
    oStream.start(TestEnv::binDir() + QStringLiteral("/Stream"),
                  {QStringLiteral("-p"), QStringLiteral("9954"), mpEnv->path(QStringLiteral("nothere"))});
    QVERIFY(oStream.waitForFinished(5000));
    QCOMPARE(oStream.exitCode(), 2);
    QVERIFY(oStream.readAllStandardError().contains("is not a folder"));
}

static qint64 residentKiB(qint64 nPid)
{
    QFile oStatus(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!oStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &baLine : oStatus.readAll().split('\n'))
        if (baLine.startsWith("VmRSS:"))
            return baLine.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void TestStream::unreadRepliesStayBounded()
{
    // A peer that floods commands and never reads the answers: the relay's
    // queue of unread replies stays bounded, and everyone else is served.
    const qint64 nPid = mpStream->processId();
    const qint64 nBefore = residentKiB(nPid);
    QVERIFY(nBefore > 0);

    QTcpSocket oFlood;
    oFlood.setReadBufferSize(1024); // reads almost nothing: the replies stay at the relay
    oFlood.connectToHost(QStringLiteral("127.0.0.1"), 9954);
    QVERIFY(oFlood.waitForConnected(5000));
    const int nCommands = 16 * 1024 * 1024 / 6;
    QByteArray baFlood;
    baFlood.reserve(nCommands * 6 + 6);
    for (int i = 0; i < nCommands; ++i)
        baFlood += "NOOP\r\n";
    baFlood += "QUIT\r\n";
    oFlood.write(baFlood);
    baFlood.clear();

    // Send until everything is out or the relay stops taking more.
    QElapsedTimer oStill;
    oStill.start();
    qint64 nLeft = oFlood.bytesToWrite();
    while (oFlood.bytesToWrite() > 0 && oStill.elapsed() < 2000) {
        QTest::qWait(50);
        if (oFlood.bytesToWrite() != nLeft) {
            nLeft = oFlood.bytesToWrite();
            oStill.restart();
        }
    }
    const qint64 nGrowth = residentKiB(nPid) - nBefore;
    QVERIFY2(nGrowth < 32 * 1024, qPrintable(QStringLiteral("the relay grew by %1 KiB").arg(nGrowth)));

    QCOMPARE(probe(QStringLiteral("RETR"), QStringLiteral("clip.txt")), QStringLiteral("OK clip bytes"));

    // Once the peer reads, the held commands are answered to the last one.
    oFlood.setReadBufferSize(0);
    QByteArray baTail;
    qint64 nReplies = 0;
    QElapsedTimer oDeadline;
    oDeadline.start();
    while (!baTail.contains("221 Goodbye.") && oDeadline.elapsed() < 120000) {
        if (!oFlood.bytesAvailable())
            oFlood.waitForReadyRead(1000);
        const QByteArray baChunk = oFlood.readAll();
        nReplies += baChunk.count('\n');
        baTail = baTail.right(32) + baChunk.right(32);
    }
    QVERIFY(baTail.contains("221 Goodbye."));
    QCOMPARE(nReplies, qint64(1 + nCommands + 1)); // greeting, every NOOP, QUIT
}

QTEST_GUILESS_MAIN(TestStream)
#include "tst_stream.moc"
