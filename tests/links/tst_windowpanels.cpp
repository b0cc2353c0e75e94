// The main window's side panels, edge strip, logout animation and close
// question on a live window under an X server of the test's own (Xvfb,
// 1920x1080). Geometry is read back from the window and from the X server.
#include "CNUVAlertWindow.h"
#include "BoxAnswerer.h"
#include "LinksSupport.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest>


namespace {

// Counts the panels makePanel has built, so that freshPanelsAfterNewLogin can tell a newly made
// panel from one that was kept.
int s_nFactoryCalls = 0;

// Stands in for a real side panel: a bare widget under its registered name. The panel area is its
// parent and so owns it.
QWidget *makePanel(QWidget *pArea, const QString &strName)
{
    ++s_nFactoryCalls;
    QWidget *pPanel = new QWidget(pArea);
    pPanel->setObjectName(strName);
    pPanel->setGeometry(0, 0, 544, 510);
    return pPanel;
}

// What the X server says about the window: x, y, width, height.
QRect xGeometry(WId nWindow)
{
    // Asks the X server through xwininfo, because Qt's own geometry may already hold a value the
    // server has not applied yet. Callers wrap this in QTRY_COMPARE, which runs the program again
    // until the two agree.
    QProcess oInfo;
    oInfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(nWindow)});
    if (!TestEnv::waitEnded(oInfo, 60000))
        return QRect();
    // A failed call only warns: the fields below then read -1, so the comparison in the caller
    // fails and is tried again.
    if (oInfo.exitCode() != 0)
        qWarning("xwininfo: %s", oInfo.readAllStandardError().constData());
    const QString strOut = QString::fromLocal8Bit(oInfo.readAllStandardOutput());
    // Reads one number after its label: "Width: 569" gives 569. The sign is optional because a
    // window may lie left of or above the screen's origin. A label that is not found gives -1.
    auto field = [&](const char *pszName) {
        const QRegularExpressionMatch oMatch =
            QRegularExpression(QString::fromLatin1(pszName) + QStringLiteral(":\\s+(-?\\d+)")).match(strOut);
        return oMatch.hasMatch() ? oMatch.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// Smallest height the window passes through while the event loop runs.
class HeightWatch : public QObject
{
public:
    // The minimum starts at the window's present height, so make the watch just before the action
    // to be observed. The window has to outlive it, as the destructor still uses the window.
    explicit HeightWatch(QWidget *pWindow) : mpWindow(pWindow) { pWindow->installEventFilter(this); reset(); }
    ~HeightWatch() override { mpWindow->removeEventFilter(this); }
    void reset() { mnMin = mpWindow->height(); }
    int minimum() const { return mnMin; }
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        // The widget already has its new height when the Resize event arrives, so each step of an
        // animation is counted, also those between two checks of a test.
        if (pEvent->type() == QEvent::Resize)
            mnMin = qMin(mnMin, mpWindow->height());
        // False lets the event go on to the window; true would swallow the resize.
        return false;
    }

private:
    QWidget *mpWindow;
    int mnMin = 0;
};

} // namespace

// Drives one live main window through a whole session, from login through panels, edge strip,
// logout and new login to closing. The tests share that window and run in the order of their
// declaration, each starting from the state the one before left: which panel is current, whether
// the area is open (569x600) or closed (569x86), and whether the window sits in the strip. Moving,
// removing or adding a slot therefore changes what the following ones start with. Position 300,100
// is the home place that all of them come back to.
class TestWindowPanels : public QObject
{
    Q_OBJECT

public:
    // The environment is borrowed: cleanupTestCase deletes the window and the display peer, but
    // not this.
    explicit TestWindowPanels(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPanelOpensWithoutClosing();
    void samePanelButtonClosesAndReopens();
    void switchAtOpenClosesThenOpens();
    void switchWhileClosedOpensAtOnce();
    void edgeStripOutAndBack();
    void switchInStripSwapsWithoutAnimation();
    void autoHideNotUnderPointer();
    void logoutFromStripBackToLoginForm();
    void freshPanelsAfterNewLogin();
    void transferNoticeBringsWindowBack();
    void pairingEndClosesPairControlArea();
    void closeQuestionCancelThenYes();

private:
    QWidget *panel(const QString &strName) const { return mpWindow->SidePanel(strName); }
    void afterLogin();

    TestEnv *mpEnv = nullptr;
    TestPeer *mpDisplay = nullptr;
    CMainWindow *mpWindow = nullptr;
};

void TestWindowPanels::initTestCase()
{
    // The checks through xwininfo need real X window ids, which another Qt platform plugin would
    // not give.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    // A script takes the place of killall and appends its arguments to a log. No process is ended,
    // and closeQuestionCancelThenYes can see whether a call was made.
    mpEnv->writeScript(QStringLiteral("bin/killall"),
                       "echo \"$@\" >> \"" + mpEnv->path(QStringLiteral("killall.log")).toLocal8Bit() + "\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    mpDisplay = new TestPeer(9984);
    QVERIFY2(mpDisplay->isListening(), "port 9984 is taken");
    for (const char *pszName : {"Feature_Window", "Participant_Window", "Chat_Window", "PairControlWindow"}) {
        const QString strName = QString::fromLatin1(pszName);
        // The name is captured by value because the factory runs long after this loop has ended,
        // when a panel is first needed.
        CMainWindow::RegisterSidePanel(strName, [strName](QWidget *pArea, CMainWindow *) {
            return makePanel(pArea, strName);
        });
    }
    installBuildTraits();
    mpWindow = new CMainWindow;
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    mpWindow->move(300, 100);
    // Moving a window under X is asynchronous, so the position is waited for. The later tests
    // compare against exactly this point.
    QTRY_COMPARE(mpWindow->pos(), QPoint(300, 100));
    afterLogin();
}

void TestWindowPanels::cleanupTestCase()
{
    delete mpWindow;
    delete mpDisplay;
}

// The login form gives way to the top bar (the end of the login animation);
// the room unit's own client then slides into the 20 px strip at the right
// edge of the screen. The logo brings it back to where it was.
void TestWindowPanels::afterLogin()
{
    const QPoint cBefore = mpWindow->pos();
    mpWindow->animationFinished();
    // The strip's x is the screen width less the strip: 1920 - 20 = 1900. The height of the window
    // and its y stay as they were.
    QTRY_COMPARE(mpWindow->geometry(), QRect(1900, cBefore.y(), 20, 86));
    QVERIFY(mpWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    QTRY_COMPARE(xGeometry(mpWindow->windowHandle()->winId()), QRect(1900, cBefore.y(), 20, 86));
    mpWindow->mbuttonNUVLogo->click();
    QTRY_COMPARE(mpWindow->geometry(), QRect(cBefore, QSize(569, 86)));
}

void TestWindowPanels::firstPanelOpensWithoutClosing()
{
    HeightWatch oWatch(mpWindow);
    mpWindow->mcpushbtnFeature->click();
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Feature_Window"));
    QVERIFY(panel(QStringLiteral("Feature_Window"))->isVisible());   // shown at once
    QTRY_COMPARE(mpWindow->size(), QSize(569, 600));
    // The window began at 86, so a lower minimum would mean that a closing animation ran first.
    QCOMPARE(oWatch.minimum(), 86);
    QTRY_COMPARE(xGeometry(mpWindow->windowHandle()->winId()), QRect(300, 100, 569, 600));
}

void TestWindowPanels::samePanelButtonClosesAndReopens()
{
    mpWindow->mcpushbtnFeature->click();
    QTRY_COMPARE(mpWindow->size(), QSize(569, 86));
    // Closing the area does not clear the current name.
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Feature_Window"));
    QTRY_COMPARE(xGeometry(mpWindow->windowHandle()->winId()), QRect(300, 100, 569, 86));
    mpWindow->mcpushbtnFeature->click();
    QTRY_COMPARE(mpWindow->size(), QSize(569, 600));
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Feature_Window"));
    QVERIFY(panel(QStringLiteral("Feature_Window"))->isVisible());
}

void TestWindowPanels::switchAtOpenClosesThenOpens()
{
    HeightWatch oWatch(mpWindow);
    mpWindow->mcpushbtnParticipantlist->click();
    // The name changes within the click, while the panel itself is waited for below, since the old
    // one has to close first.
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Participant_Window"));
    QTRY_VERIFY(panel(QStringLiteral("Participant_Window"))->isVisible());
    QVERIFY(!panel(QStringLiteral("Feature_Window"))->isVisible());
    QTRY_COMPARE(mpWindow->size(), QSize(569, 600));
    QCOMPARE(oWatch.minimum(), 86);   // it closed to the bar in between
}

void TestWindowPanels::switchWhileClosedOpensAtOnce()
{
    mpWindow->mcpushbtnParticipantlist->click();
    QTRY_COMPARE(mpWindow->size(), QSize(569, 86));
    // Made only after the area has closed, so the watch starts at 86 and does not count that
    // closing.
    HeightWatch oWatch(mpWindow);
    mpWindow->OnChatClicked(true);
    // Checked without waiting: with the area closed there is nothing to animate away, so the
    // panels are swapped inside the call.
    QVERIFY(panel(QStringLiteral("Chat_Window"))->isVisible());
    QVERIFY(!panel(QStringLiteral("Participant_Window"))->isVisible());
    QTRY_COMPARE(mpWindow->size(), QSize(569, 600));
    QCOMPARE(oWatch.minimum(), 86);
}

void TestWindowPanels::edgeStripOutAndBack()
{
    mpWindow->mbuttonNUVLogo->click();
    QTRY_COMPARE(mpWindow->geometry(), QRect(1900, 100, 20, 86));
    QVERIFY(mpWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    QTRY_COMPARE(xGeometry(mpWindow->windowHandle()->winId()), QRect(1900, 100, 20, 86));
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Chat_Window"));   // cut off, still current

    mpWindow->mbuttonNUVLogo->click();
    // The window comes back as the bar alone, 86 high, although the area was open when it left.
    QTRY_COMPARE(mpWindow->geometry(), QRect(300, 100, 569, 86));
    QVERIFY(!(mpWindow->windowFlags() & Qt::WindowStaysOnTopHint));
    QTRY_COMPARE(xGeometry(mpWindow->windowHandle()->winId()), QRect(300, 100, 569, 86));
}

void TestWindowPanels::switchInStripSwapsWithoutAnimation()
{
    mpWindow->onSlotMinimizeClicked(true);
    QTRY_COMPARE(mpWindow->geometry(), QRect(1900, 100, 20, 86));
    HeightWatch oWatch(mpWindow);
    mpWindow->onSlotFeatureClicked(true);
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Feature_Window"));
    // isVisibleTo asks whether the panel would show if the window did, so the answer rests on the
    // panel's own state and not on the window's.
    QVERIFY(!panel(QStringLiteral("Chat_Window"))->isVisibleTo(mpWindow));
    QVERIFY(panel(QStringLiteral("Feature_Window"))->isVisibleTo(mpWindow));
    // A fixed wait, because a QTRY check would pass at once, before a wrongly started animation
    // had moved anything.
    QTest::qWait(400);
    QCOMPARE(mpWindow->geometry(), QRect(1900, 100, 20, 86));
    QCOMPARE(oWatch.minimum(), 86);
    mpWindow->onSlotNUVLogoClicked(true);
    QTRY_COMPARE(mpWindow->geometry(), QRect(300, 100, 569, 86));
}

void TestWindowPanels::autoHideNotUnderPointer()
{
    QCursor::setPos(mpWindow->mapToGlobal(QPoint(300, 40)));
    // The enter event comes from the X server some time after the pointer is set, so wait for it
    // before asking the window to hide.
    QTRY_VERIFY(mpWindow->testAttribute(Qt::WA_UnderMouse));
    mpWindow->AnimationOnDisplay();
    QTest::qWait(700);
    QCOMPARE(mpWindow->geometry(), QRect(300, 100, 569, 86));

    // This point is outside the window, which covers x 300 to 868 and y 100 to 185. The window
    // then hides, and the logout test needs it left in the strip.
    QCursor::setPos(QPoint(100, 900));
    QTRY_VERIFY(!mpWindow->testAttribute(Qt::WA_UnderMouse));
    mpWindow->AnimationOnDisplay();
    QTRY_COMPARE(mpWindow->geometry(), QRect(1900, 100, 20, 86));
}

void TestWindowPanels::logoutFromStripBackToLoginForm()
{
    QCOMPARE(mpWindow->width(), 20);
    // QPointer turns null when its panel is deleted; a plain pointer would dangle and could not be
    // tested.
    QPointer<QWidget> pFeature = panel(QStringLiteral("Feature_Window"));
    QPointer<QWidget> pChat = panel(QStringLiteral("Chat_Window"));
    QVERIFY(pFeature && pChat);
    HeightWatch oWatch(mpWindow);
    mpWindow->LogOutAnimation();
    QVERIFY(!pFeature && !pChat);   // deleted at once
    QCOMPARE(mpWindow->SidePanelCount(), 0);
    QCOMPARE(mpWindow->CurrentWindow(), QString());
    // Back to x 300 (700 ms), down to 0 px from 600, up to the 400 px form.
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->geometry() == QRect(300, 100, 569, 400), 5000);
    // Some slack, as the animation's steps need not be seen at exactly 0.
    QVERIFY(oWatch.minimum() <= 10);
    QVERIFY(!mpWindow->mwidgetLogin->isHidden());
    QVERIFY(mpWindow->mWidgetAfterLogin->isHidden());
    QTRY_COMPARE(xGeometry(mpWindow->windowHandle()->winId()), QRect(300, 100, 569, 400));
}

void TestWindowPanels::freshPanelsAfterNewLogin()
{
    afterLogin();
    const int nCalls = s_nFactoryCalls;
    mpWindow->mcpushbtnFeature->click();
    // Checked straight after the click: logout deleted the old panel, so the factory has to run
    // once more, and only once.
    QCOMPARE(s_nFactoryCalls, nCalls + 1);
    QTRY_COMPARE(mpWindow->size(), QSize(569, 600));
}

// The "Open" button of the file-transfer notice brings the window back from
// the edge strip at once and opens its panel area.
void TestWindowPanels::transferNoticeBringsWindowBack()
{
    mpWindow->mbuttonNUVLogo->click();
    QTRY_COMPARE(mpWindow->geometry(), QRect(1900, 100, 20, 86));
    mpWindow->ShowAlertWithSingleButton(QStringLiteral("File transfer request is coming. Please accept"),
                                        QStringLiteral("Open"), QStringLiteral("FTransfer"));
    // The notice may be deleted by its own button, so it is held by a QPointer, and the check
    // after the click accepts a deleted or a hidden one.
    QPointer<CNUVAlertWindow> pAlert;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pCandidate = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pCandidate->isVisible())
                pAlert = pCandidate;
    QVERIFY(pAlert);
    QCOMPARE(pAlert->mcpushbtnFirst->text(), QStringLiteral("Open"));
    pAlert->mcpushbtnFirst->click();
    QTRY_VERIFY(!pAlert || !pAlert->isVisible());
    QTRY_COMPARE(mpWindow->geometry(), QRect(300, 100, 569, 600));
    QVERIFY(!(mpWindow->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Feature_Window"));
    QVERIFY(panel(QStringLiteral("Feature_Window"))->isVisible());
    QTRY_COMPARE(xGeometry(mpWindow->windowHandle()->winId()), QRect(300, 100, 569, 600));
}

// A pairing that ends closes the panel area under the pair-control panel,
// which stays current; under another panel it changes nothing.
void TestWindowPanels::pairingEndClosesPairControlArea()
{
    mpWindow->OnPairControlClicked();
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("PairControlWindow"));
    QTRY_VERIFY(panel(QStringLiteral("PairControlWindow"))->isVisible());
    QTRY_COMPARE(mpWindow->size(), QSize(569, 600));
    mpWindow->SetPairingDetails(0);
    QTRY_COMPARE(mpWindow->size(), QSize(569, 86));
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("PairControlWindow"));
    QVERIFY(panel(QStringLiteral("PairControlWindow")));

    mpWindow->mcpushbtnFeature->click();
    QTRY_COMPARE(mpWindow->size(), QSize(569, 600));
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Feature_Window"));
    mpWindow->SetPairingDetails(0);
    // Nothing should happen here, so there is no change to wait for; the pause gives a wrong
    // closing time to show.
    QTest::qWait(400);
    QCOMPARE(mpWindow->size(), QSize(569, 600));
}

void TestWindowPanels::closeQuestionCancelThenYes()
{
    QFile::remove(mpEnv->path(QStringLiteral("killall.log")));
    // Has to exist before the slot is called: the question is asked and answered while the slot
    // runs, and the name is checked as soon as it returns.
    BoxAnswerer oAnswer(QMessageBox::Cancel);
    mpWindow->onSlotCloseBtnClicked(true);
    QCOMPARE(oAnswer.mlstNames, QStringList{QStringLiteral("CloseQuestion")});
    QCOMPARE(oAnswer.mlstTexts.first(),
             QStringLiteral("This will end the current running session. Do you want to reset?"));
    QVERIFY(mpWindow->isVisible());
    QVERIFY(!QFile::exists(mpEnv->path(QStringLiteral("killall.log"))));

    oAnswer.answerWith(QMessageBox::Yes);
    mpWindow->mcpushbtnclose->click();
    // The answerer keeps adding to its list, so the second question makes two entries.
    QCOMPARE(oAnswer.mlstNames, (QStringList{QStringLiteral("CloseQuestion"), QStringLiteral("CloseQuestion")}));
    QVERIFY(!mpWindow->isVisible());
    // The room unit's viewer serves every session and its relay is ended by
    // its own handle: nothing is ended by name.
    QCOMPARE(mpEnv->readFile(QStringLiteral("killall.log")), QByteArray());
}

SHELL_TEST_MAIN(TestWindowPanels)

#include "tst_windowpanels.moc"
