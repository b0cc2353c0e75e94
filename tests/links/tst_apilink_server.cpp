// The control-server link against the real control server: NUVApiServer from
// build/bin on 9982 with a scratch database. A requester logs in from
// 127.0.0.2, its commands are relayed to the client and the client's answers
// come back to it; the client's pushes reach the other logged-in clients.
#include "CNuvApiClient.h"
#include "LinksSupport.h"
#include "TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QByteArray s_baLoginOk = "Login\r\nLogin Successful.\nNow Please send a command:\r\n";

QByteArray request(const char *pszUser, const char *pszPwd, const char *pszCmd, const QString &strP1 = QString(),
                   const QString &strP2 = QString())
{
    return CNuvApiClient::RecordText(QLatin1String(pszUser), QLatin1String(pszPwd), QLatin1String(pszCmd),
                                     {strP1, strP2})
        .toLatin1();
}

// A client of the control server from another address of the loopback net.
class Remote
{
public:
    Remote()
    {
        // Binding before the connect fixes the source address; otherwise the system would choose
        // it and the server would not see this peer as 127.0.0.2.
        mcSocket.bind(QHostAddress(QStringLiteral("127.0.0.2")));
        mcSocket.connectToHost(QHostAddress::LocalHost, CNuvApiClient::knPort);
        mcSocket.waitForConnected(3000);
    }
    void send(const QByteArray &baData) { mcSocket.write(baData); mcSocket.flush(); }
    // Runs the event loop until baEnd has arrived nCount times.
    QByteArray readUntil(const QByteArray &baEnd, int nCount = 1, int nMs = 5000)
    {
        QElapsedTimer oTimer;
        oTimer.start();
        // On a timeout the loop ends as well, and the caller's comparison then fails on whatever
        // bytes did arrive.
        while (mbaData.count(baEnd) < nCount && oTimer.elapsed() < nMs) {
            QTest::qWait(10);
            mbaData += mcSocket.readAll();
        }
        // Everything read is handed over, including bytes after the last baEnd, so an exact
        // comparison also notices surplus answers.
        const QByteArray baOut = mbaData;
        mbaData.clear();
        return baOut;
    }

private:
    QTcpSocket mcSocket;
    QByteArray mbaData;
};

} // namespace

class TestApiLinkServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestAnsweredThroughServer();
    void twoRequestsInOneWrite();
    void pushReachesOtherClients();

private:
    TestEnv *mpEnv = nullptr;
    TestPeer *mpDisplay = nullptr;
    CMainWindow *mpWindow = nullptr;
    Remote *mpAlice = nullptr;
};

void TestApiLinkServer::initTestCase()
{
    mpEnv = new TestEnv;
    if (!mpEnv->servicesUp())
        QSKIP("the shared services are not running (scripts/services.sh up)");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    {
        QSqlDatabase oDb = mpEnv->database(QStringLiteral("seed"));
        QVERIFY(oDb.isOpen());
        QSqlQuery oQuery(oDb);
        for (const char *pszUser : {"alice", "bob"}) {
            oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password) VALUES (?, MD5(?))"));
            oQuery.addBindValue(QLatin1String(pszUser));
            oQuery.addBindValue(QStringLiteral("secret"));
            QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
            // Staff: an account in no group is a visitor's and opens no session.
            const QVariant vId = oQuery.lastInsertId();
            // The new id had to be read before this line, because the same query object is
            // prepared again for another statement.
            oQuery.prepare(QStringLiteral("INSERT INTO AppUserGroups (AppuserID, AppGroupID) VALUES (?, 4)"));
            oQuery.addBindValue(vId);
            QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
        }
    }
    // A foreign listener would satisfy the port check after the start, and the tests would then
    // talk to the wrong server.
    QVERIFY2(!TestEnv::waitForPort(CNuvApiClient::knPort, 200), "something already listens on 9982");
    QProcess *pServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"));
    QVERIFY(pServer->state() == QProcess::Running);
    QVERIFY(TestEnv::waitForPort(CNuvApiClient::knPort, 10000));

    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    // The display port listens before the window is made, so a connection the client opens there
    // finds a listener.
    mpDisplay = new TestPeer(9984);
    QVERIFY2(mpDisplay->isListening(), "port 9984 is taken");
    installBuildTraits();
    mpWindow = new CMainWindow;
    CNuvApiClient *pLink = mpWindow->Master()->mpApiClient;
    pLink->CreateClientSocket();   // the timer's first attempt, made at once
    QVERIFY(!pLink->TimerActive());

    mpAlice = new Remote;
    mpAlice->send(request("alice", "secret", "Login"));
    // The greeting has an earlier line end after its first word, so the wait is for its last words
    // and not for a bare line end.
    QCOMPARE(mpAlice->readUntil("command:\r\n"), s_baLoginOk);
}

void TestApiLinkServer::cleanupTestCase()
{
    // After an early stop in initTestCase some of these pointers are still null, which delete
    // accepts.
    delete mpAlice;
    delete mpWindow;
    delete mpDisplay;
    delete mpEnv;
}

void TestApiLinkServer::requestAnsweredThroughServer()
{
    // The password stays empty, since the Login record already opened the session on this
    // connection.
    mpAlice->send(request("alice", "", "PList", QStringLiteral("cnt")));
    QCOMPARE(mpAlice->readUntil("\r\n"), QByteArray("PList|cnt|3|1\r\n"));
    mpAlice->send(request("alice", "", "HDMI", QStringLiteral("on"), QStringLiteral("3")));
    QCOMPARE(mpAlice->readUntil("\r\n"), QByteArray("HDMI|On|3|1\r\n"));
}

void TestApiLinkServer::twoRequestsInOneWrite()
{
    // Both records leave in one write and must be told apart on the way. The two answers are
    // expected in request order, the first with nothing after its bar.
    mpAlice->send(request("alice", "", "DisplayStatus", QStringLiteral("get"), QStringLiteral("zed"))
                  + request("alice", "", "PList", QStringLiteral("all")));
    QCOMPARE(mpAlice->readUntil("\r\n", 2), QByteArray("DisplayStatus|\r\nPList|all|3|tessaloadmin\r\n"));
}

void TestApiLinkServer::pushReachesOtherClients()
{
    Remote oBob;
    oBob.send(request("bob", "secret", "Login"));
    QCOMPARE(oBob.readUntil("command:\r\n"), s_baLoginOk);
    // Nobody asked for this record. The arguments cnt and 1 appear in it, while the name ann does
    // not, and both logged-in peers get the same bytes.
    mpWindow->Master()->WriteUpdateNUVApiClient(QStringLiteral("ann"), QStringLiteral("PList"),
                                                QStringLiteral("cnt"), 1);
    QCOMPARE(oBob.readUntil("\r\n"), QByteArray("PList|UP|cnt|1\r\n"));
    QCOMPARE(mpAlice->readUntil("\r\n"), QByteArray("PList|UP|cnt|1\r\n"));
}

QTEST_MAIN(TestApiLinkServer)
#include "tst_apilink_server.moc"
