// The whiteboard window, its tool bar, the drawing tools and the pickers on
// one screen of the size this program is built for (1920x1080, 1281x1024 or
// 1280x1024): geometry read back with xwininfo, the bar read from the live
// window, strokes read from the screen, and the close prompt answered as the
// user would.
#include <QGraphicsPolygonItem>
#include "TestEnv.h"
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "ColorPicker.h"
#include "NotesEditor.h"
#include "ToolBar.h"
#include "WhiteBoardController.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

#ifndef WB_SCREEN_WIDTH
// The guard looks at the width alone, so a build that sets WB_SCREEN_WIDTH for another screen has
// to set WB_SCREEN_HEIGHT as well.
#define WB_SCREEN_WIDTH 1920
#define WB_SCREEN_HEIGHT 1080
#endif

class TestWbTools : public QObject
{
    Q_OBJECT
public:
    // The environment is borrowed: nothing in this class deletes it, so it has to outlive the test
    // object.
    explicit TestWbTools(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowGeometry();
    void barLayout();
    void toolHighlight();
    void textToolAndSlotsWithoutButtons();
    void penColourAndWidth();
    void highlighterFollowsWidth();
    void clearPageEmptiesOnlyCurrentPage();
    void popupsExcludeEachOther();
    void closePrompt_data();
    void closePrompt();
    void closeAsksNothing_data();
    void closeAsksNothing();

private:
    TestEnv *mpEnv;
    // Owned by the test: made in init(), deleted in cleanup() and null in between.
    WhiteBoardController *mpBoard = nullptr;
    // Widths 1920 and 1281 get the full bar, 1280 the compact one. Tests branch on this wherever
    // the two bars offer a different way to the same choice.
    bool fullBar() const { return WB_SCREEN_WIDTH >= 1281; }
    QWidget *barWidget(const QString &strName) const;
    // Clicks are made in screen coordinates, hence the mapping to global. pWidget must not be
    // null, also where a findChild() result is passed straight in, so the object names used there
    // have to match.
    QPoint centreOf(QWidget *pWidget) const { return pWidget->mapToGlobal(pWidget->rect().center()); }
    bool clickAt(const QPoint &cAt);
    // Red (or cColour) pixels in the column at x across the row band.
    double thickness(const QImage &cShot, int nX, int nFromY, int nToY, const QColor &cColour) const;
    // What the recording program has written since init(), trimmed. The tests read an empty result
    // as "the keyboard was not ended".
    QString recordedKills() const;
};

void TestWbTools::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    // The variable carries the reason why there is no X server, and it becomes the failure text. A
    // failure here keeps Qt Test from running any of the tests.
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    // The expected positions below are computed from these two constants, so a screen of another
    // size has to stop the run here instead of failing every test in its own way.
    QCOMPARE(Screens::geometry(0), QRect(0, 0, WB_SCREEN_WIDTH, WB_SCREEN_HEIGHT));
    // The keyboard's end runs a recording program in place of killall.
    const QString strKill = mpEnv->writeScript(QStringLiteral("bin/killall"),
                                               "echo \"$@\" >> \"$TESSALO_HOME/killall.rec\"\n");
    // The script appends its arguments as one line per call. Set once here, the entry serves every
    // board the tests create.
    mpEnv->setIniValue(QStringLiteral("programs/killall"), strKill);
}

void TestWbTools::init()
{
    // Removed before each test, so that a line found later cannot stem from an earlier one.
    QFile::remove(mpEnv->path(QStringLiteral("killall.rec")));
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    mpBoard->showWindow(false);
    // Clicks and screen grabs need a window that is really on the screen. Without this wait the
    // first click of a test could come too early.
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
}

void TestWbTools::cleanup()
{
    delete mpBoard;
    mpBoard = nullptr;
    // Runs after a failed test too. A drag broken off halfway would leave button 1 pressed in the
    // X server, which outlives the board, and the next test would start in the middle of a press.
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
}

QWidget *TestWbTools::barWidget(const QString &strName) const
{
    // Looks at the bar's own children and no deeper, and gives null when the name is not there.
    // barLayout() relies on that null for buttons that belong to the other bar.
    return mpBoard->mpToolBar->findChild<QWidget *>(strName, Qt::FindDirectChildrenOnly);
}

// The member hides the free function of the same name, so the body has to call it with a leading
// "::".
bool TestWbTools::clickAt(const QPoint &cAt)
{ return ::clickAt(mpEnv, cAt); }

// The line's width in pixels at column x: the antialiased rows count by how
// much of the pen covers them (read in a channel the pen colour lacks, over
// the white page).
double TestWbTools::thickness(const QImage &cShot, int nX, int nFromY, int nToY, const QColor &cColour) const
{
    double dWidth = 0;
    for (int y = nFromY; y <= nToY; ++y) {
        const QColor cSeen = cShot.pixelColor(nX, y);
        // Red and blue pens have no green, so green is read; a green pen is read in red. White
        // gives 255 and adds 0, full ink gives 0 and adds 1, a half covered row of about 128 adds
        // about 0.5. Two full rows and two half rows thus make a width of 3. A colour holding both
        // red and green, such as yellow, cannot be measured this way.
        const int nLacking = cColour.green() == 0 ? cSeen.green() : cSeen.red();
        dWidth += (255 - nLacking) / 255.0;
    }
    return dWidth;
}

QString TestWbTools::recordedKills() const
{
    // Trimming takes off the newline that echo writes, without which the endsWith() check in
    // closePrompt() could not match.
    return QString::fromLocal8Bit(mpEnv->readFile(QStringLiteral("killall.rec"))).trimmed();
}

// The window covers screen 0 from (1, 1), as the X server reports it.
void TestWbTools::windowGeometry()
{
    QProcess oInfo;
    oInfo.setProcessEnvironment(mpEnv->environment());
    oInfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(mpBoard->mpMainWidget->winId())});
    QVERIFY(TestEnv::waitEnded(oInfo, 60000));
    const QString strInfo = QString::fromLocal8Bit(oInfo.readAllStandardOutput());
    // The newline belongs to the match: without it "1" would also accept 10 or 12.
    QVERIFY2(strInfo.contains(QStringLiteral("Absolute upper-left X:  1\n")), qPrintable(strInfo));
    QVERIFY2(strInfo.contains(QStringLiteral("Absolute upper-left Y:  1\n")), qPrintable(strInfo));
    // Starting at 1, the window is one pixel smaller than the screen each way: 1 + 1919 = 1920, so
    // it ends exactly at the screen's edge.
    QVERIFY2(strInfo.contains(QStringLiteral("Width: %1\n").arg(WB_SCREEN_WIDTH - 1)), qPrintable(strInfo));
    QVERIFY2(strInfo.contains(QStringLiteral("Height: %1\n").arg(WB_SCREEN_HEIGHT - 1)), qPrintable(strInfo));
    // The scene uses the same origin and size as the window has on the screen, which lets tests
    // give item positions in screen terms.
    QCOMPARE(mpBoard->mpView->sceneRect(), QRectF(1, 1, WB_SCREEN_WIDTH - 1, WB_SCREEN_HEIGHT - 1));
    // The bar is 75 pixels high. The strokes in these tests are all drawn far below it, from about
    // y 300 down.
    QCOMPARE(mpBoard->mpToolBar->geometry(), QRect(0, 0, WB_SCREEN_WIDTH, 75));
    QVERIFY(mpBoard->mpToolBar->isVisible());
    QCOMPARE(mpBoard->mcBtnThumbnails->geometry(), QRect(0, 130, 20, 40));
    QCOMPARE(mpBoard->mcLblPageNo->text(), QStringLiteral("1"));
}

// Which buttons the live bar has, where, and in which state.
void TestWbTools::barLayout()
{
    // One expected button: its object name, its x within the bar for each layout, and its state on
    // a new board.
    struct Row
    {
        const char *pszName;
        int nFullX, nCompactX; // -1: not on that bar
        bool bEnabled, bVisible;
    };
    // "Eraser", for example, stands at 366 on the full bar and at 98 on the compact one. "Close"
    // is counted from the right edge: 1850 on a 1920 screen, 1210 on a 1280 one. A button that
    // moves needs its row changed for both layouts.
    const Row aRows[] = {{"Pen", 50, 32, true, true},
                         {"Pen Features", -1, 65, true, true},
                         {"Eraser", 366, 98, true, true},
                         {"Eraser Features", -1, 130, true, true},
                         {"Erase All", 416, -1, true, true},
                         {"Add Text", 472, 164, true, true},
                         {"Change Font", 522, 214, true, true},
                         {"File Browser", 572, -1, true, true},
                         {"Create Notes", 628, 270, true, true},
                         {"Show Keyboard", 678, -1, true, true},
                         {"Save Notes", 728, 320, false, true},
                         {"Show Desktop", 789, 381, true, true},
                         {"Arrow", 839, 431, true, true},
                         {"Capture Area", 889, 481, true, true},
                         {"Previous Page", 945, 537, false, true},
                         {"Add New Page", 995, 587, true, true},
                         {"Next Page", 1045, 637, false, true},
                         {"SwitchMode", 1101, 693, true, false},
                         {"Retrieve", 1151, 748, false, false},
                         {"Send", 1201, 798, false, false},
                         {"Close", WB_SCREEN_WIDTH - 70, WB_SCREEN_WIDTH - 70, true, true}};
    for (const Row &oRow : aRows) {
        const QString strName = QLatin1String(oRow.pszName);
        const int nX = fullBar() ? oRow.nFullX : oRow.nCompactX;
        QWidget *pButton = barWidget(strName);
        // A negative x demands that the button does not exist at all, not merely that it is
        // hidden. The row ends there, as there is no widget to ask for a position.
        if (nX < 0) {
            QVERIFY2(!pButton, qPrintable(strName));
            continue;
        }
        QVERIFY2(pButton, qPrintable(strName));
        QCOMPARE(pButton->x(), nX);
        QCOMPARE(pButton->isEnabled(), oRow.bEnabled);
        QCOMPARE(pButton->isVisible(), oRow.bVisible);
    }
    QCOMPARE(mpBoard->mlstColorFrames.size(), fullBar() ? 5 : 0);
    QCOMPARE(mpBoard->mlstSizeFrames.size(), fullBar() ? 3 : 0);
    if (fullBar()) {
        QVERIFY(mpBoard->mcColorFrame->isVisible());
        QVERIFY(mpBoard->mlstColorFrames.first()->mbSelected);
        QVERIFY(mpBoard->mlstSizeFrames.first()->mbSelected);
    }
    QCOMPARE(mpBoard->mlstFeatureLabels.size(), 3);
    for (QLabel *pLabel : mpBoard->mlstFeatureLabels)
        QVERIFY(!pLabel->isVisible());
    // The tool buttons in bar order, the logo not among them.
    QCOMPARE(mpBoard->mlstToolButtons.first()->objectName(), QStringLiteral("Pen"));
    QCOMPARE(mpBoard->mlstToolButtons.last()->objectName(), QStringLiteral("Close"));
    QVERIFY(!mpBoard->mlstToolButtons.contains(mpBoard->mcBtnLogo));
}

void TestWbTools::toolHighlight()
{
    // Compared as exact text, so a changed space or order in the board's own style string has to
    // be repeated here and in textToolAndSlotsWithoutButtons().
    const QString strHigh = QStringLiteral("background-color: rgb(178,178,178);border-style: outset;border-width: "
                                           "3px;border-radius: 15px;border-color: beige;");
    QCOMPARE(mpBoard->mcBtnPen->styleSheet(), strHigh);
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnEraser)));
    // The click travels through the X server and arrives in the event loop, so the first check
    // after it polls. The plain checks that follow count on the click having been handled by then.
    QTRY_COMPARE(mpBoard->mcBtnEraser->styleSheet(), strHigh);
    QVERIFY(mpBoard->mpView->mbEraserMode);
    QVERIFY(mpBoard->mcBtnPen->styleSheet() != strHigh);
    // Every button is restyled, the page buttons included.
    QVERIFY(!mpBoard->mcBtnPrevPage->styleSheet().contains(QStringLiteral("Text-align")));
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnArrow)));
    QTRY_COMPARE(mpBoard->mcBtnArrow->styleSheet(), strHigh);
    // The view and the board each keep a pen flag, and both have to go off when another tool is
    // chosen.
    QVERIFY(mpBoard->mpView->mbArrowMode && !mpBoard->mpView->mbPenMode && !mpBoard->mpView->mbEraserMode);
    QVERIFY(!mpBoard->mbPenMode);
}

// The text tool is a tool like the others: its button is the one
// highlighted, an open notes panel slides out and the cursor is the arrow;
// the two slots no bar shows set their modes.
void TestWbTools::textToolAndSlotsWithoutButtons()
{
    const QString strHigh = QStringLiteral("background-color: rgb(178,178,178);border-style: outset;border-width: "
                                           "3px;border-radius: 15px;border-color: beige;");
    WhiteBoardView *pView = mpBoard->mpView;
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnCreateNotes)));
    // The pointer is tested before the width because the editor may not exist until the click has
    // been handled.
    QTRY_VERIFY(mpBoard->mpNotesEditor && mpBoard->mpNotesEditor->width() > 0);
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnAddText)));
    QTRY_COMPARE(mpBoard->mcBtnAddText->styleSheet(), strHigh);
    QVERIFY(mpBoard->mcBtnPen->styleSheet() != strHigh);
    // A closed panel is one of width 0; the editor object stays. The width is polled because the
    // panel takes time to slide.
    QTRY_COMPARE(mpBoard->mpNotesEditor->width(), 0);
    QCOMPARE(pView->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(pView->mbTextArmed && !pView->mbPenMode && !pView->mbEraserMode);

    mpBoard->SlotSelector();
    QVERIFY(pView->mbSelectorMode && !pView->mbPenMode && !pView->mbEraserMode);
    QCOMPARE(pView->cursor().shape(), Qt::OpenHandCursor);
    // Choosing the selector has just switched the eraser off. It is switched on again so that the
    // last check shows SlotChangeMode() clearing a mode that was really set.
    mpBoard->SlotEraser();
    QVERIFY(pView->mbEraserMode);
    mpBoard->SlotChangeMode();
    QVERIFY(!pView->mbPenMode && !pView->mbEraserMode);
}

// The pen draws red at width 3; a blue choice draws blue; the thickest size
// draws 8 pixels wide.
void TestWbTools::penColourAndWidth()
{
    QVERIFY(dragThrough(mpEnv, {QPoint(200, 300), QPoint(300, 300), QPoint(400, 300), QPoint(500, 300)}));
    // Column 350 lies midway between two drag points, and the band leaves ten rows on either side
    // of the stroke. The lower bound is waited for while the stroke appears; the upper one is then
    // checked on a fresh grab. Together they accept 2.5 to 3.5 for a width of 3.
    QVERIFY(waitForDesktop([this](const QImage &cShot) { return thickness(cShot, 350, 290, 310, Qt::red) > 2.5; }));
    QVERIFY(thickness(grabDesktop(), 350, 290, 310, Qt::red) < 3.5);

    if (fullBar()) {
        // Index 2 is blue among the colours and width 8 among the sizes, as the pen checks after
        // the branch confirm for both bars.
        QVERIFY(clickAt(centreOf(mpBoard->mlstColorFrames.at(2))));
        QTRY_COMPARE(mpBoard->mpCurColorFrame, mpBoard->mlstColorFrames.at(2));
        QVERIFY(!mpBoard->mlstColorFrames.first()->mbSelected);
        QVERIFY(clickAt(centreOf(mpBoard->mlstSizeFrames.at(2))));
        QTRY_COMPARE(mpBoard->mpCurSizeFrame, mpBoard->mlstSizeFrames.at(2));
    } else {
        QVERIFY(clickAt(centreOf(mpBoard->mcBtnPenFeatures)));
        QTRY_VERIFY(mpBoard->mpPenOptions->isVisible());
        QVERIFY(clickAt(centreOf(mpBoard->mpPenOptions->findChild<QWidget *>(QStringLiteral("Blue Color")))));
        QTRY_VERIFY(!mpBoard->mpPenOptions->isVisible());
        // Each choice closes the pop-up, so it has to be opened again before the size can be
        // clicked.
        QVERIFY(clickAt(centreOf(mpBoard->mcBtnPenFeatures)));
        QTRY_VERIFY(mpBoard->mpPenOptions->isVisible());
        QVERIFY(clickAt(centreOf(mpBoard->mpPenOptions->findChild<QWidget *>(QStringLiteral("Thickest Size")))));
        QTRY_VERIFY(!mpBoard->mpPenOptions->isVisible());
    }
    QTRY_COMPARE(mpBoard->mpView->mcPen.color(), QColor(Qt::blue));
    QCOMPARE(mpBoard->mpView->mcPen.width(), 8);
    QVERIFY(mpBoard->mpView->mbPenMode);
    QVERIFY(dragThrough(mpEnv, {QPoint(200, 600), QPoint(300, 600), QPoint(400, 600), QPoint(500, 600)}));
    QVERIFY(waitForDesktop([this](const QImage &cShot) { return thickness(cShot, 350, 585, 615, Qt::blue) > 7.5; }));
    QVERIFY(thickness(grabDesktop(), 350, 585, 615, Qt::blue) < 8.5);
    // An unknown colour leaves the colour and re-applies the pen.
    QToolButton oUnknown;
    // The object name is what tells the slot which colour was chosen, so a button made here can
    // send a name that no bar offers.
    oUnknown.setObjectName(QStringLiteral("Purple Color"));
    connect(&oUnknown, &QToolButton::clicked, mpBoard, &WhiteBoardController::SlotSetPenColor);
    oUnknown.click();
    QCOMPARE(mpBoard->mpView->mcPen.color(), QColor(Qt::blue));
    QVERIFY(mpBoard->mpView->mbPenMode);
}

// A width choice sets the highlighter's width too; the highlighter draws
// nothing on the board, so the stroke under it stays as it was; a colour
// choice keeps it translucent, the pen brings alpha 255 back.
void TestWbTools::highlighterFollowsWidth()
{
    QVERIFY(dragThrough(mpEnv, {QPoint(200, 400), QPoint(300, 400), QPoint(400, 400), QPoint(500, 400)}));
    // A button of the test's own stands in for the bar's, so the same steps work with both
    // layouts.
    QToolButton oThickest;
    oThickest.setObjectName(QStringLiteral("Thickest Size"));
    connect(&oThickest, &QToolButton::clicked, mpBoard, &WhiteBoardController::SlotSetPenWidth);
    oThickest.click();
    QCOMPARE(mpBoard->mnHighlighterWidth, 8);
    mpBoard->SlotHighlighter();
    QCOMPARE(mpBoard->mpView->mcPen.width(), 8);
    // Alpha 75 of 255 leaves the colour about 29 percent opaque.
    QCOMPARE(mpBoard->mpView->mcPen.color().alpha(), 75);
    const int nBefore = mpBoard->mpView->scene()->items().size();
    QVERIFY(dragThrough(mpEnv, {QPoint(250, 390), QPoint(350, 410), QPoint(450, 390)}));
    // The items are counted once the view has seen the button released; counted earlier, an item
    // added at the end of the stroke would go unnoticed.
    QTRY_VERIFY(!mpBoard->mpView->mbButtonDown);
    QCOMPARE(mpBoard->mpView->scene()->items().size(), nBefore);
    QVERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(350, 400), Qt::red); }));
    QToolButton oGreen;
    oGreen.setObjectName(QStringLiteral("Green Color"));
    connect(&oGreen, &QToolButton::clicked, mpBoard, &WhiteBoardController::SlotSetPenColor);
    oGreen.click();
    QCOMPARE(mpBoard->mpView->mcPen.color(), QColor(0, 255, 0, 75));
    mpBoard->SlotPen();
    QCOMPARE(mpBoard->mpView->mcPen.color(), QColor(0, 255, 0, 255));
}

// Clearing the page takes everything off the current page only; the other
// page's items keep "Save" enabled and the board unsaved.
void TestWbTools::clearPageEmptiesOnlyCurrentPage()
{
    WhiteBoardView *pView = mpBoard->mpView;
    auto *pSecondPage = new WhiteBoardScene(pView, nullptr);
    // The page is entered by hand in the board's map, by number, and in the view's, by scene.
    // Going through "Add New Page" is avoided, so page one stays the current page and is the one
    // cleared.
    mpBoard->mmapPages.insert(2, pSecondPage);
    pView->mmapPageToArea.insert(pSecondPage, pView->sceneRect());
    pSecondPage->addText(QStringLiteral("page two"))->setPos(300, 300);
    QVERIFY(dragThrough(mpEnv, {QPoint(200, 500), QPoint(300, 500), QPoint(400, 500)}));
    QTRY_VERIFY(mpBoard->mcBtnSaveNotes->isEnabled());
    if (fullBar()) {
        QVERIFY(clickAt(centreOf(mpBoard->mcBtnEraseAll)));
    } else {
        QVERIFY(clickAt(centreOf(mpBoard->mcBtnEraserFeatures)));
        QTRY_VERIFY(mpBoard->mpEraserOptions->isVisible());
        QVERIFY(clickAt(centreOf(mpBoard->mpEraserOptions->findChild<QWidget *>(QStringLiteral("Clear Page")))));
        QTRY_VERIFY(!mpBoard->mpEraserOptions->isVisible());
    }
    QTRY_VERIFY(pView->scene()->items().isEmpty());
    // The stroke map becomes wholly empty because page two holds a text item and no strokes.
    QVERIFY(pView->mmapPageToStrokes.isEmpty());
    QCOMPARE(pSecondPage->items().size(), 1);
    QVERIFY(mpBoard->mcBtnSaveNotes->isEnabled());
    QVERIFY(!mpBoard->mbSaved);
    QVERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(300, 500), Qt::white, 10); }));
    // With the other page empty too, nothing is left to save.
    pSecondPage->clear();
    // Page one is empty already; the call is there to make the board look at its pages again after
    // page two was cleared behind its back.
    mpBoard->SlotEraseAll();
    QVERIFY(!mpBoard->mcBtnSaveNotes->isEnabled());
    QVERIFY(mpBoard->mbSaved);
}

// The compact bar's pop-ups: each arrow toggles its own, opening one closes
// the other, and reopening builds nothing twice.
void TestWbTools::popupsExcludeEachOther()
{
    if (fullBar())
        QSKIP("the full bar has no option pop-ups");
    // The eraser's pop-up is opened first, so that opening the pen's has something to close.
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnEraserFeatures)));
    QTRY_VERIFY(mpBoard->mpEraserOptions->isVisible());
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnPenFeatures)));
    QTRY_VERIFY(mpBoard->mpPenOptions->isVisible());
    QVERIFY(!mpBoard->mpEraserOptions->isVisible());
    QVERIFY(!mpBoard->mbEraserOptionsShown);
    QCOMPARE(mpBoard->mpPenOptions->geometry(), QRect(70, 85, 250, 50));
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnPenFeatures)));
    QTRY_VERIFY(!mpBoard->mpPenOptions->isVisible());
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnPenFeatures)));
    QTRY_VERIFY(mpBoard->mpPenOptions->isVisible());
    // This is the second time the pen's pop-up is opened. Had it been filled again, there would be
    // 16 buttons here instead of 8, and the list checked next would have grown past 10.
    QCOMPARE(mpBoard->mpPenOptions->findChildren<QToolButton *>().size(), 8);
    QCOMPARE(mpBoard->mlstContainerWidgets.size(), 10);
    // One connection per button: one click applies the colour once and
    // closes the pop-up.
    QVERIFY(clickAt(centreOf(mpBoard->mpPenOptions->findChild<QWidget *>(QStringLiteral("Green Color")))));
    QTRY_VERIFY(!mpBoard->mpPenOptions->isVisible());
    // The board keeps this flag beside the widget's own visibility, and the two have to agree
    // after a choice as well as after a toggle.
    QVERIFY(!mpBoard->mbPenOptionsShown);
    QCOMPARE(mpBoard->mpView->mcPen.color(), QColor(Qt::green));
}

void TestWbTools::closePrompt_data()
{
    // The text names the prompt's button to press. Each row gets a new board, so "Discard" does
    // not depend on what "Cancel" left.
    QTest::addColumn<QString>("answer");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Discard") << "Discard";
}

void TestWbTools::closePrompt()
{
    QFETCH(QString, answer);
    QVERIFY(dragThrough(mpEnv, {QPoint(300, 700), QPoint(400, 700), QPoint(500, 700)}));
    // The close must not come before the stroke has marked the board as unsaved, since a saved
    // board closes without asking.
    QTRY_VERIFY(!mpBoard->mbSaved);
    const int nItems = mpBoard->mpView->scene()->items().size();
    // Set up before the click on "Close", so that it is ready when the prompt opens.
    BoxAnswerer oAnswer(answer);
    // The user's click, as the X server delivers it.
    oAnswer.pauseBeforePress(100).pressWith([this](QAbstractButton *pButton) { clickAt(centreOf(pButton)); });
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnClose)));
    QTRY_COMPARE(oAnswer.count(), 1);
    QCOMPARE((QStringList{oAnswer.mlstTitles.first(), oAnswer.mlstTexts.first(), oAnswer.mlstInformativeTexts.first()}),
             (QStringList{QStringLiteral("ALERT"), QStringLiteral("The document has been modified."),
                          QStringLiteral("Do you want to save your changes?")}));
    if (answer == QLatin1String("Cancel")) {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(mpBoard->mpMainWidget->isVisible());
        QCOMPARE(mpBoard->mpView->scene()->items().size(), nItems);
        QVERIFY(mpBoard->mpView->mbPenMode);
        // A cancelled close has to take this flag back. The second click below then shows that
        // closing still leads to the prompt.
        QVERIFY(!mpBoard->mbClosing);
        // A later close asks again.
        QVERIFY(clickAt(centreOf(mpBoard->mcBtnClose)));
        QTRY_COMPARE(oAnswer.count(), 2);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(mpBoard->mpMainWidget->isVisible());
        // Neither of the two cancelled closes may have ended the keyboard.
        QVERIFY(recordedKills().isEmpty());
    } else {
        QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
        QVERIFY(mpBoard->mpView->scene()->items().isEmpty());
        QVERIFY(mpBoard->mbSaved);
        // The recording program is a process of its own, so its line can appear after the window
        // has gone and is waited for.
        QTRY_VERIFY(!recordedKills().isEmpty());
        // The arguments are signal 9, the user whose processes are meant, and the program. The
        // user name depends on the machine, so just the two ends are compared.
        QVERIFY(recordedKills().startsWith(QStringLiteral("-9 -u ")));
        QVERIFY(recordedKills().endsWith(QStringLiteral(" eekboard")));
    }
}

// No prompt when nothing lies wholly on the primary screen or when the
// board is saved; the board closes at once.
void TestWbTools::closeAsksNothing_data()
{
    QTest::addColumn<QRect>("itemRect");
    QTest::addColumn<bool>("saved");
    // On a 1920 screen the item runs from 1870 to 1990, past the edge at 1920, so it does not
    // count as lying wholly on the screen.
    QTest::newRow("item over the screen's edge") << QRect(WB_SCREEN_WIDTH - 50, 300, 120, 40) << false;
    QTest::newRow("empty pages") << QRect() << false;
    // The item lies wholly on the screen and would bring up the prompt on an unsaved board, so
    // this row rests on the saved flag alone.
    QTest::newRow("saved") << QRect(300, 300, 100, 40) << true;
}

void TestWbTools::closeAsksNothing()
{
    QFETCH(QRect, itemRect);
    QFETCH(bool, saved);
    // The null rectangle of the "empty pages" row means that no item is added.
    if (!itemRect.isNull())
        mpBoard->mpView->scene()->addRect(itemRect);
    // Set after the item is added, so that the row's value is what the close finds.
    mpBoard->mbSaved = saved;
    // An unexpected prompt would be answered with Cancel, which keeps the window open, so the
    // visibility check fails; its text would be recorded as well.
    BoxAnswerer oBoxes(QMessageBox::Cancel);
    QVERIFY(clickAt(centreOf(mpBoard->mcBtnClose)));
    QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
    QVERIFY(oBoxes.mlstTexts.isEmpty());
    // The keyboard is ended on this way out too, not just after "Discard".
    QTRY_VERIFY(!recordedKills().isEmpty());
}

static QString startScreen(TestEnv *pEnv, QString *pstrReason)
{
    // Gives for example "1920x1080x24", where 24 is the colour depth in bits. pstrReason is passed
    // on for the helper to fill in.
    return startXvfbOf(pEnv, QStringLiteral("%1x%2x24").arg(WB_SCREEN_WIDTH).arg(WB_SCREEN_HEIGHT), pstrReason);
}
// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it, at
// the end.
WHITEBOARD_TEST_MAIN(TestWbTools, startScreen)
#include "tst_wbtools.moc"
