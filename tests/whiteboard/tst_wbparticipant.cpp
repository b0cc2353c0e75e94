// The participant build's whiteboard and overlay on the screen that WB_SCREEN
// names ("1920x1080", ... or "dualhead" for 1920x1080 beside 1280x1024):
// its bars and dock read from the live windows, JPEG pages and exports read
// back with poppler's tools, the window-list capture compared with a root
// screenshot, closes that must start no process, and on the dual head the
// second screen's buttons clicked as the user would.
#include <QComboBox>
#include "TestEnv.h"
#include <QDir>
#include <QLineEdit>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "BoxAnswerer.h"
#include "CParticipantWhiteBoard.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "CWindowList.h"
#include "NotesEditor.h"
#include "OtherScreenView.h"
#include "SaveDialog.h"
#include "ToolBar.h"
#include "WBBoardView.h"
#include "WBDesktopAnnotationController.h"
#include "WBVariant.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

namespace {
QSize screenOfTest()
{
    const QByteArray baScreen = qgetenv("WB_SCREEN");
    const QList<QByteArray> lstParts = baScreen.split('x');
    if (lstParts.size() != 2)
        return QSize(1920, 1080);
    return QSize(lstParts.at(0).toInt(), lstParts.at(1).toInt());
}
bool dualHeadTest() { return qgetenv("WB_SCREEN") == "dualhead"; }

// A painted pattern no desktop shows by chance: four coloured quarters.
class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                       | Qt::X11BypassWindowManagerHint);
        setGeometry(300, 200, 200, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter oPainter(this);
        oPainter.fillRect(0, 0, 100, 60, Qt::red);
        oPainter.fillRect(100, 0, 100, 60, Qt::green);
        oPainter.fillRect(0, 60, 100, 60, Qt::blue);
        oPainter.fillRect(100, 60, 100, 60, Qt::yellow);
    }
};
} // namespace

class TestWbParticipant : public QObject
{
    Q_OBJECT
public:
    explicit TestWbParticipant(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void barsAndCaptions();
    void dock();
    void saveDialogAndFilter();
    void pagesAsJpeg_data();
    void pagesAsJpeg();
    void emptyPageListStillCloses();
    void pdfOfBoardAndOverlay();
    void overlayPictureByWindowList();
    void nullWindowListImage();
    void closesStartNoProcess();
    void sendAndRetrieveByClicks();
    void addImageFollowsTheClickedView();

private:
    TestEnv *mpEnv;
    WhiteBoardController *mpBoard = nullptr;
    QScopedPointer<BoxAnswerer> mpBoxes;
    // "title|text" of the box closeNextBox closed (empty before it came).
    QStringList boxTexts() const
    {
        return mpBoxes && mpBoxes->count() ? QStringList{mpBoxes->seen()} : QStringList();
    }
    // The overlay is see-through only under a compositor.
    QProcess *mpCompositor = nullptr;

    QSize screen() const { return Screens::geometry(0).size(); }
    bool twoScreens() const { return Screens::count() > 1; }
    QPoint centreOf(QWidget *pWidget) const { return pWidget->mapToGlobal(pWidget->rect().center()); }
    bool click(QWidget *pWidget) const;
    bool clickAt(const QPoint &cAt) const;
    void stroke(int nY);
    void makePages(int nPages, const QMap<int, QString> &mapNotes);
    // The next message box's title and text go to boxTexts(); Ok closes it.
    void closeNextBox();
    QString run(const QString &strProgram, const QStringList &lstArgs) const;
    static bool isJpeg(const QString &strPath);
    QString recordedKills() const
    {
        return QString::fromLocal8Bit(mpEnv->readFile(QStringLiteral("killall.rec"))).trimmed();
    }
    // Shows the overlay in place of the board.
    void toOverlay();
};

void TestWbParticipant::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    if (dualHeadTest())
        QCOMPARE(Screens::count(), 2);
    else
        QCOMPARE(Screens::geometry(0), QRect(QPoint(0, 0), screenOfTest()));
    for (const char *pszTool : {"pdfinfo", "pdfimages"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(pszTool)).isEmpty(), pszTool);
    // A killall that records its runs, found first in PATH and named in
    // unit.ini: the participant's closes must never start it.
    const QString strKill = mpEnv->writeScript(QStringLiteral("bin/killall"),
                                               "echo \"$@\" >> \"$TESSALO_HOME/killall.rec\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), strKill);
    qputenv("PATH", (mpEnv->path(QStringLiteral("bin")) + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
    qputenv("TESSALO_SYSROOT", mpEnv->path(QStringLiteral("sysroot")).toLocal8Bit());
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("sysroot/var/www/TessaloData"))));
    // The whiteboard's temporary folder is the test's own.
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("tmp"))));
    qputenv("TMPDIR", mpEnv->path(QStringLiteral("tmp")).toLocal8Bit());
    mpCompositor = new QProcess;
    mpCompositor->setProcessEnvironment(mpEnv->environment());
    mpCompositor->start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
    QVERIFY2(mpCompositor->waitForStarted(5000), "xcompmgr is not installed");
    ParticipantWhiteBoard::install();
}

void TestWbParticipant::cleanupTestCase()
{
    if (!mpCompositor)
        return;
    mpCompositor->kill();
    mpCompositor->waitForFinished(5000);
    delete mpCompositor;
}

void TestWbParticipant::init()
{
    ParticipantWhiteBoard::install();
    QFile::remove(mpEnv->path(QStringLiteral("killall.rec")));
    QDir(mpEnv->path(QStringLiteral("WhiteBoard"))).removeRecursively();
    QDir(mpEnv->path(QStringLiteral("out"))).removeRecursively();
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("out"))));
    mpBoxes.reset();
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    mpBoard->showWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
}

void TestWbParticipant::cleanup()
{
    delete mpBoard;
    mpBoard = nullptr;
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
    WBVariant::install(nullptr);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

bool TestWbParticipant::clickAt(const QPoint &cAt) const
{ return ::clickAt(mpEnv, cAt); }

bool TestWbParticipant::click(QWidget *pWidget) const { return pWidget && clickAt(centreOf(pWidget)); }

void TestWbParticipant::stroke(int nY)
{
    mpBoard->SlotPen();
    const int nBefore = mpBoard->mpView->scene()->items().size();
    QVERIFY(dragThrough(mpEnv, {QPoint(300, nY), QPoint(400, nY), QPoint(500, nY), QPoint(600, nY)}));
    QTRY_VERIFY(mpBoard->mpView->scene()->items().size() > nBefore);
    QTRY_VERIFY(!mpBoard->mpView->mbButtonDown);
}

void TestWbParticipant::makePages(int nPages, const QMap<int, QString> &mapNotes)
{
    for (int n = 1; n <= nPages; ++n) {
        if (n > 1) {
            QVERIFY(click(mpBoard->mcBtnNewPage));
            QTRY_COMPARE(mpBoard->mnCurrentPage, n);
        }
        stroke(300 + 40 * n);
        if (mapNotes.contains(n)) {
            QVERIFY(click(mpBoard->mcBtnCreateNotes));
            QTRY_VERIFY(mpBoard->mmapNotesEditors.contains(mpBoard->mpView->scene()));
            mpBoard->mpNotesEditor->mpTextEdit->setPlainText(mapNotes.value(n));
        }
    }
    mpBoard->RemoveImgRect();
    mpBoard->SaveImgForEachPage(mpBoard->mnCurrentPage);
}

void TestWbParticipant::closeNextBox()
{
    mpBoxes.reset(new BoxAnswerer(QMessageBox::Ok));
    mpBoxes->onlyNext();
}

QString TestWbParticipant::run(const QString &strProgram, const QStringList &lstArgs) const
{
    QProcess oRun;
    oRun.start(strProgram, lstArgs);
    if (!TestEnv::waitEnded(oRun, 60000))
        return QStringLiteral("(no end)");
    return QString::fromUtf8(oRun.readAllStandardOutput());
}

bool TestWbParticipant::isJpeg(const QString &strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) && oFile.read(3) == QByteArray("\xFF\xD8\xFF", 3);
}

void TestWbParticipant::toOverlay()
{
    mpBoard->SlotShowDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpDesktopAnnotation->mpBoardView));
}

// The bar of the primary screen's width: "Add Image" where the room unit has
// "File Browser" (on the compact bar it moves what follows 50 pixels on);
// the second screen's three buttons and captions only with two screens,
// Retrieve and Send disabled.
void TestWbParticipant::barsAndCaptions()
{
    const bool bFull = screen().width() > 1280;
    struct Row
    {
        const char *pszName;
        int nFullX, nCompactX; // -1: not on that bar
        bool bEnabled, bScreenButton;
    };
    const Row aRows[] = {{"Pen", 50, 32, true, false},           {"Pen Features", -1, 65, true, false},
                         {"Eraser", 366, 98, true, false},       {"Eraser Features", -1, 130, true, false},
                         {"Erase All", 416, -1, true, false},    {"Add Text", 472, 164, true, false},
                         {"Change Font", 522, 214, true, false}, {"File Browser", -1, -1, true, false},
                         {"Add Image", 572, 264, true, false},   {"Create Notes", 628, 320, true, false},
                         {"Show Keyboard", 678, -1, true, false}, {"Save Notes", 728, 370, false, false},
                         {"Show Desktop", 789, 431, true, false}, {"Arrow", 839, 481, true, false},
                         {"Capture Area", 889, 531, true, false}, {"Previous Page", 945, 587, false, false},
                         {"Add New Page", 995, 637, true, false}, {"Next Page", 1045, 687, false, false},
                         {"SwitchMode", 1101, 743, true, true},   {"Retrieve", 1151, 798, false, true},
                         {"Send", 1201, 848, false, true}};
    for (const Row &oRow : aRows) {
        const QString strName = QLatin1String(oRow.pszName);
        const int nX = bFull ? oRow.nFullX : oRow.nCompactX;
        auto *pButton = mpBoard->mpToolBar->findChild<QWidget *>(strName, Qt::FindDirectChildrenOnly);
        if (nX < 0) {
            QVERIFY2(!pButton, qPrintable(strName));
            continue;
        }
        QVERIFY2(pButton, qPrintable(strName));
        QCOMPARE(pButton->x(), nX);
        QCOMPARE(pButton->isEnabled(), oRow.bEnabled);
        QCOMPARE(pButton->isVisible(), !oRow.bScreenButton || twoScreens());
    }
    QCOMPARE(mpBoard->mcBtnClose->x(), screen().width() - 70);
    QCOMPARE(mpBoard->mcBtnAddImage->toolTip(), QStringLiteral("Add Image"));
    QCOMPARE(mpBoard->mcBtnSwitchMode->width(), bFull ? 40 : 45);
    auto captionOf = [this](const QString &strText) {
        for (QLabel *pLabel : mpBoard->mpToolBar->findChildren<QLabel *>())
            if (pLabel->text() == strText)
                return pLabel;
        return static_cast<QLabel *>(nullptr);
    };
    QLabel *pImage = captionOf(QStringLiteral("Image"));
    QVERIFY(pImage);
    QCOMPARE(pImage->geometry(), QRect(mpBoard->mcBtnAddImage->x() + 5, 52, 45, 20));
    QVERIFY(!captionOf(QStringLiteral("File Share")));
    QCOMPARE(mpBoard->mlstFeatureLabels.size(), 3);
    const QStringList lstCaptions{QStringLiteral("Wide Desktop"), QStringLiteral("Retrieve"), QStringLiteral("Send")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(mpBoard->mlstFeatureLabels.at(i)->text(), lstCaptions.at(i));
        QCOMPARE(mpBoard->mlstFeatureLabels.at(i)->isVisible(), twoScreens());
    }
    // One screen: no extended view at all.
    QCOMPARE(mpBoard->mpOtherScreenView != nullptr, twoScreens());
}

// The participant's dock: 7 buttons, 65x340 at the desktop's half height
// less 170 (truncated), its toggle at 60, y + 20, up with the overlay;
// "Create Notes" opens the overlay's notes.
void TestWbParticipant::dock()
{
    WBDesktopAnnotationController *pOverlay = mpBoard->mpDesktopAnnotation;
    const int nHeight = Screens::desktop().height();
    const int nY = (nHeight - 340) / 2;
    QCOMPARE(pOverlay->mpDockBar->geometry(), QRect(0, nY, 65, 340));
    QCOMPARE(pOverlay->mcBtnDockHandle->geometry(), QRect(60, nY + 20, 20, 30));
    if (nHeight == 900 || nHeight == 901)
        QCOMPARE(nY, 280);
    if (nHeight == 1080)
        QCOMPARE(nY, 370);
    QStringList lstTips;
    for (QPushButton *pButton : pOverlay->mpDockBar->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        lstTips << pButton->toolTip();
    QCOMPARE(lstTips, (QStringList{QStringLiteral("Pen"), QStringLiteral("Pen Options"), QStringLiteral("Eraser"),
                                   QStringLiteral("Eraser Option"), QStringLiteral("Selector"),
                                   QStringLiteral("Create Notes"), QStringLiteral("Save")}));
    toOverlay();
    QVERIFY(QTest::qWaitForWindowExposed(pOverlay->mpDockBar));
    QVERIFY(pOverlay->mcBtnDockHandle->isVisible());
    QVERIFY(!pOverlay->mpNotesEditor || !pOverlay->mpNotesEditor->isVisible());
    QVERIFY(click(pOverlay->mcDockBtnCreateNotes));
    QTRY_VERIFY(pOverlay->mpNotesEditor && pOverlay->mpNotesEditor->isVisible());
}

// The board's own save dialog (a board of no participant's window) offers
// JPEG and leaves the board usable: it is not modal. The overlay's save
// asks with the standard dialog and the JPEG filter.
void TestWbParticipant::saveDialogAndFilter()
{
    stroke(300);
    mpBoard->SlotSaveNotes();
    SaveDialog *pDialog = mpBoard->mpSaveDialog;
    QVERIFY(pDialog);
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QVERIFY(!pDialog->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(pDialog->mcCmbFileExtension->count(), 2);
    QCOMPARE(pDialog->mcCmbFileExtension->itemText(0), QStringLiteral("PDF File(*.pdf)"));
    QCOMPARE(pDialog->mcCmbFileExtension->itemText(1), QStringLiteral("JPEG File(*.jpg)"));
    pDialog->mcLineEditFileName->setText(QStringLiteral("fromdialog"));
    pDialog->mcCmbFileExtension->setCurrentIndex(1);
    QVERIFY(click(pDialog->mcBtnSave));
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(isJpeg(mpEnv->path(QStringLiteral("sysroot/var/www/TessaloData/fromdialog.jpg"))));
    QVERIFY(isJpeg(mpBoard->pageImagePath(1)));
    QVERIFY(mpBoard->pageImagePath(1).endsWith(QStringLiteral("/ImageForPage1.jpg")));

    toOverlay();
    QStringList lstFilters;
    auto *pPoll = new QTimer(this);
    pPoll->setInterval(30);
    connect(pPoll, &QTimer::timeout, this, [pPoll, &lstFilters] {
        auto *pFiles = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!pFiles)
            return;
        pPoll->stop();
        pPoll->deleteLater();
        lstFilters = pFiles->nameFilters();
        pFiles->reject();
    });
    pPoll->start();
    mpBoard->mpDesktopAnnotation->SlotSaveNotesForMainDisplay();
    QCOMPARE(lstFilters, (QStringList{QStringLiteral("PDF File(*.pdf)"), QStringLiteral("JPEG File(*.jpg)")}));
}

void TestWbParticipant::pagesAsJpeg_data()
{
    QTest::addColumn<int>("nPages");
    QTest::addColumn<QString>("strChosen");
    QTest::addColumn<QStringList>("lstPictures");
    QTest::addColumn<QStringList>("lstNotes");
    QTest::addColumn<QStringList>("lstAbsent");
    QTest::newRow("three pages, notes on page 2")
        << 3 << "board.jpg" << QStringList{"board_1.jpg", "board_2.jpg", "board_3.jpg"} << QStringList{"board_2.txt"}
        << QStringList{"board_1.txt", "board_3.txt", "board.jpg"};
    QTest::newRow("one page") << 1 << "board.jpg" << QStringList{"board.jpg"} << QStringList{"board.txt"}
                              << QStringList{"board_1.jpg"};
    QTest::newRow("upper-case .JPG") << 1 << "board.JPG" << QStringList{"board.JPG"} << QStringList{"board.txt"}
                                     << QStringList{};
    QTest::newRow("folder a.jpg.d") << 1 << "a.jpg.d/p.jpg" << QStringList{"a.jpg.d/p.jpg"}
                                    << QStringList{"a.jpg.d/p.txt"} << QStringList{"a.d/p.txt"};
    QTest::newRow("folder x.pdf.d") << 1 << "x.pdf.d/p.jpg" << QStringList{"x.pdf.d/p.jpg"}
                                    << QStringList{"x.pdf.d/p.txt"} << QStringList{};
    QTest::newRow("blanks before .jpg") << 1 << "   .jpg" << QStringList{} << QStringList{} << QStringList{"   .jpg"};
}

// Pictures as JPEG (bytes FF D8 FF), notes only where a page has them; the
// type comes from the last suffix in any letter case and only that suffix
// gives way to ".txt".
void TestWbParticipant::pagesAsJpeg()
{
    QFETCH(int, nPages);
    QFETCH(QString, strChosen);
    QFETCH(QStringList, lstPictures);
    QFETCH(QStringList, lstNotes);
    QFETCH(QStringList, lstAbsent);
    QMap<int, QString> mapNotes;
    mapNotes.insert(nPages == 3 ? 2 : 1, QStringLiteral("notes of the page"));
    makePages(nPages, mapNotes);
    const QString strOut = mpEnv->path(QStringLiteral("out")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(QFileInfo(strOut + strChosen).absolutePath()));
    // A notes file of an earlier save that this one no longer has goes.
    if (nPages == 3)
        QVERIFY(QFile(strOut + QStringLiteral("board_1.txt")).open(QIODevice::WriteOnly));
    if (lstPictures.isEmpty())
        closeNextBox();
    mpBoard->SaveFileAfterCustomDialog(strOut + strChosen);
    for (const QString &strPicture : lstPictures)
        QVERIFY2(isJpeg(strOut + strPicture), qPrintable(strPicture));
    for (const QString &strNotes : lstNotes)
        QCOMPARE(mpEnv->readFile(QStringLiteral("out/") + strNotes), QByteArray("notes of the page"));
    for (const QString &strAbsent : lstAbsent)
        QVERIFY2(!QFileInfo::exists(strOut + strAbsent), qPrintable(strAbsent));
    if (lstPictures.isEmpty()) {
        QTRY_COMPARE(boxTexts(), QStringList{QStringLiteral(
                                       "ALERT|You can not save file with spaces.\nYou should give appropriate file name.")});
        QVERIFY(!mpBoard->mbSaved);
    } else {
        QVERIFY(mpBoard->mbSaved);
    }
}

// No page image stored yet: the export writes nothing and the close that
// waited for it goes on.
void TestWbParticipant::emptyPageListStillCloses()
{
    QVERIFY(mpBoard->mlstPageImages.isEmpty());
    mpBoard->mbClosing = true;
    mpBoard->mbSaved = false;
    mpBoard->SaveFileAfterCustomDialog(mpEnv->path(QStringLiteral("out/empty.jpg")));
    QVERIFY(QDir(mpEnv->path(QStringLiteral("out"))).isEmpty());
    QVERIFY(mpBoard->mbSaved);
    QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
}

// The board's PDF has a page per page (and one of notes); the overlay's
// picture in its PDF is a JPEG.
void TestWbParticipant::pdfOfBoardAndOverlay()
{
    QMap<int, QString> mapNotes;
    mapNotes.insert(1, QStringLiteral("first notes"));
    makePages(2, mapNotes);
    const QString strBoard = mpEnv->path(QStringLiteral("out/board.pdf"));
    mpBoard->SaveFileAfterCustomDialog(strBoard);
    QVERIFY2(run(QStringLiteral("pdfinfo"), {strBoard}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\n"))),
             qPrintable(run(QStringLiteral("pdfinfo"), {strBoard})));

    toOverlay();
    WBDesktopAnnotationController *pOverlay = mpBoard->mpDesktopAnnotation;
    const QString strOverlay = mpEnv->path(QStringLiteral("out/desk.pdf"));
    pOverlay->SaveFileAfterCustomDialog(strOverlay);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(strOverlay), 10000);
    QTRY_VERIFY(pOverlay->mpDockBar->isVisible());
    QVERIFY(isJpeg(pOverlay->tempFolder() + QStringLiteral("/DesktopImgForPDF.jpg")));
    QVERIFY(run(QStringLiteral("pdfinfo"), {strOverlay}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n"))));
    const QString strImages = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), strOverlay});
    QVERIFY2(strImages.contains(QRegularExpression(QStringLiteral("\\n\\s*1\\s+0\\s+image\\s+\\d+\\s+\\d+\\s+rgb\\s+\\d+\\s+\\d+\\s+jpeg"))),
             qPrintable(strImages));
}

// One screen: the overlay's picture comes through the window list and holds
// what the screen shows, here a test-pattern window, as a root screenshot
// does; every image made is released. Two screens: Qt's grab of the whole
// desktop, no window-list image.
void TestWbParticipant::overlayPictureByWindowList()
{
    PatternWindow oPattern;
    oPattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oPattern));
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return pixelIs(cShot, QPoint(350, 230), Qt::red, 5) && pixelIs(cShot, QPoint(450, 290), Qt::yellow, 5);
    }));
    if (!twoScreens()) {
        const QImage cRoot = grabDesktop();
        const int nMade = WindowList::imagesMade();
        const QImage cList = WindowList::capturePrimaryScreen(screen().width(), screen().height()).toImage();
        QCOMPARE(WindowList::imagesMade(), nMade + 1);
        QCOMPARE(cList.size(), screen());
        for (const QPoint &cAt : {QPoint(350, 230), QPoint(450, 230), QPoint(350, 290), QPoint(450, 290)})
            QCOMPARE(cList.pixel(cAt), cRoot.pixel(cAt));
    }
    toOverlay();
    WBDesktopAnnotationController *pOverlay = mpBoard->mpDesktopAnnotation;
    const int nMade = WindowList::imagesMade();
    const QString strPicture = mpEnv->path(QStringLiteral("out/desk.jpg"));
    pOverlay->SaveFileAfterCustomDialog(strPicture);
    QVERIFY(!pOverlay->mpDockBar->isVisible());
    QVERIFY(!pOverlay->mcBtnDockHandle->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(strPicture), 10000);
    QTRY_VERIFY(pOverlay->mpDockBar->isVisible() && pOverlay->mcBtnDockHandle->isVisible());
    QVERIFY(isJpeg(strPicture));
    const QImage cSaved(strPicture);
    QCOMPARE(cSaved.size(), twoScreens() ? Screens::desktop().size() : screen());
    QVERIFY(pixelIs(cSaved, QPoint(350, 230), Qt::red, 40));
    QVERIFY(pixelIs(cSaved, QPoint(450, 290), Qt::yellow, 40));
    QCOMPARE(WindowList::imagesMade(), nMade + (twoScreens() ? 0 : 1));
    QCOMPARE(WindowList::imagesReleased(), WindowList::imagesMade());
}

// A window list that gives no image (here: no display to ask) is an ALERT
// and no file; the dock comes back.
void TestWbParticipant::nullWindowListImage()
{
    if (twoScreens())
        QSKIP("two screens are grabbed through Qt");
    toOverlay();
    WBDesktopAnnotationController *pOverlay = mpBoard->mpDesktopAnnotation;
    const QByteArray baDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":65000");
    const int nMade = WindowList::imagesMade();
    const QString strPicture = mpEnv->path(QStringLiteral("out/none.jpg"));
    closeNextBox();
    pOverlay->SaveFileAfterCustomDialog(strPicture);
    QTRY_VERIFY_WITH_TIMEOUT(!boxTexts().isEmpty(), 10000);
    qputenv("DISPLAY", baDisplay);
    QVERIFY2(boxTexts().first().startsWith(QStringLiteral("ALERT|The desktop could not be saved")),
             qPrintable(boxTexts().first()));
    QVERIFY(!QFileInfo::exists(strPicture));
    QCOMPARE(WindowList::imagesMade(), nMade);
    QCOMPARE(WindowList::imagesReleased(), WindowList::imagesMade());
    QVERIFY(pOverlay->mpDockBar->isVisible());
    QVERIFY(!pOverlay->mbOverlayClear);
}

// Closing the board and closing through the overlay start no process; the
// room unit's close, run after them, is seen to start its killall, so had
// the participant's run theirs, the record would show them first.
void TestWbParticipant::closesStartNoProcess()
{
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    if (pSecond)
        pSecond->show();
    mpBoard->SlotCloseWhiteBoard();
    QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
    if (pSecond)
        QTRY_VERIFY(!pSecond->isVisible());

    auto *pBoard2 = new WhiteBoardController(nullptr, nullptr);
    pBoard2->showWindow(false);
    pBoard2->mpDesktopAnnotation->CloseAllWidgetsOnCloseClick();
    QVERIFY(!pBoard2->mpDesktopAnnotation->mpBoardView->isVisible());
    delete pBoard2;

    WBVariant::install(nullptr);
    auto *pRoomUnit = new WhiteBoardController(nullptr, nullptr);
    pRoomUnit->showWindow(false);
    pRoomUnit->SlotCloseWhiteBoard();
    QTRY_VERIFY(!recordedKills().isEmpty());
    delete pRoomUnit;
    QCOMPARE(recordedKills().split(QLatin1Char('\n')).size(), 1);
}

// Two screens: a stroke, Send clicked on the bar: the extended page shows
// it at x + 1920 labelled 1, the board goes on with an empty page, Send off
// and Retrieve on; back to page 1 and Send again leaves one copy; Retrieve
// clicked brings it back and turns both off.
void TestWbParticipant::sendAndRetrieveByClicks()
{
    if (!twoScreens())
        QSKIP("the second screen's buttons need two screens");
    QGraphicsScene *pPage = mpBoard->mpView->scene();
    stroke(300);
    QTRY_VERIFY(mpBoard->mcBtnSend->isEnabled());
    QVERIFY(!mpBoard->mcBtnRetrieve->isEnabled());
    QVERIFY(click(mpBoard->mcBtnSend));
    QTRY_COMPARE(mpBoard->mlstOtherScenes.size(), 1);
    QGraphicsScene *pExtended = mpBoard->mlstOtherScenes.first();
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    QVERIFY(QTest::qWaitForWindowExposed(pSecond));
    QCOMPARE(mpBoard->mcLblOtherPageNo->text(), QStringLiteral("1"));
    QCOMPARE(mpBoard->mnCurrentPage, 2);
    QVERIFY(mpBoard->mpView->scene()->items(mpBoard->mpView->mmapPageToArea.value(mpBoard->mpView->scene())).isEmpty());
    QVERIFY(!mpBoard->mcBtnSend->isEnabled());
    QVERIFY(mpBoard->mcBtnRetrieve->isEnabled());
    auto redAt = [](const QImage &cShot, int nFromX, int nToX, int nY) {
        int nRed = 0;
        for (int x = nFromX; x <= nToX; x += 10)
            for (int y = nY - 3; y <= nY + 3; ++y)
                if (pixelIs(cShot, QPoint(x, y), Qt::red, 60)) {
                    ++nRed;
                    break;
                }
        return nRed >= (nToX - nFromX) / 10 - 1;
    };
    QVERIFY(waitForDesktop([&](const QImage &cShot) { return redAt(cShot, 1920 + 320, 1920 + 580, 300); }, 20000));
    const int nCopies = pExtended->items().size();

    QVERIFY(click(mpBoard->mcBtnPrevPage));
    QTRY_COMPARE(mpBoard->mpView->scene(), pPage);
    QTRY_VERIFY(!mpBoard->mcBtnSend->isEnabled() && !mpBoard->mcBtnRetrieve->isEnabled());
    // The paired page: Send is off; the slot itself still copies once.
    mpBoard->SlotSendScreenOnExtendedScreen();
    QCOMPARE(mpBoard->mlstOtherScenes.size(), 1);
    QCOMPARE(pExtended->items().size(), nCopies);
    QCOMPARE(mpBoard->mnPageCount, 2);

    QTRY_VERIFY(mpBoard->mcBtnRetrieve->isEnabled());
    QVERIFY(click(mpBoard->mcBtnRetrieve));
    QTRY_COMPARE(mpBoard->mpView->scene(), pPage);
    QTRY_VERIFY(!mpBoard->mcBtnSend->isEnabled() && !mpBoard->mcBtnRetrieve->isEnabled());
    QVERIFY(!pPage->items(mpBoard->mpView->mmapPageToArea.value(pPage)).isEmpty());

    // Wide and back: the buttons come back for the next Send.
    QVERIFY(click(mpBoard->mcBtnSwitchMode));
    QTRY_VERIFY(!mpBoard->mcBtnSend->isVisible() && !mpBoard->mcBtnRetrieve->isVisible());
    QVERIFY(click(mpBoard->mcBtnSwitchMode));
    QTRY_VERIFY(mpBoard->mcBtnSend->isVisible() && mpBoard->mcBtnRetrieve->isVisible());
}

// "Add Image", then a drag on the extended view: the picked picture goes
// there; the next after a drag on the primary view goes to the primary.
void TestWbParticipant::addImageFollowsTheClickedView()
{
    if (!twoScreens())
        QSKIP("the extended view needs two screens");
    QImage cImage(40, 30, QImage::Format_RGB32);
    cImage.fill(Qt::blue);
    const QString strPicture = mpEnv->path(QStringLiteral("picked.png"));
    QVERIFY(cImage.save(strPicture, "PNG"));
    // The extended view shows a page once one was sent.
    stroke(300);
    QTRY_VERIFY(mpBoard->mcBtnSend->isEnabled());
    QVERIFY(click(mpBoard->mcBtnSend));
    OtherScreenView *pSecond = mpBoard->mpOtherScreenView;
    QTRY_VERIFY(pSecond->isVisible() && pSecond->scene());
    QVERIFY(QTest::qWaitForWindowExposed(pSecond));

    QVERIFY(click(mpBoard->mcBtnAddImage));
    QTRY_VERIFY(mpBoard->mpView->mbImageMode);
    QVERIFY(dragThrough(mpEnv, stepsFrom(QPoint(1920 + 400, 400), QPoint(20, 15), 5)));
    QTRY_COMPARE(mpBoard->mnImageTargetScreen, 1);
    // The share browser's pick.
    mpBoard->SlotChkAndSetImg(strPicture);
    auto pictures = [](QGraphicsScene *pPage) {
        int nPictures = 0;
        for (QGraphicsItem *pItem : pPage->items())
            nPictures += pItem->type() == QGraphicsPixmapItem::Type ? 1 : 0;
        return nPictures;
    };
    QVERIFY(pSecond->mpImageItem);
    QCOMPARE(pSecond->mpImageItem->scene(), pSecond->scene());
    QCOMPARE(pictures(pSecond->scene()), 1);
    QCOMPARE(pictures(mpBoard->mpView->scene()), 0);

    QVERIFY(click(mpBoard->mcBtnAddImage));
    QTRY_VERIFY(mpBoard->mpView->mbImageMode);
    QVERIFY(dragThrough(mpEnv, stepsFrom(QPoint(400, 400), QPoint(20, 15), 5)));
    QTRY_COMPARE(mpBoard->mnImageTargetScreen, 0);
    mpBoard->SlotChkAndSetImg(strPicture);
    QCOMPARE(pictures(mpBoard->mpView->scene()), 1);
    QCOMPARE(pictures(pSecond->scene()), 1);
}

static QString startScreen(TestEnv *pEnv, QString *pstrReason)
{
    if (dualHeadTest())
        return startDualHeadOf(pEnv, QStringLiteral("1280x1024"), pstrReason);
    const QSize cScreen = screenOfTest();
    return startXvfbOf(pEnv, QStringLiteral("%1x%2x24").arg(cScreen.width()).arg(cScreen.height()), pstrReason);
}
WHITEBOARD_TEST_MAIN(TestWbParticipant, startScreen)
#include "tst_wbparticipant.moc"
