// Text, pictures and the selection frame on one 1920x1080 screen, driven by
// real pointer and key input: the text tool and its wrapping, editing a text
// by double-click, the picture's rubber band and file dialog, the saved
// picture files, the frame made by a click, its resize handles and close
// handle, picture drags, the two-finger scale, and the Save button after
// each gesture.
#include <QDateTime>
#include <QDir>
#include <QtEndian>
#include <QMessageBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPolygonItem>
#include <QGraphicsSvgItem>
#include <QGraphicsTextItem>
#include <QRubberBand>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BoxAnswerer.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "WBVariant.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

namespace {
// Lowers this process's file size limit while it lives (SIGXFSZ ignored, so
// a write past it fails with EFBIG).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        getrlimit(RLIMIT_FSIZE, &mcOld);
        if (nBytes == RLIM_INFINITY)
            return;
        mpfnOld = signal(SIGXFSZ, SIG_IGN);
        struct rlimit cLow = mcOld;
        cLow.rlim_cur = nBytes;
        mbSet = setrlimit(RLIMIT_FSIZE, &cLow) == 0;
    }
    ~FileSizeLimit() { lift(); }
    void lift()
    {
        if (!mbSet)
            return;
        setrlimit(RLIMIT_FSIZE, &mcOld);
        signal(SIGXFSZ, mpfnOld);
        mbSet = false;
    }

private:
    struct rlimit mcOld = {};
    sighandler_t mpfnOld = SIG_DFL;
    bool mbSet = false;
};
} // namespace

class TestWbSelection : public QObject
{
    Q_OBJECT
public:
    explicit TestWbSelection(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rubberBandGivesRectangleShown_data();
    void rubberBandGivesRectangleShown();
    void placedPictureFillsRectangle();
    void pictureFilesStayApart();
    void copyReadWhileWritten_data();
    void copyReadWhileWritten();
    void copiesOnlyInAFolderOfOurOwn_data();
    void copiesOnlyInAFolderOfOurOwn();
    void copiesCompressedAndGoneWithBoard_data();
    void copiesCompressedAndGoneWithBoard();
    void textWrapsAtWindowEdge();
    void editingTextLeavesOneItem();
    void emptyEntryLeavesPage();
    void clickFramesPictureAtOnceTextLater();
    void dragWithoutClickMakesNoFrame();
    void textFrameStopsBeforeScreenEdge();
    void handleDrags_data();
    void handleDrags();
    void frameDragMovesPictureWithFrame();
    void closeHandleRemovesPicture();
    void closeHandleOfMovedTextFrame();
    void textFrameFreedWithBoard();
    void closedPictureFreedOnce_data();
    void closedPictureFreedOnce();
    void closedPictureNameTakenAgain();
    void pictureDragMovesByWholeSteps();
    void twoFingerScale_data();
    void twoFingerScale();
    void saveFollowsGestures();
    void rightButtonChangesNothing();

private:
    TestEnv *mpEnv;
    WhiteBoardController *mpBoard = nullptr;
    QString mstrPicture;
    WhiteBoardView *view() const { return mpBoard->mpView; }
    QGraphicsScene *page() const { return mpBoard->mpView->scene(); }
    QList<QGraphicsItem *> itemsOfType(int nType) const;
    WhiteBoardItems *addPicture(int nX, int nY, int nWidth, int nHeight);
    // strPath put on the board as a user does: "Add Image", a rectangle
    // dragged on the page, the file chosen in the file dialog.
    WhiteBoardItems *placeThroughDialog(const QString &strPath);
    QGraphicsTextItem *typeText(const QPoint &cAt, const QString &strText);
    void finishText(const QString &strText, const QPoint &cAt);
    bool click(const QPoint &cAt);
    bool press(const QPoint &cAt);
    bool moveTo(const QPoint &cAt);
    bool release();
};

QList<QGraphicsItem *> TestWbSelection::itemsOfType(int nType) const
{
    QList<QGraphicsItem *> lstItems;
    for (QGraphicsItem *pItem : page()->items())
        if (pItem->type() == nType && !pItem->parentItem())
            lstItems << pItem;
    return lstItems;
}

void TestWbSelection::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    QCOMPARE(Screens::geometry(0), QRect(0, 0, 1920, 1080));
    // The board saves its pictures under the system's temporary folder: the
    // test's own.
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("tmp"))));
    qputenv("TMPDIR", mpEnv->path(QStringLiteral("tmp")).toLocal8Bit());
    // A picture with four coloured quarters, so that stretching shows.
    QImage cPicture(80, 40, QImage::Format_RGB32);
    cPicture.fill(Qt::blue);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            cPicture.setPixelColor(x, y, Qt::green);
    mstrPicture = mpEnv->path(QStringLiteral("picture.png"));
    QVERIFY(cPicture.save(mstrPicture, "PNG"));
}

void TestWbSelection::init()
{
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    QVERIFY(mpBoard->mstrTempPath.startsWith(mpEnv->path(QStringLiteral("tmp"))));
    mpBoard->showWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
    // Start every gesture from a pointer that has moved onto the board.
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("900")}));
}

void TestWbSelection::cleanup()
{
    delete mpBoard;
    mpBoard = nullptr;
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
    QDir(mpEnv->path(QStringLiteral("tmp/WhiteBoard"))).removeRecursively();
}

bool TestWbSelection::press(const QPoint &cAt)
{
    return xdotool(mpEnv, {QStringLiteral("mousemove"), QString::number(cAt.x() - 7), QString::number(cAt.y() - 5),
                           QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y()),
                           QStringLiteral("mousedown"), QStringLiteral("1")});
}

bool TestWbSelection::moveTo(const QPoint &cAt)
{
    return xdotool(mpEnv, {QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y())});
}

bool TestWbSelection::release() { return xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")}); }

// A click that the board sees as such: the pointer arrives, then presses and
// releases without moving.
bool TestWbSelection::click(const QPoint &cAt)
{
    return press(cAt) && release();
}

WhiteBoardItems *TestWbSelection::addPicture(int nX, int nY, int nWidth, int nHeight)
{
    view()->AddImgToview(mstrPicture, nX, nY, nWidth, nHeight, 0);
    return view()->mpImageItem;
}

WhiteBoardItems *TestWbSelection::placeThroughDialog(const QString &strPath)
{
    const int nBefore = itemsOfType(QGraphicsPixmapItem::Type).size();
    mpBoard->SlotAddImage();
    if (!press(QPoint(301, 401)) || !moveTo(QPoint(450, 450)) || !moveTo(QPoint(601, 501)))
        return nullptr;
    const auto pAnswer = answerNextFileDialog(this, strPath);
    if (!release() || !QTest::qWaitFor([&] { return itemsOfType(QGraphicsPixmapItem::Type).size() > nBefore; }))
        return nullptr;
    return pAnswer->mstrProblem.isEmpty() ? view()->mpImageItem : nullptr;
}

// An entry of strText at cAt, finished as a tool change finishes it.
void TestWbSelection::finishText(const QString &strText, const QPoint &cAt)
{
    view()->mpTextItem = new QGraphicsTextItem(strText);
    page()->addItem(view()->mpTextItem);
    view()->mnTextX = cAt.x();
    view()->mnTextY = cAt.y();
    view()->SetTextOnView();
}

// The text tool, a click at cAt and the keys; the entry stays open.
QGraphicsTextItem *TestWbSelection::typeText(const QPoint &cAt, const QString &strText)
{
    mpBoard->SlotAddText();
    if (!click(cAt))
        return nullptr;
    if (!QTest::qWaitFor([&] { return view()->mpTextItem != nullptr; }))
        return nullptr;
    mpBoard->mpMainWidget->activateWindow();
    if (!QTest::qWaitForWindowActive(mpBoard->mpMainWidget))
        return nullptr;
    if (!xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), strText}))
        return nullptr;
    QGraphicsTextItem *pEntry = view()->mpTextItem;
    if (!QTest::qWaitFor([&] { return view()->mpTextItem && view()->mpTextItem->toPlainText() == strText; }))
        return nullptr;
    return pEntry;
}

// Whichever way the band is dragged, the picture's rectangle is the one the
// band showed (view coordinates; the window starts at (1, 1)).
void TestWbSelection::rubberBandGivesRectangleShown_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down-right") << QPoint(400, 300) << QPoint(700, 500);
    QTest::newRow("up-left") << QPoint(700, 500) << QPoint(400, 300);
    QTest::newRow("down-left") << QPoint(700, 300) << QPoint(400, 500);
    QTest::newRow("up-right") << QPoint(400, 500) << QPoint(700, 300);
}

void TestWbSelection::rubberBandGivesRectangleShown()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    mpBoard->SlotAddImage();
    QVERIFY(view()->mbImageMode && !view()->mbArrowMode);
    QVERIFY(press(from));
    QVERIFY(moveTo((from + to) / 2));
    QVERIFY(moveTo(to));
    QTRY_VERIFY(view()->mpRubberBand && view()->mpRubberBand->isVisible());
    const QRect cShown(QPoint(qMin(from.x(), to.x()) - 1, qMin(from.y(), to.y()) - 1),
                       QPoint(qMax(from.x(), to.x()) - 1, qMax(from.y(), to.y()) - 1));
    QTRY_COMPARE(view()->mpRubberBand->geometry(), cShown);
    answerNextFileDialog(this, QString());
    QVERIFY(release());
    QTRY_VERIFY(!view()->mpRubberBand->isVisible());
    QTRY_VERIFY(!view()->mbButtonDown);
    QCOMPARE(QRect(mpBoard->mnImgX, mpBoard->mnImgY, mpBoard->mnImgWidth, mpBoard->mnImgHeight), cShown);
    QVERIFY(view()->mbArrowMode);
    // A cancelled dialog puts nothing on the page.
    QVERIFY(itemsOfType(QGraphicsPixmapItem::Type).isEmpty());
    QVERIFY(view()->mstrImagePath.isEmpty());
}

// The chosen picture is stretched to the rectangle dragged, saved as a PNG
// in the board's folder and recorded under its name; the board is back on
// the arrow tool.
void TestWbSelection::placedPictureFillsRectangle()
{
    mpBoard->SlotAddImage();
    QVERIFY(press(QPoint(301, 401)));
    QVERIFY(moveTo(QPoint(450, 450)));
    QVERIFY(moveTo(QPoint(601, 501)));
    answerNextFileDialog(this, mstrPicture);
    QVERIFY(release());
    QTRY_COMPARE(itemsOfType(QGraphicsPixmapItem::Type).size(), 1);
    auto *pImage = static_cast<WhiteBoardItems *>(itemsOfType(QGraphicsPixmapItem::Type).first());
    QCOMPARE(view()->mstrImagePath, mstrPicture);
    QCOMPARE(pImage->pos(), QPointF(300, 400));
    QCOMPARE(pImage->pixmap().size(), QSize(301, 101));
    const QString strName = view()->imageName(pImage);
    QVERIFY(!strName.isEmpty());
    QCOMPARE(view()->mmapNameToRect.value(strName), QRect(300, 400, 301, 101));
    QCOMPARE(view()->mmapNameToZ.value(strName), 1.0);
    QCOMPARE(view()->mmapPageToImageNames.values(page()), QStringList{strName});
    const QString strSaved = mpBoard->mstrTempPath + QLatin1Char('/') + strName + QStringLiteral(".png");
    // The copy is written after the picture is on the page.
    QCOMPARE(mpBoard->mcPictureCopies.readable(strSaved), strSaved);
    QVERIFY(QFileInfo::exists(strSaved));
    QCOMPARE(QImage(strSaved).size(), QSize(80, 40));
    QCOMPARE(mpBoard->mlstSavedImages, QStringList{strSaved});
    QCOMPARE(view()->mmapImageToFile.value(pImage), strSaved);
    QVERIFY(view()->mbArrowMode);
    QVERIFY(!mpBoard->mbSaved);
    // Stretched: the green left half now covers 150 of the 301 pixels.
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return pixelIs(cShot, QPoint(301 + 140, 451), Qt::green) && pixelIs(cShot, QPoint(301 + 160, 451), Qt::blue);
    }));
}

// Pictures put on the board within one second get names of their own and
// files of their own; a picture from a saved file keeps that file and takes
// its name from it. An unreadable picture still gives an (empty) item.
void TestWbSelection::pictureFilesStayApart()
{
    WhiteBoardItems *pFirst = addPicture(100, 200, 80, 40);
    WhiteBoardItems *pSecond = addPicture(300, 200, 80, 40);
    WhiteBoardItems *pThird = addPicture(500, 200, 80, 40);
    const QStringList lstNames{view()->imageName(pFirst), view()->imageName(pSecond), view()->imageName(pThird)};
    QCOMPARE(QSet<QString>(lstNames.begin(), lstNames.end()).size(), 3);
    QCOMPARE(mpBoard->mlstSavedImages.size(), 3);
    for (const QString &strFile : qAsConst(mpBoard->mlstSavedImages)) {
        QCOMPARE(mpBoard->mcPictureCopies.readable(strFile), strFile);
        QVERIFY(QFileInfo::exists(strFile));
    }
    QCOMPARE(QDir(mpBoard->mstrTempPath).entryList(QDir::Files).size(), 3);
    QCOMPARE(pSecond->zValue(), pFirst->zValue() + 1);

    const QString strSaved = mpBoard->mlstSavedImages.first();
    WhiteBoardItems *pAgain = addPicture(700, 200, 40, 40);
    view()->AddImgToview(strSaved, 700, 300, 40, 40, 7);
    pAgain = view()->mpImageItem;
    QCOMPARE(view()->imageName(pAgain), QFileInfo(strSaved).completeBaseName());
    QCOMPARE(pAgain->zValue(), 7.0);
    QCOMPARE(mpBoard->mlstSavedImages.size(), 4);
    QCOMPARE(view()->mmapImageToFile.value(pAgain), strSaved);
    mpBoard->mcPictureCopies.settleAll();

    // A file that cannot be read is no saved picture.
    view()->AddImgToview(mpEnv->path(QStringLiteral("missing.png")), 10, 500, 50, 50, 0);
    QVERIFY(view()->mpImageItem->pixmap().isNull());
    QCOMPARE(mpBoard->mlstSavedImages.size(), 4);
    QCOMPARE(QDir(mpBoard->mstrTempPath).entryList(QDir::Files).size(), 4);
}

void TestWbSelection::copyReadWhileWritten_data()
{
    QTest::addColumn<QString>("reader"); // what reads the board's copy
    QTest::addColumn<bool>("bWritable"); // whether the copy's folder takes it
    QTest::newRow("put on the page again") << "put" << true;
    QTest::newRow("resized") << "resize" << true;
    QTest::newRow("put again, copy not written") << "put" << false;
    QTest::newRow("resized, copy not written") << "resize" << false;
}

// The board's copy of a picture is written after the picture is on the
// page. What reads the copy before its write ended (at once, in the same
// turn of the event loop) gets the whole picture; where the copy could not
// be written, the picture comes from its source and no part of a copy is
// left.
void TestWbSelection::copyReadWhileWritten()
{
    QFETCH(QString, reader);
    QFETCH(bool, bWritable);
    // Large enough that its copy (scaled to the desktop, written anew) takes
    // a while: green left half, blue right half.
    QImage cLarge(4000, 2000, QImage::Format_RGB32);
    cLarge.fill(Qt::blue);
    for (int y = 0; y < cLarge.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(cLarge.scanLine(y)), cLarge.width() / 2, QColor(Qt::green).rgb());
    const QString strLarge = mpEnv->path(QStringLiteral("large.png"));
    QVERIFY(cLarge.save(strLarge, "PNG"));
    // A file size limit of this process stops the copy's write (for root
    // too): the write fails as on a full disk.
    FileSizeLimit oLimit(bWritable ? RLIM_INFINITY : 4096);
    view()->AddImgToview(strLarge, 400, 300, 200, 100, 0);
    WhiteBoardItems *pImage = view()->mpImageItem;
    const QString strCopy = view()->mmapImageToFile.value(pImage);
    QVERIFY(strCopy.startsWith(mpBoard->mstrTempPath + QLatin1Char('/')));
    // The write's end is taken in by this thread's event loop, which has
    // not run since.
    QVERIFY(mpBoard->mcPictureCopies.pending(strCopy));
    QImage cShown;
    if (reader == QLatin1String("put")) {
        view()->AddImgToview(strCopy, 700, 300, 300, 150, 0);
        QVERIFY(view()->mpImageItem != pImage);
        cShown = view()->mpImageItem->pixmap().toImage();
    } else {
        WhiteBoardItemRect *pFrame = view()->frameImage(pImage);
        pFrame->SetPixmapName();
        pFrame->resizeRect(400, 300, 300, 150);
        cShown = pImage->pixmap().toImage();
    }
    QCOMPARE(cShown.size(), QSize(300, 150));
    QVERIFY(pixelIs(cShown, QPoint(10, 75), Qt::green, 10));
    QVERIFY(pixelIs(cShown, QPoint(290, 75), Qt::blue, 10));
    QVERIFY(pixelIs(cShown, QPoint(140, 140), Qt::green, 10));
    QVERIFY(pixelIs(cShown, QPoint(160, 10), Qt::blue, 10));
    QVERIFY(!mpBoard->mcPictureCopies.pending(strCopy));
    oLimit.lift();
    QCOMPARE(mpBoard->mcPictureCopies.readable(strCopy), bWritable ? strCopy : strLarge);
    QCOMPARE(QFileInfo::exists(strCopy), bWritable);
    if (bWritable)
        QCOMPARE(QImage(strCopy).size(), QSize(1920, 960));
}

void TestWbSelection::copiesOnlyInAFolderOfOurOwn_data()
{
    QTest::addColumn<QString>("planted"); // what waits at the shared temporary folder
    QTest::newRow("dangling links under the coming names") << "links";
    QTest::newRow("the folder a link to another") << "folder link";
    QTest::newRow("the folder open to others") << "open";
}

// The board's copies of its pictures go only into the overlay's checked
// folder (a real folder of our own user that nobody else can enter, else a
// private one), each a file made new: a planted link, dangling or not, is
// never followed or replaced, and nothing lands outside.
void TestWbSelection::copiesOnlyInAFolderOfOurOwn()
{
    QFETCH(QString, planted);
    const QString strShared = mpBoard->mstrTempPath;
    const QString strOutside = mpEnv->path(QStringLiteral("outside"));
    QDir(strOutside).removeRecursively();
    QVERIFY(QDir().mkpath(strOutside));
    QStringList lstLinks;
    if (planted == QLatin1String("links")) {
        // The names the next pictures take: month, day and the time of day,
        // for the seconds this test may take.
        const QDateTime cNow = QDateTime::currentDateTime();
        for (int n = -1; n < 30; ++n) {
            const QDateTime cAt = cNow.addSecs(n);
            const QString strName = QString::number(cAt.date().month()) + QString::number(cAt.date().day())
                + cAt.time().toString(QStringLiteral("HHmmss")) + QStringLiteral(".png");
            const QString strLink = strShared + QLatin1Char('/') + strName;
            QVERIFY(QFile::link(strOutside + QLatin1Char('/') + strName, strLink));
            lstLinks << strLink;
        }
    } else if (planted == QLatin1String("folder link")) {
        QVERIFY(QDir(strShared).removeRecursively());
        QVERIFY(QFile::link(strOutside, strShared));
    } else {
        QVERIFY(::chmod(QFile::encodeName(strShared).constData(), 0777) == 0);
    }
    WhiteBoardItems *pFirst = placeThroughDialog(mstrPicture);
    QVERIFY(pFirst);
    WhiteBoardItems *pSecond = addPicture(700, 200, 80, 40);
    QVERIFY(pSecond);
    const QString strFolder = mpBoard->pictureFolder();
    QVERIFY(!strFolder.isEmpty());
    struct stat oFolder;
    QCOMPARE(::lstat(QFile::encodeName(strFolder).constData(), &oFolder), 0);
    QVERIFY(S_ISDIR(oFolder.st_mode));
    QCOMPARE(oFolder.st_uid, ::geteuid());
    QCOMPARE(int(oFolder.st_mode & 0777), 0700);
    QCOMPARE(strFolder == strShared, planted != QLatin1String("folder link"));
    for (WhiteBoardItems *pImage : {pFirst, pSecond}) {
        const QString strCopy = view()->mmapImageToFile.value(pImage);
        QCOMPARE(mpBoard->mcPictureCopies.readable(strCopy), strCopy);
        QCOMPARE(QFileInfo(strCopy).absolutePath(), strFolder);
        QVERIFY2(!lstLinks.contains(strCopy), qPrintable(strCopy));
        struct stat oCopy;
        QCOMPARE(::lstat(QFile::encodeName(strCopy).constData(), &oCopy), 0);
        QVERIFY(S_ISREG(oCopy.st_mode));
        QCOMPARE(int(oCopy.st_mode & 0777), 0600);
        QCOMPARE(QImage(strCopy).size(), QSize(80, 40));
    }
    for (const QString &strLink : qAsConst(lstLinks))
        QVERIFY2(QFileInfo(strLink).isSymLink(), qPrintable(strLink));
    QCOMPARE(QDir(strOutside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    delete mpBoard;
    mpBoard = nullptr;
    QFile::remove(strShared);
}

void TestWbSelection::copiesCompressedAndGoneWithBoard_data()
{
    QTest::addColumn<bool>("closeButton"); // the board's Close (else the board deleted, as its main window does)
    QTest::newRow("Close, Discard") << true;
    QTest::newRow("board deleted") << false;
}

namespace {
// The concatenated image data (zlib stream) of a PNG file.
QByteArray pngImageData(const QByteArray &baPng)
{
    QByteArray baData;
    for (int n = 8; n + 12 <= baPng.size();) {
        const quint32 nLength = qFromBigEndian<quint32>(baPng.constData() + n);
        if (baPng.mid(n + 4, 4) == "IDAT")
            baData += baPng.mid(n + 8, int(nLength));
        n += 12 + int(nLength);
    }
    return baData;
}
} // namespace

// A copy is compressed at zlib's fast level (the stream's header says the
// fastest level, and its first block is no stored one); the board's copies
// go when the board goes, a copy not written yet included, and none is
// written afterwards.
void TestWbSelection::copiesCompressedAndGoneWithBoard()
{
    QFETCH(bool, closeButton);
    // A photo-like picture: smooth shading, far smaller compressed.
    QImage cShaded(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < cShaded.height(); ++y)
        for (int x = 0; x < cShaded.width(); ++x)
            cShaded.setPixel(x, y, qRgb(x * 255 / cShaded.width(), y * 255 / cShaded.height(), (x + y) % 256));
    const QString strShaded = mpEnv->path(QStringLiteral("shaded.png"));
    QVERIFY(cShaded.save(strShaded, "PNG", 100));
    WhiteBoardItems *pImage = placeThroughDialog(strShaded);
    QVERIFY(pImage);
    const QString strCopy = view()->mmapImageToFile.value(pImage);
    QCOMPARE(mpBoard->mcPictureCopies.readable(strCopy), strCopy);
    QFile oCopy(strCopy);
    QVERIFY(oCopy.open(QIODevice::ReadOnly));
    const QByteArray baPng = oCopy.readAll();
    oCopy.close();
    QCOMPARE(QImage::fromData(baPng).size(), QSize(1200, 800));
    const QByteArray baStream = pngImageData(baPng);
    QVERIFY(baStream.size() > 3);
    QCOMPARE(quint8(baStream.at(0)) & 0x0f, 8);         // deflate
    QCOMPARE((quint8(baStream.at(1)) >> 6) & 3, 0);      // the fastest level
    QVERIFY(((quint8(baStream.at(2)) >> 1) & 3) != 0);   // a compressed block
    QVERIFY2(baPng.size() < 1200 * 800 * 3 / 4, qPrintable(QString::number(baPng.size())));
    // One more picture whose copy has not been written when the board goes.
    WhiteBoardItems *pLast = addPicture(900, 600, 80, 40);
    const QString strLast = view()->mmapImageToFile.value(pLast);
    QVERIFY(mpBoard->mcPictureCopies.pending(strLast));
    const QString strFolder = QFileInfo(strCopy).absolutePath();
    if (closeButton) {
        BoxAnswerer oDiscard(QMessageBox::Discard);
        QVERIFY(::clickAt(mpEnv, mpBoard->mcBtnClose->mapToGlobal(mpBoard->mcBtnClose->rect().center())));
        QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
        QCOMPARE(oDiscard.mlstTexts, QStringList{QStringLiteral("The document has been modified.")});
    } else {
        delete mpBoard;
        mpBoard = nullptr;
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(QDir(strFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// With the window as wide as the screen, a text begun at x = 100 wraps 5
// pixels before the window's right edge; the tool goes back to the arrow.
void TestWbSelection::textWrapsAtWindowEdge()
{
    mpBoard->mpMainWidget->setGeometry(0, 0, 1920, 1080);
    QTRY_COMPARE(mpBoard->mpMainWidget->width(), 1920);
    QTRY_COMPARE(view()->mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
    QGraphicsTextItem *pEntry = typeText(QPoint(100, 300), QStringLiteral("hello board"));
    QVERIFY(pEntry);
    QCOMPARE(QPoint(view()->mnTextX, view()->mnTextY), QPoint(100, 300));
    QVERIFY(!view()->mbTextArmed && view()->mbTextEditing);
    // A click elsewhere finishes the entry.
    QVERIFY(click(QPoint(900, 700)));
    QTRY_VERIFY(!view()->mpTextItem);
    const QList<QGraphicsItem *> lstTexts = itemsOfType(QGraphicsTextItem::Type);
    QCOMPARE(lstTexts.size(), 1);
    auto *pText = static_cast<QGraphicsTextItem *>(lstTexts.first());
    QCOMPARE(pText->toPlainText(), QStringLiteral("hello board"));
    QCOMPARE(pText->textWidth(), 1815.0);
    QCOMPARE(pText->pos(), QPointF(100, 300));
    QCOMPARE(pText->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(view()->mmapTextToPos.value(pText), QPoint(100, 300));
    QCOMPARE(view()->mmapPageToTexts.values(page()), QList<QGraphicsTextItem *>{pText});
    QVERIFY(view()->mbArrowMode);
    QVERIFY(!view()->mbRubberBandActive);
    QVERIFY(!mpBoard->mbSaved);

    // At the window's usual width (one short of the screen) nothing wraps.
    mpBoard->mpMainWidget->setGeometry(1, 1, 1919, 1079);
    QTRY_COMPARE(mpBoard->mpMainWidget->width(), 1919);
    finishText(QStringLiteral("no wrap"), QPoint(100, 600));
    QCOMPARE(static_cast<QGraphicsTextItem *>(page()->itemAt(QPointF(105, 605), QTransform()))->textWidth(), -1.0);
}

// A double-click opens a text for editing at its end; finishing it leaves
// one item with the longer text and one entry in the page's list.
void TestWbSelection::editingTextLeavesOneItem()
{
    QVERIFY(typeText(QPoint(400, 400), QStringLiteral("first")));
    QVERIFY(click(QPoint(900, 700)));
    QTRY_COMPARE(itemsOfType(QGraphicsTextItem::Type).size(), 1);
    QVERIFY(view()->mbArrowMode);
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("405"), QStringLiteral("410"),
                            QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                            QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}));
    QTRY_VERIFY(view()->mpTextItem && view()->mbTextEditing);
    QVERIFY(!view()->mbArrowMode);
    QCOMPARE(view()->mpTextItem->toPlainText(), QStringLiteral("first"));
    // The double-click ended the frame its first click began.
    QVERIFY(!view()->mpFrame && view()->mlstFrames.isEmpty());
    QVERIFY(xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                            QStringLiteral(" more")}));
    QTRY_COMPARE(view()->mpTextItem->toPlainText(), QStringLiteral("first more"));
    QVERIFY(click(QPoint(900, 750)));
    QTRY_VERIFY(!view()->mpTextItem);
    // A frame a click asks for shows 520 ms later: none comes within the window.
    QTest::qWait(600);
    const QList<QGraphicsItem *> lstTexts = itemsOfType(QGraphicsTextItem::Type);
    QCOMPARE(lstTexts.size(), 1);
    auto *pText = static_cast<QGraphicsTextItem *>(lstTexts.first());
    QCOMPARE(pText->toPlainText(), QStringLiteral("first more"));
    QCOMPARE(view()->mmapPageToTexts.values(page()), QList<QGraphicsTextItem *>{pText});
    QCOMPARE(view()->mmapTextToPos.size(), 1);
    QVERIFY(page()->items().size() == 1);
}

// A text entry finished empty (the tool changed before anything was typed)
// leaves nothing on the page.
void TestWbSelection::emptyEntryLeavesPage()
{
    mpBoard->SlotAddText();
    QVERIFY(click(QPoint(500, 500)));
    QTRY_VERIFY(view()->mpTextItem);
    QCOMPARE(itemsOfType(QGraphicsTextItem::Type).size(), 1);
    mpBoard->SlotPen();
    mpBoard->SlotArrow();
    QVERIFY(!view()->mpTextItem);
    QTRY_VERIFY(itemsOfType(QGraphicsTextItem::Type).isEmpty());
    QVERIFY(view()->mmapPageToTexts.isEmpty());
}

// A click on a picture frames it at once, with its close and five resize
// handles; a click on a text frames it 520 ms later, with a close handle
// only; a click on nothing ends the frame.
void TestWbSelection::clickFramesPictureAtOnceTextLater()
{
    WhiteBoardItems *pImage = addPicture(500, 300, 200, 100);
    QVERIFY(view()->mbArrowMode);
    QVERIFY(click(QPoint(600, 350)));
    QTRY_VERIFY(view()->mpFrame);
    WhiteBoardItemRect *pFrame = view()->mpFrame;
    QCOMPARE(pFrame->scene(), page());
    QVERIFY(view()->mbFrameActive);
    QCOMPARE(view()->mpSelectedImage, pImage);
    QCOMPARE(pFrame->rect(), QRectF(500, 300, 200, 100));
    QCOMPARE(pFrame->pen().width(), 15);
    QCOMPARE(pFrame->mlstHandles.size(), 6);
    QCOMPARE(pFrame->zValue(), pImage->zValue() + 1);
    QCOMPARE(pFrame->mlstHandles.at(0)->pos(), QPointF(500 - 30 + 10, 300 - 30 + 10));
    QCOMPARE(pFrame->mlstHandles.at(1)->pos(), QPointF(500 + 200 - 30 + 5, 300 + 100 - 30 + 5));
    QVERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(530, 296), QColor(255, 204, 204)); }));

    // Click on nothing: the page scene ends the frame.
    QVERIFY(click(QPoint(1200, 800)));
    QTRY_VERIFY(!view()->mpFrame);
    QVERIFY(!view()->mbFrameActive);

    finishText(QStringLiteral("framed later"), QPoint(300, 700));
    QVERIFY(click(QPoint(320, 712)));
    QTRY_VERIFY(view()->mpFrame);
    QElapsedTimer oSince;
    oSince.start();
    pFrame = view()->mpFrame;
    QVERIFY(!pFrame->scene());
    QVERIFY(pFrame->mpText);
    QVERIFY(pFrame->mlstHandles.isEmpty());
    QVERIFY(pFrame->mpCloseHandle);
    QCOMPARE(pFrame->pen().width(), 5);
    QTRY_COMPARE(pFrame->scene(), page());
    QVERIFY(oSince.elapsed() > 300);
    const QFontMetrics cMetrics(pFrame->mpText->font());
    QCOMPARE(pFrame->rect().width(), double(cMetrics.horizontalAdvance(QStringLiteral("framed later")) + 15));
}

// A release away from the press in arrow mode is a drag, not a click.
void TestWbSelection::dragWithoutClickMakesNoFrame()
{
    mpBoard->SlotArrow();
    finishText(QStringLiteral("not framed"), QPoint(300, 500));
    QVERIFY(dragThrough(mpEnv, {QPoint(320, 512), QPoint(330, 515), QPoint(340, 520)}));
    QTRY_VERIFY(!view()->mbButtonDown);
    // A frame a click asks for shows 520 ms later: none comes within the window.
    QTest::qWait(600);
    QVERIFY(!view()->mpFrame);
    QVERIFY(!view()->mbFrameActive);
}

// A text's frame ends 15 pixels before the primary screen's right edge when
// the text runs past it.
void TestWbSelection::textFrameStopsBeforeScreenEdge()
{
    finishText(QStringLiteral("a text that runs off the screen"), QPoint(1800, 500));
    mpBoard->SlotArrow();
    QVERIFY(click(QPoint(1810, 510)));
    QTRY_VERIFY(view()->mpFrame);
    QCOMPARE(view()->mpFrame->rect(), QRectF(1800, 500, 1920 - 1800 - 15, view()->mpFrame->rect().height()));
    QVERIFY(view()->mpFrame->rect().height() > 10);
}

// The frame of a 200x100 picture at (400, 300): its bounding rectangle
// (pen 15) runs from (392.5, 292.5) to (607.5, 407.5). Each handle is
// dragged with the button held and the frame read before the release.
void TestWbSelection::handleDrags_data()
{
    QTest::addColumn<QPoint>("handle");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("corner right-down stretches") << QPoint(590, 390) << QPoint(700, 500)
                                                 << QRectF(392.5, 292.5, 307, 207) << QSize(307, 207);
    QTest::newRow("corner up-left changes nothing") << QPoint(590, 390) << QPoint(200, 100)
                                                    << QRectF(400, 300, 200, 100) << QSize(200, 100);
    QTest::newRow("top upwards") << QPoint(500, 310) << QPoint(500, 200) << QRectF(392.5, 200, 215, 207)
                                 << QSize(215, 207);
    QTest::newRow("top below the bottom edge") << QPoint(500, 310) << QPoint(500, 500)
                                               << QRectF(392.5, 407.5, 215, 0) << QSize();
    QTest::newRow("bottom above the top edge") << QPoint(500, 390) << QPoint(500, 200)
                                               << QRectF(392.5, 292.5, 215, 92) << QSize(215, 92);
    QTest::newRow("left right of the right edge") << QPoint(410, 350) << QPoint(700, 350)
                                                  << QRectF(607.5, 292.5, 0, 115) << QSize();
    QTest::newRow("right outwards") << QPoint(590, 350) << QPoint(800, 350) << QRectF(392.5, 292.5, 407, 115)
                                    << QSize(407, 115);
}

void TestWbSelection::handleDrags()
{
    QFETCH(QPoint, handle);
    QFETCH(QPoint, to);
    QFETCH(QRectF, frame);
    QFETCH(QSize, picture);
    WhiteBoardItems *pImage = addPicture(400, 300, 200, 100);
    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(view()->mpFrame && view()->mpFrame->scene());
    WhiteBoardItemRect *pFrame = view()->mpFrame;
    QVERIFY(press(handle));
    QVERIFY(moveTo((handle + to) / 2));
    QVERIFY(moveTo(to));
    QTRY_COMPARE(pFrame->mapRectToScene(pFrame->rect()), frame);
    if (!picture.isValid())
        QVERIFY(pImage->pixmap().isNull());
    else
        QCOMPARE(pImage->pixmap().size(), picture);
    if (picture.isValid())
        QCOMPARE(pImage->pos(), frame.topLeft());
    QVERIFY(release());
    QTRY_VERIFY(!view()->mbButtonDown);
    // The release leaves the (new) frame at rest: the next press starts afresh.
    if (view()->mpFrame) {
        QCOMPARE(view()->mpFrame->mnHandleIndex, -1);
        QVERIFY(!view()->mpFrame->mbCornerResize && !view()->mpFrame->mbTopResize && !view()->mpFrame->mbMoving);
    }
}

// A drag inside the frame moves the picture with it and the frame is made
// anew around it; a press on another picture hides the frame and drags that
// picture alone, and its click frames it in place of the old frame.
void TestWbSelection::frameDragMovesPictureWithFrame()
{
    WhiteBoardItems *pFirst = addPicture(400, 300, 200, 100);
    WhiteBoardItems *pSecond = addPicture(900, 300, 100, 100);
    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(view()->mpFrame && view()->mpFrame->scene());
    const QList<QPoint> lstPath = stepsFrom(QPoint(500, 350), QPoint(10, 5), 10);
    QVERIFY(dragThrough(mpEnv, lstPath));
    QTRY_VERIFY(!view()->mbButtonDown);
    QCOMPARE(pFirst->pos(), QPointF(500, 350));
    QCOMPARE(view()->mmapNameToRect.value(view()->imageName(pFirst)), QRect(500, 350, 200, 100));
    QVERIFY(view()->mpFrame && view()->mbFrameActive);
    QCOMPARE(view()->mpFrame->mapRectToScene(view()->mpFrame->rect()), QRectF(500, 350, 200, 100));
    QCOMPARE(view()->mlstFrames.size(), 1);
    QVERIFY(view()->mpFrame->zValue() > pFirst->zValue());

    QVERIFY(dragThrough(mpEnv, stepsFrom(QPoint(950, 350), QPoint(10, 10), 5)));
    QTRY_VERIFY(!view()->mbButtonDown);
    QCOMPARE(pSecond->pos(), QPointF(950, 350));
    QCOMPARE(pFirst->pos(), QPointF(500, 350));
    QCOMPARE(view()->mlstFrames.size(), 1);
    QCOMPARE(view()->mpFrame->mpImage, pSecond);
    QCOMPARE(itemsOfType(QGraphicsRectItem::Type).size(), 1);
}

// The close handle takes the picture and the frame off the page and out of
// the page's picture list; the picture's other records stay.
void TestWbSelection::closeHandleRemovesPicture()
{
    WhiteBoardItems *pImage = addPicture(400, 300, 200, 100);
    const QString strName = view()->imageName(pImage);
    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(view()->mpFrame && view()->mpFrame->scene());
    QVERIFY(click(QPoint(395, 295)));
    QTRY_VERIFY(!pImage->scene());
    QTRY_VERIFY(!view()->mpFrame);
    QVERIFY(page()->items().isEmpty());
    QVERIFY(!view()->mmapPageToImageNames.contains(page(), strName));
    QVERIFY(view()->mmapNameToRect.contains(strName));
    QVERIFY(!view()->mpSelectedImage);
    QTRY_VERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(500, 350), Qt::white, 10); }));
}

// A picture closed with its handle stays the view's, its records kept, until
// its page is erased or the board closes or goes: then it is freed once and
// no record names it. Saving in between exports the page without it and
// leaves the picture's own saved file in place, until the board goes.
void TestWbSelection::closedPictureFreedOnce_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("page erased") << QStringLiteral("erase");
    QTest::newRow("board closed") << QStringLiteral("close");
    QTest::newRow("board deleted") << QStringLiteral("delete");
}

void TestWbSelection::closedPictureFreedOnce()
{
    QFETCH(QString, end);
    WhiteBoardItems *pImage = addPicture(400, 300, 200, 100);
    const QString strName = view()->imageName(pImage);
    const QString strSaved = view()->mmapImageToFile.value(pImage);
    QCOMPARE(mpBoard->mcPictureCopies.readable(strSaved), strSaved);
    QVERIFY(QFileInfo::exists(strSaved));
    QPointer<FreedSpy> pSpy = new FreedSpy(pImage);
    QSignalSpy oFreed(pSpy.data(), &QObject::destroyed);
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("out"))));
    const QString strOut = mpEnv->path(QStringLiteral("out/board")) + WBVariant::current().pictureSuffix();
    // The export shows the picture (its blue right half) while it is there.
    QTRY_VERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(550, 350), Qt::blue); }));
    mpBoard->SaveImgForEachPage(1);
    mpBoard->SaveFileAfterCustomDialog(strOut);
    QVERIFY(pixelIs(QImage(strOut), QPoint(549, 349), Qt::blue));

    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(view()->mpFrame && view()->mpFrame->scene());
    QVERIFY(click(QPoint(395, 295)));
    QTRY_VERIFY(!view()->mpFrame);
    QVERIFY(!pImage->scene());
    QCOMPARE(view()->closedOn(page()), QList<WhiteBoardItems *>{pImage});
    QCOMPARE(view()->mmapImageToFile.value(pImage), strSaved);
    QCOMPARE(view()->mmapNameToImage.value(strName), pImage);
    QCOMPARE(oFreed.count(), 0);
    QTRY_VERIFY(waitForDesktop([](const QImage &cShot) { return pixelIs(cShot, QPoint(550, 350), Qt::white, 10); }));
    mpBoard->SaveImgForEachPage(1);
    QVERIFY(QFile::remove(strOut));
    mpBoard->SaveFileAfterCustomDialog(strOut);
    QVERIFY(mpBoard->mbSaved);
    QVERIFY(pixelIs(QImage(strOut), QPoint(549, 349), Qt::white, 10));
    QVERIFY(QFileInfo::exists(strSaved));

    if (end == QLatin1String("erase")) {
        mpBoard->SlotEraseAll();
    } else if (end == QLatin1String("close")) {
        mpBoard->CloseAllWidgetsOnCloseClick();
    } else {
        delete mpBoard;
        mpBoard = nullptr;
    }
    QCOMPARE(oFreed.count(), 1);
    QVERIFY(pSpy.isNull());
    // The board's copy of the picture goes with the board, not before.
    QCOMPARE(QFileInfo::exists(strSaved), end == QLatin1String("erase"));
    if (!mpBoard)
        return;
    QCOMPARE(recordsNaming(view(), {page()}, pImage), QStringList());
    QVERIFY(!view()->mmapNameToRect.contains(strName));
    QVERIFY(!view()->mmapFileToName.contains(strSaved));
}

// The closed picture's saved file put on another page takes the same name:
// when the closed one is freed with its page, the new picture keeps the
// name and every record.
void TestWbSelection::closedPictureNameTakenAgain()
{
    view()->drawLineTo(QPoint(100, 900), QPoint(300, 900), QPen(Qt::red, 3), 0);
    mpBoard->SlotAddNewPage();
    QCOMPARE(mpBoard->mnPageCount, 2);
    QGraphicsScene *pSecond = page();
    mpBoard->SlotPreviousPage();
    QGraphicsScene *pFirst = page();
    QVERIFY(pFirst != pSecond);
    WhiteBoardItems *pImage = addPicture(400, 300, 200, 100);
    const QString strName = view()->imageName(pImage);
    const QString strSaved = view()->mmapImageToFile.value(pImage);
    QPointer<FreedSpy> pSpy = new FreedSpy(pImage);
    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(view()->mpFrame && view()->mpFrame->scene());
    QVERIFY(click(QPoint(395, 295)));
    QTRY_VERIFY(!pImage->scene());

    mpBoard->SlotNextPage();
    QCOMPARE(page(), pSecond);
    view()->AddImgToview(strSaved, 700, 300, 80, 40, 0);
    WhiteBoardItems *pAgain = view()->mpImageItem;
    QCOMPARE(view()->imageName(pAgain), strName);
    QCOMPARE(view()->mmapImageToFile.value(pImage), strSaved);
    mpBoard->SlotPreviousPage();
    mpBoard->SlotEraseAll();
    QTRY_VERIFY(pSpy.isNull());
    QCOMPARE(recordsNaming(view(), {pFirst, pSecond}, pImage), QStringList());
    QCOMPARE(pAgain->scene(), pSecond);
    QCOMPARE(view()->mmapNameToImage.value(strName), pAgain);
    QCOMPARE(view()->mmapImageToFile.value(pAgain), strSaved);
    QCOMPARE(view()->mmapNameToRect.value(strName), QRect(700, 300, 80, 40));
    QCOMPARE(view()->mmapPageToImageNames.values(pSecond), QStringList{strName});
    QVERIFY(view()->mmapFileToName.contains(strSaved, strName));
}

// A text frame that was dragged answers at its close handle where it is
// drawn now, not where it was made.
void TestWbSelection::closeHandleOfMovedTextFrame()
{
    finishText(QStringLiteral("moving text"), QPoint(400, 500));
    mpBoard->SlotArrow();
    QVERIFY(click(QPoint(420, 512)));
    QTRY_VERIFY(view()->mpFrame && view()->mpFrame->scene());
    WhiteBoardItemRect *pFrame = view()->mpFrame;
    QVERIFY(press(QPoint(430, 512)));
    QVERIFY(moveTo(QPoint(480, 550)));
    QVERIFY(moveTo(QPoint(530, 612)));
    QVERIFY(release());
    QGraphicsTextItem *pText = pFrame->mpText;
    QTRY_COMPARE(pText->pos(), QPointF(500, 600));
    QCOMPARE(view()->mmapTextToPos.value(pText), QPoint(500, 600));
    QCOMPARE(pFrame->pos(), QPointF(100, 100));
    // The close handle now sits 100 right and 100 down of its first place.
    const QPointF cHandle = pFrame->mapToScene(pFrame->mpCloseHandle->pos() + QPointF(15, 15));
    const QPointer<WhiteBoardItemRect> pFrameWatch(pFrame);
    const QPointer<QGraphicsTextItem> pTextWatch(pText);
    QVERIFY(click(cHandle.toPoint()));
    QTRY_VERIFY(itemsOfType(QGraphicsTextItem::Type).isEmpty());
    QVERIFY(view()->mmapTextToPos.isEmpty());
    QVERIFY(view()->mmapPageToTexts.isEmpty());
    // The frame goes with the release, the text once the event is handled.
    QTRY_VERIFY(pFrameWatch.isNull());
    QTRY_VERIFY(pTextWatch.isNull());
    QVERIFY(view()->frames().isEmpty());
}

// A text's frame is made at the click and shown 520 ms later: shown or not
// yet, it goes with the board.
void TestWbSelection::textFrameFreedWithBoard()
{
    finishText(QStringLiteral("framed text"), QPoint(400, 500));
    mpBoard->SlotArrow();
    QVERIFY(click(QPoint(420, 512)));
    QTRY_VERIFY(view()->mpFrame);
    const QPointer<WhiteBoardItemRect> pFrame(view()->mpFrame);
    delete mpBoard;
    mpBoard = nullptr;
    QVERIFY(pFrame.isNull());
}

// An image drag moves the picture by the truncated step and records its
// rectangle; a live drag without a frame moves it with the pointer.
void TestWbSelection::pictureDragMovesByWholeSteps()
{
    WhiteBoardItems *pImage = addPicture(400, 300, 200, 100);
    const QString strName = view()->imageName(pImage);
    view()->mpPressedItem = pImage;
    view()->mpfCurrentPoint = QPointF(100.3, 100.0);
    view()->moveSelectedImg(QPoint(104, 100));
    QCOMPARE(pImage->pos(), QPointF(403, 300));
    QCOMPARE(view()->mmapNameToRect.value(strName), QRect(403, 300, 200, 100));
    QCOMPARE(view()->mpfCurrentPoint, QPointF(104, 100));
    view()->moveSelectedImg(QPoint(104, 100));
    QCOMPARE(pImage->pos(), QPointF(403, 300));
    view()->mpPressedItem = nullptr;
    view()->moveSelectedImg(QPoint(300, 300));
    QCOMPARE(pImage->pos(), QPointF(403, 300));
    view()->moveSelectedRect(QPoint(300, 300));
    QCOMPARE(pImage->pos(), QPointF(403, 300));

    const QList<QPoint> lstPath = stepsFrom(QPoint(450, 330), QPoint(10, 5), 10);
    QVERIFY(dragThrough(mpEnv, lstPath));
    QTRY_VERIFY(!view()->mbButtonDown);
    QCOMPARE(pImage->pos(), QPointF(503, 350));
    QCOMPARE(view()->mmapNameToRect.value(strName), QRect(503, 350, 200, 100));
}

// Two fingers on one picture scale it by 20 about its centre; then a click
// on it makes no frame. Two fingers on two pictures, or one beside the
// picture, change nothing.
void TestWbSelection::twoFingerScale_data()
{
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<bool>("scales");
    QTest::newRow("both on the picture") << QPoint(420, 320) << QPoint(480, 360) << true;
    QTest::newRow("two pictures") << QPoint(420, 320) << QPoint(820, 320) << false;
    QTest::newRow("one on the page") << QPoint(420, 320) << QPoint(420, 700) << false;
}

void TestWbSelection::twoFingerScale()
{
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(bool, scales);
    WhiteBoardItems *pImage = addPicture(400, 300, 100, 80);
    WhiteBoardItems *pOther = addPicture(800, 300, 100, 80);
    static QTouchDevice *s_pTouch = QTest::createTouchDevice();
    QWidget *pViewport = view()->viewport();
    QTest::touchEvent(pViewport, s_pTouch).press(0, first, pViewport).press(1, second, pViewport);
    QTest::touchEvent(pViewport, s_pTouch).release(0, first, pViewport).release(1, second, pViewport);
    QCOMPARE(view()->mbTouchScaled, scales);
    QCOMPARE(pOther->transform(), QTransform());
    if (!scales) {
        QCOMPARE(pImage->transform(), QTransform());
        return;
    }
    QCOMPARE(pImage->transform().m11(), 20.0);
    QCOMPARE(pImage->transform().m22(), 20.0);
    QVERIFY(click(QPoint(451, 341)));
    QTRY_VERIFY(!view()->mbButtonDown);
    QVERIFY(!view()->mpFrame);
    QVERIFY(!view()->mbFrameActive);
}

// The Save button after each gesture: on with anything on a page, off
// again when the pages are empty.
void TestWbSelection::saveFollowsGestures()
{
    QToolButton *pSave = mpBoard->mcBtnSaveNotes;
    QVERIFY(!pSave->isEnabled());
    QVERIFY(dragThrough(mpEnv, {QPoint(300, 600), QPoint(350, 600), QPoint(400, 600)}));
    QTRY_VERIFY(pSave->isEnabled());
    QVERIFY(!mpBoard->mbSaved);
    QVERIFY(mpBoard->mbUpdateThumbnail);
    mpBoard->SlotEraser();
    QVERIFY(dragThrough(mpEnv, {QPoint(280, 600), QPoint(340, 600), QPoint(420, 600)}));
    QTRY_VERIFY(!pSave->isEnabled());
    QVERIFY(mpBoard->mbSaved);
    // A click on nothing with the arrow.
    mpBoard->SlotArrow();
    QVERIFY(click(QPoint(700, 700)));
    QTRY_VERIFY(!view()->mbButtonDown);
    QVERIFY(!pSave->isEnabled());
    addPicture(400, 300, 100, 80);
    QVERIFY(click(QPoint(700, 700)));
    QTRY_VERIFY(pSave->isEnabled());
    QVERIFY(!mpBoard->mbSaved);
}

// A right-button press, drag or click changes nothing, in any tool.
void TestWbSelection::rightButtonChangesNothing()
{
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300"),
                            QStringLiteral("mousedown"), QStringLiteral("3"), QStringLiteral("mousemove"),
                            QStringLiteral("400"), QStringLiteral("350"), QStringLiteral("mouseup"),
                            QStringLiteral("3")}));
    QTest::qWait(200);
    QVERIFY(page()->items().isEmpty());
    QVERIFY(!view()->mbButtonDown);
    QVERIFY(mpBoard->mbSaved);

    WhiteBoardItems *pImage = addPicture(400, 300, 200, 100);
    QVERIFY(click(QPoint(450, 330)));
    QTRY_VERIFY(view()->mpFrame && view()->mpFrame->scene());
    WhiteBoardItemRect *pFrame = view()->mpFrame;
    QVERIFY(xdotool(mpEnv, {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("800"),
                            QStringLiteral("click"), QStringLiteral("3")}));
    QTest::qWait(200);
    QCOMPARE(view()->mpFrame, pFrame);
    QVERIFY(view()->mbFrameActive);
    QCOMPARE(pImage->pos(), QPointF(400, 300));
}

static QString startScreen(TestEnv *pEnv, QString *pstrReason)
{
    return startXvfbOf(pEnv, QStringLiteral("1920x1080x24"), pstrReason);
}
WHITEBOARD_TEST_MAIN(TestWbSelection, startScreen)
#include "tst_wbselection.moc"
