// What one peer, or a handful, may cost the unit's other servers: the
// display program (9984), the pointer server (9989), the file relay (9954),
// the call bridge (9979, its peers listed as the room's members), the
// pairing file server (9980) and the control server (9982), each the real
// program with its limits set low in unit.ini. The hostile peers are
// tests/support/hostile_peer.py, from addresses of their own; the
// legitimate clients are on the unit (127.0.0.1), as the room display and
// the unit's own programs are, a host elsewhere and a member of the room
// (listed in roompeers.txt). One row per server: the cases are the same
// for all of them.
#include "CCommandRecord.h"
#include "HostilePeer.h"
#include "TestEnv.h"
#include "UnitKeyPeer.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// So many addresses fill a total, at the least.
const int kFillers = 32;
const int kPerAddress = 2;
const int kTotal = kFillers * kPerAddress;
// Long enough for the connections held to be counted before it runs out.
const int kFirstRecordS = 12;
// Long enough for held connections to be counted before it runs out.
const int kLongFirstRecordS = 300;

// The room's members (roompeers.txt); the servers that serve only the room
// list the attackers' addresses too.
const char kMember[] = "127.0.0.2";
const char kAttackers[] = "127.0.0.20"; // and the addresses after it
const char kNinthHost[] = "127.0.0.90";
const char kLateHost[] = "127.0.0.91";

struct SServer
{
    QString strProgram;
    QStringList lstArgs;
    quint16 nPort;
    QString strPrefix;    // of its unit.ini keys
    QByteArray baFirst;   // a first record it answers
    QByteArray baAnswer;  // in its answer
    bool bStays;          // the connection stays open after its first answer
    bool bX;              // needs an X server
    bool bRoomOnly;       // serves only the unit and the room's peers
    bool bKeyed;          // the unit's own programs open with the unit key
    QByteArray baFailing; // a record that is answered, but is no first record
};


QByteArray pointerHandshake()
{
    QByteArray ba("<CMD><T>R</T><K>1000</K><X>0</X><Y>0</Y><N>probe</N></CMD>");
    return ba + QByteArray(65 - ba.size(), '-');
}

// Connects from strFrom, sends the first record and waits for the answer.
// From the unit it is one of the unit's own programs: with the unit key
// where they send it.
bool answered(const SServer &oServer, const QString &strFrom, QTcpSocket *pKeep = nullptr)
{
    QTcpSocket oOwn;
    QTcpSocket &oSocket = pKeep ? *pKeep : oOwn;
    if (strFrom != QLatin1String("127.0.0.1"))
        oSocket.bind(QHostAddress(strFrom));
    oSocket.connectToHost(QHostAddress::LocalHost, oServer.nPort);
    if (!oSocket.waitForConnected(5000))
        return false;
    if (strFrom == QLatin1String("127.0.0.1") && oServer.bKeyed && !sendUnitKey(oSocket))
        return false;
    oSocket.write(oServer.baFirst);
    QByteArray baIn;
    return QTest::qWaitFor([&]() {
        baIn += oSocket.readAll();
        return baIn.contains(oServer.baAnswer);
    }, 15000);
}

// Connects from strFrom, sends baSend and collects what comes until the
// server closes the connection (*pbClosed) or 15 s have passed.
QByteArray untilClosed(const QString &strFrom, quint16 nPort, const QByteArray &baSend, bool *pbClosed)
{
    QTcpSocket oSocket;
    *pbClosed = false;
    if (!oSocket.bind(QHostAddress(strFrom)))
        return QByteArrayLiteral("<cannot bind>");
    oSocket.connectToHost(QHostAddress::LocalHost, nPort);
    if (!oSocket.waitForConnected(5000))
        return QByteArrayLiteral("<not connected>");
    oSocket.write(baSend);
    QByteArray baIn;
    *pbClosed = QTest::qWaitFor([&]() {
        baIn += oSocket.readAll();
        return oSocket.state() == QAbstractSocket::UnconnectedState;
    }, 15000);
    return baIn + oSocket.readAll();
}

} // namespace

Q_DECLARE_METATYPE(SServer)

class TestServerLimits : public QObject
{
    Q_OBJECT
private slots:
    void connectionsOverTheCapsClosed_data() { servers(); }
    void connectionsOverTheCapsClosed();
    void fewAddressesNeverLockOut_data() { servers(true); }
    void fewAddressesNeverLockOut();
    void failingRecordsKeepNoConnection_data() { servers(true); }
    void failingRecordsKeepNoConnection();
    void nonReaderStaysBounded_data() { servers(); }
    void nonReaderStaysBounded();
    void descriptorsRunOutThenServed_data() { servers(); }
    void descriptorsRunOutThenServed();
    void httpRequestsClosed_data();
    void httpRequestsClosed();
    void callBridgeWantsTheUnitKey();
    void pairFileServerKeepsOwnerOnlyFiles_data();
    void pairFileServerKeepsOwnerOnlyFiles();

private:
    // bControlServer: the control server too, whose other limits are the
    // subject of tst_apislowpeers.
    void servers(bool bControlServer = false);
    // nDescriptors: the server's descriptor limit, when given.
    QProcess *start(const SServer &oServer, int nDescriptors = 0, int nPerAddress = kPerAddress,
                    int nFirstRecordS = kFirstRecordS);

    std::unique_ptr<TestEnv> mpEnv;
    std::unique_ptr<QProcess> mpLimited; // a server under a descriptor limit of its own
};

void TestServerLimits::servers(bool bControlServer)
{
    QTest::addColumn<SServer>("server");
    if (bControlServer)
        QTest::newRow("control server")
            << SServer{QStringLiteral("NUVApiServer"), {}, 9982, QStringLiteral("api/"),
                       CCommandRecord(QStringLiteral("probe"), QString(), QStringLiteral("Ping"), {})
                           .serialize()
                           .toLatin1(),
                       "InvalidCommand|Ping\r\n", true, false, false, true,
                       CCommandRecord(QStringLiteral("alice"), QStringLiteral("x"), QStringLiteral("Login"), {})
                           .serialize()
                           .toLatin1()};
    QTest::newRow("display program") << SServer{QStringLiteral("NUVPlayer"), {}, 9984, QStringLiteral("player/"),
                                                "getPlS", "getPlS|", true, true, false, true, "hello\n"};
    QTest::newRow("pointer server") << SServer{QStringLiteral("NUVMouseServer"), {}, 9989, QStringLiteral("mouse/"),
                                               pointerHandshake(), "<CMD I=\"R\">", true, true, false, false, "<CMD>"};
    QTest::newRow("file relay") << SServer{QStringLiteral("Stream"), {QStringLiteral("-p"), QStringLiteral("9954")},
                                           9954, QStringLiteral("media/relay_"), "USER a\r\nPASS b\r\n", "230 ", true,
                                           false, false, false, "NOOP\r\n"};
    QTest::newRow("call bridge") << SServer{QStringLiteral("CallBridge"), {}, 9979, QStringLiteral("call/bridge_"),
                                            "getstatus|", "cstatus|", true, false, true, true, "hello|"};
    QTest::newRow("pairing file server")
        << SServer{QStringLiteral("PairFileServer"), {QStringLiteral("--address"), QStringLiteral("127.0.0.1")}, 9980,
                   QStringLiteral("pairing/file_server_"), "GET /none HTTP/1.0\r\n\r\n", "404 ", false, false,
                   false, false, "X-Wait: 1\r\n"};
}


QProcess *TestServerLimits::start(const SServer &oServer, int nDescriptors, int nPerAddress, int nFirstRecordS)
{
    // The last test's unit goes first: its end gives TESSALO_HOME back to
    // what it found, which must not undo the new one's.
    mpLimited.reset();
    mpEnv.reset();
    mpEnv = std::make_unique<TestEnv>();
    if (oServer.bX && mpEnv->startXvfb().isEmpty())
        return nullptr;
    // Never the shared unit database, nor the XMPP server.
    mpEnv->setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));
    mpEnv->setIniValue(QStringLiteral("xmpp/port"), QStringLiteral("1"));
    const QString strContacts = mpEnv->path(QStringLiteral("contacts.txt"));
    QFile oContacts(strContacts);
    if (!oContacts.open(QIODevice::WriteOnly) || oContacts.write("me\nu1\n") != 6)
        return nullptr;
    oContacts.close();
    mpEnv->setIniValue(QStringLiteral("call/contacts_file"), strContacts);
    // The call bridge serves the room's members and the paired units: the
    // peers of these tests are members, as the room unit's client lists them.
    QByteArray baPeers;
    for (int n = 2; n <= 6; ++n)
        baPeers += "member 127.0.0." + QByteArray::number(n) + '\n';
    // A server of the room alone serves its attackers only as members.
    if (oServer.bRoomOnly)
        for (int n = 20; n <= 99; ++n)
            baPeers += "member 127.0.0." + QByteArray::number(n) + '\n';
    mpEnv->writeConfigFile(QStringLiteral("roompeers.txt"), baPeers);
    const QString strServed = mpEnv->path(QStringLiteral("served"));
    QDir().mkpath(strServed);
    mpEnv->setIniValue(QStringLiteral("client/pair_folder"), strServed + QLatin1Char('/'));
    mpEnv->setIniValue(oServer.strPrefix + QStringLiteral("max_connections"), QString::number(kTotal));
    mpEnv->setIniValue(oServer.strPrefix + QStringLiteral("max_connections_per_address"), QString::number(nPerAddress));
    // The control server's first record is a login, with a time of its own.
    if (oServer.nPort == 9982)
        mpEnv->setIniValue(QStringLiteral("api/login_idle_timeout_s"), QString::number(nFirstRecordS));
    else
        mpEnv->setIniValue(oServer.strPrefix + QStringLiteral("first_record_timeout_s"), QString::number(nFirstRecordS));
    QStringList lstArgs = oServer.lstArgs;
    if (oServer.strProgram == QLatin1String("Stream"))
        lstArgs << strServed;
    QProcess *pServer = nullptr;
    mpLimited.reset();
    if (nDescriptors > 0) {
        // It raises its soft limit to the hard one.
        mpLimited.reset(startWithDescriptorLimit(*mpEnv, oServer.strProgram, lstArgs, int(nDescriptors / 2),
                                                 int(nDescriptors)));
        pServer = mpLimited.get();
    } else {
        pServer = mpEnv->startProgram(oServer.strProgram, lstArgs);
    }
    if (!TestEnv::waitForPort(oServer.nPort, 20000))
        return nullptr;
    return pServer;
}

void TestServerLimits::connectionsOverTheCapsClosed()
{
    QFETCH(SServer, server);
    QProcess *pServer = start(server);
    QVERIFY2(pServer, "the server did not start");

    // Each host keeps its own cap; the unit's own client is served.
    const QString strPort = QString::number(server.nPort);
    HostilePeer oFirst, oSecond;
    QCOMPARE(oFirst.run(HostilePeer::holdArgs(QStringLiteral("127.0.0.2"), server.nPort, 2 * kPerAddress)), 2 * kPerAddress);
    QTRY_COMPARE_WITH_TIMEOUT(oFirst.openCount(), kPerAddress, 15000);
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));
    QCOMPARE(oSecond.run(HostilePeer::holdArgs(QStringLiteral("127.0.0.3"), server.nPort, 2 * kPerAddress)), 2 * kPerAddress);
    QTRY_COMPARE_WITH_TIMEOUT(oSecond.openCount(), kPerAddress, 15000);
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));

    // Silent connections are closed after the first-record time; one that
    // sent its record in time stays (where connections outlive an answer).
    QTcpSocket oInUse;
    QTRY_COMPARE_WITH_TIMEOUT(oFirst.openCount(), 0, (kFirstRecordS + 15) * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(oSecond.openCount(), 0, 15000);
    QVERIFY(answered(server, QStringLiteral("127.0.0.5"), &oInUse));
    if (server.bStays) {
        // A silent peer that came after it tells when its time would have run out.
        HostilePeer oWitness;
        QCOMPARE(oWitness.run({QStringLiteral("hold"), QStringLiteral("--bind"), QStringLiteral("127.0.0.6"),
                               QStringLiteral("--port"), strPort, QStringLiteral("--count"), QStringLiteral("1")}),
                 1);
        QTRY_COMPARE_WITH_TIMEOUT(oWitness.openCount(), 0, (kFirstRecordS + 15) * 1000);
        QCOMPARE(oInUse.state(), QAbstractSocket::ConnectedState);
    }
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));
    QCOMPARE(pServer->state(), QProcess::Running);
}

// Eight hosts that ask for far more than their share keep only their share:
// a ninth host and a member of the room are served meanwhile. Only as many
// hosts as make up the total fill it; the room's members then have their
// own places, and the unit its own.
void TestServerLimits::fewAddressesNeverLockOut()
{
    QFETCH(SServer, server);
    QProcess *pServer = start(server, 0, 100000, kLongFirstRecordS);
    QVERIFY2(pServer, "the server did not start");

    HostilePeer oEight;
    QCOMPARE(oEight.run(HostilePeer::holdArgs(QLatin1String(kAttackers), server.nPort, 4 * kPerAddress, 8)), 8 * 4 * kPerAddress);
    QTRY_COMPARE_WITH_TIMEOUT(oEight.openCount(), 8 * kPerAddress, 20000);
    QVERIFY2(answered(server, QLatin1String(kNinthHost)), "a ninth host was not served beside eight attackers");
    QVERIFY2(answered(server, QLatin1String(kMember)), "a member was not served beside eight attackers");
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));

    // The others that fill the total; a further host gets nothing.
    HostilePeer oRest, oLate;
    QCOMPARE(oRest.run(HostilePeer::holdArgs(QStringLiteral("127.0.0.28"), server.nPort, 2 * kPerAddress, kFillers - 8)),
             (kFillers - 8) * 2 * kPerAddress);
    QTRY_COMPARE_WITH_TIMEOUT(oRest.openCount(), kTotal - 8 * kPerAddress, 20000);
    QCOMPARE(oLate.run(HostilePeer::holdArgs(QLatin1String(kLateHost), server.nPort, 2)), 2);
    QTRY_COMPARE_WITH_TIMEOUT(oLate.openCount(), 0, 15000);
    // Where the attackers are hosts outside the room, the room's members
    // still find room.
    if (!server.bRoomOnly)
        QVERIFY2(answered(server, QLatin1String(kMember)), "a member was not served while hosts elsewhere fill the total");
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));
    QCOMPARE(oEight.openCount(), 8 * kPerAddress);
    QCOMPARE(pServer->state(), QProcess::Running);
}

// Records that are answered but are not a first record (a failed login, an
// unknown word, a head that never ends) do not keep a connection past its
// first-record time.
void TestServerLimits::failingRecordsKeepNoConnection()
{
    QFETCH(SServer, server);
    const int nFirstRecordS = 2;
    QProcess *pServer = start(server, 0, kPerAddress, nFirstRecordS);
    QVERIFY2(pServer, "the server did not start");
    HostilePeer oFailing;
    QStringList lstArgs = HostilePeer::holdArgs(QLatin1String(kMember), server.nPort, 1);
    // Again and again, each time before the first-record time would run
    // out had the last one started it anew.
    lstArgs << QStringLiteral("--send") << HostilePeer::hex(server.baFailing) << QStringLiteral("--every")
            << QStringLiteral("1.5");
    QCOMPARE(oFailing.run(lstArgs), 1);
    QTRY_COMPARE_WITH_TIMEOUT(oFailing.openCount(), 0, (nFirstRecordS + 20) * 1000);
    QVERIFY(answered(server, QLatin1String(kMember)));
    QCOMPARE(pServer->state(), QProcess::Running);
}

void TestServerLimits::nonReaderStaysBounded()
{
    QFETCH(SServer, server);
    // The flood must not be cut short by the first-record time.
    QProcess *pServer = start(server);
    QVERIFY2(pServer, "the server did not start");
    const qint64 nBeforeKb = residentKb(pServer->processId());
    HostilePeer oFlood;
    const int nSent = oFlood.run({QStringLiteral("flood"), QStringLiteral("--port"), QString::number(server.nPort),
                                  QStringLiteral("--send"), HostilePeer::hex(server.baFirst), QStringLiteral("--bytes"),
                                  QString::number(256 * 1024 * 1024)},
                                 180000);
    QVERIFY(nSent > 0);
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));
    const qint64 nAfterKb = residentKb(pServer->processId());
    qInfo("%s: a peer that never reads sent %d bytes; server %lld kB -> %lld kB", qPrintable(server.strProgram), nSent,
          nBeforeKb, nAfterKb);
    QVERIFY2(nAfterKb - nBeforeKb < 64 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(nAfterKb - nBeforeKb)));
    QCOMPARE(pServer->state(), QProcess::Running);
}

// The unit's own address has no total and a cap above the descriptor
// limit here: its connections use up the descriptors. Once they are
// released a peer from the network is served again.
void TestServerLimits::descriptorsRunOutThenServed()
{
    QFETCH(SServer, server);
    const int nLimit = 160;
    QProcess *pServer = start(server, nLimit, 100000);
    QVERIFY2(pServer, "the server did not start");
    const qint64 nPid = pServer->processId();
    // The soft limit was raised to the hard one.
    QFile oLimits(QStringLiteral("/proc/%1/limits").arg(nPid));
    QVERIFY(oLimits.open(QIODevice::ReadOnly));
    const QByteArray baLimits = oLimits.readAll();
    const QByteArray baFiles = baLimits.mid(baLimits.indexOf("Max open files")).split('\n').value(0).simplified();
    QCOMPARE(baFiles, QByteArray("Max open files 160 160 files"));
    {
        HostilePeer oHold;
        const int nHeld = oHold.run({QStringLiteral("hold"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("--port"), QString::number(server.nPort), QStringLiteral("--count"),
                                     QString::number(nLimit + 60)},
                                    120000);
        QVERIFY(nHeld > 0);
        const bool bExhausted = QTest::qWaitFor([&]() { return descriptorCount(nPid) >= nLimit - 2; }, 30000);
        QVERIFY2(bExhausted, qPrintable(QStringLiteral("%1 connections held, %2 descriptors open")
                                            .arg(nHeld)
                                            .arg(descriptorCount(nPid))));
        QCOMPARE(pServer->state(), QProcess::Running);
    }
    QVERIFY(answered(server, QStringLiteral("127.0.0.2")));
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));
    QCOMPARE(pServer->state(), QProcess::Running);
}

void TestServerLimits::httpRequestsClosed_data()
{
    servers();
}

// A web page in the display's browser reaches every port of the unit from
// the unit's own address: what it sends opens with an HTTP request line,
// and a server that speaks no HTTP closes such a connection unanswered.
void TestServerLimits::httpRequestsClosed()
{
    QFETCH(SServer, server);
    if (server.strProgram == QLatin1String("PairFileServer"))
        QSKIP("the pairing file server speaks HTTP");
    QProcess *pServer = start(server);
    QVERIFY2(pServer, "the server did not start");
    const QByteArray baHost = "Host: 127.0.0.1:" + QByteArray::number(server.nPort) + "\r\n";
    const QList<QByteArray> lstRequests{
        "GET /scrlock HTTP/1.1\r\n" + baHost + "\r\n",
        "POST / HTTP/1.1\r\n" + baHost + "Content-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(server.baFirst.size()) + "\r\n\r\n" + server.baFirst,
        "OPTIONS * HTTP/1.1\r\n" + baHost + "\r\n"};
    for (const QString &strFrom : {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}) {
        for (const QByteArray &baRequest : lstRequests) {
            bool bClosed = false;
            const QByteArray baIn = untilClosed(strFrom, server.nPort, baRequest, &bClosed);
            const QByteArray baWhat = strFrom.toUtf8() + ": " + baRequest.left(baRequest.indexOf('\r')) + " got " + baIn;
            QVERIFY2(bClosed, baWhat.constData());
            QVERIFY2(!baIn.contains(server.baAnswer) && !baIn.contains("HTTP/"), baWhat.constData());
        }
    }
    QVERIFY(answered(server, QStringLiteral("127.0.0.1")));
    QCOMPARE(pServer->state(), QProcess::Running);
}

// The call bridge serves the unit's own programs by their key: from the
// unit's own address without it, nothing.
void TestServerLimits::callBridgeWantsTheUnitKey()
{
    SServer oServer{QStringLiteral("CallBridge"), {}, 9979, QStringLiteral("call/bridge_"), "users|", "usrlist|",
                    true, false, true, true, {}};
    QProcess *pServer = start(oServer);
    QVERIFY2(pServer, "the server did not start");
    // The unit's own call panel, with the key: it hears of every call.
    QTcpSocket oPanel;
    QVERIFY(answered(oServer, QStringLiteral("127.0.0.1"), &oPanel));
    oPanel.readAll();
    for (const QByteArray &baCommand : {QByteArray("users|"), QByteArray("call|u1"), QByteArray("endcall|")}) {
        bool bClosed = false;
        const QByteArray baIn = untilClosed(QStringLiteral("127.0.0.1"), oServer.nPort, baCommand, &bClosed);
        QVERIFY2(bClosed && baIn.isEmpty(), (baCommand + " got " + baIn).constData());
    }
    // No call was placed or ended: the panel's question is the first thing
    // it hears, and the bridge is where it was.
    oPanel.write("getstatus|");
    QByteArray baPanel;
    QVERIFY(QTest::qWaitFor([&]() {
        baPanel += oPanel.readAll();
        return baPanel.contains("cstatus|");
    }, 15000));
    QCOMPARE(baPanel, QByteArray("cstatus|clsFinished"));
    QCOMPARE(pServer->state(), QProcess::Running);
}

void TestServerLimits::pairFileServerKeepsOwnerOnlyFiles_data()
{
    QTest::addColumn<QString>("stored");     // the file in the pair folder
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("asked");      // the name a host on the network asks for
    QTest::addColumn<QByteArray>("status");
    const QString strShare = QStringLiteral("notes~0123456789abcdef0123456789abcdef.txt");
    QTest::newRow("0644") << strShare << 0644 << strShare << QByteArray("HTTP/1.0 200 ");
    QTest::newRow("0604") << strShare << 0604 << strShare << QByteArray("HTTP/1.0 200 ");
    QTest::newRow("0600") << strShare << 0600 << strShare << QByteArray("HTTP/1.0 404 ");
    QTest::newRow("0640") << strShare << 0640 << strShare << QByteArray("HTTP/1.0 404 ");
    // The name alone, or a guessed value, gets nothing.
    QTest::newRow("a name without a share's value") << "notes.txt" << 0644 << "notes.txt" << QByteArray("HTTP/1.0 404 ");
    QTest::newRow("the share's name without its value") << strShare << 0644 << "notes.txt"
                                                         << QByteArray("HTTP/1.0 404 ");
    QTest::newRow("another value") << strShare << 0644 << "notes~00000000000000000000000000000000.txt"
                                   << QByteArray("HTTP/1.0 404 ");
}

// Served as the file relay serves: what others may not read is not sent;
// and only a share's own name, which its announcement tells, is served.
void TestServerLimits::pairFileServerKeepsOwnerOnlyFiles()
{
    QFETCH(QString, stored);
    QFETCH(int, mode);
    QFETCH(QString, asked);
    QFETCH(QByteArray, status);
    SServer oServer{QStringLiteral("PairFileServer"), {QStringLiteral("--address"), QStringLiteral("127.0.0.1")}, 9980,
                    QStringLiteral("pairing/file_server_"), QByteArray(), QByteArray(), false, false, false};
    QProcess *pServer = start(oServer);
    QVERIFY2(pServer, "the server did not start");
    const QString strFile = mpEnv->path(QStringLiteral("served/") + stored);
    QFile oFile(strFile);
    QVERIFY(oFile.open(QIODevice::WriteOnly));
    oFile.write("notes\n");
    oFile.close();
    QCOMPARE(::chmod(QFile::encodeName(strFile).constData(), mode_t(mode)), 0);
    HostilePeer oHost;
    const QString strAnswer = oHost.firstLine({QStringLiteral("ask"), QStringLiteral("--bind"), QStringLiteral("127.0.0.2"),
                                               QStringLiteral("--port"), QStringLiteral("9980"), QStringLiteral("--send"),
                                               HostilePeer::hex("GET /" + asked.toUtf8() + " HTTP/1.0\r\n\r\n")});
    QVERIFY2(strAnswer.startsWith(QStringLiteral("answer ") + HostilePeer::hex(status)), qPrintable(strAnswer));
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_serverlimits.moc"
