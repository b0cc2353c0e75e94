// The room code's digits and renewal period, the room code value file, and
// the room name text, on the room code object itself (its period is moved
// by backdating the code instead of waiting).

#include "crandromcode.h"
#include "roomscreens.h"

#include "TestEnv.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Checks the room code object from outside, by its return values, the roomcodevalue.txt file it
// writes, the text on its screens object and the runs of a stub display script. init() makes a new
// TestEnv with the room code flag set for each test; the test then writes its config files and
// builds a CRandromCode on them, so the files must come first. Time is moved with backdateCode(),
// in milliseconds, and a renewal is recognised by the value file coming back after
// forgetValueFile() removed it.
class tst_PlayerRoomCode : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<TestEnv> mpEnv;

    int scriptRuns() const
    {
        // The stub script written by init() appends one line per run, so the line ends count the
        // runs.
        return mpEnv->readFile(QStringLiteral("script.rec")).count('\n');
    }

    bool valueFileWritten()
    {
        return QFileInfo::exists(mpEnv->configDir() + QStringLiteral("/roomcodevalue.txt"));
    }

    // Removing the file first makes its return the proof of a renewal; its content alone would not
    // show when it was written.
    void forgetValueFile() { mpEnv->removeConfigFile(QStringLiteral("roomcodevalue.txt")); }

private slots:
    void init()
    {
        mpEnv.reset(new TestEnv);
        // No database is needed here; never the shared one.
        mpEnv->setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));
        mpEnv->setIniValue(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"));
        // Leaves one line per run in script.rec. The single quotes keep a path with blanks in one
        // piece for the shell.
        mpEnv->writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"),
                               "echo run >> '" + mpEnv->path(QStringLiteral("script.rec")).toUtf8() + "'\n");
        // The presence of this file puts the room code in force; tests of the other state remove
        // it.
        mpEnv->writeConfigFile(QStringLiteral("roomcode.txt"), "255,255,255\n");
    }

    void cleanup() { mpEnv.reset(); }

    void codesAreFourDigitsOfOneToNine()
    {
        mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), "1");
        CRandromCode oCode;
        static const QRegularExpression sRe(QStringLiteral("^[1-9]{4}$"));
        QSet<QString> setCodes;
        QSet<QChar> setDigits;
        for (int n = 0; n < 400; ++n) {
            // With a period of one minute, 60000 ms is the whole of it, so each pass of the loop
            // gets a renewed code.
            oCode.backdateCode(60000);
            const QString strCode = oCode.RandomCode(0);
            QVERIFY2(sRe.match(strCode).hasMatch(), qPrintable(strCode));
            setCodes << strCode;
            for (const QChar c : strCode)
                setDigits << c;
        }
        // Four digits of nine values give 9^4 = 6561 codes, so 400 draws leave about 388 distinct
        // ones. The limit of 300 allows for chance but fails a generator stuck on few codes.
        QVERIFY(setCodes.size() > 300);
        QCOMPARE(setDigits.size(), 9);
        // A request after the period is a new code: no display script.
        oCode.backdateCode(60000);
        oCode.RandomCode(1);
        QCOMPARE(scriptRuns(), 0);
    }

    void refreshPeriod_data()
    {
        // Null and empty are different cases: QByteArray() leaves the file out, QByteArray("")
        // writes an empty one.
        QTest::addColumn<QByteArray>("content"); // null: no refreshtime.txt
        QTest::addColumn<int>("minutes");
        QTest::newRow("missing") << QByteArray() << 30;
        QTest::newRow("5") << QByteArray("5") << 5;
        QTest::newRow("blanks and line end") << QByteArray(" 10 \n") << 10;
        // No period in minutes: the default, never a new code per request.
        QTest::newRow("not a number") << QByteArray("ten") << 30;
        QTest::newRow("empty") << QByteArray("") << 30;
        // Neither line is picked: the whole content, less the blanks around it, has to be one
        // number.
        QTest::newRow("two lines") << QByteArray("5\n6\n") << 30;
        QTest::newRow("zero") << QByteArray("0") << 30;
        QTest::newRow("negative") << QByteArray("-5") << 30;
        QTest::newRow("binary junk") << QByteArray("\x01\xff\xfe 7", 5) << 30;
    }

    void refreshPeriod()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, minutes);
        // isNull() rather than isEmpty(), or the "empty" row would write no file and repeat
        // "missing".
        if (!content.isNull())
            mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), content);
        CRandromCode oCode;
        QCOMPARE(oCode.refreshMinutes(), minutes);
    }

    void requestWithinPeriodKeepsCode()
    {
        mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), "1");
        CRandromCode oCode;
        const QString strFirst = oCode.currentCode();
        QCOMPARE(oCode.screens()->codeOnlyText(), QStringLiteral("Code: ") + strFirst);
        QCOMPARE(QString::fromLatin1(mpEnv->readFile(QStringLiteral("config/roomcodevalue.txt"))), strFirst);

        // Real time passes too: the code is a little older than backdated.
        // The display script runs beside the program: its run is waited for.
        oCode.backdateCode(55000);
        // 55 s of the 60 s are used up, so the code stays. The argument 1 asks for the display
        // script as well; the 0 in the next request does not.
        QCOMPARE(oCode.RandomCode(1), strFirst);
        QTRY_COMPARE(scriptRuns(), 1);
        QCOMPARE(oCode.RandomCode(0), strFirst);
        QCOMPARE(scriptRuns(), 1);

        // At the period a request renews the code, without the display script.
        forgetValueFile();
        // Adds to the 55 s from above: 55000 + 5000 = 60000 ms, the whole period, so the next
        // request renews.
        oCode.backdateCode(5000);
        const QString strSecond = oCode.RandomCode(1);
        QCOMPARE(scriptRuns(), 1);
        QVERIFY(valueFileWritten());
        QCOMPARE(QString::fromLatin1(mpEnv->readFile(QStringLiteral("config/roomcodevalue.txt"))), strSecond);
        QCOMPARE(oCode.screens()->codeOnlyText(), QStringLiteral("Code: ") + strSecond);
        // The new code counts from now.
        QCOMPARE(oCode.RandomCode(1), strSecond);
        QTRY_COMPARE(scriptRuns(), 2);
    }

    void timerRenewsAfterPeriod()
    {
        mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), "1");
        CRandromCode oCode;
        // The constructor has already written a file for its first code, which would hide whether
        // updateCode() writes one.
        forgetValueFile();
        oCode.backdateCode(55000);
        oCode.updateCode();
        QVERIFY(!valueFileWritten());
        // 55000 + 5001 = 60001 ms, just past the minute, so the call that left the code alone
        // before now renews it.
        oCode.backdateCode(5001);
        oCode.updateCode();
        QVERIFY(valueFileWritten());
        QCOMPARE(QString::fromLatin1(mpEnv->readFile(QStringLiteral("config/roomcodevalue.txt"))), oCode.currentCode());
        forgetValueFile();
        // The renewal restarted the count, so a further tick straight after it must write nothing.
        oCode.updateCode();
        QVERIFY(!valueFileWritten());
        QCOMPARE(scriptRuns(), 0);
    }

    void valueFileOnlyWhileRoomCodeInForce()
    {
        mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), "1");
        mpEnv->removeConfigFile(QStringLiteral("roomcode.txt"));
        CRandromCode oCode;
        oCode.backdateCode(60000);
        oCode.RandomCode(0);
        QVERIFY(!valueFileWritten());
        // The flag appears while the object lives, so it has to be looked up at the renewal and
        // not just at construction.
        mpEnv->writeConfigFile(QStringLiteral("roomcode.txt"), "1,2,3");
        oCode.backdateCode(60000);
        const QString strCode = oCode.RandomCode(0);
        QCOMPARE(QString::fromLatin1(mpEnv->readFile(QStringLiteral("config/roomcodevalue.txt"))), strCode);
        // The code shown on screen no longer counts once the flag is gone,
        // but the file keeps the last one.
        mpEnv->removeConfigFile(QStringLiteral("roomcode.txt"));
        oCode.backdateCode(60000);
        oCode.RandomCode(0);
        QCOMPARE(QString::fromLatin1(mpEnv->readFile(QStringLiteral("config/roomcodevalue.txt"))), strCode);
        QVERIFY(oCode.GetRoomCode().isEmpty());
    }

    // A new start finds the code of the last run in roomcodevalue.txt: kept
    // while its period (counted from when the file was written) runs, with
    // the rest of the period, else a new one.
    void restartKeepsValidCode_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("ageSeconds");   // negative: written in the future
        QTest::addColumn<bool>("roomCode");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fresh") << QByteArray("8751") << 3 << true << true;
        // The period is 300 s in this test, so 290 leaves 10 s and the 301 below is one second
        // over.
        QTest::newRow("near the end of the period") << QByteArray("8751") << 290 << true << true;
        QTest::newRow("period over") << QByteArray("8751") << 301 << true << false;
        QTest::newRow("written in the future") << QByteArray("8751") << -600 << true << false;
        // Codes use the digits 1 to 9, so a value with a 0 is refused however new the file is.
        QTest::newRow("a 0 in it") << QByteArray("8750") << 3 << true << false;
        QTest::newRow("five digits") << QByteArray("87511") << 3 << true << false;
        QTest::newRow("junk") << QByteArray("\x01\xffxy") << 3 << true << false;
        QTest::newRow("room code not in force") << QByteArray("8751") << 3 << false << false;
    }

    void restartKeepsValidCode()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, ageSeconds);
        QFETCH(bool, roomCode);
        QFETCH(bool, kept);
        mpEnv->writeConfigFile(QStringLiteral("refreshtime.txt"), "5");
        if (!roomCode)
            mpEnv->removeConfigFile(QStringLiteral("roomcode.txt"));
        mpEnv->writeConfigFile(QStringLiteral("roomcodevalue.txt"), stored);
        // The time is set after the content, since writing would reset it, and ReadWrite opens the
        // file without emptying it.
        QFile oValue(mpEnv->configDir() + QStringLiteral("/roomcodevalue.txt"));
        QVERIFY(oValue.open(QIODevice::ReadWrite));
        QVERIFY(oValue.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                   QFileDevice::FileModificationTime));
        oValue.close();

        CRandromCode oCode;
        QCOMPARE(oCode.currentCode() == QLatin1String("8751"), kept);
        QVERIFY(QRegularExpression(QStringLiteral("^[1-9]{4}$")).match(oCode.currentCode()).hasMatch());
        QCOMPARE(oCode.screens()->codeOnlyText(), QStringLiteral("Code: ") + oCode.currentCode());
        // Without the flag the file keeps the stored text, which need not be the code in use, so
        // it is not compared.
        if (roomCode)
            QCOMPARE(QString::fromLatin1(mpEnv->readFile(QStringLiteral("config/roomcodevalue.txt"))),
                     oCode.currentCode());
        QCOMPARE(scriptRuns(), 0);
        if (!kept)
            return;
        // The kept code ends where its period ends, not a full period later.
        forgetValueFile();
        // Leaves 2 s of the period. For an age of 3 s this is 297000 - 2000 = 295000 ms, so 298 s
        // of the 300 are used, and the 3000 ms below bring it to 301 s. Had the count restarted at
        // construction, the sum would be 298 s and no renewal would come.
        oCode.backdateCode(qint64(300 - ageSeconds) * 1000 - 2000);
        QCOMPARE(oCode.RandomCode(0), QStringLiteral("8751"));
        QVERIFY(!valueFileWritten());
        oCode.backdateCode(3000);
        oCode.RandomCode(0);
        QVERIFY(valueFileWritten());
    }

    void roomNameText_data()
    {
        QTest::addColumn<QByteArray>("name");    // roomnamevalueshow.txt; null: absent
        QTest::addColumn<QByteArray>("address"); // ipadd.txt; null: absent
        QTest::addColumn<QString>("text");
        QTest::newRow("neither") << QByteArray() << QByteArray() << "10.10.10.10";
        QTest::newRow("empty name wins over the address") << QByteArray("") << QByteArray("10.1.2.3") << "";
        QTest::newRow("name") << QByteArray("Board Room\n") << QByteArray("10.1.2.3") << "Board Room";
        // The last line counts, trimmed; in the next row a blank last line gives an empty text and
        // not the line before it.
        QTest::newRow("two lines") << QByteArray("first\n second \n") << QByteArray() << "second";
        QTest::newRow("blank last line") << QByteArray("first\n  \n") << QByteArray() << "";
        QTest::newRow("address with blanks") << QByteArray() << QByteArray("  10.1.2.3 \n") << "10.1.2.3";
        QTest::newRow("non-ASCII name") << QByteArray("Salle \xc3\xa9t\xc3\xa9") << QByteArray()
                                        << QString::fromUtf8("Salle \xc3\xa9t\xc3\xa9");
    }

    void roomNameText()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, address);
        QFETCH(QString, text);
        if (!name.isNull())
            mpEnv->writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), name);
        if (!address.isNull())
            mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), address);
        CRandromCode oCode;
        // Despite its name, getHostIp() returns the room name text, with the address as second
        // choice.
        QCOMPARE(oCode.getHostIp(), text);
    }

    void localAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        // The first and last address of each private IPv4 block; the loop below takes close
        // neighbours outside them and other special forms.
        for (const char *pc : {"10.0.0.0", "10.255.255.255", "172.16.0.0", "172.31.255.255", "192.168.0.0",
                               "192.168.255.255"})
            QTest::newRow(pc) << QString::fromLatin1(pc) << true;
        for (const char *pc : {"172.15.255.255", "172.32.0.0", "192.169.0.0", "11.0.0.0", "127.0.0.1", "9.255.255.255",
                               "fe80::1", "::ffff:10.0.0.1"})
            QTest::newRow(pc) << QString::fromLatin1(pc) << false;
    }

    void localAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QCOMPARE(CRandromCode::isLocalIp(QHostAddress(address)), local);
    }
};

// The main() made here runs init() and cleanup() around each data row as well, so rows share no
// config files.
QTEST_MAIN(tst_PlayerRoomCode)
#include "tst_playerroomcode.moc"
