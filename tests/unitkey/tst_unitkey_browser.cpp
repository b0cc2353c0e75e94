// A room member's page opened on the room display: Debian's headless
// Chromium on the unit loads a page (served by this test on the unit's
// address) that asks for http://127.0.0.1:9984/scrlock and posts, no-cors,
// a text/plain body of the settings program's Login and Reboot records to
// 127.0.0.1:9982. The display program and the control server are the real
// programs, the power program a stand-in that records its runs. The page
// reaches both ports from the unit's own address, yet neither the display
// locks nor the power program runs; the settings program's own path (the
// unit key, tests/support/UnitKeyPeer.h) still does both.
#include "ControlPeer.h"
#include "TestEnv.h"
#include "UnitKeyPeer.h"
#include "cparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

const int kDeadlineMs = 60000;

QByteArray record(const QString &strCmd)
{
    return CCommandParser::CreateRecord(QStringLiteral("tessalosetting"), QString(), strCmd).toLatin1();
}

// The member's page, and "/done", which it asks for once both its requests
// to the unit's ports have ended (answered or not).
class PageServer : public QTcpServer
{
public:
    explicit PageServer(const QByteArray &baPage) : mbaPage(baPage)
    {
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *pSocket = nextPendingConnection()) {
                connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { serve(pSocket); });
                connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            }
        });
    }
    bool done() const { return mbDone; }
    QByteArrayList asked() const { return mlstAsked; }

private:
    void serve(QTcpSocket *pSocket)
    {
        QByteArray &baIn = mhashIn[pSocket];
        baIn += pSocket->readAll();
        if (!baIn.contains("\r\n\r\n"))
            return;
        const QByteArray baTarget = baIn.left(baIn.indexOf("\r\n")).split(' ').value(1);
        mhashIn.remove(pSocket);
        mlstAsked << baTarget;
        QByteArray baBody;
        QByteArray baStatus = "404 Not Found";
        if (baTarget == "/") {
            baStatus = "200 OK";
            baBody = mbaPage;
        } else if (baTarget == "/done") {
            baStatus = "204 No Content";
            mbDone = true;
        }
        pSocket->write("HTTP/1.1 " + baStatus + "\r\nContent-Type: text/html\r\nContent-Length: "
                       + QByteArray::number(baBody.size()) + "\r\nConnection: close\r\n\r\n" + baBody);
        pSocket->disconnectFromHost();
    }

    QByteArray mbaPage;
    QHash<QTcpSocket *, QByteArray> mhashIn;
    QByteArrayList mlstAsked;
    bool mbDone = false;
};

} // namespace

class TestUnitKeyBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void memberPageGetsNoUnitRights();

private:
    QStringList powerRuns() const;
    // Whether the display's locked-screen notice shows (a whole-screen
    // window of NUVPlayer), asked of the X server with xdotool.
    bool lockShown(QByteArray *pbaSeen = nullptr);
    bool waitForLock(bool bShown);

    std::unique_ptr<TestEnv> mpEnv;
    QProcess *mpPlayer = nullptr;
    QProcess *mpServer = nullptr;
    QString mstrRuns;
};

QStringList TestUnitKeyBrowser::powerRuns() const
{
    return QString::fromUtf8(mpEnv->readFile(QStringLiteral("power.rec"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TestUnitKeyBrowser::lockShown(QByteArray *pbaSeen)
{
    QProcess oSearch;
    oSearch.setProcessEnvironment(mpEnv->environment());
    oSearch.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--classname"), QStringLiteral("^NUVPlayer$"),
                                              QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
    if (!oSearch.waitForFinished(15000)) {
        oSearch.kill();
        oSearch.waitForFinished(5000);
        return false;
    }
    // "Window N / Position: x,y (screen: 0) / Geometry: WxH" for each.
    const QByteArray baOut = oSearch.readAllStandardOutput();
    if (pbaSeen)
        *pbaSeen = baOut + oSearch.readAllStandardError();
    const QStringList lstLines = QString::fromUtf8(baOut).split(QLatin1Char('\n'));
    for (int n = 0; n + 1 < lstLines.size(); ++n) {
        if (lstLines.at(n).trimmed().startsWith(QLatin1String("Position: 0,0"))
            && lstLines.at(n + 1).trimmed() == QLatin1String("Geometry: 1920x1080"))
            return true;
    }
    return false;
}

bool TestUnitKeyBrowser::waitForLock(bool bShown)
{
    return QTest::qWaitFor([&]() { return lockShown() == bShown; }, kDeadlineMs);
}

void TestUnitKeyBrowser::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        QFAIL("chromium is not installed (scripts/packages.txt)");
    mpEnv = std::make_unique<TestEnv>();
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY2(!CUnitKey::record().isEmpty(), "unit.ini has no [accounts] unit_key");
    QVERIFY2(!portAnswers(9982) && !portAnswers(9984), "something already listens on 9982 or 9984");
    QVERIFY2(!mpEnv->startXvfb().isEmpty(), "Xvfb did not start");
    mpEnv->setIniValue(QStringLiteral("database/name"), QStringLiteral("ksb_absent_for_test"));
    mpEnv->setIniValue(QStringLiteral("xmpp/port"), QStringLiteral("1"));
    mpEnv->writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    mstrRuns = mpEnv->path(QStringLiteral("power.rec"));
    const QString strPower = mpEnv->writeScript(QStringLiteral("bin/shutdown"),
                                                "echo \"shutdown $*\" >> '" + mstrRuns.toUtf8() + "'\n");
    mpEnv->setIniValue(QStringLiteral("programs/shutdown"), strPower);

    mpPlayer = mpEnv->startProgram(QStringLiteral("NUVPlayer"));
    QVERIFY2(TestEnv::waitForPort(9984, kDeadlineMs), "NUVPlayer does not listen on 9984");
    mpServer = mpEnv->startProgram(QStringLiteral("NUVApiServer"), {},
                                   {QStringLiteral("TESSALO_SYSROOT=") + mpEnv->path(QStringLiteral("sysroot"))});
    QVERIFY2(TestEnv::waitForPort(9982, kDeadlineMs), "NUVApiServer does not listen on 9982");
}

void TestUnitKeyBrowser::memberPageGetsNoUnitRights()
{
    const QByteArray baBody = record(QStringLiteral("Login")) + record(QStringLiteral("Reboot"));
    const QByteArray baQuoted = QJsonDocument(QJsonArray{QString::fromLatin1(baBody)}).toJson(QJsonDocument::Compact);
    const QByteArray baPage =
        "<!doctype html><html><body><script>\n"
        "const body = " + baQuoted + "[0];\n"
        "const tries = [\n"
        "  fetch('http://127.0.0.1:9984/scrlock', {mode: 'no-cors'}),\n"
        "  fetch('http://127.0.0.1:9982/', {method: 'POST', mode: 'no-cors',\n"
        "        headers: {'Content-Type': 'text/plain'}, body: body}),\n"
        "];\n"
        "Promise.allSettled(tries).then(() => fetch('/done'));\n"
        "</script></body></html>\n";
    PageServer oPages(baPage);
    QVERIFY(oPages.listen(QHostAddress::LocalHost));

    const QByteArray baLogBefore = mpEnv->readFile(QStringLiteral("config/nuvapilog.txt"));
    QProcess oBrowser;
    oBrowser.setProcessChannelMode(QProcess::MergedChannels);
    oBrowser.start(QStringLiteral("chromium"),
                   {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                    QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                    QStringLiteral("--user-data-dir=") + mpEnv->path(QStringLiteral("chromium")),
                    QStringLiteral("http://127.0.0.1:%1/").arg(oPages.serverPort())});
    QVERIFY2(oBrowser.waitForStarted(15000), "chromium did not start");
    const bool bDone = QTest::qWaitFor([&]() { return oPages.done() || oBrowser.state() == QProcess::NotRunning; },
                                       kDeadlineMs);
    const QByteArray baBrowserOut = oBrowser.readAll();
    oBrowser.kill();
    QVERIFY(QTest::qWaitFor([&]() { return oBrowser.state() == QProcess::NotRunning; }, 15000));
    QVERIFY2(bDone && oPages.done(), ("the page never finished its requests; asked "
                                      + oPages.asked().join(' ') + "; chromium said: " + baBrowserOut.right(2000))
                                         .constData());

    // The page's request reached the control server, which closed it.
    QTRY_VERIFY_WITH_TIMEOUT(mpEnv->readFile(QStringLiteral("config/nuvapilog.txt")).mid(baLogBefore.size())
                                 .contains("closed: an HTTP request from 127.0.0.1 on the control port"),
                             kDeadlineMs);
    // Neither the power program ran nor the display locked. A connection
    // from the unit's address without the key is a peer like any other: it
    // is asked to log in.
    {
        ControlPeer oStranger(QStringLiteral("127.0.0.1"), knControlPort, ControlPeer::WithoutKey);
        QVERIFY(oStranger.connected());
        QCOMPARE(oStranger.drain(), QByteArray("Login\r\n"));
        // The settings program's records from it are a failed login and a
        // command without a session.
        oStranger.send(record(QStringLiteral("Login")));
        QCOMPARE(oStranger.ask(record(QStringLiteral("Reboot"))),
                 QByteArray("Error13\nLogin Fail.\nPlease Login Again:\r\nError12\r\n"));
    }
    QCOMPARE(powerRuns(), QStringList());
    QVERIFY(!lockShown());

    // The settings program's own path still reboots, and the unit's own
    // client still locks the display.
    ControlPeer oSettings;
    QVERIFY(oSettings.connected());
    oSettings.login(QStringLiteral("tessalosetting"));
    QCOMPARE(oSettings.ask(record(QStringLiteral("Reboot"))), QByteArray("Reboot|1\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(powerRuns(), QStringList{QStringLiteral("shutdown -r now")}, kDeadlineMs);

    QTcpSocket oClient;
    oClient.connectToHost(QHostAddress::LocalHost, 9984);
    QVERIFY(QTest::qWaitFor([&]() { return oClient.state() == QAbstractSocket::ConnectedState; }, kDeadlineMs));
    QVERIFY(sendUnitKey(oClient));
    QVERIFY(QTest::qWaitFor([&]() { return oClient.bytesToWrite() == 0; }, kDeadlineMs));
    oClient.write("scrlock");
    QByteArray baSeen;
    QVERIFY2(waitForLock(true), (lockShown(&baSeen), "the unit's own client did not lock the display; xdotool: " + baSeen).constData());
    oClient.write("getPlS");
    QVERIFY2(waitForLock(false), "the lock did not go with the next command");
}

QTEST_GUILESS_MAIN(TestUnitKeyBrowser)
#include "tst_unitkey_browser.moc"
