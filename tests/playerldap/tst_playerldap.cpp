// Staff and participant accounts from a directory server, against real slapd
// servers: the shared one of scripts/services.sh for the OU based accounts and
// the failures, and one of the test's own with the memberof overlay for the
// group based accounts (the shared server keeps no memberOf attribute).
// Every run adds its entries under a sub-OU of its own and removes it.
#include "TestEnv.h"
#include "cdirectoryaccounts.h"
#include "crandromcode.h"
#include "cxmppaccounts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppRosterManager.h>

#include <atomic>

namespace {

// In milliseconds; init() writes it to ldap/timeout_ms. The hang limit below builds on it: 1500 +
// 6000 = 7500 ms.
const int snTestTimeoutMs = 1500;
// Far above the lookup's own limit: only a hang gets near it.
const int snHangMs = snTestTimeoutMs + 6000;

// One value for the whole process, made of the process id and a random number in base 36. It holds
// just letters and digits, so it can go into DNs, LDIF, filters and SQL values without escaping.
QString runId()
{
    // The static keeps the first result. A new random part per call would make user() and
    // passwordOf() disagree with the entries already added.
    static const QString s = QStringLiteral("pl%1x%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->bounded(1u << 30), 0, 36);
    return s;
}

// Gives for example staff_pl123x4f for the base "staff". The underscore matters to the backslash
// row of accountsByOU_data(), which spells it as \5f.
QString user(const char *pszBase)
{
    return QLatin1String(pszBase) + QLatin1Char('_') + runId();
}

// Derived from the base name, so a test can work out the right password of an account again, or
// take that of another base as a wrong one.
QString passwordOf(const char *pszBase)
{
    return QLatin1String(pszBase) + QStringLiteral("-pw-") + runId();
}

// Entries under OU=<run>,DC=ksb,DC=test of one server, added and removed as
// its root DN with the OpenLDAP tools.
class DirectoryFixture
{
public:
    // Stores the root password in a file for the tools' -y option. The hash of the URL in the file
    // name keeps two fixtures with the same scratch directory apart, here the shared server's and
    // the own server's.
    DirectoryFixture(const QString &strUrl, const QString &strRootDn, const QString &strRootPassword,
                     const QString &strScratch)
        : mstrUrl(strUrl)
        , mstrRootDn(strRootDn)
        , mstrPasswordFile(strScratch + QStringLiteral("/ldap-root-") + QString::number(qHash(strUrl)))
    {
        // -y keeps the root password off the command lines.
        QFile oFile(mstrPasswordFile);
        if (oFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Access is narrowed to the owner before the password goes in, so the file never holds
            // it with wider rights.
            oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // No line end is written: -y takes the complete file content as the password, and a
            // newline would become part of it.
            oFile.write(strRootPassword.toUtf8());
        }
    }
    ~DirectoryFixture()
    {
        // Deletes the run's OU with everything below it (-r). The password file has to outlive
        // this call, as ldapdelete reads it to bind.
        if (mbAdded)
            run(QStringLiteral("ldapdelete"), {QStringLiteral("-r"), runDn()}, QByteArray());
        QFile::remove(mstrPasswordFile);
    }

    // The top of the run's entries. It depends on runId() alone, so the same DN is used on both
    // servers, and the tests can build member and parent DNs without a fixture object.
    static QString runDn() { return QStringLiteral("OU=%1,DC=ksb,DC=test").arg(runId()); }

    bool add(const QByteArray &baLdif)
    {
        // Set before the tool runs: ldapadd can fail partway with some entries already stored, and
        // the destructor must then still clean up.
        mbAdded = true;
        return run(QStringLiteral("ldapadd"), {}, baLdif);
    }

    // The standard error text of the last tool run, or a note that the tool did not start or
    // finish in time. It is set after a successful run too, so the result of add() decides, not
    // this text.
    QString error() const { return mstrError; }

private:
    // Runs one OpenLDAP tool to its end and blocks meanwhile, for at most 5 s to start and 15 s to
    // finish. True means a normal exit with code 0.
    bool run(const QString &strTool, QStringList lstArgs, const QByteArray &baInput)
    {
        // The bind options go in front, so that the arguments of the caller, such as the DN to
        // delete, stay last on the command line.
        lstArgs = QStringList{QStringLiteral("-x"), QStringLiteral("-H"), mstrUrl, QStringLiteral("-D"), mstrRootDn,
                              QStringLiteral("-y"), mstrPasswordFile}
            + lstArgs;
        QProcess oTool;
        oTool.start(strTool, lstArgs);
        if (!oTool.waitForStarted(5000)) {
            mstrError = strTool + QStringLiteral(" did not start");
            return false;
        }
        oTool.write(baInput);
        // The end of input tells ldapadd that the LDIF is complete; with the channel left open it
        // would wait for more until the time limit.
        oTool.closeWriteChannel();
        if (!oTool.waitForFinished(15000)) {
            // The second wait collects the killed process, so that the QProcess is not destroyed
            // with its child still running.
            oTool.kill();
            oTool.waitForFinished(3000);
            mstrError = strTool + QStringLiteral(" did not finish");
            return false;
        }
        mstrError = QString::fromUtf8(oTool.readAllStandardError());
        // Both tests are needed, because the exit code means nothing after a crash.
        return oTool.exitStatus() == QProcess::NormalExit && oTool.exitCode() == 0;
    }

    QString mstrUrl;
    QString mstrRootDn;
    QString mstrPasswordFile;
    QString mstrError;
    // Whether add() was tried; if not, the destructor sends nothing to the server.
    bool mbAdded = false;
};

// One LDIF record. The blank line at its end separates it from the next, so records can simply be
// joined. strName has to be the value of the first OU in strDn, or the server refuses the entry.
QByteArray ou(const QString &strDn, const QString &strName)
{
    return QStringLiteral("dn: %1\nobjectClass: organizationalUnit\nou: %2\n\n").arg(strDn, strName).toUtf8();
}

// One account as an LDIF record, with strCn matching the CN in strDn. inetOrgPerson has no
// sAMAccountName; that attribute comes with adCompatUser, so the server must have the ad-compat
// schema loaded. strAccount is the name a lookup searches for, and strPassword the one it has to
// bind with.
QByteArray person(const QString &strDn, const QString &strCn, const QString &strAccount, const QString &strPassword)
{
    return QStringLiteral("dn: %1\nobjectClass: inetOrgPerson\nobjectClass: adCompatUser\ncn: %2\nsn: %2\n"
                          "displayName: %2\nsAMAccountName: %3\nuserPassword: %4\n\n")
        .arg(strDn, strCn, strAccount, strPassword)
        .toUtf8();
}

// A slapd of the test's own on a free loopback port, with the memberof
// overlay, so that memberOf is kept from the groups' member values as Active
// Directory keeps it.
class OwnSlapd
{
public:
    // Just keeps the directory; start() does the work and can fail, which a constructor could not
    // report here.
    explicit OwnSlapd(const QString &strDir)
        : mstrDir(strDir)
    {
    }
    // Asks slapd to end and allows 5 s for it to close its database, then kills it. The state test
    // covers a server that was not started or has already ended.
    ~OwnSlapd()
    {
        if (mcProcess.state() != QProcess::NotRunning) {
            mcProcess.terminate();
            if (!mcProcess.waitForFinished(5000)) {
                mcProcess.kill();
                mcProcess.waitForFinished(3000);
            }
        }
    }

    // Writes the configuration, picks a port and runs slapd, in that order. It returns true once
    // the port accepts connections, so that entries can be added right after it.
    bool start()
    {
        // The directories are named because a list given here replaces the search through PATH,
        // which often lacks /usr/sbin for ordinary users.
        const QString strSlapd = QStandardPaths::findExecutable(QStringLiteral("slapd"),
                                                                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (strSlapd.isEmpty()) {
            mstrError = QStringLiteral("slapd not installed");
            return false;
        }
        // The mdb backend does not create its directory, so it must exist before slapd starts.
        QDir().mkpath(mstrDir + QStringLiteral("/db"));
        // A new random password per start, handed to the fixture through rootPassword() and
        // otherwise kept in files with owner access.
        mstrRootPassword = QString::number(QRandomGenerator::global()->generate64(), 36);
        const QString strConf = mstrDir + QStringLiteral("/slapd.conf");
        QFile oConf(strConf);
        if (!oConf.open(QIODevice::WriteOnly))
            return false;
        oConf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The order of these lines matters. Modules load before the database line that needs them,
        // and the overlay line applies to the database above it. The first matching access rule
        // wins, so the userPassword rule stands before the general one: anonymous clients can use
        // passwords to bind but not read them, and other attributes are readable. maxsize is in
        // bytes, 10 * 1024 * 1024.
        oConf.write(QStringLiteral("include /etc/ldap/schema/core.schema\n"
                                   "include /etc/ldap/schema/cosine.schema\n"
                                   "include /etc/ldap/schema/inetorgperson.schema\n"
                                   "include /etc/ldap/schema/nis.schema\n"
                                   "include %1/scripts/ad-compat.schema\n"
                                   "pidfile %2/slapd.pid\n"
                                   "argsfile %2/slapd.args\n"
                                   "modulepath /usr/lib/ldap\n"
                                   "moduleload back_mdb\n"
                                   "moduleload memberof\n"
                                   "database mdb\n"
                                   "maxsize 10485760\n"
                                   "suffix \"dc=ksb,dc=test\"\n"
                                   "rootdn \"cn=admin,dc=ksb,dc=test\"\n"
                                   "rootpw %3\n"
                                   "directory %2/db\n"
                                   "access to attrs=userPassword by self write by anonymous auth by * none\n"
                                   "access to * by * read\n"
                                   "overlay memberof\n")
                        .arg(TestEnv::sourceDir(), mstrDir, mstrRootPassword)
                        .toUtf8());
        // Closing flushes the file; slapd reads it as soon as it starts.
        oConf.close();

        // A free port: taken from the system, then handed to slapd.
        {
            // The inner scope destroys the probe before slapd starts, since slapd could not bind
            // the port while the probe holds it.
            QTcpServer oProbe;
            if (!oProbe.listen(QHostAddress::LocalHost, 0))
                return false;
            mnPort = oProbe.serverPort();
        }
        // -d keeps slapd in the foreground, a child of this test.
        mcProcess.setProcessChannelMode(QProcess::MergedChannels);
        // url() contains the port just found, so this has to follow the probe. The -h value limits
        // slapd to the loopback address.
        mcProcess.start(strSlapd, {QStringLiteral("-f"), strConf, QStringLiteral("-h"), url(), QStringLiteral("-d"),
                                   QStringLiteral("0")});
        // A started process is not yet a listening one, hence the second wait of up to 10 s on the
        // port. If it fails, the merged output supplies the text for error().
        if (!mcProcess.waitForStarted(5000) || !TestEnv::waitForPort(mnPort, 10000)) {
            mstrError = QString::fromUtf8(mcProcess.readAll());
            return false;
        }
        return true;
    }

    // Of use after start() has set the port; before that it ends in port 0.
    QString url() const { return QStringLiteral("ldap://127.0.0.1:%1").arg(mnPort); }
    quint16 port() const { return mnPort; }
    QString rootPassword() const { return mstrRootPassword; }
    QString error() const { return mstrError; }

private:
    QString mstrDir;
    QString mstrRootPassword;
    QString mstrError;
    quint16 mnPort = 0;
    QProcess mcProcess;
};

// A directory server that accepts connections and closes each at once, on a
// thread of its own (the lookup blocks the test's thread).
class ClosingServer : public QThread
{
public:
    // Starts the thread and waits until run() has published its port, up to 500 * 10 ms = 5 s. A
    // result of 0 means that no port came, which the caller has to check.
    quint16 start()
    {
        mbStop = false;
        QThread::start();
        for (int n = 0; n < 500 && mnPort == 0; ++n)
            QThread::msleep(10);
        return mnPort;
    }
    ~ClosingServer() override
    {
        // run() looks at the flag after each wait of at most 50 ms, so it ends soon. The wait is
        // needed because a QThread must not be destroyed while it runs.
        mbStop = true;
        wait(5000);
    }

protected:
    void run() override
    {
        // Created here and not as a member, so that the server and its sockets belong to this
        // thread. No event loop runs in it, so connections are fetched with the blocking
        // waitForNewConnection().
        QTcpServer oServer;
        if (!oServer.listen(QHostAddress::LocalHost, 0))
            return;
        mnPort = oServer.serverPort();
        while (!mbStop) {
            if (oServer.waitForNewConnection(50)) {
                while (QTcpSocket *pSocket = oServer.nextPendingConnection()) {
                    // abort() closes at once, so the client sees its connection end without an
                    // answer.
                    pSocket->abort();
                    delete pSocket;
                }
            }
        }
    }

private:
    // Both values cross between the test's thread and run(), hence the atomics: the stop flag goes
    // in, the port comes out.
    std::atomic<bool> mbStop{false};
    std::atomic<quint16> mnPort{0};
};

// Port 0 lets the system choose a free port. The probe closes on return, so a connection to that
// number is refused.
quint16 closedPort()
{
    QTcpServer oProbe;
    oProbe.listen(QHostAddress::LocalHost, 0);
    return oProbe.serverPort();   // nothing listens once it goes
}

} // namespace

// Tests directory lookups on three levels: the filter and needle functions without a server,
// CDirectoryAccounts against the two slapd servers, and CRandromCode with its fallback to the
// database. initTestCase() builds the servers, entries and objects once for all tests; init() sets
// the ldap settings back before every row, so a test may point them elsewhere. Results are 4 for
// staff and 9 for participant; a directory lookup without a match gives -1, and
// CreateUserProfileDirectory() gives 0 when the database has no match either.
class TestPlayerLdap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void filterEscaping_data();
    void filterEscaping();
    void profileNeedles_data();
    void profileNeedles();

    void accountsByOU_data();
    void accountsByOU();
    void accountsByGroup_data();
    void accountsByGroup();
    void domainListThenDatabase_data();
    void domainListThenDatabase();
    void unreachableDirectoryFallsBack_data();
    void unreachableDirectoryFallsBack();
    void emptyPasswordSendsNothing();
    void lookupMakesNoXmppAccount();
    void passwordNeverTraced();

private:
    void addDatabaseAccount(const QString &strName, const QString &strPassword, int nGroup);
    bool xmppLogin(const QString &strUser, const QString &strPassword);

    TestEnv *mpEnv = nullptr;
    CRandromCode *mpCode = nullptr;
    DirectoryFixture *mpShared = nullptr;
    OwnSlapd *mpOwn = nullptr;
    DirectoryFixture *mpOwnFixture = nullptr;
    // Read once at the start, because tests overwrite ldap/port and init() has to restore it.
    QString mstrSharedPort;
};

void TestPlayerLdap::initTestCase()
{
    // QSignalSpy in xmppLogin() can record the argument of QXmppClient::error once its type is
    // known to the meta type system.
    qRegisterMetaType<QXmppClient::Error>();
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    mstrSharedPort = mpEnv->iniValue(QStringLiteral("ldap/port"));
    QVERIFY(!mstrSharedPort.isEmpty());
    mpCode = new CRandromCode;

    const QString strRun = DirectoryFixture::runDn();
    const QString strUrl = QStringLiteral("ldap://%1:%2").arg(mpEnv->iniValue(QStringLiteral("ldap/host")), mstrSharedPort);
    mpShared = new DirectoryFixture(strUrl, TestEnv::ldapRootDn(), TestEnv::ldapRootPassword(), mpEnv->home());
    // Parents come before their children in the LDIF, as a server refuses an entry whose parent
    // does not exist.
    QByteArray baLdif = ou(strRun, runId());
    baLdif += ou(QStringLiteral("OU=Teachers,") + strRun, QStringLiteral("Teachers"));
    baLdif += ou(QStringLiteral("OU=Pupils,") + strRun, QStringLiteral("Pupils"));
    // An OU Teachers inside Pupils. The DN of an entry in it holds both "OU=Teachers," and
    // "OU=Pupils,", which tests the order of the two checks.
    baLdif += ou(QStringLiteral("OU=Teachers,OU=Pupils,") + strRun, QStringLiteral("Teachers"));
    baLdif += ou(QStringLiteral("OU=Elsewhere,") + strRun, QStringLiteral("Elsewhere"));
    baLdif += person(QStringLiteral("CN=Sam Staff,OU=Teachers,") + strRun, QStringLiteral("Sam Staff"),
                     user("staff"), passwordOf("staff"));
    // Kept for lookupMakesNoXmppAccount(), which needs an account that no other test has looked
    // up.
    baLdif += person(QStringLiteral("CN=Xavi Staff,OU=Teachers,") + strRun, QStringLiteral("Xavi Staff"),
                     user("xstaff"), passwordOf("xstaff"));
    baLdif += person(QStringLiteral("CN=Pat Pupil,OU=Pupils,") + strRun, QStringLiteral("Pat Pupil"),
                     user("pupil"), passwordOf("pupil"));
    baLdif += person(QStringLiteral("CN=Bo Both,OU=Teachers,OU=Pupils,") + strRun, QStringLiteral("Bo Both"),
                     user("both"), passwordOf("both"));
    baLdif += person(QStringLiteral("CN=Ola Other,OU=Elsewhere,") + strRun, QStringLiteral("Ola Other"),
                     user("other"), passwordOf("other"));
    // The account name holds a real asterisk, so that a lookup can show it is taken literally and
    // not as a wildcard.
    baLdif += person(QStringLiteral("CN=Star Name,OU=Pupils,") + strRun, QStringLiteral("Star Name"),
                     QStringLiteral("st*r_") + runId(), passwordOf("star"));
    QVERIFY2(mpShared->add(baLdif), qPrintable(mpShared->error()));

    mpOwn = new OwnSlapd(mpEnv->path(QStringLiteral("own-slapd")));
    QVERIFY2(mpOwn->start(), qPrintable(mpOwn->error()));
    mpOwnFixture = new DirectoryFixture(mpOwn->url(), QStringLiteral("cn=admin,dc=ksb,dc=test"), mpOwn->rootPassword(),
                                        mpEnv->home());
    // The own server starts empty, so the entry of the suffix itself has to come first; on the
    // shared server it already exists.
    QByteArray baGroups = "dn: dc=ksb,dc=test\nobjectClass: dcObject\nobjectClass: organization\no: ksb\ndc: ksb\n\n";
    baGroups += ou(strRun, runId());
    baGroups += ou(QStringLiteral("OU=People,") + strRun, QStringLiteral("People"));
    baGroups += ou(QStringLiteral("OU=Groups,") + strRun, QStringLiteral("Groups"));
    const QString strPeople = QStringLiteral(",OU=People,") + strRun;
    // Here the CN equals the account name, so that group() can build a member's DN from the
    // account name alone. The people are added before the groups, because the overlay writes
    // memberOf into existing entries when a group naming them is added.
    for (const char *psz : {"gstaff", "gpupil", "gboth", "gclub", "gnone"})
        baGroups += person(QStringLiteral("CN=") + user(psz) + strPeople, user(psz), user(psz), passwordOf(psz));
    // Makes one groupOfNames record with a member line per account. The list must not be empty, as
    // that object class requires a member.
    auto group = [&](const QString &strName, const QStringList &lstMembers) {
        QString str = QStringLiteral("dn: CN=%1,OU=Groups,%2\nobjectClass: groupOfNames\ncn: %1\n").arg(strName, strRun);
        for (const QString &strMember : lstMembers)
            str += QStringLiteral("member: CN=") + strMember + strPeople + QLatin1Char('\n');
        return (str + QLatin1Char('\n')).toUtf8();
    };
    // The club comes first, so the staff group is gclub's second memberOf value.
    baGroups += group(QStringLiteral("Chess Club"), {user("gclub"), user("gnone")});
    baGroups += group(QStringLiteral("Lecturers"), {user("gstaff"), user("gboth"), user("gclub")});
    baGroups += group(QStringLiteral("Students"), {user("gpupil"), user("gboth")});
    QVERIFY2(mpOwnFixture->add(baGroups), qPrintable(mpOwnFixture->error()));
}

// The own fixture goes before its server, which must still run to delete the entries, and mpEnv
// goes last because the others keep files in its directories. If initTestCase() stopped early, the
// pointers not yet set are null and deleting them does nothing.
void TestPlayerLdap::cleanupTestCase()
{
    delete mpOwnFixture;
    delete mpOwn;
    delete mpShared;
    delete mpCode;
    delete mpEnv;
}

void TestPlayerLdap::init()
{
    // The shared directory, asked in clear with the test's short limit.
    mpEnv->setIniValue(QStringLiteral("ldap/host"), QStringLiteral("127.0.0.1"));
    // Undoes the port set by accountsByGroup() and by the tests with servers of their own. The
    // starttls line below does the same for the StartTLS row.
    mpEnv->setIniValue(QStringLiteral("ldap/port"), mstrSharedPort);
    mpEnv->setIniValue(QStringLiteral("ldap/timeout_ms"), QString::number(snTestTimeoutMs));
    mpEnv->setIniValue(QStringLiteral("ldap/starttls"), QStringLiteral("false"));
}

void TestPlayerLdap::filterEscaping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("filter");
    QTest::newRow("plain") << QStringLiteral("jdoe") << QByteArray("(&(objectClass=*)(sAMAccountName=jdoe))");
    QTest::newRow("star") << QStringLiteral("j*") << QByteArray("(&(objectClass=*)(sAMAccountName=j\\2a))");
    // Unescaped, this name would close the condition and begin a second one on cn. Escaped, it
    // stays one value to compare.
    QTest::newRow("parens") << QStringLiteral("a)(cn=*")
                            << QByteArray("(&(objectClass=*)(sAMAccountName=a\\29\\28cn=\\2a))");
    // The typed backslash becomes \5c and the "5f" after it stays plain text, so the server does
    // not read the pair as an underscore.
    QTest::newRow("backslash") << QStringLiteral("a\\5f") << QByteArray("(&(objectClass=*)(sAMAccountName=a\\5c5f))");
    // The length is given because the string would otherwise end at the NUL character.
    QTest::newRow("nul") << QString(QLatin1String("a\0b", 3))
                         << QByteArray("(&(objectClass=*)(sAMAccountName=a\\00b))");
    // Non-ASCII letters go out as their UTF-8 bytes, without escapes.
    QTest::newRow("non-ascii") << QStringLiteral("J\u00fcrgen")
                               << QByteArray("(&(objectClass=*)(sAMAccountName=J\xc3\xbcrgen))");
}

void TestPlayerLdap::filterEscaping()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, filter);
    QCOMPARE(CDirectoryAccounts::searchFilter(name), filter);
}

void TestPlayerLdap::profileNeedles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("profile");
    // Staff name T, participant name S.
    QTest::newRow("staff OU") << QStringLiteral("CN=a,OU=T,DC=x") << 4;
    QTest::newRow("participant OU") << QStringLiteral("CN=a,OU=S,DC=x") << 9;
    QTest::newRow("both: participant first") << QStringLiteral("CN=a,OU=T,OU=S,DC=x") << 9;
    QTest::newRow("type in lower case") << QStringLiteral("cn=a,ou=T,dc=x") << 4;
    QTest::newRow("name in other case") << QStringLiteral("CN=a,OU=t,OU=s,DC=x") << -1;
    // The needle is "OU=T,", so "OU=XT," does not contain it; the comma in it likewise rules out
    // names that merely begin with T.
    QTest::newRow("name as a suffix only") << QStringLiteral("CN=a,OU=XT,DC=x") << -1;
    QTest::newRow("no comma after the name") << QStringLiteral("OU=T") << -1;
}

void TestPlayerLdap::profileNeedles()
{
    QFETCH(QString, text);
    QFETCH(int, profile);
    // The participant needle comes before the staff needle in the arguments, the reverse of
    // lookupProfile(), which takes the staff name first.
    QCOMPARE(CDirectoryAccounts::getProfile(text, QStringLiteral("OU=S,"), QStringLiteral("OU=T,")), profile);
}

// kind 2 matches the configured names against the OUs of the entry's DN and kind 1 against its
// memberOf values.
void TestPlayerLdap::accountsByOU_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("staff");
    QTest::addColumn<QString>("participant");
    QTest::addColumn<int>("profile");
    const QString T = QStringLiteral("Teachers"), S = QStringLiteral("Pupils");
    QTest::newRow("staff") << user("staff") << passwordOf("staff") << 2 << T << S << 4;
    QTest::newRow("participant") << user("pupil") << passwordOf("pupil") << 2 << T << S << 9;
    QTest::newRow("in both OUs: participant") << user("both") << passwordOf("both") << 2 << T << S << 9;
    // The server compares sAMAccountName without regard to case, so the upper case name finds the
    // entry. The configured OU names, three rows on, are compared with case.
    QTest::newRow("account name in other case") << user("staff").toUpper() << passwordOf("staff") << 2 << T << S << 4;
    QTest::newRow("in neither OU") << user("other") << passwordOf("other") << 2 << T << S << -1;
    QTest::newRow("configured names in other case") << user("staff") << passwordOf("staff") << 2 << T.toLower()
                                                    << S.toLower() << -1;
    // The account and password are right, but the shared server has no memberOf values to match,
    // so the group kind finds nothing.
    QTest::newRow("group kind, no memberOf") << user("staff") << passwordOf("staff") << 1 << T << S << -1;
    QTest::newRow("unknown kind") << user("staff") << passwordOf("staff") << 3 << T << S << -1;
    QTest::newRow("wrong password") << user("staff") << passwordOf("pupil") << 2 << T << S << -1;
    QTest::newRow("unknown user") << user("nobody") << passwordOf("staff") << 2 << T << S << -1;
    QTest::newRow("name with * is that name") << QStringLiteral("st*r_") + runId() << passwordOf("star") << 2 << T << S
                                              << 9;
    // Each of these would find the staff entry if the name went into the
    // filter unescaped, and the staff password would then bind.
    QTest::newRow("trailing *") << user("staff").chopped(1) + QLatin1Char('*') << passwordOf("staff") << 2 << T << S << -1;
    QTest::newRow("bare *") << QStringLiteral("*") << passwordOf("staff") << 2 << T << S << -1;
    // Put in unescaped, the text would give (sAMAccountName=...)(objectClass=*) inside the AND, a
    // valid filter that still matches the staff entry.
    QTest::newRow("closing parenthesis")
        << user("staff") + QStringLiteral(")(objectClass=*") << passwordOf("staff") << 2 << T << S << -1;
    // A filter reads \5f as "_", so unescaped the name would turn into that of the staff account.
    QTest::newRow("backslash escape") << QStringLiteral("staff\\5f") + runId() << passwordOf("staff") << 2 << T << S
                                      << -1;
}

void TestPlayerLdap::accountsByOU()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, kind);
    QFETCH(QString, staff);
    QFETCH(QString, participant);
    QFETCH(int, profile);
    // Built per row, so that unitSettings() takes in what init() has just written.
    CDirectoryAccounts oDirectory(CDirectoryAccounts::unitSettings());
    QCOMPARE(oDirectory.lookupProfile(name, password, QStringLiteral("ksb.test"), kind, staff, participant), profile);
}

void TestPlayerLdap::accountsByGroup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("profile");
    QTest::newRow("staff group") << user("gstaff") << passwordOf("gstaff") << 1 << 4;
    QTest::newRow("participant group") << user("gpupil") << passwordOf("gpupil") << 1 << 9;
    // The first memberOf value that holds a needle ends the entry's tests:
    // the staff group was added first, so its value comes first.
    QTest::newRow("both groups: first matching value") << user("gboth") << passwordOf("gboth") << 1 << 4;
    // The Chess Club value holds neither name, so the search has to go on to the next value
    // instead of ending there.
    QTest::newRow("staff group as second value") << user("gclub") << passwordOf("gclub") << 1 << 4;
    QTest::newRow("only another group") << user("gnone") << passwordOf("gnone") << 1 << -1;
    QTest::newRow("wrong password") << user("gstaff") << passwordOf("gpupil") << 1 << -1;
    // The DN of this entry has the OUs People and the run's own, not Lecturers, so the OU kind
    // finds nothing although the group would match.
    QTest::newRow("OU kind over groups") << user("gstaff") << passwordOf("gstaff") << 2 << -1;
}

void TestPlayerLdap::accountsByGroup()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, kind);
    QFETCH(int, profile);
    // Has to come before unitSettings() is read. init() sets the shared port again for the next
    // row.
    mpEnv->setIniValue(QStringLiteral("ldap/port"), QString::number(mpOwn->port()));
    CDirectoryAccounts oDirectory(CDirectoryAccounts::unitSettings());
    QCOMPARE(oDirectory.lookupProfile(name, password, QStringLiteral("ksb.test"), kind, QStringLiteral("Lecturers"),
                                      QStringLiteral("Students")),
             profile);
}

// Adds an active account and its group row to the scratch database. A failing check in here marks
// the test as failed but returns just from this helper, so the caller goes on.
void TestPlayerLdap::addDatabaseAccount(const QString &strName, const QString &strPassword, int nGroup)
{
    QSqlDatabase oDb = mpEnv->database();
    QVERIFY2(oDb.isOpen(), qPrintable(oDb.lastError().text()));
    QSqlQuery oQuery(oDb);
    QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password, Active, ModifyDate) "
                                          "VALUES (?, md5(?), 'Y', now())")));
    oQuery.addBindValue(strName);
    oQuery.addBindValue(strPassword);
    QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
    // Taken before the same query object is prepared again for the second insert, which needs this
    // id to link the group to the account.
    const QVariant vId = oQuery.lastInsertId();
    QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, ?)")));
    oQuery.addBindValue(vId);
    oQuery.addBindValue(nGroup);
    QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
}

void TestPlayerLdap::domainListThenDatabase_data()
{
    QTest::addColumn<QString>("domains");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("group");
    // other.test finds no account, so the lookup has to go on to the next domain of the list.
    QTest::newRow("second domain finds") << QStringLiteral("other.test,ksb.test") << user("staff") << passwordOf("staff")
                                         << 4;
    QTest::newRow("empty list asks once, then database") << QString() << user("dbonly") << passwordOf("dbonly") << 9;
    QTest::newRow("directory refuses, database admits") << QStringLiteral("ksb.test") << user("dbonly")
                                                        << passwordOf("dbonly") << 9;
    // This account exists in the directory alone, so the 9 cannot come from the database.
    QTest::newRow("directory first") << QStringLiteral("ksb.test") << user("pupil") << passwordOf("pupil") << 9;
    QTest::newRow("neither") << QStringLiteral("ksb.test") << user("nobody") << passwordOf("nobody") << 0;
}

void TestPlayerLdap::domainListThenDatabase()
{
    QFETCH(QString, domains);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, group);
    // The function runs once per row while the database lasts for the whole run, so the flag keeps
    // the account from being inserted again.
    static bool sbAccount = false;
    if (!sbAccount) {
        addDatabaseAccount(user("dbonly"), passwordOf("dbonly"), 9);
        sbAccount = true;
    }
    QCOMPARE(mpCode->CreateUserProfileDirectory(name, password, QStringLiteral("127.0.0.1"), domains, 2,
                                                QStringLiteral("Teachers"), QStringLiteral("Pupils")),
             group);
}

void TestPlayerLdap::unreachableDirectoryFallsBack_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("closed port") << QStringLiteral("closed");
    QTest::newRow("listens, never answers") << QStringLiteral("silent");
    QTest::newRow("closes every connection") << QStringLiteral("closing");
    QTest::newRow("StartTLS asked, server has none") << QStringLiteral("starttls");
}

void TestPlayerLdap::unreachableDirectoryFallsBack()
{
    QFETCH(QString, server);
    static bool sbAccount = false;
    if (!sbAccount) {
        // The same name and password in the directory (staff) and in the
        // database (participant): the group shows which one decided.
        addDatabaseAccount(user("staff"), passwordOf("staff"), 9);
        sbAccount = true;
    }
    QTcpServer oSilent;        // the kernel accepts into the backlog; nobody reads
    ClosingServer oClosing;
    if (server == QLatin1String("closed")) {
        mpEnv->setIniValue(QStringLiteral("ldap/port"), QString::number(closedPort()));
    } else if (server == QLatin1String("silent")) {
        // Listens in this branch alone and never calls accept, so a client connects, sends its
        // request and gets no reply until its own limit ends.
        QVERIFY(oSilent.listen(QHostAddress::LocalHost, 0));
        mpEnv->setIniValue(QStringLiteral("ldap/port"), QString::number(oSilent.serverPort()));
    } else if (server == QLatin1String("closing")) {
        const quint16 nPort = oClosing.start();
        QVERIFY(nPort != 0);
        mpEnv->setIniValue(QStringLiteral("ldap/port"), QString::number(nPort));
    } else {
        // The port stays that of the working shared server. Going on in clear after the refused
        // StartTLS would find the staff entry and give 4, so the 9 below also shows that the
        // lookup stops there.
        mpEnv->setIniValue(QStringLiteral("ldap/starttls"), QStringLiteral("true"));
    }
    QElapsedTimer oClock;
    oClock.start();
    const int nGroup = mpCode->CreateUserProfileDirectory(user("staff"), passwordOf("staff"), QStringLiteral("127.0.0.1"),
                                                          QStringLiteral("ksb.test"), 2, QStringLiteral("Teachers"),
                                                          QStringLiteral("Pupils"));
    // 7500 ms leaves room for the lookup's own 1500 ms limit and the database query on a slow
    // machine.
    QVERIFY2(oClock.elapsed() < snHangMs, "the lookup waited past its limit");
    QCOMPARE(nGroup, 9);
}

// In LDAP a simple bind with a name but no password counts as unauthenticated and can succeed, so
// the lookup has to refuse before it connects. The local server stands where the directory would
// be, to notice any attempt.
void TestPlayerLdap::emptyPasswordSendsNothing()
{
    QTcpServer oServer;
    QVERIFY(oServer.listen(QHostAddress::LocalHost, 0));
    mpEnv->setIniValue(QStringLiteral("ldap/port"), QString::number(oServer.serverPort()));
    QCOMPARE(mpCode->CreateUserProfileAD(user("staff"), QString(), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("ksb.test"), 2, QStringLiteral("Teachers"),
                                         QStringLiteral("Pupils")),
             -1);
    // A connection made during the call would still be waiting in the backlog, so it is enough to
    // look afterwards.
    QVERIFY(!oServer.waitForNewConnection(200));
}

// Tries a real login over TLS and returns whether a session came up. False stands for a refused
// login as well as for no result within the time limit.
bool TestPlayerLdap::xmppLogin(const QString &strUser, const QString &strPassword)
{
    QXmppClient oClient;
    QXmppConfiguration oConfig;
    oConfig.setHost(mpEnv->iniValue(QStringLiteral("xmpp/host")));
    oConfig.setPort(quint16(mpEnv->iniValue(QStringLiteral("xmpp/port")).toInt()));
    oConfig.setDomain(QStringLiteral("127.0.0.1"));
    oConfig.setUser(strUser);
    oConfig.setPassword(strPassword);
    oConfig.setResource(QStringLiteral("test"));
    oConfig.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    oConfig.setCaCertificates(QSslCertificate::fromPath(mpEnv->iniValue(QStringLiteral("xmpp/ca_certificate"))));
    // A bound session shows in the roster arriving.
    QXmppRosterManager *pRoster = oClient.findExtension<QXmppRosterManager>();
    // Both spies are in place before connecting, so that no signal is missed.
    QSignalSpy oRoster(pRoster, &QXmppRosterManager::rosterReceived);
    QSignalSpy oError(&oClient, &QXmppClient::error);
    oClient.connectToServer(oConfig);
    // Up to 100 * 100 ms = 10 s, ending early on a roster or an error. qWait() keeps the event
    // loop running, which the client needs to make progress.
    for (int n = 0; n < 100 && oRoster.isEmpty() && oError.isEmpty(); ++n)
        QTest::qWait(100);
    const bool bOk = !oRoster.isEmpty() && oClient.isAuthenticated();
    oClient.disconnectFromServer();
    return bOk;
}

void TestPlayerLdap::lookupMakesNoXmppAccount()
{
    // An account name that no other test looks up.
    const QString strStaff = user("xstaff");
    // The wrong password goes first, then the right one, so that both outcomes of a lookup come
    // before the logins tried below.
    QCOMPARE(mpCode->CreateUserProfileAD(strStaff, passwordOf("staff"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("ksb.test"), 2, QStringLiteral("Teachers"),
                                         QStringLiteral("Pupils")),
             -1);
    QCOMPARE(mpCode->CreateUserProfileAD(strStaff, passwordOf("xstaff"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("ksb.test"), 2, QStringLiteral("Teachers"),
                                         QStringLiteral("Pupils")),
             4);
    // The lookup answers the group and nothing more: the XMPP account and
    // its password are the handshake's, once the room code matched, so a
    // directory password is never set on the XMPP server by a lookup alone.
    QVERIFY(!xmppLogin(strStaff, passwordOf("xstaff")));
    QVERIFY(!xmppLogin(strStaff, CRandromCode::visitorPassword()));
    // No request to the XMPP server is still queued that could create the account after the logins
    // above have failed.
    QCOMPARE(mpCode->xmppAccounts()->pendingRequests(), 0);
}

void TestPlayerLdap::passwordNeverTraced()
{
    // The presence of this file turns the log on. It is removed again after the two lookups, one
    // with a refused password and one with the right one.
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    const QString strSecret = QStringLiteral("Tr4ce-") + runId();
    mpCode->CreateUserProfileAD(user("pupil"), strSecret, QStringLiteral("127.0.0.1"), QStringLiteral("ksb.test"), 2,
                                QStringLiteral("Teachers"), QStringLiteral("Pupils"));
    mpCode->CreateUserProfileAD(user("pupil"), passwordOf("pupil"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("ksb.test"), 1, QStringLiteral("Teachers"), QStringLiteral("Pupils"));
    mpEnv->removeConfigFile(QStringLiteral("enabllog.txt"));
    const QByteArray baLog = mpEnv->readFile(QStringLiteral("Tessalolog/PlayerLog.txt"));
    // These two checks come first: without proof that the lookups were logged, the two absence
    // checks below would also pass on an empty log.
    QVERIFY(baLog.contains("coming to check AD -- ksb.test -- " + user("pupil").toUtf8()));
    QVERIFY(baLog.contains("DC=ksb,DC=test"));
    QVERIFY(!baLog.contains(strSecret.toUtf8()));
    QVERIFY(!baLog.contains(passwordOf("pupil").toUtf8()));
}

QTEST_MAIN(TestPlayerLdap)
#include "tst_playerldap.moc"
