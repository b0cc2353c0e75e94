// The Configurations, Wallpaper and System Controls pages and the System
// Health window in the real settings window: flag files and folders read
// back, the USB waits with the control server's commands (a listener that
// checks the record bytes) and the outside programs as recording stand-ins.
#include <QtTest>

#include <QDir>
#include <QFrame>
#include <QImage>

#include "CMainWindow.h"
#include "CSCControl.h"
#include "CScreens.h"
#include "CVolumeSetting.h"
#include "BoxAnswerer.h"
#include "SettingsTestSupport.h"
#include "ShellTestMain.h"
#include "cConfiguration.h"
#include "cSysCtrl.h"
#include "cSysHealth.h"
#include "cWallpaper.h"

// Opens the complete settings window and works its pages, then checks the files, the commands
// received by a control listener, the recorded program calls and the message boxes. The listener
// and the box answerer are made once and shared by the tests, with their records cleared before
// each one, while every window belongs to a single test and is deleted after it. Files that a page
// reads at start must be written before open(). The USB waits are not sat out: their timer slot is
// called by hand, and 100 calls make up one wait.
class TestSettingsSystem : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsSystem(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void configurationFlags_data();
    void configurationFlags();
    void configurationStartState();
    void logFolderSwitch();
    void shareFolderLabel();

    void wallpaperImport();
    void wallpaperNoDrive();
    void wallpaperListParsing_data();
    void wallpaperListParsing();

    void desktopTools_data();
    void desktopTools();
    void volumeWindowOnce();
    void logCopy_data();
    void logCopy();
    void logCopyRefused();

    void healthColours();
    void kernelListeners_data();
    void kernelListeners();
    void healthOfRealServers();

private:
    // The default session is LXDE; tests that depend on the desktop pass another name.
    void open(const QString &strDesktop = QStringLiteral("LXDE"));
    // Runs a page's USB wait without real time passing. The timer is stopped before each step,
    // because a new wait may have started it again and its own ticks would upset the count. The
    // loop ends early once the page drops its wait frame. When the page begins a second wait
    // instead, the remaining steps go on into it, so 200 steps cover both waits.
    template <class Page> void tick(Page *pPage, int nTimes)
    {
        for (int n = 0; n < nTimes && pPage->mpWaitFrame; ++n) {
            pPage->mTimerMount.stop();
            pPage->SlotOnTimer();
        }
    }
    void writePicture(const QString &strPath, const QColor &cColour);

    TestEnv *mpEnv;
    // The listener and the answerer live from initTestCase() to cleanupTestCase(); the tests only
    // clear them.
    ControlListener *mpControl = nullptr;
    BoxAnswerer *mpBoxes = nullptr;
    // Null except while a test has a window open. A test that opens a second one has to delete the
    // first itself, since open() just overwrites the pointer.
    CMainWindow *mpWindow = nullptr;
};

void TestSettingsSystem::initTestCase()
{
    // The scratch folders and the recording programs have to be in place before any window is
    // opened, because the pages read and start them.
    prepareScratchUnit(mpEnv);
    installStandIns(mpEnv);
    mpControl = new ControlListener;
    // The port is fixed, so another process holding it makes the tests pointless. A failure in
    // initTestCase() makes QtTest skip all test functions.
    QVERIFY2(mpControl->isListening(), "port 9982 is taken");
    mpBoxes = new BoxAnswerer;
}

void TestSettingsSystem::init()
{
    // Counts such as "the second mount command" start from zero in each test only because the
    // records are emptied here.
    mpControl->clear();
    mpBoxes->clear();
    clearCalls(mpEnv);
    // A flag file that a test writes and that is not in this list would carry over and change the
    // start state of the next window.
    for (const char *pszFile : {"PIP.txt", "enabllog.txt", "Media.txt", "quick.txt", "energysaver.txt", "NOPIP.txt",
                                "PIPSetting.txt", "ShareDirPath.txt", "wall.txt", "Default.png", "ipadd.txt"})
        mpEnv->removeConfigFile(QLatin1String(pszFile));
    // The presence of this folder is what the pages take for a mounted drive, so each test begins
    // without one.
    QDir(usbFolder(mpEnv)).removeRecursively();
    // Two different log folders: the one under the user's home is made and removed by the logging
    // switch, the other is the source of the log copy.
    QDir(mpEnv->path(QStringLiteral("user/Tessalo/Tessalolog"))).removeRecursively();
    QDir(mpEnv->path(QStringLiteral("Tessalolog"))).removeRecursively();
}

void TestSettingsSystem::cleanup()
{
    // The window is deleted here and not at the end of a test, because a failed check returns
    // early and would leave it open for the next one.
    delete mpWindow;
    mpWindow = nullptr;
}

void TestSettingsSystem::cleanupTestCase()
{
    // Deleting a null pointer does nothing, so this also holds when initTestCase() stopped at the
    // port check and never made the answerer.
    delete mpBoxes;
    mpBoxes = nullptr;
    delete mpControl;
    mpControl = nullptr;
}

void TestSettingsSystem::open(const QString &strDesktop)
{
    // The session name has to be in the environment before the window exists, so that its pages
    // find it.
    qputenv("DESKTOP_SESSION", strDesktop.toLocal8Bit());
    mpWindow = openSettingsWindow();
    // The window announces itself with this command. Waiting for it means that the connection
    // works before a test looks for its own commands.
    QVERIFY(mpControl->waitFor(QStringLiteral("IpInfo")));
}

void TestSettingsSystem::writePicture(const QString &strPath, const QColor &cColour)
{
    // Creates the folder too. For a picture on the USB drive that is the very thing that makes the
    // drive appear.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    // A format without transparency, so that a pixel read back equals the plain colour it was
    // filled with.
    QImage oImage(40, 30, QImage::Format_RGB32);
    oImage.fill(cColour);
    QVERIFY(oImage.save(strPath, "PNG"));
}

// ---- Configurations ---------------------------------------------------------

void TestSettingsSystem::configurationFlags_data()
{
    // Each row pairs the object name of a check box with the flag file it controls; the test finds
    // the box by that name.
    QTest::addColumn<QString>("strBox");
    QTest::addColumn<QString>("strFile");
    QTest::newRow("quick client access") << "chkQuikClintAcess" << "quick.txt";
    QTest::newRow("energy saver") << "chkEnergySaverMode" << "energysaver.txt";
    QTest::newRow("system log") << "chkActvateSysLog" << "enabllog.txt";
    // Hidden boxes keep their wiring.
    QTest::newRow("picture in picture") << "chkActvatPIP" << "PIP.txt";
    QTest::newRow("no HDMI at start") << "chkNotStrtHDMIinput" << "NOPIP.txt";
}

void TestSettingsSystem::configurationFlags()
{
    QFETCH(QString, strBox);
    QFETCH(QString, strFile);
    open();
    QTest::mouseClick(mpWindow->btnConfiguration, Qt::LeftButton);
    QCheckBox *pBox = mpWindow->mpConfiguration->findChild<QCheckBox *>(strBox);
    QVERIFY(pBox);
    // click() and not a mouse event, since some of these boxes are hidden: it works on a hidden
    // button as long as it is enabled. No flag file exists at the start, so the first click checks
    // the box.
    pBox->click();
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/") + strFile), QByteArray("1\n"));
    pBox->click();
    QVERIFY(!QFile::exists(mpEnv->configDir() + QLatin1Char('/') + strFile));
    // A file removed by another program: unchecking again changes nothing.
    pBox->click();
    // The box is checked at this point but its file is gone. The next click has to delete
    // something that is not there, and must do so without an error message.
    mpEnv->removeConfigFile(strFile);
    pBox->click();
    QVERIFY(!QFile::exists(mpEnv->configDir() + QLatin1Char('/') + strFile));
    QVERIFY(mpBoxes->mlstTexts.isEmpty());
}

void TestSettingsSystem::configurationStartState()
{
    // Only the presence of the file counts. The odd content is there to detect a write: if loading
    // the state ran the box's own handler, the file would hold "1\n" afterwards.
    mpEnv->writeConfigFile(QStringLiteral("quick.txt"), "kept");
    mpEnv->writeConfigFile(QStringLiteral("PIPSetting.txt"), "x");
    open();
    cConfiguration *pPage = mpWindow->mpConfiguration;
    QTest::mouseClick(mpWindow->btnConfiguration, Qt::LeftButton);
    // What the user sees: three boxes at their places.
    QCOMPARE(pPage->chkEnergySaverMode->geometry(), QRect(10, 30, 225, 17));
    QCOMPARE(pPage->chkActvateSysLog->geometry(), QRect(10, 80, 171, 17));
    QCOMPARE(pPage->chkQuikClintAcess->geometry(), QRect(250, 80, 211, 17));
    for (QWidget *pHidden : std::initializer_list<QWidget *>{pPage->groupBoxPath, pPage->btnResetPIP,
                                                             pPage->chkActvatPIP, pPage->chkMediaMod,
                                                             pPage->chkNotStrtHDMIinput})
        QVERIFY2(!pHidden->isVisible(), qPrintable(pHidden->objectName()));
    QVERIFY(!pPage->chkMediaMod->isEnabled()); // one screen
    // A flag present at start: checked, and the file is not rewritten.
    QVERIFY(pPage->chkQuikClintAcess->isChecked());
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/quick.txt")), QByteArray("kept"));
    // A flag made by another program shows at the next visit (and is
    // rewritten by the box's change).
    mpEnv->writeConfigFile(QStringLiteral("energysaver.txt"), "other");
    // The page looks at the flags again when it is entered, so the test has to leave it and come
    // back.
    QTest::mouseClick(mpWindow->btnLanSetting, Qt::LeftButton);
    QTest::mouseClick(mpWindow->btnConfiguration, Qt::LeftButton);
    QVERIFY(pPage->chkEnergySaverMode->isChecked());
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/energysaver.txt")), QByteArray("1\n"));
    // The reset button removes the picture-in-picture setting.
    pPage->btnResetPIP->click();
    QVERIFY(!QFile::exists(mpEnv->configDir() + QStringLiteral("/PIPSetting.txt")));
    // A second reset finds no file any more and has to pass quietly.
    pPage->btnResetPIP->click();
    QCOMPARE(pPage->mstrMsgPrefsUpdated, QStringLiteral("Prefrences updated successfully, please reboot the system."));
}

void TestSettingsSystem::logFolderSwitch()
{
    open();
    cConfiguration *pPage = mpWindow->mpConfiguration;
    // The folder that the switch creates when logging goes on and removes when it goes off,
    // provided that it is empty.
    const QString strLog = mpEnv->path(QStringLiteral("user/Tessalo/Tessalolog"));
    pPage->chkActvateSysLog->click();
    QVERIFY(QFileInfo(strLog).isDir());
    QVERIFY(QFile::exists(mpEnv->configDir() + QStringLiteral("/enabllog.txt")));
    // A folder with logs in it stays when logging goes off.
    QFile oLog(strLog + QStringLiteral("/a.txt"));
    QVERIFY(oLog.open(QIODevice::WriteOnly));
    oLog.close();
    // Off removes the flag in any case, while the folder stays because of the file in it.
    pPage->chkActvateSysLog->click();
    QVERIFY(!QFile::exists(mpEnv->configDir() + QStringLiteral("/enabllog.txt")));
    QVERIFY(QFileInfo(strLog).isDir());
    QFile::remove(strLog + QStringLiteral("/a.txt"));
    // On and off once more with the file gone: now the folder is empty, so the same step removes
    // it.
    pPage->chkActvateSysLog->click();
    pPage->chkActvateSysLog->click();
    QVERIFY(!QFileInfo(strLog).exists());
    // Without the home folder's "Tessalo" folder only the flag is written.
    QDir(mpEnv->path(QStringLiteral("user/Tessalo"))).removeRecursively();
    pPage->chkActvateSysLog->click();
    QVERIFY(QFile::exists(mpEnv->configDir() + QStringLiteral("/enabllog.txt")));
    QVERIFY(!QFileInfo(mpEnv->path(QStringLiteral("user/Tessalo"))).exists());
    // Put back by hand, because init() only removes the log folder below it and the other tests
    // expect the parent to exist.
    QDir().mkpath(mpEnv->path(QStringLiteral("user/Tessalo")));
}

void TestSettingsSystem::shareFolderLabel()
{
    open();
    // With no path file the label shows this fixed default.
    QCOMPARE(mpWindow->mpConfiguration->label->text(), QStringLiteral("C:/TessaloData"));
    // The label is filled when the window is made, so the new file only shows in a second window.
    // The first is deleted before open() replaces the pointer to it.
    delete mpWindow;
    mpWindow = nullptr;
    // Only the first line is used, and the umlaut checks that the bytes are read in the right
    // encoding.
    mpEnv->writeConfigFile(QStringLiteral("ShareDirPath.txt"), "/var/www/Daten\u00e4\nsecond");
    open();
    QCOMPARE(mpWindow->mpConfiguration->label->text(), QStringLiteral("/var/www/Daten\u00e4"));
}

// ---- Wallpaper ---------------------------------------------------------------

void TestSettingsSystem::wallpaperImport()
{
    // The wallpaper in use is previewed at start, so it has to exist before the window does. Red
    // makes the later change to blue visible.
    writePicture(mpEnv->configDir() + QStringLiteral("/Default.png"), Qt::red);
    open();
    cWallpaper *pPage = mpWindow->mpWallpaper;
    QTest::mouseClick(mpWindow->btnWallpapr, Qt::LeftButton);
    // The pointer is tested before the picture, since a label without a pixmap gives back null.
    QVERIFY(pPage->lblWallpaper->pixmap() && !pPage->lblWallpaper->pixmap()->isNull());
    QVERIFY(pPage->btnImportWallpapers->isVisible());
    QVERIFY(!pPage->cmbWallpaperList->isVisible());

    // No list yet: the connect prompt, then the mount command and its wait.
    mpBoxes->queue(QMessageBox::Ok);
    QTest::mouseClick(pPage->btnImportWallpapers, Qt::LeftButton);
    QTRY_COMPARE(mpBoxes->mlstTexts,
                 QStringList{QStringLiteral("Please connect the USB drive with wallpaper files and press OK.")});
    QVERIFY(mpControl->waitFor(QStringLiteral("MountWallUSB")));
    // Compares the bytes of the whole record, not just the command name.
    QCOMPARE(mpControl->recordsOf(QStringLiteral("MountWallUSB")).first(),
             ControlListener::record(QStringLiteral("MountWallUSB")));
    // The frame exists as soon as the wait begins but is only shown by the first timer step.
    QVERIFY(!pPage->mpWaitFrame->isVisible());
    tick(pPage, 1);
    QVERIFY(pPage->mpWaitFrame->isVisible());
    QCOMPARE(pPage->mpWaitFrame->geometry().size(), QSize(200, 100));
    // Together with the single step above these make 100, the length of one wait.
    tick(pPage, 99);
    // First check: no list, so a second mount and a second wait.
    QVERIFY(mpControl->waitFor(QStringLiteral("MountWallUSB"), 2));
    QVERIFY(pPage->mpWaitFrame);
    // The drive comes up during the second wait.
    writePicture(usbFolder(mpEnv) + QStringLiteral("/blue.png"), Qt::blue);
    // A file with the right ending but no picture data. It gets into the list by its name, and
    // only loading it shows that it is unusable.
    QFile oBad(usbFolder(mpEnv) + QStringLiteral("/notapicture.png"));
    QVERIFY(oBad.open(QIODevice::WriteOnly));
    oBad.write("text");
    oBad.close();
    // The page learns the names from this list and not from the folder itself, so both have to be
    // supplied before the second wait ends.
    mpEnv->writeConfigFile(QStringLiteral("wall.txt"), "blue.png\nnotapicture.png\n");
    tick(pPage, 100);
    QVERIFY(!pPage->mpWaitFrame);
    QVERIFY(pPage->cmbWallpaperList->isVisible());
    QVERIFY(pPage->btnSetWallpaper->isVisible());
    QVERIFY(!pPage->btnImportWallpapers->isVisible());
    // The unusable file is counted as well: the entries are not checked while the list is filled.
    QCOMPARE(pPage->cmbWallpaperList->count(), 2);
    // The first entry is previewed at once.
    QCOMPARE(pPage->lblWallpaper->pixmap()->toImage().pixelColor(5, 5), QColor(Qt::blue));

    // A file that is no picture: the message, the preview stays.
    mpBoxes->clear();
    pPage->cmbWallpaperList->setCurrentIndex(1);
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("File is not supported.")});
    QCOMPARE(pPage->lblWallpaper->pixmap()->toImage().pixelColor(5, 5), QColor(Qt::blue));
    mpBoxes->clear();
    // Setting the unusable file has to be refused with the same message, and before any program is
    // started. That is why the list of calls is still empty below.
    QTest::mouseClick(pPage->btnSetWallpaper, Qt::LeftButton);
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("File is not supported.")});
    QVERIFY(recordedCalls(mpEnv).isEmpty());

    // Upload: the copy program with exactly the two paths.
    mpBoxes->clear();
    pPage->cmbWallpaperList->setCurrentIndex(0);
    QTest::mouseClick(pPage->btnSetWallpaper, Qt::LeftButton);
    QTRY_COMPARE(mpBoxes->mlstTexts,
                 QStringList{QStringLiteral("Wallpaper is successfully uploaded. Please reboot the system.")});
    // The recorded line holds the program and its arguments, so an extra option or a wrong order
    // of the two paths would show.
    QCOMPARE(recordedCalls(mpEnv), QStringList{"scp " + usbFolder(mpEnv) + "/blue.png " + mpEnv->configDir() +
                                               "/Default.png"});
    // The file was red before, so a blue pixel proves that the copy took place and not just the
    // call.
    QCOMPARE(QImage(mpEnv->configDir() + QStringLiteral("/Default.png")).pixelColor(5, 5), QColor(Qt::blue));
    QVERIFY(!mpBoxes->mlstIconPixmaps.first().isNull());
    QCOMPARE(mpBoxes->mlstTitles.first(), QStringLiteral("Tessalo"));

    // A failing copy.
    mpBoxes->clear();
    // This marker file makes the copy program report a failure. The page has to judge by the
    // program's result, as the source picture is still good.
    mpEnv->writeConfigFile(QStringLiteral("../scp.fail"));
    QTest::mouseClick(pPage->btnSetWallpaper, Qt::LeftButton);
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("Wallpaper is not successfully uploaded.")});
    // Removed here because init() does not list it, and a later copy would fail as well.
    QFile::remove(mpEnv->path(QStringLiteral("scp.fail")));
}

void TestSettingsSystem::wallpaperNoDrive()
{
    open();
    cWallpaper *pPage = mpWindow->mpWallpaper;
    QTest::mouseClick(mpWindow->btnWallpapr, Qt::LeftButton);
    // "No" sends nothing.
    mpBoxes->queue(QMessageBox::No);
    pPage->btnImportWallpapers->click();
    QTRY_COMPARE(mpBoxes->count(), 1);
    // No frame means that no wait was started, so no mount command is due.
    QVERIFY(!pPage->mpWaitFrame);
    // Two imports in a row: each gets its retry before the message.
    for (int nImport = 1; nImport <= 2; ++nImport) {
        mpBoxes->clear();
        // Without this the second round would find the commands of the first and pass too early.
        mpControl->clear();
        mpBoxes->queue(QMessageBox::Ok);
        pPage->btnImportWallpapers->click();
        QVERIFY(mpControl->waitFor(QStringLiteral("MountWallUSB")));
        // The first wait ends without a list, which triggers the second command and a new frame;
        // the 100 steps further down end that one with the message.
        tick(pPage, 100);
        QVERIFY(mpControl->waitFor(QStringLiteral("MountWallUSB"), 2));
        QVERIFY(pPage->mpWaitFrame);
        tick(pPage, 100);
        // The last text is taken because the connect prompt comes first in the list.
        QTRY_COMPARE(mpBoxes->mlstTexts.last(),
                     QStringLiteral("Unable to mount the USB drive.Please check whether USB drive is connected "
                                    "properly or not."));
        QVERIFY(!pPage->mpWaitFrame);
        QVERIFY(pPage->btnImportWallpapers->isVisible());
    }
    // An empty list after both waits.
    mpBoxes->clear();
    // The list file exists but has no name in it. That is a different case from no list at all and
    // gets its own message.
    mpEnv->writeConfigFile(QStringLiteral("wall.txt"), "  \n");
    mpBoxes->queue(QMessageBox::Ok);
    pPage->btnImportWallpapers->click();
    QTRY_VERIFY(pPage->mpWaitFrame);
    // Enough for both waits; the loop stops by itself when the page is done.
    tick(pPage, 200);
    QTRY_COMPARE(mpBoxes->mlstTexts.last(),
                 QStringLiteral("Unable to find any supported wallpaper file. Please copy .png (lower case) file only "
                                "to upload. Please check USB Device Name does not have any space in it."));
}

void TestSettingsSystem::wallpaperListParsing_data()
{
    QTest::addColumn<QByteArray>("baList");
    QTest::addColumn<QStringList>("lstNames");
    // Names are cut at the lower case ending ".png" and not at line ends. "a.png\nb.png\n" gives
    // two names, but in "A.PNG\nc.png" the first ending does not match, so both lines become one
    // name. An ending with nothing before it is dropped.
    QTest::newRow("lines") << QByteArray("a.png\nb.png\n") << QStringList{"a.png", "b.png"};
    QTest::newRow("upper case ending") << QByteArray("A.PNG\nc.png") << QStringList{"A.PNG\nc.png"};
    QTest::newRow("only the ending") << QByteArray(".png") << QStringList{};
    // The length is given because the constructor would otherwise stop at the NUL: 5 characters,
    // the NUL and 5 more make 11. The page itself then has to stop there.
    QTest::newRow("cut at NUL") << QByteArray("a.png\0b.png", 11) << QStringList{"a.png"};
}

void TestSettingsSystem::wallpaperListParsing()
{
    QFETCH(QByteArray, baList);
    QFETCH(QStringList, lstNames);
    // With a list on disk from the start, the page asks whether to scan again instead of asking
    // for a drive.
    mpEnv->writeConfigFile(QStringLiteral("wall.txt"), baList);
    open();
    cWallpaper *pPage = mpWindow->mpWallpaper;
    QTest::mouseClick(mpWindow->btnWallpapr, Qt::LeftButton);
    // "Cancel" shows the loaded list without mounting.
    mpBoxes->queue(QMessageBox::Cancel);
    pPage->btnImportWallpapers->click();
    QTRY_VERIFY(pPage->btnSetWallpaper->isVisible());
    QStringList lstFound;
    for (int n = 0; n < pPage->cmbWallpaperList->count(); ++n)
        lstFound << pPage->cmbWallpaperList->itemText(n);
    QCOMPARE(lstFound, lstNames);
    // A command that should not be sent can only be missed after some time, so the listener gets
    // 100 ms to receive one before its records are checked.
    QTest::qWait(100);
    QVERIFY(mpControl->recordsOf(QStringLiteral("MountWallUSB")).isEmpty());
    QCOMPARE(mpBoxes->mlstTexts.first(),
             QStringLiteral("Press Yes to scan and reload USB device for Wallpaper.\nPress Cancel to see loaded files."));
}

// ---- System Controls -----------------------------------------------------------

void TestSettingsSystem::desktopTools_data()
{
    // The lists get shorter because a tool that a desktop does not have starts nothing. LXDE has
    // no control panel, and an unknown desktop has no task manager either but still uses the LXDE
    // display tool and the clock.
    QTest::addColumn<QString>("strDesktop");
    QTest::addColumn<QStringList>("lstCalls"); // Display, Clock, Task Manager, Control Panel
    QTest::newRow("GNOME") << "GNOME"
                           << QStringList{"gnome-control-center display", "sudo /usr/bin/system-config-date",
                                          "gnome-system-monitor", "gnome-control-center"};
    QTest::newRow("LXDE") << "LXDE" << QStringList{"lxrandr", "sudo /usr/bin/system-config-date", "lxtask"};
    QTest::newRow("other") << "KDE" << QStringList{"lxrandr", "sudo /usr/bin/system-config-date"};
}

void TestSettingsSystem::desktopTools()
{
    QFETCH(QString, strDesktop);
    QFETCH(QStringList, lstCalls);
    open(strDesktop);
    cSysCtrl *pPage = mpWindow->mpSysCtrl;
    QTest::mouseClick(mpWindow->btnSysControl, Qt::LeftButton);
    QVERIFY(!pPage->btnTaskMngr->isVisible());
    QVERIFY(!pPage->btnCtrlPanel->isVisible());
    QCOMPARE(pPage->btnLogFolder->geometry(), QRect(390, 10, 101, 73));
    QTest::mouseClick(pPage->btnDisplay, Qt::LeftButton);
    QTest::mouseClick(pPage->btnClock, Qt::LeftButton);
    // These two buttons are hidden and cannot be clicked by the user, so their slots are called
    // directly.
    pPage->slotTaskmnger();
    pPage->slotCPanel();
    // The calls are recorded in the order of the four steps, so the comparison also proves that a
    // missing tool leaves no entry.
    QCOMPARE(recordedCalls(mpEnv), lstCalls);
}

void TestSettingsSystem::volumeWindowOnce()
{
    // GNOME has a sound panel of its own, so the page starts that and makes no window.
    open(QStringLiteral("GNOME"));
    cSysCtrl *pPage = mpWindow->mpSysCtrl;
    QTest::mouseClick(mpWindow->btnSysControl, Qt::LeftButton);
    QTest::mouseClick(pPage->btnAudio, Qt::LeftButton);
    QCOMPARE(recordedCalls(mpEnv), QStringList{QStringLiteral("gnome-control-center sound")});
    QVERIFY(!pPage->mpVolumeSetting);
    // The session is read for each window, so the LXDE half needs a new one.
    delete mpWindow;
    mpWindow = nullptr;

    open(QStringLiteral("LXDE"));
    pPage = mpWindow->mpSysCtrl;
    QTest::mouseClick(mpWindow->btnSysControl, Qt::LeftButton);
    QTest::mouseClick(pPage->btnAudio, Qt::LeftButton);
    CVolumeSetting *pFirst = pPage->mpVolumeSetting;
    QVERIFY(pFirst && pFirst->isVisible());
    // A second click while the window is open must keep it and not make another.
    QTest::mouseClick(pPage->btnAudio, Qt::LeftButton);
    QCOMPARE(pPage->mpVolumeSetting, pFirst);
    pFirst->close();
    // Closing has to reset the page's pointer at once; otherwise the next click would take the
    // closed window for an open one.
    QVERIFY(!pPage->mpVolumeSetting);
    QTest::mouseClick(pPage->btnAudio, Qt::LeftButton);
    QVERIFY(pPage->mpVolumeSetting && pPage->mpVolumeSetting != pFirst);
    pPage->mpVolumeSetting->close();
}

void TestSettingsSystem::logCopy_data()
{
    // The first column decides in which of the two waits the drive appears, the second whether
    // there is anything to copy. A drive with an empty log folder ends in the failure message.
    QTest::addColumn<bool>("bDriveInFirstWait");
    QTest::addColumn<bool>("bLogFiles");
    QTest::addColumn<QString>("strMessage");
    QTest::newRow("drive at once") << true << true << QStringLiteral("Files successfully copied.");
    QTest::newRow("drive in the second wait") << false << true << QStringLiteral("Files successfully copied.");
    QTest::newRow("empty log folder") << true << false << QStringLiteral("Files not successfully copied.");
}

void TestSettingsSystem::logCopy()
{
    QFETCH(bool, bDriveInFirstWait);
    QFETCH(bool, bLogFiles);
    QFETCH(QString, strMessage);
    // Made in all rows, so that the third one tests an empty folder and not a missing one.
    QDir().mkpath(mpEnv->path(QStringLiteral("Tessalolog")));
    if (bLogFiles) {
        mpEnv->writeConfigFile(QStringLiteral("../Tessalolog/tessaloclient.txt"), "client\n");
        mpEnv->writeConfigFile(QStringLiteral("../Tessalolog/nuvapilog.txt"), "api\n");
    }
    // Written before open(), so that the logging box starts checked. With logging off the page
    // refuses the copy.
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"), "1\n");
    open();
    cSysCtrl *pPage = mpWindow->mpSysCtrl;
    QVERIFY(mpWindow->mpConfiguration->chkActvateSysLog->isChecked());
    mpBoxes->queue(QMessageBox::Ok);
    pPage->btnLogFolder->click();
    QVERIFY(mpControl->waitFor(QStringLiteral("MountUSB")));
    QCOMPARE(mpControl->recordsOf(QStringLiteral("MountUSB")).first(),
             ControlListener::record(QStringLiteral("MountUSB")));
    // Creating the folder plays the part of the mounted drive. It appears after the command and
    // before the wait runs out, as it would with a real one.
    if (bDriveInFirstWait)
        QDir().mkpath(usbFolder(mpEnv));
    tick(pPage, 100);
    // Here the first 100 steps ended without a drive, so the command has to be repeated and a new
    // wait begun before the folder is made.
    if (!bDriveInFirstWait) {
        QVERIFY(mpControl->waitFor(QStringLiteral("MountUSB"), 2));
        QVERIFY(pPage->mpWaitFrame);
        QDir().mkpath(usbFolder(mpEnv));
        tick(pPage, 100);
    }
    QTRY_COMPARE(mpBoxes->mlstTexts.last(), strMessage);
    QVERIFY(!pPage->mpWaitFrame);
    if (bLogFiles) {
        // The copies are looked for in the temporary folder on the way to the drive. Both files
        // must have arrived with their content.
        QCOMPARE(mpEnv->readFile(QStringLiteral("sys/tmp/tessalolic/tessaloclient.txt")), QByteArray("client\n"));
        QCOMPARE(mpEnv->readFile(QStringLiteral("sys/tmp/tessalolic/nuvapilog.txt")), QByteArray("api\n"));
    }
    QVERIFY(mpControl->recordsOf(QStringLiteral("UnmountUSB")).isEmpty());
}

void TestSettingsSystem::logCopyRefused()
{
    open();
    cSysCtrl *pPage = mpWindow->mpSysCtrl;
    // Logging off: the brand's text, nothing sent.
    pPage->btnLogFolder->click();
    QTRY_COMPARE(mpBoxes->mlstTexts,
                 QStringList{QStringLiteral("Log is not enabled, Please go to Configurations and enable it. Enable log "
                                            "in case you are facing any problem and want NUV support to help.")});
    // "No" to the drive prompt sends nothing either.
    mpWindow->mpConfiguration->chkActvateSysLog->setChecked(true);
    mpBoxes->clear();
    mpBoxes->queue(QMessageBox::No);
    pPage->btnLogFolder->click();
    QTRY_COMPARE(mpBoxes->mlstTexts,
                 QStringList{QStringLiteral("Please connect the USB drive to copy log files and press OK.")});
    // No drive after two waits, and a later copy behaves the same.
    for (int nRun = 0; nRun < 2; ++nRun) {
        mpBoxes->clear();
        mpControl->clear();
        mpBoxes->queue(QMessageBox::Ok);
        pPage->btnLogFolder->click();
        QVERIFY(mpControl->waitFor(QStringLiteral("MountUSB")));
        tick(pPage, 100);
        QVERIFY(mpControl->waitFor(QStringLiteral("MountUSB"), 2));
        tick(pPage, 100);
        QTRY_COMPARE(mpBoxes->mlstTexts.last(), QStringLiteral("USB Device not connected properly."));
        QVERIFY(!pPage->mpWaitFrame);
    }
    // Neither the refusals nor the failed waits may have started an outside program.
    QVERIFY(recordedCalls(mpEnv).isEmpty());
}

// ---- System Health ---------------------------------------------------------------

void TestSettingsSystem::healthColours()
{
    // These files are what the process, network and service programs print. All of them have to be
    // written before the health window opens, because it takes its snapshot of processes and ports
    // while it is made.
    mpEnv->writeConfigFile(QStringLiteral("../ps.out"),
                           "  PID TTY          TIME CMD\n    1 ?        00:00:01 init\n  120 ?        00:00:00 epmd\n"
                           "  130 ?        00:00:02 NUVPlayr\n  140 ?        00:00:00 vinagre\n");
    mpEnv->writeConfigFile(QStringLiteral("../netstat.out"),
                           "Active Internet connections (only servers)\n"
                           "Proto Recv-Q Send-Q Local Address           Foreign Address         State\n"
                           "tcp        0      0 0.0.0.0:3306            0.0.0.0:*               LISTEN\n"
                           "tcp        0      0 0.0.0.0:9984            0.0.0.0:*               LISTEN\n"
                           "tcp        0      0 127.0.0.1:5222          0.0.0.0:*               LISTEN\n"
                           "tcp        0      0 0.0.0.0:9990            0.0.0.0:*               LISTEN\n"
                           "tcp        0      0 0.0.0.0:9987            0.0.0.0:*               LISTEN\n"
                           "tcp        0      0 10.10.10.10:7777        0.0.0.0:*               LISTEN\n"
                           "tcp6       0      0 :::80                   :::*                    LISTEN\n"
                           "tcp6       0      0 :::9981                 :::*                    LISTEN\n");
    mpEnv->writeConfigFile(QStringLiteral("../service-mysqld.out"), "mysqld.service\n   Active: active (running)\n");
    mpEnv->writeConfigFile(QStringLiteral("../service-httpd.out"), "   Active: inactive (dead)\n");
    open();
    cSysCtrl *pPage = mpWindow->mpSysCtrl;
    // Making the window reads the ports and processes; the colours stay grey until the check
    // button is pressed.
    pPage->btnSysHealth->click();
    cSysHealth *pHealth = pPage->mpSysHealth;
    QVERIFY(pHealth && pHealth->isVisible());
    QCOMPARE(pHealth->windowTitle(), QStringLiteral("Tessalo"));
    const QRect rcDesktop = Screens::desktop();
    QCOMPARE(pHealth->pos(), QPoint(rcDesktop.width() / 3, rcDesktop.height() / 3));
    QVERIFY(!pHealth->lblShareCollab->isVisible());
    QVERIFY(!pHealth->frmShareCollab->isVisible());
    const QString strGrey = QStringLiteral("background-color: rgb(170,170,170);");
    QCOMPARE(pHealth->frmDBSrvr->styleSheet(), strGrey);
    // The local address column of the network listing is also stored in a file, one address per
    // line and without the header lines.
    QCOMPARE(mpEnv->readFile(QStringLiteral("tmp/Tessalo/ActiveTcpPorts.txt")).split('\n').first(), QByteArray("0.0.0.0:3306"));
    // A second click while it is visible makes no second window.
    pPage->btnSysHealth->click();
    QCOMPARE(pPage->mpSysHealth, pHealth);

    // The check combines the snapshots with a fresh service query. For the database, port 3306 is
    // listening and the service is running, hence green; the web server's port 80 listens too, but
    // its service is dead, hence red.
    pHealth->btnChkStatus->click();
    const QString strGreen = QStringLiteral("background-color: green");
    const QString strRed = QStringLiteral("background-color: red");
    QCOMPARE(pHealth->frmDBSrvr->styleSheet(), strGreen);
    QCOMPARE(pHealth->frmWebSrvr->styleSheet(), strRed);      // service not active
    QCOMPARE(pHealth->frmMediaplyr->styleSheet(), strRed);    // port, but another process name
    QCOMPARE(pHealth->frmChatSrvr->styleSheet(), strGreen);
    QCOMPARE(pHealth->frmPresentViwr->styleSheet(), strRed);  // 9990 without 9993
    QCOMPARE(pHealth->frmPViwrIPad->styleSheet(), strGreen);
    QCOMPARE(pHealth->frmFileSharSrvr->styleSheet(), strGreen); // no ipadd.txt: 10.10.10.10
    // The unit's address file names another address; the services are
    // asked again, the snapshots are not.
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "10.0.0.5");
    // The service output turns the database red although its port is still in the snapshot. The
    // emptied process list has no effect, so the chat server stays green.
    mpEnv->writeConfigFile(QStringLiteral("../service-mysqld.out"), "   Active: failed\n");
    mpEnv->writeConfigFile(QStringLiteral("../ps.out"), "  PID TTY TIME CMD\n");
    pHealth->btnChkStatus->click();
    QCOMPARE(pHealth->frmDBSrvr->styleSheet(), strRed);
    QCOMPARE(pHealth->frmChatSrvr->styleSheet(), strGreen);
    QCOMPARE(pHealth->frmFileSharSrvr->styleSheet(), strRed);
    // Hidden, a click makes a new window.
    pHealth->hide();
    pPage->btnSysHealth->click();
    // The old window is only hidden and still exists, so comparing the two pointers is meaningful.
    QVERIFY(pPage->mpSysHealth != pHealth);
    // The page's pointer now leads to the new window only, so both have to be deleted here.
    delete pPage->mpSysHealth;
    delete pHealth;
}

// Lines as this (little-endian) machine's kernel writes them.
void TestSettingsSystem::kernelListeners_data()
{
    const QByteArray baHead = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("IPv4 listeners") << baHead + "   0: 00000000:0CEA 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1\n"
                                                "   1: 0100007F:1466 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 2 1\n"
                                                "   2: 0A0A0A0A:1E61 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 3 1\n"
                                    << QStringList{"0.0.0.0:3306", "127.0.0.1:5222", "10.10.10.10:7777"};
    // The states 01 and 06 belong to an established connection and one in its closing wait. Their
    // ports are known from the row above, so only the state can keep them out.
    QTest::newRow("connections are no listeners")
        << baHead + "   0: 0100007F:1466 0100007F:D2F0 01 00000000:00000000 00:00000000 00000000     0        0 4 1\n"
                    "   1: 0100007F:0CEA 00000000:0000 06 00000000:00000000 00:00000000 00000000     0        0 5 1\n"
        << QStringList();
    // An IPv6 address is four words of 32 bits, each with its bytes reversed. The last word
    // 01000000 therefore ends in 1 and gives "::1", and port 2605 is 9733. FFFF0000 becomes
    // 0000FFFF, the prefix of an IPv4 address in IPv6 form.
    QTest::newRow("IPv6 listeners")
        << baHead + "   0: 00000000000000000000000000000000:0050 00000000000000000000000000000000:0000 0A 0:0 0:0 0 0 0 6 1\n"
                    "   1: 00000000000000000000000001000000:2605 00000000000000000000000000000000:0000 0A 0:0 0:0 0 0 0 7 1\n"
                    "   2: 0000000000000000FFFF00000100007F:2616 00000000000000000000000000000000:0000 0A 0:0 0:0 0 0 0 8 1\n"
        << QStringList{":::80", "::1:9733", "::ffff:127.0.0.1:9750"};
    // The good line stands last and has no line end, which shows that reading goes on after the
    // broken ones and does not need a final newline. 1F90 is 8080.
    QTest::newRow("broken lines are skipped") // no port, bad digit, short address, no state
        << baHead + "   0: 0100007F 00000000:0000 0A\n   1: 0100007G:0050 00000000:0000 0A\n   2: 01007F:0050 0:0 0A\n"
                    "   3: 0100007F:0050\n\n   4: 0100007F:1F90 00000000:0000 0A 0:0 0:0 0 0 0 9 1"
        << QStringList{"127.0.0.1:8080"};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void TestSettingsSystem::kernelListeners()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, addresses);
    // The function is static and works on the given text alone, so no window is opened for these
    // rows.
    QCOMPARE(cSysHealth::ListeningAddresses(table), addresses);
}

// No netstat named in unit.ini: the window reads the kernel's tables and
// finds the servers scripts/services.sh runs in this network namespace.
void TestSettingsSystem::healthOfRealServers()
{
    // Unlike the other tests this one needs running servers, so it stops at once with a hint when
    // they are down.
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    const QString strNetstat = mpEnv->iniValue(QStringLiteral("programs/netstat"));
    const QString strPs = mpEnv->iniValue(QStringLiteral("programs/ps"));
    // An empty program name is what sends the window to the kernel's tables. The old values were
    // saved above.
    mpEnv->setIniValue(QStringLiteral("programs/netstat"), QString());
    mpEnv->setIniValue(QStringLiteral("programs/ps"), QStringLiteral("/bin/ps"));
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    mpEnv->writeConfigFile(QStringLiteral("../service-mysqld.out"), "   Active: active (running)\n");
    // The program settings are needed during construction only. They are restored right after it
    // and before the first check, so that a failure cannot leave them changed for other tests.
    cSysHealth *pHealth = new cSysHealth(nullptr);
    mpEnv->setIniValue(QStringLiteral("programs/netstat"), strNetstat);
    mpEnv->setIniValue(QStringLiteral("programs/ps"), strPs);

    // The ports are taken from the unit's settings rather than written here, so the test also
    // works when the servers run on other ports.
    for (const QString &strKey : {QStringLiteral("database/port"), QStringLiteral("xmpp/port"), QStringLiteral("ldap/port")})
        QVERIFY2(pHealth->mlstTcpPorts.contains(mpEnv->iniValue(strKey).toInt()), qPrintable(strKey));
    const QList<QByteArray> lstFile = mpEnv->readFile(QStringLiteral("tmp/Tessalo/ActiveTcpPorts.txt")).split('\n');
    QVERIFY(lstFile.contains("127.0.0.1:5222"));
    QVERIFY(lstFile.contains("127.0.0.1:7777")); // the XMPP server's file proxy
    QVERIFY(pHealth->mlstProcesses.contains(QStringLiteral("epmd")));
    pHealth->show();
    pHealth->slotChkStatus();
    const QString strGreen = QStringLiteral("background-color: green");
    // The database colour is only compared when the unit uses port 3306, the one the other health
    // test pairs with green. On another port the comparison is left out.
    const bool bDbOnDefaultPort = mpEnv->iniValue(QStringLiteral("database/port")).toInt() == 3306;
    if (bDbOnDefaultPort)
        QCOMPARE(pHealth->frmDBSrvr->styleSheet(), strGreen);
    QCOMPARE(pHealth->frmChatSrvr->styleSheet(), strGreen);
    QCOMPARE(pHealth->frmFileSharSrvr->styleSheet(), strGreen); // 127.0.0.1:7777 from ipadd.txt
    delete pHealth;
}

SHELL_TEST_MAIN(TestSettingsSystem)
#include "tst_settingssystem.moc"
