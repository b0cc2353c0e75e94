// One unit link of the central server on its own, stepped by hand instead of
// by its 20-second timer, against listeners of this test on loopback
// addresses (the unit port is a setting of the scratch home). Also the Play
// record a unit writes for a matrix action.
#include "ApiRolesSupport.h"

#include "cserver.h"
#include "nuvapiclient.h"

#include <memory>

using namespace apiroles;

class TestApiRolesLinks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reconnectsOnTheSameSocketAndLogsInOncePerGreeting();
    void attemptCounterStretchesThePeriod();
    void matrixPlayRecord_data();
    void matrixPlayRecord();

private:
    std::unique_ptr<TestEnv> mpEnv;
    std::unique_ptr<QTcpServer> mpUnit;
};

void TestApiRolesLinks::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    mpEnv = std::make_unique<TestEnv>();
    mpUnit = std::make_unique<QTcpServer>();
    QVERIFY(mpUnit->listen(QHostAddress(QStringLiteral("127.0.0.5")), 0));
    mpEnv->setIniValue(QStringLiteral("central/unit_port"), QString::number(mpUnit->serverPort()));
}

void TestApiRolesLinks::reconnectsOnTheSameSocketAndLogsInOncePerGreeting()
{
    CNuvApiClient oLink(QStringLiteral("127.0.0.5"), nullptr);
    QCOMPARE(oLink.currentPeriodMs(), int(CNuvApiClient::RetryMs));
    QVERIFY(!oLink.vClientSocket);

    for (int nRound = 0; nRound < 3; ++nRound) {
        oLink.ConnectToT7(oLink.vstrIp);
        QVERIFY(oLink.isConnected());
        QCOMPARE(oLink.currentPeriodMs(), int(CNuvApiClient::ConnectedCheckMs));
        QCOMPARE(CNuvApiClient::attemptCount(), 0);
        QTcpSocket *pSocket = oLink.vClientSocket;
        // A check while connected makes no new attempt.
        oLink.ConnectToT7(oLink.vstrIp);
        QCOMPARE(oLink.vClientSocket, pSocket);

        QVERIFY(QTest::qWaitFor([&]() { return mpUnit->hasPendingConnections(); }, 5000));
        std::unique_ptr<QTcpSocket> pUnitSide(mpUnit->nextPendingConnection());
        pUnitSide->write("Login\r\n");
        QByteArray baIn;
        waitOrSay([&]() {
            baIn += pUnitSide->readAll();
            return baIn.endsWith("</P>\n");
        }, knTestWaitMs, "the login record after the unit's greeting");
        QTest::qWait(200);
        baIn += pUnitSide->readAll();
        // Exactly one login record per greeting, on every reconnection.
        QCOMPARE(baIn.count("<Cmd>Login</Cmd>"), 1);
        // The central server's login to units: [accounts] master_password
        // (the servers' generated secret, or none).
        const QByteArray baPassword = mpEnv->iniValue(QStringLiteral("accounts/master_password")).toUtf8();
        QVERIFY2(baIn.startsWith("<P>\n <UN>tessalomaster</UN>\n <Pwd>" + baPassword + "</Pwd>\n"), baIn.constData());

        // The unit goes away: the link dials again after the short period.
        pUnitSide->disconnectFromHost();
        QVERIFY(QTest::qWaitFor([&]() { return !oLink.isConnected(); }, 5000));
        QCOMPARE(oLink.currentPeriodMs(), int(CNuvApiClient::RetryMs));
        QCOMPARE(oLink.vClientSocket, pSocket);
    }
}

void TestApiRolesLinks::attemptCounterStretchesThePeriod()
{
    // Nothing listens on 127.0.0.6 at that port: every attempt is refused.
    CNuvApiClient oLink(QStringLiteral("127.0.0.6"), nullptr);
    for (int nAttempt = 1; nAttempt <= 7; ++nAttempt) {
        oLink.ConnectToT7(oLink.vstrIp);
        QVERIFY(!oLink.isConnected());
        QCOMPARE(CNuvApiClient::attemptCount(), nAttempt);
        // Only the attempt that makes the counter exactly 5 waits 10 min.
        QCOMPARE(oLink.currentPeriodMs(),
                 nAttempt == 5 ? int(CNuvApiClient::ConnectedCheckMs) : int(CNuvApiClient::RetryMs));
    }
    // A new link clears the shared counter.
    CNuvApiClient oOther(QStringLiteral("127.0.0.7"), nullptr);
    QCOMPARE(CNuvApiClient::attemptCount(), 0);
}

void TestApiRolesLinks::matrixPlayRecord_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("record");

    QTest::newRow("on") << "On"
                        << "<Play><Commands><OSType>en</OSType><Operation>13</Operation><UserHandle>1</UserHandle>"
                           "<UserNickName>tessalomaster</UserNickName><LocalIP>10.0.0.2</LocalIP><FileSelected>"
                           "<File>10.0.0.5.sdp</File></FileSelected></Commands></Play>";
    QTest::newRow("off") << "OFF"
                         << "<Play><Commands><OSType></OSType><Operation>12</Operation><UserHandle>1</UserHandle>"
                            "<UserNickName>tessalomaster</UserNickName><LocalIP>10.0.0.2</LocalIP><FileSelected>"
                            "<File></File></FileSelected></Commands></Play>";
    QTest::newRow("other") << "toggle" << "";
}

void TestApiRolesLinks::matrixPlayRecord()
{
    QFETCH(QString, action);
    QFETCH(QString, record);
    QCOMPARE(CServer::MatrixPlayRecord(action, QStringLiteral("10.0.0.5"), QStringLiteral("tessalomaster"),
                                       QStringLiteral("10.0.0.2")),
             record);
}

QTEST_GUILESS_MAIN(TestApiRolesLinks)
#include "tst_apiroles_links.moc"
