// NUVApiServer's settings commands as the settings program and room-control
// clients use them: the real program on port 9982 over a scratch data
// folder, a scratch system root for the locale file and a scratch unit
// database for the presentation-mode account clean-up. Every row sets the
// config folder up, sends one command and checks the reply line and the
// files the command left behind.
#include "TestEnv.h"
#include "apipeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {

// The config-folder files the commands touch; every row starts without them.
const char *const kManagedFiles[] = {"roomname.txt",  "roomnamevalueshow.txt", "roomcode.txt",   "roomcodeshow.txt",
                                     "PIP.txt",       "enabllog.txt",          "Media.txt",      "strDateTime.txt",
                                     "quick.txt",     "refreshtime.txt",       "roomcodevalue.txt",
                                     "chkPresentationMode.txt", "ipadd.txt",   "PIPSetting.txt"};

} // namespace

// A single server process and a single logged-in connection serve all the tests, so files and
// session state would carry over from one row to the next. The table-driven tests therefore put
// the files they depend on into a known state, send the command over mpSettings, and compare the
// reply first and the files second. Qt Test runs initTestCase() before the other slots and
// cleanupTestCase() after them, and calls a slot's _data() partner to fill its table before the
// slot itself runs once per row.
class TestApiSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void settings_data();
    void settings();
    void commandsNeedASession_data();
    void commandsNeedASession();
    void presentationModeKeepsOnlyBuiltInAccounts();
    void wifiName_data();
    void wifiName();
    void language_data();
    void language();

private:
    // "name=content;name=<dir>" (a folder with a file in it, which can be
    // neither written nor removed).
    void setUpFiles(const QString &strSetup);
    // "name=content" exact, "name=!" absent.
    void checkFiles(const QString &strAfter);
    QStringList accountIds();

    // Declared before mpSettings, so that even without cleanupTestCase() the connection is
    // destroyed before the environment, members being destroyed in reverse order.
    std::unique_ptr<TestEnv> mpEnv;
    std::unique_ptr<ControlPeer> mpSettings; // the settings program, logged in
    // Handed to the server as TESSALO_SYSROOT; language() and commandsNeedASession() look for
    // etc/locale.conf beneath it.
    QString mstrSysRoot;
};

// The order matters: the scratch database and the system root exist before the server starts, and
// the client connects only after the port answers.
void TestApiSettings::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    // Must come before the start: with a foreign listener on the port, waitForPort() below would
    // succeed at once and the rows would be testing the wrong process.
    QVERIFY2(!portAnswers(kApiPort), "something already listens on port 9982");

    mstrSysRoot = mpEnv->path(QStringLiteral("sysroot"));
    // QFile creates a missing file but not a missing folder, so language() could not write its
    // locale.conf without this "etc".
    QVERIFY(QDir().mkpath(mstrSysRoot + QStringLiteral("/etc")));
    QProcess *pServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"), {},
                                            {QStringLiteral("TESSALO_SYSROOT=") + mstrSysRoot});
    QVERIFY(pServer->state() == QProcess::Running);
    // A running process is not yet a listening one; the client would be refused if it connected
    // before the port answers.
    QVERIFY(TestEnv::waitForPort(kApiPort, 15000));

    mpSettings = std::make_unique<ControlPeer>();
    QVERIFY(mpSettings->connected());
    mpSettings->login(QStringLiteral("tessalosetting"));
    // Nothing may be left over from the login, or the first row would read it as part of its own
    // reply.
    QCOMPARE(mpSettings->drain(), QByteArray());
}

void TestApiSettings::cleanupTestCase()
{
    mpSettings.reset();
    mpEnv.reset();
}

// Clears the managed files and then creates what strSetup names, so a row's setup text describes
// the complete starting state of those files. An empty text means that none of them exists.
void TestApiSettings::setUpFiles(const QString &strSetup)
{
    // A file that a new command writes has to be added to kManagedFiles, or it survives into the
    // rows that follow.
    for (const char *pszName : kManagedFiles) {
        const QString strPath = mpEnv->configDir() + QLatin1Char('/') + QLatin1String(pszName);
        // A previous "<dir>" row leaves a folder under a file's name, which QFile::remove() cannot
        // delete.
        if (QFileInfo(strPath).isDir())
            QDir(strPath).removeRecursively();
        else
            QFile::remove(strPath);
    }
    // Items are cut at semicolons, so a content can never hold one. Empty parts are skipped, which
    // makes an empty setup a loop over nothing.
    for (const QString &strItem : strSetup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The split is at the first "=", so a content may hold further ones. For "PIP.txt=x" n is
        // 7: left(7) gives "PIP.txt" and mid(8) gives "x".
        const int n = strItem.indexOf(QLatin1Char('='));
        const QString strName = strItem.left(n);
        const QString strContent = strItem.mid(n + 1);
        if (strContent == QLatin1String("<dir>")) {
            const QString strDir = mpEnv->configDir() + QLatin1Char('/') + strName;
            QDir().mkpath(strDir);
            // The file inside keeps the folder from being removed as an empty one. A folder blocks
            // writing and removing whatever rights the server runs with, which a read-only mark
            // would not do for a privileged account.
            QFile oInside(strDir + QStringLiteral("/keep"));
            QVERIFY(oInside.open(QIODevice::WriteOnly));
        } else {
            // Latin-1 turns each character up to U+00FF into one byte, so the "8-bit name" rows
            // get the single byte E9 on disk.
            mpEnv->writeConfigFile(strName, strContent.toLatin1());
        }
    }
}

// Looks at the named files alone; an empty strAfter checks nothing on disk, and rows whose file is
// a "<dir>" folder use that. A failed check returns from this function and skips the remaining
// items.
void TestApiSettings::checkFiles(const QString &strAfter)
{
    for (const QString &strItem : strAfter.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int n = strItem.indexOf(QLatin1Char('='));
        const QString strName = strItem.left(n);
        const QString strContent = strItem.mid(n + 1);
        const QString strPath = mpEnv->configDir() + QLatin1Char('/') + strName;
        // "!" is reserved as the mark for absence, so a content of exactly "!" cannot be expected.
        // A folder of that name counts as present too.
        if (strContent == QLatin1String("!")) {
            QVERIFY2(!QFileInfo::exists(strPath), qPrintable(strName + QStringLiteral(" should be gone")));
        } else {
            // isFile() turns down a folder as well, and gives a clearer message than a comparison
            // with empty content would.
            QVERIFY2(QFileInfo(strPath).isFile(), qPrintable(strName + QStringLiteral(" is missing")));
            // The comparison is byte for byte, so a line end added by the server would fail the
            // row.
            QCOMPARE(mpEnv->readFile(QStringLiteral("config/") + strName), strContent.toLatin1());
        }
    }
}

// cmd and p1 to p3 go into the record as they stand. The replies show the server's own spelling of
// the words, whatever case was sent, and a request it does not recognise is answered with the bare
// command and a bar, as in "PIP|".
void TestApiSettings::settings_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("p1");
    QTest::addColumn<QString>("p2");
    QTest::addColumn<QString>("p3");
    QTest::addColumn<QString>("setup");
    // Written without the closing CR LF, which settings() appends.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("after");

    // The six display flags.
    QTest::newRow("PIP get off") << "PIP" << "Get" << "" << "" << "" << QByteArray("PIP|Get|0") << "PIP.txt=!";
    // The flag is the file's presence and not its content: "x" reads as on just as "1" does.
    QTest::newRow("PIP get on, any case") << "PIP" << "gEt" << "" << "" << "PIP.txt=x" << QByteArray("PIP|Get|1")
                                          << "PIP.txt=x";
    QTest::newRow("PIP on") << "PIP" << "set" << "1" << "" << "" << QByteArray("PIP|Set|1") << "PIP.txt=1";
    // The content "x" tells an untouched file from a rewritten one, since switching on would have
    // left "1".
    QTest::newRow("PIP on twice keeps the file") << "PIP" << "Set" << "1" << "" << "PIP.txt=x"
                                                 << QByteArray("PIP|Set|Error52") << "PIP.txt=x";
    QTest::newRow("PIP off") << "PIP" << "Set" << "0" << "" << "PIP.txt=1" << QByteArray("PIP|Set|1") << "PIP.txt=!";
    QTest::newRow("PIP off when off creates nothing") << "PIP" << "Set" << "0" << "" << ""
                                                      << QByteArray("PIP|Set|Error54") << "PIP.txt=!";
    // Error53 and not Error54 is expected: the folder makes the flag count as on, and it is the
    // removal that fails. The after column stays empty because the folder is still there and is no
    // regular file.
    QTest::newRow("PIP cannot be removed") << "PIP" << "Set" << "0" << "" << "PIP.txt=<dir>"
                                           << QByteArray("PIP|Set|Error53") << "";
    // The state is compared without trimming, so "1 " is no known state and must not switch the
    // flag on.
    QTest::newRow("state with a blank") << "PIP" << "Set" << "1 " << "" << "" << QByteArray("PIP|") << "PIP.txt=!";
    QTest::newRow("unknown sub-command") << "PIP" << "Toggle" << "1" << "" << "" << QByteArray("PIP|") << "PIP.txt=!";
    QTest::newRow("Log on") << "Log" << "Set" << "1" << "" << "" << QByteArray("Log|Set|1") << "enabllog.txt=1";
    // The same situation has a different number for each flag: off when already off is Error54 for
    // PIP, Error59 here, Error74 for DateTime and Error79 for QuickLaunch. A row copied to another
    // flag needs its number changed.
    QTest::newRow("Log off when off") << "Log" << "Set" << "0" << "" << "" << QByteArray("Log|Set|Error59")
                                      << "enabllog.txt=!";
    // The effect on the accounts is not visible in this table;
    // presentationModeKeepsOnlyBuiltInAccounts() covers it.
    QTest::newRow("PrsMode on twice") << "PrsMode" << "Set" << "1" << "" << "chkPresentationMode.txt=1"
                                      << QByteArray("PrsMode|Set|Error62") << "chkPresentationMode.txt=1";
    QTest::newRow("PrsMode off") << "PrsMode" << "Set" << "0" << "" << "chkPresentationMode.txt=1"
                                 << QByteArray("PrsMode|Set|1") << "chkPresentationMode.txt=!";
    QTest::newRow("MediaMode on") << "MediaMode" << "Set" << "1" << "" << "" << QByteArray("MediaMode|Set|1")
                                  << "Media.txt=1";
    QTest::newRow("MediaMode cannot be removed") << "MediaMode" << "Set" << "0" << "" << "Media.txt=<dir>"
                                                 << QByteArray("MediaMode|Set|Error68") << "";
    QTest::newRow("QuickLaunch get") << "QuickLaunch" << "Get" << "" << "" << "quick.txt=1"
                                     << QByteArray("QuickLaunch|Get|1") << "";
    QTest::newRow("QuickLaunch off when off") << "QuickLaunch" << "Set" << "0" << "" << ""
                                              << QByteArray("QuickLaunch|Set|Error79") << "quick.txt=!";
    QTest::newRow("DateTime has no Get") << "DateTime" << "Get" << "" << "" << "strDateTime.txt=0,0,0"
                                         << QByteArray("DateTime|") << "";
    // The file holds a colour, not a state: "0,0,0" means shown in black, and hidden is the
    // missing file.
    QTest::newRow("DateTime visible") << "DateTime" << "getvisible" << "" << "" << "strDateTime.txt=0,0,0"
                                      << QByteArray("DateTime|GetVisible|1") << "";
    QTest::newRow("DateTime shown, black") << "DateTime" << "SetVisible" << "1" << "" << ""
                                           << QByteArray("DateTime|SetVisible|1") << "strDateTime.txt=0,0,0";
    // Showing what is already shown must not write the default black over a chosen colour, so the
    // content has to survive the error.
    QTest::newRow("DateTime keeps the colour the settings program chose")
        << "DateTime" << "SetVisible" << "1" << "" << "strDateTime.txt=255,0,0"
        << QByteArray("DateTime|SetVisible|Error72") << "strDateTime.txt=255,0,0";
    QTest::newRow("DateTime hidden when hidden") << "DateTime" << "SetVisible" << "0" << "" << ""
                                                 << QByteArray("DateTime|SetVisible|Error74") << "strDateTime.txt=!";

    // Room code.
    QTest::newRow("code inactive") << "RCode" << "GET" << "activestatus" << "" << ""
                                   << QByteArray("RCode|Get|ActiveStatus|0") << "";
    // The shown mark is reported by itself: roomcode.txt is absent here, so the code is inactive,
    // and the answer is still 1.
    QTest::newRow("code shown") << "RCode" << "get" << "AppearStatus" << "" << "roomcodeshow.txt=1"
                                << QByteArray("RCode|Get|AppearStatus|1") << "";
    QTest::newRow("no code yet") << "RCode" << "get" << "Code" << "" << "" << QByteArray("RCode|Get|Code|Error21") << "";
    // The blank and the line end around the stored code are trimmed; a line end left in would
    // break the one-line reply.
    QTest::newRow("current code") << "RCode" << "get" << "Code" << "" << "roomcodevalue.txt= 4821\n"
                                  << QByteArray("RCode|Get|Code|4821") << "";
    // The default of 30 is answered without being stored, so asking does not create the file.
    QTest::newRow("refresh time by default") << "RCode" << "get" << "RTime" << "" << ""
                                             << QByteArray("RCode|Get|RTime|30") << "refreshtime.txt=!";
    QTest::newRow("refresh time") << "RCode" << "get" << "RTime" << "" << "refreshtime.txt=10"
                                  << QByteArray("RCode|Get|RTime|10") << "";
    QTest::newRow("code on") << "RCode" << "set" << "ActiveStatus" << "1" << ""
                             << QByteArray("RCode|Set|ActiveStatus|1") << "roomcode.txt=0,0,0";
    // "9,9,9" differs from the "0,0,0" that switching on writes, so a second write would show.
    QTest::newRow("code on twice") << "RCode" << "set" << "ActiveStatus" << "1" << "roomcode.txt=9,9,9"
                                   << QByteArray("RCode|Set|ActiveStatus|Error23") << "roomcode.txt=9,9,9";
    // Both files go together; a mark left behind would make the code appear as soon as it was
    // activated again.
    QTest::newRow("code off also hides it") << "RCode" << "set" << "ActiveStatus" << "0"
                                            << "roomcode.txt=0,0,0;roomcodeshow.txt=1"
                                            << QByteArray("RCode|Set|ActiveStatus|1")
                                            << "roomcode.txt=!;roomcodeshow.txt=!";
    // A missing shown mark is no error here, unlike the missing text in "hiding a name never set"
    // below.
    QTest::newRow("code off while not shown") << "RCode" << "set" << "ActiveStatus" << "0" << "roomcode.txt=0,0,0"
                                              << QByteArray("RCode|Set|ActiveStatus|1") << "roomcode.txt=!";
    QTest::newRow("code off when off") << "RCode" << "set" << "ActiveStatus" << "0" << ""
                                       << QByteArray("RCode|Set|ActiveStatus|Error26") << "";
    QTest::newRow("code flag cannot be removed") << "RCode" << "set" << "ActiveStatus" << "0" << "roomcode.txt=<dir>"
                                                 << QByteArray("RCode|Set|ActiveStatus|Error25") << "";
    // The failure is a partial one: roomcode.txt is already gone when the mark cannot be removed,
    // so the code is off although the reply is an error. Error25 above stands for the flag itself
    // failing.
    QTest::newRow("shown mark cannot be removed")
        << "RCode" << "set" << "ActiveStatus" << "0" << "roomcode.txt=0,0,0;roomcodeshow.txt=<dir>"
        << QByteArray("RCode|Set|ActiveStatus|Error24") << "roomcode.txt=!";
    // A code has to be active before it can be shown, and the refused request must leave no mark.
    QTest::newRow("show an inactive code") << "RCode" << "set" << "AppearStatus" << "1" << ""
                                           << QByteArray("RCode|Set|AppearStatus|Error27") << "roomcodeshow.txt=!";
    // Pins the order of the checks: the inactive code is reported before the state "7" is looked
    // at.
    QTest::newRow("odd state, inactive code") << "RCode" << "set" << "AppearStatus" << "7" << ""
                                              << QByteArray("RCode|Set|AppearStatus|Error27") << "";
    QTest::newRow("show the code") << "RCode" << "Set" << "appearstatus" << "1" << "roomcode.txt=0,0,0"
                                   << QByteArray("RCode|Set|AppearStatus|1") << "roomcodeshow.txt=1";
    QTest::newRow("show it twice") << "RCode" << "set" << "AppearStatus" << "1" << "roomcode.txt=0,0,0;roomcodeshow.txt=1"
                                   << QByteArray("RCode|Set|AppearStatus|Error29") << "";
    // Hiding takes the mark away and leaves the code active, so roomcode.txt must keep its
    // content.
    QTest::newRow("hide it") << "RCode" << "set" << "AppearStatus" << "0" << "roomcode.txt=0,0,0;roomcodeshow.txt=1"
                             << QByteArray("RCode|Set|AppearStatus|1") << "roomcodeshow.txt=!;roomcode.txt=0,0,0";
    QTest::newRow("hide it twice") << "RCode" << "set" << "AppearStatus" << "0" << "roomcode.txt=0,0,0"
                                   << QByteArray("RCode|Set|AppearStatus|Error31") << "";
    // The 1 in the reply means success and is not the new time; the new time shows in the file.
    QTest::newRow("refresh 5") << "RCode" << "set" << "RTime" << "5" << "refreshtime.txt=30"
                               << QByteArray("RCode|Set|RTime|1") << "refreshtime.txt=5";
    // The time is matched as text against a list: "05" is refused although its number, 5, is
    // accepted in the row above.
    QTest::newRow("refresh 05") << "RCode" << "set" << "RTime" << "05" << "refreshtime.txt=30"
                                << QByteArray("RCode|Set|RTime|Error33") << "refreshtime.txt=30";
    QTest::newRow("refresh with a blank") << "RCode" << "set" << "RTime" << " 5" << ""
                                          << QByteArray("RCode|Set|RTime|Error33") << "refreshtime.txt=!";
    QTest::newRow("refresh not listed") << "RCode" << "set" << "RTime" << "7" << ""
                                        << QByteArray("RCode|Set|RTime|Error33") << "";
    // An empty time has a number of its own, apart from Error33 for a value that is not in the
    // list.
    QTest::newRow("refresh empty") << "RCode" << "set" << "RTime" << "" << ""
                                   << QByteArray("RCode|Set|RTime|Error34") << "";
    // Error32 and not Error33 is expected: 60 passes the check of the value, and the write is what
    // fails.
    QTest::newRow("refresh cannot be written") << "RCode" << "set" << "RTime" << "60" << "refreshtime.txt=<dir>"
                                               << QByteArray("RCode|Set|RTime|Error32") << "";
    QTest::newRow("code: other verb") << "RCode" << "put" << "ActiveStatus" << "1" << ""
                                      << QByteArray("RCode|") << "roomcode.txt=!";
    QTest::newRow("code: other item") << "RCode" << "get" << "Colour" << "" << "" << QByteArray("RCode|") << "";

    // Room name.
    QTest::newRow("name hidden") << "RName" << "get" << "status" << "" << "" << QByteArray("RName|Get|Status|0") << "";
    QTest::newRow("name shown") << "RName" << "GET" << "Status" << "" << "roomname.txt=0,0,0"
                                << QByteArray("RName|Get|Status|1") << "";
    // Blanks and line ends are trimmed at the two ends; the blank between the words stays.
    QTest::newRow("name text") << "RName" << "get" << "Name" << "" << "roomnamevalueshow.txt= Board Room \n"
                               << QByteArray("RName|Get|Name|Board Room") << "";
    // With no stored name the content of ipadd.txt stands in for it; Error42 in the next row needs
    // both files to be missing.
    QTest::newRow("no name: the unit's address") << "RName" << "get" << "Name" << "" << "ipadd.txt=10.0.0.5"
                                                 << QByteArray("RName|Get|Name|10.0.0.5") << "";
    QTest::newRow("no name, no address") << "RName" << "get" << "Name" << "" << ""
                                         << QByteArray("RName|Get|Name|Error42") << "";
    QTest::newRow("show the name") << "RName" << "set" << "Status" << "1" << ""
                                   << QByteArray("RName|Set|Status|1") << "roomname.txt=0,0,0";
    QTest::newRow("show it twice") << "RName" << "set" << "Status" << "1" << "roomname.txt=1,2,3"
                                   << QByteArray("RName|Set|Status|Error44") << "roomname.txt=1,2,3";
    // Switching the name off loses its text for good, so showing it again starts without a stored
    // name.
    QTest::newRow("hiding deletes the text") << "RName" << "set" << "Status" << "0"
                                             << "roomname.txt=0,0,0;roomnamevalueshow.txt=Board"
                                             << QByteArray("RName|Set|Status|1")
                                             << "roomname.txt=!;roomnamevalueshow.txt=!";
    // The name does get hidden, as the missing roomname.txt shows, yet the reply is Error45
    // because there was no text to delete. A client cannot read this error as "nothing changed".
    QTest::newRow("hiding a name never set") << "RName" << "set" << "Status" << "0" << "roomname.txt=0,0,0"
                                             << QByteArray("RName|Set|Status|Error45") << "roomname.txt=!";
    QTest::newRow("hide it twice") << "RName" << "set" << "Status" << "0" << ""
                                   << QByteArray("RName|Set|Status|Error46") << "";
    // Setting the text needs the name to be shown first; otherwise nothing is stored.
    QTest::newRow("name while hidden") << "RName" << "set" << "Name" << "Board" << ""
                                       << QByteArray("RName|Set|Name|Error47") << "roomnamevalueshow.txt=!";
    // Angle brackets and the ampersand also have a meaning in tagged records, so this name proves
    // that they reach the file as plain characters.
    QTest::newRow("set the name") << "RName" << "set" << "Name" << "Board <1> & co" << "roomname.txt=0,0,0"
                                  << QByteArray("RName|Set|Name|1") << "roomnamevalueshow.txt=Board <1> & co";
    // The character U+00E9 has to be stored as the one byte E9, not as a two-byte UTF-8 sequence;
    // the next row reads the same byte back.
    QTest::newRow("8-bit name") << "RName" << "set" << "Name" << QString::fromLatin1("Caf\xe9") << "roomname.txt=0,0,0"
                                << QByteArray("RName|Set|Name|1")
                                << QString::fromLatin1("roomnamevalueshow.txt=Caf\xe9");
    QTest::newRow("8-bit name read back") << "RName" << "get" << "Name" << ""
                                          << QString::fromLatin1("roomnamevalueshow.txt=Caf\xe9")
                                          << QByteArray("RName|Get|Name|Caf\xe9") << "";
    QTest::newRow("empty name") << "RName" << "set" << "Name" << "" << "roomname.txt=0,0,0;roomnamevalueshow.txt=Old"
                                << QByteArray("RName|Set|Name|Error49") << "roomnamevalueshow.txt=Old";
    // A line end inside gets the whole name refused rather than cut at that point, so neither
    // "Board" nor the second line may replace "Old".
    QTest::newRow("name with a line end") << "RName" << "set" << "Name" << "Board\nIPADDR0=1.2.3.4"
                                          << "roomname.txt=0,0,0;roomnamevalueshow.txt=Old"
                                          << QByteArray("RName|Set|Name|Error49") << "roomnamevalueshow.txt=Old";
    QTest::newRow("name file cannot be written") << "RName" << "set" << "Name" << "Board"
                                                 << "roomname.txt=0,0,0;roomnamevalueshow.txt=<dir>"
                                                 << QByteArray("RName|Set|Name|Error48") << "";
    QTest::newRow("name: other item") << "RName" << "set" << "Colour" << "1" << "" << QByteArray("RName|") << "";
}

// The files are read only after the reply has arrived, so a row relies on the server having
// finished its file work before it answers.
void TestApiSettings::settings()
{
    QFETCH(QString, cmd);
    QFETCH(QString, p1);
    QFETCH(QString, p2);
    QFETCH(QString, p3);
    QFETCH(QString, setup);
    QFETCH(QByteArray, reply);
    QFETCH(QString, after);

    setUpFiles(setup);
    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), cmd, p1, p2, p3)), reply + "\r\n");
    checkFiles(after);
}

// The records carry the user name "nobody", which neither of the two connections in
// commandsNeedASession() has logged in with.
void TestApiSettings::commandsNeedASession_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("untouched"); // a file the command would have written

    // These paths start at the environment's root rather than at the config folder, because the
    // ChangeLang row needs one below sysroot.
    QTest::newRow("PIP") << rec("nobody", "PIP", "Set", "1") << "config/PIP.txt";
    QTest::newRow("RCode") << rec("nobody", "RCode", "set", "ActiveStatus", "1") << "config/roomcode.txt";
    QTest::newRow("SetSSID") << rec("nobody", "SetSSID", "Intruder") << "config/wifi/ssid.txt";
    QTest::newRow("ChangeLang") << rec("nobody", "ChangeLang", "LANG=\"C\"") << "sysroot/etc/locale.conf";
    QTest::newRow("IpSetting") << rec("nobody", "IpSetting", "10.0.0.9", "255.0.0.0") << "config/ipadd.txt";
    // A query writes nothing, so the empty path makes the test skip the file check and compare the
    // replies alone.
    QTest::newRow("IpInfo") << rec("nobody", "IpInfo") << "";
}

void TestApiSettings::commandsNeedASession()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, untouched);
    setUpFiles(QString());
    // SetSSID fails without this folder, as wifiName() shows, and a missing ssid.txt would then
    // prove nothing about the session check.
    QDir().mkpath(mpEnv->configDir() + QStringLiteral("/wifi"));
    // This file and locale.conf are not among kManagedFiles, so setUpFiles() leaves them; a
    // remainder from another test would look like a command that had been carried out.
    QFile::remove(mpEnv->path(QStringLiteral("config/wifi/ssid.txt")));
    QFile::remove(mstrSysRoot + QStringLiteral("/etc/locale.conf"));

    // A connection of the unit that never logged in, and one that logged in
    // under another name.
    ControlPeer oAnonymous;
    QCOMPARE(oAnonymous.ask(record), QByteArray("Error12\r\n"));
    // Being logged in is not enough: mpSettings has a session as "tessalosetting", and a record
    // under another name must be refused on it just the same.
    QCOMPARE(mpSettings->ask(record), QByteArray("Error12\r\n"));
    if (!untouched.isEmpty())
        QVERIFY(!QFileInfo::exists(mpEnv->path(untouched)));
}

// Returns the IDs as text in a fixed order, so that the lists can be compared directly. If the
// query fails, the error text becomes the single entry and shows up in the failed comparison,
// where an empty list would look like an empty table.
QStringList TestApiSettings::accountIds()
{
    QSqlQuery oQuery(mpEnv->database(QStringLiteral("check")));
    QStringList lstIds;
    if (!oQuery.exec(QStringLiteral("SELECT AppUserID FROM AppUserList ORDER BY AppUserID")))
        return {oQuery.lastError().text()};
    while (oQuery.next())
        lstIds << oQuery.value(0).toString();
    return lstIds;
}

void TestApiSettings::presentationModeKeepsOnlyBuiltInAccounts()
{
    // The accounts are deleted on the change from off to on, so the mode has to be off before the
    // first command.
    setUpFiles(QString());
    QSqlQuery oQuery(mpEnv->database(QStringLiteral("seed")));
    // IDs 1 to 3 are to stay. 4 is the first one past them and 9 lies further off, so the test
    // covers both the boundary and a gap.
    for (int nId : {1, 2, 3, 4, 9}) {
        oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppUserID, AppLoginName, Password) VALUES (?, ?, MD5('x'))"));
        oQuery.addBindValue(nId);
        oQuery.addBindValue(QStringLiteral("user%1").arg(nId));
        QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
    }
    // Kept in a variable because the identical record is sent again below, where the one
    // difference is that the mode is already on.
    const QByteArray baOn = rec("tessalosetting", "PrsMode", "Set", "1");
    QCOMPARE(mpSettings->ask(baOn), QByteArray("PrsMode|Set|1\r\n"));
    QCOMPARE(accountIds(), QStringList({"1", "2", "3"}));
    checkFiles(QStringLiteral("chkPresentationMode.txt=1"));

    // Already on, or switched off: nobody is deleted.
    QVERIFY(oQuery.exec(QStringLiteral("INSERT INTO AppUserList (AppUserID, AppLoginName, Password) VALUES (7, 'late', MD5('x'))")));
    QCOMPARE(mpSettings->ask(baOn), QByteArray("PrsMode|Set|Error62\r\n"));
    // Switching off and asking come before the accounts are read again, so the one comparison at
    // the end shows that ID 7 survived the repeated switch-on, the switch-off and the query.
    QCOMPARE(mpSettings->ask(rec("tessalosetting", "PrsMode", "Set", "0")), QByteArray("PrsMode|Set|1\r\n"));
    QCOMPARE(mpSettings->ask(rec("tessalosetting", "PrsMode", "get")), QByteArray("PrsMode|Get|0\r\n"));
    QCOMPARE(accountIds(), QStringList({"1", "2", "3", "7"}));
}

// The rows that expect a refusal expect "old name", the content wifiName() stores beforehand,
// which shows that the file was not touched.
void TestApiSettings::wifiName_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<bool>("folder");        // the config folder's "wifi" folder exists
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("stored");  // null: no file

    // Trimming takes the two leading blanks and the trailing blank with its CR LF; the two blanks
    // inside the name stay two.
    QTest::newRow("blanks at the ends go") << "  Room  Net \r\n" << true << QByteArray("SSID_Set_Successful")
                                           << QByteArray("Room  Net");
    // QByteArray("") is empty but not null, so an existing file of zero bytes is expected in place
    // of "old name".
    QTest::newRow("empty name") << "" << true << QByteArray("SSID_Set_Successful") << QByteArray("");
    // Each accented letter is two bytes in UTF-8. The test makes one character out of each of
    // those bytes, so a record sent in Latin-1 carries exactly the bytes expected in the file.
    QTest::newRow("non-ASCII name") << QString::fromUtf8("Salle \xc3\xa9t\xc3\xa9") << true
                                    << QByteArray("SSID_Set_Successful") << QByteArray("Salle \xc3\xa9t\xc3\xa9");
    QTest::newRow("no wifi folder") << "Room" << false << QByteArray("SSID_Set_Unsuccessful") << QByteArray();
    // A line end in the middle is refused, while the one at the end in the first row is merely
    // trimmed.
    QTest::newRow("line end inside keeps the old name") << "Room\nx=1" << true << QByteArray("SSID_Set_Unsuccessful")
                                                        << QByteArray("old name");
    // Together with the next row this fixes the limit as inclusive: 33 bytes are refused and 32
    // are stored.
    QTest::newRow("longer than 32 bytes") << QString(33, QLatin1Char('n')) << true
                                          << QByteArray("SSID_Set_Unsuccessful") << QByteArray("old name");
    QTest::newRow("32 bytes") << QString(32, QLatin1Char('n')) << true << QByteArray("SSID_Set_Successful")
                              << QByteArray(32, 'n');
}

void TestApiSettings::wifiName()
{
    QFETCH(QString, ssid);
    QFETCH(bool, folder);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, stored);

    const QString strFolder = mpEnv->configDir() + QStringLiteral("/wifi");
    // Removes what the previous row left, which also gives the "no wifi folder" row its missing
    // folder.
    QDir(strFolder).removeRecursively();
    if (folder) {
        QVERIFY(QDir().mkpath(strFolder));
        mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "old name");
    }
    // The name travels as the settings program writes it: UTF-8 bytes.
    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("SetSSID"),
                                 QString::fromLatin1(ssid.toUtf8()))),
             reply + "\r\n");
    const QString strFile = strFolder + QStringLiteral("/ssid.txt");
    // isNull() and not isEmpty(): the "empty name" row expects an empty file to exist, and
    // isEmpty() would send it into the branch for no file.
    if (stored.isNull()) {
        QVERIFY(!QFileInfo::exists(strFile));
    } else {
        QVERIFY(QFileInfo::exists(strFile));
        QCOMPARE(mpEnv->readFile(QStringLiteral("config/wifi/ssid.txt")), stored);
    }
}

// The accepted form is a single LANG="..." line; the rows below differ from it in one respect or
// another and must leave the old file as it was.
void TestApiSettings::language_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("stored");

    // Has to stay identical to the text language() writes before each command, since it stands for
    // "not changed".
    const QByteArray baOld("LANG=\"en_US.UTF-8\"\nLC_TIME=\"C\"\n");
    // The stored file is exactly the line sent: the old LC_TIME line goes and no line end is
    // added.
    QTest::newRow("whole file replaced") << "LANG=\"de_DE.UTF-8\"" << QByteArray("LANG=\"de_DE.UTF-8\"");
    QTest::newRow("at sign and dash") << "LANG=\"sr_RS.utf-8@latin\"" << QByteArray("LANG=\"sr_RS.utf-8@latin\"");
    // The first line alone would be accepted, so this shows that the whole text is judged and that
    // nothing is stored in part.
    QTest::newRow("second line") << "LANG=\"de_DE.UTF-8\"\nLD_PRELOAD=/tmp/x" << baOld;
    QTest::newRow("shell text") << "LANG=\"$(reboot)\"" << baOld;
    // Without brackets around it, the dollar sign by itself has to be enough for a refusal.
    QTest::newRow("dollar") << "LANG=\"de$DE\"" << baOld;
    QTest::newRow("no quotes") << "LANG=de_DE.UTF-8" << baOld;
    QTest::newRow("blank inside") << "LANG=\"de DE\"" << baOld;
    QTest::newRow("other variable") << "LC_ALL=\"C\"" << baOld;
    QTest::newRow("empty") << "" << baOld;
}

// ChangeLang sends no reply whether it is accepted or refused, so the locale file is the only
// evidence of the outcome.
void TestApiSettings::language()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, stored);

    const QString strFile = mstrSysRoot + QStringLiteral("/etc/locale.conf");
    QFile oFile(strFile);
    QVERIFY(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oFile.write("LANG=\"en_US.UTF-8\"\nLC_TIME=\"C\"\n");
    // Closing flushes QFile's buffer; the server has to find the complete old text before the
    // command arrives.
    oFile.close();

    // No reply in any case.
    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("ChangeLang"), line)), QByteArray());
    // Opened anew by its path, so the test sees the current file even if the server put a new one
    // in the place of the old.
    QVERIFY(oFile.open(QIODevice::ReadOnly));
    QCOMPARE(oFile.readAll(), stored);
}

// The guiless main creates a QCoreApplication, which provides the event handling the sockets and
// the server process use without needing a display.
QTEST_GUILESS_MAIN(TestApiSettings)
#include "tst_apisettings.moc"
