// The whiteboard canvas on one 1920x1080 screen: pen strokes and the vector
// eraser driven by real pointer input, read back from the screen; stacking
// values, stroke records, carrying points between screens and the capsule of
// the eraser through the views' own calls; the page scenes' frame handling.
#include <QGraphicsPolygonItem>
#include <QGraphicsTextItem>
#include <QSignalSpy>
#include <QtTest>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "OtherScreenScene.h"
#include "OtherScreenView.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

// Drives a real WhiteBoardController on an X screen and checks both what the screen shows and what
// the views record. Input takes two ways: xdotool and dragThrough move the real pointer, with
// results polled because events arrive later, while direct calls such as drawLineTo and
// eraserLineTo act at once and are compared at once. init builds a fresh board for each test and
// cleanup deletes it, so view() and page() may be used only between the two. Tests that need a
// second screen build an OtherScreenView themselves, and some overwrite the board's screen
// rectangles.
class TestWbCanvas : public QObject
{
    Q_OBJECT
public:
    explicit TestWbCanvas(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newViewDefaults();
    void penDragDrawsAndEraserWipes();
    void clickDrawsDotThatLonePageDrops();
    void pensThatDrawNothing_data();
    void pensThatDrawNothing();
    void stackingOnPrimaryAndSecondPages();
    void copyCallWithStackingValue();
    void recordOnlyForScreenWidePages();
    void carryBetweenScreens_data();
    void carryBetweenScreens();
    void capsuleOfLineToPolygon_data();
    void capsuleOfLineToPolygon();
    void eraserTouchesCentreLineOnly_data();
    void eraserTouchesCentreLineOnly();
    void eraserLeavesPicturesAndTexts();
    void erasedSegmentsLeaveNoPointers();
    void nullPagesChangeNothing();
    void pressOnNothingDeletesFrame();
    void pressOnItemReachesOnlyFrame();
    void noTranslucencyPaintsNoBackground();

private:
    // Handed in by the caller and not deleted here; the pointer helpers need it to send input.
    TestEnv *mpEnv;
    WhiteBoardController *mpBoard = nullptr;
    // Both accessors look up the board anew on each call and check nothing, so they must not be
    // called while mpBoard is null.
    WhiteBoardView *view() const { return mpBoard->mpView; }
    QGraphicsScene *page() const { return mpBoard->mpView->scene(); }
    QList<QGraphicsPolygonItem *> segments(QGraphicsScene *pPage) const;
    static QPen pen(const QColor &cColour, int nWidth = 3);
};

// Picks the pen segments out of a page by their exact item type, which also makes the static_cast
// valid; texts and pictures are skipped. The order is bottom of the stack first, not the order of
// drawing, so a test that needs drawing order has to sort or read the stroke record.
QList<QGraphicsPolygonItem *> TestWbCanvas::segments(QGraphicsScene *pPage) const
{
    QList<QGraphicsPolygonItem *> lstSegments;
    for (QGraphicsItem *pItem : pPage->items(Qt::AscendingOrder))
        if (pItem->type() == QGraphicsPolygonItem::Type)
            lstSegments << static_cast<QGraphicsPolygonItem *>(pItem);
    return lstSegments;
}

// The default width of 3 equals the width of the board's starting pen, so segments drawn by direct
// calls look like those of the untouched pen tool.
QPen TestWbCanvas::pen(const QColor &cColour, int nWidth)
{
    QPen cPen(cColour);
    cPen.setWidth(nWidth);
    cPen.setCapStyle(Qt::RoundCap);
    return cPen;
}

void TestWbCanvas::initTestCase()
{
    // A non-empty value is the failure text itself. Failing here keeps Qt Test from running the
    // other test functions, which would have no screen to work on.
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    // Pointer targets and pixel checks below are absolute screen positions, so they hold only on a
    // screen of this size.
    QCOMPARE(Screens::geometry(0), QRect(0, 0, 1920, 1080));
}

void TestWbCanvas::init()
{
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    mpBoard->showWindow(false);
    // Pointer input sent before the window is exposed could miss it, so no test starts earlier.
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
}

void TestWbCanvas::cleanup()
{
    delete mpBoard;
    mpBoard = nullptr;
    // No button stays down for the next test.
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
}

// A new view has no text entry, its modes off and Verdana 10 pt; the board
// window covers screen 0 from (1, 1) and the pen is the starting tool.
void TestWbCanvas::newViewDefaults()
{
    WhiteBoardView oView(mpBoard, nullptr);
    QVERIFY(!oView.mpTextItem);
    QVERIFY(!oView.mbPenMode && !oView.mbEraserMode && !oView.mbSelectorMode && !oView.mbTextArmed
            && !oView.mbTextEditing && !oView.mbImageMode);
    QCOMPARE(oView.mcFont.family(), QStringLiteral("Verdana"));
    QCOMPARE(oView.mcFont.pointSize(), 10);
    QCOMPARE(oView.windowTitle(), QStringLiteral("WhiteBoard"));
    // 1 + 1919 = 1920 and 1 + 1079 = 1080: the window leaves out the first column and row and ends
    // exactly at the right and bottom edges.
    QCOMPARE(mpBoard->mpMainWidget->geometry(), QRect(1, 1, 1919, 1079));
    QVERIFY(view()->mbPenMode);
    QCOMPARE(view()->mcPen.color(), QColor(Qt::red));
    QCOMPARE(view()->mcPen.width(), 3);
    QVERIFY(!mpBoard->mpOtherScreenView);
    QVERIFY(mpBoard->mSecondaryRect.isNull());
}

void TestWbCanvas::penDragDrawsAndEraserWipes()
{
    QList<QPoint> lstPath;
    // Gives 21 points on a slope of one in four: (400, 500), (420, 505) and so on to (800, 600).
    // The steps of 20 divide by 4 without remainder, so the points lie exactly on one straight
    // line.
    for (int x = 400; x <= 800; x += 20)
        lstPath << QPoint(x, 500 + (x - 400) / 4);
    QVERIFY(dragThrough(mpEnv, lstPath));
    QVERIFY(waitForDesktop([&](const QImage &cShot) {
        // The two end points are left out; the 19 between them must all be red.
        for (int i = 1; i < lstPath.size() - 1; ++i)
            if (!pixelIs(cShot, lstPath.at(i), Qt::red))
                return false;
        return true;
    }));
    // At x = 600 the stroke runs at y = 550, so this point 150 below it shows that the page stays
    // white where nothing was drawn.
    QVERIFY(pixelIs(grabDesktop(), QPoint(600, 700), Qt::white));
    QVERIFY(!mpBoard->mbSaved);
    // Each segment on the page has exactly one entry in the record, so drawing and record have not
    // drifted apart.
    QCOMPARE(view()->mmapPageToStrokes.count(page()), segments(page()).size());

    mpBoard->SlotEraser();
    QVERIFY(view()->mbEraserMode && !view()->mbPenMode);
    QList<QPoint> lstWipe;
    // The sweep starts 20 before the stroke and its last point, x = 815, lies past the end.
    // Integer division puts some points slightly off the line, such as (395, 499), which is far
    // less than the eraser's reach.
    for (int x = 380; x <= 820; x += 15)
        lstWipe << QPoint(x, 500 + (x - 400) / 4);
    QVERIFY(dragThrough(mpEnv, lstWipe));
    QVERIFY(waitForDesktop([&](const QImage &cShot) {
        for (const QPoint &cAt : lstPath)
            if (!pixelIs(cShot, cAt, Qt::white, 10))
                return false;
        return true;
    }));
    QVERIFY(segments(page()).isEmpty());
    QVERIFY(view()->mmapPageToStrokes.isEmpty());
    // Wiping the last segment turns the flag back to saved, although the drag had cleared it
    // before.
    QVERIFY(mpBoard->mbSaved);
}

// While the button is held a click shows a dot of the pen's width; released
// on an empty page it is the page's only content and is taken off again; on
// a page with other content it stays.
void TestWbCanvas::clickDrawsDotThatLonePageDrops()
{
    // The button goes down here and comes up in a later call, so the dot can be examined while it
    // is still held.
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300"),
                            QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(299, 299), Qt::red); }));
    QCOMPARE(segments(page()).size(), 1);
    const QPolygonF cDot = segments(page()).first()->polygon();
    // A dot is a segment whose start and end are the same point, not a shape of its own.
    QCOMPARE(cDot.size(), 2);
    QCOMPARE(cDot.first(), cDot.last());
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The release arrives as an event after xdotool returns, hence the polling.
    QTRY_VERIFY(segments(page()).isEmpty());
    QVERIFY(mpBoard->mbSaved);

    // Two direct segments far from the click serve as the other content. With the dot that makes
    // the 3 segments expected below.
    view()->drawLineTo(QPoint(100, 800), QPoint(200, 800), pen(Qt::blue), 0);
    view()->drawLineTo(QPoint(200, 800), QPoint(300, 800), pen(Qt::blue), 0);
    // Elsewhere, so that the click is no double click.
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("600"),
                            QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(segments(page()).size(), 3);
    QVERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(599, 599), Qt::red); }));
    QVERIFY(!mpBoard->mbSaved);
}

void TestWbCanvas::pensThatDrawNothing_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("draws");
    QTest::newRow("red opaque") << QColor(255, 0, 0, 255) << true;
    QTest::newRow("red alpha 75 (highlighter)") << QColor(255, 0, 0, 75) << false;
    // One step below full opacity is already enough for nothing to be drawn.
    QTest::newRow("red alpha 254") << QColor(255, 0, 0, 254) << false;
    QTest::newRow("grey") << QColor(128, 128, 128) << false;
    QTest::newRow("black") << QColor(0, 0, 0) << true;
    QTest::newRow("yellow") << QColor(255, 255, 0) << true;
    QTest::newRow("white") << QColor(255, 255, 255) << false;
}

void TestWbCanvas::pensThatDrawNothing()
{
    QFETCH(QColor, colour);
    QFETCH(bool, draws);
    // The highlighter tool hands the view a pen at alpha 75: a drag with it
    // draws nothing.
    mpBoard->SlotHighlighter();
    QCOMPARE(view()->mcPen.color().alpha(), 75);
    QVERIFY(dragThrough(mpEnv, {QPoint(500, 200), QPoint(550, 200), QPoint(600, 200)}));
    // The view must have seen the button come up before the page is checked for being empty.
    QTRY_VERIFY(!view()->mbButtonDown);
    QVERIFY(segments(page()).isEmpty());
    // The second half goes past the tools and gives the view the row's pen directly. A refused pen
    // must leave neither an item on the page nor an entry in the record.
    view()->drawLineTo(QPoint(10, 10), QPoint(50, 50), pen(colour), 0);
    QCOMPARE(segments(page()).size(), draws ? 1 : 0);
    QCOMPARE(view()->mmapPageToStrokes.size(), draws ? 1 : 0);
}

// On a primary page the previous segment of a colour takes the value and
// the newest one lies at 0; on a second-screen page the new one takes it.
void TestWbCanvas::stackingOnPrimaryAndSecondPages()
{
    const QPen cRed = pen(Qt::red);
    // A last argument of 0 lets the view work out the stacking value. The first segment starts at
    // 0; the second lifts it to 1 and lies at 0 itself; the third lifts the second to 2 and lies
    // at 0.
    view()->drawLineTo(QPoint(10, 10), QPoint(20, 10), cRed, 0);
    view()->drawLineTo(QPoint(20, 10), QPoint(30, 10), cRed, 0);
    view()->drawLineTo(QPoint(30, 10), QPoint(40, 10), cRed, 0);
    QList<QGraphicsPolygonItem *> lstPrimary = segments(page());
    // By stacking the list would read third, first, second (0, 1, 2). Sorting by the start's x,
    // which grows with each call, restores the order of drawing.
    std::sort(lstPrimary.begin(), lstPrimary.end(),
              [](QGraphicsPolygonItem *a, QGraphicsPolygonItem *b) { return a->polygon().first().x() < b->polygon().first().x(); });
    QCOMPARE(lstPrimary.size(), 3);
    QCOMPARE(lstPrimary.at(0)->zValue(), 1.0);
    QCOMPARE(lstPrimary.at(1)->zValue(), 2.0);
    QCOMPARE(lstPrimary.at(2)->zValue(), 0.0);
    // Newest first in the record.
    QCOMPARE(view()->mmapPageToStrokes.values(page()).first(), lstPrimary.at(2));

    OtherScreenView oSecond(mpBoard, nullptr);
    OtherScreenScene oPage(&oSecond, nullptr);
    oSecond.setScene(&oPage);
    QCursor::setPos(1500, 900);
    oSecond.drawLineTo(QPoint(10, 10), QPoint(20, 10), cRed, 0);
    oSecond.drawLineTo(QPoint(20, 10), QPoint(30, 10), cRed, 0);
    oSecond.drawLineTo(QPoint(30, 10), QPoint(40, 10), cRed, 0);
    // The record lists the newest first, so index 2 is the first segment drawn. The values climb
    // 1, 2, 3 in drawing order, with no newest segment kept at 0 as on the primary page.
    const QList<QGraphicsPolygonItem *> lstSecond = oSecond.mmapPageToStrokes.values(&oPage);
    QCOMPARE(lstSecond.size(), 3);
    QCOMPARE(lstSecond.at(2)->zValue(), 1.0);
    QCOMPARE(lstSecond.at(1)->zValue(), 2.0);
    QCOMPARE(lstSecond.at(0)->zValue(), 3.0);

    // Other content raises what comes next above it.
    QGraphicsTextItem *pText = page()->addText(QStringLiteral("on top"));
    pText->setZValue(40.0);
    // The text got its value from the test, so the page's top record has to be told about it. The
    // next stroke then lifts the previous red segment, until now at 0, to 40 + 1 = 41.
    mpBoard->mcPageTop.noteRaised(pText);
    view()->drawLineTo(QPoint(40, 10), QPoint(50, 10), cRed, 0);
    QCOMPARE(lstPrimary.at(2)->zValue(), 41.0);
}

// A last argument other than 0 is used as the stacking value instead of a computed one. Who
// receives it depends on the view: on the primary page the previous segment gets the 5 and the new
// one lies at 0, on a second-screen page the new segment gets it.
void TestWbCanvas::copyCallWithStackingValue()
{
    const QPen cGreen = pen(Qt::green);
    view()->drawLineTo(QPoint(10, 10), QPoint(20, 10), cGreen, 0);
    QGraphicsPolygonItem *pFirst = segments(page()).first();
    view()->drawLineTo(QPoint(20, 10), QPoint(30, 10), cGreen, 5);
    QCOMPARE(pFirst->zValue(), 5.0);
    QCOMPARE(view()->mmapPageToStrokes.values(page()).first()->zValue(), 0.0);

    OtherScreenView oSecond(mpBoard, nullptr);
    OtherScreenScene oPage(&oSecond, nullptr);
    oSecond.setScene(&oPage);
    oSecond.drawLineTo(QPoint(10, 10), QPoint(20, 10), cGreen, 5);
    QCOMPARE(oSecond.mmapPageToStrokes.values(&oPage).first()->zValue(), 5.0);
}

// Only a page as wide as screen 0 (or one unit narrower) keeps its segments
// on record.
void TestWbCanvas::recordOnlyForScreenWidePages()
{
    view()->drawLineTo(QPoint(10, 10), QPoint(20, 10), pen(Qt::red), 0);
    QCOMPARE(view()->mmapPageToStrokes.size(), 1);
    view()->setSceneRect(0, 0, 1920, 1079);
    view()->drawLineTo(QPoint(20, 10), QPoint(30, 10), pen(Qt::red), 0);
    QCOMPARE(view()->mmapPageToStrokes.size(), 2);
    // On a page twice as wide the segment is still drawn, giving 3 on the page, but the record
    // stays at 2.
    view()->setSceneRect(0, 0, 3840, 1079);
    view()->drawLineTo(QPoint(30, 10), QPoint(40, 10), pen(Qt::red), 0);
    QCOMPARE(segments(page()).size(), 3);
    QCOMPARE(view()->mmapPageToStrokes.size(), 2);
}

// The rules by which x travels between the screens' coordinates, with a
// primary screen 800 wide and the second screen to its right or left.
void TestWbCanvas::carryBetweenScreens_data()
{
    QTest::addColumn<int>("secondLeft");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QLine>("given");
    QTest::addColumn<QLine>("drawn");
    const QPoint cOnPrimary(400, 300), cOffPrimary(1700, 300);
    // The start lies beyond the primary's 800, so the second screen's offset comes off: 900 - 800
    // = 100 and 910 - 800 = 110. y is never changed in these rows.
    QTest::newRow("primary: from second screen") << 800 << "primary" << cOnPrimary << QLine(900, 100, 910, 105)
                                                 << QLine(100, 100, 110, 105);
    // The line starts on the primary screen, so nothing is shifted, not even the end at 810, which
    // lies past the edge.
    QTest::newRow("primary: starts on primary") << 800 << "primary" << cOnPrimary << QLine(790, 100, 810, 100)
                                                << QLine(790, 100, 810, 100);
    // With the second screen on the left the offset is added to the negative x only: -700 + 800 =
    // 100, while the end at 10 stays.
    QTest::newRow("primary: second screen left") << -800 << "primary" << cOnPrimary << QLine(-700, 50, 10, 50)
                                                 << QLine(100, 50, 10, 50);
    // For the second view the pointer decides, not the line: with the pointer at x = 400, on the
    // primary, 100 becomes 900. The next row gives the same line with the pointer at 1700 and it
    // stays as it is.
    QTest::newRow("second: pointer on primary") << 800 << "second" << cOnPrimary << QLine(100, 100, 120, 100)
                                                << QLine(900, 100, 920, 100);
    QTest::newRow("second: pointer on second") << 800 << "second" << cOffPrimary << QLine(100, 100, 120, 100)
                                               << QLine(100, 100, 120, 100);
    // 100 becomes 900, but an x of exactly 0 stays 0 and is not carried across.
    QTest::newRow("primary unseen: pointer on primary")
        << 800 << "primaryUnseen" << cOnPrimary << QLine(100, 100, 0, 100) << QLine(900, 100, 0, 100);
    QTest::newRow("second unseen: second to the right")
        << 800 << "secondUnseen" << cOffPrimary << QLine(900, 100, 950, 100) << QLine(100, 100, 150, 100);
    // The shift follows the side of the second screen: -700 + 800 = 100 here, against 900 - 800 =
    // 100 in the row above.
    QTest::newRow("second unseen: second to the left")
        << -800 << "secondUnseen" << cOffPrimary << QLine(-700, 100, -650, 100) << QLine(100, 100, 150, 100);
}

void TestWbCanvas::carryBetweenScreens()
{
    QFETCH(int, secondLeft);
    QFETCH(QString, call);
    QFETCH(QPoint, cursor);
    QFETCH(QLine, given);
    QFETCH(QLine, drawn);
    // Only the board's own idea of the screens is replaced. The real screen stays one of
    // 1920x1080, so both pointer positions of the rows can be reached.
    mpBoard->mrectPrimary = QRect(0, 0, 800, 600);
    mpBoard->mSecondaryRect = QRect(secondLeft, 0, 800, 600);
    OtherScreenView *pSecond = new OtherScreenView(mpBoard, nullptr);
    OtherScreenScene *pSecondPage = new OtherScreenScene(pSecond, nullptr);
    mpBoard->mlstOtherScenes << pSecondPage;
    pSecond->setScene(pSecondPage);
    // Covers x from 1000 to 1299, so neither pointer position, 400 nor 1700, lies over this
    // window.
    pSecond->setGeometry(1000, 100, 300, 200);
    pSecond->show();
    mpBoard->mpOtherScreenView = pSecond;
    QCursor::setPos(cursor);
    // The rows for the second view depend on where the pointer is, so it must have arrived before
    // any line is drawn.
    QTRY_COMPARE(QCursor::pos(), cursor);

    QGraphicsScene *pTarget = nullptr;
    if (call == QLatin1String("primary")) {
        view()->drawLineTo(given.p1(), given.p2(), pen(Qt::red), 0);
        pTarget = page();
    } else if (call == QLatin1String("second")) {
        pSecond->drawLineTo(given.p1(), given.p2(), pen(Qt::red), 0);
        pTarget = pSecondPage;
    } else if (call == QLatin1String("primaryUnseen")) {
        view()->drawLineToUnseenScene(given.p1(), given.p2(), pen(Qt::red), pSecondPage, 0);
        pTarget = pSecondPage;
        // The call goes to the primary view but draws on the second screen's page, and the record
        // lands in the view that shows that page. The last branch checks the same in the other
        // direction.
        QCOMPARE(pSecond->mmapPageToStrokes.size(), 1);
    } else {
        pSecond->drawLineToUnseenScene(given.p1(), given.p2(), pen(Qt::red), page(), 0);
        pTarget = page();
        QCOMPARE(view()->mmapPageToStrokes.size(), 1);
    }
    const QList<QGraphicsPolygonItem *> lstDrawn = segments(pTarget);
    QCOMPARE(lstDrawn.size(), 1);
    QCOMPARE(lstDrawn.first()->polygon().first().toPoint(), drawn.p1());
    QCOMPARE(lstDrawn.first()->polygon().last().toPoint(), drawn.p2());

    // The eraser carries its points the same way before it erases.
    if (call == QLatin1String("primary")) {
        // Both points lose their fractions and fall on the same whole point: (900.7, 100.4) and
        // (900.2, 100.9) both give (900, 100). The sweep is therefore a circle, and it reaches the
        // start of the drawn line only if it is carried like the line was.
        view()->eraserLineTo(QPointF(given.p1()) + QPointF(0.7, 0.4), QPointF(given.p1()) + QPointF(0.2, 0.9));
        QVERIFY(segments(pTarget).isEmpty());
    }
    // The board must let go of the view before it is deleted, or it would hold a pointer to a
    // destroyed object.
    mpBoard->mpOtherScreenView = nullptr;
    delete pSecond;
}

void TestWbCanvas::capsuleOfLineToPolygon_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<double>("width");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    const QLineF cLine(0, 0, 100, 0);
    // A width of 45 gives a reach of 22.5 to each side and around both ends, so the rows test 22
    // as inside and 23 as outside.
    QTest::newRow("behind the start") << cLine << 45.0 << QPointF(-22, 0) << true;
    QTest::newRow("side, inside") << cLine << 45.0 << QPointF(50, 22) << true;
    QTest::newRow("beyond the end") << cLine << 45.0 << QPointF(122, 0) << true;
    QTest::newRow("side, outside") << cLine << 45.0 << QPointF(50, 23) << false;
    QTest::newRow("past the end cap") << cLine << 45.0 << QPointF(123, 0) << false;
    QTest::newRow("slanted line, on it") << QLineF(0, 0, 100, 100) << 45.0 << QPointF(50, 50) << true;
    // (70, 30) lies 40 / √2, about 28.3, from the diagonal, more than 22.5.
    QTest::newRow("slanted line, beside") << QLineF(0, 0, 100, 100) << 45.0 << QPointF(70, 30) << false;
    QTest::newRow("point: circle") << QLineF(10, 10, 10, 10) << 45.0 << QPointF(10, 32) << true;
    // (27, 27) is 17 away from the centre on each axis, which a square of half-width 22.5 would
    // contain, but about 24 away in a straight line. The row tells a circle from a square.
    QTest::newRow("point: outside circle") << QLineF(10, 10, 10, 10) << 45.0 << QPointF(27, 27) << false;
}

void TestWbCanvas::capsuleOfLineToPolygon()
{
    QFETCH(QLineF, line);
    QFETCH(double, width);
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    const QPolygonF cCapsule = view()->lineToPolygon(line, width);
    // Under odd-even filling a point enclosed twice counts as outside, so an outline that folds
    // over itself at a tested point would fail as well.
    QCOMPARE(cCapsule.containsPoint(point, Qt::OddEvenFill), inside);
}

// Whole segments go when the sweep meets their centre line, whatever their
// pen width and whatever eraser size the controller set.
void TestWbCanvas::eraserTouchesCentreLineOnly_data()
{
    QTest::addColumn<QLine>("segment");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<double>("eraserSize");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("erased");
    // The centre line is 25 away, beyond the reach of 22.5. The paint of the 8 wide pen comes as
    // near as 21, which must not count.
    QTest::newRow("width 8, 25 away") << QLine(100, 125, 300, 125) << 8 << 20.0 << QPointF(100, 100)
                                      << QPointF(300, 100) << false;
    QTest::newRow("width 8, 20 away") << QLine(100, 120, 300, 120) << 8 << 20.0 << QPointF(100, 100)
                                      << QPointF(300, 100) << true;
    // The same distance of 25 with an eraser size of 100: the segment stays, so the size set on
    // the view does not widen the sweep.
    QTest::newRow("size 100 erases as 20") << QLine(100, 125, 300, 125) << 3 << 100.0 << QPointF(100, 100)
                                           << QPointF(300, 100) << false;
    // The sweep crosses 10 units from the left end and the whole 1400 long segment goes; nothing
    // is cut in two.
    QTest::newRow("long segment crossed at one end") << QLine(100, 500, 1500, 500) << 3 << 20.0
                                                     << QPointF(110, 450) << QPointF(110, 550) << true;
    // The distance from the circle's centre to the segment's end is 280 - 260 = 20, within 22.5.
    // In the next row it is 25 and the segment stays.
    QTest::newRow("press without movement: circle of 45") << QLine(200, 200, 200, 260) << 3 << 20.0
                                                         << QPointF(200, 280) << QPointF(200, 280) << true;
    QTest::newRow("circle misses") << QLine(200, 200, 200, 260) << 3 << 20.0 << QPointF(200, 285)
                                   << QPointF(200, 285) << false;
    // (10.9, 10.9) is cut to (10, 10), 23 from the segment at y = 33 and out of reach. Rounding to
    // (11, 11) would make it 22 and erase it.
    QTest::newRow("truncated, not rounded") << QLine(10, 33, 10, 40) << 3 << 20.0 << QPointF(10.9, 10.9)
                                            << QPointF(10.9, 10.9) << false;
    QTest::newRow("a dot") << QLine(400, 400, 400, 400) << 3 << 20.0 << QPointF(420, 400) << QPointF(420, 400)
                           << true;
}

void TestWbCanvas::eraserTouchesCentreLineOnly()
{
    QFETCH(QLine, segment);
    QFETCH(int, penWidth);
    QFETCH(double, eraserSize);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, erased);
    view()->drawLineTo(segment.p1(), segment.p2(), pen(Qt::black, penWidth), 0);
    // A far stroke that no sweep here reaches.
    view()->drawLineTo(QPoint(1800, 1000), QPoint(1810, 1000), pen(Qt::black), 0);
    view()->setEraserSize(eraserSize);
    view()->eraserLineTo(from, to);
    // The far stroke remains in every row, so 1 means that just the tested segment went. Page and
    // record must agree on it.
    QCOMPARE(segments(page()).size(), erased ? 1 : 2);
    QCOMPARE(view()->mmapPageToStrokes.size(), erased ? 1 : 2);
}

void TestWbCanvas::eraserLeavesPicturesAndTexts()
{
    QPixmap cPicture(60, 60);
    cPicture.fill(Qt::blue);
    auto *pImage = new WhiteBoardItems;
    pImage->setPixmap(cPicture);
    pImage->setPos(500, 500);
    page()->addItem(pImage);
    QGraphicsTextItem *pText = page()->addText(QStringLiteral("keeps"));
    pText->setPos(520, 530);
    view()->drawLineTo(QPoint(490, 530), QPoint(580, 530), pen(Qt::red), 0);
    // The sweep runs along the segment and straight across the picture, which spans 500 to 560
    // both ways. Only the segment may go, leaving the 2 other items.
    view()->eraserLineTo(QPointF(480, 530), QPointF(600, 530));
    QCOMPARE(page()->items().size(), 2);
    QVERIFY(page()->items().contains(pImage));
    QVERIFY(page()->items().contains(pText));
}

// Erased segments are deleted; the last-segment pointer that named one goes
// back to a placeholder, so the next stroke of its colour raises nothing that
// is gone.
void TestWbCanvas::erasedSegmentsLeaveNoPointers()
{
    const QPen cRed = pen(Qt::red);
    view()->drawLineTo(QPoint(100, 100), QPoint(200, 100), cRed, 0);
    view()->drawLineTo(QPoint(200, 100), QPoint(300, 100), cRed, 0);
    // Crosses the second segment at its middle, while the first ends at x = 200, 50 away and out
    // of reach.
    view()->eraserLineTo(QPointF(250, 80), QPointF(250, 120));
    QCOMPARE(segments(page()).size(), 1);
    QVERIFY(view()->mpStrokeItems[0]);
    // Slot 0 is the one used by red. Its pointer is never null, and a placeholder is known by
    // belonging to no scene.
    QVERIFY(!view()->mpStrokeItems[0]->scene());
    view()->drawLineTo(QPoint(300, 100), QPoint(400, 100), cRed, 0);
    view()->drawLineTo(QPoint(400, 100), QPoint(500, 100), cRed, 0);
    QCOMPARE(segments(page()).size(), 3);
    // The top item went and was replaced: values follow the page's real top.
    QGraphicsPolygonItem *pThird = view()->mmapPageToStrokes.values(page()).at(1);
    // The first segment still lies at 1, so the third is lifted to 1 + 1 = 2 once the fourth is
    // drawn. The record is newest first, which puts the third at index 1.
    QCOMPARE(pThird->zValue(), 2.0);
    mpBoard->SlotEraseAll();
    QVERIFY(page()->items().isEmpty());
    QVERIFY(view()->mmapPageToStrokes.isEmpty());
    view()->drawLineTo(QPoint(10, 10), QPoint(20, 10), cRed, 0);
    view()->drawLineTo(QPoint(20, 10), QPoint(30, 10), cRed, 0);
    // After erasing everything the stacking starts over: the first of the two new segments is
    // lifted to 1, not above the old values.
    QCOMPARE(view()->mmapPageToStrokes.values(page()).at(1)->zValue(), 1.0);
}

void TestWbCanvas::nullPagesChangeNothing()
{
    // This segment lies right on the path of the eraser calls below. Had one of them fallen back
    // to the shown page when given none, the count of 1 at the end would not hold.
    view()->drawLineTo(QPoint(10, 10), QPoint(20, 10), pen(Qt::red), 0);
    view()->drawLineToUnseenScene(QPoint(10, 10), QPoint(20, 20), pen(Qt::red), nullptr, 0);
    view()->eraserLineToUnseenScene(QPointF(10, 10), QPointF(20, 10), nullptr);
    OtherScreenView oSecond(mpBoard, nullptr);
    oSecond.drawLineTo(QPoint(10, 10), QPoint(20, 20), pen(Qt::red), 0);   // no page shown
    oSecond.drawLineToUnseenScene(QPoint(10, 10), QPoint(20, 20), pen(Qt::red), nullptr, 0);
    oSecond.eraserLineTo(QPointF(10, 10), QPointF(20, 10));
    oSecond.eraserLineToUnseenScene(QPointF(10, 10), QPointF(20, 10), nullptr);
    QCOMPARE(segments(page()).size(), 1);
    QVERIFY(oSecond.mmapPageToStrokes.isEmpty());
}

// With a frame active, a press on empty page space ends the frame through
// the page scene; the following move and release change nothing.
void TestWbCanvas::pressOnNothingDeletesFrame()
{
    QGraphicsTextItem *pText = page()->addText(QStringLiteral("framed"));
    pText->setPos(600, 400);
    // The frame is put up by hand: it has to be on the page, be named by mpFrame, stand in
    // mlstFrames and have the active flag set. Arrow mode replaces pen mode so that the press does
    // not start a stroke.
    auto *pFrame = new WhiteBoardItemRect(600, 400, 80, 30, pText, view());
    page()->addItem(pFrame);
    view()->mpFrame = pFrame;
    view()->mlstFrames << pFrame;
    view()->mbFrameActive = true;
    view()->mbArrowMode = true;
    view()->mbPenMode = false;
    QVERIFY(dragThrough(mpEnv, {QPoint(1200, 800), QPoint(1250, 820)}));
    QTRY_VERIFY(!view()->mpFrame);
    QVERIFY(view()->mlstFrames.isEmpty());
    QVERIFY(!view()->mbFrameActive);
    // Only the text is left: the frame goes, the item it surrounded stays where it was.
    QCOMPARE(page()->items().size(), 1);
    QCOMPARE(pText->pos(), QPointF(600, 400));
}

// A press on an item reaches only the frame: the picture does not move by
// Qt's own dragging and nothing becomes selected.
void TestWbCanvas::pressOnItemReachesOnlyFrame()
{
    QPixmap cPicture(100, 100);
    cPicture.fill(Qt::green);
    auto *pImage = new WhiteBoardItems;
    pImage->setPixmap(cPicture);
    pImage->setPos(700, 300);
    page()->addItem(pImage);
    auto *pFrame = new WhiteBoardItemRect(700, 300, 100, 100, pImage, view());
    page()->addItem(pFrame);
    view()->mpFrame = pFrame;
    view()->mlstFrames << pFrame;
    view()->mbFrameActive = true;
    view()->mbArrowMode = true;
    view()->mbPenMode = false;
    // Lands near the middle of the picture, well inside the frame, and keeps the button down so
    // that the state during the press can be read.
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("751"), QStringLiteral("351"),
                            QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTRY_VERIFY(pFrame->mbMoving);
    QVERIFY(pFrame->mpItemUnderPress);
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("851"), QStringLiteral("451"),
                            QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_VERIFY(!pFrame->mbMoving);
    // The pointer went 100 units right and down with the button held, yet the picture has not
    // moved.
    QCOMPARE(pImage->pos(), QPointF(700, 300));
    QVERIFY(page()->selectedItems().isEmpty());
    QCOMPARE(view()->mpFrame, pFrame);
}

void TestWbCanvas::noTranslucencyPaintsNoBackground()
{
    WhiteBoardView oView(mpBoard, nullptr);
    QGraphicsScene oPage;
    oPage.setBackgroundBrush(Qt::white);
    oView.setScene(&oPage);
    oView.resize(100, 100);
    QImage cImage(100, 100, QImage::Format_ARGB32);
    // Black stands for "not painted" and the page's brush is white, so the pixel in the middle
    // tells whether the background was drawn.
    cImage.fill(Qt::black);
    QPainter oPainter(&cImage);
    oView.render(&oPainter);
    oPainter.end();
    QCOMPARE(cImage.pixelColor(50, 50), QColor(Qt::black));
    oView.setAttribute(Qt::WA_TranslucentBackground);
    // Clears the first pass, so that the white found below can only come from the second one.
    cImage.fill(Qt::black);
    oPainter.begin(&cImage);
    oView.render(&oPainter);
    oPainter.end();
    QCOMPARE(cImage.pixelColor(50, 50), QColor(Qt::white));
}

static QString startScreen(TestEnv *pEnv, QString *pstrReason)
{
    // The size must match the geometry that initTestCase compares, or the whole run fails there.
    return startXvfbOf(pEnv, QStringLiteral("1920x1080x24"), pstrReason);
}
WHITEBOARD_TEST_MAIN(TestWbCanvas, startScreen)
#include "tst_wbcanvas.moc"
