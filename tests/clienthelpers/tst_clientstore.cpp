// The client's local store on a real SQLite file: the tables as the sqlite3
// program sees them, old stores left alone, and hostile text that travels
// only as bound values.
#include "TestEnv.h"

#include "CEngineStatics.h"
#include "CSqlite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

// Runs the client's store class against a real SQLite file in a folder that each test sets up
// through its own TestEnv. Two tests look at the tables from outside with the sqlite3 program, the
// others write through the store's insert, update and delete calls and read back through its
// selects into vectors. The slots ending in _data feed rows to the slot of the same name. The
// tests share no store, only the static engine settings, which are reset before and after each
// test, so the order of the tests does not matter.
class TestClientStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartCreatesTables();
    void laterStartKeepsTablesAndRows();
    void hostileTextTravelsBound_data();
    void hostileTextTravelsBound();
    void rememberedRoomStatements();
    void mediaAndPreferenceStatements();
    void chatStatements();
    void insertIgnoresKey();
    void selectsReplaceTheirVector();
    void failedSelectEmptiesVector();
    void failedStatementsReportFalse();
    void unopenableStoreIsLoggedOnce();
    void storeIsItsUsersAlone_data();
    void storeIsItsUsersAlone();

private:
    // Runs the sqlite3 program on the file; returns its standard output.
    static QString sqlite3(const QString &strFile, const QString &strSql);
    // Tests that inspect the file from outside rely on this being the name the store gives its
    // file in the folder passed to it.
    static QString dbFile(const TestEnv &env) { return env.path(QStringLiteral("NUVNew.db")); }
};

// These settings are static and so outlive a test: unopenableStoreIsLoggedOnce turns logging on
// and points the path at its own folder. A test that needs other values must set them in its own
// body, after this has run.
void TestClientStore::init()
{
    CEngineStatics::sbDisplayLog = false;
    CEngineStatics::sbWindowGateway = false;
    CEngineStatics::sstrPath.clear();
}

// Qt Test calls this even when a check has failed and left the test function early, so changed
// settings cannot leak into whatever runs next.
void TestClientStore::cleanup()
{
    init();
}

// Gives three kinds of result: an empty string if the program is not installed, a marked text with
// the error output if the run fails, otherwise the plain output. A failed run therefore shows its
// reason in the QCOMPARE message. An empty result is ambiguous, as a statement without output
// gives it too, so callers check first that the program exists.
QString TestClientStore::sqlite3(const QString &strFile, const QString &strSql)
{
    const QString strProgram = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (strProgram.isEmpty())
        return QString();
    QProcess oProcess;
    oProcess.start(strProgram, {QStringLiteral("-batch"), strFile, strSql});
    // The exit code means something only once the process has ended, so the wait of at most ten
    // seconds has to be the first half of the condition.
    if (!oProcess.waitForFinished(10000) || oProcess.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(oProcess.readAllStandardError()));
    // The program ends each row with a newline and puts a bar between columns, so the expected
    // texts look like "kept|row\n".
    return QString::fromUtf8(oProcess.readAllStandardOutput());
}

void TestClientStore::firstStartCreatesTables()
{
    // Without this check the helper would return an empty string and the schema comparison would
    // fail for a reason that has nothing to do with the store.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 program is not installed");
    TestEnv env;
    {
        // The inner block closes the file, and so flushes it, before the store starts. The content
        // is no valid database, which shows that the start does not depend on reading it.
        QFile oOld(env.path(QStringLiteral("NUV.db")));
        QVERIFY(oOld.open(QIODevice::WriteOnly));
        oOld.write("an old store nobody reads");
    }

    { CSqlite oStore(nullptr, env.home()); }

    // Starting the store has to remove the file with the old name, not just leave it aside.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("NUV.db"))));
    // AUTOINCREMENT makes SQLite add its own sqlite_sequence table, which is filtered out here.
    // Sorting by name makes the text independent of the order in which the tables are created.
    const QString strSchema = sqlite3(dbFile(env),
        QStringLiteral("select name || ': ' || sql from sqlite_master where type = 'table' "
                       "and name <> 'sqlite_sequence' order by name;"));
    // SQLite keeps the statement's text, only the leading keywords in capitals.
    const QString strExpected = QStringLiteral(
        "LocationTable: CREATE TABLE LocationTable(LocId INTEGER PRIMARY KEY AUTOINCREMENT,"
        "Location text,UserName text,Password text,LastLogin INTEGER,LoginType INTEGER)\n"
        "MediaInformationTable: CREATE TABLE MediaInformationTable(MediaId INTEGER PRIMARY KEY AUTOINCREMENT,"
        "MediaName text,MediaType text,MediaSize text,MediaLocation text)\n"
        "MessageTable: CREATE TABLE MessageTable(MsgId INTEGER PRIMARY KEY AUTOINCREMENT,"
        "MsgRead INTEGER,MsgTo text,MsgFrom text,MsgToJid text,MsgFrmJid text,Msg text,"
        "MsgDate date,MsgTime time)\n"
        "PrefrenceTable: CREATE TABLE PrefrenceTable(PrefNo INTEGER PRIMARY KEY AUTOINCREMENT,"
        "PrefVar INTEGER,PrefVal1 INTEGER,PrefVal2 INTEGER,PrefVal3 INTEGER,PrefVal4 text,"
        "PrefVal5 text,PrefVal6 text)\n");
    QCOMPARE(strSchema, strExpected);
    // A count cannot be negative, so a sum of 0 proves that each of the four tables is empty.
    const QString strCounts = sqlite3(dbFile(env),
        QStringLiteral("select (select count(*) from LocationTable) + (select count(*) from MediaInformationTable)"
                       " + (select count(*) from MessageTable) + (select count(*) from PrefrenceTable);"));
    QCOMPARE(strCounts, QStringLiteral("0\n"));
}

void TestClientStore::laterStartKeepsTablesAndRows()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 program is not installed");
    // The first comparison below expects no output. On a machine without sqlite3 it would pass
    // without creating anything, hence the skip above.
    TestEnv env;
    // A store whose LocationTable has other columns, and one kept row.
    QCOMPARE(sqlite3(dbFile(env),
                     QStringLiteral("create table LocationTable(Name text, Extra text);"
                                    "insert into LocationTable values ('kept', 'row');")),
             QString());
    {
        // The block ends the first store before sqlite3 looks at the file and before the second
        // store opens it.
        CSqlite oStore(nullptr, env.home());
        CSqlite::StructMediaInformationTable oMedia;
        oMedia.MediaName = QStringLiteral("clip.mp4");
        // The file held only LocationTable so far. This insert succeeds only if the first start
        // added the absent media table beside the existing one.
        QVERIFY(oStore.InsertMediaInformation(&oMedia));
    }
    // The two-column definition must come back unchanged: a table is recognised by its name, not
    // by its columns.
    QCOMPARE(sqlite3(dbFile(env), QStringLiteral("select sql from sqlite_master where name = 'LocationTable';")),
             QStringLiteral("CREATE TABLE LocationTable(Name text, Extra text)\n"));
    QCOMPARE(sqlite3(dbFile(env), QStringLiteral("select * from LocationTable;")), QStringLiteral("kept|row\n"));

    // Second start: nothing is recreated, the media row is still there.
    CSqlite oStore(nullptr, env.home());
    // Exactly one row shows both that the second start kept the table and that it added nothing to
    // it.
    QVector<CSqlite::StructMediaInformationTable> vecMedia;
    oStore.SelectStatementMediaInformation(&vecMedia);
    QCOMPARE(vecMedia.size(), 1);
    QCOMPARE(vecMedia.at(0).MediaName, QStringLiteral("clip.mp4"));
}

void TestClientStore::hostileTextTravelsBound_data()
{
    QTest::addColumn<QString>("text");
    // Pasted between quotes, the first apostrophe would end the literal and the rest would run as
    // a statement of its own. As a bound value it is plain text.
    QTest::newRow("drop table") << "'; DROP TABLE LocationTable;--";
    QTest::newRow("apostrophe") << "O'Brien's room";
    QTest::newRow("double quotes") << "\"quoted\" room";
    // The question marks must not be counted as further placeholders, and % and _ are wildcards
    // only for LIKE, not for the = used in these conditions.
    QTest::newRow("placeholder and like") << "? % _ ?";
    // The last character lies outside the basic plane: two UTF-16 units in QString, four bytes in
    // UTF-8. It checks the conversion in both directions.
    QTest::newRow("non-ascii") << QStringLiteral("Z\u00fcrich \u4f1a\u8bae\u5ba4 \U0001F600");
    // Five characters with the NUL in fourth place. Code that treats the text as a C string would
    // stop after three, and the comparison would fail. The NUL is added as a QChar so that the
    // string keeps its full length.
    QTest::newRow("backslash and nul") << QStringLiteral("a\\b") + QChar(0) + QStringLiteral("c");
    QTest::newRow("empty") << "";
}

void TestClientStore::hostileTextTravelsBound()
{
    QFETCH(QString, text);
    TestEnv env;
    CSqlite oStore(nullptr, env.home());

    CSqlite::StructLocationTable oRoom;
    oRoom.Location = text;
    oRoom.UserName = text;
    oRoom.Password = text;
    oRoom.LastLogin = 1;
    oRoom.LoginType = 2;
    QVERIFY(oStore.InsertLocation(&oRoom));
    CSqlite::StructMessageTable oMsg;
    oMsg.MsgTo = text;
    oMsg.MsgFrom = QStringLiteral("me");
    oMsg.Msg = text;
    oMsg.MsgDate = QStringLiteral("2026-12-14");
    oMsg.MsgTime = QStringLiteral("10:05:09");
    QVERIFY(oStore.InsertMessage(&oMsg));

    QVector<CSqlite::StructLocationTable> vecRooms;
    // The same text is used here as a search value, so it has to survive both the writing and the
    // comparison inside SQLite.
    oStore.SelectStatementLocation(&vecRooms, QStringLiteral("where Location = ?"), {text});
    QCOMPARE(vecRooms.size(), 1);
    QCOMPARE(vecRooms.at(0).Location, text);
    QCOMPARE(vecRooms.at(0).UserName, text);
    QCOMPARE(vecRooms.at(0).Password, text);

    // Values go to the placeholders from left to right. Doubling the text gives a new value that
    // still contains the difficult characters, and LoginType goes from 2 to 1 so that the change
    // can be seen.
    QVERIFY(oStore.Upadate(QStringLiteral("update LocationTable set UserName = ?, LoginType = ? where Location = ?"),
                           {text + text, 1, text}));
    oStore.SelectStatementLocation(&vecRooms, QStringLiteral("where UserName = ?"), {text + text});
    QCOMPARE(vecRooms.size(), 1);
    QCOMPARE(vecRooms.at(0).LoginType, 1);

    QVector<CSqlite::StructMessageTable> vecMsgs;
    // One value is needed for each placeholder, so the text is passed twice. The row matches
    // through MsgTo, since MsgFrom is "me".
    oStore.SelectStatementMessage(&vecMsgs, QStringLiteral("where (MsgTo = ? or MsgFrom = ?) and MsgDate = ?"),
                                  {text, text, QStringLiteral("2026-12-14")});
    QCOMPARE(vecMsgs.size(), 1);
    QCOMPARE(vecMsgs.at(0).Msg, text);

    // Every table is still there and nothing else changed.
    CSqlite::StructMediaInformationTable oMedia;
    oMedia.MediaName = text;
    QVERIFY(oStore.InsertMediaInformation(&oMedia));
    QVector<CSqlite::StructMediaInformationTable> vecMedia;
    // Without a condition the select returns the whole table, so this also catches a row added by
    // mistake.
    oStore.SelectStatementLocation(&vecRooms);
    QCOMPARE(vecRooms.size(), 1);
    oStore.SelectStatementMediaInformation(&vecMedia);
    QCOMPARE(vecMedia.size(), 1);
    QCOMPARE(vecMedia.at(0).MediaName, text);

    QVERIFY(oStore.DeleteLocation(QStringLiteral("where Location = ?"), {text}));
    oStore.SelectStatementLocation(&vecRooms);
    QVERIFY(vecRooms.isEmpty());
}

void TestClientStore::rememberedRoomStatements()
{
    TestEnv env;
    CSqlite oStore(nullptr, env.home());
    // Both rooms start with LastLogin = 1, so the test begins with two marked rooms and the
    // updates must reduce them to one.
    for (const QString &strRoom : {QStringLiteral("Board_Room"), QStringLiteral("O'Brien's_room")}) {
        CSqlite::StructLocationTable oRoom;
        oRoom.Location = strRoom;
        oRoom.UserName = QStringLiteral("jane_doe");
        oRoom.LastLogin = 1;
        oRoom.LoginType = 1;
        QVERIFY(oStore.InsertLocation(&oRoom));
    }
    // After a login to the second room: only it is the last one.
    QVERIFY(oStore.Upadate(QStringLiteral("update LocationTable set LastLogin = 0 where LastLogin = 1")));
    // Must follow the statement that clears LastLogin everywhere. In the reverse order the fresh
    // mark would be wiped too and no room would be the last one.
    QVERIFY(oStore.Upadate(QStringLiteral("update LocationTable set LastLogin = 1, LoginType = ? where Location = ?"),
                           {2, QStringLiteral("O'Brien's_room")}));
    // Sets only the password and the type; the mark set just before must stay, as the next select
    // searches by it.
    QVERIFY(oStore.Upadate(QStringLiteral("update LocationTable set Password = ?, LoginType = ? where Location = ?"),
                           {QStringLiteral("protected"), 2, QStringLiteral("O'Brien's_room")}));

    QVector<CSqlite::StructLocationTable> vecRooms;
    oStore.SelectStatementLocation(&vecRooms, QStringLiteral("where LastLogin = 1"));
    QCOMPARE(vecRooms.size(), 1);
    QCOMPARE(vecRooms.at(0).Location, QStringLiteral("O'Brien's_room"));
    QCOMPARE(vecRooms.at(0).Password, QStringLiteral("protected"));
    QCOMPARE(vecRooms.at(0).LoginType, 2);
    // The second insert into a new table got key 2, and the updates must change the row in place
    // rather than replace it.
    QCOMPARE(vecRooms.at(0).LocId, 2);

    oStore.SelectStatementLocation(&vecRooms);
    QCOMPARE(vecRooms.size(), 2);
    // Counts on the rows coming back in key order, with Board_Room inserted first.
    QCOMPARE(vecRooms.at(0).Location, QStringLiteral("Board_Room"));
    QCOMPARE(vecRooms.at(0).LastLogin, 0);
}

void TestClientStore::mediaAndPreferenceStatements()
{
    TestEnv env;
    CSqlite oStore(nullptr, env.home());
    CSqlite::StructMediaInformationTable oMedia;
    oMedia.MediaName = QStringLiteral("a b.mp4");
    oMedia.MediaType = QStringLiteral("Video");
    oMedia.MediaSize = QStringLiteral("1.50 KB");
    // The apostrophe and the spaces matter because this path is the search value for both the
    // select and the delete below.
    oMedia.MediaLocation = QStringLiteral("/home/u/it's a b.mp4");
    QVERIFY(oStore.InsertMediaInformation(&oMedia));

    QVector<CSqlite::StructMediaInformationTable> vecMedia;
    oStore.SelectStatementMediaInformation(&vecMedia, QStringLiteral("where MediaLocation = ?"), {oMedia.MediaLocation});
    QCOMPARE(vecMedia.size(), 1);
    QCOMPARE(vecMedia.at(0).MediaId, 1);
    QCOMPARE(vecMedia.at(0).MediaType, oMedia.MediaType);
    QCOMPARE(vecMedia.at(0).MediaSize, oMedia.MediaSize);
    QVERIFY(oStore.DeleteMediaInformation(QStringLiteral("where MediaLocation = ?"), {oMedia.MediaLocation}));
    oStore.SelectStatementMediaInformation(&vecMedia);
    QVERIFY(vecMedia.isEmpty());

    CSqlite::StructPrefrenceTable oPref;
    oPref.PrefVar = 1;
    oPref.PrefVal1 = 1;
    oPref.PrefVal2 = 5;
    oPref.PrefVal4 = QStringLiteral("text");
    QVERIFY(oStore.InsertPrefrence(&oPref));
    // PrefVal1 goes from 1 to 0 and PrefVal2 from 5 to 30, while PrefVal4 is not named and must
    // keep its text.
    QVERIFY(oStore.Upadate(QStringLiteral("update PrefrenceTable set PrefVal1 = ?, PrefVal2 = ? where PrefVar = ?"),
                           {0, 30, 1}));
    QVector<CSqlite::StructPrefrenceTable> vecPrefs;
    oStore.SelectStatementPrefrence(&vecPrefs, QStringLiteral("where PrefVar = ?"), {1});
    QCOMPARE(vecPrefs.size(), 1);
    QCOMPARE(vecPrefs.at(0).PrefVal1, 0);
    QCOMPARE(vecPrefs.at(0).PrefVal2, 30);
    QCOMPARE(vecPrefs.at(0).PrefVal4, QStringLiteral("text"));
    QVERIFY(oStore.DeletePrefrence(QStringLiteral("where PrefVar = ?"), {1}));
    oStore.SelectStatementPrefrence(&vecPrefs);
    QVERIFY(vecPrefs.isEmpty());
}

void TestClientStore::chatStatements()
{
    TestEnv env;
    CSqlite oStore(nullptr, env.home());
    const QString strToday = QStringLiteral("2026-12-14");
    // Each row tests one part of the condition: the first two are today's chat with jane in both
    // directions, the third has another partner, the fourth is from the day before. Only the
    // second is already read.
    struct { int nRead; const char *pszTo; const char *pszFrom; const char *pszDate; } aRows[] = {
        {0, "jane", "me", "2026-12-14"}, {1, "me", "jane", "2026-12-14"},
        {0, "bob", "me", "2026-12-14"}, {0, "jane", "me", "2026-12-13"}};
    for (const auto &oRow : aRows) {
        CSqlite::StructMessageTable oMsg;
        oMsg.MsgRead = oRow.nRead;
        oMsg.MsgTo = QLatin1String(oRow.pszTo);
        oMsg.MsgFrom = QLatin1String(oRow.pszFrom);
        oMsg.Msg = QStringLiteral("hi");
        oMsg.MsgDate = QLatin1String(oRow.pszDate);
        oMsg.MsgTime = QStringLiteral("09:00:00");
        QVERIFY(oStore.InsertMessage(&oMsg));
    }
    // The brackets are needed because "and" binds tighter than "or". Without them a message to
    // jane would match on any date, and the first select would find three rows instead of two.
    const QString strWhere = QStringLiteral("where (MsgTo = ? or MsgFrom = ?) and MsgDate = ?");
    QVector<CSqlite::StructMessageTable> vecMsgs;
    oStore.SelectStatementMessage(&vecMsgs, strWhere, {QStringLiteral("jane"), QStringLiteral("jane"), strToday});
    QCOMPARE(vecMsgs.size(), 2);
    // The field was never set. QCOMPARE treats a null and an empty string as equal, so either may
    // come back.
    QCOMPARE(vecMsgs.at(1).MsgFrmJid, QString());
    QCOMPARE(vecMsgs.at(1).MsgTime, QStringLiteral("09:00:00"));
    // The added condition leaves only the first row, as jane's answer was stored as read.
    oStore.SelectStatementMessage(&vecMsgs, strWhere + QStringLiteral(" and MsgRead = 0"),
                                  {QStringLiteral("jane"), QStringLiteral("jane"), strToday});
    QCOMPARE(vecMsgs.size(), 1);
    // The condition text is reused with the same three values, so exactly the rows selected above
    // are marked and the unread select after it finds none.
    QVERIFY(oStore.Upadate(QStringLiteral("update MessageTable set MsgRead = 1 ") + strWhere,
                           {QStringLiteral("jane"), QStringLiteral("jane"), strToday}));
    oStore.SelectStatementMessage(&vecMsgs, strWhere + QStringLiteral(" and MsgRead = 0"),
                                  {QStringLiteral("jane"), QStringLiteral("jane"), strToday});
    QVERIFY(vecMsgs.isEmpty());
    // Dates written as year, month, day with leading zeros sort as text in calendar order, so <
    // works on them. Only the fourth row is older, which leaves three.
    QVERIFY(oStore.DeleteMessage(QStringLiteral("where MsgDate < ?"), {strToday}));
    oStore.SelectStatementMessage(&vecMsgs);
    QCOMPARE(vecMsgs.size(), 3);
}

void TestClientStore::insertIgnoresKey()
{
    TestEnv env;
    CSqlite oStore(nullptr, env.home());
    CSqlite::StructLocationTable oRoom;
    // The key in the struct must not reach the table. If it did, the second insert of the same
    // struct would break the primary key's uniqueness, and the first row would read 99 instead of
    // 1.
    oRoom.LocId = 99;
    QVERIFY(oStore.InsertLocation(&oRoom));
    QVERIFY(oStore.InsertLocation(&oRoom));
    CSqlite::StructPrefrenceTable oPref;
    oPref.PrefNo = 42;
    QVERIFY(oStore.InsertPrefrence(&oPref));

    QVector<CSqlite::StructLocationTable> vecRooms;
    oStore.SelectStatementLocation(&vecRooms);
    QCOMPARE(vecRooms.size(), 2);
    QCOMPARE(vecRooms.at(0).LocId, 1);
    QCOMPARE(vecRooms.at(1).LocId, 2);
    QVector<CSqlite::StructPrefrenceTable> vecPrefs;
    oStore.SelectStatementPrefrence(&vecPrefs);
    QCOMPARE(vecPrefs.size(), 1);
    QCOMPARE(vecPrefs.at(0).PrefNo, 1);
}

void TestClientStore::selectsReplaceTheirVector()
{
    TestEnv env;
    CSqlite oStore(nullptr, env.home());
    CSqlite::StructLocationTable oRoom;
    oRoom.Location = QStringLiteral("a");
    QVERIFY(oStore.InsertLocation(&oRoom));
    oRoom.Location = QStringLiteral("b");
    QVERIFY(oStore.InsertLocation(&oRoom));

    QVector<CSqlite::StructLocationTable> vecRooms;
    oStore.SelectStatementLocation(&vecRooms);
    // The second call with the same vector is the point of the test: appending would give four
    // entries, replacing gives two.
    oStore.SelectStatementLocation(&vecRooms);
    QCOMPARE(vecRooms.size(), 2);
    // A smaller result must also remove the leftover entries, not just overwrite the first one.
    oStore.SelectStatementLocation(&vecRooms, QStringLiteral("where Location = ?"), {QStringLiteral("b")});
    QCOMPARE(vecRooms.size(), 1);
    QCOMPARE(vecRooms.at(0).Location, QStringLiteral("b"));
}

void TestClientStore::failedSelectEmptiesVector()
{
    TestEnv env;
    CSqlite oStore(nullptr, env.home());
    CSqlite::StructMediaInformationTable oMedia;
    QVERIFY(oStore.InsertMediaInformation(&oMedia));
    QVector<CSqlite::StructMediaInformationTable> vecMedia;
    // Fills the vector first, so that finding it empty later is the work of the failed select and
    // not its starting state.
    oStore.SelectStatementMediaInformation(&vecMedia);
    QCOMPARE(vecMedia.size(), 1);

    // Removing the table behind the store's back makes a select that has just worked fail.
    QVERIFY(oStore.Execute(QStringLiteral("drop table MediaInformationTable")));
    oStore.SelectStatementMediaInformation(&vecMedia);
    QVERIFY(vecMedia.isEmpty());

    // A malformed condition fails the same way.
    QVector<CSqlite::StructLocationTable> vecRooms(3);
    // The three default entries put in beforehand must be gone although the statement cannot even
    // be parsed.
    oStore.SelectStatementLocation(&vecRooms, QStringLiteral("where ("));
    QVERIFY(vecRooms.isEmpty());
}

void TestClientStore::failedStatementsReportFalse()
{
    TestEnv env;
    CSqlite oStore(nullptr, env.home());
    // Valid syntax on an absent table, while the next line is no SQL at all; both must come back
    // as false.
    QVERIFY(!oStore.Execute(QStringLiteral("update NoSuchTable set x = 1")));
    QVERIFY(!oStore.Upadate(QStringLiteral("this is not sql")));
    // Too few values for the placeholders.
    QVERIFY(!oStore.Upadate(QStringLiteral("update LocationTable set UserName = ? where Location = ?"),
                            {QStringLiteral("only one")}));
    // A condition that breaks off must fail and not turn into a delete of the whole table.
    QVERIFY(!oStore.DeleteLocation(QStringLiteral("where")));
    // The store still works afterwards.
    CSqlite::StructLocationTable oRoom;
    QVERIFY(oStore.InsertLocation(&oRoom));
}

void TestClientStore::unopenableStoreIsLoggedOnce()
{
    TestEnv env;
    // The log is expected in this folder, which exists, unlike the store's folder; otherwise the
    // failure could not be recorded. Both settings must be in place before the store is
    // constructed, as that is where opening fails.
    CEngineStatics::sstrPath = env.home();
    CEngineStatics::sbDisplayLog = true;
    {
        // The data folder does not exist, so the file cannot be opened.
        CSqlite oStore(nullptr, env.path(QStringLiteral("missing/folder")));
        CSqlite::StructLocationTable oRoom;
        // The object stays usable without a database: writes return false, and the select below
        // empties its vector, which starts with one entry.
        QVERIFY(!oStore.InsertLocation(&oRoom));
        QVERIFY(!oStore.Upadate(QStringLiteral("update LocationTable set LastLogin = 0 where LastLogin = 1")));
        QVector<CSqlite::StructLocationTable> vecRooms(1);
        oStore.SelectStatementLocation(&vecRooms);
        QVERIFY(vecRooms.isEmpty());
    }
    const QByteArray baLog = env.readFile(QStringLiteral("tessaloclient.txt"));
    QVERIFY2(baLog.startsWith("CSL-DBN\r\n"), baLog.constData());
    // Three calls failed after the opening did, yet the code stands in the log once, so later
    // failures must not repeat it.
    QCOMPARE(baLog.count("CSL-DBN"), 1);
    // The store must not create the folder it was given.
    QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("missing"))));
}

// The store holds the room's chat and the rooms logged in to: the file and
// its journal are readable by its user alone, a new store from its first
// byte and one an earlier version left readable by others once it is
// opened; the rows it held stay.
void TestClientStore::storeIsItsUsersAlone_data()
{
    QTest::addColumn<int>("earlierMode");   // -1: no store yet
    QTest::newRow("new store") << -1;
    // The modes are octal, hence the leading zero. They are applied with chmod, so the umask of
    // the test run does not alter them.
    QTest::newRow("store readable by everyone") << 0644;
    QTest::newRow("store writable by its group") << 0664;
}

void TestClientStore::storeIsItsUsersAlone()
{
    QFETCH(int, earlierMode);
    TestEnv env;
    const QString strFile = dbFile(env);
    // The mask removes the file type bits, so a regular file's 0100644 becomes 0644. A file that
    // cannot be examined gives -1, which equals no real mode and makes the comparison fail.
    const auto fnMode = [](const QString &strPath) {
        struct stat oStat {};
        return ::stat(QFile::encodeName(strPath).constData(), &oStat) == 0 ? int(oStat.st_mode & 07777) : -1;
    };
    if (earlierMode >= 0) {
        {
            // The earlier store is closed at the end of this block before its mode is widened, so
            // the change must be corrected by the next opening.
            CSqlite oStore(nullptr, env.home());
            CSqlite::StructMessageTable oMessage;
            oMessage.Msg = QStringLiteral("earlier chat");
            QVERIFY(oStore.InsertMessage(&oMessage));
        }
        QVERIFY(::chmod(QFile::encodeName(strFile).constData(), mode_t(earlierMode)) == 0);
    }
    CSqlite oStore(nullptr, env.home());
    // Checked while the store is open and before anything is written, so opening alone has to set
    // the mode.
    QCOMPARE(fnMode(strFile), 0600);
    // A row written goes through the journal (kept here), made with the
    // store's mode.
    QVERIFY(oStore.Upadate(QStringLiteral("PRAGMA journal_mode=PERSIST")));
    CSqlite::StructMessageTable oMessage;
    oMessage.Msg = QStringLiteral("chat of the room");
    QVERIFY(oStore.InsertMessage(&oMessage));
    // PERSIST keeps the journal file after the commit. In SQLite's default mode it would be
    // deleted by now and the lambda would return -1.
    QCOMPARE(fnMode(strFile + QStringLiteral("-journal")), 0600);
    QVector<CSqlite::StructMessageTable> vecMessages;
    oStore.SelectStatementMessage(&vecMessages);
    // Two rows if an earlier store existed, its own and the new one, otherwise just the new one.
    // Tightening the mode must not cost any rows.
    QCOMPARE(vecMessages.size(), earlierMode >= 0 ? 2 : 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestClientStore)
#include "tst_clientstore.moc"
