// The whiteboard on two screens side by side (Xorg with two dummy heads,
// the second 1280x1024 right of a 1920x1080 primary): strokes and erasing
// carried between the screens both ways, the page that the second view does
// not show, and the second view's close closing the whole board.
#include <QDesktopWidget>
#include <QGraphicsPolygonItem>
#include <QtTest>

#include "CWBMainWidget.h"
#include "OtherScreenScene.h"
#include "OtherScreenView.h"
#include "WhiteBoardController.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

class TestWbDualHead : public QObject
{
    Q_OBJECT
public:
    explicit TestWbDualHead(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boardOnBothScreens();
    void strokesTravelBothWays();
    void strokeIntoPageNotShown();
    void closingSecondViewClosesBoard();

private:
    TestEnv *mpEnv;
    WhiteBoardController *mpBoard = nullptr;
    OtherScreenScene *mpPartner = nullptr;
    OtherScreenScene *newSecondPage();
    static int segmentsOn(QGraphicsScene *pPage);
    static bool redAlong(const QImage &cShot, int nY, int nFromX, int nToX);
    static bool whiteAlong(const QImage &cShot, int nY, int nFromX, int nToX);
    static QList<QPoint> line(int nY, int nFromX, int nToX);
};

void TestWbDualHead::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    // Only a machine without Xorg's dummy driver skips; one that has it and
    // cannot start the server fails.
    if (!baNoX.isEmpty() && (baNoX.contains("missing") || baNoX.contains("not installed")))
        QSKIP(baNoX.constData());
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    QCOMPARE(QApplication::desktop()->screenCount(), 2);
    QCOMPARE(QApplication::desktop()->screenGeometry(0), QRect(0, 0, 1920, 1080));
    QCOMPARE(QApplication::desktop()->screenGeometry(1), QRect(1920, 0, 1280, 1024));
}

OtherScreenScene *TestWbDualHead::newSecondPage()
{
    auto *pPage = new OtherScreenScene(mpBoard->mpOtherScreenView, nullptr);
    pPage->setSceneRect(mpBoard->mSecondaryRect);
    pPage->setBackgroundBrush(Qt::white);
    mpBoard->mlstOtherScenes << pPage;
    return pPage;
}

// The board with its first page sent to the second screen: the second view
// shows the partner page.
void TestWbDualHead::init()
{
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    QVERIFY(mpBoard->mpOtherScreenView);
    mpPartner = newSecondPage();
    mpBoard->mmapSceneToOtherScene.insert(mpBoard->mpView->scene(), mpPartner);
    mpBoard->mpOtherScreenView->setScene(mpPartner);
    mpBoard->showWindow(false);
    mpBoard->mpOtherScreenView->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpOtherScreenView));
}

void TestWbDualHead::cleanup()
{
    delete mpBoard;
    mpBoard = nullptr;
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
}

int TestWbDualHead::segmentsOn(QGraphicsScene *pPage)
{
    int nCount = 0;
    for (QGraphicsItem *pItem : pPage->items())
        nCount += pItem->type() == QGraphicsPolygonItem::Type;
    return nCount;
}

bool TestWbDualHead::redAlong(const QImage &cShot, int nY, int nFromX, int nToX)
{
    for (int x = nFromX; x <= nToX; x += 10)
        if (!pixelIs(cShot, QPoint(x, nY), Qt::red))
            return false;
    return true;
}

bool TestWbDualHead::whiteAlong(const QImage &cShot, int nY, int nFromX, int nToX)
{
    for (int x = nFromX; x <= nToX; x += 10)
        if (!pixelIs(cShot, QPoint(x, nY), Qt::white, 10))
            return false;
    return true;
}

QList<QPoint> TestWbDualHead::line(int nY, int nFromX, int nToX)
{
    QList<QPoint> lstPoints;
    for (int x = nFromX; x <= nToX; x += 20)
        lstPoints << QPoint(x, nY);
    return lstPoints;
}

void TestWbDualHead::boardOnBothScreens()
{
    QCOMPARE(mpBoard->mrectPrimary, QRect(0, 0, 1920, 1080));
    QCOMPARE(mpBoard->mSecondaryRect, QRect(1920, 0, 1280, 1024));
    QCOMPARE(mpBoard->mrectDesktop, QRect(0, 0, 3200, 1080));
    // The window is as high as the lower screen allows.
    QCOMPARE(mpBoard->mpMainWidget->geometry(), QRect(1, 1, 1919, 1023));
    QCOMPARE(mpBoard->mpOtherScreenView->geometry(), QRect(1920, 0, 1280, 1024));
    QVERIFY(mpBoard->mpOtherScreenView->mbPenMode);
    QCOMPARE(grabDesktop().width(), 3200);
}

// A stroke on the primary screen appears at the same place of the second
// screen and the other way round; the eraser on either screen takes both.
void TestWbDualHead::strokesTravelBothWays()
{
    QGraphicsScene *pPrimary = mpBoard->mpView->scene();
    QVERIFY(dragThrough(mpEnv, line(300, 300, 700)));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return redAlong(cShot, 300, 320, 680) && redAlong(cShot, 300, 1920 + 320, 1920 + 680);
    }));
    QVERIFY(dragThrough(mpEnv, line(600, 1920 + 200, 1920 + 500)));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return redAlong(cShot, 600, 1920 + 220, 1920 + 480) && redAlong(cShot, 600, 220, 480);
    }));
    QCOMPARE(segmentsOn(pPrimary), segmentsOn(mpPartner));
    QCOMPARE(mpBoard->mpView->mmapPageToStrokes.count(pPrimary), segmentsOn(pPrimary));
    QCOMPARE(mpBoard->mpOtherScreenView->mmapPageToStrokes.count(mpPartner), segmentsOn(mpPartner));

    mpBoard->SlotEraser();
    QVERIFY(dragThrough(mpEnv, line(300, 260, 740)));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return whiteAlong(cShot, 300, 300, 700) && whiteAlong(cShot, 300, 1920 + 300, 1920 + 700)
            && redAlong(cShot, 600, 220, 480);
    }));
    QVERIFY(dragThrough(mpEnv, line(600, 1920 + 160, 1920 + 540)));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return whiteAlong(cShot, 600, 200, 500) && whiteAlong(cShot, 600, 1920 + 200, 1920 + 500);
    }));
    QCOMPARE(segmentsOn(pPrimary), 0);
    QCOMPARE(segmentsOn(mpPartner), 0);
    QVERIFY(mpBoard->mpView->mmapPageToStrokes.isEmpty());
    QVERIFY(mpBoard->mpOtherScreenView->mmapPageToStrokes.isEmpty());
}

// While the second view shows another page, a primary stroke goes into the
// partner page directly, in second-screen coordinates; a stroke on a page
// with no primary partner stays on its screen.
void TestWbDualHead::strokeIntoPageNotShown()
{
    OtherScreenScene *pOther = newSecondPage();
    mpBoard->mpOtherScreenView->setScene(pOther);
    QVERIFY(dragThrough(mpEnv, line(400, 300, 600)));
    QTRY_VERIFY(segmentsOn(mpBoard->mpView->scene()) > 5);
    QVERIFY(waitForDesktop([](const QImage &cShot) { return redAlong(cShot, 400, 320, 580); }));
    QVERIFY(whiteAlong(grabDesktop(), 400, 1920 + 320, 1920 + 580));
    QCOMPARE(segmentsOn(mpPartner), segmentsOn(mpBoard->mpView->scene()));
    QCOMPARE(mpBoard->mpOtherScreenView->mmapPageToStrokes.count(mpPartner), segmentsOn(mpPartner));
    for (QGraphicsItem *pItem : mpPartner->items())
        QVERIFY(pItem->sceneBoundingRect().left() > 1920 + 250);
    QCOMPARE(segmentsOn(pOther), 0);

    const int nPrimary = segmentsOn(mpBoard->mpView->scene());
    QVERIFY(dragThrough(mpEnv, line(800, 1920 + 300, 1920 + 500)));
    QVERIFY(waitForDesktop([](const QImage &cShot) { return redAlong(cShot, 800, 1920 + 320, 1920 + 480); }));
    QCOMPARE(segmentsOn(mpBoard->mpView->scene()), nPrimary);
}

void TestWbDualHead::closingSecondViewClosesBoard()
{
    mpBoard->mpView->drawLineTo(QPoint(100, 100), QPoint(200, 100), QPen(Qt::red, 3), 0);
    QVERIFY(mpBoard->mpOtherScreenView->close());
    QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
    QVERIFY(!mpBoard->mpView->isVisible());
    QVERIFY(!mpBoard->mpOtherScreenView->isVisible());
    QVERIFY(mpBoard->mpView->scene()->items().isEmpty());
}

static QString startScreens(TestEnv *pEnv, QString *pstrReason)
{
    return startDualHeadOf(pEnv, QStringLiteral("1280x1024"), pstrReason);
}
WHITEBOARD_TEST_MAIN(TestWbDualHead, startScreens)
#include "tst_wbdualhead.moc"
