// The file relay as the room display program uses it: a real Stream on port
// 9954 over a scratch media folder, driven by Python's ftplib.
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

// Checks what two running relays hand out and what they refuse: one serves a folder, the other the
// files named in a store's table. initTestCase builds one media tree and starts both relays for
// the later slots to share. The session and library tables feed a verb, a path and an expected
// text through probe(), which runs one FTP client per call and returns what it printed. The other
// slots start relays that must refuse to run, change the store under a running relay, or hold back
// replies on a raw socket.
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
    void library_data();
    void library();
    void libraryFollowsTheStore();
    void unreadRepliesStayBounded();

private:
    QString probe(const QString &strVerb, const QString &strPath, int nPort = 9954);
    void addToLibrary(const QString &strPath);

    TestEnv *mpEnv = nullptr;
    QString mstrMedia;
    QString mstrStore;
    QProcess *mpStream = nullptr;
    QProcess *mpLibrary = nullptr;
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
    // The link's name is inside the served folder and its target outside, so a relay that judged
    // the name alone would hand out the secret bytes.
    QVERIFY(QFile::link(mpEnv->path(QStringLiteral("secret.txt")), mstrMedia + QStringLiteral("/link.txt")));
    // What a home folder holds besides media: hidden settings and files only
    // their owner may read.
    mpEnv->writeConfigFile(QStringLiteral("../media/.hidden.txt"), "hidden bytes");
    // key.txt has a plain name and only the folder above it is hidden, so the relay has to look at
    // more than the last part of a path.
    mpEnv->writeConfigFile(QStringLiteral("../media/.ssh/key.txt"), "key bytes");
    mpEnv->writeConfigFile(QStringLiteral("../media/private.txt"), "private bytes");
    // The relay is started by this test and so runs as the file's owner, who can open it. The
    // refusal has to come from the permission bits, not from a failed open.
    QVERIFY(QFile::setPermissions(mstrMedia + QStringLiteral("/private.txt"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // In a sanitizer build freed memory waits in a quarantine (256 MB by
    // default) before it is used again, and it counts as resident: the
    // flood test would weigh the sanitizer's hold on freed replies, not what
    // the relay keeps. A small quarantine still catches a use of memory
    // freed shortly before; a build without the sanitizer reads no option.
    const QByteArray baAsan = qgetenv("ASAN_OPTIONS");
    // Options already set are kept and joined with a colon: "detect_leaks=0" becomes
    // "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=4". With nothing set, no colon is put in
    // front.
    const QString strAsan = QStringLiteral("ASAN_OPTIONS=") + QString::fromLocal8Bit(baAsan) +
                            (baAsan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=4");
    mpStream = mpEnv->startProgram(QStringLiteral("Stream"),
                                   {QStringLiteral("-p"), QStringLiteral("9954"), QStringLiteral("tester"), mstrMedia},
                                   {strAsan});
    QVERIFY2(TestEnv::waitForPort(9954, 10000), "Stream does not listen on 9954");

    // The room unit's form: the client store's media table names what is served.
    mstrStore = mpEnv->path(QStringLiteral("NUVNew.db"));
    {
        // The inner block matters: the database handle and the query must be gone before
        // removeDatabase is called, or Qt warns that the connection is still in use.
        QSqlDatabase oDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("store"));
        oDb.setDatabaseName(mstrStore);
        QVERIFY(oDb.open());
        QSqlQuery oQuery(oDb);
        QVERIFY(oQuery.exec(QStringLiteral("create table MediaInformationTable(MediaId integer primary key, "
                                           "MediaName text, MediaType text, MediaSize text, MediaLocation text)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("store"));
    // Being listed is not enough: of these four only clip.txt is to be served. "with blank.txt"
    // stays out of the table, because libraryFollowsTheStore has to see it refused first.
    for (const char *pszName : {"clip.txt", "private.txt", ".hidden.txt", ".ssh/key.txt"})
        addToLibrary(mstrMedia + QLatin1Char('/') + QLatin1String(pszName));
    mpLibrary = mpEnv->startProgram(QStringLiteral("Stream"), {QStringLiteral("-p"), QStringLiteral("9956"),
                                                               QStringLiteral("--library"), mstrStore});
    QVERIFY2(TestEnv::waitForPort(9956, 10000), "Stream does not listen on 9956");
}

void TestStream::addToLibrary(const QString &strPath)
{
    {
        QSqlDatabase oDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("store"));
        oDb.setDatabaseName(mstrStore);
        QVERIFY(oDb.open());
        QSqlQuery oQuery(oDb);
        // Bound values take blanks and quotes in a path as they are. SQLite numbers the integer
        // primary key itself; MediaType and MediaSize stay null.
        oQuery.prepare(QStringLiteral("insert into MediaInformationTable (MediaName, MediaLocation) values (?, ?)"));
        oQuery.addBindValue(QFileInfo(strPath).fileName());
        oQuery.addBindValue(strPath);
        QVERIFY(oQuery.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("store"));
}

void TestStream::cleanupTestCase()
{
    delete mpEnv;
}

// Runs one verb against one relay in a fresh Python process and returns the output as one text to
// compare. A probe that cannot start or has not ended within 20 seconds yields "TIMEOUT", which no
// row expects, so a hanging relay fails the test instead of stalling it.
QString TestStream::probe(const QString &strVerb, const QString &strPath, int nPort)
{
    QProcess oPython;
    oPython.start(QStringLiteral("/usr/bin/python3"),
                  {TestEnv::sourceDir() + QStringLiteral("/tests/tools/ftp_probe.py"), QString::number(nPort),
                   strVerb, strPath});
    if (!oPython.waitForFinished(20000)) {
        oPython.kill();
        oPython.waitForFinished(1000);
        return QStringLiteral("TIMEOUT");
    }
    // Error output is appended so that a Python traceback shows up in the failed comparison.
    // Trimming also cuts the "OK " of an empty listing to "OK".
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
    // "clip bytes" is 4 + 1 + 5 = 10 characters, with no line end after it.
    QTest::newRow("size") << "SIZE" << "@/clip.txt" << "OK 10";
    QTest::newRow("dot-dot out") << "RETR" << "../secret.txt" << "ERR 550 Permission denied: outside the served folder.";
    // sub/.. comes back to the media folder and the next .. leaves it, so this names the same file
    // as the row before.
    QTest::newRow("dot-dot through a subfolder") << "RETR" << "sub/../../secret.txt"
                                                 << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("absolute outside") << "RETR" << "/etc/hostname" << "ERR 550 Permission denied: outside the served folder.";
    // A path outside gets the same answer whether it exists or not, unlike a missing name inside,
    // so the reply does not tell which files exist elsewhere.
    QTest::newRow("absolute missing outside") << "RETR" << "/no/such/file" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("link leading out") << "RETR" << "link.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("size outside") << "SIZE" << "../secret.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("missing inside") << "RETR" << "nothere.txt" << "ERR 550 No such file or folder.";
    QTest::newRow("folder is not a file") << "RETR" << "sub" << "ERR 550 Not a plain file.";
    QTest::newRow("cwd above the folder") << "CWD" << ".." << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("cwd into a subfolder") << "CWD" << "sub" << "OK @/sub";
    QTest::newRow("upload refused") << "STOR" << "new.txt" << "ERR 550 This file relay is read-only.";
    QTest::newRow("hidden name") << "RETR" << ".hidden.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("hidden folder") << "RETR" << "@/.ssh/key.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("into a hidden folder") << "CWD" << ".ssh" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("owner-only file") << "RETR" << "private.txt" << "ERR 550 Permission denied: outside the served folder.";
    QTest::newRow("size of an owner-only file") << "SIZE" << "private.txt"
                                                << "ERR 550 Permission denied: outside the served folder.";
    // A listing shows only what may be fetched.
    QTest::newRow("listing") << "NLST" << "" << "OK clip.txt,sub,with blank.txt";
}

void TestStream::session()
{
    QFETCH(QString, verb);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The relay answers CWD with a resolved path, which would not match mstrMedia if the scratch
    // folder were reached through a link.
    const QString strRoot = QFileInfo(mstrMedia).canonicalFilePath();
    path.replace(QLatin1Char('@'), strRoot);
    expected.replace(QLatin1Char('@'), strRoot);
    QCOMPARE(probe(verb, path), expected);
    QVERIFY(!QFile::exists(mstrMedia + QStringLiteral("/new.txt")));
}

// The shared relay still holds port 9954 here, so an exit alone would prove little; the message
// shows that the folder was the reason.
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

void TestStream::library_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("path");   // "@" stands for the media folder, "~" for the scratch home
    QTest::addColumn<QString>("expected");
    const QString strRefused = QStringLiteral("ERR 550 Permission denied: outside the served folder.");
    QTest::newRow("library file") << "RETR" << "@/clip.txt" << "OK clip bytes";
    // "@" is replaced by a path that begins with a slash, so the relay sees two in front, as in
    // "//tmp/x/media/clip.txt", and has to find the same file.
    QTest::newRow("library file, display program's form") << "RETR" << "/@/clip.txt" << "OK clip bytes";
    QTest::newRow("size of a library file") << "SIZE" << "@/clip.txt" << "OK 10";
    QTest::newRow("beside a library file") << "RETR" << "@/with blank.txt" << strRefused;
    QTest::newRow("the unit's settings") << "RETR" << "~/config/unit.ini" << strRefused;
    QTest::newRow("relative settings") << "RETR" << "config/unit.ini" << strRefused;
    QTest::newRow("dot-dot") << "RETR" << "@/../secret.txt" << strRefused;
    // This leads to the listed clip.txt although the table holds no such spelling, so the path has
    // to be resolved before it is compared.
    QTest::newRow("dot-dot to a library file") << "RETR" << "@/sub/../clip.txt" << "OK clip bytes";
    QTest::newRow("owner-only library file") << "RETR" << "@/private.txt" << strRefused;
    QTest::newRow("hidden library file") << "RETR" << "@/.hidden.txt" << strRefused;
    QTest::newRow("library file in a hidden folder") << "RETR" << "@/.ssh/key.txt" << strRefused;
    // The folder relay says "No such file or folder." in this case; here a missing file gets the
    // same refusal as an unlisted one.
    QTest::newRow("missing") << "RETR" << "@/nothere.txt" << strRefused;
    QTest::newRow("folder") << "CWD" << "@" << strRefused;
    QTest::newRow("listing shows nothing") << "NLST" << "" << "OK ";
    QTest::newRow("upload refused") << "STOR" << "new.txt" << "ERR 550 This file relay is read-only.";
}

void TestStream::library()
{
    QFETCH(QString, verb);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    path.replace(QLatin1Char('@'), QFileInfo(mstrMedia).canonicalFilePath())
        .replace(QLatin1Char('~'), QFileInfo(mpEnv->home()).canonicalFilePath());
    // probe() has already trimmed its text, so the expected "OK " of the empty listing has to lose
    // its blank too.
    QCOMPARE(probe(verb, path, 9956).trimmed(), expected.trimmed());
}

// A file the media panel adds is served from then on, without a restart.
void TestStream::libraryFollowsTheStore()
{
    const QString strPath = QFileInfo(mstrMedia).canonicalFilePath() + QStringLiteral("/with blank.txt");
    // Asked before the row is added, so that the later success can be put down to the new row.
    QCOMPARE(probe(QStringLiteral("RETR"), strPath, 9956),
             QStringLiteral("ERR 550 Permission denied: outside the served folder."));
    addToLibrary(strPath);
    QCOMPARE(probe(QStringLiteral("RETR"), strPath, 9956), QStringLiteral("OK blank bytes"));

    // Taken out again in a change that keeps the store's size and, set back,
    // its modification time: refused from then on all the same.
    struct stat oBefore {};
    QCOMPARE(::stat(QFile::encodeName(mstrStore).constData(), &oBefore), 0);
    {
        QSqlDatabase oDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("store"));
        oDb.setDatabaseName(mstrStore);
        QVERIFY(oDb.open());
        QSqlQuery oQuery(oDb);
        oQuery.prepare(QStringLiteral("update MediaInformationTable set MediaLocation = ? where MediaLocation = ?"));
        // "with blank" and "with_blank" have the same length, so the changed record takes the same
        // room in the database file.
        oQuery.addBindValue(QString(strPath).replace(QStringLiteral("with blank"), QStringLiteral("with_blank")));
        oQuery.addBindValue(strPath);
        QVERIFY(oQuery.exec());
        QCOMPARE(oQuery.numRowsAffected(), 1);
    }
    // The connection has to be closed before the file times are set back, so that no late write
    // moves them again.
    QSqlDatabase::removeDatabase(QStringLiteral("store"));
    struct stat oAfter {};
    QCOMPARE(::stat(QFile::encodeName(mstrStore).constData(), &oAfter), 0);
    QCOMPARE(oAfter.st_size, oBefore.st_size);
    // utimensat takes the access time first and the modification time second. It cannot set the
    // status-change time, which moves on and still tells that the file was touched.
    const struct timespec aTimes[2] = {oBefore.st_atim, oBefore.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(mstrStore).constData(), aTimes, 0), 0);
    QCOMPARE(probe(QStringLiteral("RETR"), strPath, 9956),
             QStringLiteral("ERR 550 Permission denied: outside the served folder."));
}

// Reads the resident memory from a line such as "VmRSS:   5120 kB": mid(6) drops the label, then
// trimming and splitting leave "5120". Returns -1 if the process is gone or has no such line.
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
    // Set before connecting: once 1024 bytes wait unread, Qt stops reading from the system's
    // socket, whose buffers then fill up too.
    oFlood.setReadBufferSize(1024); // reads almost nothing: the replies stay at the relay
    oFlood.connectToHost(QStringLiteral("127.0.0.1"), 9954);
    QVERIFY(oFlood.waitForConnected(5000));
    // One NOOP with its line end is 6 bytes, so 16777216 / 6 gives 2796202 commands, just under 16
    // MiB.
    const int nCommands = 16 * 1024 * 1024 / 6;
    QByteArray baFlood;
    baFlood.reserve(nCommands * 6 + 6);
    for (int i = 0; i < nCommands; ++i)
        baFlood += "NOOP\r\n";
    baFlood += "QUIT\r\n";
    // This queues the bytes; they go out while the event loop runs in qWait below.
    oFlood.write(baFlood);
    baFlood.clear();

    // Send until everything is out or the relay stops taking more.
    QElapsedTimer oStill;
    oStill.start();
    qint64 nLeft = oFlood.bytesToWrite();
    while (oFlood.bytesToWrite() > 0 && oStill.elapsed() < 2000) {
        QTest::qWait(50);
        // Each change in the unsent amount restarts the clock, so a slow but moving transfer goes
        // on and two seconds of standstill end the loop.
        if (oFlood.bytesToWrite() != nLeft) {
            nLeft = oFlood.bytesToWrite();
            oStill.restart();
        }
    }
    const qint64 nGrowth = residentKiB(nPid) - nBefore;
    QVERIFY2(nGrowth < 32 * 1024, qPrintable(QStringLiteral("the relay grew by %1 KiB").arg(nGrowth)));

    // Asked while the flooding connection is still open and unread: one blocked peer must not hold
    // up a new one.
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
        // Keeps at most 64 bytes. If one chunk ends in "221 Good" and the next begins with "bye.",
        // the joined tails still hold the whole farewell.
        baTail = baTail.right(32) + baChunk.right(32);
    }
    QVERIFY(baTail.contains("221 Goodbye."));
    // 1 + 2796202 + 1 = 2796204 replies, counted by their line ends, so a lost or doubled one
    // changes the sum.
    QCOMPARE(nReplies, qint64(1 + nCommands + 1)); // greeting, every NOOP, QUIT
}

QTEST_GUILESS_MAIN(TestStream)
#include "tst_stream.moc"
