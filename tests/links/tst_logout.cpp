// Logout of the room unit's own client after a real login: the test plays
// the display program on 127.0.0.1:9984, the client logs in to the unit's
// XMPP server as its admin account, and an XMPP peer of the test watches its
// presence.
#include "CLogin.h"
#include "CNUVAlertWindow.h"
#include "CUnitConfig.h"
#include "LinksSupport.h"
#include "TestEnv.h"

#include <QTextEdit>
#include <QSslCertificate>
#include <QUuid>
#include <QXmppClient.h>
#include <QXmppPresence.h>
#include <QXmppRegisterIq.h>
#include <QXmppRegistrationManager.h>
#include <QXmppUtils.h>
#include <QtTest>

namespace {

const QByteArray s_baRegisterReply =
    "<Register><UN>1</UN><Pwd>127.0.0.1-15-0-0</Pwd><Rcode></Rcode><P1>0</P1><P2>0</P2><P3></P3><P4></P4></Register>";

QXmppConfiguration peerConfig(const QString &strUser, const QString &strPassword)
{
    QXmppConfiguration oConfig;
    oConfig.setHost(QStringLiteral("127.0.0.1"));
    oConfig.setPort(quint16(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222)));
    oConfig.setDomain(QStringLiteral("127.0.0.1"));
    if (!strUser.isEmpty()) {
        oConfig.setUser(strUser);
        oConfig.setPassword(strPassword);
    }
    oConfig.setResource(QStringLiteral("peer"));
    oConfig.setAutoReconnectionEnabled(false);
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));
    return oConfig;
}

} // namespace

class TestLogout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void userLogoutSendsStopAndPresence();
    void secondLogoutSendsNothing();
    void errorLogoutSendsStopButNoPresence();

private:
    void logIn();

    TestEnv *mpEnv = nullptr;
    TestPeer *mpDisplay = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpEngine = nullptr;
    QXmppClient *mpPeer = nullptr;
    QList<QXmppPresence> mlstSeen;   // presences of the admin account the peer saw
};

void TestLogout::initTestCase()
{
    mpEnv = new TestEnv;
    if (!mpEnv->servicesUp())
        QSKIP("the shared services are not running (scripts/services.sh up)");
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    mpEnv->writeScript(QStringLiteral("bin/killall"), "exit 0\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));

    // A peer account of its own, registered in band.
    const QString strUser = QStringLiteral("lk") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString strPassword = QUuid::createUuid().toString(QUuid::Id128);
    {
        QXmppClient oRegistrar;
        QXmppRegistrationManager *pManager = new QXmppRegistrationManager;
        oRegistrar.addExtension(pManager);
        pManager->setRegisterOnConnectEnabled(true);
        bool bDone = false, bOk = false;
        connect(pManager, &QXmppRegistrationManager::registrationFormReceived, this, [&](const QXmppRegisterIq &) {
            QXmppRegisterIq oForm;
            oForm.setUsername(strUser);
            oForm.setPassword(strPassword);
            pManager->setRegistrationFormToSend(oForm);
            pManager->sendCachedRegistrationForm();
        });
        connect(pManager, &QXmppRegistrationManager::registrationSucceeded, this, [&] { bDone = bOk = true; });
        connect(pManager, &QXmppRegistrationManager::registrationFailed, this, [&] { bDone = true; });
        oRegistrar.connectToServer(peerConfig(QString(), QString()));
        QTRY_VERIFY_WITH_TIMEOUT(bDone, 15000);
        QVERIFY2(bOk, "in-band registration of the peer failed");
        oRegistrar.disconnectFromServer();
    }
    mpPeer = new QXmppClient;
    connect(mpPeer, &QXmppClient::presenceReceived, this, [this](const QXmppPresence &oPresence) {
        if (QXmppUtils::jidToUser(oPresence.from()) == QLatin1String("tessaloadmin"))
            mlstSeen.append(oPresence);
    });
    mpPeer->connectToServer(peerConfig(strUser, strPassword));
    QTRY_VERIFY_WITH_TIMEOUT(mpPeer->isConnected(), 15000);

    mpDisplay = new TestPeer(9984);
    QVERIFY2(mpDisplay->isListening(), "port 9984 is taken");
    installBuildTraits();
    mpWindow = new CMainWindow;   // the room unit's own client logs in by itself
    mpEngine = mpWindow->Master();
    logIn();
}

void TestLogout::cleanupTestCase()
{
    delete mpWindow;
    if (mpPeer)
        mpPeer->disconnectFromServer();
    delete mpPeer;
    delete mpDisplay;
    delete mpEnv;
}

void TestLogout::logIn()
{
    mlstSeen.clear();
    const int nBefore = mpDisplay->connections();
    QVERIFY(mpDisplay->waitForConnection(nBefore + 1, 10000));
    QVERIFY(mpDisplay->takeUntil("</Register>").startsWith("<Register><UN>tessaloadmin</UN>"));
    mpDisplay->socket()->write(s_baRegisterReply);
    QTRY_VERIFY_WITH_TIMEOUT(mpEngine->mbLoggedIn, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!mlstSeen.isEmpty() && mlstSeen.last().type() == QXmppPresence::Available, 15000);
    QCOMPARE(mlstSeen.last().statusText(), QStringLiteral("NotPresenting|4"));
}

void TestLogout::userLogoutSendsStopAndPresence()
{
    mpEngine->mpData->mmapParticipants.insert(QStringLiteral("x@127.0.0.1"), participantDetails());
    mlstSeen.clear();
    mpEngine->SendPresenceAtlogOut(1);
    // Display refreshes ("<ShowAll>") for the room's changes may come first.
    QCOMPARE(mpDisplay->takeUntil("127.0.0.1").replace("<ShowAll>", ""), QByteArray("stopM|tessaloadmin|127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(!mlstSeen.isEmpty(), 15000);
    QCOMPARE(mlstSeen.first().type(), QXmppPresence::Unavailable);
    QCOMPARE(mlstSeen.first().statusText(), QStringLiteral("NotPresenting|4"));

    QCOMPARE(mpEngine->mstrRegResult, QStringLiteral("0"));
    QVERIFY(!mpEngine->mbLoggedIn);
    QVERIFY(mpEngine->mpData->mmapParticipants.isEmpty());
    QVERIFY(!mpEngine->mpRegSocket);
    QVERIFY(!mpEngine->mpLogin);   // dropped by the window; the next login makes a new one
    QTRY_VERIFY(mpDisplay->socket()->state() != QAbstractSocket::ConnectedState);
    // Back at the login form.
    QTRY_VERIFY(!mpWindow->mwidgetLogin->isHidden() && mpWindow->mWidgetAfterLogin->isHidden());
    QTRY_COMPARE(mpWindow->height(), 400);
}

void TestLogout::secondLogoutSendsNothing()
{
    const int nConnections = mpDisplay->connections();
    mpEngine->SendPresenceAtlogOut(1);
    QTest::qWait(200);
    QCOMPARE(mpDisplay->connections(), nConnections);
    QCOMPARE(mpDisplay->data(), QByteArray());
}

void TestLogout::errorLogoutSendsStopButNoPresence()
{
    mpWindow->onSlotLoginBtnClicked(true);
    logIn();
    mlstSeen.clear();
    mpEngine->onSlotErrorGenratedRecived(QStringLiteral("The unit closed the session."), 0);
    // Display refreshes ("<ShowAll>") for the room's changes may come first.
    QCOMPARE(mpDisplay->takeUntil("127.0.0.1").replace("<ShowAll>", ""), QByteArray("stopM|tessaloadmin|127.0.0.1"));
    // The error is shown.
    bool bShown = false;
    for (QWidget *pWidget : QApplication::allWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            bShown = bShown || pAlert->mcTextToSet->toPlainText() == QLatin1String("The unit closed the session.");
    QVERIFY(bShown);
    // No "NotPresenting|" presence of ours: whatever the peer sees when the
    // dropped session goes is not it.
    QTest::qWait(1500);
    for (const QXmppPresence &oPresence : qAsConst(mlstSeen))
        QVERIFY(oPresence.statusText() != QLatin1String("NotPresenting|4")
                || oPresence.type() != QXmppPresence::Unavailable);
}

QTEST_MAIN(TestLogout)
#include "tst_logout.moc"
