// The whiteboard's area capture, pictures from a file or the share browser,
// and the text tool with its font, on one screen of WB_SCREEN_WIDTH x
// WB_SCREEN_HEIGHT or on the dual head (WB_DUAL_HEAD): the capture window
// driven by xdotool, its files compared with ImageMagick against a root
// screenshot, the export read back with poppler's tools.
#include <QDir>
#include "TestEnv.h"
#include <QFileDialog>
#include <QFontDialog>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRubberBand>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "BoxAnswerer.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "ToolBar.h"
#include "WBCustomCaptureWindow.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

#ifndef WB_SCREEN_WIDTH
#define WB_SCREEN_WIDTH 1920
#define WB_SCREEN_HEIGHT 1080
#endif

// fnAnswer runs once on the next visible modal window of type T.
template <class T>
static void onNextModal(QObject *pOwner, const std::function<void(T *)> &fnAnswer)
{
    auto *pPoll = new QTimer(pOwner);
    pPoll->setInterval(30);
    QObject::connect(pPoll, &QTimer::timeout, pOwner, [pPoll, fnAnswer] {
        auto *pWindow = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!pWindow || !pWindow->isVisible())
            return;
        pPoll->stop();
        pPoll->deleteLater();
        fnAnswer(pWindow);
    });
    pPoll->start();
}

class TestWbCapture : public QObject
{
    Q_OBJECT
public:
    explicit TestWbCapture(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captureWindow_data();
    void captureWindow();
    void twoCapturesTwoFiles();
    void captureOntoPage_data();
    void captureOntoPage();
    void capturedPictureSize_data();
    void capturedPictureSize();
    void pictureFromFileDialog_data();
    void pictureFromFileDialog();
    void browserHandOff_data();
    void browserHandOff();
    void textInChosenFont();
    void typedTextSurvivesToolChange_data();
    void typedTextSurvivesToolChange();

private:
    TestEnv *mpEnv;
    WhiteBoardController *mpBoard = nullptr;
    QScopedPointer<BoxAnswerer> mpBoxes;
    // "title|text" of the box closeNextBox closed (empty before it came).
    QStringList boxTexts() const
    {
        return mpBoxes && mpBoxes->count() ? QStringList{mpBoxes->seen()} : QStringList();
    }

    QString dataFile(const QString &strName) const { return mpBoard->mstrDataPath + QLatin1Char('/') + strName; }
    bool dualHead() const { return Screens::count() > 1; }
    QString run(const QString &strProgram, const QStringList &lstArgs, bool bErrors = false) const;
    // Runs fnDrive once the capture window is up with its picture, from
    // inside the window's own modal loop, then starts the capture by the
    // bar's button; back when the capture window has ended.
    void captureWith(const std::function<void()> &fnDrive);
    // A capture dragged from cFrom to cTo; the root screenshot of just
    // before goes to pcBefore and the band's rectangle to pcBand.
    void dragCapture(const QPoint &cFrom, const QPoint &cTo, QImage *pcBefore, QRect *pcBand);
    void stroke(int nY, int nFromX, int nToX);
    QString pictureFile(const QString &strName, const QSize &cSize, const QColor &cColour) const;
    // The next message box: its text is kept, then it is closed.
    void closeNextBox();
};

void TestWbCapture::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    QCOMPARE(Screens::geometry(0).size(), QSize(WB_SCREEN_WIDTH, WB_SCREEN_HEIGHT));
    qputenv("TESSALO_SYSROOT", mpEnv->path(QStringLiteral("sysroot")).toLocal8Bit());
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("sysroot/var/www/TessaloData"))));
    mpEnv->writeScript(QStringLiteral("bin/killall"), "exit 0\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    for (const char *pszTool : {"identify", "compare", "pdftotext", "pdffonts"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(pszTool)).isEmpty(), pszTool);
}

void TestWbCapture::init()
{
    QDir(mpEnv->path(QStringLiteral("WhiteBoard"))).removeRecursively();
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    mpBoard->showWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
    mpBoxes.reset();
}

void TestWbCapture::cleanup()
{
    delete mpBoard;
    mpBoard = nullptr;
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QString TestWbCapture::run(const QString &strProgram, const QStringList &lstArgs, bool bErrors) const
{
    QProcess oRun;
    oRun.start(strProgram, lstArgs);
    if (!TestEnv::waitEnded(oRun, 60000))
        return QStringLiteral("(no end)");
    return QString::fromUtf8(bErrors ? oRun.readAllStandardError() : oRun.readAllStandardOutput());
}

void TestWbCapture::captureWith(const std::function<void()> &fnDrive)
{
    auto *pPoll = new QTimer(this);
    pPoll->setInterval(30);
    connect(pPoll, &QTimer::timeout, this, [this, pPoll, fnDrive] {
        WBCustomCaptureWindow *pWindow = mpBoard->mpCaptureWindow;
        if (!pWindow || !pWindow->isVisible() || QApplication::activeModalWidget() != pWindow)
            return;
        pPoll->stop();
        pPoll->deleteLater();
        (void)QTest::qWaitForWindowExposed(pWindow);
        fnDrive();
    });
    pPoll->start();
    mpBoard->mcBtnCaptureArea->click();
}

void TestWbCapture::dragCapture(const QPoint &cFrom, const QPoint &cTo, QImage *pcBefore, QRect *pcBand)
{
    *pcBefore = grabDesktop();
    const QPoint cStep = (cTo - cFrom) / 8;
    captureWith([=] {
        QList<QPoint> lstPoints = stepsFrom(cFrom, cStep, 8);
        lstPoints.last() = cTo;
        dragThrough(mpEnv, lstPoints);
        if (mpBoard->mpCaptureWindow && mpBoard->mpCaptureWindow->mpRubberBand)
            *pcBand = mpBoard->mpCaptureWindow->mpRubberBand->geometry();
    });
}

void TestWbCapture::stroke(int nY, int nFromX, int nToX)
{
    mpBoard->SlotPen();
    const int nBefore = mpBoard->mpView->scene()->items().size();
    QVERIFY(dragThrough(mpEnv, stepsFrom(QPoint(nFromX, nY), QPoint((nToX - nFromX) / 6, 3), 6)));
    QTRY_VERIFY(mpBoard->mpView->scene()->items().size() > nBefore);
    QTRY_VERIFY(!mpBoard->mpView->mbButtonDown);
}

QString TestWbCapture::pictureFile(const QString &strName, const QSize &cSize, const QColor &cColour) const
{
    QImage cImage(cSize, QImage::Format_RGB32);
    cImage.fill(cColour);
    QPainter(&cImage).fillRect(QRect(QPoint(0, 0), cSize / 2), Qt::black);
    const QString strPath = mpEnv->path(strName);
    cImage.save(strPath, "PNG");
    return strPath;
}

void TestWbCapture::closeNextBox()
{
    mpBoxes.reset(new BoxAnswerer(QMessageBox::Ok));
    mpBoxes->onlyNext();
}

void TestWbCapture::captureWindow_data()
{
    QTest::addColumn<QString>("strHow");
    QTest::newRow("drag") << "drag";
    QTest::newRow("6x1 drag") << "6x1";
    QTest::newRow("click, then Escape") << "escape";
}

// The capture window covers the screens from (1,1) on two screens and the
// cursor's screen on one; a band of more than 4 pixels ends it with the
// file of exactly that area of the screen as it was, a click does not, and
// Escape ends it with nothing written.
void TestWbCapture::captureWindow()
{
    QFETCH(QString, strHow);
    const int nW0 = WB_SCREEN_WIDTH;
    stroke(320, nW0 / 2 - 300, nW0 / 2 + 300);
    const QImage cBefore = grabDesktop();
    QRect cWindow;
    bool bUpAfterClick = false;
    QRect cBand;
    // On the dual head the drag crosses the seam between the screens.
    const QPoint cFrom = strHow == QLatin1String("6x1") ? QPoint(400, 300) : QPoint(nW0 - 200, 250);
    const QPoint cTo = strHow == QLatin1String("6x1") ? QPoint(405, 300)
                                                       : (dualHead() ? QPoint(nW0 + 150, 420) : QPoint(nW0 - 20, 420));
    captureWith([&] {
        WBCustomCaptureWindow *pWindow = mpBoard->mpCaptureWindow;
        cWindow = pWindow->geometry();
        if (strHow == QLatin1String("escape")) {
            xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("500"),
                            QStringLiteral("click"), QStringLiteral("1")});
            QTest::qWait(200);
            bUpAfterClick = pWindow->isVisible() && QApplication::activeModalWidget() == pWindow;
            pWindow->activateWindow();
            (void)QTest::qWaitForWindowActive(pWindow);
            xdotool(mpEnv, {QStringLiteral("key"), QStringLiteral("Escape")});
            return;
        }
        QList<QPoint> lstPoints = stepsFrom(cFrom, (cTo - cFrom) / 6, 6);
        lstPoints.last() = cTo;
        dragThrough(mpEnv, lstPoints);
        cBand = pWindow->mpRubberBand ? pWindow->mpRubberBand->geometry() : QRect();
    });
    if (dualHead())
        QCOMPARE(cWindow, QRect(1, 1, Screens::geometry(0).width()
                                          + Screens::geometry(1).width(),
                                mpBoard->mnMinScreenHeight));
    else
        QCOMPARE(cWindow, Screens::geometry(0));
    QVERIFY(mpBoard->mbCaptureMode);
    if (strHow == QLatin1String("escape")) {
        QVERIFY(bUpAfterClick);
        QVERIFY(!QFile::exists(dataFile(QStringLiteral("CapturedArea.png"))));
        QVERIFY(!mpBoard->mpCaptureDialog);
        return;
    }
    const QString strFile = dataFile(QStringLiteral("CapturedArea.png"));
    QVERIFY(QFile::exists(strFile));
    QCOMPARE(mpBoard->mstrCapturedImage, strFile);
    // The band runs from the press to the release in window coordinates;
    // the picture is the desktop from its origin.
    const QPoint cOrigin = cWindow.topLeft();
    QCOMPARE(cBand, QRect(cFrom - cOrigin, cTo - cOrigin).normalized());
    QCOMPARE(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), strFile}),
             QStringLiteral("%1x%2").arg(cBand.width()).arg(cBand.height()));
    const QString strExpected = mpEnv->path(QStringLiteral("expected.png"));
    QVERIFY(cBefore.copy(cBand).save(strExpected, "PNG"));
    QCOMPARE(run(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"), strFile, strExpected,
                                             QStringLiteral("null:")},
                 true)
                 .trimmed(),
             QStringLiteral("0"));
    if (dualHead() && strHow == QLatin1String("drag")) {
        // Both halves across the seam: the white board on the left, the
        // second screen's content on the right, as the screenshot has them.
        QVERIFY(cBand.left() < nW0 && cBand.right() >= nW0);
    }
    // The prompt asks where the picture goes, over the primary screen.
    QWidget *pPrompt = mpBoard->mpCaptureDialog;
    QVERIFY(pPrompt);
    QTRY_VERIFY(pPrompt->isVisible());
    const int nCentre = (mpBoard->mrectPrimary.left() + mpBoard->mrectPrimary.right()) / 2;
    QCOMPARE(pPrompt->geometry(), QRect(nCentre - 150, 100, 300, 175));
    QStringList lstLabels;
    for (QLabel *pLabel : pPrompt->findChildren<QLabel *>())
        lstLabels << pLabel->text();
    QCOMPARE(lstLabels, QStringList({QStringLiteral("Add to Current Page"), QStringLiteral("Add to New Page")}));
    // Any tool ends the capture without putting anything on the page.
    mpBoard->SlotPen();
    QVERIFY(!mpBoard->mpCaptureDialog);
    QVERIFY(!mpBoard->mbCaptureMode);
    QVERIFY(QFile::exists(strFile));
}

// The second capture is CapturedArea1.png; a name taken by an earlier
// whiteboard's file is passed over, never replaced.
void TestWbCapture::twoCapturesTwoFiles()
{
    QVERIFY(QDir().mkpath(mpBoard->mstrDataPath));
    const QString strEarlier = pictureFile(QStringLiteral("earlier.png"), QSize(10, 10), Qt::green);
    QVERIFY(QFile::copy(strEarlier, dataFile(QStringLiteral("CapturedArea1.png"))));
    QImage cBefore;
    QRect cBand;
    dragCapture(QPoint(300, 300), QPoint(360, 340), &cBefore, &cBand);
    QVERIFY(QFile::exists(dataFile(QStringLiteral("CapturedArea.png"))));
    dragCapture(QPoint(300, 300), QPoint(330, 320), &cBefore, &cBand);
    QCOMPARE(mpBoard->mstrCapturedImage, dataFile(QStringLiteral("CapturedArea2.png")));
    QCOMPARE(QImage(dataFile(QStringLiteral("CapturedArea1.png"))).size(), QSize(10, 10));
    QCOMPARE(QImage(dataFile(QStringLiteral("CapturedArea2.png"))).size(), cBand.size());
}

void TestWbCapture::captureOntoPage_data()
{
    QTest::addColumn<bool>("bNewPage");
    QTest::addColumn<bool>("bLastPageEmpty");
    QTest::addColumn<int>("nPage");
    QTest::addColumn<int>("nPages");
    QTest::newRow("current page") << false << false << 1 << 1;
    QTest::newRow("new page") << true << false << 2 << 2;
    QTest::newRow("new page, last page empty") << true << true << 2 << 2;
}

// The prompt's buttons put the capture at 50,85 of the current page or of
// a new one (an empty last page takes it without a page added), seen in
// the stored page picture; the arrow is the tool after it.
void TestWbCapture::captureOntoPage()
{
    QFETCH(bool, bNewPage);
    QFETCH(bool, bLastPageEmpty);
    QFETCH(int, nPage);
    QFETCH(int, nPages);
    stroke(600, 300, 700);
    if (bLastPageEmpty) {
        // The capture is taken on page 1; the empty last page takes it.
        mpBoard->SlotAddNewPage();
        QTRY_COMPARE(mpBoard->mnPageCount, 2);
        mpBoard->SlotPreviousPage();
        QTRY_COMPARE(mpBoard->mnCurrentPage, 1);
    }
    QImage cBefore;
    QRect cBand;
    dragCapture(QPoint(250, 550), QPoint(750, 680), &cBefore, &cBand);
    QWidget *pPrompt = mpBoard->mpCaptureDialog;
    QVERIFY(pPrompt);
    auto *pButton = pPrompt->findChild<QPushButton *>(bNewPage ? QStringLiteral("Add to New Page")
                                                                 : QStringLiteral("Add to Current Page"));
    QVERIFY(pButton);
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"),
                            QString::number(pButton->mapToGlobal(pButton->rect().center()).x()),
                            QString::number(pButton->mapToGlobal(pButton->rect().center()).y()),
                            QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY(!mpBoard->mpCaptureDialog);
    QCOMPARE(mpBoard->mnCurrentPage, nPage);
    QCOMPARE(mpBoard->mnPageCount, nPages);
    WhiteBoardItems *pItem = mpBoard->mpView->mpImageItem;
    QVERIFY(pItem);
    QCOMPARE(pItem->scene(), mpBoard->mpView->scene());
    QCOMPARE(pItem->pos(), QPointF(50, 85));
    QCOMPARE(pItem->pixmap().size(), cBand.size());
    QVERIFY(mpBoard->mpView->mbArrowMode);
    QVERIFY(!mpBoard->mbCaptureMode);
    QVERIFY(mpBoard->mbUpdateThumbnail);
    // Leaving the page stores its picture: the capture lies at 50,85.
    if (nPage == 1)
        mpBoard->SlotAddNewPage();
    else
        mpBoard->SlotPreviousPage();
    const QString strPage = dataFile(QStringLiteral("ImageForPage%1.png").arg(nPage));
    QTRY_VERIFY(QFile::exists(strPage));
    // The page picture is drawn from the scene, a fraction of a pixel off
    // the capture's grid: the captured stroke is there, red for red, where
    // the page had nothing before.
    auto redPixels = [](const QImage &cImage) {
        int nRed = 0;
        for (int y = 0; y < cImage.height(); ++y)
            for (int x = 0; x < cImage.width(); ++x)
                nRed += pixelIs(cImage, QPoint(x, y), Qt::red, 60);
        return nRed;
    };
    const int nCaptured = redPixels(QImage(mpBoard->mstrCapturedImage));
    const int nSeen = redPixels(QImage(strPage).copy(QRect(QPoint(50, 85), cBand.size())));
    QVERIFY2(nCaptured > 300 && nSeen > nCaptured * 2 / 3 && nSeen < nCaptured * 3 / 2,
             qPrintable(QStringLiteral("%1 %2").arg(nCaptured).arg(nSeen)));
}

void TestWbCapture::capturedPictureSize_data()
{
    QTest::addColumn<QSize>("cPicture");
    QTest::newRow("2000x500") << QSize(2000, 500);
    QTest::newRow("300x2000") << QSize(300, 2000);
    QTest::newRow("100x100") << QSize(100, 100);
}

// A capture wider than screen 0 becomes w0 - 100 wide with the view's
// aspect and 80 pixels less height; a narrower one keeps its size.
void TestWbCapture::capturedPictureSize()
{
    QFETCH(QSize, cPicture);
    const QString strPath = pictureFile(QStringLiteral("capture.png"), cPicture, Qt::blue);
    mpBoard->mbCaptureMode = true;
    mpBoard->SetCapturedImage(strPath, false);
    const int nW0 = WB_SCREEN_WIDTH;
    const QSize cView = mpBoard->mpView->size();
    const QSize cExpected = cPicture.width() > nW0
        ? QSize(nW0 - 100, cView.height() * (nW0 - 100) / cView.width() - 80)
        : cPicture;
    QCOMPARE(QSize(mpBoard->mnImgWidth, mpBoard->mnImgHeight), cExpected);
    QVERIFY(mpBoard->mpView->mpImageItem);
    QCOMPARE(mpBoard->mpView->mpImageItem->pos(), QPointF(50, 85));
    QCOMPARE(mpBoard->mpView->mpImageItem->pixmap().size(), cExpected);
    QVERIFY(mpBoard->mpView->mbArrowMode);
}

void TestWbCapture::pictureFromFileDialog_data()
{
    QTest::addColumn<bool>("bPicture");
    QTest::newRow("picture") << true;
    QTest::newRow("text file named x.png") << false;
}

// The image tool: the rectangle dragged on the board, then Qt's own file
// dialog, the path typed into it; a picture fills the rectangle, a file
// that is no picture gets the box and nothing.
void TestWbCapture::pictureFromFileDialog()
{
    QFETCH(bool, bPicture);
    QString strPath = mpEnv->path(QStringLiteral("x.png"));
    if (bPicture) {
        strPath = pictureFile(QStringLiteral("picture.png"), QSize(40, 30), Qt::red);
    } else {
        QFile oText(strPath);
        QVERIFY(oText.open(QIODevice::WriteOnly));
        oText.write("no picture\n");
    }
    const int nItems = mpBoard->mpView->scene()->items().size();
    mpBoard->SlotAddImage();
    bool bTyped = false;
    onNextModal<QFileDialog>(this, [this, strPath, &bTyped](QFileDialog *pDialog) {
        (void)QTest::qWaitForWindowExposed(pDialog);
        pDialog->activateWindow();
        (void)QTest::qWaitForWindowActive(pDialog);
        bTyped = pDialog->windowTitle() == QLatin1String("OPEN FILE");
        xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), strPath});
        xdotool(mpEnv, {QStringLiteral("key"), QStringLiteral("Return")});
    });
    if (!bPicture)
        closeNextBox();
    QVERIFY(dragThrough(mpEnv, stepsFrom(QPoint(300, 300), QPoint(50, 30), 6)));
    QTRY_VERIFY(bTyped);
    if (!bPicture) {
        QTRY_COMPARE(boxTexts(),
                     QStringList{QStringLiteral(
                         "White Board|There is some problem with image file. This file can't be loaded.")});
        QCOMPARE(mpBoard->mpView->scene()->items().size(), nItems);
        return;
    }
    QTRY_VERIFY(mpBoard->mpView->mpImageItem);
    const QPoint cTopLeft = mpBoard->mpView->mapFromGlobal(QPoint(300, 300));
    QCOMPARE(mpBoard->mpView->mpImageItem->pos(), QPointF(cTopLeft));
    // The rectangle holds the press and the release points.
    QCOMPARE(mpBoard->mpView->mpImageItem->pixmap().size(), QRect(QPoint(300, 300), QPoint(600, 480)).size());
}

void TestWbCapture::browserHandOff_data()
{
    QTest::addColumn<QSize>("cPicture");
    QTest::addColumn<QSize>("cShown");
    QTest::newRow("small picture") << QSize(120, 80) << QSize(120, 80);
    QTest::newRow("picture wider than the board") << QSize(4000, 100) << QSize();
}

// A picture picked in the share browser before any press on the board
// shows at 50,85 at its own size, within the view; an empty path shows
// nothing.
void TestWbCapture::browserHandOff()
{
    QFETCH(QSize, cPicture);
    QFETCH(QSize, cShown);
    const int nItems = mpBoard->mpView->scene()->items().size();
    mpBoard->SlotChkAndSetImg(QString());
    QCOMPARE(mpBoard->mpView->scene()->items().size(), nItems);
    mpBoard->SlotChkAndSetImg(pictureFile(QStringLiteral("shared.png"), cPicture, Qt::green));
    QVERIFY(mpBoard->mpView->mpImageItem);
    QCOMPARE(mpBoard->mpView->mpImageItem->pos(), QPointF(50, 85));
    const QSize cSize = mpBoard->mpView->mpImageItem->pixmap().size();
    if (cShown.isValid()) {
        QCOMPARE(cSize, cShown);
    } else {
        QCOMPARE(cSize.width(), mpBoard->mpView->width() - 50);
        QVERIFY(cSize.height() < cPicture.height());
    }
}

// Typed text reaches the PDF in the font chosen in the dialog; a cancelled
// dialog sets Verdana 16, whatever was chosen before.
void TestWbCapture::textInChosenFont()
{
    auto answerFont = [this](bool bAccept) {
        onNextModal<QFontDialog>(this, [bAccept](QFontDialog *pDialog) {
            if (!bAccept) {
                pDialog->reject();
                return;
            }
            pDialog->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 24));
            pDialog->accept();
        });
    };
    answerFont(true);
    mpBoard->mcBtnChangeFont->click();
    QCOMPARE(mpBoard->mpView->mcFont.family(), QStringLiteral("DejaVu Serif"));
    mpBoard->mcBtnAddText->click();
    const QPoint cAt = mpBoard->mpView->mapToGlobal(QPoint(400, 400));
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y()),
                            QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY(mpBoard->mpView->mpTextItem);
    mpBoard->mpMainWidget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mpBoard->mpMainWidget));
    QCOMPARE(mpBoard->mpView->mpTextItem->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                            QStringLiteral("Tessalo capture")}));
    QTRY_COMPARE(mpBoard->mpView->mpTextItem->toPlainText(), QStringLiteral("Tessalo capture"));
    const QFont cNotes = mpBoard->mFont;
    mpBoard->SlotArrow();
    const QString strPdf = mpEnv->path(QStringLiteral("text.pdf"));
    QVERIFY(mpBoard->SaveFileAsPDF(strPdf));
    QVERIFY(run(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")}).contains(QStringLiteral("Tessalo capture")));
    QVERIFY(run(QStringLiteral("pdffonts"), {strPdf}).contains(QStringLiteral("DejaVuSerif")));

    answerFont(false);
    mpBoard->SlotChangeFont();
    QCOMPARE(mpBoard->mpView->mcFont.family(), QStringLiteral("Verdana"));
    QCOMPARE(mpBoard->mpView->mcFont.pointSize(), 16);
    QCOMPARE(mpBoard->mFont, cNotes);
}

void TestWbCapture::typedTextSurvivesToolChange_data()
{
    QTest::addColumn<QString>("strTool"); // the bar button's object name
    for (const char *pszTool : {"Pen", "Eraser", "Arrow", "Add Text", "Add Image", "Close"})
        QTest::newRow(pszTool) << QString::fromLatin1(pszTool);
}

// A text still being typed when another tool is chosen, or Close pressed,
// becomes a text of the page: the entry ends (nothing of it stays
// editable), the board counts as changed, the export holds the text, and
// Close asks before it would lose it. A tool the bar does not show is run
// by its slot.
void TestWbCapture::typedTextSurvivesToolChange()
{
    QFETCH(QString, strTool);
    auto clickButton = [this](QWidget *pButton) {
        return clickAt(mpEnv, pButton->mapToGlobal(pButton->rect().center()));
    };
    QVERIFY(clickButton(mpBoard->mcBtnAddText));
    QTRY_VERIFY(mpBoard->mpView->mbTextArmed);
    QVERIFY(clickAt(mpEnv, mpBoard->mpView->mapToGlobal(QPoint(400, 400))));
    QTRY_VERIFY(mpBoard->mpView->mpTextItem);
    mpBoard->mpMainWidget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mpBoard->mpMainWidget));
    QVERIFY(xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                            QStringLiteral("kept words")}));
    QTRY_COMPARE(mpBoard->mpView->mpTextItem->toPlainText(), QStringLiteral("kept words"));
    mpBoard->mbSaved = true;
    if (strTool == QLatin1String("Close"))
        mpBoxes.reset(new BoxAnswerer(QStringLiteral("Cancel")));
    auto *pButton = mpBoard->mpToolBar->findChild<QToolButton *>(strTool);
    if (pButton && pButton->isVisible())
        QVERIFY(clickButton(pButton));
    else
        QVERIFY(QMetaObject::invokeMethod(mpBoard, strTool == QLatin1String("Add Image") ? "SlotAddImage" : "SlotPen"));
    QTRY_VERIFY(!mpBoard->mpView->mpTextItem);
    if (strTool == QLatin1String("Close")) {
        QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("The document has been modified.")});
        QVERIFY(mpBoard->mpMainWidget->isVisible());
        QVERIFY(!mpBoard->mbClosing);
    }
    QVERIFY(!mpBoard->mbSaved);
    QStringList lstTexts;
    for (QGraphicsItem *pItem : mpBoard->mpView->scene()->items()) {
        if (pItem->type() != QGraphicsTextItem::Type)
            continue;
        auto *pText = static_cast<QGraphicsTextItem *>(pItem);
        QCOMPARE(pText->textInteractionFlags(), Qt::NoTextInteraction);
        lstTexts << pText->toPlainText();
    }
    QCOMPARE(lstTexts, QStringList{QStringLiteral("kept words")});
    const QString strPdf = mpEnv->path(QStringLiteral("kept.pdf"));
    QVERIFY(mpBoard->SaveFileAsPDF(strPdf));
    QVERIFY(run(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")}).contains(QStringLiteral("kept words")));
}

#ifdef WB_DUAL_HEAD
WHITEBOARD_TEST_MAIN(TestWbCapture, [](TestEnv *pEnv, QString *pstrReason) {
    return startDualHeadOf(pEnv, QStringLiteral("1920x1080"), pstrReason);
})
#else
WHITEBOARD_TEST_MAIN(TestWbCapture, [](TestEnv *pEnv, QString *pstrReason) {
    return startXvfbOf(pEnv, QStringLiteral("%1x%2x24").arg(WB_SCREEN_WIDTH).arg(WB_SCREEN_HEIGHT), pstrReason);
})
#endif

#include "tst_wbcapture.moc"
