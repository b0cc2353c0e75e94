// The client's static helpers: the scrambling pair that peers and stored
// files depend on, the byte counts, name cleaning, the pass code and the
// trace log with its switch and file mode.
#include "TestEnv.h"

#include "CEngineStatics.h"
#include "CNUVFunc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>

// The engine statics carry over from one test to the next. init() therefore puts them back before
// each test function and each data row, and cleanup() after it, so a log test sets just what it
// needs.
class TestClientFunc : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scrambleKnownValues_data();
    void scrambleKnownValues();
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void decryptionReadsLatin1Files_data();
    void decryptionReadsLatin1Files();
    void decryptionOfGarbage_data();
    void decryptionOfGarbage();

    void bytesToString_data();
    void bytesToString();

    void regularString_data();
    void regularString();
    void regularStringNeverLeavesFolder_data();
    void regularStringNeverLeavesFolder();

    void compareString_data();
    void compareString();
    void reverseString();

    void passCode();
    void mountedVolumes();

    void logOnlyWithSwitch();
    void logLineBytesAndMode_data();
    void logLineBytesAndMode();
    void logCorrectsWorldWritableFile();
    void logOnRoomUnitGoesToLogFolder();
    void logWithoutFolderWritesNothing();

private:
    static mode_t modeOf(const QString &strPath);
};

void TestClientFunc::init()
{
    CEngineStatics::sbDisplayLog = false;
    CEngineStatics::sbWindowGateway = false;
    CEngineStatics::sstrPath.clear();
}

// A test's TestEnv is gone by now, so the log must not stay on with a path into it.
void TestClientFunc::cleanup()
{
    init();
}

// Returns the permission bits alone: the file type is masked off, so a regular file of mode
// 0100644 gives 0644. A failed stat gives mode_t(-1), which no masked value can equal, so a
// missing file fails the comparison rather than passing by chance.
mode_t TestClientFunc::modeOf(const QString &strPath)
{
    struct stat oStat;
    if (::stat(QFile::encodeName(strPath).constData(), &oStat) != 0)
        return mode_t(-1);
    return oStat.st_mode & 07777;
}

// Fixed results are needed beside the round trip below: a change made alike in both directions
// would pass there, yet values from peers and stored files could no longer be read.
void TestClientFunc::scrambleKnownValues_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("scrambled");

    QTest::newRow("worked example") << "abc" << true << "PT1RV1hwa2E=";
    QTest::newRow("empty, full") << "" << true << "";
    // The client scrambles UTF-8: é is C3 A9 here (the settings program
    // would scramble the single byte E9).
    QTest::newRow("utf-8 bytes") << QStringLiteral("\u00e9") << true << "PT13ZDJzV1A=";
    QTest::newRow("blanks only") << "a b c" << false << "a_b_c";
    QTest::newRow("no blank") << "room" << false << "room";
    QTest::newRow("empty, clear") << "" << false << "";
}

void TestClientFunc::scrambleKnownValues()
{
    QFETCH(QString, plain);
    QFETCH(bool, full);
    QFETCH(QString, scrambled);
    QCOMPARE(CNUVFunc::Encryption(plain, full), scrambled);
}

// The expected text has its own column because neither mode restores every input. Clear mode turns
// "my_room x" into "my_room_x" and then into "my room x"; full mode brings ü back as two
// characters, one for each of its UTF-8 bytes C3 BC.
void TestClientFunc::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("back");

    const QString strLong = QString(QStringLiteral("0123456789 abcdefghij:;<>=+/")).repeated(400);
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("blanks, full") << "  a  b  " << true << "  a  b  ";
    QTest::newRow("presentation argument") << "10.0.0.5 9990 my_user  -ksbquad  -ksbdisablelog " << true
                                           << "10.0.0.5 9990 my_user  -ksbquad  -ksbdisablelog ";
    QTest::newRow("long ascii") << strLong << true << strLong;
    // Full scrambling reads the last round as Latin-1 (the Wi-Fi file's
    // format), so text outside ASCII comes back as its UTF-8 bytes.
    const QString strWide = QStringLiteral("Z\u00fcrich \u4f1a\u8bae");
    QTest::newRow("non-ascii, full") << strWide << true << QString::fromLatin1(strWide.toUtf8());
    QTest::newRow("blanks, clear") << "my room name" << false << "my room name";
    QTest::newRow("non-ascii, clear") << strWide << false << strWide;
    QTest::newRow("long, clear") << strLong << false << strLong;
    // An underscore that was there before comes back as a blank.
    QTest::newRow("underscore, clear") << "my_room x" << false << "my room x";
}

void TestClientFunc::scrambleRoundTrip()
{
    QFETCH(QString, plain);
    QFETCH(bool, full);
    QFETCH(QString, back);
    const QString strScrambled = CNUVFunc::Encryption(plain, full);
    if (full) {
        // Safe to pass as one program argument and in an address.
        QVERIFY(!strScrambled.contains(QLatin1Char(' ')));
        // The star lets the empty text through, which scrambles to an empty result. Clear mode is
        // left out of this check, since it keeps characters such as : and < as they are.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/=]*$")).match(strScrambled).hasMatch());
    }
    QCOMPARE(CNUVFunc::Decryption(strScrambled, full), back);
}

void TestClientFunc::decryptionReadsLatin1Files_data()
{
    QTest::addColumn<QString>("scrambled");
    QTest::addColumn<QString>("plain");
    // Values as the settings program writes them (Latin-1 bytes scrambled).
    QTest::newRow("e acute from latin-1") << "PT1nTlIxVFA=" << QStringLiteral("\u00e9");
    QTest::newRow("ssid and key") << CNUVFunc::Encryption(QStringLiteral("Office5G:Key123"), true)
                                  << "Office5G:Key123";
    // A decoded NUL byte ends the text.
    QTest::newRow("cut at nul") << "PT1RV1JKVWE=" << "a";
}

void TestClientFunc::decryptionReadsLatin1Files()
{
    QFETCH(QString, scrambled);
    QFETCH(QString, plain);
    QCOMPARE(CNUVFunc::Decryption(scrambled, true), plain);
}

// The rows break the input in different ways: no character of the base64 alphabet, three
// characters of a group of four, a blank between words, text outside ASCII, and a long run that
// decodes but means nothing.
void TestClientFunc::decryptionOfGarbage_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not base64") << "!!!***";
    QTest::newRow("half a group") << "PT1";
    QTest::newRow("plain words") << "hello world";
    QTest::newRow("non-ascii") << QStringLiteral("\u4f1a\u8bae==");
    QTest::newRow("long") << QString(QStringLiteral("A")).repeated(100000);
}

void TestClientFunc::decryptionOfGarbage()
{
    QFETCH(QString, text);
    // Meaningless text comes back, never an error or a crash; the result is
    // at most as long as the input.
    const QString strResult = CNUVFunc::Decryption(text, true);
    // Base64 carries three bytes in four characters, so one decoding round makes at most 75000
    // bytes of the 100000 letters, and no round can lengthen the text.
    QVERIFY(strResult.size() <= text.size());
}

// The unit is picked from the exact byte count in steps of 1024, and rounding to two decimals
// comes after. So 1048575 stays in KB, and 1048575 / 1024 = 1023.999 is shown as 1024.00.
void TestClientFunc::bytesToString_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << quint64(0) << "0 Bytes";
    QTest::newRow("500") << quint64(500) << "500 Bytes";
    QTest::newRow("1023") << quint64(1023) << "1023 Bytes";
    QTest::newRow("1024") << quint64(1024) << "1.00 KB";
    QTest::newRow("1536") << quint64(1536) << "1.50 KB";
    QTest::newRow("1048575") << quint64(1048575) << "1024.00 KB";
    QTest::newRow("1 MB") << quint64(1048576) << "1.00 MB";
    QTest::newRow("1.25 MB") << quint64(1310720) << "1.25 MB";
    QTest::newRow("just under 1 GB") << quint64(1073741823) << "1024.00 MB";
    QTest::newRow("1 GB") << quint64(1073741824) << "1.00 GB";
    // GB is the last unit, so 5 TB gives 5 * 1024 = 5120. The first factor is a quint64 to keep
    // the whole product in 64 bits; as int it would overflow.
    QTest::newRow("5 TB stays GB") << quint64(5) * 1024 * 1024 * 1024 * 1024 << "5120.00 GB";
}

void TestClientFunc::bytesToString()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(CNUVFunc::bytesToString(bytes), text);
}

void TestClientFunc::regularString_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");
    // A hash and the rest of its line become one underscore, so "2 x" is lost; the blank before it
    // is replaced on its own. The line break itself stays, as the next row shows.
    QTest::newRow("hash takes its line") << "my file#2 x" << "my_file_";
    QTest::newRow("hash stops at line end") << "a#b c\nd e" << "a_\nd_e";
    QTest::newRow("bare ampersand") << "R&D" << "R_D";
    // An ampersand that already begins an escape is kept, unlike the bare one above.
    QTest::newRow("escaped ampersand") << "a&amp;b" << "a&amp;b";
    QTest::newRow("percent and question") << "50%?" << "50__";
    QTest::newRow("quotes and dollar") << "it's \"$5\"" << "it_s___5_";
    // Backslash, trailing blanks and line break together become a single underscore.
    QTest::newRow("line continuation") << "a\\  \nb" << "a_b";
    QTest::newRow("share copy name") << "COPY_14122026100509.pdf" << "COPY_14122026100509.pdf";
    QTest::newRow("non-ascii kept") << QStringLiteral("Z\u00fcrich Plan.pdf") << QStringLiteral("Z\u00fcrich_Plan.pdf");
    QTest::newRow("single dots kept") << "report.final.pdf" << "report.final.pdf";
    QTest::newRow("slash") << "a/b" << "a_b";
    // Single dots pass, but a pair is replaced dot by dot, so the name cannot mean the parent
    // folder.
    QTest::newRow("parent") << ".." << "__";
    QTest::newRow("empty") << "" << "";
}

void TestClientFunc::regularString()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    QCOMPARE(CNUVFunc::RegularString(name), cleaned);
}

void TestClientFunc::regularStringNeverLeavesFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("relative escape") << "../../etc/passwd";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("three dots") << ".../x";
    QTest::newRow("hidden parent") << "a/../../b";
    QTest::newRow("dots after hash line") << "x#y\n../z";
    QTest::newRow("five dots") << ".....";
}

void TestClientFunc::regularStringNeverLeavesFolder()
{
    QFETCH(QString, name);
    const QString strCleaned = CNUVFunc::RegularString(name);
    QVERIFY2(!strCleaned.contains(QLatin1Char('/')), qPrintable(strCleaned));
    QVERIFY2(!strCleaned.contains(QStringLiteral("..")), qPrintable(strCleaned));

    // Used as a file name inside a folder, it stays inside that folder.
    QTemporaryDir oDir;
    // canonicalPath() resolves links in the temporary path. cleanPath() works out parent steps on
    // the text alone, so the target file need not exist.
    const QString strFolder = QDir(oDir.path()).canonicalPath();
    const QString strTarget = QDir::cleanPath(strFolder + QLatin1Char('/') + strCleaned);
    // The slash at the end of the prefix matters: without it a sibling such as /tmp/ab would pass
    // for /tmp/a, and so would the folder itself.
    QVERIFY2(strTarget.startsWith(strFolder + QLatin1Char('/')), qPrintable(strTarget));
}

// The function answers whether the texts differ, ignoring case: equal texts give false, so callers
// must not read true as a match.
void TestClientFunc::compareString_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("differ");
    QTest::newRow("case only") << "Room" << "ROOM" << false;
    QTest::newRow("longer") << "Room" << "Rooms" << true;
    QTest::newRow("jid") << "tessaloadmin@127.0.0.1" << "TessaloAdmin@127.0.0.1" << false;
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("non-ascii case") << QStringLiteral("\u00c9cole") << QStringLiteral("\u00e9cole") << false;
}

void TestClientFunc::compareString()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, differ);
    QCOMPARE(CNUVFunc::NUVCompareString(first, second), differ);
}

void TestClientFunc::reverseString()
{
    QCOMPARE(CNUVFunc::ReverseString(QString()), QString());
    QCOMPARE(CNUVFunc::ReverseString(QStringLiteral("YWJj")), QStringLiteral("jJWY"));
    QCOMPARE(CNUVFunc::ReverseString(QStringLiteral("a")), QStringLiteral("a"));
}

// A code is four characters from 1-9 and the capitals without O: 9 + 25 = 34 signs, so 34^4 =
// 1336336 codes.
void TestClientFunc::passCode()
{
    const QRegularExpression reCode(QStringLiteral("^[1-9A-NP-Z]{4}$"));
    QSet<QString> setCodes;
    bool bDigit = false;
    bool bLetter = false;
    // With 400 draws from that many codes a repeat is rare, so more than 300 distinct ones is a
    // loose bound, while a generator restarted from the clock's second on every call would yield
    // only a few. The 1600 characters also make it practically certain that a digit and a letter
    // turn up.
    for (int n = 0; n < 400; ++n) {
        const QString strCode = CNUVFunc::RandomeNumber();
        QVERIFY2(reCode.match(strCode).hasMatch(), qPrintable(strCode));
        setCodes.insert(strCode);
        for (const QChar c : strCode) {
            bDigit = bDigit || c.isDigit();
            bLetter = bLetter || c.isLetter();
        }
    }
    // Codes drawn within the same second must not repeat one another.
    QVERIFY2(setCodes.size() > 300, qPrintable(QString::number(setCodes.size())));
    QVERIFY(bDigit && bLetter);
}

void TestClientFunc::mountedVolumes()
{
    QVERIFY(CNUVFunc::MountedVolumePath().isEmpty());
}

void TestClientFunc::logOnlyWithSwitch()
{
    TestEnv env;
    const QString strLog = env.path(QStringLiteral("tessaloclient.txt"));
    // The path is set before the first call, so a missing file proves that the switch was off
    // rather than that no folder was known.
    CEngineStatics::sstrPath = env.home();

    CNUVFunc::WriteLog(QStringLiteral("CSL"), QStringLiteral("x"));
    QVERIFY(!QFile::exists(strLog));

    CEngineStatics::sbDisplayLog = true;
    CNUVFunc::WriteLog(QStringLiteral("CSL"), QStringLiteral("x"));
    QCOMPARE(env.readFile(QStringLiteral("tessaloclient.txt")), QByteArray("CSL-x\r\n"));

    // Off again: the file is not touched.
    CEngineStatics::sbDisplayLog = false;
    // The content alone would not reveal a file that was opened and rewritten with the same bytes,
    // so the time stamp is compared as well.
    const QDateTime dtBefore = QFileInfo(strLog).lastModified();
    CNUVFunc::WriteLog(QStringLiteral("CSL"), QStringLiteral("y"));
    QCOMPARE(env.readFile(QStringLiteral("tessaloclient.txt")), QByteArray("CSL-x\r\n"));
    QCOMPARE(QFileInfo(strLog).lastModified(), dtBefore);
}

// A line is code, dash, message, carriage return and line feed. Text goes out as Latin-1, one byte
// per character, and a character outside it becomes a question mark: the euro sign and the Chinese
// character in the last row turn into one each.
void TestClientFunc::logLineBytesAndMode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << "CSQE" << "EXQ" << QByteArray("CSQE-EXQ\r\n");
    QTest::newRow("empty message") << "CSL" << "" << QByteArray("CSL-\r\n");
    // The literal is split after \xe7 because the "a" that follows is a hex digit and would be
    // taken into the escape.
    QTest::newRow("latin-1 kept") << "CLANG" << QStringLiteral("fran\u00e7ais") << QByteArray("CLANG-fran\xe7" "ais\r\n");
    QTest::newRow("outside latin-1") << "CWM" << QStringLiteral("5\u20ac \u4f1a") << QByteArray("CWM-5? ?\r\n");
}

void TestClientFunc::logLineBytesAndMode()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QByteArray, line);

    TestEnv env;
    CEngineStatics::sstrPath = env.home();
    CEngineStatics::sbDisplayLog = true;

    // Even with a permissive umask the new log is not writable by others.
    const mode_t nOldMask = ::umask(0);
    CNUVFunc::WriteLog(code, message);
    // The second call finds the file already there and must append to it.
    CNUVFunc::WriteLog(code, message);
    ::umask(nOldMask);

    // The umask is put back before this point because a failing comparison returns from the
    // function at once and would leave the process with mask 0.
    QCOMPARE(env.readFile(QStringLiteral("tessaloclient.txt")), line + line);
    QCOMPARE(modeOf(env.path(QStringLiteral("tessaloclient.txt"))), mode_t(0644));
}

void TestClientFunc::logCorrectsWorldWritableFile()
{
    TestEnv env;
    const QString strLog = env.path(QStringLiteral("tessaloclient.txt"));
    {
        QFile oFile(strLog);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write("OLD-line\r\n");
    }
    // chmod() ignores the umask, so the file surely starts at 0666; creating it alone would leave
    // the mode to the environment.
    QVERIFY(::chmod(QFile::encodeName(strLog).constData(), 0666) == 0);

    CEngineStatics::sstrPath = env.home();
    CEngineStatics::sbDisplayLog = true;
    CNUVFunc::WriteLog(QStringLiteral("CSL"), QStringLiteral("DBN"));

    QCOMPARE(env.readFile(QStringLiteral("tessaloclient.txt")), QByteArray("OLD-line\r\nCSL-DBN\r\n"));
    QCOMPARE(modeOf(strLog), mode_t(0644));
}

void TestClientFunc::logOnRoomUnitGoesToLogFolder()
{
    TestEnv env;   // TESSALO_HOME is the scratch folder, with its log folder
    QVERIFY(QFileInfo(env.path(QStringLiteral("Tessalolog"))).isDir());
    // The data folder exists here too, so the absence of a log in it shows that sbWindowGateway
    // picks the log folder, not that the data folder could not be used.
    CEngineStatics::sstrPath = env.path(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(CEngineStatics::sstrPath));
    CEngineStatics::sbWindowGateway = true;
    CEngineStatics::sbDisplayLog = true;

    CNUVFunc::WriteLog(QStringLiteral("CNM"), QStringLiteral("start"));

    QCOMPARE(env.readFile(QStringLiteral("Tessalolog/tessaloclient.txt")), QByteArray("CNM-start\r\n"));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("data/tessaloclient.txt"))));
    QCOMPARE(modeOf(env.path(QStringLiteral("Tessalolog/tessaloclient.txt"))), mode_t(0644));
}

void TestClientFunc::logWithoutFolderWritesNothing()
{
    TestEnv env;
    CEngineStatics::sbDisplayLog = true;

    // Room unit without its log folder: the line is dropped, the folder is
    // not made.
    QVERIFY(QDir(env.path(QStringLiteral("Tessalolog"))).removeRecursively());
    CEngineStatics::sbWindowGateway = true;
    CNUVFunc::WriteLog(QStringLiteral("CNM"), QStringLiteral("x"));
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("Tessalolog"))));

    // Participant before its data folder is known: nothing goes to "/".
    CEngineStatics::sbWindowGateway = false;
    CEngineStatics::sstrPath.clear();
    // Existence and size are compared before and after, so the test also holds on a machine that
    // has such a file; a missing one has size 0.
    const QFileInfo oRootLog(QStringLiteral("/tessaloclient.txt"));
    const bool bRootLogBefore = oRootLog.exists();
    const qint64 nRootLogSize = oRootLog.size();
    CNUVFunc::WriteLog(QStringLiteral("CNM"), QStringLiteral("x"));
    // A new object is needed, since QFileInfo keeps what it read earlier.
    const QFileInfo oRootLogAfter(QStringLiteral("/tessaloclient.txt"));
    QCOMPARE(oRootLogAfter.exists(), bRootLogBefore);
    QCOMPARE(oRootLogAfter.size(), nRootLogSize);

    // Participant whose data folder is missing.
    CEngineStatics::sstrPath = env.path(QStringLiteral("missing"));
    CNUVFunc::WriteLog(QStringLiteral("CNM"), QStringLiteral("x"));
    QVERIFY(!QFileInfo::exists(CEngineStatics::sstrPath));
}

QTEST_GUILESS_MAIN(TestClientFunc)
#include "tst_clientfunc.moc"
