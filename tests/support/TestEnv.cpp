/*
 * Gives a test a scratch home directory with its own configuration, database, X server and child
 * programs, and takes them down again at the end. The constructor copies unit.ini into the scratch
 * directory and points TESSALO_HOME there; the rest of the class reads and changes that copy, so
 * it is the state shared by the database calls and the programs under test. Child processes get
 * their surroundings from environment(), which adds the display once an X server runs. Whatever a
 * program should find in unit.ini or as DISPLAY must therefore be set before startProgram. The
 * static helpers wait for processes and ports and exchange bytes with servers without needing a
 * scratch home.
 */
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A program or X server a test starts dies with the test even when the test
// itself is killed or aborts (a time-out of its own, a crash): left over, it
// would still hold its port or display for the tests that come after.
class TestChildProcess : public QProcess
{
protected:
    // QProcess calls this in the child between fork and exec, and the death signal set here
    // outlasts the exec. Linux ties it to the thread that forked, so a child started from a worker
    // thread dies when that thread ends.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

} // namespace

// TESSALO_HOME is changed for the whole test process, and each object saves the value it found.
// Objects that overlap must therefore be destroyed in reverse order of creation, or the wrong home
// is put back.
TestEnv::TestEnv()
    : mcDir(QDir::tempPath() + QStringLiteral("/tessalo-test-XXXXXX"))
{
    QDir().mkpath(configDir());
    QDir().mkpath(path(QStringLiteral("Tessalolog")));
    const QString strIni = varDir() + QStringLiteral("/unit/config/unit.ini");
    if (QFileInfo::exists(strIni)) {
        // The test works on a copy, so that setIniValue changes this scratch home alone and leaves
        // the file under varDir() as it is for other tests.
        QFile::copy(strIni, configDir() + QStringLiteral("/unit.ini"));
        // QFile::copy carries the permissions of the source over. Owner write is needed for
        // setIniValue to work on a copy of a read-only file, and the others are shut out because
        // the file holds the database password.
        QFile::setPermissions(configDir() + QStringLiteral("/unit.ini"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // An unset variable gives a null array, a variable set to nothing an empty one. The destructor
    // relies on the difference to decide between unsetting the variable and putting a value back.
    mbaOldHome = qgetenv("TESSALO_HOME");
    qputenv("TESSALO_HOME", home().toLocal8Bit());
    // The client ends its outside programs with "killall -9 <name>", which
    // would reach every other test's viewer, relay and presentation server on
    // the machine; a test that wants to see those calls sets its own program.
    setIniValue(QStringLiteral("programs/killall"),
                writeScript(QStringLiteral("bin/killall.default"),
                            "echo \"$@\" >> \"$TESSALO_HOME/killall.default.rec\"\n"));
    // A client that logs in starts the file relay on the fixed port 9954;
    // unless a test asks for the real relay, a stand-in that ends at once
    // keeps tests that run side by side from meeting each other's relay.
    if (servicesUp()) {
        setIniValue(QStringLiteral("programs/Stream"), writeScript(QStringLiteral("bin/Stream"), "exit 0\n"));
        // Tests admit many new visitors from one address within a minute; the
        // tests of the limit itself set it again.
        setIniValue(QStringLiteral("admission/new_visitors_per_minute"), QStringLiteral("100000"));
        setIniValue(QStringLiteral("admission/new_visitors_per_minute_total"), QStringLiteral("100000"));
    }
}

// The programs go first, so that they no longer use the scratch database or the display when these
// are taken away. The drop still reads its connection settings from unit.ini, which works because
// mcDir is destroyed only after this body has run.
TestEnv::~TestEnv()
{
    for (QProcess *pProcess : qAsConst(mlstPrograms)) {
        if (pProcess->state() != QProcess::NotRunning) {
            // A program gets 3 seconds to end on SIGTERM and is then killed, so one that hangs
            // holds up the end of the test by about 6 seconds at most.
            pProcess->terminate();
            if (!pProcess->waitForFinished(3000)) {
                pProcess->kill();
                pProcess->waitForFinished(3000);
            }
        }
        delete pProcess;
    }
    if (!mstrScratchDb.isEmpty()) {
        {
            // The inner block destroys the handle and the query before removeDatabase; Qt warns
            // and leaves queries unusable when a connection is removed while a handle to it still
            // exists.
            QSqlDatabase oDb = database(QStringLiteral("testenv-drop"));
            // The connection's default database is the one being dropped, which MySQL allows. When
            // the server cannot be reached the drop is left out and the rest of the cleanup goes
            // on.
            if (oDb.isOpen())
                QSqlQuery(oDb).exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(mstrScratchDb));
            oDb.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("testenv-drop"));
    }
    if (mpXvfb) {
        // Xorg takes a few seconds to shut its screens down.
        mpXvfb->terminate();
        if (!mpXvfb->waitForFinished(15000))
            mpXvfb->kill();
        // After a normal end this returns at once; it matters after kill(), where the process must
        // be reaped before its object is deleted.
        mpXvfb->waitForFinished(3000);
        delete mpXvfb;
    }
    if (mbaOldHome.isNull())
        qunsetenv("TESSALO_HOME");
    else
        qputenv("TESSALO_HOME", mbaOldHome);
}

QString TestEnv::home() const { return mcDir.path(); }
QString TestEnv::configDir() const { return home() + QStringLiteral("/config"); }
QString TestEnv::path(const QString &strRelative) const { return home() + QLatin1Char('/') + strRelative; }

// strName may contain subdirectories, which are created as needed. Earlier content is replaced,
// and the file is closed on return, so a program started next reads it whole. A file that cannot
// be opened is passed over silently.
void TestEnv::writeConfigFile(const QString &strName, const QByteArray &baContent)
{
    const QString strPath = configDir() + QLatin1Char('/') + strName;
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    if (oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        oFile.write(baContent);
}

void TestEnv::removeConfigFile(const QString &strName)
{
    QFile::remove(configDir() + QLatin1Char('/') + strName);
}

// A missing or unreadable file gives the same empty result as an empty one; a test that must tell
// them apart has to check for the file itself.
QByteArray TestEnv::readFile(const QString &strRelative) const
{
    QFile oFile(path(strRelative));
    if (!oFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return oFile.readAll();
}

bool TestEnv::servicesUp() const
{
    return QFileInfo::exists(configDir() + QStringLiteral("/unit.ini"));
}

// The part of the key before the slash is the section: "database/port" is port under [database]. A
// missing key gives an empty string, which database() turns into port 0.
QString TestEnv::iniValue(const QString &strKey) const
{
    QSettings oSettings(configDir() + QStringLiteral("/unit.ini"), QSettings::IniFormat);
    return oSettings.value(strKey).toString();
}

void TestEnv::setIniValue(const QString &strKey, const QString &strValue)
{
    QSettings oSettings(configDir() + QStringLiteral("/unit.ini"), QSettings::IniFormat);
    oSettings.setValue(strKey, strValue);
    // Written out at once, so that a program started right after this call finds the new value in
    // the file.
    oSettings.sync();
}

// Opens the named connection with what unit.ini says now, or hands back the one that is already
// open. New settings do not move an open connection: it stays on its old database until it is
// closed, which is why createScratchDatabase closes "testenv". On failure the handle comes back
// closed, so callers test isOpen() or the result of their query.
QSqlDatabase TestEnv::database(const QString &strConnection)
{
    // The false keeps Qt from opening the connection by itself with the old settings before the
    // new ones are filled in below.
    QSqlDatabase oDb = QSqlDatabase::contains(strConnection)
        ? QSqlDatabase::database(strConnection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), strConnection);
    oDb.setHostName(iniValue(QStringLiteral("database/host")));
    oDb.setPort(iniValue(QStringLiteral("database/port")).toInt());
    oDb.setDatabaseName(iniValue(QStringLiteral("database/name")));
    oDb.setUserName(iniValue(QStringLiteral("database/user")));
    oDb.setPassword(iniValue(QStringLiteral("database/password")));
    if (!oDb.isOpen() && !oDb.open())
        qWarning("TestEnv: database %s: %s", qPrintable(oDb.databaseName()),
                 qPrintable(oDb.lastError().text()));
    return oDb;
}

// Takes the plain password and lets the server hash it. An nGroup of 0 or less means an account
// without a group. The two inserts are separate: when the group row fails, the result is false but
// the account row stays.
bool TestEnv::addAccount(const QString &strUser, const QString &strPassword, int nGroup)
{
    QSqlDatabase oDb = database();
    QSqlQuery oQuery(oDb);
    oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password, Active, ModifyDate) "
                                  "VALUES (?, md5(?), 'Y', now())"));
    oQuery.addBindValue(strUser);
    oQuery.addBindValue(strPassword);
    if (!oQuery.exec()) {
        qWarning("TestEnv: account %s: %s", qPrintable(strUser), qPrintable(oQuery.lastError().text()));
        return false;
    }
    if (nGroup <= 0)
        return true;
    // The group row refers to the account by the key the server has just generated, so it has to
    // come from the query that did the insert.
    const QVariant vId = oQuery.lastInsertId();
    QSqlQuery oGroup(oDb);
    oGroup.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, ?)"));
    oGroup.addBindValue(vId);
    oGroup.addBindValue(nGroup);
    if (!oGroup.exec()) {
        qWarning("TestEnv: group of %s: %s", qPrintable(strUser), qPrintable(oGroup.lastError().text()));
        return false;
    }
    return true;
}

// Writes a login row with Success 0, stamped with the database server's clock and not the test's.
bool TestEnv::addLogin(const QString &strUser, const QString &strLocation)
{
    QSqlQuery oQuery(database());
    oQuery.prepare(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, ProcessDateTime, Success) "
                                  "VALUES (?, ?, now(), 0)"));
    oQuery.addBindValue(strUser);
    oQuery.addBindValue(strLocation);
    if (!oQuery.exec()) {
        qWarning("TestEnv: room login of %s: %s", qPrintable(strUser), qPrintable(oQuery.lastError().text()));
        return false;
    }
    return true;
}

// Creates an empty database, loads db/ksb.sql into it and makes it the unit's database in
// unit.ini. Returns its name, or an empty string when it could not be created. A schema statement
// that fails is only logged and the name is still returned, so the warnings are the place to look
// when a table is absent. Programs meant to use the new database must be started afterwards.
QString TestEnv::createScratchDatabase()
{
    if (!servicesUp())
        return QString();
    // Process 4321 drawing 77 gets ksb_t4321_77. The process id keeps tests running side by side
    // apart; the random part keeps a reused id from meeting a database left by a killed test.
    const QString strName = QStringLiteral("ksb_t%1_%2")
                                .arg(::getpid())
                                .arg(QRandomGenerator::global()->bounded(1000000));
    QFile oSchema(sourceDir() + QStringLiteral("/db/ksb.sql"));
    if (!oSchema.open(QIODevice::ReadOnly))
        return QString();
    const QString strSchema = QString::fromUtf8(oSchema.readAll());
    {
        // This connects to the database unit.ini names so far, since the new one does not exist
        // yet; the USE below then moves the connection over.
        QSqlDatabase oDb = database(QStringLiteral("testenv-create"));
        if (!oDb.isOpen())
            return QString();
        QSqlQuery oQuery(oDb);
        if (!oQuery.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(strName))) {
            qWarning("TestEnv: %s", qPrintable(oQuery.lastError().text()));
            return QString();
        }
        oQuery.exec(QStringLiteral("USE `%1`").arg(strName));
        // The schema holds plain statements separated by ";" at line ends.
        QString strStatement;
        const QStringList lstLines = strSchema.split(QLatin1Char('\n'));
        // Lines are gathered until one ends in ";" and then run as one statement: "CREATE TABLE a
        // (", "id INT" and ");" go to the server together at the third line. A ";" followed by
        // other text on its line does not end a statement, and text after the last closing ";" is
        // not run.
        for (const QString &strLine : lstLines) {
            const QString strTrim = strLine.trimmed();
            if (strTrim.startsWith(QStringLiteral("--")) || strTrim.isEmpty())
                continue;
            strStatement += strLine + QLatin1Char('\n');
            if (strTrim.endsWith(QLatin1Char(';'))) {
                if (!oQuery.exec(strStatement))
                    qWarning("TestEnv: schema: %s", qPrintable(oQuery.lastError().text()));
                strStatement.clear();
            }
        }
        oDb.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("testenv-create"));
    // Noting the name is what makes the destructor drop the database.
    mstrScratchDb = strName;
    setIniValue(QStringLiteral("database/name"), strName);
    // A connection opened earlier still points at the former database. Once closed, it is reopened
    // by the next database() call with the new name.
    if (QSqlDatabase::contains(QStringLiteral("testenv"))) {
        QSqlDatabase::database(QStringLiteral("testenv"), false).close();
    }
    return strName;
}

QString TestEnv::ldapRootDn()
{
    return QStringLiteral("cn=admin,dc=ksb,dc=test");
}

QString TestEnv::ldapRootPassword()
{
    QFile oFile(varDir() + QStringLiteral("/services/ldap.secret"));
    if (!oFile.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(oFile.readAll()).trimmed();
}

// There is one display for each TestEnv, shared with startDualHead: once a server is held, later
// calls return its display and ignore their arguments.
QString TestEnv::startXvfb(const QString &strScreen, const QStringList &lstMoreArgs)
{
    if (mpXvfb)
        return mstrDisplay;
    mpXvfb = startOwnXvfb(strScreen, lstMoreArgs, &mstrDisplay);
    return mpXvfb ? mstrDisplay : QString();
}

// The caller owns the returned server and has to stop and delete it; the destructor ends only the
// one kept in mpXvfb. On failure the process is already gone, the result is null and *pstrDisplay
// is left untouched.
QProcess *TestEnv::startOwnXvfb(const QString &strScreen, const QStringList &lstMoreArgs, QString *pstrDisplay)
{
    // -displayfd 1: the server picks a free display and writes its number on
    // our end of its stdout.
    QProcess *pServer = new TestChildProcess;
    // Stdout carries the display number alone; server messages on stderr mixed into it would spoil
    // the parsing in readDisplayNumber.
    pServer->setProcessChannelMode(QProcess::SeparateChannels);
    pServer->start(QStringLiteral("Xvfb"),
                   QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), strScreen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-noreset")}
                       + lstMoreArgs);
    // Xvfb compiles its keymap with xkbcomp before it names the display: a
    // second here, many more while every core of the machine is building.
    const QString strDisplay = pServer->waitForStarted(5000) ? readDisplayNumber(pServer, 30000) : QString();
    if (strDisplay.isEmpty()) {
        pServer->kill();
        pServer->waitForFinished(3000);
        delete pServer;
        return nullptr;
    }
    *pstrDisplay = strDisplay;
    return pServer;
}

bool TestEnv::waitForDisplayNumber(int nTimeoutMs)
{
    mstrDisplay = readDisplayNumber(mpXvfb, nTimeoutMs);
    return !mstrDisplay.isEmpty();
}

// The ":N" a server started with -displayfd 1 writes once it serves.
QString TestEnv::readDisplayNumber(QProcess *pServer, int nTimeoutMs)
{
    QByteArray baOut;
    QElapsedTimer oTimer;
    oTimer.start();
    // The number may arrive in pieces: "1" and then "2\n" must give ":12", not ":1", so only the
    // line end completes it. A server that dies ends the wait early. waitForReadyRead needs no
    // event loop, which lets a display be started before the application object exists.
    while (!baOut.contains('\n') && oTimer.elapsed() < nTimeoutMs && pServer->state() == QProcess::Running) {
        pServer->waitForReadyRead(200);
        baOut += pServer->readAllStandardOutput();
    }
    if (!baOut.contains('\n'))
        return QString();
    return QLatin1Char(':') + QString::fromLatin1(baOut.trimmed());
}

// The first screen is 1920x1080 and strSecond sizes the one to its right. An empty result comes
// with its reason in mstrDualHeadError, so that a test can skip instead of failing on a machine
// that lacks Xorg or its dummy driver.
QString TestEnv::startDualHead(const QString &strSecond)
{
    if (mpXvfb)
        return mstrDisplay;
    // X modelines: pixel clock in MHz, then the horizontal and the vertical timings. The clock
    // divided by both totals gives the refresh rate: 148.50 MHz / (2200 x 1125) = 60 Hz. A new
    // size needs its own line here.
    static const QMap<QString, QString> s_mapModes = {
        {QStringLiteral("1920x1080"),
         QStringLiteral("148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync")},
        {QStringLiteral("1280x1024"),
         QStringLiteral("108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync")}};
    if (!s_mapModes.contains(strSecond)) {
        mstrDualHeadError = QStringLiteral("no mode line for a second screen of ") + strSecond;
        return QString();
    }
    const QString strXorg = QStandardPaths::findExecutable(QStringLiteral("Xorg"));
    if (strXorg.isEmpty()) {
        mstrDualHeadError = QStringLiteral("Xorg is not installed (package xserver-xorg-core)");
        return QString();
    }
    bool bDummy = false;
    for (const char *pszDir : {"/usr/lib/xorg/modules/drivers", "/usr/lib64/xorg/modules/drivers"})
        bDummy = bDummy || QFileInfo::exists(QLatin1String(pszDir) + QStringLiteral("/dummy_drv.so"));
    if (!bDummy) {
        mstrDualHeadError = QStringLiteral("Xorg's dummy driver is missing (package xserver-xorg-video-dummy)");
        return QString();
    }
    // Two dummy heads joined by Xinerama: Qt sees two screens side by side
    // (Xvfb's own two screens are separate X screens, both at 0,0).
    QString strConf = QStringLiteral(
        "Section \"ServerFlags\"\n"
        "  Option \"AutoAddDevices\" \"false\"\n  Option \"AutoEnableDevices\" \"false\"\n"
        "  Option \"DontVTSwitch\" \"true\"\n  Option \"AllowMouseOpenFail\" \"true\"\n"
        "  Option \"Xinerama\" \"on\"\nEndSection\n");
    strConf += QStringLiteral("Section \"Monitor\"\n  Identifier \"mon0\"\n  HorizSync 5.0-1000.0\n"
                              "  VertRefresh 5.0-200.0\n");
    for (auto it = s_mapModes.cbegin(); it != s_mapModes.cend(); ++it)
        strConf += QStringLiteral("  Modeline \"%1\" %2\n").arg(it.key(), it.value());
    strConf += QStringLiteral("EndSection\n");
    const QStringList lstSizes{QStringLiteral("1920x1080"), strSecond};
    for (int i = 0; i < 2; ++i) {
        const QStringList lstWH = lstSizes.at(i).split(QLatin1Char('x'));
        // The first arg() puts the screen number in for each %1, and the second fills %2 to %4 in
        // one go. For a second screen of 1280x1024 this gives dummy1, screen1, Modes "1280x1024"
        // and Virtual 1280 1024, which keeps each head at exactly its mode's size.
        strConf += QStringLiteral("Section \"Device\"\n  Identifier \"dummy%1\"\n  Driver \"dummy\"\n"
                                  "  VideoRam 65536\nEndSection\n"
                                  "Section \"Screen\"\n  Identifier \"screen%1\"\n  Device \"dummy%1\"\n"
                                  "  Monitor \"mon0\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
                                  "    Depth 24\n    Modes \"%2\"\n    Virtual %3 %4\n  EndSubSection\n"
                                  "EndSection\n")
                       .arg(i)
                       .arg(lstSizes.at(i), lstWH.at(0), lstWH.at(1));
    }
    // RightOf starts the second screen at x = 1920, so with 1280x1024 the joined desktop is 3200
    // pixels wide.
    strConf += QStringLiteral("Section \"ServerLayout\"\n  Identifier \"dual\"\n  Screen 0 \"screen0\" 0 0\n"
                              "  Screen 1 \"screen1\" RightOf \"screen0\"\nEndSection\n");
    const QString strConfFile = path(QStringLiteral("xorg-dual.conf"));
    QFile oConf(strConfFile);
    if (!oConf.open(QIODevice::WriteOnly) || oConf.write(strConf.toUtf8()) < 0) {
        mstrDualHeadError = QStringLiteral("cannot write ") + strConfFile;
        return QString();
    }
    // Closing flushes the buffered text; Xorg must find the complete file when it starts.
    oConf.close();
    mpXvfb = new QProcess;
    mpXvfb->setProcessChannelMode(QProcess::SeparateChannels);
    mpXvfb->setStandardErrorFile(path(QStringLiteral("xorg.err")));
    mpXvfb->start(strXorg, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-config"), strConfFile,
                            QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-logfile"), path(QStringLiteral("xorg.log")),
                            QStringLiteral("-novtswitch"), QStringLiteral("-sharevts")});
    // On a busy machine Xorg needs several seconds before it takes clients.
    if (!mpXvfb->waitForStarted(5000) || !waitForDisplayNumber(60000)) {
        mstrDualHeadError = QStringLiteral("Xorg did not start; see ") + path(QStringLiteral("xorg.log"));
        return QString();
    }
    return mstrDisplay;
}

QString TestEnv::display() const { return mstrDisplay; }

// Without a server started here, DISPLAY and QT_QPA_PLATFORM are passed on as the test process has
// them.
QProcessEnvironment TestEnv::environment() const
{
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("TESSALO_HOME"), home());
    if (!mstrDisplay.isEmpty()) {
        oEnv.insert(QStringLiteral("DISPLAY"), mstrDisplay);
        oEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    return oEnv;
}

// TestEnv keeps ownership and deletes the process in its destructor, so callers may stop it but
// must not delete it. A failed start is not reported; the caller sees it in the state of the
// returned process.
QProcess *TestEnv::startProgram(const QString &strName, const QStringList &lstArgs,
                                const QStringList &lstExtraEnv, const QString &strOutputFile)
{
    QProcessEnvironment oEnv = environment();
    for (const QString &strPair : lstExtraEnv) {
        const int n = strPair.indexOf(QLatin1Char('='));
        // Only the first "=" splits the pair, so "A=b=c" sets A to "b=c"; an entry without a name
        // or without "=" is ignored. These come after environment() and can override its values,
        // DISPLAY included.
        if (n > 0)
            oEnv.insert(strPair.left(n), strPair.mid(n + 1));
    }
    QProcess *pProcess = new TestChildProcess;
    pProcess->setProcessEnvironment(oEnv);
    pProcess->setWorkingDirectory(home());
    if (strOutputFile.isEmpty()) {
        pProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        // With a file given, both output streams go into it in the order written, and an earlier
        // file of that name is emptied.
        pProcess->setProcessChannelMode(QProcess::MergedChannels);
        pProcess->setStandardOutputFile(strOutputFile);
    }
    pProcess->start(binDir() + QLatin1Char('/') + strName, lstArgs);
    pProcess->waitForStarted(5000);
    mlstPrograms.append(pProcess);
    return pProcess;
}

// The fallback is relative to the test program and needs an application object; before one exists,
// TESSALO_BIN_DIR has to be set.
QString TestEnv::binDir()
{
    const QByteArray ba = qgetenv("TESSALO_BIN_DIR");
    return ba.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")
                        : QString::fromLocal8Bit(ba);
}

QString TestEnv::sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("TESSALO_SOURCE_DIR"));
}

QString TestEnv::varDir()
{
    const QByteArray ba = qgetenv("TESSALO_VAR");
    return ba.isEmpty() ? sourceDir() + QStringLiteral("/var") : QString::fromLocal8Bit(ba);
}

// Runs the event loop while waiting, so a server living in the test process can still answer the
// program being waited for. True means only that the process has ended, not that it succeeded; on
// a time-out it is killed and the result is false.
bool TestEnv::waitEnded(QProcess &oProcess, int nTimeoutMs, const QString &strWhat)
{
    if (QTest::qWaitFor([&oProcess]() { return oProcess.state() == QProcess::NotRunning; }, nTimeoutMs))
        return true;
    qWarning().noquote() << "gave up waiting for"
                         << (strWhat.isEmpty() ? oProcess.program() + QLatin1Char(' ') + oProcess.arguments().join(QLatin1Char(' '))
                                               : strWhat)
                         << "to end after" << nTimeoutMs / 1000 << "s";
    oProcess.kill();
    // The killed process is waited for as well, so that the caller can destroy its QProcess
    // without finding it still running.
    static_cast<void>(QTest::qWaitFor([&oProcess]() { return oProcess.state() == QProcess::NotRunning; }, 10000));
    return false;
}

bool TestEnv::waitSucceeded(QProcess &oProcess, int nTimeoutMs, const QString &strWhat)
{
    // The exit code means something only after a normal exit, so a crash is ruled out before the
    // code is looked at.
    return waitEnded(oProcess, nTimeoutMs, strWhat) && oProcess.exitStatus() == QProcess::NormalExit
        && oProcess.exitCode() == 0;
}

// Each try is a real connection that the server gets to see, which matters to tests that count
// connections.
bool TestEnv::waitForPort(quint16 nPort, int nTimeoutMs)
{
    QElapsedTimer oTimer;
    oTimer.start();
    while (oTimer.elapsed() < nTimeoutMs) {
        QTcpSocket oSocket;
        oSocket.connectToHost(QStringLiteral("127.0.0.1"), nPort);
        if (oSocket.waitForConnected(500)) {
            oSocket.disconnectFromHost();
            return true;
        }
        // A refused connection fails at once, so without this pause the loop would spin. It also
        // runs the event loop, giving a server in the test process the chance to start listening.
        QTest::qWait(100);
    }
    return false;
}

// Sends baData and collects the reply until the peer closes, falls silent for nQuietMs, or the
// time is up. The socket waits block without running the event loop, so the server must not depend
// on the calling thread's loop to answer.
QByteArray TestEnv::exchange(quint16 nPort, const QByteArray &baData, int nTimeoutMs, int nQuietMs,
                             const QString &strHost)
{
    QTcpSocket oSocket;
    oSocket.connectToHost(strHost, nPort);
    if (!oSocket.waitForConnected(nTimeoutMs))
        return QByteArray();
    oSocket.write(baData);
    oSocket.waitForBytesWritten(nTimeoutMs);
    QByteArray baReply;
    QElapsedTimer oTimer;
    oTimer.start();
    while (oTimer.elapsed() < nTimeoutMs) {
        // The first bytes may take all the time that is left: with a limit of 5000 ms and 1200
        // gone, the wait is 3800. Once something has come, a gap of nQuietMs counts as the end of
        // the reply.
        if (!oSocket.waitForReadyRead(baReply.isEmpty() ? nTimeoutMs - int(oTimer.elapsed()) : nQuietMs))
            break;
        baReply += oSocket.readAll();
    }
    return baReply;
}

// Talks to the ejabberd whose files lie under varDir(), not to one installed on the system. Only
// standard output is returned; after a time-out that is whatever was printed by then.
QString TestEnv::ejabberdctl(const QStringList &lstArgs)
{
    const QString strEj = varDir() + QStringLiteral("/services/ejabberd");
    QProcess oCtl;
    oCtl.start(QStringLiteral("ejabberdctl"),
               QStringList({QStringLiteral("--config-dir"), strEj + QStringLiteral("/etc"), QStringLiteral("--logs"),
                            strEj + QStringLiteral("/log"), QStringLiteral("--spool"), strEj + QStringLiteral("/db")})
                   + lstArgs);
    waitEnded(oCtl, 120000, QStringLiteral("ejabberdctl ") + lstArgs.join(QLatin1Char(' ')));
    return QString::fromUtf8(oCtl.readAllStandardOutput());
}

// The interpreter line is added here, so baBody holds just the commands. The path is returned even
// when the file could not be written, which lets the result go straight into setIniValue.
QString TestEnv::writeScript(const QString &strRelative, const QByteArray &baBody)
{
    const QString strPath = path(strRelative);
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    if (oFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        oFile.write("#!/bin/sh\n");
        oFile.write(baBody);
        // Closed before anyone runs it: Linux refuses to execute a file that is still open for
        // writing.
        oFile.close();
        oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return strPath;
}
