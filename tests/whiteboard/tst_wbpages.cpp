// Whiteboard pages, thumbnails, notes panels, the save dialog and the PDF
// and PNG export on one 1920x1080 screen: buttons pressed through the X
// server, files checked with ImageMagick's identify and poppler's tools.
#include <QComboBox>
#include "TestEnv.h"
#include <QDir>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QFileDialog>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include "BoxAnswerer.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "SaveDialog.h"
#include "ToolBar.h"
#include "WhiteBoardController.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

// A 1 MiB tmpfs in a mount namespace of this test's own, made before the
// application starts its threads; its share folder, or why there is none.
static QString s_strSmallShare;
static QString s_strNoSmallShare;

class TestWbPages : public QObject
{
    Q_OBJECT
public:
    explicit TestWbPages(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageFilesAndThumbnails();
    void pageButtonsFollowThePage();
    void thumbnailJumpsStayInRange();
    void notesPanelSlides();
    void overlayNotesEditor();
    void saveDialogForm();
    void exportFiles_data();
    void exportFiles();
    void refusedNames_data();
    void refusedNames();
    void replaceQuestion();
    void pdfLayout();
    void pdfPageShowsTheBoard();
    void longNotesSpillOver();
    void failedWriteKeepsBoard_data();
    void failedWriteKeepsBoard();
    void pendingDesktopQuestion_data();
    void pendingDesktopQuestion();
    void closePromptSave_data();
    void closePromptSave();
    void erasingTakesTheNotes_data();
    void erasingTakesTheNotes();
    void refusedSaveKeepsBoardOpen_data();
    void refusedSaveKeepsBoardOpen();
    void nameWithoutSuffixTakesChosenType();
    void unsavedNotesAskedAtClose_data();
    void unsavedNotesAskedAtClose();
    void standardDialogAsksAboutTheRealName_data();
    void standardDialogAsksAboutTheRealName();

private:
    TestEnv *mpEnv;
    WhiteBoardController *mpBoard = nullptr;
    QString mstrShare;
    QScopedPointer<BoxAnswerer> mpBoxes;
    QStringList boxTexts() const { return mpBoxes ? mpBoxes->mlstTexts : QStringList(); }

    QString dataFile(const QString &strName) const { return mpBoard->mstrDataPath + QLatin1Char('/') + strName; }
    QString shareFile(const QString &strName) const { return mstrShare + strName; }
    // The notice of the last save over the board, while it is shown.
    QLabel *savedNotice() const { return shownSaveNotice(mpBoard->mpMainWidget); }
    QPoint centreOf(QWidget *pWidget) const { return pWidget->mapToGlobal(pWidget->rect().center()); }
    bool clickAt(const QPoint &cAt);
    bool click(QWidget *pWidget) { return clickAt(centreOf(pWidget)); }
    // A stroke across the page at height nY, and the board told it changed.
    void stroke(int nY);
    // A board of nPages pages with a stroke on each; notes (by page number)
    // typed into those pages' panels.
    void makePages(int nPages, const QMap<int, QString> &mapNotes);
    void writeNotes(const QString &strText);
    // Presses the button labelled strButton on each of the next message
    // boxes (one answer per box, in order); their texts go to boxTexts().
    void answerBoxes(const QStringList &lstButtons);
    SaveDialog *openSaveDialog();
    // Names and types the file in the open dialog and presses its Save.
    void saveAs(const QString &strName, int nType);
    QString run(const QString &strProgram, const QStringList &lstArgs) const;
    void clearShare();
    // Types strText into the current page's open notes panel through the X
    // server.
    void typeNotes(const QString &strText);
};

void TestWbPages::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    QCOMPARE(Screens::geometry(0), QRect(0, 0, 1920, 1080));
    // The share folder lies under a system root of the test's own.
    qputenv("TESSALO_SYSROOT", mpEnv->path(QStringLiteral("sysroot")).toLocal8Bit());
    mstrShare = mpEnv->path(QStringLiteral("sysroot/var/www/TessaloData/"));
    QVERIFY(QDir().mkpath(mstrShare));
    mpEnv->writeScript(QStringLiteral("bin/killall"), "exit 0\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    for (const char *pszTool : {"identify", "pdfinfo", "pdftotext", "pdftoppm"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(pszTool)).isEmpty(), pszTool);
}

void TestWbPages::cleanupTestCase()
{
    if (!s_strSmallShare.isEmpty())
        umount2(QDir::cleanPath(s_strSmallShare + QStringLiteral("..")).toLocal8Bit().constData(), MNT_DETACH);
}

void TestWbPages::init()
{
    clearShare();
    QDir(mpEnv->path(QStringLiteral("WhiteBoard"))).removeRecursively();
    mpBoard = new WhiteBoardController(nullptr, nullptr);
    mpBoard->showWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpMainWidget));
    mpBoxes.reset();
}

void TestWbPages::cleanup()
{
    delete mpBoard;
    mpBoard = nullptr;
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestWbPages::clearShare()
{
    QDir(mstrShare).removeRecursively();
    QDir().mkpath(mstrShare);
}

bool TestWbPages::clickAt(const QPoint &cAt)
{ return ::clickAt(mpEnv, cAt); }

void TestWbPages::stroke(int nY)
{
    const int nBefore = mpBoard->mpView->scene()->items().size();
    QVERIFY(dragThrough(mpEnv, {QPoint(300, nY), QPoint(400, nY), QPoint(500, nY), QPoint(600, nY)}));
    QTRY_VERIFY(mpBoard->mpView->scene()->items().size() > nBefore);
    QTRY_VERIFY(!mpBoard->mpView->mbButtonDown);
}

void TestWbPages::writeNotes(const QString &strText)
{
    QVERIFY(click(mpBoard->mcBtnCreateNotes));
    QTRY_VERIFY(mpBoard->mmapNotesEditors.contains(mpBoard->mpView->scene()));
    mpBoard->mpNotesEditor->mpTextEdit->setPlainText(strText);
}

void TestWbPages::makePages(int nPages, const QMap<int, QString> &mapNotes)
{
    for (int n = 1; n <= nPages; ++n) {
        if (n > 1) {
            QVERIFY(click(mpBoard->mcBtnNewPage));
            QTRY_COMPARE(mpBoard->mnCurrentPage, n);
        }
        stroke(300 + 40 * n);
        if (mapNotes.contains(n))
            writeNotes(mapNotes.value(n));
    }
}

void TestWbPages::answerBoxes(const QStringList &lstButtons)
{
    mpBoxes.reset(new BoxAnswerer(lstButtons));
    mpBoxes->pauseBeforePress(100).pressWith([this](QAbstractButton *pButton) { click(pButton); });
}

SaveDialog *TestWbPages::openSaveDialog()
{
    mpBoard->SlotSaveNotes();
    SaveDialog *pDialog = mpBoard->mpSaveDialog;
    if (pDialog && !QTest::qWaitForWindowExposed(pDialog, knTestWaitMs))
        qWarning("the save dialog was not shown within %d ms", knTestWaitMs);
    return pDialog;
}

void TestWbPages::saveAs(const QString &strName, int nType)
{
    SaveDialog *pDialog = mpBoard->mpSaveDialog;
    QVERIFY(pDialog);
    pDialog->mcLineEditFileName->setText(strName);
    pDialog->mcCmbFileExtension->setCurrentIndex(nType);
    QVERIFY(click(pDialog->mcBtnSave));
}

void TestWbPages::typeNotes(const QString &strText)
{
    NotesEditor *pEditor = mpBoard->mpNotesEditor;
    QVERIFY(pEditor);
    // A closed panel is slid in first.
    if (pEditor->width() == 0)
        QVERIFY(click(mpBoard->mcBtnCreateNotes));
    QTRY_COMPARE(pEditor->width(), 300);
    QVERIFY(click(pEditor->mpTextEdit));
    QTRY_VERIFY(pEditor->mpTextEdit->hasFocus());
    const QString strBefore = pEditor->plainText();
    QVERIFY(xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), strText}));
    QTRY_VERIFY(pEditor->plainText().size() >= strBefore.size() + strText.size());
}

QString TestWbPages::run(const QString &strProgram, const QStringList &lstArgs) const
{
    QProcess oRun;
    oRun.start(strProgram, lstArgs);
    if (!TestEnv::waitEnded(oRun, 60000))
        return QString();
    return QString::fromUtf8(oRun.readAllStandardOutput());
}

// Leaving a page stores its picture (the view's size) and its notes in
// UTF-8 without a byte-order mark, an empty file for a page without notes;
// an empty last page gets no follower; each page left has its thumbnail.
void TestWbPages::pageFilesAndThumbnails()
{
    const QString strNotes = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    makePages(2, {{2, strNotes}});
    QVERIFY(click(mpBoard->mcBtnNewPage));
    QTRY_COMPARE(mpBoard->mnPageCount, 3);
    for (int n = 1; n <= 2; ++n) {
        const QString strImage = dataFile(QStringLiteral("ImageForPage%1.png").arg(n));
        QCOMPARE(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), strImage}),
                 QStringLiteral("%1 %2").arg(mpBoard->mpView->width()).arg(mpBoard->mpView->height()));
    }
    QCOMPARE(mpEnv->readFile(QStringLiteral("WhiteBoard/TempTextFileForPage2.txt")), strNotes.toUtf8());
    QVERIFY(QFile::exists(dataFile(QStringLiteral("TempTextFileForPage1.txt"))));
    QCOMPARE(QFileInfo(dataFile(QStringLiteral("TempTextFileForPage1.txt"))).size(), 0);
    // The new page has no notes panel; page 2's is hidden with its tab.
    QVERIFY(!mpBoard->mpNotesEditor);
    QVERIFY(!mpBoard->mmapNotesEditors.first()->isVisible());
    QVERIFY(!mpBoard->mmapNotesEditors.first()->mcBtnShowHide->isVisible());
    QVERIFY(mpBoard->mpView->mbPenMode);

    // Page 3 is empty: Add New Page adds nothing, also from page 1, where it
    // walks to the last page.
    QSignalSpy oAddClicks(mpBoard->mcBtnNewPage, &QToolButton::clicked);
    QVERIFY(click(mpBoard->mcBtnNewPage));
    QTRY_COMPARE(oAddClicks.count(), 1);
    QCOMPARE(mpBoard->mnPageCount, 3);
    QCOMPARE(mpBoard->mnCurrentPage, 3);
    mpBoard->SlotPreviousPage();
    mpBoard->SlotPreviousPage();
    QCOMPARE(mpBoard->mnCurrentPage, 1);
    QVERIFY(click(mpBoard->mcBtnNewPage));
    QTRY_COMPARE(mpBoard->mnCurrentPage, 3);
    QCOMPARE(mpBoard->mnPageCount, 3);
    QCOMPARE(mpBoard->mcLblPageNo->text(), QStringLiteral("3"));
    // A page drawn on gets its thumbnail when it is left.
    QVERIFY(click(mpBoard->mcBtnPen));
    QTRY_VERIFY(mpBoard->mpView->mbPenMode);
    stroke(600);
    mpBoard->SlotPreviousPage();
    QStringList lstThumbs;
    for (int i = 0; i < mpBoard->mcListThumbnails->count(); ++i)
        lstThumbs << mpBoard->mcListThumbnails->item(i)->text();
    QCOMPARE(lstThumbs, (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2"), QStringLiteral("Page 3")}));
    QCOMPARE(mpBoard->mlstPageImages.size(), 3);
    QCOMPARE(mpBoard->mlstPageTextFiles.size(), 3);
}

// Previous is enabled from the first added page on and off on page 1; Next
// is off on the last page; the page number follows.
void TestWbPages::pageButtonsFollowThePage()
{
    struct Step
    {
        QToolButton *WhiteBoardController::*pButton;
        int nPage;
        bool bPrev, bNext;
    };
    QCOMPARE(mpBoard->mcBtnPrevPage->isEnabled(), false);
    QCOMPARE(mpBoard->mcBtnNextPage->isEnabled(), false);
    stroke(400);
    // A new page gets a stroke at once, so the next Add adds after it.
    const Step aSteps[] = {{&WhiteBoardController::mcBtnNewPage, 2, true, false},
                           {&WhiteBoardController::mcBtnPrevPage, 1, false, true},
                           {&WhiteBoardController::mcBtnNextPage, 2, true, false},
                           {&WhiteBoardController::mcBtnPrevPage, 1, false, true},
                           // Adding from page 1 makes page 3, the last.
                           {&WhiteBoardController::mcBtnNewPage, 3, true, false},
                           {&WhiteBoardController::mcBtnPrevPage, 2, true, true}};
    for (const Step &oStep : aSteps) {
        QVERIFY(click(mpBoard->*oStep.pButton));
        QTRY_COMPARE(mpBoard->mnCurrentPage, oStep.nPage);
        QCOMPARE(mpBoard->mcBtnPrevPage->isEnabled(), oStep.bPrev);
        QCOMPARE(mpBoard->mcBtnNextPage->isEnabled(), oStep.bNext);
        QCOMPARE(mpBoard->mcLblPageNo->text(), QString::number(oStep.nPage));
        // A page change ends with the arrow, a new page starts with the pen.
        const bool bAdded = oStep.pButton == &WhiteBoardController::mcBtnNewPage;
        QCOMPARE(mpBoard->mpView->mbPenMode, bAdded);
        if (bAdded)
            stroke(500);
    }
    QCOMPARE(mpBoard->mnPageCount, 3);
}

// The panel slides open and shut; a press on a page's picture goes there;
// texts naming no page of the board change nothing.
void TestWbPages::thumbnailJumpsStayInRange()
{
    makePages(3, {});
    mpBoard->SlotPreviousPage();
    QCOMPARE(mpBoard->mcListThumbnails->count(), 3);
    // The first press shrinks the hidden panel, the second slides it open.
    QVERIFY(click(mpBoard->mcBtnThumbnails));
    QTRY_COMPARE(mpBoard->mcListThumbnails->width(), 0);
    QTRY_COMPARE(mpBoard->mcBtnThumbnails->x(), 0);
    QVERIFY(click(mpBoard->mcBtnThumbnails));
    QTRY_COMPARE(mpBoard->mcListThumbnails->width(), 270);
    QVERIFY(mpBoard->mcListThumbnails->isVisible());
    QTRY_COMPARE(mpBoard->mcBtnThumbnails->geometry(), QRect(270, 130, 20, 40));
    QListWidgetItem *pFirst = mpBoard->mcListThumbnails->item(0);
    const QRect cItem = mpBoard->mcListThumbnails->visualItemRect(pFirst);
    QVERIFY(clickAt(mpBoard->mcListThumbnails->viewport()->mapToGlobal(cItem.center())));
    QTRY_COMPARE(mpBoard->mnCurrentPage, 1);
    for (const char *pszText : {"Page 0", "Page 4", "Page -1", "Page x", "Page 1"}) {
        QListWidgetItem oItem{QString::fromLatin1(pszText)};
        mpBoard->SlotThumbnailItemClicked(&oItem);
        QCOMPARE(mpBoard->mnCurrentPage, 1);
    }
    QListWidgetItem oThird(QStringLiteral("Page 3"));
    mpBoard->SlotThumbnailItemClicked(&oThird);
    QCOMPARE(mpBoard->mnCurrentPage, 3);
    QVERIFY(click(mpBoard->mcBtnThumbnails));
    QTRY_COMPARE(mpBoard->mcListThumbnails->width(), 0);
}

// The first "Create Notes" shows the panel open at once, 300 wide at the
// right edge from under the bar, its tab at its left at y 160; the tab and
// the button slide it out and in, the tab's icon telling which.
void TestWbPages::notesPanelSlides()
{
    const QImage cOpen = QIcon(QStringLiteral(":/l/teacher_open.png")).pixmap(20, 40).toImage();
    const QImage cClose = QIcon(QStringLiteral(":/l/teacher_close.png")).pixmap(20, 40).toImage();
    auto tabIcon = [this] { return mpBoard->mpNotesEditor->mcBtnShowHide->icon().pixmap(20, 40).toImage(); };
    QVERIFY(click(mpBoard->mcBtnCreateNotes));
    QTRY_VERIFY(mpBoard->mpNotesEditor);
    NotesEditor *pEditor = mpBoard->mpNotesEditor;
    QVERIFY(QTest::qWaitForWindowExposed(pEditor));
    QCOMPARE(pEditor->geometry(), QRect(1620, 74, 300, 1005));
    QCOMPARE(pEditor->mcBtnShowHide->geometry(), QRect(1600, 160, 20, 40));
    QCOMPARE(pEditor->mpTextEdit->geometry(), QRect(0, 0, 300, 1005));
    QCOMPARE(tabIcon(), cClose);
    QVERIFY(mpBoard->mpView->mbSelectorMode);

    QVERIFY(click(pEditor->mcBtnShowHide));
    QTRY_COMPARE(pEditor->geometry(), QRect(1920, 74, 0, 1005));
    QTRY_COMPARE(pEditor->mcBtnShowHide->geometry(), QRect(1900, 160, 20, 40));
    QCOMPARE(tabIcon(), cOpen);
    QVERIFY(click(pEditor->mcBtnShowHide));
    QTRY_COMPARE(pEditor->geometry(), QRect(1620, 74, 300, 1005));
    QTRY_COMPARE(pEditor->mcBtnShowHide->geometry(), QRect(1600, 160, 20, 40));
    QCOMPARE(tabIcon(), cClose);

    // The button toggles the page's panel and leaves the arrow tool on.
    QVERIFY(click(mpBoard->mcBtnCreateNotes));
    QTRY_COMPARE(pEditor->width(), 0);
    QVERIFY(mpBoard->mpView->mbArrowMode || mpBoard->mpView->mbSelectorMode);
    QTRY_COMPARE(pEditor->mcBtnShowHide->geometry(), QRect(1900, 160, 20, 40));
    QVERIFY(click(mpBoard->mcBtnCreateNotes));
    QTRY_COMPARE(pEditor->geometry(), QRect(1620, 74, 300, 1005));
    QCOMPARE(mpBoard->mmapNotesEditors.size(), 1);
    // A tool slides an open panel out.
    QTRY_COMPARE(pEditor->mcBtnShowHide->geometry(), QRect(1600, 160, 20, 40));
    QVERIFY(click(mpBoard->mcBtnPen));
    QTRY_COMPARE(pEditor->width(), 0);
}

// The overlay's editor: full height of the overlay view at its right edge,
// no tab, sliding out and in.
void TestWbPages::overlayNotesEditor()
{
    QWidget oView;
    oView.setGeometry(0, 0, 1920, 1080);
    oView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oView));
    auto *pEditor = new NotesEditor(static_cast<WBDesktopAnnotationController *>(nullptr), &oView);
    pEditor->show();
    QCOMPARE(pEditor->parentWidget(), &oView);
    QCOMPARE(pEditor->mnEditorType, 1);
    QVERIFY(!pEditor->mcBtnShowHide);
    QCOMPARE(pEditor->geometry(), QRect(1620, 0, 300, 1080));
    QCOMPARE(pEditor->mpTextEdit->font().family(), QStringLiteral("Verdana"));
    pEditor->SlotAnimationForNotes();
    QTRY_COMPARE(pEditor->geometry(), QRect(1920, 0, 0, 1080));
    pEditor->SlotAnimationForNotes();
    QTRY_COMPARE(pEditor->geometry(), QRect(1620, 0, 300, 1080));
}

// The dialog as the user meets it: its place, title, types and folder; its
// keyboard button starts the unit's keyboard script; Escape cancels the save
// and a close that waited for it.
void TestWbPages::saveDialogForm()
{
    mpEnv->writeScript(QStringLiteral("CheckKeyboard.sh"), "echo started > \"$TESSALO_HOME/keyboard.rec\"\n");
    stroke(400);
    answerBoxes({QStringLiteral("Save")});
    QVERIFY(click(mpBoard->mcBtnClose));
    QTRY_VERIFY(mpBoard->mpSaveDialog);
    SaveDialog *pDialog = mpBoard->mpSaveDialog;
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("SAVE"));
    QCOMPARE(pDialog->pos(), QPoint(1920 / 3 + 20, 1080 / 3 + 20));
    QCOMPARE(pDialog->size(), QSize(404, 156));
    QVERIFY(pDialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(pDialog->isModal());
    QCOMPARE(pDialog->mstrSaveFolder, mstrShare);
    QCOMPARE(pDialog->mcCmbFileExtension->count(), 2);
    QCOMPARE(pDialog->mcCmbFileExtension->itemText(0), QStringLiteral("PDF File(*.pdf)"));
    QCOMPARE(pDialog->mcCmbFileExtension->itemText(1), QStringLiteral("PNG File(*.png)"));
    QCOMPARE(pDialog->mcCmbFileExtension->currentIndex(), 0);
    QVERIFY(pDialog->mcLineEditFileName->text().isEmpty());
    QVERIFY(!mpBoard->mpToolBar->isEnabled());
    QVERIFY(click(pDialog->mcBtnKeyboard));
    QTRY_COMPARE(mpEnv->readFile(QStringLiteral("keyboard.rec")), QByteArray("started\n"));
    QVERIFY(mpBoard->mbClosing);
    pDialog->activateWindow();
    QTest::keyClick(pDialog, Qt::Key_Escape);
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(!mpBoard->mbClosing);
    QVERIFY(mpBoard->mpToolBar->isEnabled());
    QVERIFY(mpBoard->mpMainWidget->isVisible());
    QCOMPARE(QDir(mstrShare).entryList(QDir::Files), QStringList());
}

void TestWbPages::exportFiles_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("notesOnPages"); // page numbers with notes
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type"); // 0 PDF, 1 PNG
    QTest::addColumn<QStringList>("stale"); // files in the share folder before
    QTest::addColumn<QStringList>("pngs");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("absent");
    const QStringList lstNone;
    QTest::newRow("one page plan as PNG") << 1 << "" << "plan" << 1 << lstNone << QStringList{"plan.png"}
                                          << lstNone << QStringList{"plan.txt"};
    QTest::newRow("one page with notes") << 1 << "1" << "plan" << 1 << lstNone << QStringList{"plan.png"}
                                         << QStringList{"plan.txt"} << lstNone;
    QTest::newRow("three pages minutes") << 3 << "2" << "minutes" << 1 << QStringList{"minutes_3.txt"}
                                         << QStringList{"minutes_1.png", "minutes_2.png", "minutes_3.png"}
                                         << QStringList{"minutes_2.txt"}
                                         << QStringList{"minutes_1.txt", "minutes_3.txt", "minutes.png"};
    QTest::newRow("report.pdf as PNG") << 1 << "" << "report.pdf" << 1 << lstNone
                                       << QStringList{"report.pdf.png"} << lstNone << QStringList{"report.pdf"};
    QTest::newRow("plan.PNG") << 2 << "" << "plan.PNG" << 1 << lstNone << QStringList{"plan_1.png", "plan_2.png"}
                              << lstNone << QStringList{"plan.PNG", "plan.PNG.png"};
    QTest::newRow("plan.png not extended") << 1 << "" << "plan.png" << 1 << lstNone << QStringList{"plan.png"}
                                           << lstNone << QStringList{"plan.png.png"};
}

// What each name and type writes into the share folder, and what it
// leaves out; the board counts as saved afterwards.
void TestWbPages::exportFiles()
{
    QFETCH(int, pages);
    QFETCH(QString, notesOnPages);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QStringList, stale);
    QFETCH(QStringList, pngs);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, absent);
    QMap<int, QString> mapNotes;
    for (const QChar cPage : notesOnPages)
        mapNotes.insert(cPage.digitValue(), QString::fromUtf8("notes of page %1 \xc3\xa9").arg(cPage));
    makePages(pages, mapNotes);
    for (const QString &strStale : stale) {
        QFile oFile(shareFile(strStale));
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write("old notes");
    }
    QVERIFY(openSaveDialog());
    if (!stale.isEmpty())
        answerBoxes({QStringLiteral("Yes")});
    saveAs(name, type);
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(mpBoard->mbSaved);
    QVERIFY(mpBoard->mpToolBar->isEnabled());
    const QString strSize = QStringLiteral("%1 %2").arg(mpBoard->mpView->width()).arg(mpBoard->mpView->height());
    for (const QString &strPng : pngs)
        QCOMPARE(run(QStringLiteral("identify"),
                     {QStringLiteral("-format"), QStringLiteral("%m %w %h"), shareFile(strPng)}),
                 QStringLiteral("PNG ") + strSize);
    for (const QString &strText : texts) {
        const int nPage = mapNotes.size() == 1 ? mapNotes.firstKey() : 0;
        QCOMPARE(QString::fromUtf8(mpEnv->readFile(QStringLiteral("sysroot/var/www/TessaloData/") + strText)),
                 mapNotes.value(nPage));
    }
    for (const QString &strAbsent : absent)
        QVERIFY2(!QFile::exists(shareFile(strAbsent)), qPrintable(strAbsent));
    // The board says where the save went: the first files it wrote.
    QLabel *pNotice = savedNotice();
    QVERIFY(pNotice);
    QVERIFY2(pNotice->text().contains(shareFile(pngs.first())), qPrintable(pNotice->text()));
    QVERIFY(pNotice->geometry().bottom() < mpBoard->mpMainWidget->height());
}

void TestWbPages::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alert");
    const QString strPath = QStringLiteral("You can not save a file with this name.");
    const QString strBlank = QStringLiteral("You can not save file with spaces.");
    QTest::newRow("../x") << "../x" << strPath;
    QTest::newRow("a/b") << "a/b" << strPath;
    QTest::newRow("back slash") << "a\\b" << strPath;
    QTest::newRow(".png") << ".png" << strPath;
    QTest::newRow("control character") << "a\tb" << strPath;
    QTest::newRow("three blanks") << "   " << strBlank;
    QTest::newRow("empty") << "" << QStringLiteral("You can not save a file with blank name.");
}

// Names that would leave the share folder, hide the file or name nothing
// get an ALERT and write nothing.
void TestWbPages::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, alert);
    stroke(400);
    QVERIFY(openSaveDialog());
    answerBoxes({QStringLiteral("Ok")});
    saveAs(name, 1);
    QTRY_COMPARE(boxTexts().size(), 1);
    QVERIFY2(boxTexts().first().startsWith(alert), qPrintable(boxTexts().first()));
    QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == mpBoard->mpSaveDialog);
    QCOMPARE(QDir(mstrShare).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(QDir(mstrShare + QStringLiteral("..")).entryList(QDir::Files), QStringList());
    QVERIFY(!mpBoard->mbSaved);
}

// Any file of the save that exists already is asked about: No keeps the
// dialog with its input and the old file, Yes replaces it.
void TestWbPages::replaceQuestion()
{
    makePages(2, {});
    QFile oOld(shareFile(QStringLiteral("plan_2.png")));
    QVERIFY(oOld.open(QIODevice::WriteOnly));
    oOld.write("old");
    oOld.close();
    SaveDialog *pDialog = openSaveDialog();
    QVERIFY(pDialog);
    answerBoxes({QStringLiteral("No")});
    saveAs(QStringLiteral("plan"), 1);
    QTRY_COMPARE(boxTexts(),
                 QStringList{QStringLiteral("File name already exist.\nDo you want to replace existing file?")});
    QTRY_VERIFY(QApplication::activeModalWidget() == pDialog);
    QCOMPARE(pDialog->mcLineEditFileName->text(), QStringLiteral("plan"));
    QCOMPARE(mpEnv->readFile(QStringLiteral("sysroot/var/www/TessaloData/plan_2.png")), QByteArray("old"));
    QVERIFY(!QFile::exists(shareFile(QStringLiteral("plan_1.png"))));
    answerBoxes({QStringLiteral("Yes")});
    QVERIFY(click(pDialog->mcBtnSave));
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(QImage(shareFile(QStringLiteral("plan_2.png"))).size() == mpBoard->mpView->size());
    QVERIFY(QFile::exists(shareFile(QStringLiteral("plan_1.png"))));
}

// The PDF: A4 landscape, one page per board page and one per notes panel;
// the picture stays inside its box; the notes come out in order.
void TestWbPages::pdfLayout()
{
    makePages(2, {{1, QStringLiteral("first line\nsecond line\nthird line")}});
    QVERIFY(openSaveDialog());
    saveAs(QStringLiteral("minutes"), 0);
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(mpBoard->mbSaved);
    const QString strPdf = shareFile(QStringLiteral("minutes.pdf"));
    const QString strInfo = run(QStringLiteral("pdfinfo"), {strPdf});
    QVERIFY2(strInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(strInfo));
    QVERIFY2(strInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))),
             qPrintable(strInfo));
    // Page 1 at 96 dpi: the red stroke, and nothing red outside the box.
    const QString strPrefix = mpEnv->path(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), strPdf, strPrefix});
    const QImage cPage(strPrefix + QStringLiteral(".png"));
    QVERIFY(!cPage.isNull());
    int nRedInside = 0, nRedOutside = 0;
    for (int y = 0; y < cPage.height(); ++y)
        for (int x = 0; x < cPage.width(); ++x) {
            const QColor cPixel = cPage.pixelColor(x, y);
            if (cPixel.red() < 180 || cPixel.green() > 100 || cPixel.blue() > 100)
                continue;
            const bool bInside = x >= 10 && x <= 830 && y >= 10 && y <= 590;
            (bInside ? nRedInside : nRedOutside)++;
        }
    QVERIFY(nRedInside > 20);
    QCOMPARE(nRedOutside, 0);
    // A font with ligatures gives "\ufb01rst": the text is compared in its
    // compatibility form.
    const QString strText = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"),
                                                             QStringLiteral("-l"), QStringLiteral("2"), strPdf,
                                                             QStringLiteral("-")})
                                .normalized(QString::NormalizationForm_KC);
    QVERIFY2(strText.contains(QRegularExpression(QStringLiteral("first line\\s+second line\\s+third line"))),
             qPrintable(strText));
}

// 200 notes lines run over several PDF pages, in order, and no two text
// rows of a page overlap.
// The PDF page is the board as it shows: strokes of two pens over a picture
// (pictures lie below every stroke, the one drawn before the picture too),
// the picture where no stroke is, and a typed text.
void TestWbPages::pdfPageShowsTheBoard()
{
    QImage cPicture(400, 200, QImage::Format_RGB32);
    cPicture.fill(QColor(0, 160, 0));
    const QString strPicture = mpEnv->path(QStringLiteral("green.png"));
    QVERIFY(cPicture.save(strPicture, "PNG"));
    WhiteBoardView *pView = mpBoard->mpView;
    const QPen cRed(QColor(255, 0, 0), 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen cBlue(QColor(0, 0, 255), 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto strokeAt = [this, pView](const QPen &cPen, int nY) {
        pView->setPenForDrawing(cPen);
        const int nBefore = pView->scene()->items().size();
        QVERIFY(dragThrough(mpEnv, stepsFrom(QPoint(300, nY), QPoint(40, 0), 20)));
        QTRY_VERIFY(pView->scene()->items().size() > nBefore);
        QTRY_VERIFY(!pView->mbButtonDown);
    };
    strokeAt(cRed, 350);
    pView->AddImgToview(strPicture, 500, 300, 400, 200, 0);
    strokeAt(cBlue, 450);
    mpBoard->SlotAddText();
    QVERIFY(clickAt(QPoint(1300, 700)));
    QTRY_VERIFY(pView->mpTextItem);
    mpBoard->mpMainWidget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mpBoard->mpMainWidget));
    QVERIFY(xdotool(mpEnv, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                            QStringLiteral("exported text")}));
    QTRY_COMPARE(pView->mpTextItem->toPlainText(), QStringLiteral("exported text"));
    QVERIFY(openSaveDialog());
    saveAs(QStringLiteral("board"), 0);
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    const QString strPdf = shareFile(QStringLiteral("board.pdf"));
    const QString strPrefix = mpEnv->path(QStringLiteral("shown"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), strPdf, strPrefix});
    const QImage cPage(strPrefix + QStringLiteral(".png"));
    QVERIFY(!cPage.isNull());
    // Where a point of the page lands in the PDF's picture box.
    const QRectF cSource = pView->sceneRect();
    const double dRatio = qMin(820.0 / cSource.width(), 580.0 / cSource.height());
    auto onPdf = [&](const QPoint &cAt) {
        const QPointF cScene = pView->mapToScene(pView->mapFromGlobal(cAt));
        return QPoint(qRound(10 + (cScene.x() - cSource.left()) * dRatio),
                      qRound(10 + (cScene.y() - cSource.top()) * dRatio));
    };
    const struct
    {
        QPoint cAt; // on the screen
        QColor cColour;
        const char *pszWhat;
    } aPoints[] = {{QPoint(400, 350), QColor(255, 0, 0), "the first stroke"},
                   {QPoint(700, 350), QColor(255, 0, 0), "the first stroke over the picture"},
                   {QPoint(700, 450), QColor(0, 0, 255), "the second stroke over the picture"},
                   {QPoint(700, 400), QColor(0, 160, 0), "the picture"},
                   {QPoint(1000, 600), QColor(255, 255, 255), "the empty page"}};
    const QImage cShown = grabDesktop();
    for (const auto &oPoint : aPoints) {
        QVERIFY2(pixelIs(cShown, oPoint.cAt, oPoint.cColour), oPoint.pszWhat);
        QVERIFY2(pixelIs(cPage, onPdf(oPoint.cAt), oPoint.cColour),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(oPoint.pszWhat),
                                                         cPage.pixelColor(onPdf(oPoint.cAt)).name())));
    }
    const QString strText = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("1"), strPdf,
                                                             QStringLiteral("-")});
    QVERIFY2(strText.contains(QStringLiteral("exported text")), qPrintable(strText));
}

void TestWbPages::longNotesSpillOver()
{
    QStringList lstLines;
    for (int n = 1; n <= 200; ++n)
        lstLines << QStringLiteral("line%1 of the notes").arg(n);
    // One line long enough to wrap over several rows.
    lstLines[100] = QStringLiteral("wrapped ").repeated(60).trimmed();
    makePages(1, {{1, lstLines.join(QLatin1Char('\n'))}});
    QVERIFY(openSaveDialog());
    saveAs(QStringLiteral("long"), 0);
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    const QString strPdf = shareFile(QStringLiteral("long.pdf"));
    const QString strInfo = run(QStringLiteral("pdfinfo"), {strPdf});
    const QRegularExpressionMatch oPages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(strInfo);
    QVERIFY(oPages.hasMatch());
    QVERIFY2(oPages.captured(1).toInt() > 3, qPrintable(strInfo));
    const QString strBoxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), strPdf, QStringLiteral("-")});
    // Per PDF page: the rows (top, bottom) of its words, and the numbered
    // lines in the order they come.
    const QRegularExpression oWord(
        QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<int> lstNumbers;
    const QStringList lstPages = strBoxes.split(QStringLiteral("<page "));
    for (const QString &strPage : lstPages) {
        QMap<double, double> mapRows; // top to bottom
        auto it = oWord.globalMatch(strPage);
        while (it.hasNext()) {
            const QRegularExpressionMatch oMatch = it.next();
            mapRows.insert(oMatch.captured(1).toDouble(), oMatch.captured(2).toDouble());
            const QString strWord = oMatch.captured(3);
            if (strWord.startsWith(QLatin1String("line")))
                lstNumbers << strWord.mid(4).toInt();
        }
        double dBottom = -1;
        for (auto row = mapRows.cbegin(); row != mapRows.cend(); ++row) {
            QVERIFY2(row.key() >= dBottom - 0.5, qPrintable(QStringLiteral("rows overlap at %1").arg(row.key())));
            QVERIFY(row.value() <= 595.3);
            dBottom = row.value();
        }
    }
    QList<int> lstExpected;
    for (int n = 1; n <= 200; ++n)
        if (n != 101)
            lstExpected << n;
    QCOMPARE(lstNumbers, lstExpected);
}

void TestWbPages::failedWriteKeepsBoard_data()
{
    QTest::addColumn<bool>("fullDisk"); // else a folder takes a picture's name
    QTest::addColumn<int>("type");
    QTest::newRow("folder in the way") << false << 1;
    QTest::newRow("full disk, PDF") << true << 0;
    QTest::newRow("full disk, PNG") << true << 1;
}

// A target that cannot be written, a folder in its place or a file system
// that fills up during the export: an ALERT, no saved flag, no close, and
// nothing half-written left.
void TestWbPages::failedWriteKeepsBoard()
{
    QFETCH(bool, fullDisk);
    QFETCH(int, type);
    if (fullDisk && s_strSmallShare.isEmpty())
        QSKIP(qPrintable(s_strNoSmallShare));
    const QString strNotes = QStringLiteral("notes").repeated(20);
    makePages(2, {{1, strNotes}});
    const QString strShare = fullDisk ? s_strSmallShare : mstrShare;
    QStringList lstAnswers{QStringLiteral("Save"), QStringLiteral("Ok")};
    const QByteArray baRoot = qgetenv("TESSALO_SYSROOT");
    if (fullDisk) {
        QDir(strShare).removeRecursively();
        QVERIFY(QDir().mkpath(strShare));
        // Filled up to the last block.
        QFile oFiller(strShare + QStringLiteral(".filler"));
        QVERIFY(oFiller.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (oFiller.write(QByteArray(4096, 'x')) == 4096) {
        }
        oFiller.close();
        struct statvfs oFree;
        QVERIFY(statvfs(strShare.toLocal8Bit().constData(), &oFree) == 0);
        QCOMPARE(qint64(oFree.f_bavail), qint64(0));
        qputenv("TESSALO_SYSROOT", QDir::cleanPath(strShare + QStringLiteral("../../..")).toLocal8Bit());
    } else {
        QVERIFY(QDir().mkpath(shareFile(QStringLiteral("plan_2.png"))));
        lstAnswers.insert(1, QStringLiteral("Yes")); // to the replace question
    }
    answerBoxes(lstAnswers);
    QVERIFY(click(mpBoard->mcBtnClose));
    QTRY_VERIFY(mpBoard->mpSaveDialog);
    qputenv("TESSALO_SYSROOT", baRoot);
    QCOMPARE(mpBoard->mpSaveDialog->mstrSaveFolder, QDir::cleanPath(strShare) + QLatin1Char('/'));
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpSaveDialog));
    saveAs(QStringLiteral("plan"), type);
    QTRY_COMPARE(boxTexts().size(), lstAnswers.size());
    QVERIFY2(boxTexts().last().startsWith(QStringLiteral("The whiteboard could not be saved")),
             qPrintable(boxTexts().last()));
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(!mpBoard->mbSaved);
    QVERIFY(!mpBoard->mbClosing);
    QVERIFY(mpBoard->mpMainWidget->isVisible());
    QCOMPARE(mpBoard->mnPageCount, 2);
    // The files written before the failure may stay; nothing half-written
    // does.
    QStringList lstLeft = QDir(strShare).entryList(QDir::Files | QDir::Hidden);
    lstLeft.removeAll(QStringLiteral(".filler"));
    for (const QString &strLeft : lstLeft) {
        QFile oLeft(strShare + strLeft);
        QVERIFY(oLeft.open(QIODevice::ReadOnly));
        if (strLeft.endsWith(QLatin1String(".txt")))
            QCOMPARE(QString::fromUtf8(oLeft.readAll()), strNotes);
        else
            QVERIFY2(!QImage(strShare + strLeft).isNull(), qPrintable(strLeft));
    }
    if (fullDisk)
        QDir(strShare).removeRecursively();
}

void TestWbPages::pendingDesktopQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Yes: to the desktop") << "Yes";
    QTest::newRow("No: close") << "No";
}

// The question about drawing pending on the desktop: Yes goes to the
// desktop with the board kept, No closes the board.
void TestWbPages::pendingDesktopQuestion()
{
    QFETCH(QString, answer);
    stroke(400);
    answerBoxes({answer});
    mpBoard->OpenDialogBoxForDesktopSave();
    QCOMPARE(boxTexts(),
             QStringList{QStringLiteral("There is some pending drawing on desktop.\nDo you want review and save ?")});
    QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
    QCOMPARE(mpBoard->mpView->scene()->items().isEmpty(), answer == QLatin1String("No"));
}

void TestWbPages::closePromptSave_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QString>("file");
    QTest::newRow("PDF") << 2 << 0 << true << "closing.pdf";
    QTest::newRow("one page PNG with notes") << 1 << 1 << true << "closing.png";
    QTest::newRow("pages as PNG") << 2 << 1 << false << "closing_2.png";
    QTest::newRow("cancelled") << 1 << 1 << false << "";
}

// Save in the close prompt opens the save dialog; the close finishes after
// the export, whatever was exported; Cancel in the dialog keeps the board.
void TestWbPages::closePromptSave()
{
    QFETCH(int, pages);
    QFETCH(int, type);
    QFETCH(bool, notes);
    QFETCH(QString, file);
    QMap<int, QString> mapNotes;
    if (notes)
        mapNotes.insert(1, QStringLiteral("notes"));
    makePages(pages, mapNotes);
    answerBoxes({QStringLiteral("Save")});
    QVERIFY(click(mpBoard->mcBtnClose));
    QTRY_VERIFY(mpBoard->mpSaveDialog);
    SaveDialog *pDialog = mpBoard->mpSaveDialog;
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QVERIFY(mpBoard->mbClosing);
    QVERIFY(!mpBoard->mpToolBar->isEnabled());
    // Close while the dialog is up does nothing.
    mpBoard->SlotCloseWhiteBoard();
    QCOMPARE(mpBoard->mpSaveDialog, pDialog);
    if (file.isEmpty()) {
        QVERIFY(click(pDialog->mcBtnCancel));
        QTRY_VERIFY(!mpBoard->mpSaveDialog);
        QVERIFY(!mpBoard->mbClosing);
        QVERIFY(mpBoard->mpMainWidget->isVisible());
        QVERIFY(mpBoard->mpToolBar->isEnabled());
        QCOMPARE(mpBoard->mnPageCount, pages);
        return;
    }
    saveAs(QStringLiteral("closing"), type);
    QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
    QVERIFY(QFile::exists(shareFile(file)));
    QVERIFY(mpBoard->mbSaved);
}

void TestWbPages::erasingTakesTheNotes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("type"); // 0 PDF, 1 PNG
    QTest::newRow("Erase All, PDF") << "Erase All" << 0;
    QTest::newRow("Erase All, PNG") << "Erase All" << 1;
    QTest::newRow("Clear Page, PDF") << "Clear Page" << 0;
    QTest::newRow("Clear Page, PNG") << "Clear Page" << 1;
}

// Erasing the page by its button takes the page's notes with the drawing:
// what is drawn afterwards is exported without them.
void TestWbPages::erasingTakesTheNotes()
{
    QFETCH(QString, button);
    QFETCH(int, type);
    makePages(1, {{1, QStringLiteral("secret notes")}});
    QWidget *pButton = mpBoard->mcBtnEraseAll;
    if (button == QLatin1String("Clear Page")) {
        // The full bar has no arrow for the pop-up: it is opened as the
        // compact bar's arrow does.
        if (mpBoard->mcBtnEraserFeatures && mpBoard->mcBtnEraserFeatures->isVisible())
            QVERIFY(click(mpBoard->mcBtnEraserFeatures));
        else
            mpBoard->createEraserOptions();
        QTRY_VERIFY(mpBoard->mpEraserOptions->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpEraserOptions));
        pButton = mpBoard->mpEraserOptions->findChild<QToolButton *>(QStringLiteral("Clear Page"));
    }
    QVERIFY(pButton && pButton->isVisible());
    QVERIFY(click(pButton));
    QTRY_VERIFY(mpBoard->mpView->scene()->items().isEmpty());
    QVERIFY(mpBoard->mmapNotesEditors.value(mpBoard->mpView->scene())->plainText().isEmpty());
    QVERIFY(click(mpBoard->mcBtnPen));
    QTRY_VERIFY(mpBoard->mpView->mbPenMode);
    stroke(500);
    QVERIFY(openSaveDialog());
    saveAs(QStringLiteral("erased"), type);
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(mpBoard->mbSaved);
    if (type == 0) {
        const QString strPdf = shareFile(QStringLiteral("erased.pdf"));
        QVERIFY(QFile::exists(strPdf));
        const QString strText = run(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")});
        QVERIFY2(!strText.contains(QStringLiteral("secret")), qPrintable(strText));
    } else {
        QVERIFY(QFile::exists(shareFile(QStringLiteral("erased.png"))));
        QVERIFY(!QFile::exists(shareFile(QStringLiteral("erased.txt"))));
    }
    QVERIFY(!QFile(dataFile(QStringLiteral("TempTextFileForPage1.txt"))).size());
}

void TestWbPages::refusedSaveKeepsBoardOpen_data()
{
    QTest::addColumn<QString>("how"); // the standard dialog, the board's own, or a path handed over
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alert"); // empty: no box
    const QString strBlank = QStringLiteral("You can not save file with spaces.");
    QTest::newRow("standard dialog cancelled") << "standard" << "" << "";
    QTest::newRow("standard dialog, blank name") << "standard" << "   .png" << strBlank;
    QTest::newRow("own dialog, blank name") << "own" << "   " << strBlank;
    QTest::newRow("path without a suffix") << "path" << "plan" << "The whiteboard is saved as a PDF file";
}

// A save that a close waits for and that saves nothing (cancelled, a name
// of blanks, a path of no type) tells why, stops the close and leaves the
// board open; the next ordinary save then saves without closing it.
void TestWbPages::refusedSaveKeepsBoardOpen()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QString, alert);
    stroke(400);
    if (how == QLatin1String("own")) {
        answerBoxes({QStringLiteral("Save"), QStringLiteral("Ok")});
        QVERIFY(click(mpBoard->mcBtnClose));
        QTRY_VERIFY(mpBoard->mpSaveDialog);
        QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpSaveDialog));
        QVERIFY(mpBoard->mbClosing);
        saveAs(name, 1);
        QTRY_COMPARE(boxTexts().size(), 2);
        QTRY_VERIFY(!mpBoard->mpSaveDialog);
    } else {
        // As the close leaves it before the participant's save.
        mpBoard->mbClosing = true;
        answerBoxes({QStringLiteral("Ok")});
        if (how == QLatin1String("standard")) {
            const auto pAnswer = answerNextFileDialog(this, name.isEmpty() ? QString() : shareFile(name));
            mpBoard->saveWithFileDialog();
            QVERIFY2(pAnswer->mbAnswered && pAnswer->mstrProblem.isEmpty(), qPrintable(pAnswer->mstrProblem));
        } else {
            mpBoard->SaveFileAfterCustomDialog(shareFile(name));
        }
    }
    const QStringList lstSeen = boxTexts();
    if (alert.isEmpty()) {
        QCOMPARE(lstSeen, QStringList());
    } else {
        QVERIFY(!lstSeen.isEmpty());
        QVERIFY2(lstSeen.last().startsWith(alert), qPrintable(lstSeen.join(QLatin1Char('|'))));
    }
    QVERIFY(!mpBoard->mbClosing);
    QVERIFY(!mpBoard->mbSaved);
    QVERIFY(mpBoard->mpMainWidget->isVisible());
    QCOMPARE(QDir(mstrShare).entryList(QDir::Files | QDir::Hidden), QStringList());

    QVERIFY(openSaveDialog());
    saveAs(QStringLiteral("later"), 1);
    QTRY_VERIFY(!mpBoard->mpSaveDialog);
    QVERIFY(mpBoard->mbSaved);
    QVERIFY(QFile::exists(shareFile(QStringLiteral("later.png"))));
    QVERIFY(mpBoard->mpMainWidget->isVisible());
    QVERIFY(mpBoard->mpView->isVisible());
}

// A name typed without a suffix in the standard dialog is saved as the type
// of the filter chosen there (PDF, the first).
void TestWbPages::nameWithoutSuffixTakesChosenType()
{
    stroke(400);
    const auto pAnswer = answerNextFileDialog(this, shareFile(QStringLiteral("plain")));
    mpBoard->saveWithFileDialog();
    QVERIFY2(pAnswer->mbAnswered && pAnswer->mstrProblem.isEmpty(), qPrintable(pAnswer->mstrProblem));
    QVERIFY(mpBoard->mbSaved);
    const QString strInfo = run(QStringLiteral("pdfinfo"), {shareFile(QStringLiteral("plain.pdf"))});
    QVERIFY2(strInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(strInfo));
    QCOMPARE(QDir(mstrShare).entryList(QDir::Files), QStringList{QStringLiteral("plain.pdf")});
}

void TestWbPages::unsavedNotesAskedAtClose_data()
{
    QTest::addColumn<bool>("drawing");       // a stroke on the page
    QTest::addColumn<QString>("savedNotes"); // notes typed before a save ("": none, no save when also no drawing)
    QTest::addColumn<QString>("laterNotes"); // notes typed afterwards
    QTest::addColumn<bool>("erased");        // the later notes deleted again
    QTest::addColumn<bool>("asked");
    QTest::newRow("notes on a board with nothing drawn") << false << "" << "minutes of today" << false << true;
    QTest::newRow("notes typed after a save") << true << "" << "typed later" << false << true;
    QTest::newRow("notes added after a save of notes") << false << "agenda" << " and more" << false << true;
    QTest::newRow("drawing and notes saved") << true << "agenda" << "" << false << false;
    QTest::newRow("notes typed and deleted again") << false << "" << "gone" << true << false;
}

// Notes are work as a stroke is: notes no save wrote (typed after a save,
// or on a board with nothing drawn) make Save available and Close ask;
// Save there writes them and the board closes. Notes that are saved, or
// were deleted again, close the board at once.
void TestWbPages::unsavedNotesAskedAtClose()
{
    QFETCH(bool, drawing);
    QFETCH(QString, savedNotes);
    QFETCH(QString, laterNotes);
    QFETCH(bool, erased);
    QFETCH(bool, asked);
    if (drawing)
        stroke(400);
    QVERIFY(click(mpBoard->mcBtnCreateNotes));
    QTRY_VERIFY(mpBoard->mmapNotesEditors.contains(mpBoard->mpView->scene()));
    NotesEditor *pEditor = mpBoard->mpNotesEditor;
    if (!savedNotes.isEmpty())
        typeNotes(savedNotes);
    if (drawing || !savedNotes.isEmpty()) {
        QTRY_VERIFY(mpBoard->mcBtnSaveNotes->isEnabled());
        QVERIFY(click(mpBoard->mcBtnSaveNotes));
        QTRY_VERIFY(mpBoard->mpSaveDialog);
        QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpSaveDialog));
        saveAs(QStringLiteral("first"), 0);
        QTRY_VERIFY(!mpBoard->mpSaveDialog);
        QVERIFY(mpBoard->mbSaved);
        QVERIFY(QFile::exists(shareFile(QStringLiteral("first.pdf"))));
    }
    if (!laterNotes.isEmpty()) {
        typeNotes(laterNotes);
        // Unsaved notes are something to save, as a stroke is.
        QTRY_VERIFY(mpBoard->mcBtnSaveNotes->isEnabled());
    }
    if (erased) {
        QVERIFY(xdotool(mpEnv, {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
        QTRY_VERIFY(pEditor->plainText().isEmpty());
    }
    const QString strNotes = pEditor->plainText();
    answerBoxes({QStringLiteral("Save")});
    QVERIFY(click(mpBoard->mcBtnClose));
    if (!asked) {
        QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
        QCOMPARE(boxTexts(), QStringList());
        return;
    }
    QTRY_COMPARE(boxTexts(), QStringList{QStringLiteral("The document has been modified.")});
    QTRY_VERIFY(mpBoard->mpSaveDialog);
    QVERIFY(QTest::qWaitForWindowExposed(mpBoard->mpSaveDialog));
    saveAs(QStringLiteral("minutes"), 0);
    QTRY_VERIFY(!mpBoard->mpMainWidget->isVisible());
    const QString strText =
        run(QStringLiteral("pdftotext"), {shareFile(QStringLiteral("minutes.pdf")), QStringLiteral("-")});
    QVERIFY2(strText.simplified().contains(strNotes.simplified()), qPrintable(strText));
}

void TestWbPages::standardDialogAsksAboutTheRealName_data()
{
    QTest::addColumn<QString>("name");       // typed into the dialog's name field
    QTest::addColumn<int>("filter");         // 0 PDF, 1 PNG (chosen with the keyboard)
    QTest::addColumn<QString>("existing");   // in the share folder before
    QTest::addColumn<QString>("question");   // the file asked about ("": none)
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");    // the file the save wrote ("": none)
    QTest::newRow("PDF, minutes.pdf there, No") << "minutes" << 0 << "minutes.pdf" << "minutes.pdf" << "No" << "";
    QTest::newRow("PDF, minutes.pdf there, Yes")
        << "minutes" << 0 << "minutes.pdf" << "minutes.pdf" << "Yes" << "minutes.pdf";
    QTest::newRow("PNG, minutes.png there, No") << "minutes" << 1 << "minutes.png" << "minutes.png" << "No" << "";
    QTest::newRow("PNG, only minutes.pdf there") << "minutes" << 1 << "minutes.pdf" << "" << "" << "minutes.png";
    // A dot of its own: the dialog appends no suffix, the save asks.
    QTest::newRow("plan.v2, plan.v2.pdf there, No") << "plan.v2" << 0 << "plan.v2.pdf" << "plan.v2.pdf" << "No"
                                                    << "";
}

// A name typed without the type's suffix in the standard dialog is asked
// about as the file the save would replace (the dialog's own question, or
// ours for a name it leaves alone); No replaces nothing and keeps the
// dialog, Yes replaces the file.
void TestWbPages::standardDialogAsksAboutTheRealName()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, existing);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    stroke(400);
    QFile oOld(shareFile(existing));
    QVERIFY(oOld.open(QIODevice::WriteOnly));
    oOld.write("old");
    oOld.close();
    // Answered by the buttons' roles: Qt's own question labels them "&Yes"
    // and "&No".
    mpBoxes.reset(new BoxAnswerer(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No));
    mpBoxes->pauseBeforePress(100).pressWith([this](QAbstractButton *pButton) { click(pButton); });
    // As the Save button does, the page is stored before the dialog opens.
    mpBoard->SaveImgForEachPage(mpBoard->mnCurrentPage);
    // The dialog is filled and accepted as a user does, from its own event
    // loop, so its own checks run; the dialog up again after the question
    // was answered (kept after a No) is cancelled.
    bool bFilled = false;
    bool bCancelled = false;
    QString strProblem;
    QTimer oPoll;
    const int nLevel = QThread::currentThread()->loopLevel();
    connect(&oPoll, &QTimer::timeout, this, [&] {
        auto *pDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!pDialog || !pDialog->isVisible() || !pDialog->windowHandle() || !pDialog->windowHandle()->isExposed()
            || QThread::currentThread()->loopLevel() <= nLevel || bCancelled)
            return;
        if (bFilled) {
            // Only in the dialog's own loop: a question box just answered
            // may still be unwinding.
            if (mpBoxes->count() > 0 && QThread::currentThread()->loopLevel() == nLevel + 1) {
                bCancelled = true;
                QTimer::singleShot(0, pDialog, &QFileDialog::reject);
            }
            return;
        }
        bFilled = true;
        pDialog->setDirectory(mstrShare);
        auto *pTypes = pDialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *pName = pDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!pTypes || !pName) {
            strProblem = QStringLiteral("the dialog has no type list or name field");
            bCancelled = true;
            QTimer::singleShot(0, pDialog, &QFileDialog::reject);
            return;
        }
        if (filter == 1)
            QTest::keyClick(pTypes, Qt::Key_Down);
        pName->setText(name);
        // QDialog's accept() is the dialog's own (QFileDialog's checks).
        QTimer::singleShot(0, pDialog, [pDialog] { static_cast<QDialog *>(pDialog)->accept(); });
    });
    oPoll.start(30);
    mpBoard->saveWithFileDialog();
    oPoll.stop();
    QVERIFY2(strProblem.isEmpty(), qPrintable(strProblem));
    QVERIFY(bFilled);
    if (question.isEmpty()) {
        QCOMPARE(boxTexts(), QStringList());
    } else {
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts().first().startsWith(question + QStringLiteral(" already exists.")),
                 qPrintable(boxTexts().first()));
    }
    QCOMPARE(bCancelled, answer == QLatin1String("No"));
    QStringList lstFiles{existing};
    if (!written.isEmpty() && written != existing)
        lstFiles << written;
    lstFiles.sort();
    QStringList lstThere = QDir(mstrShare).entryList(QDir::Files);
    lstThere.sort();
    QVERIFY2(lstThere == lstFiles, qPrintable(lstThere.join(QLatin1Char(' '))));
    QCOMPARE(mpEnv->readFile(QStringLiteral("sysroot/var/www/TessaloData/") + existing) == QByteArray("old"),
             written != existing);
    if (!written.isEmpty())
        QVERIFY(mpBoard->mbSaved);
}

static void makeSmallShare(TestEnv *pEnv)
{
    const QString strMount = pEnv->path(QStringLiteral("smallroot/var/www"));
    if (!QDir().mkpath(strMount)) {
        s_strNoSmallShare = QStringLiteral("no folder for the small file system");
        return;
    }
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tessalo-small", strMount.toLocal8Bit().constData(), "tmpfs", 0, "size=1m") != 0) {
        s_strNoSmallShare = QStringLiteral("no mount namespace with a small tmpfs: %1").arg(qt_error_string(errno));
        return;
    }
    s_strSmallShare = strMount + QStringLiteral("/TessaloData/");
}

static QString startScreen(TestEnv *pEnv, QString *pstrReason)
{
    makeSmallShare(pEnv);
    return startXvfbOf(pEnv, QStringLiteral("1920x1080x24"), pstrReason);
}
WHITEBOARD_TEST_MAIN(TestWbPages, startScreen)
#include "tst_wbpages.moc"
