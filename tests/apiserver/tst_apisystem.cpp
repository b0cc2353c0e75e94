// NUVApiServer's network, XMPP-server, power and USB commands: the real
// program on port 9982 over a scratch data folder and a scratch system root
// (interface file, resolv.conf, the XMPP server's configuration folder).
// The network service, ejabberdctl, shutdown and the USB scripts are
// stand-ins that record their arguments, in the order they ran, into one
// file; nothing touches the machine's network, power or XMPP server.
#include "TestEnv.h"
#include "apipeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using namespace apitest;

namespace {

const char *const kStandIns[] = {"service", "ejabberdctl", "shutdown", "mountusb", "usbumount", "wallmount"};

const QByteArray kTemplate = "hosts: [\"NUVHOST\"]\n"
                             "listen_ip: {HOSTIP}\n"
                             "both: NUVHOST and HOSTIP, NUVHOST again\n"
                             "a line with no placeholder\n";

// The runs expected from an accepted address change, in order: the network first, then the XMPP
// server stopped, started and filled. Callers compare the whole list, so an extra, missing or
// reordered run fails; a caller that expects a restart of the unit appends it at the end.
QStringList ConfiguredRuns(const QString &strHost)
{
    QStringList lst = {QStringLiteral("service network restart"), QStringLiteral("ejabberdctl stop"),
                       QStringLiteral("ejabberdctl start"),
                       QStringLiteral("ejabberdctl srg_create everyone %1 everyone all everyone").arg(strHost),
                       QStringLiteral("ejabberdctl srg_user_add @all@ %1 everyone %1").arg(strHost),
                       // The stand-in records the import file's mode in place of its path.
                       QStringLiteral("ejabberdctl import_piefxis 600")};
    // Four more imports make five, the same number as the user elements that networkSetting counts
    // in the collected import data. Mode 600 means that the file was readable by its owner alone
    // while it held passwords.
    for (int i = 0; i < 4; ++i)
        lst << QStringLiteral("ejabberdctl import_piefxis 600");
    return lst;
}

} // namespace

// QtTest runs the private slots in the order they are declared here, not in the order of their
// definitions below. stopSignalWritesTheLog ends the server that the other tests talk to, so it
// has to stay the last one declared.
class TestApiSystem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void networkInfo_data();
    void networkInfo();
    void networkSetting_data();
    void networkSetting();
    void networkSettingRefused_data();
    void networkSettingRefused();
    void addressChangeFromAnotherPeerRestartsTheUnit();
    void missingTemplateIsReported();
    void power_data();
    void power();
    void usbScripts();
    void commandsNeedASession();
    void stopSignalWritesTheLog();

private:
    // Takes a path without a leading slash, such as etc/resolv.conf, and places it below the
    // scratch root.
    QString sys(const QString &strRelative) const { return mstrSysRoot + QLatin1Char('/') + strRelative; }
    void writeFile(const QString &strPath, const QByteArray &baContent);
    QByteArray readFile(const QString &strPath) const;
    // One entry per stand-in run: its name and arguments joined by blanks.
    QStringList runs() const;

    // Set by initTestCase and not deleted by this class; once stopSignalWritesTheLog has run, the
    // process behind it has ended.
    QProcess *mpServer = nullptr;
    std::unique_ptr<TestEnv> mpEnv;
    std::unique_ptr<ControlPeer> mpSettings; // the settings program, logged in
    QString mstrSysRoot;
    QString mstrRecord;
};

void TestApiSystem::writeFile(const QString &strPath, const QByteArray &baContent)
{
    // init empties the scratch root, so folders such as etc/sysconfig/network-scripts are gone at
    // the start of a row and have to be made again here.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    QVERIFY(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oFile.write(baContent);
}

// A file that cannot be opened gives the marker <missing>, which keeps it apart from an empty
// file. networkSettingRefused uses this to show that no interface file was created, and runs() to
// tell that nothing has run yet.
QByteArray TestApiSystem::readFile(const QString &strPath) const
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return oFile.readAll();
}

// Reads the record back into entries. The lines "service", "network", "restart" and "--" become
// the one entry "service network restart".
QStringList TestApiSystem::runs() const
{
    QStringList lstRuns;
    QStringList lstCurrent;
    const QString strAll = QString::fromUtf8(readFile(mstrRecord));
    if (strAll == QLatin1String("<missing>"))
        return lstRuns;
    // Skipping empty parts drops the piece after the final line end, and would also drop an empty
    // argument, so such an argument does not show in an entry.
    for (const QString &strLine : strAll.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // An entry is added when its closing "--" is reached. Lines without one yet are left out,
        // so a test that polls does not take a half-written entry for a finished run.
        if (strLine == QLatin1String("--")) {
            lstRuns << lstCurrent.join(QLatin1Char(' '));
            lstCurrent.clear();
        } else {
            lstCurrent << strLine;
        }
    }
    return lstRuns;
}

void TestApiSystem::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    // The port is fixed, so a server already listening there would answer the tests in place of
    // the one started below, with other settings and other folders.
    QVERIFY2(!portAnswers(kApiPort), "something already listens on port 9982");
    // No command here uses the unit database.
    mpEnv->setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));

    mstrSysRoot = mpEnv->path(QStringLiteral("sysroot"));
    mstrRecord = mpEnv->path(QStringLiteral("runs.rec"));
    for (const char *pszName : kStandIns) {
        // The shutdown program keeps the API log as it found it: what the
        // server wrote before the machine went down.
        const QByteArray baKeepLog = qstrcmp(pszName, "shutdown") == 0
            ? "cp '" + mpEnv->configDir().toUtf8() + "/nuvapilog.txt' '" + mpEnv->path(QStringLiteral("log-at-shutdown.txt")).toUtf8() + "'\n"
            : QByteArray();
        // The XMPP server's stand-in keeps what it was given to import.
        const QByteArray baKeepImport = qstrcmp(pszName, "ejabberdctl") == 0
            ? "if [ \"$1\" = import_piefxis ]; then cat \"$2\" >> '" + mpEnv->path(QStringLiteral("imported.xml")).toUtf8()
                  + "'; set -- import_piefxis \"$(stat -c %a \"$2\")\"; fi\n"
            : QByteArray();
        // The pieces run in this order: copy the log or the import file, then record the run. Once
        // a run shows up in the record, its copy is therefore complete. printf repeats its format
        // for each argument, which puts each on a line of its own, and >> keeps the runs in
        // sequence. For an import, "set --" swaps the arguments before printf sees them, because
        // the real path would make the expected list unpredictable.
        const QString strScript = mpEnv->writeScript(
            QStringLiteral("bin/") + QLatin1String(pszName),
            baKeepLog + baKeepImport + QByteArray("printf '%s\\n' ") + pszName + " \"$@\" -- >> '" + mstrRecord.toUtf8() + "'\n");
        mpEnv->setIniValue(QStringLiteral("programs/") + QLatin1String(pszName), strScript);
    }
    mpEnv->setIniValue(QStringLiteral("xmpp/stop_wait_ms"), QStringLiteral("0"));
    mpEnv->setIniValue(QStringLiteral("xmpp/start_wait_ms"), QStringLiteral("0"));
    // Two different passwords, so that networkSetting can tell which accounts were given which:
    // svc-pw belongs to nuvadmin, adm-pw to the other four.
    mpEnv->setIniValue(QStringLiteral("accounts/service_password"), QStringLiteral("svc-pw"));
    mpEnv->setIniValue(QStringLiteral("accounts/admin_password"), QStringLiteral("adm-pw"));

    // The scratch root reaches the server through its environment, and the settings above are
    // written before it starts.
    mpServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"), {},
                                            {QStringLiteral("TESSALO_SYSROOT=") + mstrSysRoot});
    QVERIFY(mpServer->state() == QProcess::Running);
    // A running process need not be listening yet, so the first connection has to wait for the
    // port.
    QVERIFY(TestEnv::waitForPort(kApiPort, 15000));

    mpSettings = std::make_unique<ControlPeer>();
    QVERIFY(mpSettings->connected());
    mpSettings->login(QStringLiteral("tessalosetting"));
    // Nothing may be left unread after the login, or it would stand in front of the first reply
    // that a test compares.
    QCOMPARE(mpSettings->drain(), QByteArray());
}

// The connection is closed before the environment is released. Both resets do nothing if
// initTestCase stopped before creating the objects.
void TestApiSystem::cleanupTestCase()
{
    mpSettings.reset();
    mpEnv.reset();
}

// QtTest calls this before each test function and again before each data row, so no row sees files
// left by the one before.
void TestApiSystem::init()
{
    QFile::remove(mstrRecord);
    QFile::remove(mpEnv->path(QStringLiteral("imported.xml")));
    // Clears the interface file and the routing table of earlier rows as well; the rows that
    // expect no such file depend on this.
    QDir(mstrSysRoot).removeRecursively();
    QVERIFY(QDir().mkpath(sys(QStringLiteral("etc/ejabberd"))));
    writeFile(sys(QStringLiteral("etc/resolv.conf")), "search example.org\nnameserver 9.9.9.9\n");
    mpEnv->removeConfigFile(QStringLiteral("ipadd.txt"));
    QDir(mpEnv->configDir() + QStringLiteral("/chat")).removeRecursively();
    writeFile(mpEnv->configDir() + QStringLiteral("/chat/ejabberd.cfg.def"), kTemplate);
}

// Each row pairs an interface file with the exact reply, without its line end. Where a file has
// several mask or prefix lines, the last one decides the reply. DNS2 does not appear in the reply,
// and a key that is absent leaves its field empty.
void TestApiSystem::networkInfo_data()
{
    QTest::addColumn<QByteArray>("interfaceFile"); // null: no file
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("address");          // config/ipadd.txt, empty: none
    QTest::addColumn<QByteArray>("routes");        // the routing table, null: none

    QTest::newRow("address and prefix only") << QByteArray("IPADDR=10.0.0.5\nPREFIX=16\n")
                                             << QByteArray("IP:10.0.0.5|SUB:255.255.0.0|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("numbered keys") << QByteArray("DEVICE=eth0\nBOOTPROTO=none\nIPADDR0=192.168.1.20\n"
                                                 "NETMASK0=255.255.255.0\nGATEWAY0=192.168.1.1\n"
                                                 "DNS1=8.8.8.8\nDNS2=8.8.4.4\n")
                                   << QByteArray("IP:192.168.1.20|SUB:255.255.255.0|GAT:192.168.1.1|DNS:8.8.8.8|") << QString() << QByteArray();
    QTest::newRow("a later prefix decides") << QByteArray("NETMASK=255.0.0.0\nPREFIX0=20\n")
                                            << QByteArray("IP:|SUB:255.255.240.0|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("a later mask decides") << QByteArray("PREFIX=8\nNETMASK=255.255.255.128\n")
                                          << QByteArray("IP:|SUB:255.255.255.128|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("prefix with a slash") << QByteArray("PREFIX=/20\n") << QByteArray("IP:|SUB:255.255.240.0|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("prefix 8") << QByteArray("PREFIX=8\n") << QByteArray("IP:|SUB:255.0.0.0|GAT:|DNS:|") << QString() << QByteArray();
    // The cases around a byte border: 7 bits give 11111110, which is 254, and 25 bits leave one
    // bit for the last number, which is 128.
    QTest::newRow("prefix 7") << QByteArray("PREFIX=7\n") << QByteArray("IP:|SUB:254.0.0.0|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("prefix 25") << QByteArray("PREFIX=25\n") << QByteArray("IP:|SUB:255.255.255.128|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("prefix 0") << QByteArray("PREFIX=0\n") << QByteArray("IP:|SUB:0.0.0.0|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("prefix 32") << QByteArray("PREFIX=32\n") << QByteArray("IP:|SUB:255.255.255.255|GAT:|DNS:|") << QString() << QByteArray();
    // A prefix above 32, or one that is no number, reads as 0.0.0.0. This differs from a file with
    // no mask at all, where the field stays empty.
    QTest::newRow("prefix 40") << QByteArray("PREFIX=40\n") << QByteArray("IP:|SUB:0.0.0.0|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("prefix no number") << QByteArray("PREFIX=abc\n") << QByteArray("IP:|SUB:0.0.0.0|GAT:|DNS:|") << QString() << QByteArray();
    QTest::newRow("quotes stay") << QByteArray("IPADDR=\"10.0.0.5\"\n") << QByteArray("IP:\"10.0.0.5\"|SUB:|GAT:|DNS:|") << QString() << QByteArray();
    // QByteArray("") is empty but not null, so networkInfo does write a file here. A default
    // QByteArray() is null and means that there is no file.
    QTest::newRow("empty file") << QByteArray("") << QByteArray("IP:|SUB:|GAT:|DNS:|") << QString() << QByteArray();
    // Without the file (a Debian machine): the settings the machine runs
    // with for the unit's address, its routes (a table of the system's form
    // here, since the test's network has no gateway) and resolv.conf.
    const QByteArray baRoutes = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                                "eth9\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                                "eth9\t00000000\tFE01000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    // The table holds addresses in hexadecimal with the lowest byte first: FE01000A reads
    // backwards as 0A 00 01 FE, which is 10.0.1.254. It comes from the row whose destination is
    // 00000000, the default route; the first row has no gateway. The mask is that of the machine's
    // own loopback address, and the name server comes from the resolv.conf that init wrote.
    QTest::newRow("no file: the unit's address as the machine runs it")
        << QByteArray() << QByteArray("IP:127.0.0.1|SUB:255.0.0.0|GAT:10.0.1.254|DNS:9.9.9.9|") << QStringLiteral("127.0.0.1") << baRoutes;
    // With a heading and no routes the gateway stays empty, and the rest of the reply is still
    // given.
    QTest::newRow("no file and no ipadd.txt: 127.0.0.1")
        << QByteArray() << QByteArray("IP:127.0.0.1|SUB:255.0.0.0|GAT:|DNS:9.9.9.9|") << QString() << QByteArray("Iface\n");
    // The whole reply is replaced by the abort word, although routes and a name server are there
    // to be read. The row needs a test machine that does not have 10.255.0.9.
    QTest::newRow("no file, an address the machine does not carry")
        << QByteArray() << QByteArray("Ip_Read_Abort") << QStringLiteral("10.255.0.9") << baRoutes;
}

// The files are written while the server is already running, so the reply has to come from reading
// them at the time of the request.
void TestApiSystem::networkInfo()
{
    QFETCH(QByteArray, interfaceFile);
    QFETCH(QByteArray, reply);
    QFETCH(QString, address);
    QFETCH(QByteArray, routes);
    if (!interfaceFile.isNull())
        writeFile(sys(QStringLiteral("etc/sysconfig/network-scripts/ifcfg-eth0")), interfaceFile);
    if (!address.isEmpty())
        mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), address.toLatin1() + "\n");
    if (!routes.isNull())
        writeFile(sys(QStringLiteral("proc/net/route")), routes);
    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("IpInfo"))), reply + "\r\n");
}

// Each row gives the interface file before and after, and the resulting resolv.conf, which is
// replaced as a whole: the search line from init is gone.
void TestApiSystem::networkSetting_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("values"); // P1..P5
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("resolv");

    QTest::newRow("numbered keys, one name server")
        << QByteArray("DEVICE=eth0\nBOOTPROTO=none\nIPADDR0=192.168.1.20\nNETMASK0=255.0.0.0\nPREFIX0=8\n"
                      "GATEWAY0=192.168.1.1\nDNS1=8.8.8.8\nDNS2=8.8.4.4\nONBOOT=yes")
        << QStringList{"10.1.2.3", "255.255.255.0", "10.1.2.1", "10.1.2.53", ""}
        << QByteArray("DEVICE=eth0\nBOOTPROTO=none\nIPADDR0=10.1.2.3\nNETMASK0=255.255.255.0\nPREFIX0=24\n"
                      "GATEWAY=10.1.2.1\nDNS1=10.1.2.53\nDNS2=\nONBOOT=yes\n")
        << QByteArray("nameserver 10.1.2.53\n");
    // IPADDR and PREFIX without a number are left as they are, while GATEWAY is changed. Name
    // servers are not added to a file that has no DNS lines, but both still reach resolv.conf.
    QTest::newRow("plain keys keep address and prefix")
        << QByteArray("IPADDR=10.0.0.5\nPREFIX=16\nGATEWAY=10.0.0.1\n")
        << QStringList{"10.1.2.3", "255.255.240.0", "10.1.0.1", "10.1.0.53", "10.1.0.54"}
        << QByteArray("IPADDR=10.0.0.5\nPREFIX=16\nGATEWAY=10.1.0.1\n")
        << QByteArray("nameserver 10.1.0.53\nnameserver 10.1.0.54\n");
    QTest::newRow("prefix 25 from the mask")
        << QByteArray("IPADDR0=10.0.0.5\nPREFIX0=16\n")
        << QStringList{"10.1.2.3", "255.255.255.128", "", "10.1.0.53", ""}
        << QByteArray("IPADDR0=10.1.2.3\nPREFIX0=25\n") << QByteArray("nameserver 10.1.0.53\n");
}

// Follows one accepted change through the places it reaches: the interface file, resolv.conf,
// ipadd.txt, the programs run, the imported accounts and both copies of the XMPP configuration.
void TestApiSystem::networkSetting()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, resolv);

    const QString strInterface = sys(QStringLiteral("etc/sysconfig/network-scripts/ifcfg-eth0"));
    writeFile(strInterface, before);
    mpSettings->send(rec(QStringLiteral("tessalosetting"), QStringLiteral("IpSetting"), values.at(0), values.at(1),
                         values.at(2), values.at(3), values.at(4)));
    QCOMPARE(mpSettings->readUntil("\r\n", 30000), QByteArray("Ip_Set_Successful\r\n"));
    // The settings program restarts the unit itself: nothing more comes.
    QCOMPARE(mpSettings->drain(), QByteArray());

    QCOMPARE(readFile(strInterface), after);
    QCOMPARE(readFile(sys(QStringLiteral("etc/resolv.conf"))), resolv);
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/ipadd.txt")), values.at(0).toLatin1());
    // Compared at once and not polled, so the success reply must come after the last of these
    // runs.
    QCOMPARE(runs(), ConfiguredRuns(values.at(0)));
    // The fixed accounts and their passwords reached the server in the
    // import file alone, which is gone again.
    const QByteArray baImported = mpEnv->readFile(QStringLiteral("imported.xml"));
    QCOMPARE(baImported.count("<user "), 5);
    QVERIFY2(baImported.contains("<host jid=\"" + values.at(0).toLatin1() + "\">"), baImported.constData());
    QVERIFY(baImported.contains("<user name=\"nuvadmin\" password=\"svc-pw\"/>"));
    for (const char *pszAccount : {"tessaloadmin", "oroadmin", "tessalomaster", "oromaster"})
        QVERIFY2(baImported.contains("<user name=\"" + QByteArray(pszAccount) + "\" password=\"adm-pw\"/>"), pszAccount);
    QCOMPARE(QDir(mpEnv->configDir() + QStringLiteral("/chat")).entryList({QStringLiteral("accounts-*")}, QDir::AllEntries),
             QStringList());

    // Builds the expected configuration from the same template. The filled file must be found both
    // in the server's own chat folder and in the XMPP server's folder.
    QByteArray baFilled = kTemplate;
    baFilled.replace("NUVHOST", values.at(0).toLatin1());
    QByteArray baCommas = values.at(0).toLatin1();
    baCommas.replace('.', ',');
    baFilled.replace("HOSTIP", baCommas);
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/chat/ejabberd.cfg")), baFilled);
    QCOMPARE(readFile(sys(QStringLiteral("etc/ejabberd/ejabberd.cfg"))), baFilled);
}

// Apart from the last row, each row spoils one value and keeps the address and mask otherwise
// valid, so the refusal can be put down to that value. Gateway and name servers may be empty;
// address and mask may not.
void TestApiSystem::networkSettingRefused_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("interfaceFile");

    const QString strMask = QStringLiteral("255.255.255.0");
    QTest::newRow("blank after the mask") << QStringList{"10.1.2.3", "255.255.255.0 ", "", "", ""} << true;
    // The values end up in KEY=value lines, so a line end inside one would add a setting of its
    // own, here ONBOOT=no.
    QTest::newRow("line end in the gateway") << QStringList{"10.1.2.3", strMask, "10.1.2.1\nONBOOT=no", "", ""} << true;
    QTest::newRow("equals sign") << QStringList{"10.1.2.3", strMask, "", "DNS1=1.1.1.1", ""} << true;
    QTest::newRow("quote") << QStringList{"10.1.2.3\"", strMask, "", "", ""} << true;
    QTest::newRow("letters") << QStringList{"10.1.2.3", strMask, "", "", "dns.example"} << true;
    QTest::newRow("no address") << QStringList{"", strMask, "", "", ""} << true;
    QTest::newRow("no mask") << QStringList{"10.1.2.3", "", "", "", ""} << true;
    QTest::newRow("number above 255") << QStringList{"10.1.2.256", strMask, "", "", ""} << true;
    QTest::newRow("three numbers") << QStringList{"10.1.2", strMask, "", "", ""} << true;
    QTest::newRow("empty part") << QStringList{"10..2.3", strMask, "", "", ""} << true;
    // A leading zero is refused because some address parsers read such a number as octal, where
    // 010 means 8.
    QTest::newRow("leading zero") << QStringList{"010.1.2.3", strMask, "", "", ""} << true;
    // The values are all valid here; the missing interface file alone causes the refusal.
    QTest::newRow("no interface file") << QStringList{"10.1.2.3", strMask, "10.1.2.1", "10.1.2.53", ""} << false;
}

// A refusal must leave no trace. The old contents are put in place first, then the interface file,
// ipadd.txt and resolv.conf are compared with them, and no program may have run.
void TestApiSystem::networkSettingRefused()
{
    QFETCH(QStringList, values);
    QFETCH(bool, interfaceFile);

    const QString strInterface = sys(QStringLiteral("etc/sysconfig/network-scripts/ifcfg-eth0"));
    const QByteArray baBefore("IPADDR0=10.0.0.5\nNETMASK0=255.0.0.0\nGATEWAY0=10.0.0.1\nDNS1=10.0.0.53\n");
    if (interfaceFile)
        writeFile(strInterface, baBefore);
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "10.0.0.5");

    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("IpSetting"), values.at(0),
                                 values.at(1), values.at(2), values.at(3), values.at(4))),
             QByteArray("Ip_Set_Unsuccessful\r\n"));
    QCOMPARE(readFile(strInterface), interfaceFile ? baBefore : QByteArray("<missing>"));
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/ipadd.txt")), QByteArray("10.0.0.5"));
    QCOMPARE(readFile(sys(QStringLiteral("etc/resolv.conf"))), QByteArray("search example.org\nnameserver 9.9.9.9\n"));
    QCOMPARE(runs(), QStringList());
}

// The same command from a peer other than the settings program has a second effect: after the
// success reply the server announces a reboot and runs shutdown.
void TestApiSystem::addressChangeFromAnotherPeerRestartsTheUnit()
{
    writeFile(sys(QStringLiteral("etc/sysconfig/network-scripts/ifcfg-eth0")), "IPADDR0=10.0.0.5\n");
    ControlPeer oAdmin;
    oAdmin.login(QStringLiteral("tessaloadmin"));
    oAdmin.send(rec(QStringLiteral("tessaloadmin"), QStringLiteral("IpSetting"), QStringLiteral("10.9.8.7"),
                    QStringLiteral("255.255.0.0")));
    QCOMPARE(oAdmin.readUntil("Reboot|1\r\n", 30000), QByteArray("Ip_Set_Successful\r\nReboot|1\r\n"));
    // Polled, because the shutdown run may come after the reply that has just been read. It must
    // be the last entry, behind the complete configuration.
    QTRY_COMPARE_WITH_TIMEOUT(runs(), ConfiguredRuns(QStringLiteral("10.9.8.7"))
                                          << QStringLiteral("shutdown -r now"), 15000);
}

void TestApiSystem::missingTemplateIsReported()
{
    QFile::remove(mpEnv->configDir() + QStringLiteral("/chat/ejabberd.cfg.def"));
    writeFile(sys(QStringLiteral("etc/sysconfig/network-scripts/ifcfg-eth0")), "IPADDR0=10.0.0.5\n");
    ControlPeer oAdmin;
    oAdmin.login(QStringLiteral("tessaloadmin"));
    // The network is changed, the XMPP server is left alone, the requester
    // is told and the unit is not restarted.
    QCOMPARE(oAdmin.ask(rec(QStringLiteral("tessaloadmin"), QStringLiteral("IpSetting"), QStringLiteral("10.9.8.7"),
                            QStringLiteral("255.255.0.0"))),
             QByteArray("Ip_Set_Unsuccessful\r\n"));
    // One entry shows how far the server got: the network was restarted, but neither ejabberdctl
    // nor shutdown followed.
    QCOMPARE(runs(), QStringList{QStringLiteral("service network restart")});
    QCOMPARE(readFile(sys(QStringLiteral("etc/sysconfig/network-scripts/ifcfg-eth0"))), QByteArray("IPADDR0=10.9.8.7\n"));
    QVERIFY(!QFileInfo::exists(sys(QStringLiteral("etc/ejabberd/ejabberd.cfg"))));
}

// The run column holds the program's actual arguments. The logged column is the text that ends the
// log, which names the command without "now".
void TestApiSystem::power_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("Reboot") << "Reboot" << QByteArray("Reboot|1\r\n") << "shutdown -r now"
                            << QByteArray(": Reboot -> shutdown -r\r\n");
    QTest::newRow("PowerOff") << "PowerOff" << QByteArray("PowerOff|1\r\n") << "shutdown now"
                              << QByteArray(": PowerOff -> shutdown\r\n");
}

void TestApiSystem::power()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, reply);
    QFETCH(QString, run);
    QFETCH(QByteArray, logged);

    // init does not remove this copy, so without this line the second row could be checked against
    // the log kept by the first.
    QFile::remove(mpEnv->path(QStringLiteral("log-at-shutdown.txt")));
    ControlPeer oPeer;
    oPeer.login(QStringLiteral("tessalosetting"));
    QCOMPARE(oPeer.ask(rec(QStringLiteral("tessalosetting"), word)), reply);
    QCOMPARE(runs(), QStringList{run});
    // Who asked, and what was run, were in the log before the program ran.
    const QByteArray baLog = mpEnv->readFile(QStringLiteral("log-at-shutdown.txt"));
    QVERIFY2(baLog.contains("Split Received -> " + rec(QStringLiteral("tessalosetting"), word)), baLog.right(400));
    // The copy has to end with this line, so nothing else was logged between it and the start of
    // the program.
    QVERIFY2(baLog.endsWith(logged), baLog.right(400));
}

// terminate() sends SIGTERM on Unix. A process that does not handle it would be reported as
// CrashExit, so NormalExit shows that the server caught the signal and left by itself. The command
// sent just before must be in the log too, and the stop message must be its last line.
void TestApiSystem::stopSignalWritesTheLog()
{
    mpSettings->send(rec(QStringLiteral("tessalosetting"), QStringLiteral("LastWordBeforeStop")));
    mpServer->terminate();
    QVERIFY(mpServer->waitForFinished(15000));
    QCOMPARE(mpServer->exitStatus(), QProcess::NormalExit);
    const QByteArray baLog = mpEnv->readFile(QStringLiteral("config/nuvapilog.txt"));
    QVERIFY(baLog.contains("<Cmd>LastWordBeforeStop</Cmd>"));
    QVERIFY2(baLog.endsWith(": Server -> stopped by a signal\r\n"), baLog.right(400));
}

void TestApiSystem::usbScripts()
{
    // Unmounting starts at once; mounting 5 seconds later, while the server
    // goes on serving (the probe behind the command is answered first).
    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("UnmountUSB"))), QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(runs(), QStringList{QStringLiteral("usbumount")}, 10000);

    // Forgets the unmount, so that the checks below count the two mount scripts alone.
    QFile::remove(mstrRecord);
    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("MountUSB"))), QByteArray());
    QCOMPARE(mpSettings->ask(rec(QStringLiteral("tessalosetting"), QStringLiteral("MountWallUSB"))), QByteArray());
    // Both commands have been taken, yet neither script has started: this is the delay being
    // checked.
    QCOMPARE(runs(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 2, 20000);
    QStringList lstRuns = runs();
    // Either script may be recorded first, so the entries are sorted before they are compared.
    lstRuns.sort();
    QCOMPARE(lstRuns, (QStringList{QStringLiteral("mountusb"), QStringLiteral("wallmount")}));
}

// This peer connects but does not log in. Its five commands go over one connection, so a refusal
// must also leave that connection usable for the next command.
void TestApiSystem::commandsNeedASession()
{
    ControlPeer oAnonymous;
    for (const char *pszWord : {"Reboot", "PowerOff", "MountUSB", "UnmountUSB", "MountWallUSB"})
        QCOMPARE(oAnonymous.ask(rec(QStringLiteral("nobody"), QLatin1String(pszWord))), QByteArray("Error12\r\n"));
    QCOMPARE(runs(), QStringList());
}

// Gives the test an event loop without needing a display. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestApiSystem)
#include "tst_apisystem.moc"
