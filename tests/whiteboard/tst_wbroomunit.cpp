// The whiteboard from the room unit's own client on two screens (dual-head
// Xorg) with the real room display program: the whiteboard button opens it
// through the engine's launcher command, the flag file follows Show Desktop
// and Close, and the room display hears what to show; a board of two pages
// with notes is saved as PDF from the close prompt.
#include <QComboBox>
#include "TestEnv.h"
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CGatewayTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CWBMainWidget.h"
#include "NotesEditor.h"
#include "SaveDialog.h"
#include "WhiteBoardController.h"
#include "WhiteBoardTestSupport.h"
#include "WhiteBoardView.h"

class TestWbRoomUnit : public QObject
{
    Q_OBJECT
public:
    explicit TestWbRoomUnit(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openShowDesktopAndClose();
    void closePromptSavesPdf();
    void participantSavesThroughFileDialog();

private:
    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    QByteArray playerLog() const { return mpEnv->readFile(QStringLiteral("Tessalolog/PlayerLog.txt")); }
    QString flagFile() const { return mpEnv->configDir() + QStringLiteral("/whiteboardon.txt"); }
};

void TestWbRoomUnit::initTestCase()
{
    const QByteArray baNoX = qgetenv("TESSALO_TEST_NO_X");
    if (!baNoX.isEmpty() && (baNoX.contains("missing") || baNoX.contains("not installed")))
        QSKIP(baNoX.constData());
    if (!baNoX.isEmpty())
        QFAIL(baNoX.constData());
    QVERIFY2(mpEnv->servicesUp(), "the servers of scripts/services.sh are not running");
    QCOMPARE(Screens::count(), 2);
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    mpEnv->writeConfigFile(QStringLiteral("quick.txt"), QByteArray());
    // The room display program writes its trace log.
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    mpEnv->writeScript(QStringLiteral("bin/killall"), "exit 0\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    QVERIFY(mpEnv->startProgram(QStringLiteral("NUVPlayer")));
    QVERIFY(TestEnv::waitForPort(9984, 20000));
    CBuildTraits::install(new CGatewayTraits);
    mpWindow = new CMainWindow;
    mpWindow->show();
    QVERIFY(mpWindow->Master()->mbGateway);
    // The engine's link to the room display.
    mpWindow->Master()->ConnectToRegisterServer(QStringLiteral("127.0.0.1"));
}

void TestWbRoomUnit::cleanupTestCase()
{
    delete mpWindow;
    mpWindow = nullptr;
    QTest::qWait(20);
}

void TestWbRoomUnit::openShowDesktopAndClose()
{
    // The room unit's whiteboard button: the launcher command "whiteboard".
    QTRY_VERIFY(mpWindow->mcpushbtnDisplay->isEnabled());
    mpWindow->mcpushbtnDisplay->click();
    QTRY_VERIFY(mpWindow->mpWhiteBoard);
    WhiteBoardController *pBoard = mpWindow->mpWhiteBoard;
    QVERIFY(QTest::qWaitForWindowExposed(pBoard->mpMainWidget));
    QCOMPARE(pBoard->mpMainWidget->geometry(), QRect(1, 1, 1919, 1079));
    QTRY_COMPARE(mpEnv->readFile(QStringLiteral("config/whiteboardon.txt")), QByteArray("1"));
    QTRY_VERIFY(playerLog().contains("hide  msg comes"));
    QVERIFY(!playerLog().contains("showall msg comes"));

    // Opening again only raises the window.
    mpWindow->Master()->StartCommand(QStringLiteral("whiteboard"));
    QCOMPARE(mpWindow->mpWhiteBoard, pBoard);

    pBoard->mcBtnShowDesktop->click();
    QTRY_VERIFY(!QFile::exists(flagFile()));
    QVERIFY(!pBoard->mpMainWidget->isVisible());
    QCOMPARE(mpWindow->mpWhiteBoard, pBoard);
    mpWindow->Master()->StartCommand(QStringLiteral("whiteboard"));
    QTRY_VERIFY(pBoard->mpMainWidget->isVisible());
    QTRY_VERIFY(QFile::exists(flagFile()));

    // A stroke, then Close with Discard: the flag goes and the room display
    // is told to show its own screens again.
    QVERIFY(dragThrough(mpEnv, {QPoint(300, 500), QPoint(400, 500), QPoint(500, 500)}));
    QTRY_VERIFY(!pBoard->mbSaved);
    BoxAnswerer oAnswer(QStringLiteral("Discard"));
    oAnswer.onlyNext().pauseBeforePress(100);
    pBoard->mcBtnClose->click();
    QTRY_VERIFY(!mpWindow->mpWhiteBoard);
    QVERIFY(!QFile::exists(flagFile()));
    QTRY_VERIFY(playerLog().contains("showall msg comes"));
}

// The unit's client draws on two pages with notes, closes, answers Save and
// saves a PDF into its share folder: the board closes after the export, and
// the document holds both pages, each followed by its notes.
void TestWbRoomUnit::closePromptSavesPdf()
{
    const QString strShare = mpEnv->path(QStringLiteral("share/"));
    QVERIFY(QDir().mkpath(strShare));
    // What the login takes from ShareDirPath.txt.
    mpWindow->Master()->mpData->mstrSharePath = strShare;
    mpWindow->Master()->StartCommand(QStringLiteral("whiteboard"));
    QTRY_VERIFY(mpWindow->mpWhiteBoard);
    WhiteBoardController *pBoard = mpWindow->mpWhiteBoard;
    QVERIFY(QTest::qWaitForWindowExposed(pBoard->mpMainWidget));
    auto click = [this](QWidget *pWidget) {
        const QPoint cAt = pWidget->mapToGlobal(pWidget->rect().center());
        return xdotool(mpEnv, {QStringLiteral("mousemove"), QString::number(cAt.x()), QString::number(cAt.y()),
                               QStringLiteral("click"), QStringLiteral("1")});
    };
    for (int nPage = 1; nPage <= 2; ++nPage) {
        if (nPage == 2) {
            QVERIFY(click(pBoard->mcBtnNewPage));
            QTRY_COMPARE(pBoard->mnCurrentPage, 2);
        }
        QVERIFY(dragThrough(mpEnv, {QPoint(300, 400 + 50 * nPage), QPoint(400, 400), QPoint(500, 450)}));
        QTRY_VERIFY(!pBoard->mbSaved);
        QVERIFY(click(pBoard->mcBtnCreateNotes));
        QTRY_VERIFY(pBoard->mpNotesEditor);
        pBoard->mpNotesEditor->mpTextEdit->setPlainText(QStringLiteral("notes of page %1").arg(nPage));
    }
    BoxAnswerer oAnswer(QStringLiteral("Save"));
    oAnswer.onlyNext().pauseBeforePress(100);
    QVERIFY(click(pBoard->mcBtnClose));
    QTRY_VERIFY(pBoard->mpSaveDialog);
    SaveDialog *pDialog = pBoard->mpSaveDialog;
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QCOMPARE(pDialog->mstrSaveFolder, strShare);
    pDialog->mcLineEditFileName->setText(QStringLiteral("meeting"));
    QCOMPARE(pDialog->mcCmbFileExtension->currentText(), QStringLiteral("PDF File(*.pdf)"));
    QVERIFY(click(pDialog->mcBtnSave));
    QTRY_VERIFY(!mpWindow->mpWhiteBoard);
    QVERIFY(!QFile::exists(flagFile()));
    auto run = [](const QString &strProgram, const QStringList &lstArgs) {
        QProcess oRun;
        oRun.start(strProgram, lstArgs);
        TestEnv::waitEnded(oRun, 60000);
        return QString::fromUtf8(oRun.readAllStandardOutput());
    };
    const QString strPdf = strShare + QStringLiteral("meeting.pdf");
    const QString strInfo = run(QStringLiteral("pdfinfo"), {strPdf});
    QVERIFY2(strInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))), qPrintable(strInfo));
    const QString strText = run(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")});
    QVERIFY2(strText.contains(QRegularExpression(QStringLiteral("notes of page 1\\s+notes of page 2"))),
             qPrintable(strText));
}

// Off the room unit (engine without the gateway flag) Save asks for the
// path with the standard save-file dialog; the chosen path is exported.
void TestWbRoomUnit::participantSavesThroughFileDialog()
{
    mpWindow->Master()->StartCommand(QStringLiteral("whiteboard"));
    QTRY_VERIFY(mpWindow->mpWhiteBoard);
    WhiteBoardController *pBoard = mpWindow->mpWhiteBoard;
    QVERIFY(QTest::qWaitForWindowExposed(pBoard->mpMainWidget));
    QVERIFY(dragThrough(mpEnv, {QPoint(300, 500), QPoint(400, 520), QPoint(500, 500)}));
    QTRY_VERIFY(!pBoard->mbSaved);
    const QString strPath = mpEnv->path(QStringLiteral("participant.png"));
    const auto pAnswer = answerNextFileDialog(this, strPath);
    mpWindow->Master()->mbGateway = false;
    pBoard->SlotSaveNotes();
    mpWindow->Master()->mbGateway = true;
    QVERIFY2(pAnswer->mbAnswered && pAnswer->mstrProblem.isEmpty(), qPrintable(pAnswer->mstrProblem));
    QCOMPARE(pAnswer->mstrTitle + QLatin1Char('|') + pAnswer->mlstFilters.join(QStringLiteral(";;")),
             QStringLiteral("Save File|PDF File(*.pdf);;PNG File(*.png)"));
    QVERIFY(!pBoard->mpSaveDialog);
    QVERIFY(pBoard->mbSaved);
    QCOMPARE(QImage(strPath).size(), pBoard->mpView->size());
    // Saved: Close asks nothing.
    pBoard->mcBtnClose->click();
    QTRY_VERIFY(!mpWindow->mpWhiteBoard);
}

static QString startScreens(TestEnv *pEnv, QString *pstrReason)
{
    return startDualHeadOf(pEnv, QStringLiteral("1920x1080"), pstrReason);
}
WHITEBOARD_TEST_MAIN(TestWbRoomUnit, startScreens)
#include "tst_wbroomunit.moc"
