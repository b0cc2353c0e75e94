// A participant's client against the room: the unit's admin account, a staff
// member, another participant and the pairing master are QXmpp clients in
// this process on the test XMPP server. Observed: the session data, the
// messages the members receive and the participant's trace log.

#include "CChat.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TrackingSession.h"

#include <QtTest>

using TrackingSession::Log;

class TstTrackingParticipant : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void adminArrivalAsksForFeatures();
    void setFeatureFromTheUnitOnly();
    void wordsBySender_data();
    void wordsBySender();
    void announcedStaffIsRefused();
    void masterLeaves();

private:
    XmppPeer *peerFor(const QString &strRole);
    int chatRows(const QString &strUser);

    TestEnv *mpEnv = nullptr;
    QByteArray mbaOldHome;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    Log *mpLog = nullptr;
    QString mstrOwnJid;
    QString mstrAdminPassword;
    XmppPeer *mpAdmin = nullptr;
    XmppPeer *mpStaff = nullptr;
    XmppPeer *mpPlain = nullptr;
    XmppPeer *mpMasterPeer = nullptr;
};

void TstTrackingParticipant::initTestCase()
{
    mpEnv = new TestEnv;
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    // A participant keeps its data under the user's home folder.
    mbaOldHome = qgetenv("HOME");
    qputenv("HOME", mpEnv->home().toLocal8Bit());

    // A recording stand-in for the power program.
    const QString strScript = mpEnv->writeScript(QStringLiteral("bin/shutdown"),
        "printf '%s\\n' \"$@\" >> \"$TESSALO_HOME/shutdown.rec\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/shutdown"), strScript);

    mpWindow = TrackingSession::createWindow(false);
    mpMaster = mpWindow->Master();
    QVERIFY(!mpMaster->mbGateway);
    QVERIFY(!mpMaster->mpSql);
    mpLog = new Log(mpMaster->mstrDataPath + QStringLiteral("/tessaloclient.txt"));

    const QString strUser = XmppPeer::uniqueName(QStringLiteral("me"));
    QVERIFY(XmppPeer::registerAccount(strUser, CNUVMaster::ParticipantXmppPassword()));
    QVERIFY(TrackingSession::login(mpMaster, strUser, QStringLiteral("9")));
    mstrOwnJid = mpMaster->mpData->mstrOwnJid;
    const participantDetails oOwn = mpMaster->mpData->mmapOwnDetails.value(mstrOwnJid);
    QCOMPARE(oOwn.mnGroupId, 9);
    QCOMPARE(oOwn.mstrUserName, strUser);
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(mstrOwnJid));

    const QString strPassword = QStringLiteral("peer-pw-%1").arg(QCoreApplication::applicationPid());
    auto peer = [&](const QString &strPrefix, const QString &strStatus) -> XmppPeer * {
        const QString strName = XmppPeer::uniqueName(strPrefix);
        if (!XmppPeer::registerAccount(strName, strPassword))
            return nullptr;
        XmppPeer *pPeer = new XmppPeer(this);
        if (!pPeer->login(strName, strPassword, strStatus))
            return nullptr;
        return pPeer;
    };
    mpStaff = peer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    mpPlain = peer(QStringLiteral("plain"), QStringLiteral("NotPresenting|9"));
    QVERIFY(mpStaff && mpPlain);
    mstrAdminPassword = mpEnv->iniValue(QStringLiteral("accounts/admin_password"));
    mpMasterPeer = new XmppPeer(this);
    QVERIFY(mpMasterPeer->login(mpMaster->mpData->GetAppMasterName(), mstrAdminPassword,
                                QStringLiteral("NotPresenting|4"), XmppPeer::uniqueName(QStringLiteral("r"))));
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(mpStaff->bareJid()).mnGroupId == 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(mpPlain->bareJid()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->GetT7MasterJid(), mpMasterPeer->bareJid(), 10000);
}

void TstTrackingParticipant::cleanupTestCase()
{
    delete mpAdmin;
    delete mpStaff;
    delete mpPlain;
    delete mpMasterPeer;
    delete mpWindow;
    delete mpLog;
    if (!mbaOldHome.isNull())
        qputenv("HOME", mbaOldHome);
    delete mpEnv;
}

// The unit's admin comes online: its JID is learned and the participant asks
// it for its features; every later status of the admin asks again.
void TstTrackingParticipant::adminArrivalAsksForFeatures()
{
    mpAdmin = new XmppPeer;
    QVERIFY(mpAdmin->login(mpMaster->mpData->GetAppAdminName(), mstrAdminPassword, QStringLiteral("NotPresenting|4"),
                           XmppPeer::uniqueName(QStringLiteral("unit"))));
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->GetT7AdminJid(), mpAdmin->bareJid(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("GetClntFeature")) >= 1, 10000);
    QCOMPARE(mpAdmin->mlstReceived.last().from().section(QLatin1Char('/'), 0, 0), mstrOwnJid);
    // The server may hand the admin's first presence on twice (its own
    // broadcast and the answer to the participant's probe) and each one asks,
    // so the change of state is counted from what had arrived before it: at
    // least one more request once the participant has taken the new state.
    const int nAsked = mpAdmin->received(QStringLiteral("Command"), QStringLiteral("GetClntFeature"));

    mpAdmin->setStatus(QStringLiteral("Presenting|4"));
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(mpAdmin->bareJid()).mnState, 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("GetClntFeature")) > nAsked, 10000);
}

// The unit's answer sets the feature list; the same words from anybody else
// do not.
void TstTrackingParticipant::setFeatureFromTheUnitOnly()
{
    QVERIFY(mpAdmin);
    mpLog->mark();
    mpPlain->send(mstrOwnJid, QStringLiteral("SetFeature"), QStringLiteral("B1#B2"));
    QVERIFY(mpLog->waitFor(QStringLiteral("CLMRX-SetFeature ") + mpPlain->bareJid()));
    QVERIFY(CNUVMaster::slstFeatures != (QStringList{QStringLiteral("B1"), QStringLiteral("B2")}));

    mpAdmin->send(mstrOwnJid, QStringLiteral("SetFeature"), QStringLiteral("B7#B3#B10"));
    QTRY_COMPARE_WITH_TIMEOUT(CNUVMaster::slstFeatures,
                              (QStringList{QStringLiteral("B7"), QStringLiteral("B3"), QStringLiteral("B10")}), 10000);
}

// Stored chat rows with the user (the chat store opens with the first chat).
int TstTrackingParticipant::chatRows(const QString &strUser)
{
    return mpMaster->mpChat ? mpMaster->mpChat->ChatDataForUser(strUser).size() : 0;
}

XmppPeer *TstTrackingParticipant::peerFor(const QString &strRole)
{
    if (strRole == QLatin1String("admin"))
        return mpAdmin;
    if (strRole == QLatin1String("staff"))
        return mpStaff;
    if (strRole == QLatin1String("master"))
        return mpMasterPeer;
    return mpPlain;
}

void TstTrackingParticipant::wordsBySender_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    // Expected effect: a trace line; "refused"; "chat" (a stored chat row);
    // "" nothing; "granted" (the unit's admin is told "GrantStart");
    // "locations" (the pairing list is taken); "unpaired" (the pairing is
    // cleared).
    QTest::addColumn<QString>("effect");

    const QString strCommand = QStringLiteral("Command");
    auto row = [](const char *pszName, const char *pszSender, const QString &strSubject, const char *pszBody,
                  const char *pszEffect) {
        QTest::newRow(pszName) << QString::fromLatin1(pszSender) << strSubject << QString::fromLatin1(pszBody)
                               << QString::fromLatin1(pszEffect);
    };
    row("Present from the unit", "admin", strCommand, "Present", "CNUVMHK-onSlotShowStopYourDisplay 0 0");
    // What a staff member grants reaches a participant through the unit.
    row("Present from staff", "staff", strCommand, "Present", "refused");
    row("Present from a participant", "plain", strCommand, "Present", "refused");
    row("PresentStop from the unit", "admin", strCommand, "PresentStop", "CNUVMHK-onSlotShowStopYourDisplay 0 1");
    row("PresentStop from staff", "staff", strCommand, "PresentStop", "refused");
    row("PresentStop from a participant", "plain", strCommand, "PresentStop", "refused");
    row("PresentRequest from the unit", "admin", strCommand, "PresentRequest", "CNUVMHK-RequestForDisplay");
    row("PresentRequest from staff", "staff", strCommand, "PresentRequest", "refused");
    row("Share from the unit", "admin", strCommand, "Share", "CNUVMHK-onSlotStartViewer %1");
    row("Share from staff", "staff", strCommand, "Share", "refused");
    row("PresentStopTwo from staff", "staff", strCommand, "PresentStopTwo", "refused");
    row("PresentStopTwo from the unit", "admin", strCommand, "PresentStopTwo", "CNUVMHK-onSlotShowStopYourDisplay 2 1");
    row("GrantControl from the unit", "admin", strCommand, "GrantControl", "granted");
    row("GrantControl from staff", "staff", strCommand, "GrantControl", "refused");
    row("GrantControl from a participant", "plain", strCommand, "GrantControl", "refused");
    row("GDARequestProcess from the unit", "admin", strCommand, "GDARequestProcess", "CNUVMHK-SendWaitingStatus");
    row("GDARequestState from staff", "staff", strCommand, "GDARequestState", "refused");
    row("CommandPort from the unit", "admin", QStringLiteral("CommandPort"), "7003", "CNUVMHK-StartAudioChannel 7003");
    row("CommandPort from a participant", "plain", QStringLiteral("CommandPort"), "7003", "refused");
    row("GDARequestFull from the unit", "admin", QStringLiteral("GDARequestFull"), "ann@127.0.0.1",
        "CNUVMHK-ShowWindowForAllow ann@127.0.0.1 ann 0 1");
    row("SetStreamingIpConf from the unit", "admin", QStringLiteral("SetStreamingIpConf"), "10.0.0.7",
        "CNUVMHK-onSlotSetStreamingIpConfRecived 10.0.0.7 127.0.0.1");
    row("SetStreamingIpConf from staff", "staff", QStringLiteral("SetStreamingIpConf"), "10.0.0.7", "chat");
    // Words for the unit's own client are not this client's.
    row("ShutDown to a participant", "admin", strCommand, "ShutDown", "");
    row("GetClntFeature to a participant", "plain", strCommand, "GetClntFeature", "");
    row("openAll to a participant", "plain", QStringLiteral("openAll"), "/f.pdf", "chat");
    // Pairing words only from the master account.
    row("UserList from the master", "master", QStringLiteral("UserList"),
        "<UserList><Location><LocatioIp>10.0.0.8</LocatioIp><LocationName>Hall</LocationName></Location></UserList>",
        "locations");
    row("UserList from a participant", "plain", QStringLiteral("UserList"), "<UserList></UserList>", "chat");
    row("PassCodeCloseMaster from the master", "master", strCommand, "PassCodeCloseMaster", "unpaired");
    row("PairOpenAll from staff", "staff", QStringLiteral("PairOpenAll"), "http://h/f", "chat");
    row("lower-case command", "admin", QStringLiteral("command"), "Present", "chat");
}

void TstTrackingParticipant::wordsBySender()
{
    QFETCH(QString, sender);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, effect);
    XmppPeer *pPeer = peerFor(sender);
    QVERIFY(pPeer);

    const int nChatBefore = chatRows(pPeer->user());
    const int nGrantsBefore = mpAdmin->received(QStringLiteral("Command"), QStringLiteral("GrantStart"));
    // Only a presenting participant hands over its desktop.
    const bool bGrantWord = body == QLatin1String("GrantControl");
    if (bGrantWord)
        mpMaster->mbPresenting = true;
    // A pairing for the close word to end (any pairing word may end one).
    mpMaster->mpData->SetPairingJid(mpMasterPeer->bareJid());
    mpMaster->mpData->SetPassCode(QStringLiteral("4711"));
    mpMaster->mpData->mmapLocations.clear();

    mpLog->mark();
    pPeer->send(mstrOwnJid, subject, body);
    // The client answers the ping after the word under test.
    QVERIFY(pPeer->roundTrip(mstrOwnJid));
    const bool bViewing = mpMaster->mpData->mbViewing;
    mpMaster->mpData->mbViewing = false;

    const QStringList lstLines = mpLog->lines();
    const bool bControlled = mpMaster->mpData->mbControlled;
    mpMaster->mbPresenting = false;
    mpMaster->mpData->mbControlled = false;
    const bool bUnpaired = mpMaster->mpData->mstrPairingJid.isEmpty() && mpMaster->mpData->GetPassCode().isEmpty();
    mpMaster->mpData->SetPairingJid(QString());
    mpMaster->mpData->SetPassCode(QString());
    const QString strRefused = QStringLiteral("CLMRX-") + (subject == QLatin1String("Command") ? body : subject)
        + QLatin1Char(' ') + pPeer->bareJid();
    if (effect == QLatin1String("chat")) {
        QTRY_COMPARE(chatRows(pPeer->user()), nChatBefore + 1);
    } else if (effect == QLatin1String("refused")) {
        QVERIFY(lstLines.contains(strRefused));
        QVERIFY(!bControlled);
        for (const QString &strLine : lstLines)
            QVERIFY2(!strLine.startsWith(QLatin1String("CNUVMHK-onSlotShowStopYourDisplay"))
                         && !strLine.startsWith(QLatin1String("CNUVMHK-StartAudioChannel"))
                         && !strLine.startsWith(QLatin1String("CNUVMHK-onSlotGrantControllDisplay"))
                         && !strLine.startsWith(QLatin1String("CNUVMHK-RequestForDisplay"))
                         && !strLine.startsWith(QLatin1String("CNUVMHK-onSlotStartViewer")),
                     qPrintable(strLine));
        QVERIFY(!bViewing);
    } else {
        QCOMPARE(chatRows(pPeer->user()), nChatBefore);
        QVERIFY(!lstLines.contains(strRefused));
        if (effect == QLatin1String("granted")) {
            QVERIFY(bControlled);
            QTRY_COMPARE(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("GrantStart")), nGrantsBefore + 1);
        } else if (effect == QLatin1String("locations")) {
            QCOMPARE(mpMaster->mpData->mmapLocations.value(QStringLiteral("10.0.0.8")).mstrLocationName,
                     QStringLiteral("Hall"));
        } else if (effect == QLatin1String("unpaired")) {
            QVERIFY(bUnpaired);
        } else if (!effect.isEmpty()) {
            const QString strExpected = QString(effect).replace(QStringLiteral("%1"), pPeer->bareJid());
            QVERIFY2(lstLines.contains(strExpected), qPrintable(lstLines.join(QLatin1Char('\n'))));
        }
    }
    // The pairing, the pairing list and the desktop grant change only for
    // their own words.
    if (effect != QLatin1String("unpaired"))
        QVERIFY(!bUnpaired);
    if (effect != QLatin1String("locations"))
        QVERIFY(mpMaster->mpData->mmapLocations.isEmpty());
    if (effect != QLatin1String("granted"))
        QVERIFY(!bControlled);
    // A participant's machine is never switched off by a room word.
    QVERIFY(!QFile::exists(mpEnv->path(QStringLiteral("shutdown.rec"))));
}

// A visitor of its own process (slixmpp) that announces the staff group: a
// participant takes none of the room unit's words from it.
void TstTrackingParticipant::announcedStaffIsRefused()
{
    const QString strPassword = CNUVMaster::ParticipantXmppPassword();
    const QString strVisitor = XmppPeer::uniqueName(QStringLiteral("visitor"));
    QVERIFY(XmppPeer::registerAccount(strVisitor, strPassword));
    const QString strJid = strVisitor + QLatin1Char('@') + XmppPeer::domain();
    const QStringList lstWords = {QStringLiteral("Present"), QStringLiteral("PresentStop"),
                                  QStringLiteral("GrantControl"), QStringLiteral("PresentRequest"),
                                  QStringLiteral("Share"), QStringLiteral("Stop")};
    QList<QPair<QString, QString>> lstMessages;
    for (const QString &strWord : lstWords)
        lstMessages << qMakePair(QStringLiteral("Command"), strWord);
    lstMessages << qMakePair(QStringLiteral("GDARequestFull"), mpPlain->bareJid());
    mpMaster->mbPresenting = true;
    mpLog->mark();
    QVERIFY(XmppPeer::sendFromProcess(strVisitor, strPassword, QStringLiteral("NotPresenting|4"), mstrOwnJid,
                                      lstMessages));
    mpMaster->mbPresenting = false;
    const QStringList lstLines = mpLog->lines();
    for (const QString &strWord : lstWords + QStringList{QStringLiteral("GDARequestFull")})
        QVERIFY2(lstLines.contains(QStringLiteral("CLMRX-") + strWord + QLatin1Char(' ') + strJid), qPrintable(strWord));
    for (const QString &strLine : lstLines)
        QVERIFY2(!strLine.startsWith(QLatin1String("CNUVMHK-onSlotShowStopYourDisplay"))
                     && !strLine.startsWith(QLatin1String("CNUVMHK-RequestForDisplay"))
                     && !strLine.startsWith(QLatin1String("CNUVMHK-onSlotStartViewer"))
                     && !strLine.startsWith(QLatin1String("CNUVMHK-onSlotStopViewer"))
                     && !strLine.startsWith(QLatin1String("CNUVMHK-ShowWindowForAllow")),
                 qPrintable(strLine));
    QVERIFY(!mpMaster->mpData->mbControlled);
    XmppPeer::unregisterAccount(strVisitor);
}

// The pairing master going offline clears its JID on every client.
void TstTrackingParticipant::masterLeaves()
{
    const QString strJid = mpMasterPeer->bareJid();
    mpLog->mark();
    mpMasterPeer->logout();
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->GetT7MasterJid().isEmpty(), 10000);
    QVERIFY(!mpMaster->mpData->mmapParticipants.contains(strJid));
    QCOMPARE(mpMaster->GetIdToRemove(), strJid);
    QVERIFY(mpLog->contains(QStringLiteral("CNUVMHK-ParticipantAdded 00 ") + strJid));
    // Participant's client: no unit-side work for a leave.
    QVERIFY(!mpLog->contains(QStringLiteral("CNUVMHK-CloseCheckCardStateTimer")));
}

QTEST_MAIN(TstTrackingParticipant)
#include "tst_tracking_participant.moc"
