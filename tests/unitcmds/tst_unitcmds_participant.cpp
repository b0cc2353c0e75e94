// A participant's client (in-process, logged in to the services' ejabberd
// with an account of its own) and the room unit's admin account as an XMPP
// peer of the test: control requests and their answers, and the addresses
// the unit hands out to open.
#include <QtTest>

#include <QProcess>

#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVMaster.h"
#include "CParticipantTraits.h"
#include "CPrefrences.h"
#include "TestEnv.h"
#include "UnitCmdsSupport.h"

namespace {

class BrandTraits : public CParticipantTraits
{
public:
    QString applicationName() const override { return QStringLiteral("Tessalo"); }
};

} // namespace

class TestUnitCmdsParticipant : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void grantControl_data();
    void grantControl();
    void openUrl_data();
    void openUrl();
    void reloginAfterErrorKeepsAutoHideWhole();
    void unitWordsOnlyFromTheUnitsSession();

private:
    QString engineJid() const;

    TestEnv *mpEnv = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    XmppPeer *mpAdmin = nullptr;
    XmppPeer *mpOther = nullptr;
    QString mstrUser;
    QString mstrPassword;
};

void TestUnitCmdsParticipant::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running");
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    // What the client still ends through "killall" is only recorded here.
    mpEnv->writeScript(QStringLiteral("bin/killall"), "echo \"$*\" >> \"$TESSALO_HOME/killall.rec\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    CBuildTraits::install(new BrandTraits);
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
    QVERIFY(!mpMaster->mbGateway);

    // The engine's own account, made as the display program makes them.
    const QString strPassword = CNUVMaster::ParticipantXmppPassword();
    XmppPeer *pOwn = XmppPeer::registerNew(QStringLiteral("part"), strPassword);
    QVERIFY(pOwn);
    mstrUser = pOwn->user();
    mstrPassword = strPassword;
    delete pOwn;
    mpMaster->mpData->mstrGroupId = QStringLiteral("9");
    QVERIFY(loginEngine(mpMaster, mstrUser, mstrPassword));

    mpAdmin = XmppPeer::fixed(QStringLiteral("tessaloadmin"), mpEnv->iniValue(QStringLiteral("accounts/admin_password")));
    QVERIFY(mpAdmin);
    mpAdmin->setStatus(QStringLiteral("NotPresenting|4"));
    mpOther = XmppPeer::registerNew(QStringLiteral("other"));
    QVERIFY(mpOther);
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->GetT7AdminJid(), mpAdmin->bareJid(), 10000);
    QTRY_VERIFY(mpMaster->mpData->mmapParticipants.contains(mpAdmin->bareJid()));
    QTRY_VERIFY(!engineJid().isEmpty());
}

void TestUnitCmdsParticipant::cleanupTestCase()
{
    delete mpAdmin;
    delete mpOther;
    delete mpWindow;
    delete mpEnv;
}

QString TestUnitCmdsParticipant::engineJid() const
{
    return mpAdmin->fullJidOf(mpMaster->mpData->mstrOwnJid);
}

namespace {

// The control prompt the engine opened, once it is shown.
CNUVAlertWindow *controlPrompt()
{
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pAlert->objectName() == QLatin1String("ControlRequest") && pAlert->isVisible())
                return pAlert;
    return nullptr;
}

} // namespace

void TestUnitCmdsParticipant::grantControl_data()
{
    QTest::addColumn<bool>("presenting");
    QTest::addColumn<bool>("mousePad");
    QTest::addColumn<bool>("staffWithPassword");
    // The staff member's answer to the first request's prompt: "Accept" or
    // "Reject" (empty: nobody is asked).
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("presenter: granted, then ended") << true << false << false << QString()
                                                    << (QStringList() << "GrantStart" << "GrantStop");
    QTest::newRow("not presenting: no answer") << false << false << false << QString() << QStringList();
    QTest::newRow("mouse pad open: collaboration, even without presenting")
        << false << true << false << QString() << (QStringList() << "CollabGoing" << "CollabGoing");
    // Asked once: a controlled desktop is not asked again, the next request
    // ends the control.
    QTest::newRow("staff with password accepts") << true << false << true << "Accept"
                                                 << (QStringList() << "GrantStart" << "GrantStop");
    // Refused, so the second request asks again; that prompt is refused too.
    QTest::newRow("staff with password rejects") << true << false << true << "Reject"
                                                 << (QStringList() << "GrantRejected" << "GrantRejected");
}

void TestUnitCmdsParticipant::grantControl()
{
    QFETCH(bool, presenting);
    QFETCH(bool, mousePad);
    QFETCH(bool, staffWithPassword);
    QFETCH(QString, answer);
    QFETCH(QStringList, answers);
    mpMaster->mbPresenting = presenting;
    mpMaster->mpData->mbMousePad = mousePad;
    mpMaster->mpData->mbControlled = false;
    mpMaster->mpData->mstrGroupId = staffWithPassword ? QStringLiteral("4") : QStringLiteral("9");
    mpMaster->mnLoginType = staffWithPassword ? 2 : 1;
    mpAdmin->mlstReceived.clear();

    for (int i = 0; i < 2; ++i) {
        mpAdmin->sendCommand(engineJid(), QStringLiteral("GrantControl"));
        const bool bAsked = staffWithPassword && !mpMaster->mpData->mbControlled;
        if (bAsked) {
            // Nothing goes out before the user answers.
            QTRY_VERIFY(controlPrompt());
            CNUVAlertWindow *pPrompt = controlPrompt();
            QCOMPARE(pPrompt->mcTextToSet->toPlainText(),
                     QStringLiteral("Control Screen request is coming from main display. Do you want to allow?"));
            QCOMPARE(mpAdmin->withSubject(QStringLiteral("Command")).size(), i);
            QPushButton *pButton = pPrompt->mcpushbtnFirst->text() == answer ? pPrompt->mcpushbtnFirst
                                                                             : pPrompt->mcpushbtnSecond;
            QCOMPARE(pButton->text(), answer);
            pButton->click();
            QTRY_VERIFY(!controlPrompt());
        }
        if (i < answers.size())
            QTRY_COMPARE(mpAdmin->withSubject(QStringLiteral("Command")).size(), i + 1);
        if (i == 0 && presenting && !mousePad && answer != QLatin1String("Reject"))
            QVERIFY(mpMaster->mpData->mbControlled);
    }
    // The engine read both requests (and what it answered at once came
    // before the ping's answer); nothing more comes within the window.
    QVERIFY(mpAdmin->roundTrip(engineJid()));
    QTest::qWait(answers.isEmpty() ? 800 : 300);
    QStringList lstSeen;
    for (const XmppPeer::Received &oIn : mpAdmin->withSubject(QStringLiteral("Command")))
        lstSeen << oIn.strBody;
    QCOMPARE(lstSeen, answers);
    QVERIFY(!mpMaster->mpData->mbControlled);
    QVERIFY(!controlPrompt());

    // A participant that is not staff of the room may not ask.
    mpOther->sendCommand(mpOther->fullJidOf(mpMaster->mpData->mstrOwnJid), QStringLiteral("GrantControl"));
    QVERIFY(mpOther->roundTrip(mpMaster->mpData->mstrOwnJid));
    QTest::qWait(400);
    QCOMPARE(mpAdmin->withSubject(QStringLiteral("Command")).size(), answers.size());
    QVERIFY(!controlPrompt());
    mpMaster->mbPresenting = false;
    mpMaster->mpData->mbMousePad = false;
}

void TestUnitCmdsParticipant::openUrl_data()
{
    QTest::addColumn<bool>("fromAdmin");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened");
    QTest::newRow("download address") << true << "http://127.0.0.1/downloadCont.php?file=eDQ9|alice"
                                      << "http://127.0.0.1/downloadCont.php?file=eDQ9";
    QTest::newRow("cloud address") << true << "https://cloud.example/s/x|alice" << "https://cloud.example/s/x";
    QTest::newRow("own share") << true << "http://127.0.0.1/downloadCont.php?file=eDQ9|<own>" << "";
    QTest::newRow("local file") << true << "file:///etc/passwd|alice" << "";
    QTest::newRow("script") << true << "javascript:alert(1)|alice" << "";
    QTest::newRow("path") << true << "/etc/passwd|alice" << "";
    QTest::newRow("no user part") << true << "http://127.0.0.1/x" << "";
    QTest::newRow("from a participant") << false << "http://evil.example/x|alice" << "";
}

void TestUnitCmdsParticipant::openUrl()
{
    QFETCH(bool, fromAdmin);
    QFETCH(QString, text);
    QFETCH(QString, opened);
    text.replace(QStringLiteral("<own>"), mpMaster->mstrUserName);
    UrlRecorder oUrls;
    XmppPeer *pFrom = fromAdmin ? mpAdmin : mpOther;
    pFrom->send(pFrom->fullJidOf(mpMaster->mpData->mstrOwnJid), QStringLiteral("OPENURL"), text);
    if (opened.isEmpty()) {
        QVERIFY(pFrom->roundTrip(mpMaster->mpData->mstrOwnJid));
        QTest::qWait(600);
        QCOMPARE(oUrls.mlstOpened, QList<QUrl>());
    } else {
        QTRY_COMPARE(oUrls.mlstOpened, QList<QUrl>() << QUrl(opened));
    }
}

// Auto-hide on, a logout through an XMPP error, a new login, auto-hide on
// again: the new session's slide timer is its own and runs.
void TestUnitCmdsParticipant::reloginAfterErrorKeepsAutoHideWhole()
{
    QVERIFY(mpMaster->mpPrefrences);
    mpMaster->mpPrefrences->SetAutoHideVal(2);
    mpMaster->mpPrefrences->SetAutoHideTimeVal(1);
    mpMaster->CheckForAutoHideClient();
    QVERIFY(mpMaster->mpAutoHideTimer && mpMaster->mpAutoHideTimer->isActive());

    mpMaster->onSlotErrorGenratedRecived(QStringLiteral("Error 10 Network timed out."), 0);
    QVERIFY(!mpMaster->mbLoggedIn);
    QVERIFY(!mpMaster->mpAutoHideTimer);
    // The session's processes (the relay among them) are gone with it.
    QTRY_VERIFY(mpMaster->children().isEmpty());

    QVERIFY(loginEngine(mpMaster, mstrUser, mstrPassword));
    QTRY_VERIFY(mpMaster->mpData->mmapParticipants.contains(mpAdmin->bareJid()));
    // Every login starts from the default preferences.
    QCOMPARE(mpMaster->mpPrefrences->GetAutoHideVal(), 0);
    mpMaster->CheckForAutoHideClient();
    QVERIFY(!mpMaster->mpAutoHideTimer);
    mpMaster->mpPrefrences->SetAutoHideVal(2);
    mpMaster->mpPrefrences->SetAutoHideTimeVal(1);
    mpMaster->CheckForAutoHideClient();
    QVERIFY(mpMaster->mpAutoHideTimer);
    QSignalSpy oTicks(mpMaster->mpAutoHideTimer.data(), &QTimer::timeout);
    QVERIFY(oTicks.wait(5000));
    // The chain goes on while the setting stays, and stops once it changes.
    QTRY_VERIFY(mpMaster->mpAutoHideTimer->isActive());
    mpMaster->mpPrefrences->SetAutoHideVal(0);
    QVERIFY(oTicks.wait(5000));
    QVERIFY(!mpMaster->mpAutoHideTimer->isActive());
}

// Another login of the unit's account (a process of its own with the real
// password, which replaces the unit's session and announces none of its
// own) sends a word only the unit sends: it is not taken. Once the unit's
// session is back (and replaced that one), the same word from it is.
void TestUnitCmdsParticipant::unitWordsOnlyFromTheUnitsSession()
{
    UrlRecorder oUrls;
    const QString strEngine = engineJid();
    QVERIFY(!strEngine.isEmpty());
    QProcess oIntruder;
    oIntruder.setProcessChannelMode(QProcess::MergedChannels);
    oIntruder.start(QStringLiteral("/usr/bin/python3"),
                    {TestEnv::sourceDir() + QStringLiteral("/tests/support/xmpp_unit_account.py"),
                     QStringLiteral("takeover"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("tessaloadmin@127.0.0.1/intruder"), QStringLiteral("-"), QStringLiteral("120"),
                     strEngine + QStringLiteral("|OPENURL|http://127.0.0.1/downloadCont.php?file=aW50cnVkZXI=|alice")});
    // The password through its standard input, never on its command line.
    oIntruder.write(mpEnv->iniValue(QStringLiteral("accounts/admin_password")).toUtf8() + '\n');
    oIntruder.closeWriteChannel();
    QByteArray baOut;
    QTRY_VERIFY_WITH_TIMEOUT((baOut += oIntruder.readAll()).contains("read " + strEngine.toUtf8()), 60000);
    QVERIFY2(baOut.contains("session tessaloadmin@127.0.0.1/intruder"), baOut.constData());
    QCOMPARE(oUrls.mlstOpened, QList<QUrl>());
    // The room learnt that the unit's session went; none is the unit's now.
    QTRY_VERIFY(mpMaster->mpData->mstrUnitSessionJid.isEmpty());

    // The unit's session again: it replaces the other login.
    QVERIFY(mpAdmin->login(QStringLiteral("tessaloadmin"), mpEnv->iniValue(QStringLiteral("accounts/admin_password")),
                           QStringLiteral("NotPresenting|4"), QStringLiteral("peer")));
    // (It may have ended already while the login ran the event loop.)
    QVERIFY(oIntruder.state() == QProcess::NotRunning || oIntruder.waitForFinished(60000));
    baOut += oIntruder.readAll();
    QVERIFY2(oIntruder.exitCode() == 0, baOut.constData());
    QTRY_COMPARE(mpMaster->mpData->mstrUnitSessionJid, mpAdmin->bareJid() + QStringLiteral("/peer"));
    mpAdmin->send(strEngine, QStringLiteral("OPENURL"), QStringLiteral("http://127.0.0.1/downloadCont.php?file=dW5pdA==|alice"));
    QTRY_COMPARE(oUrls.mlstOpened, QList<QUrl>() << QUrl(QStringLiteral("http://127.0.0.1/downloadCont.php?file=dW5pdA==")));
}

QTEST_MAIN(TestUnitCmdsParticipant)
#include "tst_unitcmds_participant.moc"
