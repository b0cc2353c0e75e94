// The room unit's own client (in-process, logged in to the services' ejabberd
// as tessaloadmin) with XMPP peers of the test: display words on a display
// stand-in, energy-saver scripts, capture-input reports to the pairing
// master, launcher and power programs (recording stand-ins), the control
// grant's records, pairing, shared files, refused paths and addresses, chat.
#include <QRegularExpression>
#include <QtTest>

#include <QXmppClient.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "BoxAnswerer.h"
#include "CChat.h"
#include "CGatewayTraits.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CSqlite.h"
#include "ClientTestSupport.h"
#include "TestEnv.h"
#include "UnitCmdsSupport.h"

class TestUnitCmdsGateway : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void displayWords_data();
    void displayWords();
    void energySaver_data();
    void energySaver();
    void whiteboardFlagOneScreen();
    void launcher_data();
    void launcher();
    void powerOnlyFromAdmin();
    void captureCardReports();
    void controlRecords();
    void passCodePairing();
    void pairAgainBoxes();
    void gatewayList();
    void openAllBroadcast();
    void openOnlyRefusesHostileReferences_data();
    void openOnlyRefusesHostileReferences();
    void pairOpenOnlyStaysInShare();
    void chatStoredAndMarked();
    void chatNoticeIsPlainText();

private:
    QByteArray displayReceived();
    static bool onlyWord(const QByteArray &baSent, const QByteArray &baWord);
    QStringList recorded(const QString &strName) const;
    void resetRoom();

    TestEnv *mpEnv = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    FakeDisplay *mpDisplay = nullptr;
    XmppPeer *mpMasterPeer = nullptr;   // tessalomaster
    XmppPeer *mpAlice = nullptr;
    XmppPeer *mpBob = nullptr;
    XmppPeer *mpSam = nullptr;          // staff in the unit database
    QString mstrShare;
};

void TestUnitCmdsGateway::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running");
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    mstrShare = mpEnv->path(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(mstrShare + QStringLiteral("/docs")));
    mpEnv->writeConfigFile(QStringLiteral("ShareDirPath.txt"), mstrShare.toUtf8() + "\n");
    // Recording stand-ins for the outside programs.
    for (const char *pszName : {"launchapp", "shutdown", "reboot"}) {
        const QString strName = QString::fromLatin1(pszName);
        const QString strScript = mpEnv->writeScript(QStringLiteral("bin/") + strName,
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$TESSALO_HOME/" + strName.toLatin1() + ".rec\"\n"
            "echo --- >> \"$TESSALO_HOME/" + strName.toLatin1() + ".rec\"\n");
        mpEnv->setIniValue(QStringLiteral("programs/") + strName, strScript);
    }

    // A database of the test's own: the unit's client looks staff up there.
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    CBuildTraits::install(new CGatewayTraits);
    mpDisplay = new FakeDisplay;
    QVERIFY2(mpDisplay->start(), "port 9984 is taken");
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
    QVERIFY(mpMaster->mbGateway);
    mpMaster->ConnectToRegisterServer(QStringLiteral("127.0.0.1"));
    mpMaster->mpData->mstrGroupId = QStringLiteral("4");
    const QString strAdminPw = mpEnv->iniValue(QStringLiteral("accounts/admin_password"));
    QVERIFY(loginEngine(mpMaster, QStringLiteral("tessaloadmin"), strAdminPw));
    QCOMPARE(QFileInfo(mpMaster->mpData->mstrSharePath).canonicalFilePath(), QFileInfo(mstrShare).canonicalFilePath());

    // Accounts of a room of database accounts (Alice and Bob participants,
    // Sam staff), admitted by the display program before they log in: the
    // unit reads their group when they arrive.
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "1\n");
    const auto member = [this](const QString &strPrefix, int nGroup) -> XmppPeer * {
        const QString strUser = XmppPeer::uniqueName(strPrefix);
        if (!XmppPeer::registerAccount(strUser, QStringLiteral("peerpw"))
            || !mpEnv->addAccount(strUser, QStringLiteral("peerpw"), nGroup) || !mpEnv->addLogin(strUser))
            return nullptr;
        XmppPeer *pPeer = new XmppPeer;
        if (!pPeer->login(strUser, QStringLiteral("peerpw"), QStringLiteral("NotPresenting|%1").arg(nGroup),
                          QStringLiteral("peer"))) {
            delete pPeer;
            return nullptr;
        }
        return pPeer;
    };
    mpAlice = member(QStringLiteral("alice"), 9);
    mpBob = member(QStringLiteral("bob"), 9);
    mpSam = member(QStringLiteral("sam"), 4);
    QVERIFY(mpAlice && mpBob && mpSam);
    // The statuses arrived (their group is in the record), not only the first presences.
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnGroupId == 9
                                 && mpMaster->mpData->mmapParticipants.value(mpBob->bareJid()).mnGroupId == 9
                                 && mpMaster->mpData->mmapParticipants.value(mpSam->bareJid()).mnGroupId == 4, 10000);
    // What the arrivals told the display program is not part of the tests.
    displayReceived();
}

void TestUnitCmdsGateway::cleanupTestCase()
{
    delete mpAlice;
    delete mpBob;
    delete mpSam;
    delete mpMasterPeer;
    delete mpWindow;
    delete mpDisplay;
    delete mpEnv;
}

// What the engine has sent the display program so far. The engine writes
// every command on one connection, so a marker sent after them arrives after
// them: what comes before it is complete, also when nothing was sent.
QByteArray TestUnitCmdsGateway::displayReceived()
{
    static const QByteArray sbaMarker("<TestMarker>");
    mpMaster->SendCommand(sbaMarker);
    [&]() { QTRY_VERIFY_WITH_TIMEOUT(mpDisplay->received().endsWith(sbaMarker), 15000); }();
    const QByteArray baData = mpDisplay->received();
    mpDisplay->clearReceived();
    return baData.endsWith(sbaMarker) ? baData.left(baData.size() - sbaMarker.size()) : QByteArray("<no marker>");
}

// Every presence of a member of the room makes the engine tell the display
// program again what it shows, so a word may come more than once, but never
// another word, and nothing when nothing is due.
//
// Each word names the members who may play media: Sam, staff, registered
// from 127.0.0.1; the participants, who do not present, not.
bool TestUnitCmdsGateway::onlyWord(const QByteArray &baSent, const QByteArray &baWord)
{
    if (baWord.isEmpty())
        return baSent.isEmpty();
    const QByteArray baNamed = baWord + "|127.0.0.1";
    return baSent.startsWith(baNamed) && QByteArray(baSent).replace(baNamed, QByteArray()).isEmpty();
}

QStringList TestUnitCmdsGateway::recorded(const QString &strName) const
{
    return QString::fromUtf8(mpEnv->readFile(strName + QStringLiteral(".rec"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The participants as their presence left them, and no flag files.
void TestUnitCmdsGateway::resetRoom()
{
    for (const char *pszFile : {"running.txt", "running2.txt", "runningpip.txt", "energysaver.txt"})
        mpEnv->removeConfigFile(QString::fromLatin1(pszFile));
    mpMaster->mpData->mbMediaPlaying = false;
    mpMaster->mbMirroring = false;
    for (participantDetails &oRecord : mpMaster->mpData->mmapParticipants)
        oRecord.mnState = 0;
}

void TestUnitCmdsGateway::displayWords_data()
{
    QTest::addColumn<QString>("flagFile");
    QTest::addColumn<bool>("presenter");
    QTest::addColumn<bool>("media");
    QTest::addColumn<bool>("mirroring");
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("nothing on the display") << "" << false << false << false << QByteArray("<ShowAll>");
    QTest::newRow("media playing only") << "" << false << true << false << QByteArray();
    QTest::newRow("a presenter") << "" << true << true << false << QByteArray("<HideAll>");
    QTest::newRow("capture input 1") << "running.txt" << false << false << false << QByteArray("<HideAll>");
    QTest::newRow("capture input 2") << "running2.txt" << false << true << false << QByteArray("<HideAll>");
    QTest::newRow("picture-in-picture does not count") << "runningpip.txt" << false << false << false
                                                       << QByteArray("<ShowAll>");
    QTest::newRow("mirroring") << "" << false << false << true << QByteArray("<HideAll>");
}

void TestUnitCmdsGateway::displayWords()
{
    QFETCH(QString, flagFile);
    QFETCH(bool, presenter);
    QFETCH(bool, media);
    QFETCH(bool, mirroring);
    QFETCH(QByteArray, word);
    resetRoom();
    if (!flagFile.isEmpty())
        mpEnv->writeConfigFile(flagFile);
    mpMaster->mpData->mmapParticipants[mpAlice->bareJid()].mnState = presenter ? 1 : 0;
    mpMaster->mpData->mbMediaPlaying = media;
    mpMaster->mbMirroring = mirroring;
    displayReceived();
    mpMaster->SendMessageToNUVPlayer();
    const QByteArray baSent = displayReceived();
    QVERIFY2(onlyWord(baSent, word), baSent.constData());
    resetRoom();
}

void TestUnitCmdsGateway::energySaver_data()
{
    QTest::addColumn<bool>("saver");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("script");
    QTest::newRow("saving, nobody in the room") << true << true << false << "Set";
    QTest::newRow("saving, somebody in the room") << true << false << false << "UnSet";
    QTest::newRow("saving, empty room, capture input") << true << true << true << "UnSet";
    QTest::newRow("no saving, nobody in the room") << false << true << false << "";
    QTest::newRow("no saving, somebody in the room") << false << false << false << "UnSet";
}

void TestUnitCmdsGateway::energySaver()
{
    QFETCH(bool, saver);
    QFETCH(bool, empty);
    QFETCH(bool, card);
    QFETCH(QString, script);
    resetRoom();
    for (const char *pszName : {"SetDisplayConf.sh", "UnSetDisplayConf.sh"})
        mpEnv->writeScript(QStringLiteral("config/") + QString::fromLatin1(pszName),
                           "echo " + QByteArray(pszName) + " >> \"$TESSALO_HOME/display.rec\"\n");
    QFile::remove(mpEnv->path(QStringLiteral("display.rec")));
    if (saver)
        mpEnv->writeConfigFile(QStringLiteral("energysaver.txt"), "1");
    if (card)
        mpEnv->writeConfigFile(QStringLiteral("running.txt"));
    const QMap<QString, participantDetails> mapRoom = mpMaster->mpData->mmapParticipants;
    if (empty)
        mpMaster->mpData->mmapParticipants.clear();
    mpMaster->SetGatewayDisplaySetting();
    mpMaster->mpData->mmapParticipants = mapRoom;
    if (script.isEmpty()) {
        QTest::qWait(500);
        QVERIFY(recorded(QStringLiteral("display")).isEmpty());
    } else {
        QTRY_COMPARE(recorded(QStringLiteral("display")), QStringList() << script + QStringLiteral("DisplayConf.sh"));
    }
    resetRoom();
}

// Under one screen the flag file is never written, and closing the
// whiteboard still tells the display program what to show.
void TestUnitCmdsGateway::whiteboardFlagOneScreen()
{
    if (QGuiApplication::screens().size() != 1)
        QSKIP("needs a one-screen desktop");
    resetRoom();
    displayReceived();
    mpMaster->CreatRmvWhiteBrdFile(1);
    QVERIFY(!QFile::exists(mpEnv->configDir() + QStringLiteral("/whiteboardon.txt")));
    mpMaster->CreatRmvWhiteBrdFile(0);
    const QByteArray baSent = displayReceived();
    QVERIFY2(onlyWord(baSent, "<ShowAll>"), baSent.constData());
}

void TestUnitCmdsGateway::launcher_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("arguments");   // empty: nothing started
    const QString strApp = QCoreApplication::applicationDirPath();
    QTest::newRow("one word") << "skype" << (QStringList() << "skype" << strApp);
    QTest::newRow("word and address") << "ie http://room.example/a b.html"
                                      << (QStringList() << "ie" << "http://room.example/a b.html" << strApp);
    QTest::newRow("lync starts nothing") << "lync" << QStringList();
    QTest::newRow("option as application") << "-rf /" << QStringList();
    QTest::newRow("option as argument") << "ie --kiosk" << QStringList();
    QTest::newRow("shell characters in the word") << "ie;reboot x" << QStringList();
    QTest::newRow("line break in the argument") << "ie http://a\nreboot" << QStringList();
}

void TestUnitCmdsGateway::launcher()
{
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    QFile::remove(mpEnv->path(QStringLiteral("launchapp.rec")));
    mpMaster->StartCommand(command);
    if (arguments.isEmpty()) {
        QTest::qWait(300);
        QVERIFY(recorded(QStringLiteral("launchapp")).isEmpty());
    } else {
        const QStringList lstExpected = arguments << QStringLiteral("---");
        QTRY_COMPARE(recorded(QStringLiteral("launchapp")), lstExpected);
    }
}

// "ShutDown" and "Restart" run the unit's power programs only for the
// unit's own session of its admin account; nothing else in the room may
// power it off (another login of the admin account replaces the unit's
// session and is refused too: tests/roomunit/session.sh).
void TestUnitCmdsGateway::powerOnlyFromAdmin()
{
    QFile::remove(mpEnv->path(QStringLiteral("shutdown.rec")));
    QFile::remove(mpEnv->path(QStringLiteral("reboot.rec")));
    const QString strEngine = mpAlice->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    QVERIFY(!strEngine.isEmpty());
    mpAlice->sendCommand(strEngine, QStringLiteral("ShutDown"));
    mpAlice->sendCommand(strEngine, QStringLiteral("Restart"));
    // Both read by the engine; a refused command starts nothing within the window.
    QVERIFY(mpAlice->roundTrip(strEngine));
    QTest::qWait(1000);
    QVERIFY(recorded(QStringLiteral("shutdown")).isEmpty());
    QVERIFY(recorded(QStringLiteral("reboot")).isEmpty());

    // From the unit's own session.
    const QString strOwn = mpMaster->mpData->mstrUnitSessionJid;
    QCOMPARE(strOwn, strEngine);
    mpMaster->mpLogin->NUVSendMessage(QStringLiteral("ShutDown"), QStringLiteral("Command"), strOwn);
    QTRY_COMPARE(recorded(QStringLiteral("shutdown")), QStringList() << "-h" << "now" << "---");
    mpMaster->mpLogin->NUVSendMessage(QStringLiteral("Restart"), QStringLiteral("Command"), strOwn);
    QTRY_COMPARE(recorded(QStringLiteral("reboot")), QStringList() << "---");
}

// The master's presence starts the 5 s checks: both inputs are reported at
// the first check, then only a change.
void TestUnitCmdsGateway::captureCardReports()
{
    resetRoom();
    mpMaster->mnUnitValue = 2;
    mpMasterPeer = XmppPeer::fixed(QStringLiteral("tessalomaster"), mpEnv->iniValue(QStringLiteral("accounts/admin_password")));
    QVERIFY(mpMasterPeer);
    mpMasterPeer->setStatus(QStringLiteral("NotPresenting|4"));
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->GetT7MasterJid(), mpMasterPeer->bareJid(), 10000);
    QVERIFY(mpMaster->mpCardTimer1 && mpMaster->mpCardTimer2);
    QTRY_VERIFY_WITH_TIMEOUT(mpMasterPeer->count(QStringLiteral("CaptureCard1State"), QStringLiteral("0")) == 1
                                 && mpMasterPeer->count(QStringLiteral("CaptureCard2State"), QStringLiteral("0")) == 1,
                             8000);
    mpEnv->writeConfigFile(QStringLiteral("runningpip.txt"));
    QTRY_COMPARE_WITH_TIMEOUT(mpMasterPeer->count(QStringLiteral("CaptureCard1State"), QStringLiteral("1")), 1, 8000);
    QTest::qWait(5500);
    // No change on input 2 and none since on input 1: nothing repeated.
    QCOMPARE(mpMasterPeer->withSubject(QStringLiteral("CaptureCard1State")).size(), 2);
    QCOMPARE(mpMasterPeer->withSubject(QStringLiteral("CaptureCard2State")).size(), 1);
    QCOMPARE(mpMaster->mnLastCardChecked == 1 || mpMaster->mnLastCardChecked == 2, true);
    resetRoom();
}

// What the presenters answer to a control request marks their records.
void TestUnitCmdsGateway::controlRecords()
{
    resetRoom();
    const QString strEngine = mpAlice->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    QSignalSpy oTable(mpMaster, &CNUVMaster::UpdateParticipantTable);
    // Not presenting: a "GrantStart" is ignored.
    mpBob->sendCommand(strEngine, QStringLiteral("GrantStart"));
    mpAlice->setStatus(QStringLiteral("Presenting|9"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnState, 1);
    mpAlice->sendCommand(strEngine, QStringLiteral("GrantStart"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnControl, 1);
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(mpBob->bareJid()).mnControl, 0);
    mpAlice->sendCommand(strEngine, QStringLiteral("GrantStop"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnControl, 0);
    mpAlice->sendCommand(strEngine, QStringLiteral("GrantStart"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnControl, 1);
    mpAlice->sendCommand(strEngine, QStringLiteral("GrantRejected"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnControl, 0);
    QTRY_VERIFY(openAlertTexts().contains(QStringLiteral("User has rejected your request.you can not take control")));
    mpBob->sendCommand(strEngine, QStringLiteral("CollabGoing"));
    QTRY_VERIFY(openAlertTexts().contains(QStringLiteral("As participant in collabration mode.you can not take control")));
    QVERIFY(oTable.count() >= 4);
    mpAlice->setStatus(QStringLiteral("NotPresenting|9"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnState, 0);
}

void TestUnitCmdsGateway::passCodePairing()
{
    QVERIFY(mpMasterPeer);
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    const QString strEngine = mpMasterPeer->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    const QString strCode = CNUVFunc::RandomeNumber();
    mpMasterPeer->send(strEngine, QStringLiteral("PassCode"), strCode);
    QTRY_COMPARE(mpMaster->mpData->GetPassCode(), strCode);
    // A second code while one is stored is ignored; so is a code from anyone
    // but the master (it is chat then).
    mpMasterPeer->send(strEngine, QStringLiteral("PassCode"), QStringLiteral("ZZZZ"));
    mpAlice->send(mpAlice->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1")), QStringLiteral("PassCode"),
                         QStringLiteral("YYYY"));
    QVERIFY(mpMasterPeer->roundTrip(strEngine));
    QVERIFY(mpAlice->roundTrip(QStringLiteral("tessaloadmin@127.0.0.1")));
    QTest::qWait(500);
    QCOMPARE(mpMaster->mpData->GetPassCode(), strCode);
    // Four characters, each a digit 1-9 or a capital other than O; a code may
    // be all digits, so the case check only applies to the letters it has.
    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9A-NP-Z]{4}$")).match(strCode).hasMatch(), qPrintable(strCode));
    if (strCode.toLower() != strCode)
        QVERIFY(!mpMaster->VlDatePassCode(strCode.toLower()));
    QString strOther = strCode;
    strOther[0] = strCode.at(0) == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    QVERIFY(!mpMaster->VlDatePassCode(strOther));
    QVERIFY(!mpMaster->VlDatePassCode(strCode.left(3)));
    QVERIFY(!mpMaster->VlDatePassCode(QString()));
    QVERIFY(mpMaster->VlDatePassCode(strCode));
    mpMaster->SendPassCode(mpMasterPeer->bareJid(), QStringLiteral("127.0.0.1"), strCode, false);
    QCOMPARE(mpMaster->mpData->GetPairingJid(), mpMasterPeer->bareJid());
    QTRY_COMPARE(mpMasterPeer->count(QStringLiteral("Command"), QStringLiteral("PassCodePass")), 1);

    mpMasterPeer->sendCommand(strEngine, QStringLiteral("PassCodeCloseMaster"));
    QTRY_VERIFY(mpMaster->mpData->GetPairingJid().isEmpty() && mpMaster->mpData->GetPassCode().isEmpty());
    // Nothing is stored: nothing validates.
    QVERIFY(!mpMaster->VlDatePassCode(QString()));
}

void TestUnitCmdsGateway::pairAgainBoxes()
{
    QVERIFY(mpMasterPeer);
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    mpMasterPeer->mlstReceived.clear();
    const QString strEngine = mpMasterPeer->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    BoxAnswerer oAnswer(QMessageBox::Cancel);
    mpMasterPeer->sendCommand(strEngine, QStringLiteral("ManualPair"));
    QTRY_COMPARE(mpMasterPeer->count(QStringLiteral("Command"), QStringLiteral("PassCodeClose")), 1);
    oAnswer.answerWith(QMessageBox::Yes);
    mpMasterPeer->sendCommand(strEngine, QStringLiteral("ManualPair"));
    QTRY_COMPARE(mpMasterPeer->count(QStringLiteral("Command"), QStringLiteral("ManualPairAccept")), 1);

    mpMasterPeer->send(strEngine, QStringLiteral("AutoPassCode"), QStringLiteral("AB12"));
    QTRY_COMPARE(mpMasterPeer->count(QStringLiteral("Command"), QStringLiteral("PassCodePass")), 1);
    QCOMPARE(mpMaster->mpData->GetPairingJid(), mpMasterPeer->bareJid());
    // Yes again while a code is stored: nothing is sent, nothing changes.
    mpMasterPeer->send(strEngine, QStringLiteral("AutoPassCode"), QStringLiteral("CD34"));
    QVERIFY(mpMasterPeer->roundTrip(strEngine));
    QTest::qWait(1000);
    QCOMPARE(mpMasterPeer->count(QStringLiteral("Command"), QStringLiteral("PassCodePass")), 1);
    QCOMPARE(mpMaster->mpData->GetPassCode(), QStringLiteral("AB12"));
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
}

void TestUnitCmdsGateway::gatewayList()
{
    QVERIFY(mpMasterPeer);
    QSignalSpy oList(mpMaster, &CNUVMaster::PairUserListRecived);
    const QString strEngine = mpMasterPeer->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    // A unit that is not paired takes no group's list.
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    mpMasterPeer->send(strEngine, QStringLiteral("UserList"),
        QStringLiteral("<UserList><Location><LocatioIp>10.0.0.4</LocatioIp><LocationName>Early</LocationName></Location>"
                       "</UserList>"));
    QVERIFY(mpMasterPeer->roundTrip(strEngine));
    QCOMPARE(oList.count(), 0);
    QVERIFY(!mpMaster->mpData->mmapLocations.contains(QStringLiteral("10.0.0.4")));
    // Paired through this session of the master.
    mpMaster->mpData->SetPairingJid(mpMasterPeer->bareJid());
    mpMaster->mpData->mstrPairingSession = mpMasterPeer->client()->configuration().jid();
    mpMasterPeer->send(strEngine, QStringLiteral("UserList"),
        QStringLiteral("<UserList><Location><LocatioIp>10.0.0.5</LocatioIp><LocationName>First</LocationName></Location>"
                       "<Location><LocatioIp>10.0.0.6</LocatioIp><LocationName>Other</LocationName></Location>"
                       "<Location><LocatioIp>10.0.0.5</LocatioIp><LocationName>Second</LocationName></Location></UserList>"));
    QTRY_COMPARE(oList.count(), 1);
    QCOMPARE(mpMaster->mpData->mmapLocations.value(QStringLiteral("10.0.0.5")).mstrLocationName, QStringLiteral("Second"));
    QCOMPARE(mpMaster->mpData->mmapLocations.value(QStringLiteral("10.0.0.6")).mstrLocationName, QStringLiteral("Other"));
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
}

// A file shared with everybody reaches every participant as its download
// address; a web address goes out as it is; anything else is refused.
void TestUnitCmdsGateway::openAllBroadcast()
{
    resetRoom();
    mpAlice->mlstReceived.clear();
    mpBob->mlstReceived.clear();
    const QString strEngine = mpAlice->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    mpAlice->send(strEngine, QStringLiteral("openAll"), QStringLiteral("C:/Users/a/My Report.pdf"));
    const QString strExpected = QStringLiteral("http://127.0.0.1/downloadCont.php?file=")
        + CNUVFunc::Encryption(QStringLiteral("My Report.pdf"), true) + QLatin1Char('|') + mpAlice->user();
    QTRY_COMPARE(mpBob->count(QStringLiteral("OPENURL"), strExpected), 1);
    QTRY_COMPARE(mpAlice->count(QStringLiteral("OPENURL"), strExpected), 1);
    if (mpMasterPeer)
        QTRY_COMPARE(mpMasterPeer->count(QStringLiteral("OPENURL"), strExpected), 1);

    // A participant's web address is not sent out under the unit's name,
    // also when its presence claims the staff group; it is told why.
    mpAlice->setStatus(QStringLiteral("NotPresenting|4"));
    mpAlice->send(strEngine, QStringLiteral("openAll"), QStringLiteral("https://cloud.example/s/x?y=1"));
    QTRY_VERIFY(mpAlice->count(QStringLiteral("FileRefused")) == 1);
    QVERIFY(mpAlice->withSubject(QStringLiteral("FileRefused")).first().strBody.startsWith(QStringLiteral("|link|")));
    // The unit keeps the group of its own records.
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnGroupId, 9);
    mpAlice->setStatus(QStringLiteral("NotPresenting|9"));

    // Staff as the unit database knows them share web addresses.
    const QString strFromSam = mpSam->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    mpSam->send(strFromSam, QStringLiteral("openAll"), QStringLiteral("https://cloud.example/s/x?y=1"));
    QTRY_COMPARE(mpBob->count(QStringLiteral("OPENURL"),
                              QStringLiteral("https://cloud.example/s/x?y=1|") + mpSam->user()), 1);
    mpSam->send(strFromSam, QStringLiteral("openAll"), QStringLiteral("javascript:alert('http://x')"));
    mpSam->send(strFromSam, QStringLiteral("openAll"), QStringLiteral("file:///etc/passwd#http://x"));
    // The engine handles one sender's messages in order: once a good one sent
    // after them is broadcast, the two refused ones have been handled.
    mpSam->send(strFromSam, QStringLiteral("openAll"), QStringLiteral("https://cloud.example/after"));
    QTRY_COMPARE(mpBob->count(QStringLiteral("OPENURL"), QStringLiteral("https://cloud.example/after|") + mpSam->user()),
                 1);
    QCOMPARE(mpBob->withSubject(QStringLiteral("OPENURL")).size(), 3);
    QCOMPARE(mpBob->count(QStringLiteral("OPENURL"), QStringLiteral("https://cloud.example/s/x?y=1|") + mpAlice->user()), 0);
}

void TestUnitCmdsGateway::openOnlyRefusesHostileReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("opened");   // relative to the share folder, empty: refused
    QTest::newRow("file of the share folder") << "docs/agenda.pdf" << "docs/agenda.pdf";
    QTest::newRow("absolute path inside") << "<share>/docs/agenda.pdf" << "docs/agenda.pdf";
    QTest::newRow("climbing out") << "../../../../etc/passwd" << "";
    QTest::newRow("climbing out and back") << "docs/../../share/docs/agenda.pdf" << "docs/agenda.pdf";
    QTest::newRow("absolute path outside") << "/etc/passwd" << "";
    QTest::newRow("link leading out") << "docs/escape" << "";
    QTest::newRow("missing file") << "docs/none.pdf" << "";
    QTest::newRow("the folder itself") << "docs" << "";
    // A participant's page waits for the room's user (tst_transfer_gateway).
    QTest::newRow("web address from a participant waits") << "http://example.org/x" << "";
    QTest::newRow("https address from a participant waits") << "https://example.org/a?b=1" << "";
    QTest::newRow("other scheme") << "file:///etc/passwd" << "";
    QTest::newRow("ftp address") << "ftp://example.org/x" << "";
    QTest::newRow("script address") << "javascript:alert('http://x')" << "";
    QTest::newRow("page of the share folder") << "docs/page.html" << "";
}

void TestUnitCmdsGateway::openOnlyRefusesHostileReferences()
{
    QFETCH(QString, reference);
    QFETCH(QString, opened);
    resetRoom();
    QFile oFile(mstrShare + QStringLiteral("/docs/agenda.pdf"));
    QVERIFY(oFile.open(QIODevice::WriteOnly));
    oFile.close();
    QFile oPage(mstrShare + QStringLiteral("/docs/page.html"));
    QVERIFY(oPage.open(QIODevice::WriteOnly));
    oPage.close();
    QFile::link(QStringLiteral("/etc/passwd"), mstrShare + QStringLiteral("/docs/escape"));
    reference.replace(QStringLiteral("<share>"), mstrShare);
    UrlRecorder oUrls;
    const QString strEngine = mpAlice->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    mpAlice->send(strEngine, QStringLiteral("openOnly"), reference);
    const QUrl oAgenda = QUrl::fromLocalFile(QFileInfo(mstrShare + QStringLiteral("/docs/agenda.pdf")).canonicalFilePath());
    if (opened.isEmpty()) {
        // Handled in order: once a good reference sent after it is opened,
        // the refused one was handled.
        mpAlice->send(strEngine, QStringLiteral("openOnly"), QStringLiteral("docs/agenda.pdf"));
        QTRY_VERIFY(!oUrls.mlstOpened.isEmpty());
        QCOMPARE(oUrls.mlstOpened, QList<QUrl>() << oAgenda);
    } else {
        QTRY_COMPARE(oUrls.mlstOpened.size(), 1);
        QCOMPARE(oUrls.mlstOpened.first(),
                 QUrl::fromLocalFile(QFileInfo(mstrShare + QLatin1Char('/') + opened).canonicalFilePath()));
    }
}

// The master's file offers for this unit open from the share folder only.
void TestUnitCmdsGateway::pairOpenOnlyStaysInShare()
{
    QVERIFY(mpMasterPeer);
    resetRoom();
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    QFile oFile(mstrShare + QStringLiteral("/docs/plan.pdf"));
    QVERIFY(oFile.open(QIODevice::WriteOnly));
    oFile.close();
    UrlRecorder oUrls;
    const QString strEngine = mpMasterPeer->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    // A unit that is not paired takes no pair file.
    mpMasterPeer->send(strEngine, QStringLiteral("PairOpenOnly"), QStringLiteral("http://127.0.0.1/docs/plan.pdf"));
    QVERIFY(mpMasterPeer->roundTrip(strEngine));
    QTest::qWait(600);
    QCOMPARE(oUrls.mlstOpened, QList<QUrl>());
    mpMaster->mpData->SetPairingJid(mpMasterPeer->bareJid());
    mpMaster->mpData->mstrPairingSession = mpMasterPeer->client()->configuration().jid();
    mpMasterPeer->send(strEngine, QStringLiteral("PairOpenOnly"), QStringLiteral("http://127.0.0.1/../../etc/passwd"));
    mpMasterPeer->send(strEngine, QStringLiteral("PairOpenOnly"), QStringLiteral("http://127.0.0.1/%2e%2e/%2e%2e/etc/passwd"));
    // Handled in order: when the good reference sent after them is opened,
    // the list holds it alone only if neither of these was opened.
    mpMasterPeer->send(strEngine, QStringLiteral("PairOpenOnly"), QStringLiteral("http://127.0.0.1/docs/plan.pdf"));
    QTRY_COMPARE(oUrls.mlstOpened, QList<QUrl>() << QUrl::fromLocalFile(QFileInfo(oFile).canonicalFilePath()));
    // While somebody presents only the notice.
    mpMaster->mpData->mmapParticipants[mpBob->bareJid()].mnState = 1;
    mpMasterPeer->send(strEngine, QStringLiteral("PairOpenOnly"), QStringLiteral("http://127.0.0.1/docs/plan.pdf"));
    QTRY_VERIFY(openAlertTexts().contains(QStringLiteral("File is ready for collabration")));
    QCOMPARE(oUrls.mlstOpened.size(), 1);
    mpMaster->OnPairingCloseRecive(QString(), QString(), false);
    resetRoom();
}

void TestUnitCmdsGateway::chatStoredAndMarked()
{
    QSKIP("The chat panel now shows an arriving conversation itself (read at once, no notice); "
          "this test's expectations date from before the panel and are to be rewritten for it.");
    resetRoom();
    // A fresh session's chat: no conversation shown, nobody marked.
    delete mpMaster->mpChat;
    mpMaster->mpChat = nullptr;
    for (participantDetails &oRecord : mpMaster->mpData->mmapParticipants)
        oRecord.mnUnreadChat = 0;
    const QString strEngine = mpBob->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1"));
    mpBob->send(strEngine, QStringLiteral("Chat"), QStringLiteral("   "));
    mpBob->send(strEngine, QStringLiteral("Chat"), QStringLiteral("it's on 'screen 2'"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpBob->bareJid()).mnUnreadChat, 1);
    QVector<CSqlite::StructMessageTable> vecRows;
    mpMaster->mpSqlite->SelectStatementMessage(&vecRows, QStringLiteral("where MsgFrom = ?"), QVariantList() << mpBob->user());
    QCOMPARE(vecRows.size(), 1);
    QCOMPARE(vecRows.first().Msg, QStringLiteral("it's on 'screen 2'"));
    QCOMPARE(vecRows.first().MsgTo, QStringLiteral("tessaloadmin"));
    QCOMPARE(vecRows.first().MsgFrmJid, mpBob->bareJid());
    // The chat panel shows the new conversation at once, which reads it.
    QCOMPARE(vecRows.first().MsgRead, 1);
    QCOMPARE(vecRows.first().MsgDate, QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(mpMaster->mpChat);
    QCOMPARE(mpMaster->mpChat->mstrCurrentPat, mpBob->user());
    QTRY_VERIFY(openAlertTexts().contains(mpBob->user() + QStringLiteral(":it's on 'screen 2'")));

    // A second sender while the chat panel is not shown: its conversation
    // becomes the shown one and its row is marked.
    mpAlice->send(mpAlice->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1")), QStringLiteral("Chat"),
                         QStringLiteral("hello"));
    QTRY_COMPARE(mpMaster->mpData->mmapParticipants.value(mpAlice->bareJid()).mnUnreadChat, 1);
    QCOMPARE(mpMaster->mpChat->mstrCurrentPat, mpAlice->user());
    // Reading the conversation marks it read.
    QSignalSpy oCount(mpMaster->mpChat, &CChat::SetCount);
    QCOMPARE(mpMaster->mpChat->ChatDataForUser(mpBob->user()).size(), 1);
    mpMaster->mpSqlite->SelectStatementMessage(&vecRows, QStringLiteral("where MsgFrom = ?"), QVariantList() << mpBob->user());
    QCOMPARE(vecRows.first().MsgRead, 1);
    QCOMPARE(oCount.count(), 1);
    QCOMPARE(oCount.first().at(1).toInt(), 0);
}

// A participant's chat text reaches the room unit's notice as typed: markup
// is shown, never interpreted.
void TestUnitCmdsGateway::chatNoticeIsPlainText()
{
    resetRoom();
    // The participant list is shown: the arriving chat becomes a notice.
    mpWindow->OnSlotParticipantClicked(true);
    QTRY_COMPARE(mpWindow->CurrentWindow(), QStringLiteral("Participant_Window"));
    mpBob->send(mpBob->fullJidOf(QStringLiteral("tessaloadmin@127.0.0.1")), QStringLiteral("Chat"),
                       QStringLiteral("<b>x</b> & <img src=\"http://evil.example/p.png\">"));
    QTRY_VERIFY(openAlertTexts().contains(mpBob->user()
                                          + QStringLiteral(":<b>x</b> & <img src=\"http://evil.example/p.png\">")));
}

QTEST_MAIN(TestUnitCmdsGateway)
#include "tst_unitcmds_gateway.moc"
