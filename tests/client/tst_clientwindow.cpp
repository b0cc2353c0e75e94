// The main window as a person sees it, on an X server of its own: the form's
// widgets, the login form in both brands against stored reference pictures,
// the alert window, dragging and the translation.
#include <QtTest>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>

#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVMaster.h"
#include "ClientTestSupport.h"
#include "CScreens.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

// Checks the main window and its alerts by building real widgets on a private X server, driving
// them with synthetic input and comparing state, positions and pixels. Which brand and language a
// window gets comes from the traits object installed last, so a test installs a LanguageTraits
// first, builds its window afterwards and puts English Tessalo back at its end. The traits, the
// environment variables and the open alerts are shared by the whole process, so one test can
// disturb the next. Alerts are therefore closed after each test, and USER is restored by the test
// that removes it.
class LanguageTraits : public TestParticipantTraits
{
public:
    LanguageTraits(const QString &strBrand, const QString &strCode)
        : TestParticipantTraits(strBrand, TestEnv::binDir()), mstrCode(strCode) {}
    QString languageCode(const QString &) const override { return mstrCode; }
    QString mstrCode;
};

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class TestClientWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void formWidgets_data();
    void formWidgets();
    void liveWindowState();
    void emptyNickAsksForOne();
    void loginFormPicture_data();
    void loginFormPicture();
    void alertVariants();
    void timedAlertSlidesAndCloses();
    void appClosedClosesAlerts();
    void dragStaysInBounds();
    void translationSwitch();

private:
    // Owned here: made in initTestCase, deleted in cleanupTestCase.
    TestEnv *mpEnv = nullptr;
};

void TestClientWindow::initTestCase()
{
    mpEnv = new TestEnv;
    // HOME points into the scratch folder and USER has a fixed value, so the account running the
    // test does not matter. Later tests expect exactly "deskuser" as the nick, so the two must
    // change together.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    qputenv("USER", "deskuser");
    CBuildTraits::install(new LanguageTraits(QStringLiteral("Tessalo"), QStringLiteral("en")));
}

void TestClientWindow::cleanupTestCase()
{
    delete mpEnv; // and with it the scratch folder
    mpEnv = nullptr;
}

// Qt Test calls this after every test function and every data row, also when a check has failed. A
// leftover alert would spoil the tests that search the top-level windows or count the open alerts.
void TestClientWindow::cleanup()
{
    closeAllAlerts();
}

void TestClientWindow::formWidgets_data()
{
    // The order of the columns must match the order in which the values are streamed into each row
    // below, and the types must match what formWidgets fetches.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    struct Row { const char *name, *cls, *parent; int x, y, w, h; };
    // Positions are relative to the named parent, not to the window. For example,
    // mcLineEditUserName at 140, 10 sits in mcWidgetAdvanceFeature at 10, 260, which makes it 150,
    // 270 in mwidgetLogin.
    static const Row s_aRows[] = {
        {"mwidgetLogin", "QWidget", "centralWidget", 80, 1, 400, 400},
        {"mclabelloginBackgroung", "QLabel", "mwidgetLogin", 0, 0, 400, 400},
        {"mcpushbtnLoginClose", "QPushButton", "mwidgetLogin", 377, 5, 15, 15},
        {"mcLineEditNickName", "QLineEdit", "mwidgetLogin", 150, 150, 191, 21},
        {"mcLableLocation", "QLabel", "mwidgetLogin", 30, 110, 101, 21},
        {"mclabelNickname", "QLabel", "mwidgetLogin", 30, 150, 101, 16},
        {"mcBtnAdvance", "QCheckBox", "mwidgetLogin", 30, 230, 101, 20},
        {"mcWidgetAdvanceFeature", "QWidget", "mwidgetLogin", 10, 260, 371, 80},
        {"mcLabelUserName", "QLabel", "mcWidgetAdvanceFeature", 20, 10, 101, 16},
        {"mcLabelPassword", "QLabel", "mcWidgetAdvanceFeature", 20, 40, 101, 16},
        {"mcLineEditUserName", "QLineEdit", "mcWidgetAdvanceFeature", 140, 10, 191, 21},
        {"mcLineEditPassword", "QLineEdit", "mcWidgetAdvanceFeature", 140, 40, 191, 21},
        {"mclabelPassAvail", "QLabel", "mcWidgetAdvanceFeature", 340, 40, 22, 20},
        {"mcpushBtnLogin", "QPushButton", "mwidgetLogin", 260, 230, 81, 21},
        {"mcLineEditRoomCode", "QLineEdit", "mwidgetLogin", 150, 190, 191, 21},
        {"mclabelRoomCode", "QLabel", "mwidgetLogin", 30, 190, 101, 16},
        {"mcCmbboxLocation", "QComboBox", "mwidgetLogin", 147, 110, 197, 26},
        {"mclabelLocAvail", "QLabel", "mwidgetLogin", 350, 110, 22, 20},
        {"mclabelRCAvail", "QLabel", "mwidgetLogin", 350, 190, 22, 20},
        {"mclabelNNAvail", "QLabel", "mwidgetLogin", 350, 150, 22, 20},
        {"mbtnTeslSetting", "QToolButton", "mwidgetLogin", 10, 340, 71, 51},
        {"mlblgif", "QLabel", "mwidgetLogin", 350, 230, 20, 20},
        {"mlblmsg", "QLabel", "mwidgetLogin", 71, 300, 290, 20},
        {"mlabelVersion", "QLabel", "mwidgetLogin", 235, 350, 150, 15},
        {"mlabelPowerd", "QLabel", "mwidgetLogin", 194, 370, 191, 20},
        {"mWidgetAfterLogin", "QWidget", "centralWidget", 0, 0, 569, 600},
        {"mcWidgetTopBar", "QWidget", "mWidgetAfterLogin", 22, 0, 545, 86},
        {"mcLabelImageTopBar", "QLabel", "mcWidgetTopBar", 0, 0, 545, 86},
        {"mcpushbtnFeature", "QToolButton", "mcWidgetTopBar", 50, 0, 80, 80},
        {"mcpushbtnDisplay", "QToolButton", "mcWidgetTopBar", 225, 0, 90, 80},
        {"mcpushbtnParticipantlist", "QToolButton", "mcWidgetTopBar", 410, 0, 80, 80},
        {"mcpushbtnclose", "QPushButton", "mcWidgetTopBar", 526, 3, 15, 15},
        {"mcpushbtnhelp", "QPushButton", "mcWidgetTopBar", 526, 35, 15, 15},
        {"mcpushbtnminimize", "QPushButton", "mcWidgetTopBar", 526, 65, 15, 15},
        {"mbtnpause", "QPushButton", "mcWidgetTopBar", 195, 30, 27, 23},
        {"mbtnPushFull", "QPushButton", "mcWidgetTopBar", 320, 30, 27, 23},
        {"mbuttonNUVLogo", "QPushButton", "mWidgetAfterLogin", 0, 0, 22, 86},
        {"mcWidgetMainWhite", "QWidget", "mWidgetAfterLogin", 22, 87, 544, 510},
        {"mFrameBorder", "QFrame", "mWidgetAfterLogin", 21, 86, 546, 512},
    };
    // The widget's name is also the row's tag, so a failure names the widget, and a single one can
    // be run by its tag.
    for (const Row &r : s_aRows)
        QTest::newRow(r.name) << r.name << r.cls << r.parent << QRect(r.x, r.y, r.w, r.h);
}

// The form as built, on a plain window: class, parent and geometry of every widget.
void TestClientWindow::formWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    // Only the generated form is built here, without CMainWindow's own code. What that code
    // changes at run time is checked in liveWindowState.
    QMainWindow oWindow;
    Ui_CMainWindow oForm;
    oForm.setupUi(&oWindow);
    QCOMPARE(oWindow.objectName(), QStringLiteral("CMainWindow"));
    QCOMPARE(oWindow.size(), QSize(569, 600));
    QVERIFY(oWindow.acceptDrops());
    QWidget *pWidget = oWindow.findChild<QWidget *>(name);
    QVERIFY(pWidget);
    // className gives the most derived class, so replacing a plain Qt widget by a subclass of it
    // fails here too.
    QCOMPARE(QString::fromLatin1(pWidget->metaObject()->className()), cls);
    QCOMPARE(pWidget->parentWidget()->objectName(), parent);
    QCOMPARE(pWidget->geometry(), geometry);
}

void TestClientWindow::liveWindowState()
{
    CMainWindow oWindow;
    oWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oWindow));
    // Creation order of the after-login page and its stacking.
    const QObjectList lstAfter = oWindow.mWidgetAfterLogin->children();
    QStringList lstNames;
    // children() may also hold objects that are not widgets, such as layouts, so these are
    // filtered out. Among sibling widgets a later one is drawn above an earlier one.
    for (QObject *pChild : lstAfter)
        if (pChild->isWidgetType())
            lstNames << pChild->objectName();
    QCOMPARE(lstNames, QStringList() << "mFrameBorder" << "mcWidgetTopBar" << "mbuttonNUVLogo" << "mcWidgetMainWhite");
    QCOMPARE(oWindow.mcpushbtnDisplay->accessibleName(), QStringLiteral("PRESENT-OFF"));
    QCOMPARE(oWindow.mbtnpause->accessibleName(), QStringLiteral("pause"));
    QCOMPARE(oWindow.mcWidgetMainWhite->maximumSize(), QSize(547, 514));
    QVERIFY(!oWindow.mWidgetAfterLogin->isVisible());
    QVERIFY(oWindow.mwidgetLogin->isVisible());
    // The form gives this panel 10, 260, 371 x 80; the live window has it folded to height 0 and
    // slightly moved.
    QCOMPARE(oWindow.mcWidgetAdvanceFeature->geometry(), QRect(10, 250, 361, 0));
    QCOMPARE(oWindow.mlabelVersion->text(), QStringLiteral("V-1.6.0215.332"));
    QCOMPARE(oWindow.mlabelVersion->geometry(), QRect(194, 370, 191, 20));   // takes the maker's line
    QVERIFY(!oWindow.mlabelPowerd->isVisible());
    QVERIFY(!oWindow.mbtnTeslSetting->isVisible());
    QVERIFY(!oWindow.mcBtnAdvance->isVisible());
    QVERIFY(!oWindow.mcLineEditRoomCode->isVisible());
    QCOMPARE(oWindow.mcLineEditRoomCode->maxLength(), 4);
    QCOMPARE(oWindow.mcLineEditNickName->maxLength(), 25);
    QCOMPARE(oWindow.windowTitle(), QStringLiteral("Tessalo"));
    QVERIFY(oWindow.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(oWindow.windowFlags() & Qt::WindowStaysOnTopHint));
    const QRect cDesktop = Screens::desktop();
    // Integer division: a desktop of 1280 x 800 would put the window at 320, 100.
    QCOMPARE(oWindow.pos(), QPoint(cDesktop.width() / 4, cDesktop.height() / 8));
    // Typed text is converted as it is typed; five code characters keep four.
    QTest::keyClicks(oWindow.mcLineEditRoomCode, QStringLiteral("ab1cd"));
    QCOMPARE(oWindow.mcLineEditRoomCode->text(), QStringLiteral("AB1C"));
    // Cleared first, so that the comparison sees only what is typed next.
    oWindow.mcLineEditNickName->clear();
    QTest::keyClicks(oWindow.mcLineEditNickName, QStringLiteral("MiXed"));
    QCOMPARE(oWindow.mcLineEditNickName->text(), QStringLiteral("mixed"));
    // An unknown room brings the desktop user's name.
    oWindow.mcCmbboxLocation->setEditText(QStringLiteral("Some Room"));
    // This is the USER value from initTestCase; it replaces the "mixed" typed just before.
    QCOMPARE(oWindow.mcLineEditNickName->text(), QStringLiteral("deskuser"));
}

// Typing the room hides the nick row (it takes the desktop user's name); with
// no desktop user name the login asks for a nick: the mark and the field it
// marks are shown, and the field takes what is typed.
void TestClientWindow::emptyNickAsksForOne()
{
    // Removed before the window is built, so no desktop user name is there to be found at any
    // point of the test.
    qunsetenv("USER");
    // A failed QVERIFY or QCOMPARE returns from the function at once. The guard puts USER back on
    // that path as well, which a plain line at the end would not.
    const auto restoreUser = qScopeGuard([] { qputenv("USER", "deskuser"); });
    CMainWindow oWindow;
    oWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oWindow));
    // Keys go to the combo box's inner line edit, as from a person typing, instead of setting the
    // text in one go.
    QTest::keyClicks(oWindow.mcCmbboxLocation->lineEdit(), QStringLiteral("127.0.0.1"));
    QVERIFY(!oWindow.mcLineEditNickName->isVisible());
    QVERIFY(oWindow.mcLineEditNickName->text().isEmpty());

    QTest::mouseClick(oWindow.mcpushBtnLogin, Qt::LeftButton);
    QVERIFY(oWindow.mclabelNNAvail->isVisible());
    QVERIFY(oWindow.mcLineEditNickName->isVisible());
    QVERIFY(oWindow.mclabelNickname->isVisible());
    QVERIFY(oWindow.mcLineEditNickName->isEnabled());
    QCOMPARE(oWindow.mcpushBtnLogin->text(), QStringLiteral("Login"));   // no login started
    // QCOMPARE needs the same type on both sides, hence the cast. The window's focusWidget() is
    // asked because it names the focus child even while the window is not the active one.
    QCOMPARE(oWindow.focusWidget(), static_cast<QWidget *>(oWindow.mcLineEditNickName));
    QTest::keyClicks(oWindow.mcLineEditNickName, QStringLiteral("Alice"));
    QCOMPARE(oWindow.mcLineEditNickName->text(), QStringLiteral("alice"));
}

void TestClientWindow::loginFormPicture_data()
{
    QTest::addColumn<QString>("brand");
    QTest::newRow("Tessalo") << "Tessalo";
    QTest::newRow("Oro") << "Oro";
}

// The login form drawn on the X server, against a reference picture of our
// own: a layout or style change moves many pixels, antialiasing only a few.
void TestClientWindow::loginFormPicture()
{
    QFETCH(QString, brand);
    // Must come before the window is built, as the brand is taken from the installed traits.
    CBuildTraits::install(new LanguageTraits(brand, QStringLiteral("en")));
    QImage oShot;
    {
        // The inner block destroys the window before the traits are exchanged again below.
        CMainWindow oWindow;
        oWindow.mcCmbboxLocation->setEditText(QStringLiteral("Board Room"));
        oWindow.mcLineEditNickName->setText(QStringLiteral("alice"));
        oWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&oWindow));
        // At rest: no animation running, and two grabs a moment apart alike.
        QImage oLast;
        // QTRY_VERIFY evaluates the whole expression again on each try. While the window is still
        // moving, the && skips the grab. The first grab is compared with a null image and so
        // cannot match; at least two grabs are needed, and the last one is kept as the shot.
        QTRY_VERIFY(windowAtRest(&oWindow, oWindow.size()) && [&]() {
            // The area takes in the whole login panel, which ends at y 401. Both this picture and
            // the reference are brought to RGB32, so that pixels are compared in one format.
            const QImage oNow = oWindow.grab(QRect(0, 0, 569, 420)).toImage().convertToFormat(QImage::Format_RGB32);
            const bool bSame = oNow == oLast;
            oLast = oNow;
            return bSame;
        }());
        oShot = oLast;
    }
    CBuildTraits::install(new LanguageTraits(QStringLiteral("Tessalo"), QStringLiteral("en")));
    const QString strReference = TestEnv::sourceDir() + QStringLiteral("/tests/client/reference/login_")
        + brand + QStringLiteral(".png");
    // With this variable set, the shot is first written over the stored reference and then
    // compared with itself. Such a run renews the picture and proves nothing about the layout.
    if (qEnvironmentVariableIsSet("TESSALO_UPDATE_REFERENCE"))
        QVERIFY(oShot.save(strReference));
    oShot.save(mpEnv->path(QStringLiteral("login_") + brand + QStringLiteral(".png")));
    QImage oReference(strReference);
    QVERIFY2(!oReference.isNull(), qPrintable(strReference));
    oReference = oReference.convertToFormat(QImage::Format_RGB32);
    // The loop below reads both pictures at the same coordinates, so equal sizes must be certain
    // first.
    QCOMPARE(oShot.size(), oReference.size());
    int nDiffering = 0;
    for (int y = 0; y < oShot.height(); ++y)
        for (int x = 0; x < oShot.width(); ++x) {
            const QRgb a = oShot.pixel(x, y), b = oReference.pixel(x, y);
            // One channel more than 40 apart is enough: 200 against 241 counts, 200 against 240
            // does not.
            if (qAbs(qRed(a) - qRed(b)) > 40 || qAbs(qGreen(a) - qGreen(b)) > 40 || qAbs(qBlue(a) - qBlue(b)) > 40)
                ++nDiffering;
        }
    // For 569 x 420 this is 238980 / 200, so 1194 pixels may differ.
    const int nAllowed = oShot.width() * oShot.height() / 200;   // 0.5 %
    QVERIFY2(nDiffering <= nAllowed, qPrintable(QStringLiteral("%1 pixels differ").arg(nDiffering)));
    // The brand's login button colour: blue for Tessalo, red for Oro.
    const QColor cButton = oShot.pixelColor(80 + 265, 1 + 240);
    if (brand == QLatin1String("Oro"))
        QVERIFY2(cButton.red() > cButton.blue() + 60, qPrintable(cButton.name()));
    else
        QVERIFY2(cButton.blue() > cButton.red() + 60, qPrintable(cButton.name()));
}

void TestClientWindow::alertVariants()
{
    CMainWindow oWindow;
    // QPointer becomes null when the alert is deleted, so the end of this test can see it go
    // without touching freed memory.
    QPointer<CNUVAlertWindow> pTimed = new CNUVAlertWindow(&oWindow, QStringLiteral("Open"), QStringLiteral("msg"), true, 3);
    pTimed->show();
    QVERIFY(pTimed->mcpushbtnFirst->isVisible());
    QCOMPARE(pTimed->mcpushbtnFirst->text(), QStringLiteral("Open"));
    QVERIFY(!pTimed->mcpushbtnSecond->isVisible());
    QVERIFY(pTimed->mpushBtnClsAlrtView->isVisible());
    QCOMPARE(pTimed->windowTitle(), QStringLiteral("ALERT"));
    QCOMPARE(pTimed->mcpushbtnFirst->styleSheet(),
             QStringLiteral("QPushButton{background-color:rgb(27,127,197);color: rgb(255, 255, 255);}"));
    QPointer<CNUVAlertWindow> pSliding = new CNUVAlertWindow(&oWindow, QStringLiteral("Yes"), QStringLiteral("No"),
                                                             QStringLiteral("q"), true, true, true);
    // No show() comes before this check. A child is visible only when its window is, so this
    // constructor shows the prompt itself, unlike the timed alert above.
    QVERIFY(pSliding->mcpushbtnFirst->isVisible() && pSliding->mcpushbtnSecond->isVisible());
    QVERIFY(pSliding->mpushBtnClsAlrtView->isVisible());
    // The prompt's close button is the creator's to connect.
    QTest::mouseClick(pSliding->mpushBtnClsAlrtView, Qt::LeftButton);
    // Gives the event loop time to carry out a close or a delayed delete, so that the next check
    // would notice one.
    QTest::qWait(50);
    QVERIFY(pSliding && pSliding->isVisible());
    QPointer<CNUVAlertWindow> pCentred = new CNUVAlertWindow(&oWindow, QStringLiteral("Accept"), QStringLiteral("Reject"),
                                                             QStringLiteral("c"), true, true);
    QVERIFY(!pCentred->mpushBtnClsAlrtView->isVisible());
    const QRect cScreen = Screens::geometry(0);
    // The prompt is 289 x 189. On a screen of 1280 x 800 the integer division gives 495, 305.
    QCOMPARE(pCentred->pos(), QPoint((cScreen.width() - 289) / 2, (cScreen.height() - 189) / 2));
    QPointer<CNUVAlertWindow> pBare = new CNUVAlertWindow(&oWindow, QString(), QStringLiteral("m"), false, 3);
    pBare->show();
    QVERIFY(!pBare->mcpushbtnFirst->isVisible() && !pBare->mcpushbtnSecond->isVisible());
    // The timed alert's close button closes and deletes it.
    QTest::mouseClick(pTimed->mpushBtnClsAlrtView, Qt::LeftButton);
    // Polled, because the deletion need not have happened by the time the click returns.
    QTRY_VERIFY(pTimed.isNull());
}

void TestClientWindow::timedAlertSlidesAndCloses()
{
    CMainWindow oWindow;
    // Parks the pointer in the top left corner, away from the alert, which appears near the right
    // edge.
    QCursor::setPos(0, 0);
    oWindow.ShowErrorWindow(QStringLiteral("Network timed out."), 1);
    CNUVAlertWindow *pFound = nullptr;
    // The alert is looked up among the top-level widgets. The last match would win, so this relies
    // on cleanup having closed the alerts of earlier tests.
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (auto *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            pFound = pAlert;
    QVERIFY(pFound);
    QPointer<CNUVAlertWindow> pAlert = pFound;
    QCOMPARE(pAlert->mcTextToSet->toPlainText(), QStringLiteral("Network timed out."));
    // Slides in: six steps of a fifth of its height.
    QTRY_VERIFY_WITH_TIMEOUT(pAlert->geometry().top() <= pAlert->startY() - pAlert->height(), 2000);
    QCOMPARE(pAlert->geometry().top(), pAlert->startY() - 6 * (189 / 5));
    QCOMPARE(pAlert->x(), Screens::availableGeometry().width() - 289 - 10);
    QCOMPARE(pAlert->windowOpacity(), 1.0);
    // After its second it fades and then closes itself.
    QTRY_VERIFY_WITH_TIMEOUT(pAlert && pAlert->windowOpacity() < 1.0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(pAlert.isNull(), 8000);
}

void TestClientWindow::appClosedClosesAlerts()
{
    CMainWindow oWindow;
    // Thirty seconds is far longer than the test waits, so the alert cannot have run out by
    // itself; only the signal explains its going.
    oWindow.ShowErrorWindow(QStringLiteral("one"), 30);
    QPointer<CNUVAlertWindow> pPrompt = new CNUVAlertWindow(&oWindow, QStringLiteral("a"), QStringLiteral("b"),
                                                            QStringLiteral("two"), true, true, false);
    QCOMPARE(openAlertTexts().size(), 2);
    // The signal is emitted directly, and oWindow itself stays open. This tests the alerts'
    // connection to it alone.
    emit oWindow.NUVAppClosed();
    QTRY_VERIFY(pPrompt.isNull());
    QTRY_COMPARE(openAlertTexts().size(), 0);
}

// Sends a left press at a point in the window, then a move to a point on the screen, with the
// button still held. The window should follow so that the pressed point lies under the target:
// press 10, 10 and target 410, 310 give 400, 300. No release is sent; the next call starts with a
// new press. The events go straight to the widget, so the real pointer stays where it is.
static void drag(QWidget *pWindow, const QPoint &cPress, const QPoint &cGlobal)
{
    QMouseEvent oPress(QEvent::MouseButtonPress, cPress, pWindow->mapToGlobal(cPress), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWindow, &oPress);
    // A move event has no button of its own; the held one is given in the buttons argument.
    QMouseEvent oMove(QEvent::MouseMove, pWindow->mapFromGlobal(cGlobal), cGlobal, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pWindow, &oMove);
}

void TestClientWindow::dragStaysInBounds()
{
    CMainWindow oWindow;
    oWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oWindow));
    oWindow.move(300, 200);
    // The X server moves windows asynchronously, so positions are polled. The drags below
    // calculate from this one and must not start earlier.
    QTRY_COMPARE(oWindow.pos(), QPoint(300, 200));
    drag(&oWindow, QPoint(10, 10), QPoint(410, 310));
    QTRY_COMPARE(oWindow.pos(), QPoint(400, 300));
    drag(&oWindow, QPoint(10, 10), QPoint(-80 + 10, 310));   // x -80: still allowed
    QTRY_COMPARE(oWindow.pos(), QPoint(-80, 300));
    drag(&oWindow, QPoint(10, 10), QPoint(-81 + 10, 310));   // past it: dropped, not clamped
    // That nothing moves cannot be polled for, as it is true from the start. A fixed wait gives a
    // wrong move time to show.
    QTest::qWait(100);
    QCOMPARE(oWindow.pos(), QPoint(-80, 300));
    // With the lock set, a drag asking for 500, 400 must leave the window where it is.
    oWindow.mbMoveLock = true;
    drag(&oWindow, QPoint(10, 10), QPoint(510, 410));
    QTest::qWait(100);
    QCOMPARE(oWindow.pos(), QPoint(-80, 300));
}

void TestClientWindow::translationSwitch()
{
    // Installed before the window is built, so that the window's texts come up in German from the
    // start.
    CBuildTraits::install(new LanguageTraits(QStringLiteral("Tessalo"), QStringLiteral("de")));
    {
        CMainWindow oWindow;
        QCOMPARE(oWindow.mcLableLocation->text(), QStringLiteral("Raumname"));
        QCOMPARE(oWindow.mcpushBtnLogin->text(), QStringLiteral("Anmelden"));
        QCOMPARE(oWindow.mcpushbtnDisplay->text(), QStringLiteral("Mich zeigen"));
    }
    // Coming straight after German, this also shows that no German text stays behind when the new
    // language has no file.
    CBuildTraits::install(new LanguageTraits(QStringLiteral("Tessalo"), QStringLiteral("xx")));
    {
        CMainWindow oWindow;   // no such file: the source texts
        QCOMPARE(oWindow.mcLableLocation->text(), QStringLiteral("Room Name"));
        QCOMPARE(oWindow.mcpushBtnLogin->text(), QStringLiteral("Login"));
    }
    // Puts back what initTestCase installed, since the traits outlive this test.
    CBuildTraits::install(new LanguageTraits(QStringLiteral("Tessalo"), QStringLiteral("en")));
}

// Runs on an X server of its own, so the pictures are drawn as on a desktop.
int main(int argc, char **argv)
{
    // Has to be set before the application object exists. With the fixed font below it keeps
    // desktop settings out of the pictures.
    QApplication::setDesktopSettingsAware(false);
    QApplication::setFont(QFont(QStringLiteral("verdana")));
    // The environment handed in is not used; the test makes its own in initTestCase. The result of
    // qExec, zero when all tests pass, is handed back to the runner.
    return runWithOwnXServer(argc, argv, [argc, argv](TestEnv *) {
        TestClientWindow oTest;
        return QTest::qExec(&oTest, argc, argv);
    });
}

#include "tst_clientwindow.moc"
