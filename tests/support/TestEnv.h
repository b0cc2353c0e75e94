#ifndef TESTENV_H
#define TESTENV_H

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// One scratch room unit for a test: a data folder used as TESSALO_HOME (set for
// this process and for every program it starts), a unit.ini that points at the
// servers scripts/services.sh runs, and optionally a scratch database, an own
// X server and programs from build/bin. Everything is removed or stopped when
// the object goes away.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();

    QString home() const;                          // the scratch TESSALO_HOME
    QString configDir() const;                     // home() + "/config"
    QString path(const QString &strRelative) const; // home() + "/" + relative

    // Config-folder files.
    void writeConfigFile(const QString &strName, const QByteArray &baContent = QByteArray());
    void removeConfigFile(const QString &strName);
    QByteArray readFile(const QString &strRelative) const;

    // unit.ini of the scratch home.
    bool servicesUp() const;                       // services.sh wrote a unit.ini we could copy
    QString iniValue(const QString &strKey) const;
    void setIniValue(const QString &strKey, const QString &strValue);

    // A database of its own (ksb_t...), loaded from db/ksb.sql, named in
    // unit.ini as [database]/name; dropped at the end. Returns the name or "".
    QString createScratchDatabase();
    // A connection to the database unit.ini names (open, or invalid on failure).
    QSqlDatabase database(const QString &strConnection = QStringLiteral("testenv"));
    // An account of the unit in that database: an AppUserList row with the
    // MD5 of the password and, for a group above 0, its AppUserGroups row
    // (4 staff, 9 participant), as the administrator enters them.
    bool addAccount(const QString &strUser, const QString &strPassword, int nGroup);
    // The room login the display program records when it admits a user
    // (UserLoggedIn, not yet confirmed, now): the room unit's own client
    // lists only members that have one.
    bool addLogin(const QString &strUser, const QString &strLocation = QStringLiteral("127.0.0.1"));

    // The LDAP root account of the test directory server.
    static QString ldapRootDn();
    static QString ldapRootPassword();

    // Starts an Xvfb of its own on a free display; returns ":N" or "" on failure.
    // lstMoreArgs go on its command line (a second screen, an extension off).
    QString startXvfb(const QString &strScreen = QStringLiteral("1920x1080x24"),
                      const QStringList &lstMoreArgs = QStringList());
    // A further Xvfb beside the test's own, which the caller ends: the
    // running server with *pstrDisplay set to ":N", or null when none came up.
    static QProcess *startOwnXvfb(const QString &strScreen, const QStringList &lstMoreArgs, QString *pstrDisplay);
    QString display() const;
    // Starts Xorg with the dummy driver and Xinerama instead: two screens side
    // by side, the first 1920x1080, the second of strSecond ("1920x1080" or
    // "1280x1024") to its right. Returns ":N", or "" when no such server
    // could be started; dualHeadUnavailable() then says why.
    QString startDualHead(const QString &strSecond = QStringLiteral("1920x1080"));
    QString dualHeadUnavailable() const { return mstrDualHeadError; }

    // Starts build/bin/<name> with TESSALO_HOME (and DISPLAY when an X server
    // was started); the process is killed at the end. extraEnv is "KEY=value".
    // Its output goes to strOutputFile when one is named, else to ours.
    QProcess *startProgram(const QString &strName, const QStringList &lstArgs = QStringList(),
                           const QStringList &lstExtraEnv = QStringList(), const QString &strOutputFile = QString());
    QProcessEnvironment environment() const;

    static QString binDir();
    static QString sourceDir();
    static QString varDir();                       // $TESSALO_VAR or <source>/var

    // Waits until a started program has ended, with the event loop running
    // (a client of the test keeps answering its servers meanwhile). When it
    // is still running after nTimeoutMs it is killed and a warning names
    // strWhat (its program and arguments when empty); returns whether it
    // ended by itself.
    static bool waitEnded(QProcess &oProcess, int nTimeoutMs, const QString &strWhat = QString());
    // waitEnded, and whether it ended with status 0.
    static bool waitSucceeded(QProcess &oProcess, int nTimeoutMs, const QString &strWhat = QString());

    // Polls until something accepts TCP connections on 127.0.0.1:nPort.
    static bool waitForPort(quint16 nPort, int nTimeoutMs = 10000);
    // Connects, writes baData, collects what arrives until nothing more comes
    // for nQuietMs (or nTimeoutMs in all), and returns it.
    static QByteArray exchange(quint16 nPort, const QByteArray &baData,
                               int nTimeoutMs = 3000, int nQuietMs = 300,
                               const QString &strHost = QStringLiteral("127.0.0.1"));

    // Runs ejabberdctl on the XMPP server of scripts/services.sh (bounded
    // wait); returns what it printed.
    static QString ejabberdctl(const QStringList &lstArgs);

    // Writes an executable shell script (for stand-ins of outside programs that
    // record their arguments).
    QString writeScript(const QString &strRelative, const QByteArray &baBody);

private:
    QTemporaryDir mcDir;
    QString mstrScratchDb;
    QString mstrDisplay;
    QProcess *mpXvfb = nullptr;   // the X server of either kind
    QString mstrDualHeadError;
    bool waitForDisplayNumber(int nTimeoutMs);
    static QString readDisplayNumber(QProcess *pServer, int nTimeoutMs);
    QList<QProcess *> mlstPrograms;
    QByteArray mbaOldHome;
};

#endif
