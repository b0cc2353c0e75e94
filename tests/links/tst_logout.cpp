// Logout of the room unit's own client after a real login: the test plays
// the display program on 127.0.0.1:9984, the client logs in to the unit's
// XMPP server as its admin account, and an XMPP peer of the test watches its
// presence. The unit's real viewer NUVViewer runs beside it on 9990/9991, as
// the room unit starts it once; the audio receivers, the application
// launcher and killall are recording stand-ins in the scratch home.
#include "CLogin.h"
#include "CNUVAlertWindow.h"
#include "CParticipantWindow.h"
#include "CUnitConfig.h"
#include "LinksSupport.h"
#include "PresentSupport.h"
#include "TestEnv.h"
#include "XmppPeer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTextEdit>
#include <QSslCertificate>
#include <QUuid>
#include <QXmppClient.h>
#include <QXmppPresence.h>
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
    void ownPanelNamesTheRoom();
    void userLogoutSendsStopAndPresence();
    void secondLogoutSendsNothing();
    void errorLogoutSendsStopButNoPresence();
    void reloginAfterErrorIsWhole();
    void untrustedCertificateIsTold();

private:
    // Answers the next login's register record (on a connection to the
    // display after nBefore of them; by default after those there are now)
    // and waits for the session.
    void logIn(int nBefore = -1);
    QStringList killed() const;
    QStringList launched() const;

    TestEnv *mpEnv = nullptr;
    TestPeer *mpDisplay = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpEngine = nullptr;
    QXmppClient *mpPeer = nullptr;
    QList<QXmppPresence> mlstSeen;   // presences of the admin account the peer saw
    QProcess *mpViewer = nullptr;
    QByteArray mbaViewerOut;
};

void TestLogout::initTestCase()
{
    mpEnv = new TestEnv;
    if (!mpEnv->servicesUp())
        QSKIP("the shared services are not running (scripts/services.sh up)");
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    mpEnv->writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), "Board Room\n");
    // killall only records: no test may end programs of the machine by name.
    mpEnv->writeScript(QStringLiteral("bin/killall"), "echo \"$*\" >> \"$TESSALO_HOME/killall.rec\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    mpEnv->writeScript(QStringLiteral("bin/launchapp"), "echo \"$*\" >> \"$TESSALO_HOME/launch.rec\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/launchapp"), mpEnv->path(QStringLiteral("bin/launchapp")));
    // One receiver per port, as the unit installs them: a copy of sleep that
    // keeps running with the port as its argument.
    QDir().mkpath(mpEnv->path(QStringLiteral("VideoPlayer")));
    for (const char *pszPort : {"7001", "7003"})
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"),
                            mpEnv->path(QStringLiteral("VideoPlayer/%1.exe").arg(QLatin1String(pszPort)))));

    // The unit's viewer, started once with the unit.
    QVERIFY(!mpEnv->startXvfb(QStringLiteral("1024x768x24")).isEmpty());
    mpViewer = new QProcess;
    mpViewer->setProcessEnvironment(mpEnv->environment());
    mpViewer->setProcessChannelMode(QProcess::MergedChannels);
    connect(mpViewer, &QProcess::readyRead, this, [this] { mbaViewerOut += mpViewer->readAll(); });
    mpViewer->start(TestEnv::binDir() + QStringLiteral("/NUVViewer"), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(mbaViewerOut.contains("listening for presentations"), 15000);

    // A peer account of its own, made as the display program makes them.
    const QString strUser = QStringLiteral("lk") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString strPassword = QUuid::createUuid().toString(QUuid::Id128);
    QVERIFY2(XmppPeer::registerAccount(strUser, strPassword), "the peer's account could not be made");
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
    if (mpViewer) {
        mpViewer->kill();
        mpViewer->waitForFinished(3000);
        delete mpViewer;
    }
    if (mpPeer)
        mpPeer->disconnectFromServer();
    delete mpPeer;
    delete mpDisplay;
    delete mpEnv;
}

void TestLogout::logIn(int nBefore)
{
    mlstSeen.clear();
    if (nBefore < 0)
        nBefore = mpDisplay->connections();
    QVERIFY(mpDisplay->waitForConnection(nBefore + 1, 10000));
    QVERIFY(mpDisplay->takeUntil("</Register>").startsWith("<Register><UN>tessaloadmin</UN>"));
    mpDisplay->socket()->write(s_baRegisterReply);
    QTRY_VERIFY_WITH_TIMEOUT(mpEngine->mbLoggedIn, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!mlstSeen.isEmpty() && mlstSeen.last().type() == QXmppPresence::Available, 15000);
    QCOMPARE(mlstSeen.last().statusText(), QStringLiteral("NotPresenting|4"));
}

// Logged in to the unit's address, the unit's own client names its room in
// its participant panel as the room display does.
void TestLogout::ownPanelNamesTheRoom()
{
    mpWindow->mcpushbtnParticipantlist->click();
    CParticipantWindow *pPanel =
        qobject_cast<CParticipantWindow *>(mpWindow->SidePanel(QStringLiteral("Participant_Window")));
    QVERIFY(pPanel);
    QCOMPARE(mpWindow->mcCmbboxLocation->currentText(), QStringLiteral("Board Room"));
    QCOMPARE(pPanel->mlblRoom->text(), QStringLiteral("Room Name: Board Room"));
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
    const int nConnections = mpDisplay->connections();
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
    // The room unit's own client logs in again by itself.
    logIn(nConnections);
}

QStringList TestLogout::killed() const
{
    return QString::fromUtf8(mpEnv->readFile(QStringLiteral("killall.rec"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TestLogout::launched() const
{
    return QString::fromUtf8(mpEnv->readFile(QStringLiteral("launch.rec"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A session with an audio receiver and a launched application ends through
// an XMPP error; the next session gets a presenter with sound and launches
// again. What the first session made is gone, nothing of it is touched, and
// the unit's viewer serves on throughout.
void TestLogout::reloginAfterErrorIsWhole()
{
    if (!mpEngine->mbLoggedIn) {
        mpWindow->onSlotLoginBtnClicked(true);
        logIn();
    }
    mpEngine->CheckForAudioChannelToStart(true, QStringLiteral("first@127.0.0.1"));
    const int nFirstReceiver = CNUVMaster::getProcIdByName("7001.exe");
    QVERIFY(nFirstReceiver > 0);
    mpEngine->StartCommand(QStringLiteral("ie http://first.example/"));
    QTRY_COMPARE(launched().size(), 1);

    QFile::remove(mpEnv->path(QStringLiteral("killall.rec")));
    const int nConnections = mpDisplay->connections();
    mpEngine->onSlotErrorGenratedRecived(QStringLiteral("Error 10 Network timed out."), 0);
    QCOMPARE(mpDisplay->takeUntil("127.0.0.1").replace("<ShowAll>", ""), QByteArray("stopM|tessaloadmin|127.0.0.1"));
    // The session's children are gone, and the engine refers to none of them.
    QTRY_VERIFY(mpEngine->children().isEmpty());
    QVERIFY(!mpEngine->mpLaunchProcess && !mpEngine->mpStreamProcess && mpEngine->mmapReceivers.isEmpty());
    // Its receiver ended with it; the unit's viewer was left alone.
    QTRY_VERIFY(!Procs::isRunning(nFirstReceiver));
    for (const QString &strLine : killed())
        QVERIFY2(!strLine.contains(QLatin1String("NUVViewer")) && !strLine.contains(QLatin1String("Stream")),
                 qPrintable(strLine));
    QCOMPARE(mpViewer->state(), QProcess::Running);
    // ... and still accepts a presenter on 9990.
    QTcpSocket oPresenter;
    oPresenter.connectToHost(QStringLiteral("127.0.0.1"), 9990);
    QVERIFY(oPresenter.waitForConnected(3000));
    // As the unit's own presentation server opens it: with the unit key.
    QVERIFY(sendUnitKey(oPresenter));
    oPresenter.write("TESSALO-PRESENT 1 bob\n");
    QTRY_VERIFY_WITH_TIMEOUT(mbaViewerOut.contains("presentation of bob from 127.0.0.1 started"), 10000);

    // The next session is the one the client starts by itself.
    logIn(nConnections);
    // The port of the ended receiver is free for the next presenter.
    mpEngine->CheckForAudioChannelToStart(true, QStringLiteral("second@127.0.0.1"));
    const int nSecondReceiver = CNUVMaster::getProcIdByName("7001.exe");
    QVERIFY(nSecondReceiver > 0 && nSecondReceiver != nFirstReceiver);
    QCOMPARE(mpEngine->mmapAudioPorts.value(QStringLiteral("second@127.0.0.1")), QStringLiteral("7001"));
    mpEngine->StartCommand(QStringLiteral("ie http://second.example/"));
    QTRY_COMPARE(launched().size(), 2);
    QVERIFY(launched().last().startsWith(QLatin1String("ie http://second.example/")));
    // The room unit's own client has no auto-hide preference: nothing starts.
    mpEngine->CheckForAutoHideClient();
    QVERIFY(!mpEngine->mpAutoHideTimer);

    // The presenter leaves: its receiver ends and the viewer closes what it shows.
    mpEngine->ForceShutdownUserDisplay(QStringLiteral("bob"), QStringLiteral("second@127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(mbaViewerOut.contains("presentation(s) of bob"), 10000);
    QTRY_VERIFY(!Procs::isRunning(nSecondReceiver));
    QVERIFY(!mpEngine->mmapAudioPorts.contains(QStringLiteral("second@127.0.0.1")));
    mpEngine->SendPresenceAtlogOut(1);
    QTRY_VERIFY(!mpWindow->mwidgetLogin->isHidden());
}

// A unit whose certificate is not the one the installation trusts: the
// login ends with a message and the form is ready for the next attempt.
void TestLogout::untrustedCertificateIsTold()
{
    const QString strKey = mpEnv->path(QStringLiteral("other.key"));
    const QString strCert = mpEnv->path(QStringLiteral("other.pem"));
    QProcess oOpenssl;
    oOpenssl.start(QStringLiteral("openssl"),
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), strKey, QStringLiteral("-out"), strCert});
    QVERIFY(TestEnv::waitEnded(oOpenssl, 60000));
    QCOMPARE(oOpenssl.exitCode(), 0);
    const QString strTrusted = mpEnv->iniValue(QStringLiteral("xmpp/ca_certificate"));
    mpEnv->setIniValue(QStringLiteral("xmpp/ca_certificate"), strCert);

    mpWindow->onSlotLoginBtnClicked(true);
    const int nBefore = mpDisplay->connections();
    QVERIFY(mpDisplay->waitForConnection(nBefore + 1, 10000));
    QVERIFY(mpDisplay->takeUntil("</Register>").startsWith("<Register><UN>tessaloadmin</UN>"));
    mpDisplay->socket()->write(s_baRegisterReply);
    const QString strText =
        QStringLiteral("Error 14 Secure connection to the room unit failed: its certificate is not trusted.");
    auto shown = [&strText] {
        for (QWidget *pWidget : QApplication::allWidgets())
            if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
                if (pAlert->mcTextToSet->toPlainText() == strText)
                    return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 20000);
    // With the right certificate the client's next attempt of its own logs in.
    const int nConnections = mpDisplay->connections();
    mpEnv->setIniValue(QStringLiteral("xmpp/ca_certificate"), strTrusted);
    QVERIFY(!mpEngine->mbLoggedIn);
    QCOMPARE(mpEngine->mstrRegResult, QStringLiteral("0"));
    QTRY_VERIFY(!mpWindow->mwidgetLogin->isHidden() && mpWindow->mWidgetAfterLogin->isHidden());
    QVERIFY(mpWindow->mcpushBtnLogin->isEnabled());
    logIn(nConnections);
}

QTEST_MAIN(TestLogout)
#include "tst_logout.moc"
