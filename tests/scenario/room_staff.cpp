// The staff member's laptop of the room scenario: a participant build of the
// client in a process of its own (its own X server and data folder), logged
// in with a staff account of the unit's database. The participant's side
// (room_scenario.cpp) starts it, reads its "staff: ..." lines and tells it
// when to grant ("grant") and when to leave ("quit").
#include "RoomStaff.h"

#include "CBuildTraits.h"
#include "CChatWindow.h"
#include "CDisplayWindow.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CParticipantTraits.h"
#include "TestEnv.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace RoomScenarioShared {

// The script walks /proc and signals a process only if its parent chain reaches this application's
// pid, so same-named processes of other clients on the machine are left alone. The kernel cuts
// comm to 15 characters, hence the shortened name: gnome-screensaver is compared as
// gnome-screensav. The walk starts from a process's parent, so this application itself is not
// signalled. It exits 0 even when nothing matched.
void installOwnTreeKillall(TestEnv *pEnv)
{
    pEnv->setIniValue(QStringLiteral("programs/killall"),
                      pEnv->writeScript(QStringLiteral("bin/killall"), QByteArrayLiteral(
                          "sig=$1; name=$2; root=") + QByteArray::number(QCoreApplication::applicationPid()) + "\n"
                          // Built-ins only in the loop: a fork per process is slow.
                          "short=$(printf %.15s \"$name\")\n"
                          "for d in /proc/[0-9]*; do\n"
                          "  read -r c 2>/dev/null < \"$d/comm\" || continue\n"
                          "  [ \"$c\" = \"$short\" ] || continue\n"
                          "  pid=${d#/proc/}; p=$pid\n"
                          "  while [ -n \"$p\" ] && [ \"$p\" -gt 1 ]; do\n"
                          "    read -r _ _ _ p _ 2>/dev/null < \"/proc/$p/stat\" || break\n"
                          "    if [ \"$p\" = \"$root\" ]; then kill \"$sig\" \"$pid\"; break; fi\n"
                          "  done\n"
                          "done\n"
                          "exit 0\n"));
}

// Drives the X server's real pointer instead of posting Qt events, so enter, leave and hover
// behave as for a user. A null or hidden widget gives false without starting xdotool.
static bool xdotoolAt(QWidget *pWidget, bool bClick)
{
    if (!pWidget || !pWidget->isVisible())
        return false;
    // The centre is in screen coordinates: a 200x100 widget whose corner is at (10,20) gives
    // (109,69).
    const QPoint cAt = pWidget->mapToGlobal(pWidget->rect().center());
    QStringList lstArgs = {QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y())};
    // The click joins the same xdotool command, so it follows the move directly, at the spot just
    // reached.
    if (bClick)
        lstArgs << QStringLiteral("click") << QStringLiteral("1");
    QProcess oRun;
    oRun.start(QStringLiteral("xdotool"), lstArgs);
    return TestEnv::waitSucceeded(oRun, 60000);
}

bool clickWidget(QWidget *pWidget) { return xdotoolAt(pWidget, true); }
bool movePointerOnto(QWidget *pWidget) { return xdotoolAt(pWidget, false); }

// Gives an empty list when the window is of another type, has no chat panel or the panel is
// hidden, so callers can poll it before the panel opens. Each entry is a bubble's whole text, so
// contains() on the result needs an exact match.
QStringList chatBubbles(QWidget *pMainWindow)
{
    CMainWindow *pWindow = qobject_cast<CMainWindow *>(pMainWindow);
    CChatWindow *pChat = pWindow ? qobject_cast<CChatWindow *>(pWindow->SidePanel(QStringLiteral("Chat_Window")))
                                 : nullptr;
    QStringList lstTexts;
    if (!pChat || !pChat->isVisible())
        return lstTexts;
    for (QTextEdit *pBubble : pChat->mlistWidgetChat->findChildren<QTextEdit *>())
        lstTexts << pBubble->toPlainText();
    return lstTexts;
}

// Fills in and submits the login form, returning an empty string once the last click is made or
// else the reason it could not get that far. Empty does not mean logged in: the caller still has
// to wait for mbLoggedIn.
QString accountLogin(QWidget *pMainWindow, const QString &strUser, const QString &strPassword, const QString &strCode)
{
    CMainWindow *pWindow = qobject_cast<CMainWindow *>(pMainWindow);
    if (!pWindow)
        return QStringLiteral("no main window");
    // Open, and the slide that moves the Login button down has ended (the
    // animations belong to the widgets they move).
    const auto formOpen = [pWindow]() {
        return pWindow->mcWidgetAdvanceFeature->height() >= 1 && pWindow->mcLineEditPassword->isVisible()
            && pWindow->mcWidgetAdvanceFeature->findChildren<QAbstractAnimation *>().isEmpty()
            && pWindow->mcpushBtnLogin->findChildren<QAbstractAnimation *>().isEmpty();
    };
    // The button's text serves as the idle sign; any other text means a click now would not start
    // a login.
    const auto loginReady = [pWindow]() { return pWindow->mcpushBtnLogin->text() == QLatin1String("Login"); };
    if (!QTest::qWaitFor(loginReady, 60000))
        return QStringLiteral("the Login button stays \"%1\"").arg(pWindow->mcpushBtnLogin->text());
    pWindow->mcCmbboxLocation->setEditText(QStringLiteral("127.0.0.1"));
    // With the account fields still closed, a first click with nickname and room code makes them
    // open. If they are open already, this round is skipped and the form is submitted once.
    if (!formOpen()) {
        pWindow->mcLineEditNickName->setText(strUser);
        pWindow->mcLineEditRoomCode->setText(strCode);
        pWindow->mcpushBtnLogin->click();
        if (!QTest::qWaitFor(formOpen, 60000))
            return QStringLiteral("the account fields did not open (login type %1)").arg(pWindow->Master()->mnLoginType);
        // The first click may have changed the button's text, so it has to read Login again before
        // the second click.
        if (!QTest::qWaitFor(loginReady, 60000))
            return QStringLiteral("the Login button stays \"%1\"").arg(pWindow->mcpushBtnLogin->text());
    }
    pWindow->mcLineEditUserName->setText(strUser);
    pWindow->mcLineEditPassword->setText(strPassword);
    pWindow->mcLineEditRoomCode->setText(strCode);
    pWindow->mcpushBtnLogin->click();
    return QString();
}

} // namespace RoomScenarioShared

using namespace RoomScenarioShared;

namespace {

const int knWaitMs = 60000;

// An unset variable and an empty one both come back as an empty string.
QString env(const char *pszName)
{
    return QString::fromLocal8Bit(qgetenv(pszName));
}

// Flushed per line because stdout into a pipe is block buffered; without it the reader would wait
// for a line still held here.
void say(const QString &strLine)
{
    std::printf("staff: %s\n", qPrintable(strLine));
    std::fflush(stdout);
}

} // namespace

// QtTest runs the private slots in the order declared, and each builds on the state left by the
// one before: login, grant, chat, logout. Reordering the declarations breaks the scenario.
class RoomStaff : public QObject
{
    Q_OBJECT
public:
    explicit RoomStaff(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logIn();
    void grantByClick();
    void chat();
    void logOut();

private:
    // Lines the participant's side wrote on stdin so far.
    bool told(const QString &strWord) const { return mlstStdin.contains(strWord) || mbStdinClosed; }
    // Kept out of the private slots section, since QtTest would otherwise run it as a test. The
    // connection by member pointer does not need it there.
    void readStdin();

    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    QSocketNotifier *mpStdin = nullptr;
    QByteArray mbaStdin;
    // Words are never removed, so one that arrives before its wait begins still counts.
    QStringList mlstStdin;
    // Makes told() true for every word, so the waits end at once when the other side has gone.
    bool mbStdinClosed = false;
    QString mstrParticipantJid;
};

void RoomStaff::readStdin()
{
    char aBuffer[256];
    const ssize_t nRead = ::read(0, aBuffer, sizeof aBuffer);
    // End of input and a read error are treated alike. The notifier is switched off because a
    // descriptor at its end stays readable and would fire without pause.
    if (nRead <= 0) {
        mbStdinClosed = true;
        mpStdin->setEnabled(false);
        return;
    }
    mbaStdin.append(aBuffer, int(nRead));
    int nEnd;
    // A read can stop anywhere, so only complete lines are taken: "gra" followed by "nt\nqu"
    // yields "grant" and keeps "qu" for the next read.
    while ((nEnd = mbaStdin.indexOf('\n')) >= 0) {
        mlstStdin << QString::fromUtf8(mbaStdin.left(nEnd)).trimmed();
        mbaStdin.remove(0, nEnd + 1);
    }
}

void RoomStaff::initTestCase()
{
    QVERIFY2(mpEnv->servicesUp(), "no unit.ini of the servers");
    // HOME and the killall script are set before the main window is constructed, so the client
    // starts with them in place.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    QDir().mkpath(mpEnv->path(QStringLiteral("user")));
    installOwnTreeKillall(mpEnv);
    mstrParticipantJid = env("ROOM_PARTICIPANT") + QStringLiteral("@127.0.0.1");
    // Input is read only while the event loop runs, which the qWaitFor() calls below provide.
    mpStdin = new QSocketNotifier(0, QSocketNotifier::Read, this);
    connect(mpStdin, &QSocketNotifier::activated, this, &RoomStaff::readStdin);
    CBuildTraits::install(new CParticipantTraits);
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
}

void RoomStaff::cleanupTestCase()
{
    // After a normal logOut() the flag is already false and no second presence is sent; this
    // covers runs that failed midway. mpMaster is null if initTestCase() stopped early.
    if (mpMaster && mpMaster->mbLoggedIn)
        mpMaster->SendPresenceAtlogOut(1);
    delete mpWindow;
}

void RoomStaff::logIn()
{
    const QString strWhy = accountLogin(mpWindow, env("ROOM_STAFF_USER"), env("ROOM_STAFF_PASSWORD"), env("ROOM_CODE"));
    QVERIFY2(strWhy.isEmpty(), qPrintable(strWhy));
    QVERIFY2(QTest::qWaitFor([this]() { return mpMaster->mbLoggedIn; }, knWaitMs),
             qPrintable(QStringLiteral("not logged in: login type %1, group %2, button \"%3\", code label \"%4\"")
                            .arg(mpMaster->mnLoginType)
                            .arg(mpMaster->mpData->mstrGroupId, mpWindow->mcpushBtnLogin->text(),
                                 mpWindow->mclabelRCAvail->isVisible() ? mpWindow->mclabelRCAvail->toolTip()
                                                                       : QString())));
    QCOMPARE(mpMaster->mpData->mstrGroupId, QStringLiteral("4"));
    // The participant list may fill after the login flag is set, so it is waited for before the
    // login is announced.
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(QStringLiteral("tessaloadmin@127.0.0.1")),
                             knWaitMs);
    say(QStringLiteral("logged in"));
}

// The room unit's client asks this staff member; the allow window stays
// open while the pointer rests on it (as a user reading it), and the grant
// is a click on its first button once the participant's side says so.
void RoomStaff::grantByClick()
{
    CDisplayWindow *pAllow = nullptr;
    QVERIFY2(QTest::qWaitFor([this, &pAllow]() {
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            auto *pWindow = qobject_cast<CDisplayWindow *>(pWidget);
            // Matching on the requesting user keeps another request's window from being taken for
            // this one.
            if (pWindow && pWindow->isVisible() && pWindow->mstrRequestUser == mstrParticipantJid)
                pAllow = pWindow;
        }
        return pAllow != nullptr;
    }, 2 * knWaitMs), "no allow window for the participant");
    QVERIFY(QTest::qWaitForWindowExposed(pAllow));
    QVERIFY(movePointerOnto(pAllow));
    // The window may be destroyed during the long wait, so the guard is checked before pAllow is
    // used again.
    QPointer<CDisplayWindow> pGuard(pAllow);
    say(QStringLiteral("asked: ") + pAllow->mPlnTxtEdtMsssgShow->toPlainText() + QStringLiteral(" | ")
        + pAllow->mbtnFirst->text());
    QVERIFY2(QTest::qWaitFor([this]() { return told(QStringLiteral("grant")); }, 2 * knWaitMs), "never told to grant");
    QVERIFY2(pGuard, "the allow window closed before the grant");
    QVERIFY(clickWidget(pAllow->mbtnFirst));
    // Either destroyed or merely hidden counts as closed.
    QTRY_VERIFY_WITH_TIMEOUT(!pGuard || !pGuard->isVisible(), knWaitMs);
    say(QStringLiteral("granted"));
}

// The participant's message appears in this window's chat panel; the reply
// is typed into it and sent with its Send button.
void RoomStaff::chat()
{
    const QString strIn = env("ROOM_CHAT_IN");
    const QString strOut = env("ROOM_CHAT_OUT");
    QVERIFY2(QTest::qWaitFor([this, &strIn]() { return chatBubbles(mpWindow).contains(strIn); }, 2 * knWaitMs),
             qPrintable(QStringLiteral("the chat panel shows: ") + chatBubbles(mpWindow).join(QStringLiteral(" | "))));
    say(QStringLiteral("seen: ") + strIn);
    CChatWindow *pChat = qobject_cast<CChatWindow *>(mpWindow->SidePanel(QStringLiteral("Chat_Window")));
    QVERIFY(pChat);
    // Typed and sent through Qt: the panel may still be sliding in.
    QTest::keyClicks(pChat->mTextEditSend, strOut);
    // Confirms that every typed character arrived before the text is sent.
    QCOMPARE(pChat->mTextEditSend->toPlainText(), strOut);
    QTest::mouseClick(pChat->mbtnSend, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(chatBubbles(mpWindow).contains(strOut), knWaitMs);
    say(QStringLiteral("sent: ") + strOut);
}

void RoomStaff::logOut()
{
    // The longest wait, 10 * 60000 ms or ten minutes, as the participant's side decides when the
    // session ends.
    QVERIFY2(QTest::qWaitFor([this]() { return told(QStringLiteral("quit")); }, 10 * knWaitMs), "never told to quit");
    mpMaster->SendPresenceAtlogOut(1);
    QTRY_VERIFY_WITH_TIMEOUT(!mpMaster->mbLoggedIn, knWaitMs);
    say(QStringLiteral("logged out"));
}

// Returns QtTest's result, 0 when all passed. A QApplication must exist already, and pEnv is only
// borrowed for the run.
int RoomScenarioShared::runStaffLaptop(TestEnv *pEnv, int argc, char **argv)
{
    RoomStaff oStaff(pEnv);
    return QTest::qExec(&oStaff, argc, argv);
}

#include "room_staff.moc"
