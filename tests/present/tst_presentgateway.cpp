// The room unit's own client as a program (build/bin/Tessalo under an own X
// server, one screen) moderating real XMPP peers: requests to present, the
// staff's answers, making room, audio ports for presenters and the
// disconnect of a viewer; the real viewer shows a presentation only from the
// participant the unit granted the display, not from a host on the network
// (a process of its own on 127.0.0.2), and its full-screen window stays
// under the unit's client.
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

#include "OutsidePeer.h"

#include "XmppPeer.h"
#include "PresentSupport.h"
#include "TestEnv.h"
#include "XStackProbe.h"

namespace {
const QString kAdminJid = QStringLiteral("tessaloadmin@127.0.0.1");
const QString kPeerPassword = QStringLiteral("peerpw");
// How long a test waits for what the gateway must do: a bound, not a pause;
// the gateway is a program of its own and a busy machine is slow.
const int kDeadlineMs = 20000;

// A presenter at strAddress sends its stream's header to the viewer.
bool startPresenting(QTcpSocket &oPresenter, const QString &strAddress, const QByteArray &baUser)
{
    oPresenter.bind(QHostAddress(strAddress));
    oPresenter.connectToHost(QStringLiteral("127.0.0.1"), 9990);
    if (!oPresenter.waitForConnected(5000))
        return false;
    oPresenter.write("TESSALO-PRESENT 1 " + baUser + '\n');
    return oPresenter.waitForBytesWritten(5000);
}

// The room's viewer as the unit runs it, with its output kept here.
class RoomViewer
{
public:
    explicit RoomViewer(const TestEnv *pEnv)
    {
        moViewer.setProcessEnvironment(pEnv->environment());
        moViewer.setProcessChannelMode(QProcess::MergedChannels);
        moViewer.start(TestEnv::binDir() + QStringLiteral("/NUVViewer"), QStringList());
    }
    ~RoomViewer()
    {
        moViewer.kill();
        moViewer.waitForFinished(5000);
    }
    // Waits until the viewer has said baNeedle.
    bool said(const QByteArray &baNeedle)
    {
        return QTest::qWaitFor([&]() {
            moViewer.waitForReadyRead(50);
            mbaOut += moViewer.readAll();
            return mbaOut.contains(baNeedle);
        }, kDeadlineMs);
    }
    QByteArray output() const { return mbaOut; }
    qint64 pid() const { return moViewer.processId(); }

private:
    QProcess moViewer;
    QByteArray mbaOut;
};
}

class TestPresentGateway : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void requestWithoutStaffIsAnsweredPresent();
    void staffIsAskedAndFullGrantPresentsAfterPause();
    void shareGrantPresentsAtOnce();
    void secondPresenterOnOneScreen();
    void staffSelectsParticipant();
    void audioPortsFollowPresenters();
    void foreignReceiverTakesPort();
    void viewerStopDisconnectsItsAddress();
    void grantedPresenterAloneReachesTheViewer();
    void restartedViewerGrantsPresentersAgain();
    void viewerStaysUnderTheUnitsClient();
    void announcedStaffGrantsNothing();

private:
    XmppPeer *peer(const QString &strPrefix, const QString &strStatus);
    XmppPeer *grantedPeerAt(const QString &strAddress);
    QStringList receiverPorts() const;
    bool presencesHandled(int nBefore, int nCount);
    int displayUpdates() const;

    TestEnv *mpEnv = nullptr;
    AdminDisplay *mpDisplay = nullptr;
    QProcess *mpGateway = nullptr;
    QElapsedTimer mcSinceGatewayStart;
    QString mstrReceivers;
    QList<XmppPeer *> mlstPeers;
};

XmppPeer *TestPresentGateway::peer(const QString &strPrefix, const QString &strStatus)
{
    const QString strUser = uniqueUser(strPrefix);
    // The unit's account of the peer is in the group its status names.
    if (!XmppPeer::registerAccount(strUser, kPeerPassword)
        || !mpEnv->addAccount(strUser, kPeerPassword, strStatus.section(QLatin1Char('|'), 1).toInt())
        || !mpEnv->addLogin(strUser))
        return nullptr;
    const int nUpdates = displayUpdates();
    XmppPeer *pPeer = new XmppPeer;
    if (!pPeer->login(strUser, kPeerPassword, strStatus, QStringLiteral("peer"))) {
        delete pPeer;
        return nullptr;
    }
    mlstPeers << pPeer;
    // Requests of a peer whose arrival the gateway has not seen yet are not
    // answered: the gateway's usage row of the login says it has, and the
    // display update it sends after it says it is done with it.
    QSqlDatabase oDb = mpEnv->database();
    const bool bSeen = QTest::qWaitFor(
        [&]() {
            QSqlQuery oQuery(oDb);
            oQuery.prepare(QStringLiteral("SELECT COUNT(*) FROM ProjectorLog WHERE UserName = ?"));
            oQuery.addBindValue(strUser);
            return oQuery.exec() && oQuery.next() && oQuery.value(0).toInt() > 0;
        },
        kDeadlineMs);
    return bSeen && presencesHandled(nUpdates, 1) ? pPeer : nullptr;
}

// Waits until the gateway has handled nCount more presences than it had at
// nBefore: it tells the display program after each one.
bool TestPresentGateway::presencesHandled(int nBefore, int nCount)
{
    return QTest::qWaitFor([&]() { return displayUpdates() >= nBefore + nCount; }, kDeadlineMs);
}

int TestPresentGateway::displayUpdates() const
{
    const QByteArray baReceived = mpDisplay->received();
    return baReceived.count("<ShowAll>") + baReceived.count("<HideAll>");
}

// Ports of the receivers the gateway runs now (program path, then the port).
QStringList TestPresentGateway::receiverPorts() const
{
    QStringList lstPorts;
    for (const QStringList &lst : Procs::running(mstrReceivers))
        lstPorts << lst.value(2);
    lstPorts.sort();
    return lstPorts;
}

void TestPresentGateway::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running");
    QVERIFY(!mpEnv->startXvfb(QStringLiteral("1280x800x24")).isEmpty());
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    mpEnv->writeConfigFile(QStringLiteral("roomnamevalueshow.txt"), "Board Room\n");
    // A room of database accounts: the staff are the accounts in its group.
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "1\n");

    // One receiver program per port, as the unit installs them; a copy of
    // sleep keeps running with the port as its argument.
    mstrReceivers = mpEnv->path(QStringLiteral("VideoPlayer"));
    QDir().mkpath(mstrReceivers);
    for (int nPort = 7001; nPort <= 7007; nPort += 2)
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), mstrReceivers + QLatin1Char('/') + QString::number(nPort)
                                                                + QStringLiteral(".exe")));
    mpEnv->setIniValue(QStringLiteral("programs/audio_receivers"), mstrReceivers);
    mpEnv->setIniValue(QStringLiteral("programs/KSBClient-Linux.exe"),
                       mpEnv->writeScript(QStringLiteral("bin/KSBClient-Linux.exe"),
                                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.args\"\n"));

    mpDisplay = new AdminDisplay;
    QVERIFY2(mpDisplay->start(), "port 9984 is taken");
    mpGateway = mpEnv->startProgram(QStringLiteral("Tessalo"));
    QVERIFY(mpGateway->waitForStarted(5000));
    mcSinceGatewayStart.start();

    XmppPeer *pWatcher = peer(QStringLiteral("watch"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pWatcher);
    QTRY_COMPARE_WITH_TIMEOUT(pWatcher->statusOf(kAdminJid), QStringLiteral("NotPresenting|4"), 20000);
}

void TestPresentGateway::cleanup()
{
    qDeleteAll(mlstPeers.mid(1));
    mlstPeers = mlstPeers.mid(0, 1);
    // Presenters that left give their ports back.
    QTRY_VERIFY_WITH_TIMEOUT(receiverPorts().isEmpty(), 10000);
}

void TestPresentGateway::cleanupTestCase()
{
    qDeleteAll(mlstPeers);
    mlstPeers.clear();
    delete mpEnv;   // ends the gateway
    mpEnv = nullptr;
    Procs::killAll(mstrReceivers);
    delete mpDisplay;
}

void TestPresentGateway::requestWithoutStaffIsAnsweredPresent()
{
    XmppPeer *pPeer = peer(QStringLiteral("par"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pPeer);
    pPeer->send(kAdminJid, QStringLiteral("Command"), QStringLiteral("GrantDisplayMe"));
    QTRY_VERIFY_WITH_TIMEOUT(pPeer->find(QStringLiteral("Command"), QStringLiteral("Present")) >= 0, kDeadlineMs);
    QCOMPARE(pPeer->count(QStringLiteral("Command"), QStringLiteral("GDARequestProcess")), 0);
}

void TestPresentGateway::staffIsAskedAndFullGrantPresentsAfterPause()
{
    XmppPeer *pStaff = peer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    XmppPeer *pStaff2 = peer(QStringLiteral("stafftwo"), QStringLiteral("NotPresenting|4"));
    XmppPeer *pPeer = peer(QStringLiteral("par"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pStaff && pStaff2 && pPeer);

    pPeer->send(kAdminJid, QStringLiteral("Command"), QStringLiteral("GrantDisplayMe"));
    // Nothing on the display: each staff member may allow the full screen.
    QTRY_VERIFY_WITH_TIMEOUT(pStaff->find(QStringLiteral("GDARequestFull"), pPeer->jid()) >= 0, kDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(pStaff2->find(QStringLiteral("GDARequestFull"), pPeer->jid()) >= 0, kDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(pPeer->count(QStringLiteral("Command"), QStringLiteral("GDARequestProcess")), 1, kDeadlineMs);
    QCOMPARE(pPeer->count(QStringLiteral("Command"), QStringLiteral("Present")), 0);

    // The participant's client says it waits; a second request is told so,
    // and the staff are asked again.
    const int nUpdates = displayUpdates();
    pPeer->setStatus(QStringLiteral("Waiting|9"));
    QVERIFY(presencesHandled(nUpdates, 1));
    pPeer->send(kAdminJid, QStringLiteral("Command"), QStringLiteral("GrantDisplayMe"));
    QTRY_COMPARE_WITH_TIMEOUT(pPeer->count(QStringLiteral("Command"), QStringLiteral("GDARequestState")), 1, kDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(pStaff->count(QStringLiteral("GDARequestFull"), pPeer->jid()), 2, kDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(pPeer->count(QStringLiteral("Command"), QStringLiteral("GDARequestProcess")), 2, kDeadlineMs);

    const qint64 nGrantAt = pPeer->elapsedMs();
    pStaff->send(kAdminJid, QStringLiteral("GDAllowedOne"), pPeer->jid());
    QTRY_VERIFY_WITH_TIMEOUT(pPeer->find(QStringLiteral("Command"), QStringLiteral("Present")) >= 0, 8000);
    const qint64 nPresentAt = pPeer->messages().at(pPeer->find(QStringLiteral("Command"), QStringLiteral("Present"))).nAtMs;
    QVERIFY2(nPresentAt - nGrantAt >= 2000, qPrintable(QString::number(nPresentAt - nGrantAt)));

    // A grant for somebody who is not in the room sends nothing.
    pStaff->send(kAdminJid, QStringLiteral("GDAllowedShare"), QStringLiteral("nobody@127.0.0.1"));
    QVERIFY(pStaff->roundTrip(kAdminJid));
    QTest::qWait(1000);
    QCOMPARE(pPeer->count(QStringLiteral("Command"), QStringLiteral("Present")), 1);
}

void TestPresentGateway::shareGrantPresentsAtOnce()
{
    XmppPeer *pStaff = peer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    XmppPeer *pPeer = peer(QStringLiteral("par"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pStaff && pPeer);
    pStaff->send(kAdminJid, QStringLiteral("GDAllowedShare"), pPeer->jid());
    QTRY_VERIFY_WITH_TIMEOUT(pPeer->find(QStringLiteral("Command"), QStringLiteral("Present")) >= 0, kDeadlineMs);
}

// One local screen with somebody presenting: the staff may only place the
// next one beside the presenter or ask the presenter on screen 1 to stop.
void TestPresentGateway::secondPresenterOnOneScreen()
{
    XmppPeer *pStaff = peer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    XmppPeer *pFirst = peer(QStringLiteral("first"), QStringLiteral("Presenting|9"));
    XmppPeer *pSecond = peer(QStringLiteral("second"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pStaff && pFirst && pSecond);

    pSecond->send(kAdminJid, QStringLiteral("Command"), QStringLiteral("GrantDisplayMe"));
    QTRY_VERIFY_WITH_TIMEOUT(pStaff->find(QStringLiteral("GDARequestShare"), pSecond->jid()) >= 0, kDeadlineMs);
    QCOMPARE(pStaff->count(QStringLiteral("GDARequestFull")), 0);

    pStaff->send(kAdminJid, QStringLiteral("GDAllowedOne"), pSecond->jid());
    QTRY_VERIFY_WITH_TIMEOUT(pSecond->find(QStringLiteral("Command"), QStringLiteral("Present")) >= 0, 8000);
    const int nStop = pFirst->find(QStringLiteral("Command"), QStringLiteral("PresentStopOne"));
    QVERIFY(nStop >= 0);
    QVERIFY(pFirst->messages().at(nStop).nAtMs
            < pSecond->messages().at(pSecond->find(QStringLiteral("Command"), QStringLiteral("Present"))).nAtMs);
    QCOMPARE(pSecond->count(QStringLiteral("Command"), QStringLiteral("PresentStopOne")), 0);
}

void TestPresentGateway::staffSelectsParticipant()
{
    XmppPeer *pStaff = peer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    XmppPeer *pOtherStaff = peer(QStringLiteral("stafftwo"), QStringLiteral("NotPresenting|4"));
    XmppPeer *pPeer = peer(QStringLiteral("par"), QStringLiteral("NotPresenting|9"));
    XmppPeer *pPresenter = peer(QStringLiteral("pres"), QStringLiteral("Presenting|9"));
    QVERIFY(pStaff && pOtherStaff && pPeer && pPresenter);

    pStaff->send(kAdminJid, QStringLiteral("GrantDisplay"), pOtherStaff->jid());
    QTRY_VERIFY_WITH_TIMEOUT(pStaff->find(QStringLiteral("Command"), QStringLiteral("GrantDisplayNotAllowed")) >= 0, kDeadlineMs);

    pStaff->send(kAdminJid, QStringLiteral("GrantDisplay"), pPresenter->jid());
    QTRY_VERIFY_WITH_TIMEOUT(pPresenter->find(QStringLiteral("Command"), QStringLiteral("PresentStop")) >= 0, kDeadlineMs);

    // One presenter on one screen: the staff member is told how it may place
    // the selected participant.
    pStaff->send(kAdminJid, QStringLiteral("GrantDisplay"), pPeer->jid());
    QTRY_VERIFY_WITH_TIMEOUT(pStaff->find(QStringLiteral("GDAGrantShare"), pPeer->jid()) >= 0, kDeadlineMs);
    QCOMPARE(pPeer->count(QStringLiteral("Command"), QStringLiteral("Present")), 0);
}

void TestPresentGateway::audioPortsFollowPresenters()
{
    XmppPeer *pFirst = peer(QStringLiteral("first"), QStringLiteral("NotPresenting|9"));
    XmppPeer *pSecond = peer(QStringLiteral("second"), QStringLiteral("NotPresenting|9"));
    XmppPeer *pThird = peer(QStringLiteral("third"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pFirst && pSecond && pThird);
    // Each peer's presences reach the gateway in the order sent, so no pause
    // is needed before the first one presents.
    pFirst->setStatus(QStringLiteral("Presenting|9"));
    QTRY_VERIFY_WITH_TIMEOUT(pFirst->find(QStringLiteral("CommandPort"), QStringLiteral("7001")) >= 0, kDeadlineMs);
    pSecond->setStatus(QStringLiteral("Presenting|9"));
    QTRY_VERIFY_WITH_TIMEOUT(pSecond->find(QStringLiteral("CommandPort"), QStringLiteral("7003")) >= 0, kDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(receiverPorts(), (QStringList() << "7001" << "7003"), kDeadlineMs);

    // The first presenter leaves: its receiver ends and the port is free.
    pFirst->logout();
    QTRY_COMPARE_WITH_TIMEOUT(receiverPorts(), QStringList() << "7003", kDeadlineMs);
    pThird->setStatus(QStringLiteral("Presenting|9"));
    QTRY_VERIFY_WITH_TIMEOUT(pThird->find(QStringLiteral("CommandPort"), QStringLiteral("7001")) >= 0, kDeadlineMs);

    // Stopping to present gives the port back as well.
    pSecond->setStatus(QStringLiteral("NotPresenting|9"));
    QTRY_COMPARE_WITH_TIMEOUT(receiverPorts(), QStringList() << "7001", kDeadlineMs);
    QCOMPARE(pSecond->count(QStringLiteral("CommandPort")), 1);
}

// A process named like a receiver that the gateway did not start still
// takes its port.
void TestPresentGateway::foreignReceiverTakesPort()
{
    const QString strForeign = mpEnv->path(QStringLiteral("elsewhere"));
    QDir().mkpath(strForeign);
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), strForeign + QStringLiteral("/7001.exe")));
    QProcess oForeign;
    oForeign.start(strForeign + QStringLiteral("/7001.exe"), QStringList() << QStringLiteral("60"));
    QVERIFY(oForeign.waitForStarted());

    XmppPeer *pPeer = peer(QStringLiteral("par"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pPeer);
    pPeer->setStatus(QStringLiteral("Presenting|9"));
    QTRY_VERIFY_WITH_TIMEOUT(pPeer->find(QStringLiteral("CommandPort")) >= 0, kDeadlineMs);
    QCOMPARE(pPeer->messages().at(pPeer->find(QStringLiteral("CommandPort"))).strBody, QStringLiteral("7003"));
    oForeign.kill();
    oForeign.waitForFinished();
}

// A viewer's stop disconnects the address it was shown at, the one the
// display program registered it from, whatever the stop's text holds.
void TestPresentGateway::viewerStopDisconnectsItsAddress()
{
    XmppPeer *pPeer = peer(QStringLiteral("view"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pPeer);
    QSqlQuery oLogin(mpEnv->database());
    oLogin.prepare(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, ProcessDateTime, Success) "
                                  "VALUES (?, '10.0.0.7', NOW(), 1)"));
    oLogin.addBindValue(pPeer->user());
    QVERIFY(oLogin.exec());
    const QString strRecord = mpEnv->path(QStringLiteral("bin/KSBClient-Linux.exe.args"));
    QFile::remove(strRecord);
    // Not an address, and a stop before any view: nothing runs.
    pPeer->send(kAdminJid, QStringLiteral("CommandIp"), QStringLiteral("10.0.0.7; touch x"));
    pPeer->send(kAdminJid, QStringLiteral("CloseDisplay"), QStringLiteral("10.0.0.7; touch x"));
    QVERIFY(pPeer->roundTrip(kAdminJid));
    QVERIFY(!QFile::exists(strRecord));
    pPeer->send(kAdminJid, QStringLiteral("CommandIp"), QStringLiteral("10.0.0.7"));
    pPeer->send(kAdminJid, QStringLiteral("CloseDisplay"), QStringLiteral("10.0.0.7; touch x"));
    QTRY_COMPARE_WITH_TIMEOUT(fileText(strRecord), QByteArray("-ksbcontrolapp\n-ksbdisconnect\n10.0.0.7\n"), 5000);
}

// A visitor of its own process (slixmpp, an account in no group) that
// announces the staff group: its grants put nobody on the display, while the
// same grant of a staff member does.
void TestPresentGateway::announcedStaffGrantsNothing()
{
    XmppPeer *pPeer = peer(QStringLiteral("par"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pPeer);
    const QString strVisitor = uniqueUser(QStringLiteral("visitor"));
    QVERIFY(XmppPeer::registerAccount(strVisitor, kPeerPassword));
    QVERIFY(mpEnv->addAccount(strVisitor, kPeerPassword, 0));
    // An admitted member of the room, in no group.
    QVERIFY(mpEnv->addLogin(strVisitor));
    QVERIFY(XmppPeer::sendFromProcess(strVisitor, kPeerPassword, QStringLiteral("NotPresenting|4"), kAdminJid,
                                      {{QStringLiteral("GDAllowedShare"), pPeer->jid()},
                                       {QStringLiteral("GrantDisplay"), pPeer->jid()},
                                       {QStringLiteral("Command"), QStringLiteral("PresentRequest")}}));
    // What the gateway sends the participant comes before its answer to the
    // participant's ping.
    QVERIFY(pPeer->roundTrip(kAdminJid));
    QCOMPARE(pPeer->count(QStringLiteral("Command"), QStringLiteral("Present")), 0);

    XmppPeer *pStaff = peer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    QVERIFY(pStaff);

    pStaff->send(kAdminJid, QStringLiteral("GDAllowedShare"), pPeer->jid());
    QTRY_VERIFY_WITH_TIMEOUT(pPeer->find(QStringLiteral("Command"), QStringLiteral("Present")) >= 0, kDeadlineMs);
    QCOMPARE(pPeer->count(QStringLiteral("Command"), QStringLiteral("Present")), 1);
    XmppPeer::unregisterAccount(strVisitor);
}

// A participant the unit granted the display, registered from strAddress.
XmppPeer *TestPresentGateway::grantedPeerAt(const QString &strAddress)
{
    XmppPeer *pPeer = peer(QStringLiteral("par"), QStringLiteral("NotPresenting|9"));
    if (!pPeer)
        return nullptr;
    // The address the display program saw it register from (its admission's).
    QSqlQuery oQuery(mpEnv->database());
    oQuery.prepare(QStringLiteral("UPDATE UserLoggedIn SET Location = ? WHERE UserName = ?"));
    oQuery.addBindValue(strAddress);
    oQuery.addBindValue(pPeer->jid().section(QLatin1Char('@'), 0, 0));
    if (!oQuery.exec() || oQuery.numRowsAffected() != 1)
        return nullptr;
    pPeer->send(kAdminJid, QStringLiteral("Command"), QStringLiteral("GrantDisplayMe"));
    const bool bPresent = QTest::qWaitFor(
        [&]() { return pPeer->find(QStringLiteral("Command"), QStringLiteral("Present")) >= 0; }, kDeadlineMs);
    return bPresent ? pPeer : nullptr;
}

void TestPresentGateway::grantedPresenterAloneReachesTheViewer()
{
    RoomViewer oViewer(mpEnv);
    QVERIFY2(oViewer.said("listening for presentations"), oViewer.output().constData());

    XmppPeer *pPeer = grantedPeerAt(QStringLiteral("127.0.0.3"));
    QVERIFY(pPeer);
    QVERIFY2(oViewer.said("presenters allowed: 127.0.0.3"), oViewer.output().constData());

    // A host on the network that sends the header is closed.
    const OutsidePeer::Result oAttack = OutsidePeer::exchange(
        9990, {QByteArray("TESSALO-PRESENT 1 mallory\n") + QByteArray(1880, '\x47')}, QByteArray(), 10000);
    QVERIFY(oAttack.bConnected);
    QVERIFY2(oViewer.said("presentation from 127.0.0.2 refused"), oViewer.output().constData());

    // The granted participant's stream is taken.
    QTcpSocket oPresenter;
    QVERIFY(startPresenting(oPresenter, QStringLiteral("127.0.0.3"), "granted"));
    QVERIFY2(oViewer.said("presentation of granted from 127.0.0.3 started"), oViewer.output().constData());
    QVERIFY(!oViewer.output().contains("presentation of mallory"));

    // Its presentation ends: the grant with it.
    const int nUpdates = displayUpdates();
    pPeer->setStatus(QStringLiteral("Presenting|9"));
    QVERIFY(presencesHandled(nUpdates, 1));
    QTRY_VERIFY_WITH_TIMEOUT(mpDisplay->received().contains("<HideAll>|127.0.0.3"), kDeadlineMs);
    oPresenter.close();
    pPeer->setStatus(QStringLiteral("NotPresenting|9"));
    QVERIFY2(oViewer.said("presenters allowed: none"), oViewer.output().constData());
}

// The viewer is restarted while a participant presents: its stream ended
// with the viewer, so once the viewer is back the unit tells the presenter
// "Present" again (and a member that does not present nothing), and the
// presenter's new stream is taken.
void TestPresentGateway::restartedViewerGrantsPresentersAgain()
{
    QScopedPointer<RoomViewer> pViewer(new RoomViewer(mpEnv));
    QVERIFY2(pViewer->said("listening for presentations"), pViewer->output().constData());
    XmppPeer *pPeer = grantedPeerAt(QStringLiteral("127.0.0.5"));
    XmppPeer *pOther = peer(QStringLiteral("other"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pPeer && pOther);
    const int nUpdates = displayUpdates();
    pPeer->setStatus(QStringLiteral("Presenting|9"));
    QVERIFY(presencesHandled(nUpdates, 1));
    QTcpSocket oPresenter;
    QVERIFY(startPresenting(oPresenter, QStringLiteral("127.0.0.5"), "again"));
    QVERIFY2(pViewer->said("presentation of again from 127.0.0.5 started"), pViewer->output().constData());
    QCOMPARE(pPeer->count(QStringLiteral("Command"), QStringLiteral("Present")), 1);

    pViewer.reset(new RoomViewer(mpEnv));
    QTRY_VERIFY_WITH_TIMEOUT(oPresenter.state() == QAbstractSocket::UnconnectedState, kDeadlineMs);
    QVERIFY2(pViewer->said("presenters allowed: 127.0.0.5"), pViewer->output().constData());
    QTRY_COMPARE_WITH_TIMEOUT(pPeer->count(QStringLiteral("Command"), QStringLiteral("Present")), 2, kDeadlineMs);
    QTcpSocket oAgain;
    QVERIFY(startPresenting(oAgain, QStringLiteral("127.0.0.5"), "again"));
    QVERIFY2(pViewer->said("presentation of again from 127.0.0.5 started"), pViewer->output().constData());
    QVERIFY(pOther->roundTrip(kAdminJid));
    QCOMPARE(pOther->count(QStringLiteral("Command"), QStringLiteral("Present")), 0);
    oAgain.close();
    pPeer->setStatus(QStringLiteral("NotPresenting|9"));
    QVERIFY2(pViewer->said("presenters allowed: none"), pViewer->output().constData());
}

// With no window manager the windows lie in the order they were last
// raised: a presentation that starts must still leave the unit's client (in
// its strip at the right edge, staying on top) over the full-screen viewer,
// while the viewer covers an ordinary window that was raised last.
void TestPresentGateway::viewerStaysUnderTheUnitsClient()
{
    // The client raises itself 15 s after its start (and, in its strip, when
    // someone presents): the stacking is read after that first raise and
    // before anyone presents.
    QTRY_VERIFY_WITH_TIMEOUT(mcSinceGatewayStart.elapsed() > 16000, 20000);
    XStackProbe oStack(mpEnv->display());
    QVERIFY(oStack.isOpen());
    const QString strClient = QStringLiteral("Tessalo");
    QTRY_VERIFY2_WITH_TIMEOUT(XStackProbe::indexOf(oStack.viewable(), mpGateway->processId(), strClient) >= 0,
                              qPrintable(XStackProbe::describe(oStack.viewable())), kDeadlineMs);
    const quintptr nPlain = oStack.mapPlainWindow(QRect(100, 100, 400, 300));
    QVERIFY(nPlain);
    QList<XStackProbe::TopLevel> lstWindows = oStack.viewable();
    QVERIFY2(XStackProbe::indexOf(lstWindows, nPlain) > XStackProbe::indexOf(lstWindows, mpGateway->processId(), strClient),
             qPrintable(XStackProbe::describe(lstWindows)));

    RoomViewer oViewer(mpEnv);
    QVERIFY2(oViewer.said("listening for presentations"), oViewer.output().constData());
    XmppPeer *pPeer = grantedPeerAt(QStringLiteral("127.0.0.4"));
    QVERIFY(pPeer);
    QVERIFY2(oViewer.said("presenters allowed: 127.0.0.4"), oViewer.output().constData());
    QTcpSocket oPresenter;
    QVERIFY(startPresenting(oPresenter, QStringLiteral("127.0.0.4"), "stacked"));
    QVERIFY2(oViewer.said("presentation of stacked from 127.0.0.4 started"), oViewer.output().constData());

    const QString strViewer = QStringLiteral("NUVViewer");
    QTRY_VERIFY2_WITH_TIMEOUT(XStackProbe::indexOf(oStack.viewable(), oViewer.pid(), strViewer) >= 0,
                              qPrintable(XStackProbe::describe(oStack.viewable())), kDeadlineMs);
    lstWindows = oStack.viewable();
    QVERIFY2(XStackProbe::indexOf(lstWindows, oViewer.pid(), strViewer) > XStackProbe::indexOf(lstWindows, nPlain),
             qPrintable(XStackProbe::describe(lstWindows)));
    // The client raises itself once it hears of the presentation, which may
    // be after the viewer's window came up (on a busy machine it was).
    auto clientOverViewer = [&]() {
        lstWindows = oStack.viewable();
        return XStackProbe::indexOf(lstWindows, mpGateway->processId(), strClient)
               > XStackProbe::indexOf(lstWindows, oViewer.pid(), strViewer);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(clientOverViewer(), qPrintable(XStackProbe::describe(lstWindows)), kDeadlineMs);
    oPresenter.close();
    QVERIFY2(oViewer.said("presentation of stacked from 127.0.0.4 ended"), oViewer.output().constData());
}

QTEST_MAIN(TestPresentGateway)
#include "tst_presentgateway.moc"
