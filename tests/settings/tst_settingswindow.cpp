// The settings program's main window under an X server of its own, wired to
// a listener on the control server's port: what a successful login shows,
// page switching, the brand's look, the action buttons' outside programs
// (recording stand-ins) and window dragging.
#include <QtTest>

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "CLANSetting.h"
#include "CLanguageTrans.h"
#include "CMainWindow.h"
#include "CAuthentication.h"
#include "CRegionalLang.h"
#include "CRoomSettings.h"
#include "CStyleLoad.h"
#include "BoxAnswerer.h"
#include "SettingsTestSupport.h"
#include "ShellTestMain.h"
#include "cConfiguration.h"
#include "cSysCtrl.h"
#include "cWallpaper.h"
#include "cWifi.h"

class TestSettingsWindow : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsWindow(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void loginShowsLanPageAndAsksOnce();
    void pageButtons_data();
    void pageButtons();
    void languagePageTakesTheArea();
    void wifiButtonNeedsTheModule();
    void oroBrand();
    void actionButtonsRunTheirPrograms();
    void draggingMovesTheWindow();
    void desktopSession_data();
    void desktopSession();
    void scratchFolderNotOursIsNotWritten_data();
    void scratchFolderNotOursIsNotWritten();

private:
    QWidget *visiblePage() const;
    QStringList pressedButtons() const;

    TestEnv *mpEnv;
    ControlListener *mpControl = nullptr;
    BoxAnswerer *mpBoxes = nullptr;
    CMainWindow *mpWindow = nullptr;
};

void TestSettingsWindow::initTestCase()
{
    prepareScratchUnit(mpEnv);
    installStandIns(mpEnv);
    mpControl = new ControlListener;
    QVERIFY2(mpControl->isListening(), "port 9982 is taken");
    mpBoxes = new BoxAnswerer;
}

void TestSettingsWindow::init()
{
    mpControl->clear();
    mpBoxes->clear();
    clearCalls(mpEnv);
    mpEnv->removeConfigFile(QStringLiteral("wifi/1.txt"));
    QFile::remove(mpEnv->path(QStringLiteral("oro.txt")));
}

void TestSettingsWindow::cleanup()
{
    // The window owns the translation it installed: it goes with the window.
    const QPointer<QObject> pLanguage = mpWindow ? mpWindow->mpLanguageTrans : nullptr;
    delete mpWindow;
    mpWindow = nullptr;
    QVERIFY(!pLanguage);
}

void TestSettingsWindow::cleanupTestCase()
{
    delete mpBoxes;
    mpBoxes = nullptr;
    delete mpControl;
    mpControl = nullptr;
}

QWidget *TestSettingsWindow::visiblePage() const
{
    QWidget *pFound = nullptr;
    for (QWidget *pPage : mpWindow->widgetForm->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pPage->isVisible())
            continue;
        if (pFound)
            return nullptr; // two pages at once
        pFound = pPage;
    }
    return pFound;
}

QStringList TestSettingsWindow::pressedButtons() const
{
    const QString strPressed = mpWindow->mpStyleLoad->StyleForPrsdBtn();
    QStringList lst;
    for (QPushButton *pButton : mpWindow->widgetBase->findChildren<QPushButton *>()) {
        if (pButton->styleSheet() == strPressed)
            lst << pButton->objectName();
    }
    return lst;
}

void TestSettingsWindow::loginShowsLanPageAndAsksOnce()
{
    mpWindow = openSettingsWindow();
    QVERIFY(mpWindow->isVisible());
    QVERIFY(mpWindow->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!mpWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(mpWindow->size(), QSize(540, 510));
    QCOMPARE(mpWindow->widgetForm->geometry(), QRect(10, 65, 521, 301));
    QCOMPARE(mpWindow->lblTitle->geometry(), QRect(0, 0, 539, 81));
    QCOMPARE(mpWindow->lblVersion->text(), QStringLiteral("V-SET-1.6.0215.176"));
    QCOMPARE(mpWindow->lblSeting->text(), QStringLiteral("SETTINGS"));
    QCOMPARE(mpWindow->lblSeting->geometry(), QRect(220, 60, 90, 13));
    QCOMPARE(mpWindow->lblTitle->styleSheet(), mpWindow->mpStyleLoad->StyleSheetForTitle());

    // The LAN page is the one page shown, with its button pressed.
    QCOMPARE(visiblePage(), static_cast<QWidget *>(mpWindow->mpLANSetting));
    QCOMPARE(pressedButtons(), QStringList{QStringLiteral("btnLanSetting")});

    // Third Party Apps and the browser are not reachable; Authentication
    // takes the freed place; no Wi-Fi module, no Wi-Fi button.
    QVERIFY(!mpWindow->btnThirdParty->isVisible());
    QVERIFY(!mpWindow->btnBrowser->isVisible());
    QVERIFY(!mpWindow->btnWifi->isVisible());
    QCOMPARE(mpWindow->btnAuthentication->geometry(), QRect(122, 35, 150, 24));
    QCOMPARE(mpWindow->btnRoomSettings->geometry(), QRect(122, 10, 150, 25));
    QCOMPARE(mpWindow->btnReboot->geometry(), QRect(400, 385, 125, 25));
    QCOMPARE(mpWindow->btnClose->geometry(), QRect(523, 0, 16, 16));

    // The link logs in, then start-up asks for the network values once.
    QVERIFY(mpControl->waitFor(QStringLiteral("IpInfo")));
    QTest::qWait(300);
    QCOMPARE(mpControl->records().size(), 2);
    QCOMPARE(mpControl->records().at(0), ControlListener::record(QStringLiteral("Login")));
    QCOMPARE(mpControl->records().at(1), ControlListener::record(QStringLiteral("IpInfo")));
}

void TestSettingsWindow::pageButtons_data()
{
    QTest::addColumn<QStringList>("lstButtons");
    QTest::newRow("every page once") << QStringList{"btnRoomSettings", "btnConfiguration", "btnSysControl",
                                                    "btnWallpapr",     "btnAuthentication", "btnLanSetting"};
    QTest::newRow("back and forth") << QStringList{"btnSysControl", "btnConfiguration", "btnSysControl",
                                                   "btnSysControl", "btnWallpapr", "btnConfiguration"};
}

void TestSettingsWindow::pageButtons()
{
    QFETCH(QStringList, lstButtons);
    mpWindow = openSettingsWindow();
    const QMap<QString, QWidget *> mapPages{{"btnLanSetting", mpWindow->mpLANSetting},
                                            {"btnRoomSettings", mpWindow->mpRoomSettings},
                                            {"btnConfiguration", mpWindow->mpConfiguration},
                                            {"btnSysControl", mpWindow->mpSysCtrl},
                                            {"btnWallpapr", mpWindow->mpWallpaper},
                                            {"btnAuthentication",
                                             mpWindow->mpAuthentication}};
    for (const QString &strButton : lstButtons) {
        QPushButton *pButton = mpWindow->findChild<QPushButton *>(strButton);
        QVERIFY(pButton);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QVERIFY2(visiblePage() == mapPages.value(strButton), qPrintable(strButton));
        QCOMPARE(pressedButtons(), QStringList{strButton});
        // Every other page button keeps the brand's filled look.
        QCOMPARE(mpWindow->btnReboot->styleSheet(), mpWindow->mpStyleLoad->StyleSheetForMainWindow());
    }
    // Only the LAN button asks the control server again.
    QTest::qWait(200);
    QCOMPARE(mpControl->recordsOf(QStringLiteral("IpInfo")).size(), 1 + lstButtons.count("btnLanSetting"));
}

void TestSettingsWindow::languagePageTakesTheArea()
{
    mpWindow = openSettingsWindow();
    QTest::mouseClick(mpWindow->btnSysControl, Qt::LeftButton);
    QTest::mouseClick(mpWindow->mpSysCtrl->btnLang, Qt::LeftButton);
    QCOMPARE(visiblePage(), static_cast<QWidget *>(mpWindow->mpSysCtrl->mpRegionalLang));
    // A page button hides the language page again.
    QTest::mouseClick(mpWindow->btnConfiguration, Qt::LeftButton);
    QCOMPARE(visiblePage(), static_cast<QWidget *>(mpWindow->mpConfiguration));
}

void TestSettingsWindow::wifiButtonNeedsTheModule()
{
    mpEnv->writeConfigFile(QStringLiteral("wifi/1.txt"), "1\n");
    mpWindow = openSettingsWindow();
    QVERIFY(mpWindow->btnWifi->isVisible());
    QTest::mouseClick(mpWindow->btnWifi, Qt::LeftButton);
    QCOMPARE(visiblePage(), static_cast<QWidget *>(mpWindow->mpWifi));
    QCOMPARE(mpWindow->mpWifi->pos(), QPoint(40, 10));
    QCOMPARE(pressedButtons(), QStringList{QStringLiteral("btnWifi")});

    // The module's file vanishes while the program runs: a message, and the
    // page stays as it was.
    QTest::mouseClick(mpWindow->btnConfiguration, Qt::LeftButton);
    mpEnv->removeConfigFile(QStringLiteral("wifi/1.txt"));
    QTest::mouseClick(mpWindow->btnWifi, Qt::LeftButton);
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("Wifi module is not available.")});
    QCOMPARE(mpBoxes->mlstTitles.first(), QStringLiteral("Tessalo"));
    QVERIFY(mpBoxes->mlstFlags.first().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(visiblePage(), static_cast<QWidget *>(mpWindow->mpConfiguration));
    QCOMPARE(pressedButtons(), QStringList{QStringLiteral("btnConfiguration")});
}

void TestSettingsWindow::oroBrand()
{
    mpEnv->writeConfigFile(QStringLiteral("../oro.txt"), QByteArray());
    mpWindow = openSettingsWindow();
    QVERIFY(mpWindow->ChkOroFile());
    QCOMPARE(mpWindow->lblSeting->geometry(), QRect(335, 60, 90, 15));
    QVERIFY(mpWindow->mpStyleLoad->StyleSheetForMainWindow().contains(QLatin1String("rgb(64,64,65)")));
    mpWindow->slotWifi();
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("Wifi module is not available.")});
    QCOMPARE(mpBoxes->mlstTitles.first(), QStringLiteral("ORO"));
}

void TestSettingsWindow::actionButtonsRunTheirPrograms()
{
    mpWindow = openSettingsWindow();
    QTest::mouseClick(mpWindow->btnReboot, Qt::LeftButton);
    QTest::mouseClick(mpWindow->btnShutdown, Qt::LeftButton);
    QCOMPARE(recordedCalls(mpEnv), (QStringList{"shutdown -r now", "shutdown now"}));
    clearCalls(mpEnv);
    QTest::mouseClick(mpWindow->btnKBoard, Qt::LeftButton);
    QTRY_COMPARE(recordedCalls(mpEnv), QStringList{QStringLiteral("sh ") + mpEnv->home() + "/CheckKeyboard.sh"});
    clearCalls(mpEnv);
    // Leaving the program ends the on-screen keyboard.
    delete mpWindow;
    mpWindow = nullptr;
    QCOMPARE(recordedCalls(mpEnv), QStringList{QStringLiteral("killall -9 eekboard")});
}

// A press and a move with the left button held, as the X server delivers
// them to the widget under the pointer.
static void drag(QWidget *pWidget, const QPoint &ptFrom, const QPoint &ptTo)
{
    QMouseEvent oPress(QEvent::MouseButtonPress, ptFrom, pWidget->mapToGlobal(ptFrom), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &oPress);
    // The global position the pointer reaches, from where the press was.
    const QPoint ptGlobal = pWidget->mapToGlobal(ptFrom) + (ptTo - ptFrom);
    QMouseEvent oMove(QEvent::MouseMove, ptTo, ptGlobal, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &oMove);
    QMouseEvent oRelease(QEvent::MouseButtonRelease, ptTo, ptGlobal, Qt::LeftButton, Qt::NoButton,
                         Qt::NoModifier);
    QApplication::sendEvent(pWidget, &oRelease);
}

void TestSettingsWindow::draggingMovesTheWindow()
{
    mpWindow = openSettingsWindow();
    mpWindow->move(200, 150);
    QTRY_COMPARE(mpWindow->pos(), QPoint(200, 150));
    // Labels and the page area take no mouse presses: the window gets them
    // and follows the pointer's travel.
    drag(mpWindow->lblTitle, QPoint(100, 40), QPoint(130, 60));
    QTRY_COMPARE(mpWindow->pos(), QPoint(230, 170));
    drag(mpWindow->widgetBase, QPoint(300, 200), QPoint(290, 205));
    QTRY_COMPARE(mpWindow->pos(), QPoint(220, 175));
    // No limits: the window may go partly off the screen.
    drag(mpWindow->lblTitle, QPoint(300, 40), QPoint(50, 10));
    QTRY_COMPARE(mpWindow->pos(), QPoint(-30, 145));
}

void TestSettingsWindow::desktopSession_data()
{
    QTest::addColumn<QString>("strSession");
    QTest::newRow("GNOME") << QStringLiteral("GNOME");
    QTest::newRow("LXDE") << QStringLiteral("LXDE");
    QTest::newRow("empty") << QString();
}

void TestSettingsWindow::desktopSession()
{
    QFETCH(QString, strSession);
    qputenv("DESKTOP_SESSION", strSession.toLocal8Bit());
    mpWindow = openSettingsWindow();
    QCOMPARE(mpWindow->mstrDesktopEnv, strSession);
    QCOMPARE(mpEnv->readFile(QStringLiteral("tmp/Tessalo/DesktopEnvironment.txt")), strSession.toLocal8Bit() + "\n");
    qputenv("DESKTOP_SESSION", "LXDE");
}

// The scratch folder in the system temporary folder is used only when it is
// this user's own folder: a link planted there by someone else, or a folder
// others may write to, gets no file, and the session is still known.
void TestSettingsWindow::scratchFolderNotOursIsNotWritten_data()
{
    QTest::addColumn<bool>("bLink");
    QTest::newRow("a link to another folder") << true;
    QTest::newRow("a folder everyone may write to") << false;
}

void TestSettingsWindow::scratchFolderNotOursIsNotWritten()
{
    QFETCH(bool, bLink);
    const QString strScratch = mpEnv->path(QStringLiteral("tmp/Tessalo"));
    const QString strDecoy = mpEnv->path(QStringLiteral("decoy"));
    QDir(strScratch).removeRecursively();
    QFile::remove(strScratch);
    QVERIFY(QDir().mkpath(strDecoy));
    if (bLink) {
        QVERIFY(QFile::link(strDecoy, strScratch));
    } else {
        QVERIFY(QDir().mkpath(strScratch));
        QVERIFY(QFile::setPermissions(strScratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::WriteOther
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
    }
    qputenv("DESKTOP_SESSION", "GNOME");
    mpWindow = openSettingsWindow();
    QCOMPARE(mpWindow->mstrDesktopEnv, QStringLiteral("GNOME"));
    QVERIFY(!QFileInfo::exists(strDecoy + QStringLiteral("/DesktopEnvironment.txt")));
    QVERIFY(!QFileInfo::exists(strScratch + QStringLiteral("/DesktopEnvironment.txt")));
    qputenv("DESKTOP_SESSION", "LXDE");
    QFile::remove(strScratch);
    QDir(strScratch).removeRecursively();
}

SHELL_TEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
