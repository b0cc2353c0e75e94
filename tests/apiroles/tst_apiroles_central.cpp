// The central server (role 1) as a program: the role's build of NUVApiServer
// on port 9982 with a scratch database listing three units (127.0.0.5,
// 127.0.0.6, 127.0.0.51). A listener of this test on 127.0.0.5 stands for
// the control server of the first unit (the unit port is a setting, so it
// does not collide with 9982); the other two units are down. Another
// listener stands for the recorder web service.
#include "ApiRolesSupport.h"

#include <memory>

using namespace apiroles;

namespace {

// The indented record form, as the central server writes it.
QByteArray indented(const QString &strUN, const QString &strPwd, const QString &strCmd, const QString &strP1 = QString(),
                    const QString &strP2 = QString())
{
    // Three head fields and ten parameters. The record carries all thirteen tags even when only a
    // few values are given; the rest become empty elements such as <P3></P3>.
    const QStringList lstTags = {QStringLiteral("UN"), QStringLiteral("Pwd"), QStringLiteral("Cmd"),
                                 QStringLiteral("P1"), QStringLiteral("P2"),  QStringLiteral("P3"),
                                 QStringLiteral("P4"), QStringLiteral("P5"),  QStringLiteral("P6"),
                                 QStringLiteral("P7"), QStringLiteral("P8"),  QStringLiteral("P9"),
                                 QStringLiteral("P10")};
    const QStringList lstValues = {strUN, strPwd, strCmd, strP1, strP2};
    QString strXml = QStringLiteral("<P>\n");
    for (int n = 0; n < lstTags.size(); ++n) {
        QString strValue = n < lstValues.size() ? lstValues.at(n) : QString();
        // The ampersand goes first, or the one in a fresh &lt; would be escaped again. "a&b<c"
        // becomes "a&amp;b&lt;c"; a ">" stays as it is.
        strValue.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
        // The two-argument arg() fills both places in one pass, so a percent sign in the value is
        // not taken for a placeholder.
        strXml += QStringLiteral(" <%1>%2</%1>\n").arg(lstTags.at(n), strValue);
    }
    strXml += QStringLiteral("</P>\n");
    return strXml.toLatin1();
}

// The recorder web service: answers every GET with the status it is given
// and keeps the request heads.
class Recorder : public QObject
{
public:
    // Works inside the test process, so it accepts and answers only while a test runs the event
    // loop, as the waiting helpers do.
    Recorder()
    {
        connect(&mcServer, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *pSocket = mcServer.nextPendingConnection()) {
                connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() {
                    // A request head may arrive in several pieces, so each socket gathers its own
                    // bytes in a dynamic property until the blank line is there.
                    pSocket->setProperty("in", pSocket->property("in").toByteArray() + pSocket->readAll());
                    const QByteArray baIn = pSocket->property("in").toByteArray();
                    if (!baIn.contains("\r\n\r\n"))
                        return;
                    // Kept without the closing blank line. After a split at "\n" each line but the
                    // last still ends in "\r", which record() counts on in its comparisons.
                    mlstHeads.append(baIn.left(baIn.indexOf("\r\n\r\n")));
                    const QByteArray baBody = "recorder says hello";
                    pSocket->write("HTTP/1.1 " + mbaStatus + "\r\nContent-Type: text/plain\r\nContent-Length: "
                                   + QByteArray::number(baBody.size()) + "\r\nConnection: close\r\n\r\n" + baBody);
                    // Closes only after the written answer has gone out.
                    pSocket->disconnectFromHost();
                });
                connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system choose a free port. port() gives the chosen one, or 0 if
        // listening failed, which initTestCase() checks.
        mcServer.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }
    quint16 port() const { return mcServer.serverPort(); }

    QTcpServer mcServer;
    // Read when an answer is written, so a test must set it before sending its request.
    QByteArray mbaStatus = "200 OK";
    QList<QByteArray> mlstHeads;
};

} // namespace

// Qt Test runs the slots in the order declared, and they share one server, one logged-in client
// and one unit link. linkLogsInOnEachGreeting() must stay before matrix(), because it takes the
// link that matrix() uses.
class TestApiRolesCentral : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void record_data();
    void record();
    void recordNeedsASession();
    void recorderDown();
    void t7RoomsAnswersNothing();
    void linkLogsInOnEachGreeting();
    void matrix_data();
    void matrix();
    void matrixNeedsASession();

private:
    QByteArray unitRead(int nTimeoutMs, int nBytes);

    std::unique_ptr<TestEnv> mpEnv;
    std::unique_ptr<Recorder> mpRecorder;
    std::unique_ptr<QTcpServer> mpUnit;
    // Null until linkLogsInOnEachGreeting() accepts the connection. The socket belongs to mpUnit
    // and is deleted with it.
    QTcpSocket *mpUnitLink = nullptr; // the central server's link, as the unit sees it
    // Bytes read from the link and not yet handed out; unitRead() empties it on each call.
    QByteArray mbaUnitIn;
    // Owned here as a plain pointer; stopServer() deletes it and sets it back to null.
    QProcess *mpServer = nullptr;
    std::unique_ptr<ControlPeer> mpClient; // a program on the central machine, logged in as "ctl"
};

// The listeners come first because their ports are known only once they listen. The settings and
// the unit list are then written before the server starts.
void TestApiRolesCentral::initTestCase()
{
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    const QString strDb = mpEnv->createScratchDatabase();
    QVERIFY(!strDb.isEmpty());
    mpEnv->setIniValue(QStringLiteral("database/central_name"), strDb);

    mpUnit = std::make_unique<QTcpServer>();
    QVERIFY(mpUnit->listen(QHostAddress(QStringLiteral("127.0.0.5")), 0));
    mpEnv->setIniValue(QStringLiteral("central/unit_port"), QString::number(mpUnit->serverPort()));
    // Holds markup characters on purpose, so the login sent over the unit link also checks the
    // escaping.
    mpEnv->setIniValue(QStringLiteral("accounts/master_password"), QStringLiteral("m@st&r<1>"));
    mpRecorder = std::make_unique<Recorder>();
    QVERIFY(mpRecorder->port() != 0);
    mpEnv->setIniValue(QStringLiteral("recorder/host"), QStringLiteral("127.0.0.1"));
    mpEnv->setIniValue(QStringLiteral("recorder/port"), QString::number(mpRecorder->port()));

    QSqlDatabase oDb = mpEnv->database(QStringLiteral("seed"));
    QVERIFY(oDb.isOpen());
    // The rows for "all" expect the units in this order, with .6 before .51; sorting the addresses
    // as text would put .51 first.
    QVERIFY(exec(oDb, QStringLiteral("INSERT INTO encoderlist (EncoderName, EncoderIP) VALUES "
                                     "('room 5', '127.0.0.5'), ('room 6', '127.0.0.6'), ('room 51', '127.0.0.51')")));

    // Null when something already answers on port 9982, or when the program does not open that
    // port within 15 seconds.
    mpServer = startServerAt(*mpEnv, QStringLiteral(ROLE1_PROGRAM));
    QVERIFY(mpServer);
    mpClient = std::make_unique<ControlPeer>();
    QVERIFY(mpClient->connected());
    mpClient->send(rec(QStringLiteral("ctl"), QString(), QStringLiteral("Login")));
    // A login here is answered with silence. The session stays with this connection, so the later
    // tests send their commands through the same client.
    QCOMPARE(mpClient->drain(), QByteArray());
}

// The server is stopped while its peers still exist, and the environment goes last because the
// server's working directory and output file are in its scratch home.
void TestApiRolesCentral::cleanupTestCase()
{
    mpClient.reset();
    stopServer(mpServer);
    mpUnit.reset();
    mpRecorder.reset();
    mpEnv.reset();
}

// "target" is the request path the recorder must see and "answer" the client's reply. In the path
// each address is followed by a comma, in the reply by "#"; the last field of the reply is 1 for
// success and 0 for failure.
void TestApiRolesCentral::record_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("targets");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray ok = "200 OK";
    QTest::newRow("start two units") << "start" << "127.0.0.5#127.0.0.6" << ok
                                     << QByteArray("/emsstatus.php?startallrec~127.0.0.5,127.0.0.6,")
                                     << QByteArray("Record|start|~127.0.0.5#127.0.0.6#|1");
    QTest::newRow("action in capitals") << "START" << "127.0.0.5#127.0.0.6" << ok
                                        << QByteArray("/emsstatus.php?startallrec~127.0.0.5,127.0.0.6,")
                                        << QByteArray("Record|start|~127.0.0.5#127.0.0.6#|1");
    QTest::newRow("stop all") << "stop" << "all" << ok
                              << QByteArray("/emsstatus.php?stopallrec~127.0.0.5,127.0.0.6,127.0.0.51,")
                              << QByteArray("Record|stop|~127.0.0.5#127.0.0.6#127.0.0.51#|1");
    // The word only has to contain "all": "small" selects each listed unit, just as "all" does.
    QTest::newRow("text containing all") << "start" << "small" << ok
                                         << QByteArray("/emsstatus.php?startallrec~127.0.0.5,127.0.0.6,127.0.0.51,")
                                         << QByteArray("Record|start|~127.0.0.5#127.0.0.6#127.0.0.51#|1");
    // An action that is not known still reaches the recorder, but with the bare address list: the
    // action and the "~" are left out of both path and reply.
    QTest::newRow("unknown action") << "pause" << "all" << ok
                                    << QByteArray("/emsstatus.php?127.0.0.5,127.0.0.6,127.0.0.51,")
                                    << QByteArray("Record|127.0.0.5#127.0.0.6#127.0.0.51#|1");
    // The poll has its own path prefix, and its reply leaves the action field out.
    QTest::newRow("status poll") << "status" << "127.0.0.5#127.0.0.6" << ok
                                 << QByteArray("/emsstatus.php?checkRunningStatus~statusallrec~127.0.0.5,127.0.0.6,")
                                 << QByteArray("Record|~127.0.0.5#127.0.0.6#|1");
    QTest::newRow("trailing #") << "start" << "127.0.0.5#" << ok
                                << QByteArray("/emsstatus.php?startallrec~127.0.0.5,,")
                                << QByteArray("Record|start|~127.0.0.5##|1");
    // Without a "#" the text is not taken as a list, so no address is passed on; the request is
    // still made and reported as 1.
    QTest::newRow("one address, no #") << "start" << "127.0.0.5" << ok << QByteArray("/emsstatus.php?startallrec~")
                                       << QByteArray("Record|start|~|1");
    // "x&delete=1" and "a b" are dropped, unlike an empty piece, so their characters never get
    // into the request path.
    QTest::newRow("piece that is no address") << "start" << "127.0.0.5#x&delete=1#a b" << ok
                                              << QByteArray("/emsstatus.php?startallrec~127.0.0.5,")
                                              << QByteArray("Record|start|~127.0.0.5#|1");
    QTest::newRow("recorder answers an error") << "start" << "127.0.0.5#" << QByteArray("404 Not Found")
                                               << QByteArray("/emsstatus.php?startallrec~127.0.0.5,,")
                                               << QByteArray("Record|start|~127.0.0.5##|0");
}

void TestApiRolesCentral::record()
{
    QFETCH(QString, action);
    QFETCH(QString, targets);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, answer);

    // Status and list are prepared before sending, since the recorder answers during the wait for
    // the client's reply.
    mpRecorder->mbaStatus = status;
    mpRecorder->mlstHeads.clear();
    // The third parameter shows up in neither the expected path nor the expected reply.
    mpClient->send(rec(QStringLiteral("ctl"), QString(), QStringLiteral("Record"), {action, targets, QStringLiteral("x")}));
    // The answer carries no line end.
    QCOMPARE(mpClient->readUntil(answer), answer);
    QCOMPARE(mpRecorder->mlstHeads.size(), 1);
    const QList<QByteArray> lstHead = mpRecorder->mlstHeads.first().split('\n');
    QCOMPARE(lstHead.first(), "GET " + target + " HTTP/1.1\r");
    QVERIFY(lstHead.contains("Host: 127.0.0.1:" + QByteArray::number(mpRecorder->port()) + "\r"));
    // One answer per request, also after an error.
    QCOMPARE(mpClient->drain(), QByteArray());
}

// The same user name on a new connection without a login is refused: the session belongs to the
// connection, not to the name.
void TestApiRolesCentral::recordNeedsASession()
{
    mpRecorder->mlstHeads.clear();
    ControlPeer oStranger;
    oStranger.send(rec(QStringLiteral("ctl"), QString(), QStringLiteral("Record"),
                       {QStringLiteral("start"), QStringLiteral("all")}));
    QCOMPARE(oStranger.drain(), QByteArray("Error12\r\n"));
    // Keeps the event loop running a little longer, so that a request sent by mistake would reach
    // the recorder before the check.
    QTest::qWait(200);
    QVERIFY(mpRecorder->mlstHeads.isEmpty());
}

void TestApiRolesCentral::recorderDown()
{
    quint16 nClosed = 0;
    {
        // Listening and closing again yields a port number on which nothing answers, so the
        // server's connection is refused.
        QTcpServer oGone;
        QVERIFY(oGone.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        nClosed = oGone.serverPort();
    }
    // Changed while the server runs, so the test relies on the setting being read again for the
    // request.
    mpEnv->setIniValue(QStringLiteral("recorder/port"), QString::number(nClosed));
    mpClient->send(rec(QStringLiteral("ctl"), QString(), QStringLiteral("Record"),
                       {QStringLiteral("stop"), QStringLiteral("127.0.0.6#")}));
    QCOMPARE(mpClient->readUntil("|0"), QByteArray("Record|stop|~127.0.0.6##|0"));
    QCOMPARE(mpClient->drain(), QByteArray());
    // Points the server back at the live recorder for whatever runs later.
    mpEnv->setIniValue(QStringLiteral("recorder/port"), QString::number(mpRecorder->port()));
}

// Silence is expected with and without a session, whereas Record without one is answered with an
// error.
void TestApiRolesCentral::t7RoomsAnswersNothing()
{
    ControlPeer oStranger;
    oStranger.send(rec(QStringLiteral("anyone"), QString(), QStringLiteral("T7Rooms"), {QStringLiteral("x")}));
    QCOMPARE(oStranger.drain(), QByteArray());
    mpClient->send(rec(QStringLiteral("ctl"), QString(), QStringLiteral("T7Rooms")));
    QCOMPARE(mpClient->drain(), QByteArray());
}

// Waits until nBytes have come or the time is up, then returns everything gathered, which may be
// more or less than nBytes. Surplus bytes therefore fail the caller's comparison. Asking for 1
// byte with a short time checks that the link stays silent.
QByteArray TestApiRolesCentral::unitRead(int nTimeoutMs, int nBytes)
{
    waitOrSay([&]() {
        if (mpUnitLink)
            mbaUnitIn += mpUnitLink->readAll();
        return mbaUnitIn.size() >= nBytes;
    }, nTimeoutMs, "the bytes from the unit link");
    const QByteArray ba = mbaUnitIn;
    mbaUnitIn.clear();
    return ba;
}

void TestApiRolesCentral::linkLogsInOnEachGreeting()
{
    // The links dial 20 s after the start.
    QVERIFY(QTest::qWaitFor([&]() { return mpUnit->hasPendingConnections(); }, 45000));
    mpUnitLink = mpUnit->nextPendingConnection();
    QCOMPARE(mpUnitLink->peerAddress().toString(), QStringLiteral("127.0.0.1"));
    // Nothing until the unit greets.
    QCOMPARE(unitRead(300, 1), QByteArray());

    // The login is expected in the indented form, with the password escaped by indented().
    const QByteArray baLogin = indented(QStringLiteral("tessalomaster"), QStringLiteral("m@st&r<1>"), QStringLiteral("Login"));
    // A unit of this system greets with the reply line "Login".
    mpUnitLink->write("Login\r\n");
    // Asking for the full length makes the wait last until the whole record is in, even if it
    // comes in pieces.
    QCOMPARE(unitRead(10000, baLogin.size()), baLogin);
    // Answers of the unit are dropped.
    mpUnitLink->write("Login Successful.\nNow Please send a command:\r\n");
    QCOMPARE(unitRead(300, 1), QByteArray());
    // An older unit greets with "Login:".
    mpUnitLink->write("LOGIN:");
    // The second greeting on the same connection brings a second login, and capitals make no
    // difference.
    QCOMPARE(unitRead(10000, baLogin.size()), baLogin);
}

void TestApiRolesCentral::matrix_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destinations");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("forwarded"); // to the connected unit 127.0.0.5

    QTest::newRow("all") << "on" << "127.0.0.7" << "all"
                         << QByteArray("Matrix|127.0.0.5|on|1\r\nMatrix|127.0.0.6|on|0\r\nMatrix|127.0.0.51|on|0\r\n")
                         << true;
    QTest::newRow("ALL") << "off" << "127.0.0.7" << "ALL"
                         << QByteArray("Matrix|127.0.0.5|off|1\r\nMatrix|127.0.0.6|off|0\r\nMatrix|127.0.0.51|off|0\r\n")
                         << true;
    QTest::newRow("all leaves the source out") << "on" << "127.0.0.6" << "all"
                                               << QByteArray("Matrix|127.0.0.5|on|1\r\nMatrix|127.0.0.51|on|0\r\n")
                                               << true;
    QTest::newRow("unit not listed") << "on" << "127.0.0.7" << "10.9.9.9" << QByteArray("Error 101\r\n") << false;
    QTest::newRow("destination holds the source") << "on" << "127.0.0.5" << "127.0.0.51"
                                                  << QByteArray("Error 102\r\n") << false;
    QTest::newRow("one unit") << "off" << "127.0.0.7" << "127.0.0.5" << QByteArray("Matrix|127.0.0.5|off|1\r\n")
                              << true;
    // The lines follow the order of the request, not of the unit list, and the trailing "#" adds
    // no entry, unlike in Record.
    QTest::newRow("list of units") << "on" << "127.0.0.7" << "127.0.0.6#127.0.0.5#"
                                   << QByteArray("Matrix|127.0.0.6|on|0\r\nMatrix|127.0.0.5|on|1\r\n") << true;
    QTest::newRow("list with a unit not listed") << "on" << "127.0.0.7" << "127.0.0.5#10.9.9.9"
                                                 << QByteArray("Error 101\r\n") << false;
}

void TestApiRolesCentral::matrix()
{
    QFETCH(QString, action);
    QFETCH(QString, source);
    QFETCH(QString, destinations);
    QFETCH(QByteArray, answer);
    QFETCH(bool, forwarded);
    // Fails with a clear message when the link test did not run or the link has dropped since,
    // instead of using a null or closed socket.
    QVERIFY2(mpUnitLink && mpUnitLink->state() == QAbstractSocket::ConnectedState, "the unit link is not up");

    mpClient->send(rec(QStringLiteral("ctl"), QString(), QStringLiteral("Matrix"), {action, source, destinations}));
    QCOMPARE(mpClient->drain(), answer);
    // The unit receives the action and the source but not the destinations, under the master name
    // with an empty password.
    const QByteArray baForward = indented(QStringLiteral("tessalomaster"), QString(), QStringLiteral("Matrix"), action, source);
    // A forwarded record gets up to 10 seconds to arrive; otherwise 300 ms of silence is taken as
    // proof that nothing was sent.
    QCOMPARE(unitRead(forwarded ? 10000 : 300, forwarded ? baForward.size() : 1),
             forwarded ? baForward : QByteArray());
}

// Without a session Matrix gets no reply at all, where Record gets Error12, and nothing may reach
// the unit.
void TestApiRolesCentral::matrixNeedsASession()
{
    ControlPeer oStranger;
    oStranger.send(rec(QStringLiteral("ctl"), QString(), QStringLiteral("Matrix"),
                       {QStringLiteral("on"), QStringLiteral("127.0.0.7"), QStringLiteral("all")}));
    QCOMPARE(oStranger.drain(), QByteArray());
    QCOMPARE(unitRead(300, 1), QByteArray());
}

// The guiless main creates a core application, which provides the event loop the sockets need
// without a display.
QTEST_GUILESS_MAIN(TestApiRolesCentral)
#include "tst_apiroles_central.moc"
