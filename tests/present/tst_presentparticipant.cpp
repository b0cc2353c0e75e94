// A participant's client in-process (window offscreen) in a room whose unit
// account is played by an XMPP peer logged in as "tessaloadmin", with the
// real display program answering the play-state question on 9984 and
// recording stand-ins for the presentation server, the audio sender and the
// audio-device switcher.
#include <QtTest>

#include "CBuildTraits.h"
#include "CDisplayWindow.h"
#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CParticipantTraits.h"
#include "CUnitConfig.h"
#include "XmppPeer.h"
#include "PresentSupport.h"
#include "TestEnv.h"

#include <signal.h>

namespace {

// The name under which the client must list the unit account in its participants map before
// initTestCase lets the tests begin.
const QString kAdminJid = QStringLiteral("tessaloadmin@127.0.0.1");

class Traits : public CParticipantTraits
{
public:
    explicit Traits(const QString &strFolder) : mstrFolder(strFolder) {}
    QString applicationName() const override { return QStringLiteral("Tessalo"); }
    QString applicationFolder() const override { return mstrFolder; }
    QString mstrFolder;
};

// Stand-in that records its pid and its arguments (one per line) and stays
// up like the real program.
const QByteArray kLongRunning = "echo $$ >> \"$0.pid\"\necho $$ >> \"$0.all\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.args\"\n"
                                "exec sleep 60\n";
// Writes one call per line with a bar after each argument, so an argument that contains spaces
// stays recognisable: the four words of "-t output -s NAME" become "-t|output|-s|NAME|". Without
// the closing sleep of kLongRunning it exits at once, like a tool that does one job.
const QByteArray kShortRunning = "printf '%s|' \"$@\" >> \"$0.args\"\necho >> \"$0.args\"\n";

// Collects the texts of the alerts that are on screen at this moment. A closed alert can still be
// among the top-level widgets until it is deleted, so hidden ones are passed over. The list is a
// snapshot, which is why callers expecting an alert after a message poll it.
QStringList alertTexts()
{
    QStringList lst;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pAlert->isVisible())
                lst << pAlert->mcTextToSet->toPlainText();
    return lst;
}

// Returns the visible allow windows in whatever order Qt lists the top-level widgets. With several
// open, identify one by its mstrRequestUser and not by its position.
QList<CDisplayWindow *> allowWindows()
{
    QList<CDisplayWindow *> lst;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CDisplayWindow *pWindow = qobject_cast<CDisplayWindow *>(pWidget))
            if (pWindow->isVisible())
                lst << pWindow;
    return lst;
}

qint64 lastPid(const QString &strPidFile)
{
    const QList<QByteArray> lst = fileText(strPidFile).trimmed().split('\n');
    return lst.isEmpty() ? -1 : lst.last().toLongLong();
}

} // namespace

class TestPresentParticipant : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name. The first two run once for the whole class, while init
    // and cleanup run around each test function and around each row of a data-driven one.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void presentStartsServerWithScrambledArgument();
    void presentAgainRestartsAnEndedServer();
    void audioPortStartsSenderAndPauseStopsIt();
    void presentStopEndsPresentationAndSound();
    void stopForOtherScreenIsIgnored();
    void serverThatDoesNotStartIsReported();
    void displayButtonAsksTheRoomUnit();
    void shareIsAnsweredWithOwnAddress();
    void allowWindowSendsGrantWord_data();
    void allowWindowSendsGrantWord();
    void allowWindowsAnswerForTheirOwnParticipant();
    void allowRequestWithUnknownModeShowsNothing();

private:
    void startPresenting();
    QString bin(const QString &strName) const { return mpEnv->path(QStringLiteral("bin/") + strName); }

    // Created in initTestCase and deleted in cleanupTestCase. It has to outlive the other members'
    // use of bin(), which builds its paths from it.
    TestEnv *mpEnv = nullptr;
    XmppPeer *mpAdmin = nullptr;
    CMainWindow *mpWindow = nullptr;
    // Borrowed from mpWindow through Master() and not deleted here; it must not be used once the
    // window is gone.
    CNUVMaster *mpMaster = nullptr;
    QString mstrUser;
    QString mstrJid;
};

void TestPresentParticipant::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running");
    // Set before the window is built, so that home folder lookups in this process, and in the
    // programs it starts, lead into the scratch folder.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    QDir().mkpath(mpEnv->path(QStringLiteral("user")));
    for (const char *pszName : {"NUVPresentationServer", "NuvAud"})
        mpEnv->setIniValue(QStringLiteral("programs/") + QLatin1String(pszName),
                           mpEnv->writeScript(QStringLiteral("bin/") + QLatin1String(pszName), kLongRunning));
    mpEnv->setIniValue(QStringLiteral("programs/AudioSwitcher"),
                       mpEnv->writeScript(QStringLiteral("bin/AudioSwitcher"), kShortRunning));

    // The display program of the room.
    mpEnv->createScratchDatabase();
    // The display program is a separate process and gets an X server of its own, while the client
    // under test stays offscreen. An empty result means that the server did not come up.
    QVERIFY(!mpEnv->startXvfb().isEmpty());
    QVERIFY(mpEnv->startProgram(QStringLiteral("NUVPlayer")));
    // A started process is not yet a listening one. Without this wait the play-state question
    // behind the display button could find no one on the port.
    QVERIFY2(TestEnv::waitForPort(9984, 20000), "NUVPlayer did not listen on 9984");

    mpAdmin = new XmppPeer;
    const QString strAdminPassword = CUnitConfig::stringValue(QStringLiteral("accounts/admin_password"),
                                                              QStringLiteral("v4rnish2qt7e"));
    QVERIFY(mpAdmin->login(QStringLiteral("tessaloadmin"), strAdminPassword, QStringLiteral("NotPresenting|4"),
                           QStringLiteral("peer")));

    mstrUser = uniqueUser(QStringLiteral("presenter"));
    mstrJid = mstrUser + QStringLiteral("@127.0.0.1");
    // The account has to exist on the server before CallLogin uses it. Its password comes from the
    // same function of the client's class, so the two cannot drift apart.
    QVERIFY(XmppPeer::registerAccount(mstrUser, CNUVMaster::ParticipantXmppPassword()));

    CBuildTraits::install(new Traits(mpEnv->path(QStringLiteral("bin"))));
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
    CNUVData *pData = mpMaster->mpData.data();
    // What the Register reply of the room login leaves behind.
    mpMaster->mstrUnitAddress = pData->mstrUnitAddress = QStringLiteral("127.0.0.1");
    // The user name and the unit address are held both in the master and in its data object, so
    // both copies are set to the same value.
    mpMaster->mstrUserName = pData->mstrUserName = mstrUser;
    // This value returns as the second part of the client's presence: with "9" here, the peer sees
    // "NotPresenting|9", "Waiting|9" or "Presenting|9". Changing it means changing the status
    // strings expected throughout the tests.
    pData->mstrGroupId = QStringLiteral("9");
    pData->mstrOwnAddress = QStringLiteral("127.0.0.1");
    mpMaster->mnLoginType = 2;
    mpMaster->ConnectToRegisterServer(QStringLiteral("127.0.0.1"));
    mpMaster->CallLogin();
    // Three waits, since a login flag alone does not show that the room works. The client must
    // also list the unit account, and the peer must have received the client's presence. Tests
    // that send to mstrJid and read statusOf would otherwise race with the login.
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mbLoggedIn, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pData->mmapParticipants.contains(kAdminJid), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->statusOf(mstrJid), QStringLiteral("NotPresenting|9"), 10000);
}

void TestPresentParticipant::cleanupTestCase()
{
    delete mpWindow;
    delete mpAdmin;
    // Whatever of the stand-ins is still up.
    for (const char *pszName : {"NUVPresentationServer.all", "NuvAud.all"})
        for (const QByteArray &baPid : fileText(bin(QLatin1String(pszName))).split('\n'))
            if (Procs::isRunning(baPid.toLongLong()))
                ::kill(pid_t(baPid.toLongLong()), SIGKILL);
    delete mpEnv;
}

// Empties the records so that counts and comparisons in a test start from nothing: one line in a
// .pid file then means one start in this test. The .all files are kept, since cleanupTestCase
// reads the pids of the whole run from them.
void TestPresentParticipant::init()
{
    mpAdmin->clear();
    for (const char *pszFile : {"NUVPresentationServer.args", "NUVPresentationServer.pid", "NuvAud.args",
                                "NuvAud.pid", "AudioSwitcher.args"})
        QFile::remove(bin(QLatin1String(pszFile)));
}

// Brings the shared client back to a neutral state, because the tests use one window and one
// login. The presentation is ended with a message from the peer, and its end is awaited so that it
// cannot reach into the next test. The screen number and the server's program path are put back
// because individual tests change them.
void TestPresentParticipant::cleanup()
{
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (qobject_cast<CNUVAlertWindow *>(pWidget) || qobject_cast<CDisplayWindow *>(pWidget))
            pWidget->close();
    if (mpMaster->mbPresenting) {
        mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("PresentStop"));
        QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mbPresenting, 10000);
    }
    mpMaster->mpData->mnScreenNumber = -1;
    mpEnv->setIniValue(QStringLiteral("programs/NUVPresentationServer"), bin(QStringLiteral("NUVPresentationServer")));
}

void TestPresentParticipant::startPresenting()
{
    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("Present"));
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->statusOf(mstrJid), QStringLiteral("Presenting|9"), 10000);
    // The stand-in has written down its pid and argument.
    QTRY_VERIFY(!fileText(bin(QStringLiteral("NUVPresentationServer.args"))).isEmpty());
}

void TestPresentParticipant::presentStartsServerWithScrambledArgument()
{
    startPresenting();
    // The accessible name carries the button's state, so the tests read that and not the visible
    // label.
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-ON"));
    QVERIFY(!mpWindow->mbtnpause->isHidden());
    QTRY_VERIFY(alertTexts().contains(QStringLiteral("Your presentation has been started on main display.")));

    const QList<QByteArray> lstArgs = fileText(bin(QStringLiteral("NUVPresentationServer.args"))).split('\n');
    QCOMPARE(lstArgs.size(), 2);   // one argument and the final line end
    const QString strScrambled = QString::fromLatin1(lstArgs.first());
    // The whole command line travels as a single scrambled word. A space would mean that part of
    // it went out in the clear.
    QVERIFY(!strScrambled.contains(QLatin1Char(' ')));
    // Unscrambling must give back the exact command line, including the doubled spaces before
    // -ksbquad and -ksbdisablelog and the space at the end.
    QCOMPARE(CNUVFunc::Decryption(strScrambled, true),
             QStringLiteral("NUV -ksbconnecthost 127.0.0.1 -ksbconnectport 9990  -ksbquad 0 -ksbuser ") + mstrUser
                 + QStringLiteral("  -ksbdisablelog "));
    QVERIFY(Procs::isRunning(lastPid(bin(QStringLiteral("NUVPresentationServer.pid")))));

    // "Present" again while presenting starts nothing more.
    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("Present"));
    // Proving that nothing happens needs time: the round trip and the further second give a second
    // server the chance to write its pid. Each start adds one line, so a count of 1 stands for the
    // first start alone.
    QVERIFY(mpAdmin->roundTrip(mstrJid));
    QTest::qWait(1000);
    QCOMPARE(fileText(bin(QStringLiteral("NUVPresentationServer.pid"))).count('\n'), 1);
}

// The room's viewer was restarted: the presentation server's stream ended
// with it. The unit's "Present" once its viewer is back starts the server
// anew; the participant still presents throughout.
void TestPresentParticipant::presentAgainRestartsAnEndedServer()
{
    startPresenting();
    const qint64 nFirst = lastPid(bin(QStringLiteral("NUVPresentationServer.pid")));
    QVERIFY(Procs::isRunning(nFirst));
    ::kill(pid_t(nFirst), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!Procs::isRunning(nFirst), 10000);
    // The process being gone is not enough, because the client's QProcess learns of it through the
    // event loop. A handle already released and one in the NotRunning state both count as noticed.
    // Sending "Present" earlier could reach a client that still takes its server for running.
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mpPresentationProcess
                                 || mpMaster->mpPresentationProcess->state() == QProcess::NotRunning,
                             10000);
    // The end of the server leaves the presenting flag set, so the next "Present" arrives at a
    // client that is already presenting and must still start a server.
    QVERIFY(mpMaster->mbPresenting);

    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("Present"));
    QTRY_COMPARE_WITH_TIMEOUT(fileText(bin(QStringLiteral("NUVPresentationServer.pid"))).count('\n'), 2, 10000);
    const qint64 nSecond = lastPid(bin(QStringLiteral("NUVPresentationServer.pid")));
    QVERIFY(Procs::isRunning(nSecond));
    const QList<QByteArray> lstArgs = fileText(bin(QStringLiteral("NUVPresentationServer.args"))).split('\n');
    // Two recorded arguments and the empty piece after the final line end make three.
    QCOMPARE(lstArgs.size(), 3);
    QCOMPARE(lstArgs.at(1), lstArgs.at(0));   // the same unit, port and user
    QVERIFY(mpMaster->mbPresenting);
    QCOMPARE(mpAdmin->statusOf(mstrJid), QStringLiteral("Presenting|9"));
}

void TestPresentParticipant::audioPortStartsSenderAndPauseStopsIt()
{
    startPresenting();
    mpAdmin->send(mstrJid, QStringLiteral("CommandPort"), QStringLiteral("7001"));
    // The sender gets one argument, the unit's address and the port from the message joined by a
    // colon. Since the file grows by a line per start, its whole content tells the history of
    // starts in order.
    QTRY_COMPARE_WITH_TIMEOUT(fileText(bin(QStringLiteral("NuvAud.args"))), QByteArray("127.0.0.1:7001\n"), 10000);
    // Read without waiting: both device switches, output before input, must be complete by the
    // time the sender has recorded its argument.
    QCOMPARE(fileText(bin(QStringLiteral("AudioSwitcher.args"))),
             QByteArray("-t|output|-s|Soundflower (2ch)|\n-t|input|-s|Soundflower (2ch)|\n"));
    const qint64 nFirst = lastPid(bin(QStringLiteral("NuvAud.pid")));
    QVERIFY(Procs::isRunning(nFirst));

    // A new port replaces the stream.
    mpAdmin->send(mstrJid, QStringLiteral("CommandPort"), QStringLiteral("7003"));
    QTRY_COMPARE_WITH_TIMEOUT(fileText(bin(QStringLiteral("NuvAud.args"))),
                              QByteArray("127.0.0.1:7001\n127.0.0.1:7003\n"), 10000);
    // The new sender's record does not show that the old one has ended, so that is awaited
    // separately.
    QTRY_VERIFY(!Procs::isRunning(nFirst));
    const qint64 nSecond = lastPid(bin(QStringLiteral("NuvAud.pid")));
    QVERIFY(Procs::isRunning(nSecond));
    QCOMPARE(mpMaster->mstrAudioPort, QStringLiteral("7003"));

    // Pause ends the sender, resume starts it again with the same port.
    mpWindow->mbtnpause->setEnabled(true);
    mpWindow->mbtnpause->click();
    // The name tells what the next press will do, not the present state: "resume" while paused and
    // "pause" while the sound runs.
    QCOMPARE(mpWindow->mbtnpause->accessibleName(), QStringLiteral("resume"));
    QTRY_VERIFY(!Procs::isRunning(nSecond));
    mpWindow->mbtnpause->click();
    QCOMPARE(mpWindow->mbtnpause->accessibleName(), QStringLiteral("pause"));
    // The third line repeats 7003 although no new message came, which shows that the port outlived
    // the pause.
    QTRY_COMPARE(fileText(bin(QStringLiteral("NuvAud.args"))),
                 QByteArray("127.0.0.1:7001\n127.0.0.1:7003\n127.0.0.1:7003\n"));
    QVERIFY(Procs::isRunning(lastPid(bin(QStringLiteral("NuvAud.pid")))));

    // A port that is no number starts nothing.
    mpAdmin->send(mstrJid, QStringLiteral("CommandPort"), QStringLiteral("7005 -x"));
    // The value is refused as a whole and not cut down to its leading digits: 7005 must not
    // replace the 7003 that was kept.
    QVERIFY(mpAdmin->roundTrip(mstrJid));
    QTest::qWait(800);
    QCOMPARE(mpMaster->mstrAudioPort, QStringLiteral("7003"));
}

void TestPresentParticipant::presentStopEndsPresentationAndSound()
{
    startPresenting();
    mpAdmin->send(mstrJid, QStringLiteral("CommandPort"), QStringLiteral("7001"));
    QTRY_VERIFY_WITH_TIMEOUT(Procs::isRunning(lastPid(bin(QStringLiteral("NuvAud.pid")))), 10000);
    // Both pids are noted before the stop, so the checks that follow concern exactly these two
    // processes.
    const qint64 nServer = lastPid(bin(QStringLiteral("NUVPresentationServer.pid")));
    const qint64 nSender = lastPid(bin(QStringLiteral("NuvAud.pid")));
    // Drops the record of the switch made when the sound started, so that the later comparison
    // sees the calls that give the devices back.
    QFile::remove(bin(QStringLiteral("AudioSwitcher.args")));

    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("PresentStop"));
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->statusOf(mstrJid), QStringLiteral("NotPresenting|9"), 10000);
    QTRY_VERIFY(!Procs::isRunning(nServer));
    // Not polled, unlike the server above: by the time the status has changed and the server has
    // gone, the sender must have ended too.
    QVERIFY(!Procs::isRunning(nSender));
    // The window's check 5 s after the start stops the sound again when no
    // presentation is up by then, so a stop inside those 5 s may see the
    // devices given back twice: always both, in this order.
    const QByteArray baRestore("-t|output|-s|Built-in Output|\n-t|input|-s|Built-in Input|\n");
    const QByteArray baSwitched = fileText(bin(QStringLiteral("AudioSwitcher.args")));
    QVERIFY2(baSwitched == baRestore || baSwitched == baRestore + baRestore, baSwitched.constData());
    QVERIFY(!mpMaster->mbAudioChannel);
    QVERIFY(mpMaster->mstrAudioPort.isEmpty());
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-OFF"));
    QVERIFY(mpWindow->mbtnpause->isHidden());
}

// Each presenter decides itself whether the stop is for its screen.
void TestPresentParticipant::stopForOtherScreenIsIgnored()
{
    // The screen number is -1 here, as cleanup leaves it, so the stop for screen one does not
    // apply to this client and the flag must still be set a second later.
    startPresenting();
    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("PresentStopOne"));
    QVERIFY(mpAdmin->roundTrip(mstrJid));
    QTest::qWait(1000);
    QVERIFY(mpMaster->mbPresenting);

    // With screen 2 assigned, the matching "PresentStopTwo" does end the presentation and tells
    // the user who ended it.
    mpMaster->mpData->mnScreenNumber = 2;
    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("PresentStopTwo"));
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->statusOf(mstrJid), QStringLiteral("NotPresenting|9"), 10000);
    QVERIFY(alertTexts().contains(QStringLiteral("Moderator has stopped your display")));
}

void TestPresentParticipant::serverThatDoesNotStartIsReported()
{
    // Nothing exists at this path, so the start itself fails, which differs from a server that
    // starts and then ends. cleanup puts the working path back.
    mpEnv->setIniValue(QStringLiteral("programs/NUVPresentationServer"), bin(QStringLiteral("missing")));
    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("Present"));
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(QStringLiteral("The presentation could not be started.")), 10000);
    // The failed start's presence may still be on its way; then it stays so.
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->statusOf(mstrJid), QStringLiteral("NotPresenting|9"), 10000);
    QTest::qWait(1000);
    // Checked again after the pause, so that a "Presenting" status that arrives late and stays
    // would be caught.
    QVERIFY(!mpMaster->mbPresenting);
    QCOMPARE(mpAdmin->statusOf(mstrJid), QStringLiteral("NotPresenting|9"));
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-OFF"));
}

// Follows a request from the button to the presentation: the press leads to a question to the
// unit, the unit's "GDARequestProcess" turns the status to "Waiting|9", and "Present" then starts
// the server from that state.
void TestPresentParticipant::displayButtonAsksTheRoomUnit()
{
    mpWindow->mcpushbtnDisplay->setEnabled(true);
    mpWindow->mcpushbtnDisplay->click();
    // find gives the position of a matching message, or a negative number while there is none, so
    // it can be polled and then used as an index into messages().
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->find(QStringLiteral("Command"), QStringLiteral("GrantDisplayMe")) >= 0, 5000);
    QCOMPARE(mpAdmin->messages().at(mpAdmin->find(QStringLiteral("Command"))).strFrom, mstrJid);
    // Asking changes nothing on the button; it turns to PRESENT-ON when the unit sends "Present".
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-OFF"));

    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("GDARequestProcess"));
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->statusOf(mstrJid), QStringLiteral("Waiting|9"), 10000);
    startPresenting();
}

void TestPresentParticipant::shareIsAnsweredWithOwnAddress()
{
    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("Share"));
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->find(QStringLiteral("CommandIp"), QStringLiteral("127.0.0.1")) >= 0, 5000);
    QVERIFY(mpMaster->mpData->mbViewing);

    // While viewing, the display button refuses.
    mpWindow->mcpushbtnDisplay->setEnabled(true);
    // The slot is called directly, so it has finished when the call returns and the refusal can be
    // checked without polling.
    mpWindow->OnSlotDisplayClicked(true);
    QVERIFY(alertTexts().contains(QStringLiteral("Please Stop gateway view for display")));

    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("Stop"));
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mpData->mbViewing, 5000);

    // Viewing again, then the viewer closes: the room unit hears of it.
    mpAdmin->clear();
    mpAdmin->send(mstrJid, QStringLiteral("Command"), QStringLiteral("Share"));
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->find(QStringLiteral("CommandIp")) >= 0, 5000);
    // Stands for the viewer closing on the participant's side. In contrast to the "Stop" above,
    // which came from the unit, this end has to be reported, and the message carries the client's
    // own address.
    mpMaster->SetGatewayViewState(false);
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->find(QStringLiteral("CloseDisplay"), QStringLiteral("127.0.0.1")) >= 0, 5000);
    QVERIFY(!mpMaster->mpData->mbViewing);
}

// Each row gives the request word, how many buttons must show, which one is pressed (counted from
// 1) and the word that must go back. A button's meaning depends on the request: the second one
// sends "GDAllowedShare" after "GDARequestShare", but "GDAllowedTwo" after "GDARequestShareTwo",
// where sharing moves to the third.
void TestPresentParticipant::allowWindowSendsGrantWord_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("grant");
    QTest::newRow("full only") << "GDARequestFull" << 1 << 1 << "GDAllowedOne";
    QTest::newRow("share: full") << "GDARequestShare" << 2 << 1 << "GDAllowedOne";
    QTest::newRow("share: auto position") << "GDARequestShare" << 2 << 2 << "GDAllowedShare";
    QTest::newRow("two displays: second") << "GDARequestShareTwo" << 3 << 2 << "GDAllowedTwo";
    QTest::newRow("two displays: auto position") << "GDARequestShareTwo" << 3 << 3 << "GDAllowedShare";
    QTest::newRow("selected, two displays: first") << "GDAGrantShareTwo" << 3 << 1 << "GDAllowedOne";
}

void TestPresentParticipant::allowWindowSendsGrantWord()
{
    QFETCH(QString, request);
    QFETCH(int, buttons);
    QFETCH(int, clicked);
    QFETCH(QString, grant);
    const QString strRequester = QStringLiteral("asker@127.0.0.1");
    // The request word is the message's name and the asker's address its content. The answer has
    // the same form, which tells the unit whom the grant is for.
    mpAdmin->send(mstrJid, request, strRequester);
    QTRY_COMPARE_WITH_TIMEOUT(allowWindows().size(), 1, 5000);
    CDisplayWindow *pWindow = allowWindows().first();
    const QList<QPushButton *> lstButtons = {pWindow->mbtnFirst, pWindow->mbtnSecond, pWindow->mbtnThird};
    // The buttons are filled from the first on: with 2 expected, positions 0 and 1 must show and
    // position 2 must be hidden.
    for (int n = 0; n < 3; ++n)
        QCOMPARE(lstButtons.at(n)->isVisibleTo(pWindow), n < buttons);
    // The window shows the part of the address before the @. Words that begin with "GDAGrant"
    // announce a user already selected, the others a user who is asking.
    QCOMPARE(pWindow->mPlnTxtEdtMsssgShow->toPlainText(),
             request.startsWith(QLatin1String("GDAGrant")) ? QStringLiteral("Selected User: asker")
                                                          : QStringLiteral("asker is requesting for display"));
    // The column counts from 1 and the list from 0.
    lstButtons.at(clicked - 1)->click();
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->find(grant, strRequester) >= 0, 5000);
    QTRY_COMPARE(allowWindows().size(), 0);
}

// Two requests can be open together, and each window has to answer with its own asker. The second
// window is the one pressed, so an answer that used the first asker, or closed both windows, would
// show up.
void TestPresentParticipant::allowWindowsAnswerForTheirOwnParticipant()
{
    mpWindow->RequestforAllowScreen(QStringLiteral("one@127.0.0.1"), QStringLiteral("one"), false, 2);
    mpWindow->RequestforAllowScreen(QStringLiteral("two@127.0.0.1"), QStringLiteral("two"), false, 2);
    QCOMPARE(allowWindows().size(), 2);
    CDisplayWindow *pTwo = nullptr;
    // The window is picked by its asker because the order of top-level widgets says nothing about
    // the order of the requests.
    for (CDisplayWindow *p : allowWindows())
        if (p->mstrRequestUser == QLatin1String("two@127.0.0.1"))
            pTwo = p;
    QVERIFY(pTwo);
    pTwo->mbtnSecond->click();
    QTRY_VERIFY_WITH_TIMEOUT(mpAdmin->find(QStringLiteral("GDAllowedShare"), QStringLiteral("two@127.0.0.1")) >= 0, 5000);
    QCOMPARE(mpAdmin->count(QStringLiteral("GDAllowedShare")), 1);
    // The answered window must be closed by now, while the other stays open with its asker
    // unchanged until cleanup closes it.
    QCOMPARE(allowWindows().size(), 1);
    QCOMPARE(allowWindows().first()->mstrRequestUser, QStringLiteral("one@127.0.0.1"));
}

// Modes 0 and 4 must open no window, whether the flag before them is false or true. The calls are
// direct, so the count is taken right after them.
void TestPresentParticipant::allowRequestWithUnknownModeShowsNothing()
{
    mpWindow->RequestforAllowScreen(QStringLiteral("one@127.0.0.1"), QStringLiteral("one"), false, 0);
    mpWindow->RequestforAllowScreen(QStringLiteral("one@127.0.0.1"), QStringLiteral("one"), true, 4);
    QCOMPARE(allowWindows().size(), 0);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPresentParticipant)
#include "tst_presentparticipant.moc"
