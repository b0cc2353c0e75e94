// The client's float window in both roles, the room unit's client after its
// login, and the top bar while presenting (pause, stop, the network-speed
// notice), on an X server of their own. The speed reports reach the
// participant's engine as real notifications over its local socket.
#include <QtTest>
#include "TestEnv.h"

#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

#include "BoxAnswerer.h"
#include "CFeaturesWindow.h"
#include "CFloatWindow.h"
#include "CGatewayTraits.h"
#include "CLocalNotificationCenter.h"
#include "CMainWindow.h"
#include "CMedia.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CNUVNotification.h"
#include "CNotificationCenter.h"
#include "ClientTestSupport.h"
#include "CScreens.h"
#include "ShellTestMain.h"

class TestSmallWindows : public QObject
{
    Q_OBJECT
public:
    explicit TestSmallWindows(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanup();

    void gatewayQuickLaunch();
    void gatewayClickAndDrag_data();
    void gatewayClickAndDrag();
    void gatewayClickFromEdgeStrip();
    void gatewayStripAfterLoginThenQuickLaunchForward();
    void gatewayLogoutAndLoginKeepOneQuickLaunch();
    void participantStopButton();
    void participantCancelAndYes();
    void logoutClosesCollaborationWindows();
    void floatStopPutsStartButtonBack();

    void pauseRefusedWhileMediaPlays_data();
    void pauseRefusedWhileMediaPlays();
    void stopEndsControlAndRefreshesFeatures();

    void noticeFollowsReportedSpeed();
    void noticeFadesAndHolds();
    void criticalNetworkStopsPresentation();

private:
    CMainWindow *makeWindow(bool bGateway);
    void dragFloat(int nTravel);
    void startPresenting();
    void reportSpeed(const QString &strSpeed);
    // Runs the notice's fade ticks by hand (its own timer is stopped), at
    // most nMax; returns how many ran.
    int tickUntil(const std::function<bool()> &fnDone, int nMax);
    QString answerNextBox(const QString &strButton);
    CFeaturesWindow *openFeatures(const QStringList &lstCodes);

    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
};

static const QRect screenZero() { return Screens::geometry(0); }

// The root's child windows as the X server stacks them, topmost first (the
// order in which xwininfo lists them).
static QList<WId> xStacking()
{
    QProcess oInfo;
    oInfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!TestEnv::waitEnded(oInfo, 60000))
        return {};
    QList<WId> lstIds;
    const QRegularExpression oLine(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
    for (const QString &strLine : QString::fromLocal8Bit(oInfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch oMatch = oLine.match(strLine);
        if (oMatch.hasMatch())
            lstIds << WId(oMatch.captured(1).toULongLong(nullptr, 16));
    }
    return lstIds;
}

static bool xViewable(WId nWindow)
{
    QProcess oInfo;
    oInfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(nWindow)});
    return TestEnv::waitEnded(oInfo, 60000)
        && QString::fromLocal8Bit(oInfo.readAllStandardOutput()).contains(QLatin1String("Map State: IsViewable"));
}

// What a button shows, in one pixel format.
static QImage iconImage(const QAbstractButton *pButton)
{
    return pButton->icon().pixmap(pButton->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Through a pixmap, as the button's icon goes: a pixmap keeps its alpha
// premultiplied, so a half-transparent pixel read back from one can differ by
// one from the file's (resumedisp.png has such pixels).
static QImage picture(const QString &strName)
{
    return QPixmap(strName).toImage().convertToFormat(QImage::Format_ARGB32);
}

void TestSmallWindows::initTestCase()
{
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    mpEnv->writeConfigFile(QStringLiteral("quick.txt"), QByteArray());
    // The presentation server only has to run.
    mpEnv->writeScript(QStringLiteral("bin/present"), "exec sleep 120\n");
    mpEnv->setIniValue(QStringLiteral("programs/NUVPresentationServer"), mpEnv->path(QStringLiteral("bin/present")));
    mpEnv->writeScript(QStringLiteral("bin/killall"), "exit 0\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
}

void TestSmallWindows::cleanup()
{
    closeAllAlerts();
    CMedia::SetPlayState(0);
    if (mpWindow && mpWindow->Master()->mbPresenting)
        mpWindow->Master()->StopDisplay(QString(), true);
    delete mpWindow;
    mpWindow = nullptr;
    QTest::qWait(20);   // windows closed with deleteLater go now
}

CMainWindow *TestSmallWindows::makeWindow(bool bGateway)
{
    if (bGateway)
        CBuildTraits::install(new CGatewayTraits);
    else {
        // As the participant program's own entry sets it up.
        CNotificationCenter::setFactory(&CLocalNotificationCenter::create);
        CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    }
    mpWindow = new CMainWindow;
    mpWindow->show();
    return mpWindow;
}

// Press, move nTravel pixels to the right and release, as the X server
// delivers it (global positions are what the window works with).
void TestSmallWindows::dragFloat(int nTravel)
{
    QWidget *pFloat = mpWindow->mpFloatWindow;
    const QPoint cInside(10, 10);
    const QPoint cStart = pFloat->mapToGlobal(cInside);
    QMouseEvent oPress(QEvent::MouseButtonPress, cInside, cStart, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pFloat, &oPress);
    for (int nStep = 1; nStep <= nTravel; ++nStep) {
        const QPoint cGlobal = cStart + QPoint(nStep, 0);
        QMouseEvent oMove(QEvent::MouseMove, pFloat->mapFromGlobal(cGlobal), cGlobal, Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(pFloat, &oMove);
    }
    const QPoint cEnd = cStart + QPoint(nTravel, 0);
    QMouseEvent oRelease(QEvent::MouseButtonRelease, pFloat->mapFromGlobal(cEnd), cEnd, Qt::LeftButton,
                         Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pFloat, &oRelease);
}

// Presses the named button of the next message box and returns its text.
QString TestSmallWindows::answerNextBox(const QString &strButton)
{
    BoxAnswerer oAnswer(strButton);
    oAnswer.onlyNext();
    dragFloat(0);   // the click; its box runs modally until answered
    return oAnswer.seen();
}

void TestSmallWindows::gatewayQuickLaunch()
{
    makeWindow(true);
    QVERIFY(mpWindow->Master()->mbGateway);
    mpWindow->OpenFloatWindow();
    CFloatWindow *pFloat = mpWindow->mpFloatWindow;
    QVERIFY(pFloat);
    QVERIFY(QTest::qWaitForWindowExposed(pFloat));
    mpWindow->OpenFloatWindow();   // one at a time
    QCOMPARE(mpWindow->mpFloatWindow, pFloat);
    QCOMPARE(pFloat->windowTitle(), QStringLiteral("QUICKLAUNCH"));
    QVERIFY(qAbs(pFloat->windowOpacity() - 0.5) < 0.01);
    // Bottom-left corner, kept 40 high.
    QCOMPARE(pFloat->geometry(), QRect(1, screenZero().height() - 43, 42, 40));
    QVERIFY(!pFloat->mlblText->isVisible());
    QCOMPARE(pFloat->mlabelIcon->geometry(), QRect(0, 0, 40, 40));
    QVERIFY(pFloat->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(pFloat->windowFlags() & Qt::FramelessWindowHint);

    // Without the quick-launch flag file there is none.
    mpWindow->OpenCloseFlotWindow(0);
    QVERIFY(!mpWindow->mpFloatWindow);
    QFile::remove(mpEnv->path(QStringLiteral("config/quick.txt")));
    mpWindow->OpenFloatWindow();
    QVERIFY(!mpWindow->mpFloatWindow);
    mpEnv->writeConfigFile(QStringLiteral("quick.txt"), QByteArray());

    // Closing the client closes it.
    mpWindow->OpenFloatWindow();
    QPointer<CFloatWindow> pSecond = mpWindow->mpFloatWindow;
    QVERIFY(pSecond);
    emit mpWindow->NUVAppClosed();
    QVERIFY(!mpWindow->mpFloatWindow);
    QTRY_VERIFY(!pSecond);
}

void TestSmallWindows::gatewayClickAndDrag_data()
{
    QTest::addColumn<int>("travel");
    QTest::addColumn<bool>("click");
    QTest::newRow("no travel") << 0 << true;
    QTest::newRow("20 pixels is still a click") << 20 << true;
    QTest::newRow("21 pixels is a drag") << 21 << false;
}

void TestSmallWindows::gatewayClickAndDrag()
{
    QFETCH(int, travel);
    QFETCH(bool, click);
    makeWindow(true);
    mpWindow->OpenFloatWindow();
    QVERIFY(mpWindow->mpFloatWindow);
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow->mpFloatWindow));
    mpWindow->hide();
    const QPoint cBefore = mpWindow->mpFloatWindow->pos();
    dragFloat(travel);
    // The window followed the pointer either way.
    QCOMPARE(mpWindow->mpFloatWindow->pos(), cBefore + QPoint(travel, 0));
    if (click)
        QTRY_VERIFY(mpWindow->isVisible());
    else {
        QTest::qWait(200);
        QVERIFY(!mpWindow->isVisible());
    }
}

void TestSmallWindows::gatewayClickFromEdgeStrip()
{
    makeWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    mpWindow->OpenFloatWindow();
    QVERIFY(mpWindow->mpFloatWindow);
    mpWindow->onSlotMinimizeClicked(true);   // slides into the 20-pixel strip
    QTRY_COMPARE_WITH_TIMEOUT(mpWindow->width(), 20, 10000);
    dragFloat(0);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->width() > 20, 10000);
}

// After its login the room unit's own client leaves the 569 x 86 bar for
// the 20 px strip at the right edge; 15 s after its start it brings the
// quick-launch window forward.
void TestSmallWindows::gatewayStripAfterLoginThenQuickLaunchForward()
{
    QElapsedTimer oSinceStart;
    oSinceStart.start();
    makeWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    const int nY = mpWindow->y();
    emit mpWindow->Master()->loggedIn(true);   // the engine's report of a login
    QTRY_VERIFY(mpWindow->mWidgetAfterLogin->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(mpWindow->geometry(), QRect(screenZero().width() - 20, nY, 20, 86), 5000);
    QVERIFY(mpWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(mpWindow->mwidgetLogin->isHidden());

    CFloatWindow *pFloat = mpWindow->mpFloatWindow;   // quick.txt is there
    QVERIFY(pFloat);
    QVERIFY(QTest::qWaitForWindowExposed(pFloat));
    pFloat->hide();
    QTRY_VERIFY(!xViewable(pFloat->winId()));
    mpWindow->raise();
    QTRY_VERIFY_WITH_TIMEOUT(pFloat->isVisible(), 20000);
    // A 15 s timer is a coarse one: it may fire up to 5 % early.
    QVERIFY2(oSinceStart.elapsed() >= 14250, qPrintable(QString::number(oSinceStart.elapsed())));
    QTRY_VERIFY(xViewable(pFloat->winId()));
    QTRY_VERIFY(xStacking().indexOf(pFloat->winId()) >= 0);
    QVERIFY(xStacking().indexOf(pFloat->winId()) < xStacking().indexOf(mpWindow->winId()));
    QCOMPARE(mpWindow->mpFloatWindow, pFloat);
}

// A logout closes the quick-launch window; the next login makes one again,
// so there is one, not two.
void TestSmallWindows::gatewayLogoutAndLoginKeepOneQuickLaunch()
{
    // Float windows of the tests before outlive their main windows.
    QList<QWidget *> lstEarlier;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (qobject_cast<CFloatWindow *>(pWidget))
            lstEarlier << pWidget;
    makeWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    emit mpWindow->Master()->loggedIn(true);
    QPointer<CFloatWindow> pFirst = mpWindow->mpFloatWindow;
    QVERIFY(pFirst);
    QTRY_COMPARE_WITH_TIMEOUT(mpWindow->width(), 20, 5000);

    mpWindow->Master()->SendPresenceAtlogOut(0);
    QTRY_VERIFY(!pFirst);
    QTRY_COMPARE_WITH_TIMEOUT(mpWindow->size(), QSize(569, 400), 5000);
    QVERIFY(mpWindow->mwidgetLogin->isVisible());

    emit mpWindow->Master()->loggedIn(true);
    QVERIFY(mpWindow->mpFloatWindow);
    QTRY_COMPARE_WITH_TIMEOUT(mpWindow->width(), 20, 5000);
    int nShown = 0;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (qobject_cast<CFloatWindow *>(pWidget) && pWidget->isVisible() && !lstEarlier.contains(pWidget))
            ++nShown;
    QCOMPARE(nShown, 1);
}

void TestSmallWindows::participantStopButton()
{
    makeWindow(false);
    QVERIFY(!mpWindow->Master()->mbGateway);
    mpWindow->OpenCloseFlotWindow(7);   // neither open nor close
    QVERIFY(!mpWindow->mpFloatWindow);
    mpWindow->OpenFloatWindow();        // the quick launch is the room unit's
    QVERIFY(!mpWindow->mpFloatWindow);
    mpWindow->OpenCloseFlotWindow(1);
    CFloatWindow *pFloat = mpWindow->mpFloatWindow;
    QVERIFY(pFloat);
    QVERIFY(QTest::qWaitForWindowExposed(pFloat));
    mpWindow->OpenCloseFlotWindow(1);
    QCOMPARE(mpWindow->mpFloatWindow, pFloat);
    QCOMPARE(pFloat->windowTitle(), QStringLiteral("COLLABORATION"));
    QVERIFY(qAbs(pFloat->windowOpacity() - 1.0) < 0.01);
    QCOMPARE(pFloat->geometry(), QRect(screenZero().width() - 125, 25, 120, 100));
    QVERIFY(pFloat->mlblText->isVisible());
    QCOMPARE(pFloat->mlblText->text(), QStringLiteral("Stop Collaboration"));
    QCOMPARE(pFloat->mlblText->geometry(), QRect(5, 70, 110, 20));
    QCOMPARE(pFloat->mlabelIcon->geometry(), QRect(20, 10, 80, 60));
    QVERIFY(pFloat->mlblFrame->styleSheet().contains(QStringLiteral("border-radius: 10px;")));
    mpWindow->OpenCloseFlotWindow(0);
    QVERIFY(!mpWindow->mpFloatWindow);
}

void TestSmallWindows::participantCancelAndYes()
{
    makeWindow(false);
    mpWindow->Master()->mpData->mbMousePad = true;
    mpWindow->OpenCloseFlotWindow(1);
    QPointer<CFloatWindow> pFloat = mpWindow->mpFloatWindow;
    QVERIFY(pFloat);
    QVERIFY(QTest::qWaitForWindowExposed(pFloat));

    QCOMPARE(answerNextBox(QStringLiteral("Cancel")), QStringLiteral("ALERT|Would you like to stop collaboration?"));
    QTest::qWait(50);
    QVERIFY(pFloat);
    QCOMPARE(mpWindow->mpFloatWindow, pFloat.data());
    QVERIFY(mpWindow->Master()->mpData->mbMousePad);

    // A drag asks nothing.
    dragFloat(30);
    QTest::qWait(100);
    QVERIFY(pFloat);

    QCOMPARE(answerNextBox(QStringLiteral("Yes")), QStringLiteral("ALERT|Would you like to stop collaboration?"));
    QVERIFY(!mpWindow->mpFloatWindow);
    QTRY_VERIFY(!pFloat);
}

// Logging out while collaborating and presenting on a slow network takes
// both the float window and the speed notice away.
void TestSmallWindows::logoutClosesCollaborationWindows()
{
    startPresenting();
    mpWindow->Master()->mpData->mbMousePad = true;
    mpWindow->OpenCloseFlotWindow(1);
    QPointer<CFloatWindow> pFloat = mpWindow->mpFloatWindow;
    reportSpeed(QStringLiteral("8"));
    QPointer<QToolButton> pNotice = mpWindow->mtbNetworkIssue;
    QVERIFY(pFloat && pNotice);
    mpWindow->Master()->SendPresenceAtlogOut(0);
    QVERIFY(!mpWindow->Master()->mbPresenting);
    QVERIFY(!mpWindow->mpFloatWindow);
    QVERIFY(!mpWindow->mtbNetworkIssue);
    QTRY_VERIFY(!pFloat && !pNotice);
}

CFeaturesWindow *TestSmallWindows::openFeatures(const QStringList &lstCodes)
{
    CNUVMaster::slstFeatures = lstCodes;
    mpWindow->mcpushbtnFeature->click();
    CFeaturesWindow *pFeatures = qobject_cast<CFeaturesWindow *>(mpWindow->SidePanel(QStringLiteral("Feature_Window")));
    if (pFeatures && !QTest::qWaitFor([&] { return pFeatures->isVisible() && mpWindow->height() == 600; }))
        return nullptr;
    return pFeatures;
}

// Stopping the collaboration from the float window turns the feature
// panel's button back into a working "Start Collaboration" button.
void TestSmallWindows::floatStopPutsStartButtonBack()
{
    makeWindow(false);
    mpWindow->Master()->loginSuccess(true);
    QTRY_VERIFY(windowAtRest(mpWindow, QSize(569, 86)));
    CFeaturesWindow *pFeatures = openFeatures({QStringLiteral("B5")});
    QVERIFY(pFeatures);
    QToolButton *pButton = pFeatures->button(QStringLiteral("STARTCOLLAB"));
    QVERIFY(pButton);
    pButton->click();
    QCOMPARE(pFeatures->button(QStringLiteral("STOPCOLLAB")), pButton);
    QVERIFY(mpWindow->mpFloatWindow);
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow->mpFloatWindow));
    mpWindow->Master()->mpData->mbMousePad = true;

    QCOMPARE(answerNextBox(QStringLiteral("Yes")), QStringLiteral("ALERT|Would you like to stop collaboration?"));
    QVERIFY(!mpWindow->mpFloatWindow);
    QCOMPARE(pFeatures->button(QStringLiteral("STARTCOLLAB")), pButton);
    QVERIFY(!pFeatures->button(QStringLiteral("STOPCOLLAB")));
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STARTCOLLAB"));
    QCOMPARE(pButton->text(), QStringLiteral("Start Collaboration"));
    QCOMPARE(iconImage(pButton), picture(QStringLiteral(":/l/startcollaboration.png")));
    QVERIFY(!mpWindow->Master()->mpData->mbMousePad);
}

// ------------------------------------------------------------ top bar while presenting

void TestSmallWindows::pauseRefusedWhileMediaPlays_data()
{
    QTest::addColumn<int>("playState");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("refused");
    QTest::newRow("media plays on screen 1") << 1 << 1 << true;
    QTest::newRow("media paused on screen 1") << 2 << 1 << true;
    QTest::newRow("media plays on screen 2") << 1 << 2 << false;
    QTest::newRow("no media, screen 1") << 0 << 1 << false;
}

// While the media panel's media is on the room display's first screen the
// pause button only says how to pause it, and nothing changes.
void TestSmallWindows::pauseRefusedWhileMediaPlays()
{
    QFETCH(int, playState);
    QFETCH(int, screen);
    QFETCH(bool, refused);
    startPresenting();
    CMedia::SetPlayState(playState);
    mpWindow->Master()->mpData->mnScreenNumber = screen;
    mpWindow->mbtnpause->setEnabled(true);
    QTest::mouseClick(mpWindow->mbtnpause, Qt::LeftButton);
    const QString strRefusal = QStringLiteral("Please use media player button to pause media");
    if (refused) {
        QCOMPARE(mpWindow->mbtnpause->accessibleName(), QStringLiteral("pause"));
        QCOMPARE(iconImage(mpWindow->mbtnpause), picture(QStringLiteral(":/l/pausedisp.png")));
        QVERIFY(openAlertTexts().contains(strRefusal));
    } else {
        QCOMPARE(mpWindow->mbtnpause->accessibleName(), QStringLiteral("resume"));
        QCOMPARE(iconImage(mpWindow->mbtnpause), picture(QStringLiteral(":/l/resumedisp.png")));
        QVERIFY(!openAlertTexts().contains(strRefusal));
    }
    QVERIFY(mpWindow->Master()->mbPresenting);
}

// A stop while this desktop is being controlled ends the control, and the
// feature panel's control button shows it.
void TestSmallWindows::stopEndsControlAndRefreshesFeatures()
{
    startPresenting();
    CFeaturesWindow *pFeatures = openFeatures({QStringLiteral("B10")});
    QVERIFY(pFeatures);
    QToolButton *pControl = pFeatures->button(QStringLiteral("DISPLAYCONTROL"));
    QVERIFY(pControl);
    CNUVData *pData = mpWindow->Master()->mpData.data();
    pData->mbControlled = true;
    pFeatures->SetFeatButtonState();
    QCOMPARE(iconImage(pControl), picture(QStringLiteral(":/l/displaycontroldisable.png")));

    mpWindow->mcpushbtnDisplay->setEnabled(true);
    QTest::mouseClick(mpWindow->mcpushbtnDisplay, Qt::LeftButton);
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-OFF"));
    QVERIFY(!mpWindow->Master()->mbPresenting);
    QVERIFY(!pData->mbControlled);
    QCOMPARE(iconImage(pControl), picture(QStringLiteral(":/l/displaycontrol.png")));
    QCOMPARE(iconImage(mpWindow->mcpushbtnDisplay), picture(QStringLiteral(":/l/PRESENT-OFF")));
}

// ------------------------------------------------------------ network-speed notice

void TestSmallWindows::startPresenting()
{
    makeWindow(false);
    CNUVMaster *pMaster = mpWindow->Master();
    pMaster->loginSuccess(true);
    QTRY_VERIFY(mpWindow->mWidgetAfterLogin->isVisible());
    if (!pMaster->mpNotification)
        pMaster->CreateNotificationBridge();
    QVERIFY(pMaster->mpNotification);
    mpWindow->SetUnitAddress(QStringLiteral("127.0.0.1"));
    mpWindow->mnPlsPurpose = 0;
    mpWindow->onSlotPlsRecived(0);   // the display program is free
    QVERIFY(pMaster->mbPresenting);
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-ON"));
}

void TestSmallWindows::reportSpeed(const QString &strSpeed)
{
    auto *pCenter = qobject_cast<CLocalNotificationCenter *>(mpWindow->Master()->mpNotification->Center());
    QVERIFY(pCenter);
    QVariantMap mapInfo{{QStringLiteral("CommandSymbol"), QStringLiteral("-ksbNetworkSpeed")},
                        {QStringLiteral("NewValue"), strSpeed}};
    QLocalSocket oSocket;
    oSocket.connectToServer(pCenter->ListenPath());
    QVERIFY(oSocket.waitForConnected(5000));
    oSocket.write(CLocalNotificationCenter::EncodeLine(QStringLiteral("ReverseNotification"),
                                                       QStringLiteral("-ksbNetworkSpeed"), mapInfo));
    QVERIFY(oSocket.waitForBytesWritten(5000));
    oSocket.disconnectFromServer();
    QTRY_COMPARE(double(mpWindow->Master()->mfCurrentSpeed), strSpeed.toDouble());
}

int TestSmallWindows::tickUntil(const std::function<bool()> &fnDone, int nMax)
{
    mpWindow->mtmrBandwidth.stop();
    int nTicks = 0;
    while (!fnDone() && nTicks < nMax) {
        mpWindow->SlotSetBandwidthOpacity();
        ++nTicks;
    }
    return nTicks;
}

void TestSmallWindows::noticeFollowsReportedSpeed()
{
    startPresenting();
    reportSpeed(QStringLiteral("35"));   // fast enough: no notice
    QVERIFY(!mpWindow->mtbNetworkIssue);

    reportSpeed(QStringLiteral("12.5"));
    QToolButton *pNotice = mpWindow->mtbNetworkIssue;
    QVERIFY(pNotice);
    QVERIFY(QTest::qWaitForWindowExposed(pNotice));
    QCOMPARE(pNotice->text(), QStringLiteral("12.5 mbps"));
    QCOMPARE(pNotice->accessibleName(), QStringLiteral("Critical"));
    QCOMPARE(pNotice->windowTitle(), QStringLiteral("NetworkIssue"));
    QCOMPARE(pNotice->iconSize(), QSize(50, 50));
    QCOMPARE(pNotice->geometry(), QRect(screenZero().width() - 100, 25, 80, 80));
    QVERIFY(pNotice->windowOpacity() < 0.2);
    QVERIFY(mpWindow->mtmrBandwidth.isActive());

    // Same state: nothing is updated, not even the speed.
    reportSpeed(QStringLiteral("11"));
    QCOMPARE(pNotice->text(), QStringLiteral("12.5 mbps"));
    reportSpeed(QStringLiteral("25.25"));
    QCOMPARE(mpWindow->mtbNetworkIssue, pNotice);
    QCOMPARE(pNotice->accessibleName(), QStringLiteral("Slow"));
    QCOMPARE(pNotice->text(), QStringLiteral("25.25 mbps"));
    reportSpeed(QStringLiteral("3"));
    QCOMPARE(pNotice->accessibleName(), QStringLiteral("Critical"));
    QCOMPARE(pNotice->text(), QStringLiteral("3 mbps"));

    // Stopping the presentation closes it.
    QPointer<QToolButton> pWatch = pNotice;
    mpWindow->OnSlotDisplayClicked(true);
    QVERIFY(!mpWindow->Master()->mbPresenting);
    QVERIFY(!mpWindow->mtbNetworkIssue);
    QTRY_VERIFY(!pWatch);
}

void TestSmallWindows::noticeFadesAndHolds()
{
    startPresenting();
    reportSpeed(QStringLiteral("20"));   // exactly the threshold: "Slow", held
    QToolButton *pNotice = mpWindow->mtbNetworkIssue;
    QVERIFY(pNotice);
    QCOMPARE(pNotice->accessibleName(), QStringLiteral("Slow"));
    const int nFadeIn = tickUntil([this] { return mpWindow->mnOpacityPhase == 1; }, 20);
    QVERIFY2(nFadeIn >= 9 && nFadeIn <= 10, qPrintable(QString::number(nFadeIn)));
    QCOMPARE(pNotice->windowOpacity(), 1.0);
    tickUntil([] { return false; }, 10);
    QCOMPARE(pNotice->windowOpacity(), 1.0);
    QCOMPARE(mpWindow->mnCriticalCounter, 0);   // "Slow" is not counted

    // Faster again: it fades out and goes.
    reportSpeed(QStringLiteral("31"));
    QPointer<QToolButton> pWatch = pNotice;
    const int nFadeOut = tickUntil([this] { return !mpWindow->mtbNetworkIssue; }, 20);
    QVERIFY2(nFadeOut >= 10 && nFadeOut <= 11, qPrintable(QString::number(nFadeOut)));
    QCOMPARE(mpWindow->mnOpacityPhase, 0);
    QVERIFY(!mpWindow->mtmrBandwidth.isActive());
    QTRY_VERIFY(!pWatch);
    // The next slow report makes a new one.
    reportSpeed(QStringLiteral("22"));
    QVERIFY(mpWindow->mtbNetworkIssue);
    QVERIFY(mpWindow->mtbNetworkIssue != pNotice || !pWatch);
}

void TestSmallWindows::criticalNetworkStopsPresentation()
{
    startPresenting();
    reportSpeed(QStringLiteral("5"));
    QVERIFY(mpWindow->mtbNetworkIssue);
    tickUntil([this] { return mpWindow->mnOpacityPhase == 1; }, 20);
    tickUntil([] { return false; }, 30);
    QCOMPARE(mpWindow->mnCriticalCounter, 30);
    // A while above the threshold takes one off per fading tick.
    reportSpeed(QStringLiteral("25"));
    tickUntil([] { return false; }, 4);
    QCOMPARE(mpWindow->mnCriticalCounter, 26);
    QVERIFY(mpWindow->mtbNetworkIssue);
    QCOMPARE(mpWindow->mtbNetworkIssue->accessibleName(), QStringLiteral("Slow"));
    reportSpeed(QStringLiteral("4"));   // back to "Critical", held again
    QCOMPARE(mpWindow->mtbNetworkIssue->accessibleName(), QStringLiteral("Critical"));
    tickUntil([] { return false; }, 33);
    QCOMPARE(mpWindow->mnCriticalCounter, 59);
    QVERIFY(mpWindow->Master()->mbPresenting);
    QVERIFY(openAlertTexts().isEmpty());

    mpWindow->SlotSetBandwidthOpacity();   // the 60th
    QVERIFY(!mpWindow->Master()->mbPresenting);
    QCOMPARE(mpWindow->mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-OFF"));
    QVERIFY(!mpWindow->mtbNetworkIssue);
    QCOMPARE(mpWindow->mnCriticalCounter, 0);
    QVERIFY(!mpWindow->mtmrBandwidth.isActive());
    QTRY_COMPARE(openAlertTexts(), QStringList{CMainWindow::ForcedStopText()});
    QCOMPARE(CMainWindow::ForcedStopText(),
             QStringLiteral("Your laptop network performing too slow, closing your display please verify the "
                            "network driver from network card provider website."));
}

SHELL_TEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
