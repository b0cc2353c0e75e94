// The room unit's own client against real room members: participants,
// staff members and the pairing master are QXmpp clients in this process on
// the test XMPP server; the usage log and login table are rows of a scratch
// database on the test MariaDB. Observed: the participant map, the rows, the
// messages the members receive and the trace log, in which every operation
// the tracker and the dispatcher hand work to leaves a line.
//
// The server's shared roster holds every account of the server, so other
// programs' members may come and go meanwhile: every check names this run's
// own accounts.

#include "BoxAnswerer.h"
#include "CChat.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CWBMainWidget.h"
#include "TestEnv.h"
#include "UnitKeyPeer.h"
#include "ToolBar.h"
#include "XmppPeer.h"
#include "TrackingSession.h"
#include "WBBoardView.h"
#include "WBDesktopAnnotationController.h"
#include "WhiteBoardController.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <QXmppClient.h>

using TrackingSession::Log;

namespace {

struct LogRow
{
    QString strComments;
    QString strProfile;
    QString strStart;
    QString strEnd;
    int nDevice;
    QString strPlayed;
};

int alertWindows()
{
    int nCount = 0;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        nCount += pWidget->inherits("CNUVAlertWindow") && pWidget->isVisible() ? 1 : 0;
    return nCount;
}

} // namespace

// Plays the unit's viewer on 127.0.0.1:9991: keeps what the engine sends.
class ViewerSink : public QObject
{
public:
    ViewerSink()
    {
        mbListening = mcServer.listen(QHostAddress::LocalHost, 9991);
        connect(&mcServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *pSocket = mcServer.nextPendingConnection())
                connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] {
                    // The engine's link opens with the unit key, as the viewer wants.
                    QByteArray baIn = pSocket->readAll();
                    takeUnitKeyOnce(pSocket, baIn);
                    mbaData += baIn;
                });
        });
    }
    bool mbListening = false;
    QByteArray mbaData;

private:
    QTcpServer mcServer;
};

QByteArray viewerItem(qint32 n)
{
    QByteArray ba(4, 0);
    qToLittleEndian(n, ba.data());
    return ba;
}

// What the engine told its viewer, less the lists of allowed presenters
// (code 31, a length and the addresses) it sends whenever they change.
QByteArray viewerCommands(const QByteArray &baData)
{
    QByteArray baOut;
    int nAt = 0;
    while (nAt + 4 <= baData.size()) {
        const qint32 nCode = qFromLittleEndian<qint32>(baData.constData() + nAt);
        if (nCode == 31 && nAt + 8 <= baData.size()) {
            nAt += 8 + qFromLittleEndian<qint32>(baData.constData() + nAt + 4);
            continue;
        }
        baOut += baData.mid(nAt, 4);
        nAt += 4;
    }
    return baOut + baData.mid(nAt);
}

// Takes the addresses the engine hands to the desktop.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QStringList mlstUrls;
public slots:
    void open(const QUrl &oUrl) { mlstUrls << oUrl.toString(); }
};

class TstTrackingGateway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void joinAndLeaveRows_data();
    void joinAndLeaveRows();
    void quoteInUserName();
    void presenceStates();
    void leaveWithoutRecordWritesNothing();
    void earlierSessionEndsLate_data();
    void earlierSessionEndsLate();
    void getClntFeatureAnswered();
    void dispatcherWords_data();
    void dispatcherWords();
    void displayAddress();
    void allowedPresenter();
    void announcedGroupGivesNoRights_data();
    void announcedGroupGivesNoRights();
    void nickNameRoomMembersAreStaff();
    void membersNeedAnAdmission_data();
    void membersNeedAnAdmission();
    void hundredJoinsAndLeaves();
    void chatKeptForItsDayAndHolder_data();
    void chatKeptForItsDayAndHolder();

private:
    XmppPeer *newPeer(const QString &strPrefix, const QString &strStatus,
                          const QString &strResource = QStringLiteral("laptop"));
    QList<LogRow> rowsOf(const QString &strUser);
    int loginRows(const QString &strUser, int nSuccess = -1);
    void addLoginRow(const QString &strUser, const QString &strLocation = QStringLiteral("Room"));
    bool waitForRecord(const QString &strJid, bool bPresent);
    bool waitForRows(const QString &strUser, int nRows);
    XmppPeer *peerFor(const QString &strRole);
    void sendAs(const QString &strRole, const QString &strSubject, const QString &strBody);
    // Sends a word every member may send and waits for its effect: what the
    // same sender sent before has been handled by then.
    bool barrier(const QString &strRole);

    TestEnv *mpEnv = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    Log *mpLog = nullptr;
    QString mstrAdminJid;
    QString mstrPeerPassword;
    XmppPeer *mpPlain = nullptr;
    XmppPeer *mpStaff = nullptr;
    XmppPeer *mpMasterPeer = nullptr;
    XmppPeer *mpStranger = nullptr;
    QList<XmppPeer *> mlstPeers;
    UrlSink mcUrls;
    ViewerSink *mpViewer = nullptr;

    QStringList recorded(const QString &strName) const;
    int chatRows(const QString &strUser);
};

void TstTrackingGateway::initTestCase()
{
    mpEnv = new TestEnv;
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    mpEnv->writeConfigFile(QStringLiteral("fileClientFeatues.txt"), "B7#B3#B99");
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    // A room of database accounts: each member's group is its account's.
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "1\n");

    // Recording stand-ins for the outside programs the unit commands run.
    for (const char *pszName : {"launchapp", "shutdown", "reboot"}) {
        const QString strName = QString::fromLatin1(pszName);
        const QString strScript = mpEnv->writeScript(QStringLiteral("bin/") + strName,
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$TESSALO_HOME/" + strName.toLatin1() + ".rec\"\n"
            "echo --- >> \"$TESSALO_HOME/" + strName.toLatin1() + ".rec\"\n");
        mpEnv->setIniValue(QStringLiteral("programs/") + strName, strScript);
    }
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &mcUrls, "open");

    mpViewer = new ViewerSink;
    QVERIFY2(mpViewer->mbListening, "port 9991 is taken");
    mpWindow = TrackingSession::createWindow(true);
    mpMaster = mpWindow->Master();
    QVERIFY(mpMaster->mbGateway);
    QVERIFY(mpMaster->mpSql);
    mpLog = new Log(mpEnv->path(QStringLiteral("Tessalolog/tessaloclient.txt")));
    QVERIFY(TrackingSession::login(mpMaster, mpMaster->mpData->GetAppAdminName(), QStringLiteral("4")));
    mstrAdminJid = mpMaster->mpData->mstrOwnJid;
    QCOMPARE(mpMaster->mpData->GetT7AdminJid(), mstrAdminJid);
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(mstrAdminJid));

    mstrPeerPassword = QStringLiteral("peer-pw-%1").arg(QCoreApplication::applicationPid());
    mpPlain = newPeer(QStringLiteral("plain"), QStringLiteral("NotPresenting|9"));
    mpStaff = newPeer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    mpStranger = newPeer(QStringLiteral("stranger"), QStringLiteral("NotPresenting|9"));
    QVERIFY(mpPlain && mpStaff && mpStranger);

    mpMasterPeer = new XmppPeer(this);
    const QString strMasterPassword = mpEnv->iniValue(QStringLiteral("accounts/admin_password"));
    QVERIFY(mpMasterPeer->login(mpMaster->mpData->GetAppMasterName(), strMasterPassword,
                                QStringLiteral("NotPresenting|4"), XmppPeer::uniqueName(QStringLiteral("r"))));
    QVERIFY(waitForRecord(mpMasterPeer->bareJid(), true));
    QCOMPARE(mpMaster->mpData->GetT7MasterJid(), mpMasterPeer->bareJid());
}

void TstTrackingGateway::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    qDeleteAll(mlstPeers);
    mlstPeers.clear();
    delete mpMasterPeer;
    mpMasterPeer = nullptr;
    delete mpWindow;
    delete mpViewer;
    delete mpLog;
    delete mpEnv;
}

XmppPeer *TstTrackingGateway::newPeer(const QString &strPrefix, const QString &strStatus,
                                          const QString &strResource)
{
    const QString strUser = XmppPeer::uniqueName(strPrefix);
    // The unit's account of the member is in the group its status names.
    if (!XmppPeer::registerAccount(strUser, mstrPeerPassword)
        || !mpEnv->addAccount(strUser, mstrPeerPassword, strStatus.section(QLatin1Char('|'), 1).toInt())
        || !mpEnv->addLogin(strUser))
        return nullptr;
    XmppPeer *pPeer = new XmppPeer;
    mlstPeers.append(pPeer);
    if (!pPeer->login(strUser, mstrPeerPassword, strStatus, strResource) || !waitForRecord(pPeer->bareJid(), true))
        return nullptr;
    return pPeer;
}

bool TstTrackingGateway::waitForRecord(const QString &strJid, bool bPresent)
{
    QElapsedTimer oTimer;
    oTimer.start();
    while (mpMaster->mpData->mmapParticipants.contains(strJid) != bPresent && oTimer.elapsed() < 10000)
        QTest::qWait(20);
    return mpMaster->mpData->mmapParticipants.contains(strJid) == bPresent;
}

QList<LogRow> TstTrackingGateway::rowsOf(const QString &strUser)
{
    QList<LogRow> lstRows;
    QSqlQuery oQuery(mpEnv->database());
    oQuery.prepare(QStringLiteral("SELECT Comments, UserProfile, StartTime, EndTime, DeviceID, PlayedType "
                                  "FROM ProjectorLog WHERE UserName = ? ORDER BY ProjectorLogID"));
    oQuery.addBindValue(strUser);
    if (!oQuery.exec())
        return lstRows;
    while (oQuery.next())
        lstRows.append({oQuery.value(0).toString(), oQuery.value(1).toString(), oQuery.value(2).toString(),
                        oQuery.value(3).toString(), oQuery.value(4).toInt(), oQuery.value(5).toString()});
    return lstRows;
}

int TstTrackingGateway::loginRows(const QString &strUser, int nSuccess)
{
    QSqlQuery oQuery(mpEnv->database());
    if (nSuccess < 0) {
        oQuery.prepare(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ?"));
        oQuery.addBindValue(strUser);
    } else {
        oQuery.prepare(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ? AND Success = ?"));
        oQuery.addBindValue(strUser);
        oQuery.addBindValue(nSuccess);
    }
    if (!oQuery.exec() || !oQuery.next())
        return -1;
    return oQuery.value(0).toInt();
}

// What the display program writes when it registers a user.
void TstTrackingGateway::addLoginRow(const QString &strUser, const QString &strLocation)
{
    QSqlQuery oQuery(mpEnv->database());
    oQuery.prepare(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, ProcessDateTime, Success) "
                                  "VALUES (?, ?, NOW(), 0)"));
    oQuery.addBindValue(strUser);
    oQuery.addBindValue(strLocation);
    QVERIFY(oQuery.exec());
}

bool TstTrackingGateway::waitForRows(const QString &strUser, int nRows)
{
    QElapsedTimer oTimer;
    oTimer.start();
    // A deadline for the slowest case, the two hundred rows of a hundred
    // joins and leaves, each written on its own by a busy server.
    while (rowsOf(strUser).size() != nRows && oTimer.elapsed() < 90000)
        QTest::qWait(50);
    if (rowsOf(strUser).size() != nRows)
        qWarning("%s: %d rows, expected %d", qPrintable(strUser), int(rowsOf(strUser).size()), nRows);
    return rowsOf(strUser).size() == nRows;
}

// ------------------------------------------------------------ usage log

void TstTrackingGateway::joinAndLeaveRows_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("statuses");   // sent after the join, in order
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("comments");   // the rows expected, join to leave

    QTest::newRow("participant") << QStringLiteral("part") << QStringList() << QStringLiteral("Participant")
                                 << QStringList{QStringLiteral("LoggedIn"), QStringLiteral("LoggedOut")};
    QTest::newRow("staff") << QStringLiteral("stf") << QStringList() << QStringLiteral("Staff")
                           << QStringList{QStringLiteral("LoggedIn"), QStringLiteral("LoggedOut")};
    // An account in no group announcing group 7: the unit knows no group.
    QTest::newRow("no group, no profile") << QStringLiteral("g7") << QStringList() << QString()
                                         << QStringList{QStringLiteral("LoggedIn"), QStringLiteral("LoggedOut")};
    // Waiting writes nothing; a repeated Presenting writes one more start row;
    // leaving while presenting first stops the display.
    QTest::newRow("presents, waits, leaves presenting")
        << QStringLiteral("pres")
        << QStringList{QStringLiteral("Presenting|9"), QStringLiteral("Waiting|9"), QStringLiteral("Presenting|9"),
                       QStringLiteral("Presenting|9")}
        << QStringLiteral("Participant")
        << QStringList{QStringLiteral("LoggedIn"), QStringLiteral("Display Start"), QStringLiteral("Display Start"),
                       QStringLiteral("Display Start"), QStringLiteral("Display Stop"), QStringLiteral("LoggedOut")};
    QTest::newRow("stops presenting")
        << QStringLiteral("stop") << QStringList{QStringLiteral("Presenting|9"), QStringLiteral("NotPresenting|9")}
        << QStringLiteral("Participant")
        << QStringList{QStringLiteral("LoggedIn"), QStringLiteral("Display Start"), QStringLiteral("Display Stop"),
                       QStringLiteral("LoggedOut")};
}

void TstTrackingGateway::joinAndLeaveRows()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, statuses);
    QFETCH(QString, profile);
    QFETCH(QStringList, comments);

    const QString strGroup = profile == QLatin1String("Staff") ? QStringLiteral("4")
        : profile.isEmpty() ? QStringLiteral("7") : QStringLiteral("9");
    const int nAccountGroup = profile == QLatin1String("Staff") ? 4 : profile.isEmpty() ? 0 : 9;
    const QString strUser = XmppPeer::uniqueName(prefix);
    QVERIFY(XmppPeer::registerAccount(strUser, mstrPeerPassword));
    QVERIFY(mpEnv->addAccount(strUser, mstrPeerPassword, nAccountGroup));
    addLoginRow(strUser);
    QCOMPARE(loginRows(strUser, 0), 1);

    XmppPeer oPeer;
    QVERIFY(oPeer.login(strUser, mstrPeerPassword, QStringLiteral("NotPresenting|") + strGroup));
    QVERIFY(waitForRecord(oPeer.bareJid(), true));
    QVERIFY(waitForRows(strUser, 1));
    QCOMPARE(loginRows(strUser, 1), 1);
    const participantDetails oRecord = mpMaster->mpData->mmapParticipants.value(oPeer.bareJid());
    QCOMPARE(oRecord.mnGroupId, nAccountGroup);
    QCOMPARE(oRecord.mstrUserName, strUser);
    QCOMPARE(oRecord.mstrBareJid, oPeer.bareJid());
    QCOMPARE(oRecord.mstrResource, QStringLiteral("laptop"));

    for (const QString &strStatus : statuses) {
        mpLog->mark();
        oPeer.setStatus(strStatus);
        QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-ParticipantAdded 11 ") + oPeer.bareJid()));
    }
    oPeer.leave();
    QVERIFY(waitForRecord(oPeer.bareJid(), false));
    QVERIFY(waitForRows(strUser, comments.size()));
    QCOMPARE(loginRows(strUser), 0);
    QCOMPARE(mpMaster->GetIdToRemove(), oPeer.bareJid());

    const QList<LogRow> lstRows = rowsOf(strUser);
    QStringList lstComments;
    for (const LogRow &oRow : lstRows) {
        lstComments << oRow.strComments;
        QCOMPARE(oRow.strProfile, profile);
        QVERIFY2(oRow.strStart != QLatin1String("00:00:00"), qPrintable(oRow.strStart));
        QCOMPARE(oRow.strEnd, QStringLiteral("00:00:00"));
        QCOMPARE(oRow.nDevice, 0);
        QCOMPARE(oRow.strPlayed, QString());
    }
    QCOMPARE(lstComments, comments);
}

// XMPP names cannot hold a quote, nick names of other sources can: the value
// is bound, stored and matched as it is.
void TstTrackingGateway::quoteInUserName()
{
    const QString strUser = QStringLiteral("o'neil ") + XmppPeer::uniqueName(QStringLiteral("q"));
    addLoginRow(strUser);
    mpMaster->WriteProjectorLog(strUser, QString(), QStringLiteral("LoggedIn"), 9, 1);
    QCOMPARE(loginRows(strUser, 1), 1);
    mpMaster->WriteProjectorLog(strUser, QString(), QStringLiteral("LoggedOut"), 9, 1);
    QCOMPARE(loginRows(strUser), 0);
    const QList<LogRow> lstRows = rowsOf(strUser);
    QCOMPARE(lstRows.size(), 2);
    QCOMPARE(lstRows.at(0).strComments, QStringLiteral("LoggedIn"));
    QCOMPARE(lstRows.at(1).strComments, QStringLiteral("LoggedOut"));
    // No user name, no row.
    mpMaster->WriteProjectorLog(QString(), QString(), QStringLiteral("LoggedOut"), 9, 1);
    QCOMPARE(rowsOf(QStringLiteral("")).size(), 0);
}

// The record follows the status texts; tablets get no audio channel.
void TstTrackingGateway::presenceStates()
{
    XmppPeer *pPeer = newPeer(QStringLiteral("states"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pPeer);
    const QString strJid = pPeer->bareJid();
    auto record = [&]() { return mpMaster->mpData->mmapParticipants.value(strJid); };
    auto sendAndWait = [&](const QString &strStatus) {
        mpLog->mark();
        pPeer->setStatus(strStatus);
        return mpLog->waitFor(QStringLiteral("CNUVMHK-ParticipantAdded 11 ") + strJid);
    };

    QVERIFY(sendAndWait(QStringLiteral("Presenting|9")));
    QCOMPARE(record().mnState, 1);
    QVERIFY(mpLog->contains(QStringLiteral("CNUVMHK-CheckForAudioChannelToStart 1 ") + strJid));
    QVERIFY(mpLog->contains(QStringLiteral("CNUVMHK-CheckDisplayCountOnGateway 0")));
    QVERIFY(mpLog->contains(QStringLiteral("WRIUP-DisplayStatus|UP|") + pPeer->user() + QStringLiteral("|1")));

    // Control is granted elsewhere; Waiting takes it back.
    mpMaster->mpData->mmapParticipants[strJid].mnControl = 1;
    QVERIFY(sendAndWait(QStringLiteral("Waiting|9")));
    QCOMPARE(record().mnState, 2);
    QCOMPARE(record().mnControl, 0);

    // Without "|": state only, group and control stay. The viewer is told
    // to close what the presenter still shows (29, length, name).
    mpMaster->mpData->mmapParticipants[strJid].mnControl = 1;
    mpViewer->mbaData.clear();
    QVERIFY(sendAndWait(QStringLiteral("NotPresenting")));
    QCOMPARE(record().mnState, 0);
    QCOMPARE(record().mnControl, 1);
    QCOMPARE(record().mnGroupId, 9);
    const QByteArray baClose = viewerItem(29) + viewerItem(pPeer->user().size()) + pPeer->user().toLatin1();
    QTRY_VERIFY(mpViewer->mbaData.contains(baClose));

    // An unknown word leaves the state; the group is the unit's, whatever
    // the status says.
    QVERIFY(sendAndWait(QStringLiteral("Presenting|9")));
    QVERIFY(sendAndWait(QStringLiteral("Away|x")));
    QCOMPARE(record().mnState, 1);
    QCOMPARE(record().mnGroupId, 9);
    QVERIFY(sendAndWait(QStringLiteral("Presenting|4")));
    QCOMPARE(record().mnGroupId, 9);

    // A tablet that presents gets no audio channel.
    XmppPeer *pTablet = newPeer(QStringLiteral("tablet"), QStringLiteral("NotPresenting|9"), QStringLiteral("Tablet"));
    QVERIFY(pTablet);
    mpLog->mark();
    pTablet->setStatus(QStringLiteral("Presenting|9"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-ParticipantAdded 11 ") + pTablet->bareJid()));
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(pTablet->bareJid()).mnState, 1);
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(pTablet->bareJid()).mstrResource, QStringLiteral("Tablet"));
    QVERIFY(!mpLog->contains(QStringLiteral("CNUVMHK-CheckForAudioChannelToStart 1 ") + pTablet->bareJid()));
    mpLog->mark();
    pTablet->leave();
    QVERIFY(waitForRecord(pTablet->bareJid(), false));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-ParticipantAdded 00 ") + pTablet->bareJid()));
    QVERIFY(!mpLog->contains(QStringLiteral("CNUVMHK-CheckForAudioChannelToStart 0 ") + pTablet->bareJid()));
}

// A leave nobody saw arrive (and a second session of the unit's own account)
// writes no rows and leaves the login table alone.
void TstTrackingGateway::leaveWithoutRecordWritesNothing()
{
    addLoginRow(QStringLiteral(""));
    const int nEmptyLogins = loginRows(QStringLiteral(""));
    QVERIFY(nEmptyLogins >= 1);

    XmppPeer *pPeer = newPeer(QStringLiteral("ghost"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pPeer);
    QVERIFY(waitForRows(pPeer->user(), 1));
    mpMaster->mpData->mmapParticipants.remove(pPeer->bareJid());
    mpLog->mark();
    pPeer->leave();
    QVERIFY(mpLog->waitFor(QStringLiteral("CLSPCU-") + pPeer->bareJid()));
    // (The unit's own account has no second session beside the unit's: the
    // server replaces the older one, see tests/roomunit/session.sh.)
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(mstrAdminJid));

    QCOMPARE(rowsOf(pPeer->user()).size(), 1);
    QCOMPARE(rowsOf(QStringLiteral("")).size(), 0);
    QCOMPARE(rowsOf(mpMaster->mpData->GetAppAdminName()).size(), 0);
    QCOMPARE(loginRows(QStringLiteral("")), nEmptyLogins);
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(QString()));
}

// A member logs in again while its earlier session lingers on the server (a
// laptop that lost the network): the earlier session's end takes nobody out
// of the room; the end of the session the unit follows does.
void TstTrackingGateway::earlierSessionEndsLate_data()
{
    QTest::addColumn<bool>("newerEnds");
    QTest::addColumn<bool>("stays");
    QTest::newRow("the earlier session ends after the newer came") << false << true;
    QTest::newRow("the newer session ends, the earlier lingers") << true << false;
}

void TstTrackingGateway::earlierSessionEndsLate()
{
    QFETCH(bool, newerEnds);
    QFETCH(bool, stays);
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("twin"));
    QVERIFY(XmppPeer::registerAccount(strUser, mstrPeerPassword));
    QVERIFY(mpEnv->addAccount(strUser, mstrPeerPassword, 9));
    addLoginRow(strUser);
    XmppPeer oEarlier;
    QVERIFY(oEarlier.login(strUser, mstrPeerPassword, QStringLiteral("NotPresenting|9"), QStringLiteral("earlier")));
    const QString strJid = oEarlier.bareJid();
    QVERIFY(waitForRecord(strJid, true));
    XmppPeer oNewer;
    QVERIFY(oNewer.login(strUser, mstrPeerPassword, QStringLiteral("Presenting|9"), QStringLiteral("newer")));
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(strJid).mstrResource, QStringLiteral("newer"),
                              10000);
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(strJid).mnState, 1);

    mpLog->mark();
    XmppPeer &oEnding = newerEnds ? oNewer : oEarlier;
    const QString strEnded = strJid + (newerEnds ? QStringLiteral("/newer") : QStringLiteral("/earlier"));
    oEnding.logout();
    // Either the unit let the member go, or it said it kept it.
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mpData->mmapParticipants.contains(strJid)
                                 || mpLog->contains(QStringLiteral("CLSPCO-") + strEnded),
                             10000);
    QCOMPARE(mpMaster->mpData->mmapParticipants.contains(strJid), stays);
    if (!stays) {
        QCOMPARE(mpMaster->GetIdToRemove(), strJid);
        return;
    }
    // Still presenting, its audio channel kept, its words heard.
    const participantDetails oRecord = mpMaster->mpData->mmapParticipants.value(strJid);
    QCOMPARE(oRecord.mstrResource, QStringLiteral("newer"));
    QCOMPARE(oRecord.mnState, 1);
    QVERIFY(!mpLog->contains(QStringLiteral("CNUVMHK-CheckForAudioChannelToStart 0 ") + strJid));
    const int nChat = chatRows(strUser);
    oNewer.send(mstrAdminJid, QString(), QStringLiteral("still here"));
    QTRY_COMPARE_WITH_TIMEOUT(chatRows(strUser), nChat + 1, 10000);
}

// ------------------------------------------------------------ dispatcher

void TstTrackingGateway::getClntFeatureAnswered()
{
    mpPlain->mlstReceived.clear();
    mpPlain->send(mstrAdminJid, QStringLiteral("Command"), QStringLiteral("GetClntFeature"));
    QTRY_COMPARE_WITH_TIMEOUT(mpPlain->received(QStringLiteral("SetFeature")), 1, 10000);
    QCOMPARE(mpPlain->mlstReceived.last().body(), QStringLiteral("B7#B3#B99"));
}

QStringList TstTrackingGateway::recorded(const QString &strName) const
{
    return QString::fromUtf8(mpEnv->readFile(strName + QStringLiteral(".rec")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Stored chat rows with the user (the chat store opens with the first chat).
int TstTrackingGateway::chatRows(const QString &strUser)
{
    return mpMaster->mpChat ? mpMaster->mpChat->ChatDataForUser(strUser).size() : 0;
}

XmppPeer *TstTrackingGateway::peerFor(const QString &strRole)
{
    if (strRole == QLatin1String("plain"))
        return mpPlain;
    if (strRole == QLatin1String("staff"))
        return mpStaff;
    // "pairing": the master's session the unit is paired through.
    if (strRole == QLatin1String("master") || strRole == QLatin1String("pairing"))
        return mpMasterPeer;
    if (strRole == QLatin1String("stranger"))
        return mpStranger;
    return nullptr;
}

// "admin" is the unit's own client writing to itself.
void TstTrackingGateway::sendAs(const QString &strRole, const QString &strSubject, const QString &strBody)
{
    if (strRole == QLatin1String("admin"))
        mpMaster->mpLogin->NUVSendMessage(strBody, strSubject, mstrAdminJid);
    else
        peerFor(strRole)->send(mstrAdminJid, strSubject, strBody);
}

bool TstTrackingGateway::barrier(const QString &strRole)
{
    const QString strFrom = strRole == QLatin1String("admin") ? mstrAdminJid : peerFor(strRole)->bareJid();
    sendAs(strRole, QStringLiteral("Command"), QStringLiteral("GetStreamingIpConf"));
    if (strRole == QLatin1String("admin") || mpMaster->mpData->mmapParticipants.contains(strFrom))
        return mpLog->waitFor(QStringLiteral("CNUVMHK-onGetStreamingIpConfRecived ") + strFrom);
    // A sender the unit does not list is not heard at all: the barrier is
    // the refusal of this word after the one before.
    QElapsedTimer oTimer;
    oTimer.start();
    while (mpLog->count(QStringLiteral("CLMRX-not a member ") + strFrom) < 2 && oTimer.elapsed() < 10000)
        QTest::qWait(20);
    return mpLog->count(QStringLiteral("CLMRX-not a member ") + strFrom) >= 2;
}

void TstTrackingGateway::dispatcherWords_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    // Expected effect: a trace line; "" none; "chat" (a stored chat row);
    // "nochat"; "refused"; "ran:<program>:<arguments>" (recorded run);
    // "sent:<role>:<subject>:<body>" (a message to that member, any body if
    // empty); "url:<address>" (handed to the desktop); "controlled" (desktop
    // control granted); "control:<n>" (the sender's control mark);
    // "alert" (a notice window); "flag:<file>" (a flag file in the config
    // folder); "passcode:<code>"; "location:<address> <name>".
    QTest::addColumn<QString>("effect");

    const QString strChat = QStringLiteral("chat");
    const QString strRefused = QStringLiteral("refused");
    const QString strCommand = QStringLiteral("Command");
    auto row = [&](const char *pszName, const char *pszSender, const QString &strSubject, const char *pszBody,
                   const QString &strEffect) {
        QTest::newRow(pszName) << QString::fromLatin1(pszSender) << strSubject << QString::fromLatin1(pszBody)
                               << strEffect;
    };

    // Unit commands only from the unit's own account.
    row("ShutDown from a participant", "plain", strCommand, "ShutDown", strRefused);
    row("ShutDown from staff", "staff", strCommand, "ShutDown", strRefused);
    row("ShutDown from the master", "master", strCommand, "ShutDown", strRefused);
    row("ShutDown from the unit", "admin", strCommand, "ShutDown", QStringLiteral("ran:shutdown:-h now"));
    row("Restart from staff", "staff", strCommand, "Restart", strRefused);
    row("Restart from the unit", "admin", strCommand, "Restart", QStringLiteral("ran:reboot:"));
    // What only the room unit tells its members.
    row("PresentStopOne from staff", "staff", strCommand, "PresentStopOne", strRefused);
    row("PresentStopOne from the unit", "admin", strCommand, "PresentStopOne",
        QStringLiteral("CNUVMHK-onSlotShowStopYourDisplay 1 1"));
    row("GDARequestProcess from a participant", "plain", strCommand, "GDARequestProcess", strRefused);
    row("GDARequestProcess from the unit", "admin", strCommand, "GDARequestProcess",
        QStringLiteral("CNUVMHK-SendWaitingStatus"));
    row("GrantDisplayIsBusy from a participant", "plain", strCommand, "GrantDisplayIsBusy", strRefused);
    row("GrantDisplayIsBusy from the unit", "admin", strCommand, "GrantDisplayIsBusy",
        QStringLiteral("CNUVMHK-ShowMessageDisplayUnAvail Display is busy please try after some time."));
    row("CommandPort from a participant", "plain", QStringLiteral("CommandPort"), "7001", strRefused);
    row("CommandPort from the unit", "admin", QStringLiteral("CommandPort"), "7001",
        QStringLiteral("CNUVMHK-StartAudioChannel 7001"));
    row("OPENURL from a participant", "plain", QStringLiteral("OPENURL"), "http://x/f|u", strRefused);
    row("OPENURL from the unit", "admin", QStringLiteral("OPENURL"), "http://x/f|u",
        QStringLiteral("url:http://x/f"));
    row("GDARequestFull from staff", "staff", QStringLiteral("GDARequestFull"), "someone@127.0.0.1", strRefused);
    row("GDAGrantShare from the unit", "admin", QStringLiteral("GDAGrantShare"), "someone@127.0.0.1",
        QStringLiteral("CNUVMHK-ShowWindowForAllow someone@127.0.0.1 someone 1 2"));
    row("SetFeature from a participant", "plain", QStringLiteral("SetFeature"), "B1", strRefused);
    // Staff words.
    // A member is told to present, stop or give control by the unit alone,
    // which passes on what a staff member granted.
    row("Present from a participant", "plain", strCommand, "Present", strRefused);
    row("Present from staff", "staff", strCommand, "Present", strRefused);
    row("Present from the unit", "admin", strCommand, "Present", QStringLiteral("CNUVMHK-onSlotShowStopYourDisplay 0 0"));
    row("PresentRequest from a participant", "plain", strCommand, "PresentRequest", strRefused);
    row("PresentRequest from staff", "staff", strCommand, "PresentRequest", strRefused);
    row("PresentRequest from the unit", "admin", strCommand, "PresentRequest", QStringLiteral("CNUVMHK-RequestForDisplay"));
    row("GrantControl from a participant", "plain", strCommand, "GrantControl", strRefused);
    row("GrantControl from staff", "staff", strCommand, "GrantControl", strRefused);
    row("GrantControl from the unit", "admin", strCommand, "GrantControl",
        QStringLiteral("controlled"));
    // Staff words, the group as the unit's accounts give it.
    row("GrantDisplay from staff", "staff", QStringLiteral("GrantDisplay"), "x@127.0.0.1",
        QStringLiteral("CNUVMHK-ProcessRequestFromStaff x@127.0.0.1 %1"));
    row("GrantDisplay from a participant", "plain", QStringLiteral("GrantDisplay"), "x@127.0.0.1", strRefused);
    row("GrantDisplay from a sender without record", "stranger", QStringLiteral("GrantDisplay"), "x@127.0.0.1",
        strRefused);
    // Words every member sends to the unit.
    row("GrantDisplayMe", "plain", strCommand, "GrantDisplayMe", QStringLiteral("CNUVMHK-ProcessRequestFromParticipant %1"));
    row("PresentRejected", "plain", strCommand, "PresentRejected", QStringLiteral("CNUVMHK-RequestRejected %2"));
    row("GrantStart", "plain", strCommand, "GrantStart", QStringLiteral("control:1"));
    row("CollabGoing", "plain", strCommand, "CollabGoing", QStringLiteral("alert"));
    // The capture inputs, the whiteboard and the room display's share: staff.
    row("CaptureCard from staff", "staff", strCommand, "CaptureCard", QStringLiteral("CNUVMHK-CheckDisplayCountOnGateway 1"));
    row("CaptureCard from a participant", "plain", strCommand, "CaptureCard", strRefused);
    row("PIPMode from staff", "staff", strCommand, "PIPMode", QStringLiteral("WNSNE-SNCV"));
    row("PIPMode from a participant", "plain", strCommand, "PIPMode", strRefused);
    row("Share from staff", "staff", strCommand, "Share", QStringLiteral("CNUVMHK-onSlotStartViewer %1"));
    row("Share from a participant", "plain", strCommand, "Share", strRefused);
    row("Stop from staff", "staff", strCommand, "Stop", QStringLiteral("CNUVMHK-onSlotStopViewer %1"));
    row("Stop from a participant", "plain", strCommand, "Stop", strRefused);
    // Reaches the main window, which opens the desktop whiteboard.
    row("OpenWb from staff", "staff", strCommand, "OpenWb", QStringLiteral("overlay"));
    row("OpenWb from a participant", "plain", strCommand, "OpenWb", strRefused);
    row("CaptureCard2On from staff", "staff", strCommand, "CaptureCard2On", QStringLiteral("WNSNE-SNCV"));
    row("CaptureCard2On from a participant", "plain", strCommand, "CaptureCard2On", strRefused);
    row("GetStreamingIp", "plain", strCommand, "GetStreamingIp", QStringLiteral("CNUVMHK-onGetStreamingIpRecived %1"));
    row("openAll", "plain", QStringLiteral("openAll"), "/x/a b.pdf", QStringLiteral("sent:plain:OPENURL:"));
    // Handed to the file-transfer panel, which this window does not show.
    row("FILECANCEL", "plain", QStringLiteral("FILECANCEL"), "t1", QString());
    // Pairing: from the master account only, otherwise chat (subject form).
    row("UserList from a participant", "plain", QStringLiteral("UserList"), "<UserList/>", strChat);
    // The group's list only from the master's session the unit paired
    // through, and only while paired.
    row("UserList from the master, not paired", "master", QStringLiteral("UserList"),
        "<UserList><Location><LocatioIp>10.0.0.4</LocatioIp><LocationName>Early</LocationName></Location></UserList>",
        strRefused);
    row("UserList from the pairing session", "pairing", QStringLiteral("UserList"),
        "<UserList><Location><LocatioIp>10.0.0.5</LocatioIp><LocationName>First</LocationName></Location></UserList>",
        QStringLiteral("location:10.0.0.5 First"));
    row("PairOpenAll from the master, not paired", "master", QStringLiteral("PairOpenAll"),
        "http://127.0.0.1:9980/a~0123456789abcdef0123456789abcdef.txt", strRefused);
    row("PassCode from the master", "master", QStringLiteral("PassCode"), "AB12",
        QStringLiteral("passcode:AB12"));
    row("ManualPair from the master", "master", strCommand, "ManualPair",
        QStringLiteral("sent:master:Command:ManualPairAccept"));
    row("ManualPair from a participant", "plain", strCommand, "ManualPair", QString());
    row("PassCodeClose from the master", "master", strCommand, "PassCodeClose", QString());
    row("PassCodePass not to the master", "plain", strCommand, "PassCodePass", QString());
    row("SetStreamingIp from a participant", "plain", QStringLiteral("SetStreamingIp"), "10.0.0.9", strChat);
    row("SetStreamingIp from the unit", "admin", QStringLiteral("SetStreamingIp"), "10.0.0.9",
        QStringLiteral("CNUVMHK-onSlotSetStreamingIpRecived 10.0.0.9 127.0.0.1"));
    // Exact words only.
    row("lower-case command is chat", "plain", QStringLiteral("command"), "ShutDown", strChat);
    row("lower-case word is dropped", "staff", strCommand, "present", QString());
    row("chat text", "plain", QStringLiteral("Chat"), "hello", strChat);
    // An empty text is no chat message.
    row("empty chat", "plain", QStringLiteral("Chat"), "", QStringLiteral("nochat"));
    row("FTCommad is never chat", "plain", QStringLiteral("FTCommad"), "FTAccepted", QString());
}

void TstTrackingGateway::dispatcherWords()
{
    QFETCH(QString, sender);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, effect);

    const QString strFrom = sender == QLatin1String("admin") ? mstrAdminJid : peerFor(sender)->bareJid();
    const QString strFromUser = strFrom.section(QLatin1Char('@'), 0, 0);
    // The stranger's arrival is forgotten: a sender the unit has no record of.
    if (sender == QLatin1String("stranger"))
        mpMaster->mpData->mmapParticipants.remove(strFrom);
    const bool bHadRecord = mpMaster->mpData->mmapParticipants.contains(strFrom);
    const QStringList lstPrograms = {QStringLiteral("shutdown"), QStringLiteral("reboot")};
    for (const QString &strProgram : lstPrograms)
        QFile::remove(mpEnv->path(strProgram + QStringLiteral(".rec")));
    const QStringList lstEffect = effect.split(QLatin1Char(':'));
    const QString strKind = lstEffect.size() > 1 ? lstEffect.first() : effect;
    XmppPeer *pTarget = strKind == QLatin1String("sent") ? peerFor(lstEffect.value(1)) : nullptr;
    const int nSentBefore = pTarget ? pTarget->received(lstEffect.value(2), lstEffect.mid(3).join(QLatin1Char(':'))) : 0;
    const int nChatBefore = chatRows(strFromUser);
    const int nAlertsBefore = alertWindows();
    mcUrls.mlstUrls.clear();
    // A file is opened only while nobody presents (members of other test
    // programs may be presenting meanwhile).
    QMap<QString, int> mapStates;
    if (strKind == QLatin1String("url"))
        for (auto it = mpMaster->mpData->mmapParticipants.begin(); it != mpMaster->mpData->mmapParticipants.end(); ++it) {
            mapStates.insert(it.key(), it->mnState);
            it->mnState = 0;
        }
    // A presenting unit answers a control request; a participant's control
    // mark counts only while it presents.
    const bool bGrantWord = body == QLatin1String("GrantControl");
    if (bGrantWord)
        mpMaster->mbPresenting = true;
    if (strKind == QLatin1String("control"))
        mpMaster->mpData->mmapParticipants[strFrom].mnState = 1;
    if (strKind == QLatin1String("flag"))
        QFile::remove(mpMaster->mpData->mstrConfigPath + QLatin1Char('/') + lstEffect.value(1));
    // The pairing question is a modal box; it is answered "Yes".
    QScopedPointer<BoxAnswerer> pAnswer;
    if (body == QLatin1String("ManualPair") || subject == QLatin1String("AutoPassCode")) {
        pAnswer.reset(new BoxAnswerer(QMessageBox::Yes));
        pAnswer->onlyNext();
    }

    const bool bPairing = sender == QLatin1String("pairing");
    if (bPairing) {
        mpMaster->mpData->SetPairingJid(mpMasterPeer->bareJid());
        mpMaster->mpData->mstrPairingSession = mpMasterPeer->client()->configuration().jid();
    }
    mpLog->mark();
    sendAs(sender, subject, body);
    QVERIFY(barrier(sender));
    if (bPairing)
        mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    const QStringList lstLines = mpLog->lines();
    // (A sender without a record is no member the unit hears.)
    const QString strRefusedLine = bHadRecord || sender == QLatin1String("admin")
        ? QStringLiteral("CLMRX-") + (subject == QLatin1String("Command") ? body : subject) + QLatin1Char(' ') + strFrom
        : QStringLiteral("CLMRX-not a member ") + strFrom;

    for (auto it = mapStates.cbegin(); it != mapStates.cend(); ++it)
        if (mpMaster->mpData->mmapParticipants.contains(it.key()))
            mpMaster->mpData->mmapParticipants[it.key()].mnState = it.value();
    const bool bControlled = mpMaster->mpData->mbControlled;
    mpMaster->mbPresenting = false;
    mpMaster->mpData->mbControlled = false;
    pAnswer.reset();
    if (effect == QLatin1String("chat")) {
        QTRY_COMPARE(chatRows(strFromUser), nChatBefore + 1);
    } else if (effect == QLatin1String("refused")) {
        QVERIFY2(lstLines.contains(strRefusedLine), qPrintable(lstLines.join(QLatin1Char('\n'))));
        QCOMPARE(chatRows(strFromUser), nChatBefore);
        QVERIFY(!bControlled);
        // Nothing was handed on (presence of other members may go on meanwhile).
        static const QStringList s_lstPresenceHooks = {
            QStringLiteral("CNUVMHK-ParticipantAdded"), QStringLiteral("CNUVMHK-SendMessageToNUVPlayer"),
            QStringLiteral("CNUVMHK-SetGatewayDisplaySetting"), QStringLiteral("CNUVMHK-WriteUpdateNUVApiClient"),
            QStringLiteral("CNUVMHK-CheckForAudioChannelToStart"), QStringLiteral("CNUVMHK-CheckDisplayCountOnGateway 0"),
            QStringLiteral("CNUVMHK-ForceShutdownUserDisplay"), QStringLiteral("CNUVMHK-CheckForCaprureCardStates"),
            QStringLiteral("CNUVMHK-CloseCheckCardStateTimer"), QStringLiteral("CNUVMHK-onGetStreamingIpConfRecived"),
            // The unit's answer to that streaming question reaches the asker.
            QStringLiteral("CNUVMHK-onSlotSetStreamingIpConfRecived")};
        for (const QString &strLine : lstLines) {
            if (!strLine.startsWith(QLatin1String("CNUVMHK-")))
                continue;
            bool bPresence = false;
            for (const QString &strHook : s_lstPresenceHooks)
                bPresence = bPresence || strLine.startsWith(strHook);
            QVERIFY2(bPresence, qPrintable(strLine));
        }
    } else {
        QCOMPARE(chatRows(strFromUser), nChatBefore);
        QVERIFY(!lstLines.contains(strRefusedLine));
        if (strKind == QLatin1String("nochat")) {
        } else if (strKind == QLatin1String("ran")) {
            QStringList lstExpected = lstEffect.value(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            lstExpected << QStringLiteral("---");
            QTRY_COMPARE(recorded(lstEffect.value(1)), lstExpected);
        } else if (strKind == QLatin1String("sent")) {
            QVERIFY(pTarget);
            QTRY_COMPARE(pTarget->received(lstEffect.value(2), lstEffect.mid(3).join(QLatin1Char(':'))), nSentBefore + 1);
        } else if (strKind == QLatin1String("url")) {
            QTRY_COMPARE(mcUrls.mlstUrls, QStringList() << effect.mid(4));
        } else if (strKind == QLatin1String("controlled")) {
            QVERIFY(bControlled);
        } else if (strKind == QLatin1String("control")) {
            QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(strFrom).mnControl, lstEffect.value(1).toInt());
            mpMaster->mpData->mmapParticipants[strFrom].mnState = 0;
            mpMaster->mpData->mmapParticipants[strFrom].mnControl = 0;
        } else if (strKind == QLatin1String("overlay")) {
            // The whiteboard is up in one of its two modes, never both: the
            // desktop overlay while the room display is busy (or the board
            // a viewer of the rows before opened into the overlay, brought
            // back to the board by the command).
            QTRY_VERIFY(mpWindow->mpWhiteBoard);
            WhiteBoardController *pBoard = mpWindow->mpWhiteBoard;
            QTRY_VERIFY(pBoard->mpDesktopAnnotation->mpBoardView->isVisible() || pBoard->mpMainWidget->isVisible());
            QVERIFY(pBoard->mpDesktopAnnotation->mpBoardView->isVisible() != pBoard->mpMainWidget->isVisible());
            delete pBoard;
            mpWindow->mpWhiteBoard = nullptr;
        } else if (strKind == QLatin1String("alert")) {
            QTRY_VERIFY(alertWindows() > nAlertsBefore);
        } else if (strKind == QLatin1String("flag")) {
            QTRY_VERIFY(QFile::exists(mpMaster->mpData->mstrConfigPath + QLatin1Char('/') + lstEffect.value(1)));
            QFile::remove(mpMaster->mpData->mstrConfigPath + QLatin1Char('/') + lstEffect.value(1));
        } else if (strKind == QLatin1String("passcode")) {
            QTRY_COMPARE(mpMaster->mpData->GetPassCode(), lstEffect.value(1));
            mpMaster->OnPairingCloseRecive(QString(), QString(), false);
        } else if (strKind == QLatin1String("location")) {
            const QString strAddress = lstEffect.value(1).section(QLatin1Char(' '), 0, 0);
            QTRY_COMPARE(mpMaster->mpData->mmapLocations.value(strAddress).mstrLocationName,
                         lstEffect.value(1).section(QLatin1Char(' '), 1));
        } else if (!effect.isEmpty()) {
            QString strExpected = effect;
            strExpected.replace(QStringLiteral("%1"), strFrom).replace(QStringLiteral("%2"), strFromUser);
            QVERIFY2(lstLines.contains(strExpected), qPrintable(strExpected + QStringLiteral(" in\n")
                                                                + lstLines.join(QLatin1Char('\n'))));
        }
    }
    // The unit's power programs run for the unit's own command only.
    for (const QString &strProgram : lstPrograms)
        if (!effect.startsWith(QStringLiteral("ran:") + strProgram))
            QVERIFY(recorded(strProgram).isEmpty());
    // No command makes or drops a record.
    QCOMPARE(mpMaster->mpData->mmapParticipants.contains(strFrom), bHadRecord);
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(QString()));

    if (sender == QLatin1String("stranger")) {
        // Bring its record back for the next rows.
        mpStranger->setStatus(QStringLiteral("NotPresenting|9"));
        QVERIFY(waitForRecord(strFrom, true));
    }
}

// "CommandIp" / "CloseDisplay": the sender's own record takes the address,
// and only the address the display program registered it from, one at a
// time, until it stops viewing or leaves.
void TstTrackingGateway::displayAddress()
{
    const QString strJid = mpPlain->bareJid();
    addLoginRow(mpPlain->user(), QStringLiteral("10.1.2.3"));
    mpLog->mark();
    mpPlain->send(mstrAdminJid, QStringLiteral("CommandIp"), QStringLiteral("10.1.2.3"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-ParticipantAdded 10 ") + strJid));
    participantDetails oRecord = mpMaster->mpData->mmapParticipants.value(strJid);
    QCOMPARE(oRecord.mstrIp, QStringLiteral("10.1.2.3"));
    QCOMPARE(oRecord.mnDisplay, 1);
    QCOMPARE(oRecord.mnGroupId, 9);
    QVERIFY(mpLog->contains(QStringLiteral("CNUVMHK-ShowNameForViewDisplay ") + mpPlain->user()));
    // A unit of version 14 or higher starts no viewer display here.
    QVERIFY(!mpLog->contains(QStringLiteral("CNUVMHK-StartDisplay 10.1.2.3 1")));

    // Another address than its own, for itself or for anybody: refused.
    for (const QString &strOther : {QStringLiteral("10.9.9.9"), QStringLiteral("127.0.0.2"), QStringLiteral("Room"),
                                    QStringLiteral("10.1.2.3 10.9.9.9")}) {
        mpLog->mark();
        mpPlain->send(mstrAdminJid, QStringLiteral("CommandIp"), strOther);
        QVERIFY(barrier(QStringLiteral("plain")));
        QVERIFY2(mpLog->contains(QStringLiteral("CLMRX-CommandIp ") + strJid + QStringLiteral(" not its address")),
                 qPrintable(strOther));
        for (const QString &strLine : mpLog->lines())
            QVERIFY2(!strLine.startsWith(QLatin1String("CNUVMHK-ShowNameForViewDisplay"))
                         && !strLine.startsWith(QLatin1String("CNUVMHK-StartDisplay"))
                         && !strLine.startsWith(QLatin1String("CNUVMHK-StopDisplayfromGateway")),
                     qPrintable(strLine));
        QCOMPARE(mpMaster->mpData->mmapParticipants.value(strJid).mstrIp, QStringLiteral("10.1.2.3"));
    }

    mpMaster->mpData->SetT7Version(13);
    mpLog->mark();
    mpPlain->send(mstrAdminJid, QStringLiteral("CommandIp"), QStringLiteral("10.1.2.3"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-StartDisplay 10.1.2.3 1")));

    // Registered again from a new address: that one replaces the old.
    QSqlQuery oMove(mpEnv->database());
    oMove.prepare(QStringLiteral("UPDATE UserLoggedIn SET Location = '10.1.2.4' WHERE UserName = ?"));
    oMove.addBindValue(mpPlain->user());
    QVERIFY(oMove.exec());
    mpLog->mark();
    mpPlain->send(mstrAdminJid, QStringLiteral("CommandIp"), QStringLiteral("10.1.2.4"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-StartDisplay 10.1.2.4 1")));
    QVERIFY(mpLog->contains(QStringLiteral("CNUVMHK-StopDisplayfromGateway 10.1.2.3")));
    mpMaster->mpData->SetT7Version(15);

    // "CloseDisplay" ends the member's own address, whatever it names.
    mpLog->mark();
    mpPlain->send(mstrAdminJid, QStringLiteral("CloseDisplay"), QStringLiteral("10.7.7.7"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-StopDisplayfromGateway 10.1.2.4")));
    QVERIFY(!mpLog->contains(QStringLiteral("CNUVMHK-StopDisplayfromGateway 10.7.7.7")));
    oRecord = mpMaster->mpData->mmapParticipants.value(strJid);
    QCOMPARE(oRecord.mnDisplay, 0);
    QCOMPARE(oRecord.mstrIp, QStringLiteral("10.1.2.4"));
    // Not viewing: nothing to close.
    mpLog->mark();
    mpPlain->send(mstrAdminJid, QStringLiteral("CloseDisplay"), QStringLiteral("10.1.2.4"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CLMRX-CloseDisplay ") + strJid + QStringLiteral(" not viewing")));
    QVERIFY(!mpLog->contains(QStringLiteral("CNUVMHK-StopDisplayfromGateway 10.1.2.4")));

    // A viewer that leaves is let in no more.
    XmppPeer *pViewer = newPeer(QStringLiteral("viewer"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pViewer);
    addLoginRow(pViewer->user(), QStringLiteral("10.1.2.5"));
    mpLog->mark();
    pViewer->send(mstrAdminJid, QStringLiteral("CommandIp"), QStringLiteral("10.1.2.5"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-ShowNameForViewDisplay ") + pViewer->user()));
    mpLog->mark();
    pViewer->leave();
    QVERIFY(waitForRecord(pViewer->bareJid(), false));
    QVERIFY(mpLog->waitFor(QStringLiteral("CNUVMHK-StopDisplayfromGateway 10.1.2.5")));
    QVERIFY(mpLog->contains(QStringLiteral("CNUVMHK-AdmitScreenViewer 10.1.2.5 0")));

    // From a sender the unit has no record of: not heard, no empty record.
    mpMaster->mpData->mmapParticipants.remove(mpStranger->bareJid());
    mpLog->mark();
    mpStranger->send(mstrAdminJid, QStringLiteral("CommandIp"), QStringLiteral("10.9.9.9"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CLMRX-not a member ") + mpStranger->bareJid()));
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(QString()));
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(mpStranger->bareJid()));
    for (const QString &strLine : mpLog->lines())
        QVERIFY2(!strLine.startsWith(QLatin1String("CNUVMHK-ShowNameForViewDisplay")), qPrintable(strLine));
    mpStranger->setStatus(QStringLiteral("NotPresenting|9"));
    QVERIFY(waitForRecord(mpStranger->bareJid(), true));
}

// A staff member's allow: stop requests first, then "Present" to the
// participant named; nothing for a JID that is not in the room.
void TstTrackingGateway::allowedPresenter()
{
    // The stranger presents; the unit has one capture input.
    const QString strPresenter = mpStranger->bareJid();
    mpMaster->mpData->mmapParticipants[strPresenter].mnState = 1;
    mpMaster->mnUnitValue = 1;
    auto stops = [this](const QString &strWord) { return mpStranger->received(QStringLiteral("Command"), strWord); };

    mpPlain->mlstReceived.clear();
    mpStranger->mlstReceived.clear();
    mpViewer->mbaData.clear();
    mpStaff->send(mstrAdminJid, QStringLiteral("GDAllowedShare"), mpPlain->bareJid());
    QTRY_COMPARE_WITH_TIMEOUT(mpPlain->received(QStringLiteral("Command"), QStringLiteral("Present")), 1, 10000);
    // Beside the others: nobody makes room. A stop would have gone to the
    // stranger before the engine answers the stranger's ping.
    QVERIFY(mpStranger->roundTrip(mstrAdminJid));
    QTest::qWait(300);
    QCOMPARE(stops(QStringLiteral("PresentStopOne")) + stops(QStringLiteral("PresentStopTwo")), 0);
    QCOMPARE(viewerCommands(mpViewer->mbaData), QByteArray());

    // Full screen on the second screen: the presenters there stop, the
    // capture input is released, and only then is the participant told.
    mpPlain->mlstReceived.clear();
    mpStaff->send(mstrAdminJid, QStringLiteral("GDAllowedTwo"), mpPlain->bareJid());
    QTRY_COMPARE_WITH_TIMEOUT(stops(QStringLiteral("PresentStopTwo")), 1, 10000);
    QCOMPARE(mpPlain->received(QStringLiteral("Command"), QStringLiteral("Present")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(mpPlain->received(QStringLiteral("Command"), QStringLiteral("Present")), 1, 10000);
    QCOMPARE(viewerCommands(mpViewer->mbaData), viewerItem(25));
    QCOMPARE(stops(QStringLiteral("PresentStopOne")), 0);
    mpMaster->mnUnitValue = 0;
    if (mpMaster->mpData->mmapParticipants.contains(strPresenter))
        mpMaster->mpData->mmapParticipants[strPresenter].mnState = 0;

    // Not from a participant, and not for somebody who is not in the room.
    mpPlain->mlstReceived.clear();
    mpStaff->mlstReceived.clear();
    mpLog->mark();
    mpPlain->send(mstrAdminJid, QStringLiteral("GDAllowedShare"), mpPlain->bareJid());
    mpStaff->send(mstrAdminJid, QStringLiteral("GDAllowedOne"), QStringLiteral("nobody@127.0.0.1"));
    mpStaff->send(mstrAdminJid, QStringLiteral("GDAllowedShare"), mpStaff->bareJid());
    QTRY_COMPARE_WITH_TIMEOUT(mpStaff->received(QStringLiteral("Command"), QStringLiteral("Present")), 1, 10000);
    QVERIFY(barrier(QStringLiteral("plain")));
    QVERIFY(mpLog->contains(QStringLiteral("CLMRX-GDAllowedShare ") + mpPlain->bareJid()));
    QCOMPARE(mpPlain->received(QStringLiteral("Command"), QStringLiteral("Present")), 0);
}

// ------------------------------------------------------------ announced groups

// A visitor of its own process (slixmpp) announcing the staff group: each
// staff word it sends is refused and does nothing. The same words from the
// staff member, whose account is staff, work (dispatcherWords,
// allowedPresenter).
void TstTrackingGateway::announcedGroupGivesNoRights_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");      // "%p": the participant's bare JID
    QTest::addColumn<QString>("effect");    // a trace line that must not come
    const QString strCommand = QStringLiteral("Command");
    QTest::newRow("PresentRequest") << strCommand << "PresentRequest" << "CNUVMHK-RequestForDisplay";
    QTest::newRow("Present") << strCommand << "Present" << "CNUVMHK-onSlotShowStopYourDisplay";
    QTest::newRow("GrantDisplay") << "GrantDisplay" << "%p" << "CNUVMHK-ProcessRequestFromStaff";
    QTest::newRow("GDAllowedOne") << "GDAllowedOne" << "%p" << "CNUVMHK-SendStopAtGrantDisplayFull";
    QTest::newRow("GDAllowedShare") << "GDAllowedShare" << "%p" << "present";
    QTest::newRow("Share") << strCommand << "Share" << "CNUVMHK-onSlotStartViewer";
    QTest::newRow("OpenWb") << strCommand << "OpenWb" << "whiteboard";
    QTest::newRow("CaptureCard") << strCommand << "CaptureCard" << "CNUVMHK-CheckDisplayCountOnGateway 1";
    QTest::newRow("CaptureCard1On") << strCommand << "CaptureCard1On" << "WNSNE-SNCV";
    QTest::newRow("PIPMode") << strCommand << "PIPMode" << "WNSNE-SNCV";
}

void TstTrackingGateway::announcedGroupGivesNoRights()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, effect);

    // What the display program makes of a visitor: an account in no group.
    static QString s_strVisitor;
    const QString strPassword = CNUVMaster::ParticipantXmppPassword();
    if (s_strVisitor.isEmpty()) {
        s_strVisitor = XmppPeer::uniqueName(QStringLiteral("visitor"));
        QVERIFY(XmppPeer::registerAccount(s_strVisitor, strPassword));
        QVERIFY(mpEnv->addAccount(s_strVisitor, strPassword, 0));
    }
    // Admitted into the room again (its leave at the end of the last row
    // took its room login).
    QVERIFY(mpEnv->addLogin(s_strVisitor));
    const QString strVisitorJid = s_strVisitor + QLatin1Char('@') + XmppPeer::domain();
    body.replace(QStringLiteral("%p"), mpPlain->bareJid());
    QVERIFY(!mpWindow->mpWhiteBoard);
    mpPlain->mlstReceived.clear();

    mpLog->mark();
    QVERIFY(XmppPeer::sendFromProcess(s_strVisitor, strPassword, QStringLiteral("NotPresenting|4"), mstrAdminJid,
                                      {{subject, body}}));
    const QStringList lstLines = mpLog->lines();
    const QString strWord = subject == QLatin1String("Command") ? body : subject;
    QVERIFY2(lstLines.contains(QStringLiteral("CLMRX-") + strWord + QLatin1Char(' ') + strVisitorJid),
             qPrintable(lstLines.join(QLatin1Char('\n'))));
    // It said it was staff; the unit's record says it is not.
    QVERIFY(lstLines.contains(QStringLiteral("CLSPCG-") + strVisitorJid + QStringLiteral(" 4")));
    QVERIFY(lstLines.contains(QStringLiteral("CWMUGO-") + s_strVisitor + QStringLiteral(" 0")));
    for (const QString &strLine : lstLines)
        QVERIFY2(!strLine.startsWith(effect), qPrintable(strLine));
    QVERIFY(!mpWindow->mpWhiteBoard);
    // What the unit would have sent the participant came before the
    // answer to the participant's own ping.
    QVERIFY(mpPlain->roundTrip(mstrAdminJid));
    QCOMPARE(mpPlain->received(QStringLiteral("Command"), QStringLiteral("Present")), 0);
}

// A room that admits nick names makes every nick-name login staff (its
// handshake answers no group, and the client takes the staff group): the
// unit grants an admitted visitor the staff words; a login the display
// program did not admit is no member at all, and none of its words count.
void TstTrackingGateway::nickNameRoomMembersAreStaff()
{
    const QString strMode = mpMaster->mpData->mstrConfigPath + QStringLiteral("/chkPresentationMode.txt");
    QVERIFY(QFile::remove(strMode));
    const QString strPassword = CNUVMaster::ParticipantXmppPassword();
    const QString strNick = XmppPeer::uniqueName(QStringLiteral("nick"));
    QVERIFY(XmppPeer::registerAccount(strNick, strPassword));
    QVERIFY(mpEnv->addAccount(strNick, strPassword, 0));
    QVERIFY(mpEnv->addLogin(strNick));
    const QString strUnknown = XmppPeer::uniqueName(QStringLiteral("unknown"));
    QVERIFY(XmppPeer::registerAccount(strUnknown, strPassword));

    mpLog->mark();
    QVERIFY(XmppPeer::sendFromProcess(strNick, strPassword, QStringLiteral("NotPresenting|4"), mstrAdminJid,
                                      {{QStringLiteral("GrantDisplay"), QStringLiteral("x@127.0.0.1")}}));
    const QString strNickJid = strNick + QLatin1Char('@') + XmppPeer::domain();
    QVERIFY2(mpLog->contains(QStringLiteral("CNUVMHK-ProcessRequestFromStaff x@127.0.0.1 ") + strNickJid),
             qPrintable(mpLog->lines().join(QLatin1Char('\n'))));

    mpLog->mark();
    QVERIFY(XmppPeer::sendFromProcess(strUnknown, strPassword, QStringLiteral("NotPresenting|4"), mstrAdminJid,
                                      {{QStringLiteral("GrantDisplay"), QStringLiteral("x@127.0.0.1")}}));
    const QString strUnknownJid = strUnknown + QLatin1Char('@') + XmppPeer::domain();
    QVERIFY(mpLog->contains(QStringLiteral("CLSPCN-") + strUnknownJid));
    QVERIFY(mpLog->contains(QStringLiteral("CLMRX-not a member ") + strUnknownJid));
    for (const QString &strLine : mpLog->lines())
        QVERIFY2(!strLine.startsWith(QLatin1String("CNUVMHK-ProcessRequestFromStaff")), qPrintable(strLine));
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "1\n");
    XmppPeer::unregisterAccount(strUnknown);
}

// The unit lists and hears only accounts its display program admitted into
// the room (a room login in the current code period, or one the unit has
// confirmed); any other XMPP login of a room account, from a process of its
// own, is not listed and none of its words or chat count.
void TstTrackingGateway::membersNeedAnAdmission_data()
{
    QTest::addColumn<QString>("login");     // the room login the display program left, "" none
    QTest::addColumn<bool>("listed");
    QTest::newRow("no room login") << "" << false;
    QTest::newRow("a fresh room login") << "fresh" << true;
    QTest::newRow("a room login older than the code's period") << "stale" << false;
    QTest::newRow("an older room login the unit confirmed") << "confirmed" << true;
    QTest::newRow("a fresh room login of the name in capitals") << "capitals" << true;
}

void TstTrackingGateway::membersNeedAnAdmission()
{
    QFETCH(QString, login);
    QFETCH(bool, listed);
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("adm"));
    QVERIFY(XmppPeer::registerAccount(strUser, mstrPeerPassword));
    QVERIFY(mpEnv->addAccount(strUser, mstrPeerPassword, 9));
    if (!login.isEmpty()) {
        QVERIFY(mpEnv->addLogin(login == QLatin1String("capitals") ? strUser.toUpper() : strUser));
        // The code's period is 30 minutes here (no refreshtime.txt).
        QSqlQuery oQuery(mpEnv->database());
        if (login == QLatin1String("stale") || login == QLatin1String("confirmed")) {
            QVERIFY(oQuery.prepare(QStringLiteral("UPDATE UserLoggedIn SET ProcessDateTime = now() - INTERVAL 40 MINUTE, "
                                                  "Success = ? WHERE UserName = ?")));
            oQuery.addBindValue(login == QLatin1String("confirmed") ? 1 : 0);
            oQuery.addBindValue(strUser);
            QVERIFY(oQuery.exec());
        }
    }
    const QString strJid = strUser + QLatin1Char('@') + XmppPeer::domain();
    mpLog->mark();
    QVERIFY(XmppPeer::sendFromProcess(strUser, mstrPeerPassword, QStringLiteral("NotPresenting|9"), mstrAdminJid,
                                      {{QStringLiteral("Command"), QStringLiteral("GrantDisplayMe")},
                                       {QStringLiteral("Chat"), QStringLiteral("hello")}}));
    const QStringList lstLines = mpLog->lines();
    const bool bHeard = lstLines.contains(QStringLiteral("CNUVMHK-ProcessRequestFromParticipant ") + strJid);
    QVERIFY2(bHeard == listed, qPrintable(lstLines.join(QLatin1Char('\n'))));
    QCOMPARE(lstLines.contains(QStringLiteral("CLSPCN-") + strJid), !listed);
    QCOMPARE(lstLines.contains(QStringLiteral("CLMRX-not a member ") + strJid), !listed);
    if (listed)
        QTRY_COMPARE(chatRows(strUser), 1);
    else
        QCOMPARE(chatRows(strUser), 0);
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(strJid) || listed);
    XmppPeer::unregisterAccount(strUser);
}

// ------------------------------------------------------------ many in a row

void TstTrackingGateway::hundredJoinsAndLeaves()
{
    XmppPeer *pStays = newPeer(QStringLiteral("stays"), QStringLiteral("NotPresenting|9"));
    QVERIFY(pStays);
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("many"));
    QVERIFY(XmppPeer::registerAccount(strUser, mstrPeerPassword));
    addLoginRow(strUser);
    XmppPeer oPeer;
    QVERIFY(oPeer.login(strUser, mstrPeerPassword, QStringLiteral("NotPresenting|9")));
    QVERIFY(waitForRows(strUser, 1));
    QCOMPARE(loginRows(strUser, 1), 1);

    const int nCycles = 100;
    for (int i = 0; i < nCycles; ++i) {
        oPeer.leave();
        // Each return is a new admission (the leave took the room login).
        QVERIFY(waitForRecord(oPeer.bareJid(), false));
        addLoginRow(strUser);
        oPeer.setStatus(i % 10 == 0 ? QStringLiteral("Presenting|9") : QStringLiteral("NotPresenting|9"));
        QVERIFY(waitForRecord(oPeer.bareJid(), true));
    }
    oPeer.leave();
    // Each arrival logs in, each leave logs out; the tenth arrivals came
    // presenting and so also stopped the display when they left.
    QVERIFY(waitForRows(strUser, 2 * (nCycles + 1) + nCycles / 10));
    QVERIFY(waitForRecord(oPeer.bareJid(), false));

    QMap<QString, int> mapCounts;
    for (const LogRow &oRow : rowsOf(strUser))
        ++mapCounts[oRow.strComments];
    QCOMPARE(mapCounts.value(QStringLiteral("LoggedIn")), nCycles + 1);
    QCOMPARE(mapCounts.value(QStringLiteral("LoggedOut")), nCycles + 1);
    QCOMPARE(mapCounts.value(QStringLiteral("Display Stop")), nCycles / 10);
    QCOMPARE(mapCounts.size(), 3);
    QCOMPARE(loginRows(strUser), 0);

    // The member who stayed is untouched, and the map holds only real records.
    QCOMPARE(rowsOf(pStays->user()).size(), 1);
    QVERIFY(mpMaster->mpData->mmapParticipants.contains(pStays->bareJid()));
    for (auto it = mpMaster->mpData->mmapParticipants.constBegin(); it != mpMaster->mpData->mmapParticipants.constEnd();
         ++it) {
        QVERIFY(!it.key().isEmpty());
        QCOMPARE(it.value().mstrBareJid, it.key());
    }
    QCOMPARE(rowsOf(QStringLiteral("")).size(), 0);
}

// The unit's client keeps only what its chat window can show, the day's
// chat; and when a new holder of a visitor name comes online (its room login
// marked so by the display program) the earlier holder's chat of the name
// goes, while the same member coming back keeps its chat of the day.
void TstTrackingGateway::chatKeptForItsDayAndHolder_data()
{
    QTest::addColumn<bool>("newHolder");
    QTest::newRow("a new holder of the name") << true;
    QTest::newRow("the same member again") << false;
}

void TstTrackingGateway::chatKeptForItsDayAndHolder()
{
    QFETCH(bool, newHolder);
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("chat"));
    const QString strOther = XmppPeer::uniqueName(QStringLiteral("other"));
    QVERIFY(XmppPeer::registerAccount(strUser, mstrPeerPassword));
    QVERIFY(mpEnv->addAccount(strUser, mstrPeerPassword, 9));
    QVERIFY(mpEnv->addLogin(strUser));
    if (newHolder) {
        QSqlQuery oQuery(mpEnv->database());
        oQuery.prepare(QStringLiteral("UPDATE UserLoggedIn SET NewHolder = 1 WHERE UserName = ?"));
        oQuery.addBindValue(strUser);
        QVERIFY(oQuery.exec());
    }
    const QString strOwn = mpMaster->mpData->mstrUserName;
    const QString strToday = QDate::currentDate().toString(Qt::ISODate);
    const auto store = [&](const QString &strFrom, const QString &strTo, const QString &strText, const QDate &oDay) {
        CSqlite::StructMessageTable oRow;
        oRow.MsgFrom = strFrom;
        oRow.MsgTo = strTo;
        oRow.Msg = strText;
        oRow.MsgDate = oDay.toString(Qt::ISODate);
        oRow.MsgTime = QStringLiteral("09:00:00");
        oRow.MsgRead = 1;
        return mpMaster->mpSqlite->InsertMessage(&oRow);
    };
    QVERIFY(store(strOwn, strOther, QStringLiteral("of yesterday"), QDate::currentDate().addDays(-1)));
    QVERIFY(store(strOther, strOwn, QStringLiteral("of last week"), QDate::currentDate().addDays(-7)));
    QVERIFY(store(strUser, strOwn, QStringLiteral("from the name's earlier session"), QDate::currentDate()));
    QVERIFY(store(strOther, strOwn, QStringLiteral("from another member today"), QDate::currentDate()));

    XmppPeer *pPeer = new XmppPeer;
    mlstPeers.append(pPeer);
    QVERIFY(pPeer->login(strUser, mstrPeerPassword, QStringLiteral("NotPresenting|9")));
    QVERIFY(waitForRecord(pPeer->bareJid(), true));
    pPeer->send(mstrAdminJid, QStringLiteral("Chat"), QStringLiteral("hello again"));
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpChat && chatRows(strUser) == (newHolder ? 1 : 2), 20000);
    const QVector<CSqlite::StructMessageTable> vecRows = mpMaster->mpChat->ChatDataForUser(strUser);
    QCOMPARE(vecRows.last().Msg, QStringLiteral("hello again"));

    QVector<CSqlite::StructMessageTable> vecOther;
    mpMaster->mpSqlite->SelectStatementMessage(&vecOther, QStringLiteral("where MsgDate <> ?"),
                                               QVariantList() << strToday);
    QCOMPARE(vecOther.size(), 0);
    mpMaster->mpSqlite->SelectStatementMessage(&vecOther, QStringLiteral("where MsgFrom = ?"),
                                               QVariantList() << strOther);
    QCOMPARE(vecOther.size(), 1);
    QCOMPARE(vecOther.first().Msg, QStringLiteral("from another member today"));
    QCOMPARE(loginRows(strUser, 1), 1);
    QSqlQuery oMark(mpEnv->database());
    oMark.prepare(QStringLiteral("SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = ? AND NewHolder = 1"));
    oMark.addBindValue(strUser);
    QVERIFY(oMark.exec() && oMark.next());
    QCOMPARE(oMark.value(0).toInt(), 0);
    XmppPeer::unregisterAccount(strUser);
}

QTEST_MAIN(TstTrackingGateway)
#include "tst_tracking_gateway.moc"
