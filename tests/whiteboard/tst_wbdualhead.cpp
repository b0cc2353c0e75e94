// The whiteboard on two screens side by side (Xorg with two dummy heads,
// the second 1280x1024 right of a 1920x1080 primary): strokes and erasing
// carried between the screens both ways, the page that the second view does
// not show, pictures and texts with their copies on the partner page (frame,
// resize, close), the Send and Retrieve buttons, and the second view's close
// closing the whole board.
#include <QDir>
#include "TestEnv.h"
#include <QGraphicsPolygonItem>
#include <QGraphicsSvgItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "OtherScreenScene.h"
#include "OtherScreenView.h"
#include "ToolBar.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"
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
    void pictureOnBothPagesClosesOnBoth();
    void resizeReachesCopy();
    void pictureIntoPageNotShown();
    void textOnBothPages();
    void sendAndRetrieveFollowGestures();
    void textTypedOnSecondScreen();
    void entriesOpenOnBothScreens();
    void pictureDraggedOnSecondScreen();
    void pictureDragCarriesCopy();
    void pictureFramedOnSecondScreen();
    void closedPicturesFreedOnce_data();
    void closedPicturesFreedOnce();
    void erasedPicturePutAgainCloses();
    void closingSecondViewClosesBoard();

    // Send, Retrieve and the layouts start from a board whose second view
    // was never shown.
    void copyOffsets_data();
    void copyOffsets();
    void sendTwiceAndRetrieve();
    void textWidthOnlyInLayout();
    void pagingKeepsMultiScreenLayout();
    void pageWidthGivesMode_data();
    void pageWidthGivesMode();
    void wideModeAndBack();

private:
    TestEnv *mpEnv;
    WhiteBoardController *mpBoard = nullptr;
    OtherScreenScene *mpPartner = nullptr;
    OtherScreenScene *newSecondPage();
    static int segmentsOn(QGraphicsScene *pPage);
    static bool redAlong(const QImage &cShot, int nY, int nFromX, int nToX);
    static bool whiteAlong(const QImage &cShot, int nY, int nFromX, int nToX);
    static QList<QPoint> line(int nY, int nFromX, int nToX);
    QString mstrPicture;
    // The test's picture, or the file strPath when given.
    WhiteBoardItems *putPicture(int nX, int nY, int nWidth, int nHeight, const QString &strPath = QString());
    bool click(const QPoint &cAt);
    static QList<QGraphicsItem *> itemsOfType(QGraphicsScene *pPage, int nType);
};

bool TestWbDualHead::click(const QPoint &cAt)
{
    return xdotool(mpEnv, {QStringLiteral("mousemove"), QString::number(cAt.x() - 7), QString::number(cAt.y() - 5),
                           QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
}

QList<QGraphicsItem *> TestWbDualHead::itemsOfType(QGraphicsScene *pPage, int nType)
{
    QList<QGraphicsItem *> lstItems;
    for (QGraphicsItem *pItem : pPage->items())
        if (pItem->type() == nType && !pItem->parentItem())
            lstItems << pItem;
    return lstItems;
}

// A picture put on the board as the controller does after a file dialog.
WhiteBoardItems *TestWbDualHead::putPicture(int nX, int nY, int nWidth, int nHeight, const QString &strPath)
{
    mpBoard->mnImgX = nX;
    mpBoard->mnImgY = nY;
    mpBoard->mnImgWidth = nWidth;
    mpBoard->mnImgHeight = nHeight;
    mpBoard->SlotChkAndSetImg(strPath.isEmpty() ? mstrPicture : strPath);
    return mpBoard->mpView->mpImageItem;
}

void TestWbDualHead::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    // Only a machine without Xorg's dummy driver skips; one that has it and
    // cannot start the server fails.
    if (!baNoX.isEmpty() && (baNoX.contains("missing") || baNoX.contains("not installed")))
        QSKIP(baNoX.constData());
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    QCOMPARE(Screens::count(), 2);
    QCOMPARE(Screens::geometry(0), QRect(0, 0, 1920, 1080));
    QCOMPARE(Screens::geometry(1), QRect(1920, 0, 1280, 1024));
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("tmp"))));
    qputenv("TMPDIR", mpEnv->path(QStringLiteral("tmp")).toLocal8Bit());
    QImage cPicture(60, 30, QImage::Format_RGB32);
    cPicture.fill(Qt::blue);
    mstrPicture = mpEnv->path(QStringLiteral("picture.png"));
    QVERIFY(cPicture.save(mstrPicture, "PNG"));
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
// shows the partner page (for the Send and layout tests, a board as it
// opens, the second view hidden).
void TestWbDualHead::init()
{
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    QVERIFY(mpBoard->mpOtherScreenView);
    static const QStringList lstFresh{QStringLiteral("copyOffsets"), QStringLiteral("sendTwiceAndRetrieve"),
                                      QStringLiteral("textWidthOnlyInLayout"),
                                      QStringLiteral("pagingKeepsMultiScreenLayout"),
                                      QStringLiteral("pageWidthGivesMode"), QStringLiteral("wideModeAndBack")};
    if (lstFresh.contains(QLatin1String(QTest::currentTestFunction()))) {
        mpPartner = nullptr;
        mpBoard->showWindow(false);
        QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
        QVERIFY(!mpBoard->mpOtherScreenView->isVisible());
        // Send is pressed on the primary screen's bar.
        QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("900")}));
        return;
    }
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
    QDir(mpEnv->path(QStringLiteral("tmp/WhiteBoard"))).removeRecursively();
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

// A stroke's press point is taken in the view's coordinates, one pixel off
// the later points at the window's (1, 1); on a loaded machine the first
// motions arrive merged, and the first segment then runs a pixel askew over
// a long stretch. The stroke counts as passing x when one of the three
// pixels around nY is red.
bool TestWbDualHead::redAlong(const QImage &cShot, int nY, int nFromX, int nToX)
{
    for (int x = nFromX; x <= nToX; x += 10)
        if (!pixelIs(cShot, QPoint(x, nY - 1), Qt::red) && !pixelIs(cShot, QPoint(x, nY), Qt::red)
            && !pixelIs(cShot, QPoint(x, nY + 1), Qt::red))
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

// A picture goes onto both pages under one name, x carried onto the second
// screen; its frame's close handle takes it off both.
void TestWbDualHead::pictureOnBothPagesClosesOnBoth()
{
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    QGraphicsScene *pPrimary = mpBoard->mpView->scene();
    WhiteBoardItems *pImage = putPicture(400, 300, 200, 100);
    QVERIFY(pImage);
    WhiteBoardItems *pCopy = pSecond->mpImageItem;
    QVERIFY(pCopy && pCopy != pImage);
    QCOMPARE(pImage->scene(), pPrimary);
    QCOMPARE(pCopy->scene(), mpPartner);
    QCOMPARE(pCopy->pos(), QPointF(2320, 300));
    QCOMPARE(pCopy->pixmap().size(), QSize(200, 100));
    const QString strName = mpBoard->mpView->imageName(pImage);
    QCOMPARE(pSecond->imageName(pCopy), strName);
    QCOMPARE(mpBoard->mlstSavedImages.size(), 1);
    QCOMPARE(pSecond->mmapImageToFile.value(pCopy), mpBoard->mpView->mmapImageToFile.value(pImage));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return pixelIs(cShot, QPoint(500, 350), Qt::blue) && pixelIs(cShot, QPoint(2420, 350), Qt::blue);
    }));

    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(mpBoard->mpView->mpFrame && mpBoard->mpView->mpFrame->scene());
    QVERIFY(click(QPoint(395, 295)));
    QTRY_VERIFY(!pImage->scene());
    QVERIFY(!pCopy->scene());
    QVERIFY(!mpBoard->mpView->mmapPageToImageNames.contains(pPrimary, strName));
    QVERIFY(!pSecond->mmapPageToImageNames.contains(mpPartner, strName));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return pixelIs(cShot, QPoint(500, 350), Qt::white, 10) && pixelIs(cShot, QPoint(2420, 350), Qt::white, 10);
    }));
}

// Stretching the picture by its corner stretches the copy on the second
// screen too, at x carried over.
void TestWbDualHead::resizeReachesCopy()
{
    WhiteBoardItems *pImage = putPicture(400, 300, 200, 100);
    WhiteBoardItems *pCopy = mpBoard->mpOtherScreenView->mpImageItem;
    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(mpBoard->mpView->mpFrame && mpBoard->mpView->mpFrame->scene());
    QVERIFY(dragThrough(mpEnv, {QPoint(590, 390), QPoint(650, 450), QPoint(700, 500)}));
    QTRY_COMPARE(pImage->pixmap().size(), QSize(307, 207));
    QCOMPARE(pImage->pos(), QPointF(392.5, 292.5));
    QCOMPARE(pCopy->pixmap().size(), QSize(307, 207));
    QCOMPARE(pCopy->pos(), QPointF(1920 + 392.5, 292.5));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return pixelIs(cShot, QPoint(600, 460), Qt::blue) && pixelIs(cShot, QPoint(1920 + 600, 460), Qt::blue);
    }));
}

// With the second view on another page, the copy goes into the partner page
// directly and is recorded there.
void TestWbDualHead::pictureIntoPageNotShown()
{
    OtherScreenScene *pOther = newSecondPage();
    mpBoard->mpOtherScreenView->setScene(pOther);
    WhiteBoardItems *pImage = putPicture(100, 200, 120, 60);
    WhiteBoardItems *pCopy = mpBoard->mpOtherScreenView->mpImageItem;
    QVERIFY(pImage && pCopy);
    QCOMPARE(pCopy->scene(), mpPartner);
    QCOMPARE(pCopy->pos(), QPointF(2020, 200));
    QVERIFY(itemsOfType(pOther, QGraphicsPixmapItem::Type).isEmpty());
    QCOMPARE(mpBoard->mpOtherScreenView->mmapPageToImageNames.values(mpPartner),
             QStringList{mpBoard->mpView->imageName(pImage)});
}

// A finished text appears on the partner page at x carried over; finishing
// it again after an edit leaves one copy; closing its frame removes both.
void TestWbDualHead::textOnBothPages()
{
    WhiteBoardView *pView = mpBoard->mpView;
    QGraphicsScene *pPrimary = pView->scene();
    auto finish = [&](const QString &strText, QGraphicsTextItem *pEdited) {
        pView->mpTextItem = pEdited ? pEdited : new QGraphicsTextItem;
        if (!pEdited)
            pPrimary->addItem(pView->mpTextItem);
        pView->mpTextItem->setPlainText(strText);
        pView->mnTextX = 300;
        pView->mnTextY = 500;
        pView->SetTextOnView();
    };
    finish(QStringLiteral("both screens"), nullptr);
    QCOMPARE(pView->mnTextX, 2220);
    QList<QGraphicsItem *> lstCopies = itemsOfType(mpPartner, QGraphicsTextItem::Type);
    QCOMPARE(lstCopies.size(), 1);
    auto *pCopy = static_cast<QGraphicsTextItem *>(lstCopies.first());
    QCOMPARE(pCopy->toPlainText(), QStringLiteral("both screens"));
    QCOMPARE(pCopy->pos(), QPointF(2220, 500));
    QCOMPARE(mpBoard->mpOtherScreenView->mmapTextToPos.value(pCopy), QPoint(2220, 500));

    auto *pText = static_cast<QGraphicsTextItem *>(itemsOfType(pPrimary, QGraphicsTextItem::Type).first());
    finish(QStringLiteral("both screens, edited"), pText);
    QTRY_COMPARE(itemsOfType(mpPartner, QGraphicsTextItem::Type).size(), 1);
    QCOMPARE(itemsOfType(pPrimary, QGraphicsTextItem::Type).size(), 1);
    pCopy = static_cast<QGraphicsTextItem *>(itemsOfType(mpPartner, QGraphicsTextItem::Type).first());
    QCOMPARE(pCopy->toPlainText(), QStringLiteral("both screens, edited"));
    QCOMPARE(mpBoard->mpOtherScreenView->mmapPageToTexts.count(mpPartner), 1);

    mpBoard->SlotArrow();
    QVERIFY(click(QPoint(320, 512)));
    QTRY_VERIFY(pView->mpFrame && pView->mpFrame->scene());
    QVERIFY(click(QPoint(295, 495)));
    QTRY_VERIFY(itemsOfType(pPrimary, QGraphicsTextItem::Type).isEmpty());
    QVERIFY(itemsOfType(mpPartner, QGraphicsTextItem::Type).isEmpty());
    QVERIFY(pView->mmapTextToPos.isEmpty());
    QVERIFY(mpBoard->mpOtherScreenView->mmapTextToPos.isEmpty());
}

// Send: on after a gesture while the page holds something the second screen
// does not show; off while it shows the partner page. Retrieve: on after a
// gesture on a second-screen page whose partner the primary does not show.
void TestWbDualHead::sendAndRetrieveFollowGestures()
{
    QToolButton *pSend = mpBoard->mcBtnSend;
    QToolButton *pRetrieve = mpBoard->mcBtnRetrieve;
    QVERIFY(dragThrough(mpEnv, line(400, 300, 500)));
    QTRY_VERIFY(!mpBoard->mpView->mbButtonDown);
    QVERIFY(!pSend->isEnabled());
    QVERIFY(mpBoard->mcBtnSaveNotes->isEnabled());

    OtherScreenScene *pOther = newSecondPage();
    mpBoard->mpOtherScreenView->setScene(pOther);
    QVERIFY(dragThrough(mpEnv, line(500, 300, 500)));
    QTRY_VERIFY(pSend->isEnabled());

    QVERIFY(!pRetrieve->isEnabled());
    QVERIFY(dragThrough(mpEnv, line(700, 1920 + 300, 1920 + 500)));
    QTRY_VERIFY(pRetrieve->isEnabled());
    QVERIFY(segmentsOn(pOther) > 0);
}

// The text tool on the second screen: the entry typed there is finished by
// the next click, mirrored onto the primary page at x carried back, and the
// board goes back to the arrow.
void TestWbDualHead::textTypedOnSecondScreen()
{
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    // An entry left empty goes with the next tool.
    mpBoard->SlotAddText();
    QVERIFY(click(QPoint(2500, 600)));
    QTRY_VERIFY(pSecond->mpTextItem);
    mpBoard->SlotArrow();
    QVERIFY(!pSecond->mpTextItem);
    QTRY_VERIFY(itemsOfType(mpPartner, QGraphicsTextItem::Type).isEmpty());

    mpBoard->SlotAddText();
    QVERIFY(pSecond->mbTextArmed && pSecond->mbTextEditing);
    QVERIFY(click(QPoint(2300, 400)));
    QTRY_VERIFY(pSecond->mpTextItem);
    QCOMPARE(QPoint(pSecond->mnTextX, pSecond->mnTextY), QPoint(2300, 400));
    pSecond->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pSecond));
    QVERIFY(xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                            QStringLiteral("over there")}));
    QTRY_COMPARE(pSecond->mpTextItem->toPlainText(), QStringLiteral("over there"));
    QVERIFY(click(QPoint(2700, 800)));
    QTRY_VERIFY(!pSecond->mpTextItem);
    const QList<QGraphicsItem *> lstHere = itemsOfType(mpPartner, QGraphicsTextItem::Type);
    const QList<QGraphicsItem *> lstThere = itemsOfType(mpBoard->mpView->scene(), QGraphicsTextItem::Type);
    QCOMPARE(lstHere.size(), 1);
    QCOMPARE(lstThere.size(), 1);
    QCOMPARE(lstHere.first()->pos(), QPointF(2300, 400));
    QCOMPARE(lstThere.first()->pos(), QPointF(380, 400));
    QCOMPARE(static_cast<QGraphicsTextItem *>(lstThere.first())->toPlainText(), QStringLiteral("over there"));
    QCOMPARE(mpBoard->mpView->mmapTextToPos.value(static_cast<QGraphicsTextItem *>(lstThere.first())),
             QPoint(380, 400));
    QVERIFY(pSecond->mbArrowMode && mpBoard->mpView->mbArrowMode);
    QVERIFY(!pSecond->mbRubberBandActive);
}

// An entry open on each screen when a tool is chosen: each becomes a text
// of both pages (finishing the primary's leaves the second screen's entry
// open to be finished in its turn), nothing of them stays editable, and the
// export holds both.
void TestWbDualHead::entriesOpenOnBothScreens()
{
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    WhiteBoardView *pView = mpBoard->mpView;
    auto typeInto = [this](QWidget *pWindow, QGraphicsTextItem **ppEntry, const QString &strText) {
        pWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pWindow));
        QVERIFY(xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), strText}));
        QTRY_COMPARE((*ppEntry)->toPlainText(), strText);
    };
    mpBoard->SlotAddText();
    QVERIFY(click(QPoint(400, 500)));
    QTRY_VERIFY(pView->mpTextItem);
    typeInto(mpBoard->mpMainWidget, &pView->mpTextItem, QStringLiteral("one here"));
    QVERIFY(pSecond->mbTextArmed);
    QVERIFY(click(QPoint(2300, 300)));
    QTRY_VERIFY(pSecond->mpTextItem);
    typeInto(pSecond, &pSecond->mpTextItem, QStringLiteral("two there"));
    QVERIFY(pView->mpTextItem);
    QVERIFY(click(mpBoard->mcBtnPen->mapToGlobal(mpBoard->mcBtnPen->rect().center())));
    QTRY_VERIFY(pView->mbPenMode && pSecond->mbPenMode);
    QVERIFY(!pView->mpTextItem);
    QVERIFY(!pSecond->mpTextItem);
    for (QGraphicsScene *pPage : {static_cast<QGraphicsScene *>(pView->scene()), static_cast<QGraphicsScene *>(mpPartner)}) {
        QStringList lstTexts;
        for (QGraphicsItem *pItem : itemsOfType(pPage, QGraphicsTextItem::Type)) {
            auto *pText = static_cast<QGraphicsTextItem *>(pItem);
            QCOMPARE(pText->textInteractionFlags(), Qt::NoTextInteraction);
            lstTexts << pText->toPlainText();
        }
        lstTexts.sort();
        QCOMPARE(lstTexts, (QStringList{QStringLiteral("one here"), QStringLiteral("two there")}));
    }
    QCOMPARE(pSecond->mmapTextToPos.size(), 2);
    QCOMPARE(pView->mmapTextToPos.size(), 2);
    const QString strPdf = mpEnv->path(QStringLiteral("both.pdf"));
    QVERIFY(mpBoard->SaveFileAsPDF(strPdf));
    QProcess oText;
    oText.start(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")});
    QVERIFY(TestEnv::waitEnded(oText, 60000));
    const QString strText = QString::fromUtf8(oText.readAllStandardOutput());
    QVERIFY2(strText.contains(QStringLiteral("one here")) && strText.contains(QStringLiteral("two there")),
             qPrintable(strText));
}

// The picture tool on the second screen: the band's rectangle there, the
// picture on both pages.
void TestWbDualHead::pictureDraggedOnSecondScreen()
{
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    mpBoard->SlotAddImage();
    answerNextFileDialog(this, mstrPicture);
    QVERIFY(dragThrough(mpEnv, {QPoint(2100, 300), QPoint(2200, 350), QPoint(2300, 400)}));
    QTRY_VERIFY(pSecond->mpImageItem && pSecond->mpImageItem->scene() == mpPartner);
    QCOMPARE(pSecond->mpImageItem->pos(), QPointF(2100, 300));
    QCOMPARE(pSecond->mpImageItem->pixmap().size(), QSize(201, 101));
    QCOMPARE(pSecond->mstrImagePath, mstrPicture);
    WhiteBoardItems *pCopy = mpBoard->mpView->mpImageItem;
    QVERIFY(pCopy);
    QCOMPARE(pCopy->scene(), mpBoard->mpView->scene());
    QCOMPARE(pCopy->pos(), QPointF(180, 300));
    QCOMPARE(mpBoard->mpView->imageName(pCopy), pSecond->imageName(pSecond->mpImageItem));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return pixelIs(cShot, QPoint(2200, 350), Qt::blue) && pixelIs(cShot, QPoint(280, 350), Qt::blue);
    }));
}

// Dragging a picture on the primary screen drags its copy on the second
// screen by the same steps; stretching it stops while the pointer is right
// of the primary screen.
void TestWbDualHead::pictureDragCarriesCopy()
{
    WhiteBoardItems *pImage = putPicture(400, 300, 200, 100);
    WhiteBoardItems *pCopy = mpBoard->mpOtherScreenView->mpImageItem;
    const QList<QPoint> lstPath = stepsFrom(QPoint(450, 330), QPoint(10, 4), 10);
    QVERIFY(dragThrough(mpEnv, lstPath));
    QTRY_VERIFY(!mpBoard->mpView->mbButtonDown);
    QCOMPARE(pImage->pos(), QPointF(500, 340));
    QCOMPARE(pCopy->pos(), QPointF(2420, 340));

    // The release framed the picture; its corner is dragged onto the second
    // screen and back.
    QTRY_VERIFY(mpBoard->mpView->mpFrame && mpBoard->mpView->mpFrame->scene());
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("688"), QStringLiteral("428"),
                            QStringLiteral("mousemove"), QStringLiteral("690"), QStringLiteral("430"),
                            QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                            QStringLiteral("800"), QStringLiteral("500")}));
    QTRY_COMPARE(pImage->pixmap().size(), QSize(307, 167));
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("2000"), QStringLiteral("600")}));
    QTest::qWait(300);
    QCOMPARE(pImage->pixmap().size(), QSize(307, 167));
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")}));
}

// A click on the copy on the second screen frames it there; its close
// handle takes the picture off both pages.
void TestWbDualHead::pictureFramedOnSecondScreen()
{
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    WhiteBoardItems *pImage = putPicture(400, 300, 200, 100);
    WhiteBoardItems *pCopy = pSecond->mpImageItem;
    QVERIFY(click(QPoint(2370, 330)));
    QTRY_VERIFY(pSecond->mpFrame && pSecond->mpFrame->scene() == mpPartner);
    QVERIFY(pSecond->mbFrameActive);
    QCOMPARE(pSecond->mpFrame->mpImage, pCopy);
    QCOMPARE(pSecond->mpFrame->rect(), QRectF(2320, 300, 200, 100));
    QVERIFY(!mpBoard->mpView->mpFrame);
    QVERIFY(click(QPoint(2315, 295)));
    QTRY_VERIFY(!pCopy->scene());
    QVERIFY(!pImage->scene());
    QTRY_VERIFY(!pSecond->mpFrame);
    QVERIFY(mpPartner->items().isEmpty());
    QVERIFY(mpBoard->mpView->scene()->items().isEmpty());
}

// One picture closed on the primary screen, another on the second: each
// view keeps its own of the four items, with their records, until its page
// is erased or the board goes; each is freed once and no record of either
// view names it.
void TestWbDualHead::closedPicturesFreedOnce_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("pages erased") << QStringLiteral("erase");
    QTest::newRow("second view closes the board") << QStringLiteral("close");
    QTest::newRow("board deleted") << QStringLiteral("delete");
}

void TestWbDualHead::closedPicturesFreedOnce()
{
    QFETCH(QString, end);
    WhiteBoardView *pFirst = mpBoard->mpView;
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    QGraphicsScene *pPrimary = pFirst->scene();
    WhiteBoardItems *pTop = putPicture(400, 300, 200, 100);
    WhiteBoardItems *pTopCopy = pSecond->mpImageItem;
    WhiteBoardItems *pLow = putPicture(400, 600, 200, 100);
    WhiteBoardItems *pLowCopy = pSecond->mpImageItem;
    auto asSet = [](const QList<WhiteBoardItems *> &lstOf) {
        return QSet<WhiteBoardItems *>(lstOf.begin(), lstOf.end());
    };
    const QList<WhiteBoardItems *> lstItems{pTop, pTopCopy, pLow, pLowCopy};
    QCOMPARE(asSet(lstItems).size(), 4);
    QList<QPointer<FreedSpy>> lstSpies;
    QList<QSharedPointer<QSignalSpy>> lstFreed;
    for (WhiteBoardItems *pItem : lstItems) {
        lstSpies << new FreedSpy(pItem);
        lstFreed << QSharedPointer<QSignalSpy>::create(lstSpies.last().data(), &QObject::destroyed);
    }
    auto freedCounts = [&] {
        QList<int> lstCounts;
        for (const QSharedPointer<QSignalSpy> &pFreed : qAsConst(lstFreed))
            lstCounts << pFreed->count();
        return lstCounts;
    };

    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(pFirst->mpFrame && pFirst->mpFrame->scene());
    QVERIFY(click(QPoint(395, 295)));
    QTRY_VERIFY(!pTop->scene() && !pTopCopy->scene());
    QTRY_VERIFY(!pFirst->mpFrame);
    QVERIFY(click(QPoint(2370, 630)));
    QTRY_VERIFY(pSecond->mpFrame && pSecond->mpFrame->scene() == mpPartner);
    QCOMPARE(pSecond->mpFrame->mpImage, pLowCopy);
    QVERIFY(click(QPoint(2315, 595)));
    QTRY_VERIFY(!pLow->scene() && !pLowCopy->scene());
    QTRY_VERIFY(!pSecond->mpFrame);
    QCOMPARE(asSet(pFirst->closedOn(pPrimary)), (QSet<WhiteBoardItems *>{pTop, pLow}));
    QCOMPARE(asSet(pSecond->closedOn(mpPartner)), (QSet<WhiteBoardItems *>{pTopCopy, pLowCopy}));
    // The records the close leaves, on both screens.
    QCOMPARE(pSecond->mmapImageToFile.value(pTopCopy), pFirst->mmapImageToFile.value(pTop));
    QCOMPARE(pSecond->mmapImageToFile.value(pLowCopy), pFirst->mmapImageToFile.value(pLow));
    QCOMPARE(freedCounts(), (QList<int>{0, 0, 0, 0}));

    const QList<QGraphicsScene *> lstPages{pPrimary, mpPartner};
    if (end == QLatin1String("erase")) {
        mpBoard->SlotEraseAll();
    } else if (end == QLatin1String("close")) {
        QVERIFY(pSecond->close());
        QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
        // The primary page was cleared; the partner page stays with the
        // board, and so do the second view's closed copies.
        QCOMPARE(freedCounts(), (QList<int>{1, 0, 1, 0}));
        for (WhiteBoardItems *pItem : {pTop, pLow})
            for (BoardView *pView : {static_cast<BoardView *>(pFirst), static_cast<BoardView *>(pSecond)})
                QCOMPARE(recordsNaming(pView, lstPages, pItem), QStringList());
        QCOMPARE(pSecond->closedOn(nullptr).size(), 2);
        delete mpBoard;
        mpBoard = nullptr;
    } else {
        delete mpBoard;
        mpBoard = nullptr;
    }
    QCOMPARE(freedCounts(), (QList<int>{1, 1, 1, 1}));
    for (const QPointer<FreedSpy> &pSpy : qAsConst(lstSpies))
        QVERIFY(pSpy.isNull());
    if (!mpBoard)
        return;
    for (WhiteBoardItems *pItem : lstItems)
        for (BoardView *pView : {static_cast<BoardView *>(pFirst), static_cast<BoardView *>(pSecond)})
            QCOMPARE(recordsNaming(pView, lstPages, pItem), QStringList());
}

// Erasing the pages frees a picture and its copy; no record of either view
// may name them after. The same saved file put again is then closed by its
// handle on both screens: the close looks for the copy among the second
// view's pictures of that file.
void TestWbDualHead::erasedPicturePutAgainCloses()
{
    WhiteBoardView *pFirst = mpBoard->mpView;
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    QGraphicsScene *pPrimary = pFirst->scene();
    const QList<QGraphicsScene *> lstPages{pPrimary, mpPartner};
    const QList<BoardView *> lstViews{pFirst, pSecond};
    WhiteBoardItems *pImage = putPicture(400, 300, 200, 100);
    WhiteBoardItems *pCopy = pSecond->mpImageItem;
    QVERIFY(pImage && pCopy && pCopy->scene() == mpPartner);
    const QString strSaved = pFirst->mmapImageToFile.value(pImage);
    const QString strName = pFirst->imageName(pImage);
    QCOMPARE(pSecond->mmapImageToFile.value(pCopy), strSaved);
    QPointer<FreedSpy> pImageSpy = new FreedSpy(pImage);
    QPointer<FreedSpy> pCopySpy = new FreedSpy(pCopy);

    mpBoard->SlotEraseAll();
    QVERIFY(pImageSpy.isNull() && pCopySpy.isNull());
    for (const QGraphicsItem *pGone : {static_cast<QGraphicsItem *>(pImage), static_cast<QGraphicsItem *>(pCopy)})
        for (BoardView *pView : lstViews)
            QCOMPARE(recordsNaming(pView, lstPages, pGone), QStringList());

    WhiteBoardItems *pAgain = putPicture(400, 300, 200, 100, strSaved);
    WhiteBoardItems *pAgainCopy = pSecond->mpImageItem;
    QVERIFY(pAgain && pAgainCopy && pAgainCopy->scene() == mpPartner);
    QCOMPARE(pFirst->mmapImageToFile.value(pAgain), strSaved);
    QCOMPARE(pSecond->mmapImageToFile.value(pAgainCopy), strSaved);
    QCOMPARE(pFirst->imageName(pAgain), strName);
    QCOMPARE(pSecond->imageName(pAgainCopy), strName);
    // The new pictures may take the freed ones' addresses: only the file's
    // entries tell a record left behind from theirs now.
    QCOMPARE(pFirst->mmapImageToFile.keys(strSaved), QList<WhiteBoardItems *>{pAgain});
    QCOMPARE(pSecond->mmapImageToFile.keys(strSaved), QList<WhiteBoardItems *>{pAgainCopy});

    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(pFirst->mpFrame && pFirst->mpFrame->scene());
    QCOMPARE(pFirst->mpFrame->mpImage, pAgain);
    QVERIFY(click(QPoint(395, 295)));
    QTRY_VERIFY(!pAgain->scene());
    QTRY_VERIFY(!pAgainCopy->scene());
    QCOMPARE(pFirst->closedOn(pPrimary), QList<WhiteBoardItems *>{pAgain});
    QCOMPARE(pSecond->closedOn(mpPartner), QList<WhiteBoardItems *>{pAgainCopy});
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

// Where copies land, for the second screen right of the primary (as here)
// and left of it (which X cannot show).
void TestWbDualHead::copyOffsets_data()
{
    QTest::addColumn<int>("nX");
    QTest::addColumn<QRect>("cPrimary");
    QTest::addColumn<QRect>("cSecond");
    QTest::addColumn<int>("nSent");
    QTest::addColumn<double>("dSentTextWidth");
    QTest::addColumn<int>("nBack");
    const QRect cPrimary(0, 0, 1920, 1080);
    const QRect cRight(1920, 0, 1280, 1024);
    const QRect cLeft(-1280, 0, 1280, 1024);
    QTest::newRow("right, x 10") << 10 << cPrimary << cRight << 1930 << 3200.0 - 1930 - 5 << 10;
    QTest::newRow("right, x 0 handed over as 0") << 0 << cPrimary << cRight << 0 << 3200.0 - 5 << -1920;
    QTest::newRow("right, text at 100") << 100 << cPrimary << cRight << 2020 << 1175.0 << 100;
    QTest::newRow("left, x 10") << 10 << cPrimary << cLeft << -1270 << 1265.0 << 650;
    QTest::newRow("left, x 0") << 0 << cPrimary << cLeft << 0 << -1.0 << 1920;
    QTest::newRow("left, negative x") << -300 << cPrimary << cLeft << -300 << 295.0 << 1620;
}

void TestWbDualHead::copyOffsets()
{
    QFETCH(int, nX);
    QFETCH(QRect, cPrimary);
    QFETCH(QRect, cSecond);
    QFETCH(int, nSent);
    QFETCH(double, dSentTextWidth);
    QFETCH(int, nBack);
    const int nDesktop = cPrimary.united(cSecond).width();
    QCOMPARE(WhiteBoardController::sentX(nX, cSecond.x()), nSent);
    QCOMPARE(WhiteBoardController::sentTextWidth(nSent, cSecond.x(), nDesktop), dSentTextWidth);
    QCOMPARE(WhiteBoardController::retrievedX(nSent, cPrimary.width(), cSecond.x()), nBack);
}

// Content of page 1: two red segments, a highlighter mark recorded as a
// view records strokes, pictures at x 10 and x 0 and a text at x 100.
// Sent twice it leaves one copy of each on one extended page, beside a
// picture put there directly; retrieved it replaces the page's content.
void TestWbDualHead::sendTwiceAndRetrieve()
{
    WhiteBoardView *pView = mpBoard->mpView;
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    mpBoard->SetAttributesGeoAccToMultiScrMode();
    QCOMPARE(mpBoard->mpMainWidget->geometry(), mpBoard->mrectPrimary);
    QGraphicsScene *pPage = pView->scene();
    pView->drawLineTo(QPoint(100, 300), QPoint(250, 300), QPen(Qt::red, 3), 0);
    pView->drawLineTo(QPoint(250, 300), QPoint(400, 300), QPen(Qt::red, 3), 0);
    auto *pMark = new QGraphicsPolygonItem(QPolygonF(QVector<QPointF>{QPointF(100, 700), QPointF(400, 700)}));
    pMark->setPen(QPen(QColor(255, 0, 0, 75), 12));
    pPage->addItem(pMark);
    pView->mmapPageToStrokes.insert(pPage, pMark);
    // The mark's end is seen by its spy: a segment drawn later may take the
    // freed mark's address.
    QPointer<FreedSpy> pMarkSpy(new FreedSpy(pMark));
    WhiteBoardItems *pAt10 = putPicture(10, 400, 60, 30);
    WhiteBoardItems *pAt0 = putPicture(0, 500, 60, 30);
    QVERIFY(pAt10 && pAt0);
    pView->mpTextItem = new QGraphicsTextItem;
    pPage->addItem(pView->mpTextItem);
    pView->mpTextItem->setPlainText(QStringLiteral("sent"));
    pView->mnTextX = 100;
    pView->mnTextY = 200;
    pView->SetTextOnView();
    QCOMPARE(itemsOfType(pPage, QGraphicsTextItem::Type).size(), 1);
    mpBoard->setOnOffPropOfSendBtn();
    QVERIFY(mpBoard->mcBtnSend->isEnabled());
    QVERIFY(!mpBoard->mcBtnRetrieve->isEnabled());

    mpBoard->SlotSendScreenOnExtendedScreen();
    QCOMPARE(mpBoard->mlstOtherScenes.size(), 1);
    QGraphicsScene *pExtended = mpBoard->mlstOtherScenes.first();
    QCOMPARE(mpBoard->mmapSceneToOtherScene.value(pPage), pExtended);
    QCOMPARE(pSecond->scene(), pExtended);
    QCOMPARE(pExtended->sceneRect(), QRectF(mpBoard->mSecondaryRect));
    QVERIFY(QTest::qWaitForWindowExposed(pSecond));
    QCOMPARE(pSecond->geometry(), QRect(1920, 0, 1280, 1024));
    QVERIFY(mpBoard->mpOtherToolBar->isVisible());
    QCOMPARE(mpBoard->mcLblOtherPageNo->text(), QStringLiteral("1"));
    QCOMPARE(mpBoard->mnPageCount, 2);
    QCOMPARE(mpBoard->mnCurrentPage, 2);
    QVERIFY(pView->scene() != pPage && pView->scene()->items().isEmpty());
    QVERIFY(!mpBoard->mcBtnSend->isEnabled());
    QVERIFY(mpBoard->mcBtnRetrieve->isEnabled());
    QVERIFY(!mpBoard->mcBtnOtherPrevPage->isEnabled());

    auto checkCopies = [&](int nPictures) {
        QCOMPARE(segmentsOn(pExtended), 2);
        for (QGraphicsItem *pItem : itemsOfType(pExtended, QGraphicsPolygonItem::Type))
            QCOMPARE(static_cast<QGraphicsPolygonItem *>(pItem)->pen().color().alpha(), 255);
        QCOMPARE(pSecond->mmapPageToStrokes.count(pExtended), 2);
        QCOMPARE(itemsOfType(pExtended, QGraphicsPixmapItem::Type).size(), nPictures);
        WhiteBoardItems *pCopy10 = pSecond->mmapNameToImage.value(pView->imageName(pAt10));
        WhiteBoardItems *pCopy0 = pSecond->mmapNameToImage.value(pView->imageName(pAt0));
        QVERIFY(pCopy10 && pCopy0);
        QCOMPARE(pCopy10->pos(), QPointF(1930, 400));
        // Handed over as 0, placed by the second view's own rule.
        QCOMPARE(pCopy0->pos(), QPointF(1920, 500));
        const QList<QGraphicsItem *> lstTexts = itemsOfType(pExtended, QGraphicsTextItem::Type);
        QCOMPARE(lstTexts.size(), 1);
        auto *pText = static_cast<QGraphicsTextItem *>(lstTexts.first());
        QCOMPARE(pText->toPlainText(), QStringLiteral("sent"));
        QCOMPARE(pText->pos(), QPointF(2020, 200));
        QCOMPARE(pText->pos().x() + pText->textWidth(), 3200.0 - 5);
        QCOMPARE(pSecond->mmapTextToPos.value(pText), QPoint(2020, 200));
        QCOMPARE(pSecond->mmapPageToTexts.count(pExtended), 1);
    };
    checkCopies(2);
    QVERIFY(pMark->scene() == pPage);
    QVERIFY(waitForDesktop(
        [](const QImage &cShot) {
            return redAlong(cShot, 300, 1920 + 110, 1920 + 390) && pixelIs(cShot, QPoint(1960, 415), Qt::blue);
        },
        20000));

    // A picture put on the extended page itself stays through a Send.
    pSecond->AddImgToview(mstrPicture, 2500, 600, 40, 40, 0);
    WhiteBoardItems *pDirect = pSecond->mpImageItem;
    QCOMPARE(pDirect->pos(), QPointF(2500, 600));

    mpBoard->SlotPreviousPage();
    QCOMPARE(pView->scene(), pPage);
    QVERIFY(!mpBoard->mcBtnSend->isEnabled());
    QVERIFY(!mpBoard->mcBtnRetrieve->isEnabled());
    mpBoard->SlotSendScreenOnExtendedScreen();
    QCOMPARE(mpBoard->mlstOtherScenes.size(), 1);
    QCOMPARE(mpBoard->mnPageCount, 2);
    QCOMPARE(mpBoard->mnCurrentPage, 2);
    checkCopies(3);
    QCOMPARE(pDirect->scene(), pExtended);

    // Retrieve from page 2: back to page 1, whose content the extended
    // page's replaces.
    mpBoard->SlotRetrieveScreenFromExtendedScreen();
    QCOMPARE(mpBoard->mnCurrentPage, 1);
    QCOMPARE(pView->scene(), pPage);
    QCOMPARE(segmentsOn(pPage), 2);
    QVERIFY(!pMarkSpy);
    for (QGraphicsPolygonItem *pSegment : pView->mmapPageToStrokes.values(pPage)) {
        QCOMPARE(pSegment->scene(), pPage);
        QCOMPARE(pSegment->pen().color().alpha(), 255);
    }
    for (QGraphicsItem *pItem : itemsOfType(pPage, QGraphicsPolygonItem::Type))
        QVERIFY(pItem->sceneBoundingRect().right() < 420);
    QList<QPointF> lstAt;
    for (QGraphicsItem *pItem : itemsOfType(pPage, QGraphicsPixmapItem::Type))
        lstAt << pItem->pos();
    std::sort(lstAt.begin(), lstAt.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    QCOMPARE(lstAt, (QList<QPointF>{QPointF(0, 500), QPointF(10, 400), QPointF(580, 600)}));
    QCOMPARE(pView->mmapPageToImageNames.count(pPage), 3);
    const QList<QGraphicsItem *> lstTexts = itemsOfType(pPage, QGraphicsTextItem::Type);
    QCOMPARE(lstTexts.size(), 1);
    auto *pBack = static_cast<QGraphicsTextItem *>(lstTexts.first());
    QCOMPARE(pBack->pos(), QPointF(100, 200));
    QCOMPARE(pBack->textWidth(), 1920.0 - 105);
    QCOMPARE(pView->mmapTextToPos.value(pBack), QPoint(100, 200));
    QVERIFY(!mpBoard->mcBtnSend->isEnabled());
    QVERIFY(!mpBoard->mcBtnRetrieve->isEnabled());
    QVERIFY(mpBoard->mbUpdateThumbnail);

    // Paging away and back to the paired page.
    mpBoard->SlotNextPage();
    QVERIFY(mpBoard->mcBtnRetrieve->isEnabled());
    QVERIFY(!mpBoard->mcBtnSend->isEnabled());
    mpBoard->SlotPreviousPage();
    QVERIFY(!mpBoard->mcBtnSend->isEnabled());
    QVERIFY(!mpBoard->mcBtnRetrieve->isEnabled());
}

// While the window is one pixel narrower than the primary screen (as it
// opens), a sent text gets no width.
void TestWbDualHead::textWidthOnlyInLayout()
{
    WhiteBoardView *pView = mpBoard->mpView;
    QCOMPARE(mpBoard->mpMainWidget->width(), 1919);
    pView->mpTextItem = new QGraphicsTextItem;
    pView->scene()->addItem(pView->mpTextItem);
    pView->mpTextItem->setPlainText(QStringLiteral("narrow"));
    pView->mnTextX = 100;
    pView->mnTextY = 200;
    pView->SetTextOnView();
    mpBoard->SlotSendScreenOnExtendedScreen();
    const QList<QGraphicsItem *> lstTexts = itemsOfType(mpBoard->mlstOtherScenes.value(0), QGraphicsTextItem::Type);
    QCOMPARE(lstTexts.size(), 1);
    QCOMPARE(lstTexts.first()->pos(), QPointF(2020, 200));
    QCOMPARE(static_cast<QGraphicsTextItem *>(lstTexts.first())->textWidth(), -1.0);
}

// The gateway build: paging lays every page out for the multiple-screen
// mode, the same each time; the extended view stays hidden and the three
// buttons never show.
void TestWbDualHead::pagingKeepsMultiScreenLayout()
{
    mpBoard->mpView->drawLineTo(QPoint(100, 300), QPoint(200, 300), QPen(Qt::red, 3), 0);
    mpBoard->SlotAddNewPage();
    mpBoard->mpView->drawLineTo(QPoint(100, 300), QPoint(200, 300), QPen(Qt::red, 3), 0);
    mpBoard->SlotAddNewPage();
    QCOMPARE(mpBoard->mnPageCount, 3);
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (auto pStep : {&WhiteBoardController::SlotPreviousPage, &WhiteBoardController::SlotPreviousPage,
                           &WhiteBoardController::SlotNextPage, &WhiteBoardController::SlotNextPage}) {
            (mpBoard->*pStep)();
            QCOMPARE(mpBoard->mpMainWidget->geometry(), QRect(0, 0, 1920, 1080));
            QCOMPARE(mpBoard->mpToolBar->geometry(), QRect(1, 0, 1920, 75));
            QCOMPARE(mpBoard->mcListThumbnails->geometry().topLeft(), QPoint(0, 77));
            QCOMPARE(mpBoard->mcListThumbnails->height(), 1080 - 75);
            // The panel, hidden, keeps its width, which places the button.
            QCOMPARE(mpBoard->mcListThumbnails->width(), 280);
            QCOMPARE(mpBoard->mcBtnThumbnails->geometry(), QRect(270, 130, 20, 40));
            QCOMPARE(mpBoard->mcBtnSwitchMode->toolTip(), QStringLiteral("Switch To Wide Screen"));
            QVERIFY(!mpBoard->mpOtherScreenView->isVisible());
            QVERIFY(!mpBoard->mcBtnSwitchMode->isVisible());
            QVERIFY(!mpBoard->mcBtnSend->isVisible());
            QVERIFY(!mpBoard->mcBtnRetrieve->isVisible());
            // The hidden Send follows the page's content (page 3 is empty).
            QCOMPARE(mpBoard->mcBtnSend->isEnabled(), mpBoard->mnCurrentPage < 3);
            QVERIFY(!mpBoard->mcBtnRetrieve->isEnabled());
        }
    }
}

void TestWbDualHead::pageWidthGivesMode_data()
{
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<bool>("bWide");
    QTest::newRow("Wp - 1") << 1919 << false;
    QTest::newRow("Wp") << 1920 << false;
    QTest::newRow("Wp + 1") << 1921 << true;
    QTest::newRow("desktop") << 3199 << true;
}

// A page shown by paging takes the mode of its width; a wide page throws
// the extended pages away, and laying it out twice moves nothing.
void TestWbDualHead::pageWidthGivesMode()
{
    QFETCH(int, nWidth);
    QFETCH(bool, bWide);
    mpBoard->mpView->drawLineTo(QPoint(100, 300), QPoint(200, 300), QPen(Qt::red, 3), 0);
    mpBoard->SlotSendScreenOnExtendedScreen();
    QCOMPARE(mpBoard->mlstOtherScenes.size(), 1);
    QGraphicsScene *pSecondPage = mpBoard->mpView->scene();
    mpBoard->mpView->drawLineTo(QPoint(100, 300), QPoint(200, 300), QPen(Qt::red, 3), 0);
    mpBoard->mpView->mmapPageToArea.insert(pSecondPage, QRectF(1, 1, nWidth, 1000));
    // Through the buttons: paging called without a sender keeps the
    // window's rectangle for the page.
    for (int nRound = 0; nRound < 2; ++nRound) {
        mpBoard->mcBtnPrevPage->click();
        mpBoard->mcBtnNextPage->click();
        QCOMPARE(mpBoard->mpView->scene(), pSecondPage);
        QCOMPARE(mpBoard->mcBtnSwitchMode->toolTip(), bWide ? QStringLiteral("Switch to Multiple Screen Mode")
                                                            : QStringLiteral("Switch To Wide Screen"));
        QCOMPARE(mpBoard->mpMainWidget->geometry(), bWide ? QRect(0, 0, 3200, 1080) : QRect(0, 0, 1920, 1080));
        QCOMPARE(mpBoard->mpToolBar->geometry(), QRect(1, 0, 1920, 75));
        QCOMPARE(mpBoard->mcBtnThumbnails->geometry(), QRect(270, 130, 20, 40));
        QCOMPARE(mpBoard->mlstOtherScenes.size(), bWide ? 0 : 1);
        QVERIFY(mpBoard->mpOtherScreenView);
        QCOMPARE(mpBoard->mpOtherScreenView->isVisible(), !bWide);
    }
}

// The mode button (hidden here, clicked as a build that shows it would):
// wide mode and back leave the second screen empty until the next Send.
void TestWbDualHead::wideModeAndBack()
{
    mpBoard->mpView->drawLineTo(QPoint(100, 300), QPoint(200, 300), QPen(Qt::red, 3), 0);
    mpBoard->SlotSendScreenOnExtendedScreen();
    QVERIFY(mpBoard->mpOtherScreenView->isVisible());
    mpBoard->mpView->drawLineTo(QPoint(100, 300), QPoint(200, 300), QPen(Qt::red, 3), 0);
    QGraphicsScene *pMulti = mpBoard->mpView->scene();
    mpBoard->mcBtnSwitchMode->click();
    QCOMPARE(mpBoard->mcBtnSwitchMode->toolTip(), QStringLiteral("Switch to Multiple Screen Mode"));
    QVERIFY(mpBoard->mlstOtherScenes.isEmpty() && mpBoard->mmapSceneToOtherScene.isEmpty());
    QVERIFY(!mpBoard->mpOtherScreenView->isVisible());
    QCOMPARE(mpBoard->mpMainWidget->geometry(), QRect(1, 1, 3199, 1022));
    QCOMPARE(mpBoard->mnPageCount, 3);
    QCOMPARE(mpBoard->mpView->mmapPageToArea.value(mpBoard->mpView->scene()).width(), 3199.0);
    mpBoard->mpView->drawLineTo(QPoint(100, 300), QPoint(200, 300), QPen(Qt::red, 3), 0);
    mpBoard->mcBtnSwitchMode->click();
    QCOMPARE(mpBoard->mcBtnSwitchMode->toolTip(), QStringLiteral("Switch To Wide Screen"));
    QCOMPARE(mpBoard->mnPageCount, 4);
    QVERIFY(!mpBoard->mpOtherScreenView->isVisible());
    QVERIFY(waitForDesktop([](const QImage &cShot) { return !redAlong(cShot, 300, 1920 + 110, 1920 + 190); }));
    // The page made before the switch keeps its mode.
    mpBoard->SlotPreviousPage();
    mpBoard->SlotPreviousPage();
    QCOMPARE(mpBoard->mpView->scene(), pMulti);
    QCOMPARE(mpBoard->mcBtnSwitchMode->toolTip(), QStringLiteral("Switch To Wide Screen"));
    QCOMPARE(mpBoard->mpMainWidget->geometry(), QRect(0, 0, 1920, 1080));
}

static QString startScreens(TestEnv *pEnv, QString *pstrReason)
{
    return startDualHeadOf(pEnv, QStringLiteral("1280x1024"), pstrReason);
}
WHITEBOARD_TEST_MAIN(TestWbDualHead, startScreens)
#include "tst_wbdualhead.moc"
