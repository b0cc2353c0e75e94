// The media panel of the room unit's own client on an X server of the
// test's own, driving the real NUVPlayer (9984), which fetches the files
// from the real file relay Stream (9954) that the engine starts. What the
// display program does is read back from its replies to a second
// connection, its log and the panel's own status texts.
#include "MediaSupport.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QtTest>

using namespace MediaSupport;

namespace {

// Asks the display program for its play state on a connection of its own.
QByteArray playState()
{
    QTcpSocket oSocket;
    oSocket.connectToHost(QStringLiteral("127.0.0.1"), 9984);
    if (!oSocket.waitForConnected(3000))
        return "down";
    oSocket.write("getPlS");
    QByteArray baReply;
    QElapsedTimer oTimer;
    oTimer.start();
    while (!baReply.contains("getPlS|") && oTimer.elapsed() < 5000) {
        oSocket.waitForReadyRead(200);
        baReply += oSocket.readAll();
    }
    const int nAt = baReply.indexOf("getPlS|");
    return nAt < 0 ? QByteArray("none") : baReply.mid(nAt, 8);
}

TestEnv *s_pEnv = nullptr;

} // namespace

class TestMediaPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void playTwoFilesAndControl();
    void doubleClickPlaysTheRow();
    void fileGoneBeforePlay();
    void displayProgramDown();

private:
    QString media(const QString &strName) const { return s_pEnv->path(QStringLiteral("media/") + strName); }
    QByteArray playerLog() const { return s_pEnv->readFile(QStringLiteral("Tessalolog/PlayerLog.txt")); }
    void clickRow(int nRow);
    void stopAndWait();

    QProcess *mpPlayer = nullptr;
    CMainWindow *mpWindow = nullptr;
    CMultimediaWindow *mpPanel = nullptr;
};

void TestMediaPanel::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QDir().mkpath(s_pEnv->path(QStringLiteral("media")));
    QVERIFY(makeClip(media(QStringLiteral("clipA.mp4")), 12));
    QVERIFY(makeClip(media(QStringLiteral("clip B.mp4")), 12));
    QVERIFY(makeClip(media(QStringLiteral("gone.mp4")), 2));
    s_pEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    s_pEnv->writeScript(QStringLiteral("bin/killall"), "exit 0\n");
    s_pEnv->setIniValue(QStringLiteral("programs/killall"), s_pEnv->path(QStringLiteral("bin/killall")));
    s_pEnv->setIniValue(QStringLiteral("programs/Stream"), TestEnv::binDir() + QStringLiteral("/Stream"));
    s_pEnv->setIniValue(QStringLiteral("media/relay_folder"), s_pEnv->path(QStringLiteral("media")));
    mpPlayer = s_pEnv->startProgram(QStringLiteral("NUVPlayer"));
    QVERIFY(TestEnv::waitForPort(9984, 20000));

    installBuildTraits();
    mpWindow = new CMainWindow;
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    setLoggedIn(mpWindow);
    mpWindow->Master()->ConnectToRegisterServer(QStringLiteral("127.0.0.1"));
    // The relay the engine starts at login serves the media folder.
    mpWindow->Master()->StartStreamServer();
    QVERIFY2(TestEnv::waitForPort(9954, 10000), "Stream does not listen on 9954");
    mpWindow->animationFinished();
    mpPanel = openPanel(mpWindow);
    QVERIFY(mpPanel);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->height() == 600, 5000);
    QTRY_VERIFY(mpPanel->isVisible());
    mpPanel->MediaControl()->SetMediaData(
        {media(QStringLiteral("clipA.mp4")), media(QStringLiteral("clip B.mp4")), media(QStringLiteral("gone.mp4"))});
    QCOMPARE(tableNames(mpPanel), (QStringList{"clipA.mp4", "clip B.mp4", "gone.mp4"}));
}

void TestMediaPanel::cleanupTestCase()
{
    delete mpWindow;
}

void TestMediaPanel::init()
{
    closeAlerts();
}

// The display program's own account of a failed step (its output is
// mostly libvlc's).
void TestMediaPanel::cleanup()
{
    if (!QTest::currentTestFailed())
        return;
    qWarning("the end of the display program's log: %s", playerLog().right(4000).constData());
}

void TestMediaPanel::clickRow(int nRow)
{
    QTableWidget *pTable = mpPanel->mcTblWidgetMediaList;
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pTable->visualItemRect(pTable->item(nRow, 1)).center());
}

void TestMediaPanel::stopAndWait()
{
    mpPanel->mcPushBtnStop->click();
    QTRY_COMPARE_WITH_TIMEOUT(playState(), QByteArray("getPlS|0"), 15000);
    // The display program's stop report has reached the panel too (it
    // clears the name): one still on its way would be read by the next
    // test's first command and undo it.
    QTRY_COMPARE_WITH_TIMEOUT(mpPanel->mcLabelPlayingFileName->text(), QStringLiteral("Currently playing file:"),
                              15000);
}

void TestMediaPanel::playTwoFilesAndControl()
{
    clickRow(0);
    clickRow(1);
    QCOMPARE(mpPanel->PendingFiles().size(), 2);
    mpPanel->mcPushBtnPlay->click();
    QCOMPARE(CMedia::PlayState(), 1);
    // The display program fetched the first file from the relay and plays it.
    QTRY_COMPARE_WITH_TIMEOUT(mpPanel->mcLabelPlayingFileName->text(),
                              QStringLiteral("Currently playing file:clipA.mp4"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(mpPanel->mcHoriSliderSeekBar->value() > 0, 20000);
    QCOMPARE(playState(), QByteArray("getPlS|1"));
    QVERIFY(mpWindow->Master()->mpData->mbMediaPlaying);
    QTRY_COMPARE_WITH_TIMEOUT(playerLog().count("Coming to play file"), 2, 10000);
    QVERIFY(mpPanel->mWidgetButtons->isEnabled());

    // Pause: no more positions; resume: they come again.
    mpPanel->mcPushBtnPause->click();
    QCOMPARE(CMedia::PlayState(), 2);
    int nReports = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const int n = mpPanel->ProgressReports();
            QTest::qWait(1500);
            return (nReports = mpPanel->ProgressReports()) == n;
        }(),
        15000);
    mpPanel->mcPushBtnPlay->click();   // resumes from pause
    QCOMPARE(CMedia::PlayState(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(mpPanel->ProgressReports() > nReports + 1, 15000);

    // A seek to 60 %: the positions follow.
    mpPanel->MediaControl()->SliderValueChange(60);
    QTRY_VERIFY_WITH_TIMEOUT(mpPanel->mcHoriSliderSeekBar->value() >= 58, 15000);

    // Next item of the list: the display program names it.
    mpPanel->mcPushBtnNext->click();
    QTRY_COMPARE_WITH_TIMEOUT(mpPanel->mcLabelPlayingFileName->text(),
                              QStringLiteral("Currently playing file:clip B.mp4"), 20000);
    // A stop that the next item's start follows sets the state to 0 for up
    // to 2 s, until the new item's positions bring it back.
    QTRY_COMPARE_WITH_TIMEOUT(CMedia::PlayState(), 1, 10000);

    stopAndWait();
    QCOMPARE(CMedia::PlayState(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(mpPanel->mcLabelPlayingFileName->text(), QStringLiteral("Currently playing file:"),
                              10000);
    QVERIFY(mpPanel->mWidgetButtons->isEnabled());
    QVERIFY(!mpWindow->Master()->mpData->mbMediaPlaying);
}

void TestMediaPanel::doubleClickPlaysTheRow()
{
    QTableWidget *pTable = mpPanel->mcTblWidgetMediaList;
    QTest::mouseDClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                       pTable->visualItemRect(pTable->item(1, 1)).center());
    QTRY_COMPARE_WITH_TIMEOUT(mpPanel->mcLabelPlayingFileName->text(),
                              QStringLiteral("Currently playing file:clip B.mp4"), 20000);
    // Confirmed once the positions came: the selected row plays, checks are gone.
    QTRY_VERIFY_WITH_TIMEOUT(mpPanel->PendingFiles().isEmpty() && mpPanel->SelectionMode(), 10000);
    QCOMPARE(CMedia::PlayState(), 1);
    QCOMPARE(playState(), QByteArray("getPlS|1"));

    stopAndWait();
}

// A library file that is gone from the disk when it is played: the relay
// cannot serve it, the display program gives up and the panel is free again.
void TestMediaPanel::fileGoneBeforePlay()
{
    QVERIFY(QFile::remove(media(QStringLiteral("gone.mp4"))));
    mpPanel->FillMediaLibrary(mpPanel->MediaControl()->MediaLibrary());
    clickRow(2);
    QCOMPARE(mpPanel->PendingFiles(), QStringList{media(QStringLiteral("gone.mp4"))});
    mpPanel->mcPushBtnPlay->click();
    QCOMPARE(CMedia::PlayState(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(CMedia::PlayState(), 0, 40000);
    QTRY_COMPARE_WITH_TIMEOUT(playState(), QByteArray("getPlS|0"), 20000);
    QVERIFY(mpPanel->mWidgetButtons->isEnabled());
    clickRow(2);
    QVERIFY(mpPanel->PendingFiles().isEmpty());
}

// The display program goes away: commands are dropped, the panel goes on.
void TestMediaPanel::displayProgramDown()
{
    mpPlayer->terminate();
    QVERIFY(TestEnv::waitEnded(*mpPlayer, 60000));
    QCOMPARE(playState(), QByteArray("down"));
    clickRow(0);
    mpPanel->mcPushBtnPlay->click();
    QCOMPARE(CMedia::PlayState(), 1);
    mpPanel->mcPushBtnPause->click();
    QCOMPARE(CMedia::PlayState(), 2);
    mpPanel->mcPushBtnStop->click();
    QCOMPARE(CMedia::PlayState(), 0);
    QVERIFY(mpPanel->isVisible());
}

int main(int argc, char **argv)
{
    return runWithOwnXServer(argc, argv, [argc, argv](TestEnv *pEnv) {
        s_pEnv = pEnv;
        TestMediaPanel oTest;
        return QTest::qExec(&oTest, argc, argv);
    });
}

#include "tst_mediapanel.moc"
