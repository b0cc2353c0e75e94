// The participant's window on its own (offscreen, no room): the prompts'
// timers, the accept answer of the share-screen request and the play-state
// answers of the display button. Outside programs, including the fallback
// "killall", are recording stand-ins.
#include <QtTest>

#include "CBuildTraits.h"
#include "CDisplayWindow.h"
#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CParticipantTraits.h"
#include "CUnitConfig.h"
#include "PresentSupport.h"
#include "TestEnv.h"

#include <QScopeGuard>

#include <signal.h>

namespace {

class Traits : public CParticipantTraits
{
public:
    explicit Traits(const QString &strFolder) : mstrFolder(strFolder) {}
    QString applicationName() const override { return QStringLiteral("Tessalo"); }
    QString applicationFolder() const override { return mstrFolder; }
    QString mstrFolder;
};

CNUVAlertWindow *alertWithText(const QString &strText)
{
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pAlert->isVisible() && pAlert->mcTextToSet->toPlainText() == strText)
                return pAlert;
    return nullptr;
}

} // namespace

class TestPresentPrompts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void playStateAnswer_data();
    void playStateAnswer();
    void answerWhileLoggedOutChangesNothing();
    void acceptedShareRequestStopsPresentingFirst();
    void earlierCopyEndsByName();
    void logoutEndsOnlyOwnCopies();
    void promptsCloseUnanswered();

private:
    QString bin(const QString &strName) const { return mpEnv->path(QStringLiteral("bin/") + strName); }

    TestEnv *mpEnv = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
};

void TestPresentPrompts::initTestCase()
{
    mpEnv = new TestEnv;
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    QDir().mkpath(mpEnv->path(QStringLiteral("user")));
    mpEnv->setIniValue(QStringLiteral("programs/NUVPresentationServer"),
                       mpEnv->writeScript(QStringLiteral("bin/NUVPresentationServer"),
                                          "echo $$ >> \"$0.pid\"\nexec sleep 60\n"));
    mpEnv->setIniValue(QStringLiteral("programs/killall"),
                       mpEnv->writeScript(QStringLiteral("bin/killall"), "echo \"$@\" >> \"$0.args\"\n"));
    mpEnv->setIniValue(QStringLiteral("programs/AudioSwitcher"),
                       mpEnv->writeScript(QStringLiteral("bin/AudioSwitcher"), "exit 0\n"));
    CBuildTraits::install(new Traits(mpEnv->path(QStringLiteral("bin"))));
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
    mpMaster->mstrUnitAddress = QStringLiteral("127.0.0.1");
    mpMaster->mpData->mstrGroupId = QStringLiteral("9");
    mpMaster->mnLoginType = 2;
}

void TestPresentPrompts::cleanupTestCase()
{
    delete mpWindow;
    for (const QByteArray &baPid : fileText(bin(QStringLiteral("NUVPresentationServer.pid"))).split('\n'))
        if (Procs::isRunning(baPid.toLongLong()))
            ::kill(pid_t(baPid.toLongLong()), SIGKILL);
    delete mpEnv;
}

void TestPresentPrompts::cleanup()
{
    if (mpMaster->mbPresenting)
        mpWindow->OnSlotDisplayClicked(true);
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (qobject_cast<CNUVAlertWindow *>(pWidget) || qobject_cast<CDisplayWindow *>(pWidget))
            pWidget->close();
    mpMaster->mbLoggedIn = false;
    mpMaster->mpData->mbMediaPlaying = false;
    mpMaster->mpData->mbViewing = false;
    QFile::remove(bin(QStringLiteral("killall.args")));
}

// What the display button makes of the display program's play state: 0 and
// 3 mean the room display is free.
void TestPresentPrompts::playStateAnswer_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("presents");
    QTest::newRow("nothing plays") << 0 << true;
    QTest::newRow("media plays, one screen") << 1 << false;
    QTest::newRow("media plays, two screens") << 3 << true;
}

void TestPresentPrompts::playStateAnswer()
{
    QFETCH(int, state);
    QFETCH(bool, presents);
    mpMaster->mbLoggedIn = true;
    mpWindow->mnPlsPurpose = 0;
    emit mpMaster->PlsRecived(state);
    QCOMPARE(mpMaster->mbPresenting, presents);
    QCOMPARE(mpMaster->mpData->mbMediaPlaying, !presents);
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), presents ? QStringLiteral("PRESENT-ON")
                                                                   : QStringLiteral("PRESENT-OFF"));
    QCOMPARE(mpWindow->mcpushbtnDisplay->text(), presents ? QStringLiteral("Stop Display")
                                                         : QStringLiteral("Display Me"));
    QCOMPARE(alertWithText(QStringLiteral("Please wait while media is playing on the Main Display.")) != nullptr,
             !presents);
    if (presents) {
        // The buttons come back after their pause; pressing the display
        // button now stops at once, without a question.
        QVERIFY(!mpWindow->mcpushbtnDisplay->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mcpushbtnDisplay->isEnabled(), 5000);
        mpWindow->mcpushbtnDisplay->click();
        QVERIFY(!mpMaster->mbPresenting);
        QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-OFF"));
    }
}

void TestPresentPrompts::answerWhileLoggedOutChangesNothing()
{
    mpMaster->mbLoggedIn = false;
    mpMaster->mpData->mbMediaPlaying = true;
    emit mpMaster->PlsRecived(0);
    QVERIFY(mpMaster->mpData->mbMediaPlaying);
    QVERIFY(!mpMaster->mbPresenting);
}

void TestPresentPrompts::acceptedShareRequestStopsPresentingFirst()
{
    const QString strPids = bin(QStringLiteral("NUVPresentationServer.pid"));
    const int nBefore = fileText(strPids).count('\n');
    mpMaster->mbLoggedIn = true;
    mpWindow->mnPlsPurpose = 0;
    emit mpMaster->PlsRecived(0);
    QVERIFY(mpMaster->mbPresenting);
    QTRY_COMPARE(fileText(strPids).count('\n'), nBefore + 1);
    const qint64 nServer = fileText(strPids).trimmed().split('\n').last().toLongLong();
    QVERIFY(Procs::isRunning(nServer));

    // "Share" while presenting only asks.
    mpMaster->onSlotStartViewer(QStringLiteral("tessaloadmin@127.0.0.1"));
    CNUVAlertWindow *pAlert = alertWithText(QStringLiteral("Incoming Share Screen request from main display"));
    QVERIFY(pAlert);
    QVERIFY(mpMaster->mbPresenting);
    QVERIFY(!mpMaster->mpData->mbViewing);

    pAlert->mcpushbtnFirst->click();
    QVERIFY(!mpMaster->mbPresenting);
    QVERIFY(mpMaster->mpData->mbViewing);
    // Its own server was ended through its handle; no name had to be used.
    QTRY_VERIFY(!Procs::isRunning(nServer));
    QVERIFY(!fileText(bin(QStringLiteral("killall.args"))).contains("NUVPresentationServer"));
    QTRY_VERIFY(!alertWithText(QStringLiteral("Incoming Share Screen request from main display")));
}

// A presentation server left from before (an earlier session) runs the same
// program file as the client's own: after its own copy, the client ends it
// by name. The stand-in is an ELF copy of "yes", which takes any argument
// and stays until it is killed.
void TestPresentPrompts::earlierCopyEndsByName()
{
    const QString strProgram = bin(QStringLiteral("NUVPresentationServer.bin"));
    QFile::remove(strProgram);
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("yes")), strProgram));
    const QString strScript = CUnitConfig::programPath(QStringLiteral("NUVPresentationServer"), QString());
    mpEnv->setIniValue(QStringLiteral("programs/NUVPresentationServer"), strProgram);
    QProcess oEarlier;
    oEarlier.setStandardOutputFile(QProcess::nullDevice());
    oEarlier.start(strProgram, QStringList());
    QVERIFY(oEarlier.waitForStarted(5000));

    mpMaster->mbLoggedIn = true;
    mpWindow->mnPlsPurpose = 0;
    emit mpMaster->PlsRecived(0);
    QVERIFY(mpMaster->mbPresenting);
    mpWindow->OnSlotDisplayClicked(true);
    QVERIFY(!mpMaster->mbPresenting);
    QTRY_COMPARE(oEarlier.state(), QProcess::NotRunning);
    QCOMPARE(oEarlier.exitStatus(), QProcess::CrashExit);
    mpEnv->setIniValue(QStringLiteral("programs/NUVPresentationServer"), strScript);
}

// A participant's logout (here after an XMPP error) ends the viewer and relay
// copies this client started, and leaves the processes of those names that
// it did not start: the room unit's own viewer and relay when the unit runs
// on the same machine from the same program files (detached here, so they
// are not children of this process).
void TestPresentPrompts::logoutEndsOnlyOwnCopies()
{
    QList<qint64> lstForeign;
    QList<QSharedPointer<QProcess>> lstOwn;
    for (const QString &strName : {QStringLiteral("NUVViewer"), QStringLiteral("Stream")}) {
        const QString strProgram = bin(strName);
        QFile::remove(strProgram);
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), strProgram));
        qint64 nForeign = 0;
        QVERIFY(QProcess::startDetached(strProgram, {QStringLiteral("120")}, QString(), &nForeign));
        lstForeign << nForeign;
        QSharedPointer<QProcess> pOwn(new QProcess);
        pOwn->start(strProgram, {QStringLiteral("120")});
        QVERIFY(pOwn->waitForStarted(5000));
        lstOwn << pOwn;
    }
    const auto endForeign = qScopeGuard([&lstForeign] {
        for (const qint64 nPid : lstForeign)
            ::kill(pid_t(nPid), SIGKILL);
    });

    mpMaster->mstrRegResult = QStringLiteral("1");
    mpMaster->onSlotErrorGenratedRecived(QStringLiteral("Error 10 Network timed out."), 0);
    QCOMPARE(mpMaster->mstrRegResult, QStringLiteral("0"));
    for (const QSharedPointer<QProcess> &pOwn : lstOwn)
        QTRY_COMPARE(pOwn->state(), QProcess::NotRunning);
    for (const qint64 nPid : lstForeign)
        QVERIFY2(Procs::isRunning(nPid), qPrintable(QStringLiteral("pid %1 was ended").arg(nPid)));
    QVERIFY(!fileText(bin(QStringLiteral("killall.args"))).contains("NUVViewer"));
    QVERIFY(!fileText(bin(QStringLiteral("killall.args"))).contains("Stream"));
}

// Allow window 10 s (longer while the pointer rests on it), display offer
// 15 s, share-screen request 30 s: all close without an answer. Their timers
// never fire early, so each close is checked against its lower bound; on a
// busy machine they may fire late, so the test waits for each close.
void TestPresentPrompts::promptsCloseUnanswered()
{
    QElapsedTimer oClock;
    oClock.start();
    mpWindow->RequestforAllowScreen(QStringLiteral("one@127.0.0.1"), QStringLiteral("one"), false, 1);
    mpWindow->RequestforAllowScreen(QStringLiteral("two@127.0.0.1"), QStringLiteral("two"), false, 1);
    mpWindow->RequestForAllowDisplay();
    mpWindow->RequestforShareScreen(QStringLiteral("tessaloadmin@127.0.0.1"));
    QPointer<CNUVAlertWindow> pOffer = alertWithText(
        QStringLiteral("Display Screen request is coming from main display. Do you want to allow?"));
    QPointer<CNUVAlertWindow> pShare = alertWithText(QStringLiteral("Incoming Share Screen request from main display"));
    QVERIFY(pOffer && pShare);
    QPointer<CDisplayWindow> pFree, pHovered;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CDisplayWindow *p = qobject_cast<CDisplayWindow *>(pWidget))
            (p->mstrRequestUser == QLatin1String("one@127.0.0.1") ? pFree : pHovered) = p;
    QVERIFY(pFree && pHovered);
    pFree->move(0, 0);
    pHovered->move(600, 400);
    QCursor::setPos(pHovered->geometry().center());
    QCOMPARE(QCursor::pos(), pHovered->geometry().center());

    // When each prompt was first seen closed, in ms since the requests.
    struct Prompt {
        QPointer<QWidget> p;
        qint64 nClosedAt;
    };
    Prompt oFree{pFree.data(), -1}, oHovered{pHovered.data(), -1}, oOffer{pOffer.data(), -1},
        oShare{pShare.data(), -1};
    auto closedAt = [&](Prompt &oPrompt) {
        for (Prompt *p : {&oFree, &oHovered, &oOffer, &oShare})
            if (p->nClosedAt < 0 && (!p->p || !p->p->isVisible()))
                p->nClosedAt = oClock.elapsed();
        return oPrompt.nClosedAt;
    };

    // The hovered window's first look, due with the free one's close, finds
    // the pointer on it; the pointer leaves before its next look, 5 s later.
    QTRY_VERIFY_WITH_TIMEOUT(closedAt(oFree) >= 0, 25000);
    QVERIFY2(closedAt(oFree) >= 10000, qPrintable(QString::number(closedAt(oFree))));
    const qint64 nLeave = qMax<qint64>(12500, closedAt(oFree) + 500);
    while (oClock.elapsed() < nLeave) {
        QTest::qWait(20);
        closedAt(oFree);
    }
    QCOMPARE(closedAt(oHovered), -1);
    QCursor::setPos(QPoint(5, 700));
    QTRY_VERIFY_WITH_TIMEOUT(closedAt(oHovered) >= 0 && closedAt(oOffer) >= 0, 30000);
    QVERIFY2(closedAt(oHovered) >= 15000, qPrintable(QString::number(closedAt(oHovered))));
    QVERIFY2(closedAt(oOffer) >= 15000, qPrintable(QString::number(closedAt(oOffer))));
    QTRY_VERIFY_WITH_TIMEOUT(closedAt(oShare) >= 0, 40000);
    QVERIFY2(closedAt(oShare) >= 30000, qPrintable(QString::number(closedAt(oShare))));
    QVERIFY(!mpMaster->mbPresenting);
}

QTEST_MAIN(TestPresentPrompts)
#include "tst_presentprompts.moc"
