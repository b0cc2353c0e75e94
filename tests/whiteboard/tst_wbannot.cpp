// The desktop annotation overlay from the room unit's client, on an X server
// of the test's own with a compositor, so the overlay is really transparent:
// a 1920x1080 Xvfb, or (WB_DUAL_HEAD) the dual-head Xorg with two 1920x1080
// screens side by side. Drawing, erasing, hiding and the dock are driven by
// real pointer input (xdotool) and read back from the screen.
#include <QDir>
#include "TestEnv.h"
#include <QFileInfo>
#include <QGraphicsPolygonItem>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

#include "BoxAnswerer.h"
#include "CGatewayTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "SaveDialog.h"
#include "ToolBar.h"
#include "WBBoardView.h"
#include "WBCustomCaptureWindow.h"
#include "WBDesktopAnnotationController.h"
#include "WhiteBoardController.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

namespace {
// What lies under the overlay: a white desktop with a test pattern of
// green squares.
class PatternWindow : public QWidget
{
public:
    // Frameless and set to the desktop's own geometry, so that a point read from a screenshot can
    // go to patternAt() as it is, without an offset for a title bar or a border.
    PatternWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(Screens::desktop());
    }
    // Whole-number division gives the 100-pixel square a point lies in, and the sum of column and
    // row picks the green ones. (150, 250) gives 1 + 2 = 3, so green; (900, 250) gives 9 + 2 = 11,
    // 11 % 7 = 4, so white. Tests that expect white at a fixed point depend on this rule.
    static bool patternAt(const QPoint &cAt) { return (cAt.x() / 100 + cAt.y() / 100) % 7 == 3; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter oPainter(this);
        oPainter.fillRect(rect(), Qt::white);
        // The steps of 100 match the divisor in patternAt(): each square's top left corner decides
        // for the whole square. Changing one of the two without the other would make the painted
        // picture differ from what the tests expect.
        for (int y = 0; y < height(); y += 100)
            for (int x = 0; x < width(); x += 100)
                if (patternAt(QPoint(x, y)))
                    oPainter.fillRect(x, y, 100, 100, QColor(0, 160, 0));
    }
};
} // namespace

// One main window, one pattern window and one compositor serve the whole run, made in
// initTestCase(). Each test opens a board of its own, mostly through openOverlay(), and cleanup()
// deletes it again, so drawings, notes and pen settings do not carry over. Input goes either
// through xdotool, where the way from the X server matters, or through click() and direct slot
// calls, where only the result does.
class TestWbAnnot : public QObject
{
    Q_OBJECT
public:
    explicit TestWbAnnot(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void geometry_data();
    void geometry();
#ifndef WB_DUAL_HEAD
    void colours_data();
    void colours();
    void loneDotLeavesOverlayClear();
    void eraserTakesWholeSegments();
    void widthChangeKeepsEarlierStroke();
    void popupsAndEraserSizes();
    void hideAndShowDrawing();
    void handleSlidesDock();
    void captureDesktop();
    void captureFolderOfOurOwn_data();
    void captureFolderOfOurOwn();
    void saveContinuePng();
    void savePdf_data();
    void savePdf();
    void saveRefusedOrFailed();
    void closeSaveEndsBoard();
    void closeAsksAndCancelKeeps();
    void closeDiscardEndsBoard();
    void participantClosesAtOnce();
    void noticeKeptOutOfScreenPictures_data();
    void noticeKeptOutOfScreenPictures();
    void boardNotesAskedAtOverlayClose();
#else
    void switchToWhiteBoard();
    void captureBothScreens();
    void saveBothScreens();
#endif

private:
    // Handed in by the test main, which also started the X server; nothing in this class deletes
    // it.
    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    PatternWindow *mpPattern = nullptr;
    QProcess *mpCompositor = nullptr;
    // Belongs to the board that is open, not to the test. openOverlay() sets it, or a test that
    // opens the board itself; it must not be followed once that board has ended, and cleanup()
    // sets it back to null.
    WBDesktopAnnotationController *mpOverlay = nullptr;

    // Opens the whiteboard in desktop mode through the main window, on the
    // room unit's client or a participant's.
    bool openOverlay(bool bGateway);
    int segments() const;
    QString xwininfo(WId nWindow) const;
    QPushButton *dock(const char *pszTip) const;
    void clickPopup(QWidget *pPopup, const char *pszName);
    QString tempFolder() const { return mpEnv->path(QStringLiteral("tmp/WhiteBoard")); }
    QString shareFile(const QString &strName) const { return mpEnv->path(QStringLiteral("share/")) + strName; }
    // "Save", then the choice, then the save dialog with that name and type
    // (0 PDF, 1 PNG); waits until the save is written.
    void saveThroughDock(const char *pszChoice, const QString &strName, int nType);
    void openNotes(const QString &strText);
    // The notice of the last save over the overlay, while it is shown.
    QLabel *savedNotice() const { return shownSaveNotice(mpOverlay->mpBoardView); }
    QString run(const QString &strProgram, const QStringList &lstArgs) const;
    static QList<QPoint> line(int nY, int nFromX, int nToX, int nStep);
    static bool colourAlong(const QImage &cShot, int nY, int nFromX, int nToX, const QColor &cColour);
    static bool noneAlong(const QImage &cShot, int nY, int nFromX, int nToX, const QColor &cColour);
};

void TestWbAnnot::initTestCase()
{
    // The main leaves the reason here when it could not start an X server. A missing program skips
    // the tests, while another reason fails them, so a server that is installed but does not come
    // up is not passed over in silence.
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    if (!baNoX.isEmpty() && (baNoX.contains("missing") || baNoX.contains("not installed")))
        QSKIP(baNoX.constData());
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
#ifdef WB_DUAL_HEAD
    QCOMPARE(Screens::count(), 2);
#else
    QCOMPARE(Screens::count(), 1);
#endif
    // The overlay's temporary folder, the keyboard's end and the home folder
    // all stay inside the scratch unit.
    QVERIFY(QDir().mkpath(mpEnv->path(QStringLiteral("tmp"))));
    // Qt takes its temporary folder from TMPDIR on Unix. It is set before the main window is made,
    // and tempFolder() names the WhiteBoard folder inside this same place, where the capture tests
    // look for their files.
    qputenv("TMPDIR", mpEnv->path(QStringLiteral("tmp")).toLocal8Bit());
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    mpEnv->writeScript(QStringLiteral("bin/killall"), "echo \"$@\" >> \"$TESSALO_HOME/killall.rec\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));

    // The compositor needs the environment of the scratch unit to find the test's own X server. It
    // is started before the first window is shown, because without it the overlay's see-through
    // parts would not show the pattern beneath them.
    mpCompositor = new QProcess;
    mpCompositor->setProcessEnvironment(mpEnv->environment());
    mpCompositor->start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
    QVERIFY2(mpCompositor->waitForStarted(5000), "xcompmgr is not installed");

    // The pattern is on the screen before a board is opened, so the overlay comes to lie over it
    // and the desktop showing through has known colours.
    mpPattern = new PatternWindow;
    mpPattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpPattern));
    // The traits are installed ahead of the main window's construction, and the check after it
    // confirms that the master came up as the room unit's client rather than a participant's.
    CBuildTraits::install(new CGatewayTraits);
    mpWindow = new CMainWindow;
    QVERIFY(mpWindow->Master()->mbGateway);
    QVERIFY(QDir().mkpath(shareFile(QString())));
    // shareFile() with an empty name gives the share folder itself. Saves and the checks that read
    // them back therefore go through the same path.
    mpWindow->Master()->mpData->mstrSharePath = shareFile(QString());
}

// Runs after a skipped or failed initTestCase() as well, when some or all of these pointers are
// still null: delete accepts null, and the compositor is asked about first. The compositor goes
// last, after the windows it draws.
void TestWbAnnot::cleanupTestCase()
{
    delete mpWindow;
    delete mpPattern;
    if (mpCompositor) {
        mpCompositor->kill();
        mpCompositor->waitForFinished(5000);
        delete mpCompositor;
    }
}

// Qt Test calls this after each test function and each data row, also after one that failed half
// way. It therefore has to cope with whatever state a test broke off in.
void TestWbAnnot::cleanup()
{
    // A test that failed between its mousedown and mouseup would leave the button held on the X
    // server, and the next test's clicks would then go wrong.
    xdotool(mpEnv, {QStringLiteral("mouseup"), QStringLiteral("1")});
    if (WhiteBoardController *pBoard = mpWindow ? mpWindow->mpWhiteBoard : nullptr) {
        // The main window's pointer is cleared before the delete, so nothing that runs while the
        // board is being destroyed can reach it through the window.
        mpWindow->mpWhiteBoard = nullptr;
        delete pBoard;
    }
    // Objects given to deleteLater() wait for an event loop. Sending those events now, for every
    // receiver, removes them before the next test looks for windows or dialogs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mpOverlay = nullptr;
    // openOverlay(false) leaves the master as a participant's client. Tests that call
    // OpenWhiteBoard() themselves do not set the flag, so it is put back here.
    mpWindow->Master()->mbGateway = true;
}

// The build is chosen before the board is opened, since the dock gets its buttons from it. Returns
// false when no board came up or its window was not exposed within 20 seconds; callers have to
// check that before they use mpOverlay.
bool TestWbAnnot::openOverlay(bool bGateway)
{
    mpWindow->Master()->mbGateway = bGateway;
    mpWindow->OpenWhiteBoard(true);
    if (!mpWindow->mpWhiteBoard)
        return false;
    mpOverlay = mpWindow->mpWhiteBoard->mpDesktopAnnotation;
    // The compositor's redirection of a window this large is slow on a
    // busy machine.
    return QTest::qWaitForWindowExposed(mpOverlay->mpBoardView, 20000);
}

// Follows the whole way a user takes: choice dialog, name dialog, delayed grab, dock back. A check
// that fails in here is recorded by Qt Test but returns to the caller, whose own checks then still
// run.
void TestWbAnnot::saveThroughDock(const char *pszChoice, const QString &strName, int nType)
{
    dock("Save")->click();
    QTRY_VERIFY(mpOverlay->mpSaveChoiceDialog && mpOverlay->mpSaveChoiceDialog->isVisible());
    auto *pChoice = mpOverlay->mpSaveChoiceDialog->findChild<QPushButton *>(QLatin1String(pszChoice));
    QVERIFY(pChoice);
    pChoice->click();
    QTRY_VERIFY(mpOverlay->mpSaveDialog);
    SaveDialog *pDialog = mpOverlay->mpSaveDialog;
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    // The dock is disabled while the name dialog is open, so no second save or close can be
    // started from it in the meantime.
    QVERIFY(!mpOverlay->mpDockBar->isEnabled());
    pDialog->mcLineEditFileName->setText(strName);
    pDialog->mcCmbFileExtension->setCurrentIndex(nType);
    pDialog->mcBtnSave->click();
    QTRY_VERIFY(!mpOverlay->mpSaveDialog);
    // The grab comes 500 ms later, with the dock out of the way.
    QVERIFY(mpOverlay->mpDockBar->isHidden());
    QVERIFY(!mpOverlay->mcDockBtnSave->isEnabled());
    // The dock's return is the sign that the save is over. Callers open the file straight after
    // this helper, so leaving before this point would have them read a file that is not yet there.
    QTRY_VERIFY_WITH_TIMEOUT(!mpOverlay->mpDockBar->isHidden(), 10000);
    QVERIFY(mpOverlay->mcDockBtnSave->isEnabled());
}

// Calls the slot instead of clicking, because the room unit's dock has no "Create Notes" button;
// that one stands in the participant's dock (see geometry_data()). A board must be open.
void TestWbAnnot::openNotes(const QString &strText)
{
    mpOverlay->SlotCreateNotes();
    QVERIFY(mpOverlay->mpNotesEditor);
    QVERIFY(mpOverlay->mbNotesCreated);
    mpOverlay->mpNotesEditor->mpTextEdit->setPlainText(strText);
}

// For tools that need no display: unlike xwininfo(), it leaves the process environment as it is. A
// program that does not start gives an empty text, which fails the caller's search in it.
QString TestWbAnnot::run(const QString &strProgram, const QStringList &lstArgs) const
{
    QProcess oRun;
    oRun.start(strProgram, lstArgs);
    TestEnv::waitEnded(oRun, 60000);
    return QString::fromLocal8Bit(oRun.readAllStandardOutput());
}

// Counts pen segments in the scene. Items of other types and polygons without points are left out,
// so the result is 0 on an overlay with no stroke even if the scene holds something else. The cast
// relies on the type() test before it.
int TestWbAnnot::segments() const
{
    int nCount = 0;
    for (QGraphicsItem *pItem : mpOverlay->mpBoardView->mpScene->items())
        if (pItem->type() == QGraphicsPolygonItem::Type
            && !static_cast<QGraphicsPolygonItem *>(pItem)->polygon().isEmpty())
            ++nCount;
    return nCount;
}

// Asks the X server rather than Qt, so the answer is where the window really lies. It needs the
// scratch unit's environment to reach the right server.
QString TestWbAnnot::xwininfo(WId nWindow) const
{
    QProcess oInfo;
    oInfo.setProcessEnvironment(mpEnv->environment());
    oInfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(nWindow)});
    TestEnv::waitEnded(oInfo, 60000);
    return QString::fromLocal8Bit(oInfo.readAllStandardOutput());
}

// Finds a dock button by its exact tooltip, as the tooltip is what tells the buttons apart here.
// Returns null when no button has it, as for "Close" in the participant's dock. A tooltip that
// changes, such as "Hide Drawing", is no longer found under its old text.
QPushButton *TestWbAnnot::dock(const char *pszTip) const
{
    for (QPushButton *pButton : mpOverlay->mpDockBar->findChildren<QPushButton *>())
        if (pButton->toolTip() == QLatin1String(pszTip))
            return pButton;
    return nullptr;
}

// Looks the button up by object name and clicks it without a pointer event, so the pop-up does not
// have to be under the mouse.
void TestWbAnnot::clickPopup(QWidget *pPopup, const char *pszName)
{
    auto *pButton = pPopup->findChild<QToolButton *>(QLatin1String(pszName));
    QVERIFY2(pButton, pszName);
    pButton->click();
}

// The end point is part of the list only if the step lands on it: line(540, 600, 1000, 20) gives
// 21 points from 600 to 1000. The step must be above 0, or the loop would not end.
QList<QPoint> TestWbAnnot::line(int nY, int nFromX, int nToX, int nStep)
{
    QList<QPoint> lstPoints;
    for (int x = nFromX; x <= nToX; x += nStep)
        lstPoints << QPoint(x, nY);
    return lstPoints;
}

// Samples one pixel in ten, each with pixelIs()'s default tolerance. Callers keep 10 pixels away
// from the ends of a stroke, looking from 410 to 990 on one drawn from 400 to 1000, so its round
// ends do not matter. A point outside the picture counts as a miss.
bool TestWbAnnot::colourAlong(const QImage &cShot, int nY, int nFromX, int nToX, const QColor &cColour)
{
    for (int x = nFromX; x <= nToX; x += 10)
        if (!pixelIs(cShot, QPoint(x, nY), cColour))
            return false;
    return true;
}

// Not the opposite of colourAlong(): one pixel of the colour is enough to fail. Points outside the
// picture count as not having the colour, so the range has to lie inside it to mean anything.
bool TestWbAnnot::noneAlong(const QImage &cShot, int nY, int nFromX, int nToX, const QColor &cColour)
{
    for (int x = nFromX; x <= nToX; x += 10)
        if (pixelIs(cShot, QPoint(x, nY), cColour))
            return false;
    return true;
}

// ------------------------------------------------------------ geometry

void TestWbAnnot::geometry_data()
{
    QTest::addColumn<bool>("bGateway");
    QTest::addColumn<QRect>("cDock");
    QTest::addColumn<QStringList>("lstButtons");
    // With a desktop 1080 high, the room unit's dock starts at (1080 - 470) / 2 = 305 and the
    // participant's at (1080 - 340) / 2 = 370. The room unit's dock is 520 high although its
    // offset comes from 470, so its middle lies 25 pixels below the screen's. The button names are
    // in the order of mlstDockButtons.
    const int nH = Screens::desktop().height();
    QTest::newRow("gateway") << true << QRect(0, (nH - 470) / 2, 65, 520)
                             << QStringList{"Switch To White Board", "Pen", "Eraser", "Selector", "Capture Desktop",
                                            "Capture Area", "Save", "Hide Drawing", "Close"};
    QTest::newRow("participant") << false << QRect(0, (nH - 340) / 2, 65, 340)
                                 << QStringList{"Pen", "Eraser", "Selector", "Create Notes", "Save"};
}

// The overlay lies over the whole desktop from (1, 1) as the X server
// reports it; the dock holds the build's buttons, the two arrows besides.
void TestWbAnnot::geometry()
{
    QFETCH(bool, bGateway);
    QFETCH(QRect, cDock);
    QFETCH(QStringList, lstButtons);
    QVERIFY(openOverlay(bGateway));
    const QRect cScreen0 = Screens::geometry(0);
    // One 1920x1080 screen gives 1919x1079, the desktop less the pixel at the left and at the top.
    // Two give 1920 + 1920 - 1 = 3839 by 1080 - 2 = 1078, the size captureBothScreens() finds
    // again in its picture.
    const QSize cSize = Screens::count() > 1
        ? QSize(cScreen0.width() + Screens::geometry(1).width() - 1, cScreen0.height() - 2)
        : QSize(cScreen0.width() - 1, cScreen0.height() - 1);
    const QString strInfo = xwininfo(mpOverlay->mpBoardView->winId());
    // The line break is part of the searched text: without it a position of 10 or 100 would pass
    // for 1 too.
    QVERIFY2(strInfo.contains(QStringLiteral("Absolute upper-left X:  1\n")), qPrintable(strInfo));
    QVERIFY2(strInfo.contains(QStringLiteral("Absolute upper-left Y:  1\n")), qPrintable(strInfo));
    QVERIFY2(strInfo.contains(QStringLiteral("Width: %1\n").arg(cSize.width())), qPrintable(strInfo));
    QVERIFY2(strInfo.contains(QStringLiteral("Height: %1\n").arg(cSize.height())), qPrintable(strInfo));

    QCOMPARE(mpOverlay->mpDockBar->geometry(), cDock);
    QVERIFY(mpOverlay->mpDockBar->isVisible());
    QVERIFY(mpOverlay->mpDockBar->mbAnnotationDock);
    // The handle starts 5 pixels inside the right edge of the 65-pixel dock and stands 20 pixels
    // below its top: (60, 325) for the room unit's dock on a 1080 desktop.
    QCOMPARE(mpOverlay->mcBtnDockHandle->geometry(), QRect(60, cDock.y() + 20, 20, 30));
    QStringList lstListed;
    for (QPushButton *pButton : qAsConst(mpOverlay->mlstDockButtons))
        lstListed << pButton->toolTip();
    QCOMPARE(lstListed, lstButtons);
    QCOMPARE(mpOverlay->mpDockBar->findChildren<QPushButton *>().size(), lstButtons.size() + 2);
    // Entering highlights only the selector; no tint, no tool.
    QCOMPARE(dock("Selector")->styleSheet(), QStringLiteral("QToolTip { color: white; background-color: black; border: none;}"));
    // A button that is not highlighted has "border: none;" in front of the tooltip style; the
    // highlighted one lacks it, as the line above shows for the selector.
    QCOMPARE(dock("Pen")->styleSheet(),
             QStringLiteral("border: none;QToolTip { color: white; background-color: black; border: none;}"));
    QCOMPARE(mpOverlay->mpBoardView->mpScene->foregroundBrush().color().alpha(), 0);
    QVERIFY(!mpOverlay->mpBoardView->mbPenMode && !mpOverlay->mpBoardView->mbEraserMode);
    // The dock shows on the screen over the desktop, which shows through
    // the rest of the overlay.
    const QPoint cDockAt = mpOverlay->mpBoardView->mapToGlobal(cDock.topLeft());
    // The overlay starts at (1, 1), so the dock's corner is mapped to the screen before a pixel is
    // looked up. (900, 250) is on a white square of the pattern and has neither dock nor drawing
    // over it.
    QVERIFY(waitForDesktop([&](const QImage &cShot) {
        return pixelIs(cShot, cDockAt + QPoint(10, 108), QColor(127, 127, 127), 10)
            && pixelIs(cShot, QPoint(900, 250), Qt::white, 4);
    }));
}

#ifndef WB_DUAL_HEAD
// ------------------------------------------------------------ drawing

void TestWbAnnot::colours_data()
{
    QTest::addColumn<QString>("strButton");
    QTest::addColumn<QColor>("cColour");
    // Tells whether a drag in this colour is to leave a stroke. The two rows that must not draw
    // have no button in the pen pop-up, hence their empty names; (254, 0, 0) is a single step away
    // from the red that does draw.
    QTest::addColumn<bool>("bDraws");
    QTest::newRow("red") << "Red Color" << QColor(255, 0, 0) << true;
    QTest::newRow("green") << "Green Color" << QColor(0, 255, 0) << true;
    QTest::newRow("blue") << "Blue Color" << QColor(0, 0, 255) << true;
    QTest::newRow("yellow") << "Yellow Color" << QColor(255, 255, 0) << true;
    QTest::newRow("almost red") << "" << QColor(254, 0, 0) << false;
    QTest::newRow("grey") << "" << QColor(128, 128, 128) << false;
}

// Only the four exact colours draw; the pen tints the overlay while it is
// chosen.
void TestWbAnnot::colours()
{
    QFETCH(QString, strButton);
    QFETCH(QColor, cColour);
    QFETCH(bool, bDraws);
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QCOMPARE(mpOverlay->mpBoardView->mpScene->foregroundBrush().color(), QColor(0, 0, 0, 13));
    QCOMPARE(mpOverlay->mpBoardView->cursor().shape(), Qt::CrossCursor);
    if (strButton.isEmpty()) {
        // No button offers this colour, so it is written into the overlay's field, and SlotPen()
        // is called afterwards to take it over into the pen.
        mpOverlay->mclrPen = cColour;
        mpOverlay->SlotPen();
    } else {
        dock("Pen Options")->click();
        QVERIFY(mpOverlay->mpPenOptions->isVisible());
        clickPopup(mpOverlay->mpPenOptions, qPrintable(strButton));
        QVERIFY(!mpOverlay->mpPenOptions->isVisible());
    }
    // 21 points make about 20 segments. The check further down asks for 10, which leaves room for
    // motions that arrive merged.
    QVERIFY(dragThrough(mpEnv, line(540, 600, 1000, 20)));
    QTRY_COMPARE(mpOverlay->mbPenOptionsShown, false);
    if (!bDraws) {
        QCOMPARE(segments(), 0);
        // A refused colour must also leave the overlay marked as clear; otherwise Close would ask
        // about a drawing that does not exist.
        QVERIFY(mpOverlay->mbOverlayClear);
        return;
    }
    QTRY_VERIFY(segments() >= 10);
    QVERIFY(!mpOverlay->mbOverlayClear);
    // The pen's tint has alpha 13 of 255 and takes a full channel from 255 to about 242, well
    // within the tolerance of 40 that pixelIs() allows.
    QVERIFY(waitForDesktop([&](const QImage &cShot) { return colourAlong(cShot, 540, 610, 990, cColour); }));
}

// A press and release on one spot gives no segment, as a segment needs a motion. The overlay has
// to stay marked clear, so such a click is no unsaved work.
void TestWbAnnot::loneDotLeavesOverlayClear()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(xdotool(mpEnv, {"mousemove", "700", "500", "click", "1"}));
    QTRY_VERIFY(mpOverlay->mbOverlayClear);
    QCOMPARE(segments(), 0);
    // A right-button press draws nothing either.
    QVERIFY(xdotool(mpEnv, {"mousemove", "720", "500", "click", "3"}));
    // There is no event to wait for when nothing is to happen, so the test gives a stroke some
    // time to appear before it counts.
    QTest::qWait(100);
    QCOMPARE(segments(), 0);
}

// A fast stroke has long segments: the band across one takes it out whole.
void TestWbAnnot::eraserTakesWholeSegments()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    // The points are 400, 600, 800 and 1000, so each segment is 200 pixels long, far wider than
    // the eraser. Shorter steps would not show whether a segment goes whole or is cut.
    QVERIFY(dragThrough(mpEnv, line(400, 400, 1000, 200)));
    QTRY_COMPARE(segments(), 4);
    // The stroke has to be seen on the screen first. Otherwise its absence after the eraser could
    // merely mean that it had not been painted yet.
    QVERIFY(waitForDesktop([](const QImage &cShot) { return colourAlong(cShot, 400, 410, 990, Qt::red); }));
    dock("Eraser")->click();
    QCOMPARE(mpOverlay->mdEraserSize, 45.0);
    // Down across the segment from 600 to 800, at 700.
    QVERIFY(dragThrough(mpEnv, {QPoint(700, 300), QPoint(700, 350), QPoint(700, 450), QPoint(700, 500)}));
    QTRY_COMPARE(segments(), 3);
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return colourAlong(cShot, 400, 410, 590, Qt::red) && colourAlong(cShot, 400, 810, 990, Qt::red)
            && !pixelIs(cShot, QPoint(620, 400), Qt::red) && !pixelIs(cShot, QPoint(780, 400), Qt::red);
    }));
    // After the drag the cursor is the eraser picture, not the circle.
    QCOMPARE(mpOverlay->mpBoardView->cursor().shape(), Qt::BitmapCursor);
}

// Each stroke keeps its own width: a thicker pen chosen later leaves the
// colour's earlier stroke as it was.
void TestWbAnnot::widthChangeKeepsEarlierStroke()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(300, 400, 800, 50)));
    QTRY_VERIFY(segments() >= 5);
    dock("Pen Options")->click();
    clickPopup(mpOverlay->mpPenOptions, "Thickest Size");
    QCOMPARE(mpOverlay->mnPenWidth, 8);
    const int nFirst = segments();
    QVERIFY(dragThrough(mpEnv, line(600, 400, 800, 50)));
    QTRY_VERIFY(segments() > nFirst);
    // Keyed by the height of a segment's first point, with the widths of all segments there
    // combined bit by bit. A single segment of width 8 in the first stroke would turn its 3 into 3
    // | 8 = 11 and fail the comparison, which keeping just the last width could miss.
    QMap<int, int> mapWidths;
    for (QGraphicsItem *pItem : mpOverlay->mpBoardView->mpScene->items()) {
        auto *pSegment = static_cast<QGraphicsPolygonItem *>(pItem);
        if (pItem->type() == QGraphicsPolygonItem::Type && !pSegment->polygon().isEmpty())
            mapWidths[int(pSegment->polygon().first().y())] |= pSegment->pen().width();
    }
    QCOMPARE(mapWidths.value(300), 3);
    QCOMPARE(mapWidths.value(600), 8);
    // A line of width 8 around 600 reaches to about 604, so 603 is red. One of width 3 around 300
    // ends near 301, so 304 must not be red, while 300 itself shows that the stroke is still
    // there.
    QVERIFY(waitForDesktop([](const QImage &cShot) {
        return pixelIs(cShot, QPoint(600, 603), Qt::red) && !pixelIs(cShot, QPoint(600, 304), Qt::red)
            && pixelIs(cShot, QPoint(600, 300), Qt::red);
    }));
    // The next "Pen" keeps width 8.
    dock("Pen")->click();
    QCOMPARE(mpOverlay->mpBoardView->mPen.width(), 8);
}

// Covers the toggling of the two option pop-ups, which are not open together, then each eraser
// size with its cursor, and "Clear Page" last.
void TestWbAnnot::popupsAndEraserSizes()
{
    QVERIFY(openOverlay(true));
    dock("Pen Options")->click();
    QVERIFY(mpOverlay->mpPenOptions->isVisible());
    // The child pointers are kept to be compared after the pop-up has been closed and opened
    // again: equal pointers in the same order mean the widgets were not built anew.
    const QList<QObject *> lstPenChildren = mpOverlay->mpPenOptions->children();
    QCOMPARE(mpOverlay->mpPenOptions->size(), QSize(250, 50));
    // Opening the eraser's options closes the pen's and also makes the eraser the current tool; a
    // second click on the same arrow closes them again.
    dock("Eraser Option")->click();
    QVERIFY(!mpOverlay->mpPenOptions->isVisible());
    QVERIFY(mpOverlay->mpEraserOptions->isVisible());
    QCOMPARE(mpOverlay->mpEraserOptions->size(), QSize(150, 40));
    QVERIFY(mpOverlay->mpBoardView->mbEraserMode);
    dock("Eraser Option")->click();
    QVERIFY(!mpOverlay->mpEraserOptions->isVisible());
    // Opened again, a pop-up holds the same widgets, built once.
    dock("Pen Options")->click();
    QCOMPARE(mpOverlay->mpPenOptions->children(), lstPenChildren);
    dock("Pen Options")->click();
    QVERIFY(!mpOverlay->mpPenOptions->isVisible());

    const struct
    {
        const char *pszName;
        double dSize;
        const char *pszCursor;
    } aRows[] = {{"Small Eraser", 15.0, ":/l/smalltransparentcircle.png"},
                 {"Medium Eraser", 30.0, ":/l/mediumtransparentcircle.png"},
                 {"Large Eraser", 45.0, ":/l/transparentcircle.png"}};
    // Each press elsewhere, so no two make a double click.
    int nX = 900;
    for (const auto &oRow : aRows) {
        dock("Eraser Option")->click();
        clickPopup(mpOverlay->mpEraserOptions, oRow.pszName);
        QCOMPARE(mpOverlay->mdEraserSize, oRow.dSize);
        // The presses land at x = 1000, 1100 and 1200.
        nX += 100;
        QVERIFY(xdotool(mpEnv, {"mousemove", QString::number(nX), "700", "mousedown", "1"}));
        // The press travels through the X server, so it is waited for. The cursor is compared
        // while the button is still down, because the circle in the eraser's size shows during the
        // press and gives way to the eraser picture after it.
        QTRY_VERIFY2(mpOverlay->mpBoardView->mbPressed, oRow.pszName);
        QCOMPARE(mpOverlay->mpBoardView->cursor().pixmap().toImage(), QPixmap(QLatin1String(oRow.pszCursor)).toImage());
        QVERIFY(xdotool(mpEnv, {"mouseup", "1"}));
    }
    // "Clear Page" empties the overlay but keeps the diameter.
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(800, 400, 700, 50)));
    QTRY_VERIFY(segments() > 0);
    dock("Eraser Option")->click();
    // The table's last row left the size at 45, which is also the size a fresh overlay has.
    // Choosing 15 first makes it visible if "Clear Page" were to reset the diameter.
    clickPopup(mpOverlay->mpEraserOptions, "Small Eraser");
    dock("Eraser Option")->click();
    clickPopup(mpOverlay->mpEraserOptions, "Clear Page");
    QCOMPARE(segments(), 0);
    QVERIFY(mpOverlay->mbOverlayClear);
    QCOMPARE(mpOverlay->mdEraserSize, 15.0);
}

void TestWbAnnot::hideAndShowDrawing()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(500, 400, 1000, 50)));
    QTRY_VERIFY(segments() > 2);
    QVERIFY(waitForDesktop([](const QImage &cShot) { return colourAlong(cShot, 500, 410, 990, Qt::red); }));
    // The pointer is kept because the click changes the tooltip: dock("Hide Drawing") would find
    // nothing afterwards.
    QPushButton *pButton = dock("Hide Drawing");
    pButton->click();
    QCOMPARE(pButton->toolTip(), QStringLiteral("Show Drawing"));
    // The window is cut down to the dock instead of being hidden. Outside the mask it is neither
    // painted nor given the pointer, yet the dock stays usable to bring the drawings back.
    QCOMPARE(mpOverlay->mpBoardView->mask(), QRegion(mpOverlay->mpDockBar->geometry()));
    QVERIFY(waitForDesktop([](const QImage &cShot) { return noneAlong(cShot, 500, 410, 990, Qt::red); }));
    // The desktop takes the pointer where the drawings were: no stroke.
    const int nBefore = segments();
    // Choosing a tool ends the hiding by itself: tooltip and mask return to what they were. The
    // unchanged count shows that the segments stayed in the scene all along.
    dock("Pen")->click();
    QCOMPARE(pButton->toolTip(), QStringLiteral("Hide Drawing"));
    QCOMPARE(mpOverlay->mpBoardView->mask(), QRegion(mpOverlay->mpBoardView->rect()));
    QVERIFY(waitForDesktop([](const QImage &cShot) { return colourAlong(cShot, 500, 410, 990, Qt::red); }));
    QCOMPARE(segments(), nBefore);
}

void TestWbAnnot::handleSlidesDock()
{
    QVERIFY(openOverlay(true));
    QPushButton *pHandle = mpOverlay->mcBtnDockHandle;
    // (10, 15) is the middle of the 20x30 handle, mapped to the screen for a real click. The way
    // back further down uses click(), as the pointer's way has been shown by then.
    QVERIFY(xdotool(mpEnv, {"mousemove", QString::number(pHandle->mapToGlobal(QPoint(10, 15)).x()),
                            QString::number(pHandle->mapToGlobal(QPoint(10, 15)).y()), "click", "1"}));
    // The dock slides, so its width shrinks over time and both ends of the movement are waited for
    // instead of compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(mpOverlay->mpDockBar->width(), 0, 5000);
    QTRY_COMPARE(pHandle->x(), 0);
    // Icons have no comparison of their own, so both are rendered at the same size and compared as
    // pictures.
    QCOMPARE(pHandle->icon().pixmap(20, 30).toImage(), QIcon(QStringLiteral(":/l/pages_open.png")).pixmap(20, 30).toImage());
    pHandle->click();
    QTRY_COMPARE_WITH_TIMEOUT(mpOverlay->mpDockBar->width(), 65, 5000);
    QTRY_COMPARE(pHandle->x(), 60);
}

// ------------------------------------------------------------ capture

void TestWbAnnot::captureDesktop()
{
    QVERIFY(openOverlay(true));
    // Captures of earlier tests would be counted too, and the test expects exactly one new file.
    QDir(tempFolder()).removeRecursively();
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(700, 400, 1000, 50)));
    QTRY_VERIFY(segments() > 2);
    dock("Capture Desktop")->click();
    QVERIFY(mpOverlay->mbScreenCaptureMode);
    QVERIFY(mpWindow->mpWhiteBoard->mbDesktopShotMode);
    QTRY_VERIFY(mpOverlay->mpCaptureDialog && mpOverlay->mpCaptureDialog->isVisible());
    // Whole-number arithmetic: 1919 / 2 is 959, less 150 gives 809, so the dialog is 300 wide
    // around the middle of the screen, 100 pixels from the top.
    QCOMPARE(mpOverlay->mpCaptureDialog->geometry(), QRect((0 + 1919) / 2 - 150, 100, 300, 175));
    auto *pNew = mpOverlay->mpCaptureDialog->findChild<QPushButton *>(QStringLiteral("Add to New Page"));
    QVERIFY(pNew);
    pNew->click();
    // The dock is out of the way of the grab, and back after it.
    QVERIFY(mpOverlay->mpDockBar->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!mpOverlay->mpDockBar->isHidden(), 10000);
    const QStringList lstFiles = QDir(tempFolder()).entryList({QStringLiteral("*.png")}, QDir::Files);
    QVERIFY2(lstFiles.contains(QStringLiteral("DesktpImg.png")), qPrintable(lstFiles.join(',')));
    const QDate cToday = QDate::currentDate();
    // Month and day stand in the name without leading zeros, followed by six digits: 5 March gives
    // "35" and then the six digits.
    const QRegularExpression cName(QStringLiteral("^%1%2\\d{6}\\.png$").arg(cToday.month()).arg(cToday.day()));
    // The board keeps its own copy of the inserted picture in the same
    // folder, named by the same clock: a second later it matches too.
    QStringList lstCaptures = lstFiles.filter(cName);
    for (const QString &strCopy : mpWindow->mpWhiteBoard->mlstSavedImages)
        lstCaptures.removeAll(QFileInfo(strCopy).fileName());
    QCOMPARE(lstCaptures.size(), 1);
    QCOMPARE(mpOverlay->mstrCapturedImage, tempFolder() + QLatin1Char('/') + lstCaptures.first());
    const QImage cShot(mpOverlay->mstrCapturedImage);
    // The picture has the whole screen's size, not the overlay's 1919x1079, so screen coordinates
    // can be used in it directly.
    QCOMPARE(cShot.size(), QSize(1920, 1080));
    QVERIFY(colourAlong(cShot, 700, 410, 990, Qt::red));
    // No dock in the picture: the desktop shows where it stands.
    const QPoint cDock = mpOverlay->mpBoardView->mapToGlobal(mpOverlay->mpDockBar->geometry().center());
    // The dock's middle is at (33, 565) on the screen, on a white square (0 + 5 = 5), so white
    // there means the dock was really gone when the picture was taken.
    QVERIFY(pixelIs(cShot, cDock, Qt::white, 20));
    QCOMPARE(QImage(tempFolder() + QStringLiteral("/DesktpImg.png")), cShot);
    // The folder may not be readable to the group, nor readable or enterable to others, since
    // captures can show anything that was on the screen.
    QCOMPARE(QFileInfo(tempFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);

    // Two captures within one second keep both files.
    mpOverlay->SlotToCaptureDesktop();
    const QString strFirst = mpOverlay->mstrCapturedImage;
    mpOverlay->SlotToCaptureDesktop();
    QVERIFY(mpOverlay->mstrCapturedImage != strFirst);
    QVERIFY(QFile::exists(strFirst));
    QVERIFY(QFile::exists(mpOverlay->mstrCapturedImage));
}

void TestWbAnnot::captureFolderOfOurOwn_data()
{
    QTest::addColumn<QString>("strKind");
    QTest::newRow("link to another folder") << "link";
    QTest::newRow("a file") << "file";
    QTest::newRow("open to others") << "open";
}

// The shared temporary folder serves only as a real folder of our own that
// nobody else can enter; otherwise nothing is written there.
void TestWbAnnot::captureFolderOfOurOwn()
{
    QFETCH(QString, strKind);
    // An earlier row or test may have left a folder, a file or a link under this name. The first
    // call clears a folder; the second removes a file or the link itself, which
    // removeRecursively() does not.
    QDir(tempFolder()).removeRecursively();
    QFile::remove(tempFolder());
    const QString strElsewhere = mpEnv->path(QStringLiteral("elsewhere"));
    // Emptied beforehand, so that any entry found here at the end must have been written through
    // the link.
    QDir(strElsewhere).removeRecursively();
    QVERIFY(QDir().mkpath(strElsewhere));
    if (strKind == QLatin1String("link"))
        QVERIFY(QFile::link(strElsewhere, tempFolder()));
    else if (strKind == QLatin1String("file"))
    {
        QFile oFile(tempFolder());
        QVERIFY(oFile.open(QIODevice::WriteOnly));
        oFile.write("x");
    }
    else {
        QVERIFY(QDir().mkpath(tempFolder()));
        // Set with chmod(), as the permissions mkpath() gives depend on the umask and might
        // already be closed to others.
        QVERIFY(::chmod(QFile::encodeName(tempFolder()).constData(), 0777) == 0);
    }
    QVERIFY(openOverlay(true));
    mpOverlay->mbScreenCaptureMode = true;
    mpOverlay->SlotToCaptureDesktop();
    QVERIFY(QFile::exists(mpOverlay->mstrCapturedImage));
    QVERIFY(QDir(strElsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // A folder of our own that is merely too open is closed to mode 0700 and then used. A link or
    // a file in its place is left alone, and the capture goes to some other folder, which the
    // other branch checks.
    if (strKind == QLatin1String("open")) {
        QCOMPARE(QFileInfo(mpOverlay->mstrCapturedImage).absolutePath(), tempFolder());
        struct stat oStat;
        QCOMPARE(::stat(QFile::encodeName(tempFolder()).constData(), &oStat), 0);
        QCOMPARE(int(oStat.st_mode & 0777), 0700);
    } else {
        QVERIFY(QFileInfo(mpOverlay->mstrCapturedImage).absolutePath() != tempFolder());
    }
    // Takes away the link or the file for whatever comes next. A real folder is not removed by
    // this call and stays.
    QFile::remove(tempFolder());
}

// ------------------------------------------------------------ saving

// "Save and Continue" to desk.png: the desktop as the screen shows it, with
// the test pattern through the overlay, the stroke, no dock and no notes
// panel; the notes beside it; the drawing stays.
void TestWbAnnot::saveContinuePng()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(650, 400, 1000, 50)));
    QTRY_VERIFY(segments() > 2);
    // The accented letter shows that the notes are written as UTF-8, the encoding the text file is
    // read back with.
    openNotes(QStringLiteral("agenda\nnext steps é"));
    const int nSegments = segments();
    saveThroughDock("Save and Continue", QStringLiteral("desk"), 1);
    const QImage cShot(shareFile(QStringLiteral("desk.png")));
    QCOMPARE(cShot.size(), QSize(1920, 1080));
    QVERIFY(colourAlong(cShot, 650, 410, 990, Qt::red));
    // (150, 250) lies on a green square. Finding it in the file shows that the desktop under the
    // overlay was saved, not just the overlay's own drawing.
    QVERIFY(pixelIs(cShot, QPoint(150, 250), QColor(0, 160, 0), 20));
    QVERIFY(PatternWindow::patternAt(QPoint(150, 250)));
    const QPoint cDock = mpOverlay->mpBoardView->mapToGlobal(mpOverlay->mpDockBar->geometry().center());
    QVERIFY(pixelIs(cShot, cDock, Qt::white, 20));
    // This point is on a white square (18 + 5 = 23, 23 % 7 = 2), so white means that the notes
    // panel is not in the picture.
    QVERIFY(pixelIs(cShot, QPoint(1800, 540), Qt::white, 20));
    QCOMPARE(QString::fromUtf8(mpEnv->readFile(QStringLiteral("share/desk.txt"))),
             QStringLiteral("agenda\nnext steps é"));
    QCOMPARE(segments(), nSegments);
    // The segments are still there, yet the flag is set: it stands for nothing left to save, not
    // for an empty scene. The same holds for mbNotesCreated once the notes have been written.
    QVERIFY(mpOverlay->mbOverlayClear);
    QVERIFY(!mpOverlay->mbNotesCreated);
    QVERIFY(mpOverlay->mpDockBar->isEnabled());
    // The overlay says where the save went, and that notice is not part of
    // the next save's picture.
    QLabel *pNotice = savedNotice();
    QVERIFY(pNotice);
    QVERIFY2(pNotice->text().contains(shareFile(QStringLiteral("desk.png")))
                 && pNotice->text().contains(shareFile(QStringLiteral("desk.txt"))),
             qPrintable(pNotice->text()));
    // Remembered before the second save, as the label may be gone after it. Equal pixels at this
    // spot in both pictures then show that the notice was not saved along.
    const QPoint cNotice = pNotice->mapToGlobal(pNotice->rect().center());
    saveThroughDock("Save and Continue", QStringLiteral("desk2"), 1);
    const QImage cShot2(shareFile(QStringLiteral("desk2.png")));
    QCOMPARE(cShot2.pixelColor(cNotice), cShot.pixelColor(cNotice));
    QVERIFY(savedNotice());
    QTRY_VERIFY_WITH_TIMEOUT(!savedNotice(), 15000);
}

void TestWbAnnot::savePdf_data()
{
    QTest::addColumn<QString>("strNotes");
    QTest::addColumn<int>("nPages");
    QTest::newRow("no notes") << QString() << 1;
    QTest::newRow("notes") << QStringLiteral("first line\nsecond line") << 2;
}

// "Save and Clear" to a PDF: the desktop page, a notes page only with notes;
// the overlay and the notes are empty afterwards.
void TestWbAnnot::savePdf()
{
    QFETCH(QString, strNotes);
    QFETCH(int, nPages);
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(650, 400, 1000, 50)));
    QTRY_VERIFY(segments() > 2);
    if (!strNotes.isEmpty())
        openNotes(strNotes);
    // The page count in the name keeps the two rows apart, so the second does not find the first
    // one's file.
    const QString strName = QStringLiteral("desk%1").arg(nPages);
    saveThroughDock("Save and Clear", strName, 0);
    const QString strInfo = run(QStringLiteral("pdfinfo"), {shareFile(strName + QStringLiteral(".pdf"))});
    // The line break after the number keeps 1 from matching 10 and more.
    QVERIFY2(strInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(nPages))), qPrintable(strInfo));
    if (!strNotes.isEmpty())
        QVERIFY(run(QStringLiteral("pdftotext"), {shareFile(strName + QStringLiteral(".pdf")), QStringLiteral("-")})
                    .contains(QStringLiteral("second line")));
    QCOMPARE(segments(), 0);
    QVERIFY(mpOverlay->mbOverlayClear);
    // In the row without notes the editor may not have been made at all.
    if (mpOverlay->mpNotesEditor)
        QVERIFY(mpOverlay->mpNotesEditor->plainText().isEmpty());
}

// A blank name is refused; a write that fails says so, keeps the drawing
// unsaved, brings the dock back and stops a close that waited for it.
void TestWbAnnot::saveRefusedOrFailed()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(650, 400, 1000, 50)));
    QTRY_VERIFY(segments() > 2);
    {
        // The answerer has to exist before the call: the message box is modal, and the call would
        // not come back until someone had answered it.
        BoxAnswerer oOk;
        mpOverlay->SaveFileAfterCustomDialog(shareFile(QStringLiteral(" .pdf")));
        QCOMPARE(oOk.mlstTexts,
                 QStringList{QStringLiteral("You can not save file with spaces.\nYou should give appropriate file name.")});
    }
    QVERIFY(!QFile::exists(shareFile(QStringLiteral(" .pdf"))));
    // The folder "missing" does not exist in the share folder, so writing fails for the picture
    // and for the PDF alike.
    for (const char *pszName : {"missing/x.png", "missing/x.pdf"}) {
        BoxAnswerer oOk;
        // Set by hand to stand for a close that waits for its save. The failed write must clear it
        // again, otherwise the board would end with the drawing unsaved.
        mpOverlay->mbCloseAfterSave = true;
        mpOverlay->SaveFileAfterCustomDialog(shareFile(QLatin1String(pszName)));
        // The write comes after the delayed grab, so the box is not there yet when the call
        // returns.
        QTRY_COMPARE_WITH_TIMEOUT(oOk.mlstTexts.size(), 1, 10000);
        QVERIFY2(oOk.mlstTexts.first().contains(QStringLiteral("could not be saved")), qPrintable(oOk.mlstTexts.first()));
        QVERIFY(!mpOverlay->mbOverlayClear);
        QVERIFY(!mpOverlay->mbCloseAfterSave);
        QVERIFY(mpWindow->mpWhiteBoard);
        QVERIFY(mpOverlay->mpDockBar->isVisible());
        QVERIFY(mpOverlay->mcDockBtnSave->isEnabled());
    }
}

// Save in the close prompt: the save dialog, the file, then the whole board
// ends.
void TestWbAnnot::closeSaveEndsBoard()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(450, 400, 900, 50)));
    QTRY_VERIFY(segments() > 2);
    {
        // The answerer lives for the one prompt alone. Its block ends before the save dialog is
        // handled, so it cannot answer a box that comes later.
        BoxAnswerer oSave(QMessageBox::Save);
        dock("Close")->click();
        QCOMPARE(oSave.mlstTexts.size(), 1);
    }
    QTRY_VERIFY(mpOverlay->mpSaveDialog);
    SaveDialog *pDialog = mpOverlay->mpSaveDialog;
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    pDialog->mcLineEditFileName->setText(QStringLiteral("closing"));
    pDialog->mcCmbFileExtension->setCurrentIndex(1);
    pDialog->mcBtnSave->click();
    // The main window's pointer turning null marks the end of the board. From here on mpOverlay is
    // not touched, and the file is read only now, as it was written before the board went.
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpWhiteBoard, 10000);
    QVERIFY(QImage(shareFile(QStringLiteral("closing.png"))).size() == QSize(1920, 1080));
}

// ------------------------------------------------------------ close

void TestWbAnnot::closeAsksAndCancelKeeps()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(450, 400, 900, 50)));
    QTRY_VERIFY(segments() > 2);
    openNotes(QStringLiteral("kept"));
    const int nSegments = segments();
    {
        BoxAnswerer oCancel(QMessageBox::Cancel);
        dock("Close")->click();
        QCOMPARE(oCancel.mlstTexts, QStringList{QStringLiteral("The document has been modified.")});
        QCOMPARE(oCancel.mlstTitles, QStringList{QStringLiteral("ALERT")});
    }
    QVERIFY(mpWindow->mpWhiteBoard);
    QVERIFY(mpOverlay->mpBoardView->isVisible());
    QCOMPARE(segments(), nSegments);
    QCOMPARE(mpOverlay->mpNotesEditor->plainText(), QStringLiteral("kept"));
    // Cancel must not leave a close pending, or the next ordinary save would end the board.
    QVERIFY(!mpOverlay->mbCloseAfterSave);
    // Asked again on the next close: the drawing is still unsaved.
    BoxAnswerer oCancelAgain(QMessageBox::Cancel);
    dock("Close")->click();
    QCOMPARE(oCancelAgain.mlstTexts.size(), 1);
}

// Discard ends the whole board: the overlay and the board window close, the
// main window forgets the board and the keyboard goes with it.
void TestWbAnnot::closeDiscardEndsBoard()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(450, 400, 900, 50)));
    QTRY_VERIFY(segments() > 2);
    WBBoardView *pView = mpOverlay->mpBoardView;
    {
        BoxAnswerer oDiscard(QMessageBox::Discard);
        dock("Close")->click();
        QCOMPARE(oDiscard.mlstTexts.size(), 1);
    }
    QVERIFY(!mpWindow->mpWhiteBoard);
    QVERIFY(!pView->isVisible());
    QTRY_VERIFY(mpEnv->readFile(QStringLiteral("killall.rec")).contains("eekboard"));
}

void TestWbAnnot::participantClosesAtOnce()
{
    QVERIFY(openOverlay(false));
    dock("Pen")->click();
    QVERIFY(dragThrough(mpEnv, line(450, 400, 900, 50)));
    QTRY_VERIFY(segments() > 2);
    // The participant's "Create Notes" opens the overlay's notes.
    dock("Create Notes")->click();
    QVERIFY(mpOverlay->mpNotesEditor);
    QVERIFY(mpOverlay->mpNotesEditor->isVisible());
    WBBoardView *pView = mpOverlay->mpBoardView;
    // Set up to catch any question at all. The drawing is unsaved and the notes are open, yet on a
    // participant's client the board must end without a box; the empty list proves it. The close
    // goes through the main window, as this dock has no "Close".
    BoxAnswerer oAny;
    mpWindow->CloseWhiteBoard();
    QVERIFY(oAny.mlstTexts.isEmpty());
    QVERIFY(!mpWindow->mpWhiteBoard);
    QVERIFY(!pView->isVisible());
}

void TestWbAnnot::noticeKeptOutOfScreenPictures_data()
{
    QTest::addColumn<QString>("saved");   // where the save was made: "board" or "overlay"
    QTest::addColumn<QString>("capture"); // "area" or "desktop"
    QTest::newRow("board saved, board's Capture Area") << "board" << "area";
    QTest::newRow("overlay saved, overlay's Capture Area") << "overlay" << "area";
    QTest::newRow("overlay saved, overlay's Capture Desktop") << "overlay" << "desktop";
}

// The notice of a save is on the screen for seconds: a picture of the
// screen taken meanwhile (an area capture, a desktop capture) shows what
// lies beneath the notice, not the notice.
void TestWbAnnot::noticeKeptOutOfScreenPictures()
{
    QFETCH(QString, saved);
    QFETCH(QString, capture);
    QWidget *pOver = nullptr;
    if (saved == QLatin1String("board")) {
        // False opens the board window rather than the overlay. Its save goes through the board's
        // own dialog, and mpOverlay is set by hand because openOverlay() is not used here.
        mpWindow->OpenWhiteBoard(false);
        WhiteBoardController *pBoard = mpWindow->mpWhiteBoard;
        QVERIFY(pBoard);
        QVERIFY(QTest::qWaitForWindowExposed(pBoard->mpMainWidget, 20000));
        mpOverlay = pBoard->mpDesktopAnnotation;
        pBoard->SlotSaveNotes();
        QTRY_VERIFY(pBoard->mpSaveDialog);
        SaveDialog *pDialog = pBoard->mpSaveDialog;
        QVERIFY(QTest::qWaitForWindowExposed(pDialog));
        pDialog->mcLineEditFileName->setText(QStringLiteral("board-notice-") + capture);
        pDialog->mcCmbFileExtension->setCurrentIndex(1);
        pDialog->mcBtnSave->click();
        QTRY_VERIFY(!pBoard->mpSaveDialog);
        pOver = pBoard->mpMainWidget;
    } else {
        QVERIFY(openOverlay(true));
        saveThroughDock("Save and Continue", QStringLiteral("overlay-notice-") + capture, 1);
        pOver = mpOverlay->mpBoardView;
    }
    QLabel *pNotice = shownSaveNotice(pOver);
    QVERIFY(pNotice);
    // A corner of the notice's dark plate, clear of its text.
    const QPoint cPlate = pNotice->mapToGlobal(QPoint(8, 8));
    // Dark means that the brightest channel is below 110. White (255) and the pattern's green
    // (160) both lie above it, so the test works whichever square is under the plate.
    auto dark = [](const QColor &cSeen) { return qMax(cSeen.red(), qMax(cSeen.green(), cSeen.blue())) < 110; };
    QVERIFY2(waitForDesktop([&](const QImage &cShot) { return dark(cShot.pixelColor(cPlate)); }),
             "the notice did not show on the screen");
    QImage cPicture;
    if (capture == QLatin1String("area")) {
        // The capture window waits for a rectangle; Escape ends it.
        QTimer oEscape;
        // SlotCaptureArea() does not return while its window is open, so the key has to come from
        // a timer that is already running. The window is looked up at each tick, because it does
        // not exist before the capture starts.
        connect(&oEscape, &QTimer::timeout, this, [this, saved] {
            QWidget *pWindow = saved == QLatin1String("board")
                ? static_cast<QWidget *>(mpWindow->mpWhiteBoard->mpCaptureWindow)
                : static_cast<QWidget *>(mpOverlay->mpCaptureWindow);
            if (pWindow && pWindow->isVisible())
                QTest::keyClick(pWindow, Qt::Key_Escape);
        });
        oEscape.start(50);
        if (saved == QLatin1String("board")) {
            mpWindow->mpWhiteBoard->SlotCaptureArea();
            // The screen is grabbed before the rectangle is chosen, so the picture is there even
            // though Escape ended the capture.
            cPicture = mpWindow->mpWhiteBoard->mpixScreen.toImage();
        } else {
            mpOverlay->SlotCaptureArea();
            cPicture = mpOverlay->mpixScreen.toImage();
        }
    } else {
        mpOverlay->mbScreenCaptureMode = true;
        mpOverlay->SlotToCaptureDesktop();
        cPicture = QImage(mpOverlay->mstrCapturedImage);
    }
    QCOMPARE(cPicture.size(), QSize(1920, 1080));
    QVERIFY2(!dark(cPicture.pixelColor(cPlate)), qPrintable(cPicture.pixelColor(cPlate).name()));
    // The notice is not brought back once the picture has been taken.
    QVERIFY(!shownSaveNotice(pOver));
}

// Notes typed on the board are work the overlay's Close asks about as well:
// it offers to go back to the board rather than close it.
void TestWbAnnot::boardNotesAskedAtOverlayClose()
{
    mpWindow->OpenWhiteBoard(false);
    WhiteBoardController *pBoard = mpWindow->mpWhiteBoard;
    QVERIFY(pBoard);
    QVERIFY(QTest::qWaitForWindowExposed(pBoard->mpMainWidget, 20000));
    pBoard->SlotCreateNotes();
    QVERIFY(pBoard->mpNotesEditor);
    pBoard->mpNotesEditor->mpTextEdit->setPlainText(QStringLiteral("board minutes"));
    // Goes from the board to the overlay of the same board, so the notes typed before stay with
    // it. The overlay itself has no drawing, and the question that follows can come only from the
    // board's notes.
    pBoard->SlotShowDesktop();
    mpOverlay = pBoard->mpDesktopAnnotation;
    QVERIFY(QTest::qWaitForWindowExposed(mpOverlay->mpBoardView, 20000));
    {
        BoxAnswerer oYes(QMessageBox::Yes);
        dock("Close")->click();
        // Comparing the whole list also makes sure that this was the single box shown.
        QCOMPARE(oYes.mlstTexts,
                 QStringList{QStringLiteral("There is some pending drawing on white board.\nDo you want review and save ?")});
    }
    QVERIFY(mpWindow->mpWhiteBoard);
    QTRY_VERIFY(pBoard->mpMainWidget->isVisible());
    QCOMPARE(pBoard->mpNotesEditor->plainText(), QStringLiteral("board minutes"));
}

#else
// ------------------------------------------------------------ two screens

// Back to the whiteboard: the flag file is made again, the overlay and its
// pop-ups go, the board window and its bar come back.
void TestWbAnnot::switchToWhiteBoard()
{
    QVERIFY(QDir().mkpath(mpEnv->configDir()));
    // The configuration path is set before the overlay opens, since the flag file is looked for in
    // that folder.
    mpWindow->Master()->mpData->mstrConfigPath = mpEnv->configDir();
    const QString strFlag = mpEnv->configDir() + QStringLiteral("/whiteboardon.txt");
    QVERIFY(openOverlay(true));
    QVERIFY(!QFile::exists(strFlag));
    dock("Pen Options")->click();
    QVERIFY(mpOverlay->mpPenOptions->isVisible());
    dock("Switch To White Board")->click();
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/whiteboardon.txt")), QByteArray("1"));
    QVERIFY(!mpOverlay->mpBoardView->isVisible());
    QVERIFY(!mpOverlay->mpPenOptions->isVisible());
    WhiteBoardController *pBoard = mpWindow->mpWhiteBoard;
    QVERIFY(QTest::qWaitForWindowExposed(pBoard->mpMainWidget));
    QVERIFY(pBoard->mpToolBar->isVisible());
    // The board and the overlay each have their bar, and this flag tells which kind it is: the
    // board's must not be marked as an annotation dock.
    QVERIFY(!pBoard->mpToolBar->mbAnnotationDock);
    // And into the overlay again: its settings stay.
    pBoard->SlotShowDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(mpOverlay->mpBoardView));
    QVERIFY(!QFile::exists(strFlag));
}

// A capture on two screens spans the overlay over both.
void TestWbAnnot::captureBothScreens()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    // x from 2400 to 2800 lies wholly on the second screen, which starts at 1920, so the stroke is
    // in the picture only if both screens were taken.
    QVERIFY(dragThrough(mpEnv, line(500, 2400, 2800, 50)));
    QTRY_VERIFY(segments() > 2);
    mpOverlay->mbScreenCaptureMode = true;
    mpOverlay->ShotScreen(false);
    QTRY_VERIFY_WITH_TIMEOUT(!mpOverlay->mpDockBar->isHidden(), 10000);
    const QImage cShot(mpOverlay->mstrCapturedImage);
    QCOMPARE(cShot.size(), QSize(3839, 1078));
    // The grab starts at the overlay's (1, 1).
    QVERIFY(colourAlong(cShot, 499, 2400, 2790, Qt::red));
}

// A save spans the whole desktop of both screens.
void TestWbAnnot::saveBothScreens()
{
    QVERIFY(openOverlay(true));
    dock("Pen")->click();
    // Drawn from 1800 to 2200, across the border between the screens at 1920, so a picture that
    // stops at the first screen or has a gap would fail.
    QVERIFY(dragThrough(mpEnv, line(500, 1800, 2200, 50)));
    QTRY_VERIFY(segments() > 2);
    mpOverlay->SaveFileAfterCustomDialog(shareFile(QStringLiteral("wide.png")));
    QTRY_VERIFY_WITH_TIMEOUT(!mpOverlay->mpDockBar->isHidden(), 10000);
    const QImage cShot(shareFile(QStringLiteral("wide.png")));
    // A save has the full 3840x1080, unlike the capture's 3839x1078, so the stroke is found at its
    // own screen height of 500.
    QCOMPARE(cShot.size(), QSize(3840, 1080));
    QVERIFY(colourAlong(cShot, 500, 1810, 2190, Qt::red));
}
#endif

#ifdef WB_DUAL_HEAD
// The function is a macro argument: commas within its round brackets do no harm, but one standing
// free between its braces would split it into two arguments.
WHITEBOARD_TEST_MAIN(TestWbAnnot, [](TestEnv *pEnv, QString *pstrReason) {
    return startDualHeadOf(pEnv, QStringLiteral("1920x1080"), pstrReason);
})
#else
WHITEBOARD_TEST_MAIN(TestWbAnnot, [](TestEnv *pEnv, QString *pstrReason) {
    // The server's single screen is 1920x1080 with 24-bit colour, the size that the picture checks
    // and the fixed points above are written for.
    return startXvfbOf(pEnv, QStringLiteral("1920x1080x24"), pstrReason);
})
#endif

#include "tst_wbannot.moc"
