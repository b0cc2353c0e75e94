// The participant's preferences panel and the values behind it: every change
// becomes a row of PrefrenceTable in the client's own NUVNew.db (read back
// with the sqlite3 program), refused changes write nothing and show their
// exact notice, and a new login starts from the defaults again. The panel is
// opened as the participant does: the feature panel's Settings button.
#include <QtTest>
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "CFeaturesWindow.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CPrefrences.h"
#include "CScreens.h"
#include "CSystemPreferences.h"
#include "ClientTestSupport.h"
#include "ShellTestMain.h"

class TestClientPrefs : public QObject
{
    Q_OBJECT
public:
    explicit TestClientPrefs(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settingsButtonOpensPanel();
    void onlyTouchScreenBoxIsShown();
    void mousePadTwiceLeavesOneRow();
    void autoHideOnThenOff();
    void refusedDelay_data();
    void refusedDelay();
    void acceptedDelay_data();
    void acceptedDelay();
    void leavingTheSecondsField_data();
    void leavingTheSecondsField();
    void mousePadLockedWhileCollaborating();
    void newLoginStartsFromDefaults();
    void generalPreferencesButtonKeepsPage();
    void autoHideSlidesWindowAside();

private:
    QString storePath() const;
    QStringList rows() const;
    void showAutoHideControls();
    void typeSeconds(const QString &strText);
    QToolButton *settingsButton() const;

    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    CSystemPreferences *mpPanel = nullptr;
};

static const char *const kRangeText = "Time should be in range 10 to 300 secs";

void TestClientPrefs::initTestCase()
{
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
}

// A fresh participant window after a login (the engine makes its
// preferences object there) whose room offers the Settings feature; the
// preferences panel is opened from the feature panel's Settings button.
void TestClientPrefs::init()
{
    QFile::remove(storePath());
    CNUVMaster::slstFeatures = QStringList{QStringLiteral("B23")};
    mpWindow = new CMainWindow;
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    mpWindow->Master()->loginSuccess(true);
    QVERIFY(mpWindow->Master()->mpPrefrences);
    // The window's animations take longer on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(windowAtRest(mpWindow, QSize(569, 86)), 15000);
    mpWindow->mcpushbtnFeature->click();
    QTRY_VERIFY_WITH_TIMEOUT(windowAtRest(mpWindow, QSize(569, 600)), 15000);
    QToolButton *pSettings = settingsButton();
    QVERIFY(pSettings);
    QTest::mouseClick(pSettings, Qt::LeftButton);
    mpPanel = qobject_cast<CSystemPreferences *>(mpWindow->SidePanel(QStringLiteral("Preference_Window")));
    QVERIFY(mpPanel);
    QTRY_VERIFY_WITH_TIMEOUT(mpPanel->isVisible() && windowAtRest(mpWindow, QSize(569, 600)), 15000);
    mpWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mpWindow));
}

QToolButton *TestClientPrefs::settingsButton() const
{
    CFeaturesWindow *pFeatures = qobject_cast<CFeaturesWindow *>(mpWindow->SidePanel(QStringLiteral("Feature_Window")));
    return pFeatures ? pFeatures->button(QStringLiteral("SETTING")) : nullptr;
}

void TestClientPrefs::cleanup()
{
    closeAllAlerts();
    delete mpWindow;   // the panel is a child of its white area
    mpWindow = nullptr;
    mpPanel = nullptr;
}

QString TestClientPrefs::storePath() const
{
    return mpEnv->path(QStringLiteral("user/Tessalo/NUVNew.db"));
}

// "PrefVar,PrefVal1,PrefVal2,PrefVal3,PrefVal4|PrefVal5|PrefVal6" per row,
// in insertion order, as the sqlite3 program reads the file.
QStringList TestClientPrefs::rows() const
{
    QProcess oSqlite;
    oSqlite.start(QStringLiteral("sqlite3"),
                  {QStringLiteral("-separator"), QStringLiteral(","), storePath(),
                   QStringLiteral("select PrefVar,PrefVal1,PrefVal2,PrefVal3,PrefVal4||'|'||PrefVal5||'|'||PrefVal6 "
                                  "from PrefrenceTable order by PrefNo")});
    if (!TestEnv::waitEnded(oSqlite, 60000) || oSqlite.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(oSqlite.readAllStandardError())};
    return QString::fromUtf8(oSqlite.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestClientPrefs::showAutoHideControls()
{
    mpPanel->mcChkBoxAutoMove->show();
    mpPanel->mLineEditTime->show();
    mpPanel->mlblSec->show();
}

// Typed key by key, as the user does: the validator and the length limit
// act on every key.
void TestClientPrefs::typeSeconds(const QString &strText)
{
    mpPanel->mLineEditTime->setFocus();
    QTRY_VERIFY(mpPanel->mLineEditTime->hasFocus());
    mpPanel->mLineEditTime->selectAll();
    QTest::keyClick(mpPanel->mLineEditTime, Qt::Key_Backspace);
    QTest::keyClicks(mpPanel->mLineEditTime, strText);
}

// The panel takes the white area below the top bar in place of the
// feature panel; the Settings button closes and reopens the same panel.
void TestClientPrefs::settingsButtonOpensPanel()
{
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Preference_Window"));
    QCOMPARE(mpPanel->parentWidget(), mpWindow->mcWidgetMainWhite);
    QCOMPARE(mpPanel->geometry(), QRect(0, 0, 544, 514));
    QCOMPARE(mpPanel->mapTo(mpWindow, QPoint(0, 0)), QPoint(22, 87));
    QVERIFY(!mpWindow->SidePanel(QStringLiteral("Feature_Window"))->isVisible());
    QCOMPARE(mpPanel->mcLblGenerlPrefTitle->text(), QStringLiteral("Client Preferences"));
    // The page stack sits 10 px into the panel.
    QCOMPARE(mpPanel->mcLblGenerlPrefTitle->mapTo(mpWindow, QPoint(0, 0)), QPoint(22 + 10 + 160, 87 + 10 + 10));
    QCOMPARE(mpPanel->mcChkBoxMousePad->mapTo(mpWindow, QPoint(0, 0)), QPoint(22 + 10, 87 + 10 + 50));

    // The touch-screen choice survives closing and reopening: it is the
    // same panel, not refreshed from the values.
    mpPanel->mcChkBoxMousePad->click();
    QCOMPARE(rows(), QStringList{QStringLiteral("0,2,0,0,||")});
    mpWindow->mcpushbtnFeature->click();
    QTRY_VERIFY(mpWindow->SidePanel(QStringLiteral("Feature_Window"))->isVisible() && mpWindow->height() == 600);
    QVERIFY(!mpPanel->isVisible());
    QTest::mouseClick(settingsButton(), Qt::LeftButton);
    QTRY_VERIFY(mpPanel->isVisible() && mpWindow->height() == 600);
    QCOMPARE(mpWindow->SidePanel(QStringLiteral("Preference_Window")), static_cast<QWidget *>(mpPanel));
    QVERIFY(mpPanel->mcChkBoxMousePad->isChecked());
}

void TestClientPrefs::onlyTouchScreenBoxIsShown()
{
    QVERIFY(mpPanel->mcChkBoxMousePad->isVisible());
    QCOMPARE(mpPanel->mcChkBoxMousePad->text(), QStringLiteral("Use touch screen for collaboration"));
    QVERIFY(mpPanel->mcLblGenerlPrefTitle->isVisible());
    for (QWidget *pHidden : QList<QWidget *>{mpPanel->mcChkBoxAutoMove, mpPanel->mLineEditTime, mpPanel->mlblSec,
                                             mpPanel->mcChkBoxPref1, mpPanel->mcChkBoxPref5, mpPanel->mcFrameAudioOptn,
                                             mpPanel->mcPushBtnClientPrefrnce, mpPanel->mcPushBtnPowerOffGateway,
                                             mpPanel->mcPushBtnLanguage, mpPanel->mcPushBtnChangePwd})
        QVERIFY2(!pHidden->isVisible(), qPrintable(pHidden->objectName()));
    // Brand styles replace the form's.
    QCOMPARE(mpPanel->mcChkBoxMousePad->styleSheet(), QStringLiteral("QCheckBox{color: rgb(62, 147, 206);}"));
    QCOMPARE(mpPanel->mcLblGenerlPrefTitle->styleSheet(),
             QStringLiteral("QLabel{color: rgb(62, 147, 206);font: 75 16pt Verdana;}"));
    QCOMPARE(mpPanel->mLineEditTime->text(), QStringLiteral("10"));
    QCOMPARE(mpPanel->mLineEditTime->maxLength(), 3);
    QVERIFY(rows().isEmpty());
}

void TestClientPrefs::mousePadTwiceLeavesOneRow()
{
    QCheckBox *pBox = mpPanel->mcChkBoxMousePad;
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, QPoint(8, pBox->height() / 2));
    QVERIFY(pBox->isChecked());
    QCOMPARE(rows(), QStringList{QStringLiteral("0,2,0,0,||")});
    QCOMPARE(mpWindow->Master()->mpPrefrences->GetMousePadVal(), 2);

    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, QPoint(8, pBox->height() / 2));
    QVERIFY(!pBox->isChecked());
    QCOMPARE(rows(), QStringList{QStringLiteral("0,0,0,0,||")});
    QCOMPARE(mpWindow->Master()->mpPrefrences->GetMousePadVal(), 0);
}

void TestClientPrefs::autoHideOnThenOff()
{
    showAutoHideControls();
    typeSeconds(QStringLiteral("45"));
    mpPanel->mcChkBoxAutoMove->click();
    CPrefrences *pPrefs = mpWindow->Master()->mpPrefrences;
    QCOMPARE(pPrefs->GetAutoHideVal(), 2);
    QCOMPARE(pPrefs->GetAutoHideTimeVal(), 45);
    // The click moved the focus off the field, which records once more with
    // the same values: still one row.
    QCOMPARE(rows(), QStringList{QStringLiteral("1,2,45,0,||")});

    mpPanel->mcChkBoxAutoMove->click();
    QCOMPARE(rows(), QStringList{QStringLiteral("1,0,45,0,||")});
    QCOMPARE(pPrefs->GetAutoHideVal(), 0);
    QVERIFY(openAlertTexts().isEmpty());

    // The mouse pad has a row of its own.
    mpPanel->mcChkBoxMousePad->click();
    QCOMPARE(rows(), (QStringList{QStringLiteral("1,0,45,0,||"), QStringLiteral("0,2,0,0,||")}));
}

void TestClientPrefs::refusedDelay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("under 10") << "5";
    QTest::newRow("9") << "9";
    QTest::newRow("letters are not taken") << "ab";
    // Qt 5's validator lets a third digit through as unfinished input, so
    // the field can hold 301; it is refused like any other value out of range.
    QTest::newRow("301") << "301";
}

void TestClientPrefs::refusedDelay()
{
    QFETCH(QString, typed);
    showAutoHideControls();
    typeSeconds(typed);
    closeAllAlerts();
    mpPanel->mcChkBoxAutoMove->click();
    // The click is undone, nothing is stored, and the notice says why.
    QVERIFY(!mpPanel->mcChkBoxAutoMove->isChecked());
    QCOMPARE(mpWindow->Master()->mpPrefrences->GetAutoHideVal(), 0);
    QCOMPARE(mpWindow->Master()->mpPrefrences->GetAutoHideTimeVal(), 10);
    QVERIFY(rows().isEmpty());
    QVERIFY(openAlertTexts().contains(QLatin1String(kRangeText)));
}

void TestClientPrefs::acceptedDelay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("seconds");
    QTest::newRow("lowest") << "10" << 10;
    QTest::newRow("highest") << "300" << 300;
    // The length limit refuses the fourth key.
    QTest::newRow("four keys") << "1205" << 120;
}

void TestClientPrefs::acceptedDelay()
{
    QFETCH(QString, typed);
    QFETCH(int, seconds);
    showAutoHideControls();
    typeSeconds(typed);
    QCOMPARE(mpPanel->mLineEditTime->text(), QString::number(seconds));
    closeAllAlerts();
    mpPanel->mcChkBoxAutoMove->click();
    QVERIFY(mpPanel->mcChkBoxAutoMove->isChecked());
    QCOMPARE(rows(), QStringList{QStringLiteral("1,2,%1,0,||").arg(seconds)});
    QCOMPARE(mpWindow->Master()->mpPrefrences->GetAutoHideTimeVal(), seconds);
    QVERIFY(!openAlertTexts().contains(QLatin1String(kRangeText)));
}

void TestClientPrefs::leavingTheSecondsField_data()
{
    QTest::addColumn<bool>("boxChecked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<bool>("refused");
    QTest::newRow("box off, 60") << false << "60" << QStringList{"1,0,60,0,||"} << false;
    QTest::newRow("box on, 250") << true << "250" << QStringList{"1,2,250,0,||"} << false;
    QTest::newRow("box off, 5") << false << "5" << QStringList() << true;
    QTest::newRow("box off, empty") << false << "" << QStringList() << true;
}

// Leaving the field applies it like a click on the box (Qt 5 has no
// lostFocus signal; the panel watches the focus-out event).
void TestClientPrefs::leavingTheSecondsField()
{
    QFETCH(bool, boxChecked);
    QFETCH(QString, typed);
    QFETCH(QStringList, expectedRows);
    QFETCH(bool, refused);
    showAutoHideControls();
    mpPanel->mcChkBoxAutoMove->setChecked(boxChecked);
    typeSeconds(typed);
    closeAllAlerts();
    mpWindow->mcpushbtnDisplay->setFocus();
    QTRY_VERIFY(!mpPanel->mLineEditTime->hasFocus());
    QCOMPARE(rows(), expectedRows);
    QCOMPARE(openAlertTexts().contains(QLatin1String(kRangeText)), refused);
    QCOMPARE(mpPanel->mcChkBoxAutoMove->isChecked(), boxChecked);
    if (!refused)
        QCOMPARE(mpWindow->Master()->mpPrefrences->GetAutoHideTimeVal(), typed.toInt());
    else
        QCOMPARE(mpWindow->Master()->mpPrefrences->GetAutoHideTimeVal(), 10);
}

void TestClientPrefs::mousePadLockedWhileCollaborating()
{
    mpWindow->Master()->mpData->mbCollaboration = true;
    mpPanel->mcChkBoxMousePad->click();
    QVERIFY(!mpPanel->mcChkBoxMousePad->isChecked());
    QCOMPARE(mpWindow->Master()->mpPrefrences->GetMousePadVal(), 0);
    QVERIFY(rows().isEmpty());
    QVERIFY(openAlertTexts().contains(QStringLiteral("Please stop collabration to modify this setting.")));

    mpWindow->Master()->mpData->mbCollaboration = false;
    closeAllAlerts();
    mpPanel->mcChkBoxMousePad->click();
    QCOMPARE(rows(), QStringList{QStringLiteral("0,2,0,0,||")});
}

void TestClientPrefs::newLoginStartsFromDefaults()
{
    showAutoHideControls();
    typeSeconds(QStringLiteral("45"));
    mpPanel->mcChkBoxAutoMove->click();
    mpPanel->mcChkBoxMousePad->click();
    CPrefrences *pPrefs = mpWindow->Master()->mpPrefrences;
    QCOMPARE(pPrefs->GetMousePadVal(), 2);
    QCOMPARE(pPrefs->GetAutoHideVal(), 2);

    mpWindow->Master()->loginSuccess(true);
    pPrefs = mpWindow->Master()->mpPrefrences;
    QVERIFY(pPrefs);
    QCOMPARE(pPrefs->GetMousePadVal(), 0);
    QCOMPARE(pPrefs->GetAutoHideVal(), 0);
    QCOMPARE(pPrefs->GetAutoHideTimeVal(), 10);
    // The rows stay as recorded.
    QCOMPARE(rows(), (QStringList{QStringLiteral("1,2,45,0,||"), QStringLiteral("0,2,0,0,||")}));
}

void TestClientPrefs::generalPreferencesButtonKeepsPage()
{
    mpPanel->mcPushBtnGeneralPref->click();
    QCOMPARE(mpPanel->mcStackedWidgetForInnerOptions->currentIndex(), 0);
    QCOMPARE(mpPanel->mcPushBtnGeneralPref->styleSheet(),
             QStringLiteral("background-color: rgb(40, 126, 210);color: white;border: none;"));
    QCOMPARE(mpPanel->mcPushBtnLanguage->styleSheet(),
             QStringLiteral("color: rgb(40, 126, 210);background-color: white;border: none;"));
    QCOMPARE(mpPanel->mcStackedWidgetOuterMain->currentIndex(), 0);
}

// With auto hide on, the engine slides the window into the 20 px strip at
// the right edge once the delay has passed (the pointer is elsewhere).
void TestClientPrefs::autoHideSlidesWindowAside()
{
    QCursor::setPos(QPoint(5, Screens::geometry(0).height() - 5));
    QTRY_VERIFY(!mpWindow->testAttribute(Qt::WA_UnderMouse));
    showAutoHideControls();
    typeSeconds(QStringLiteral("10"));
    QElapsedTimer oClock;
    oClock.start();
    mpPanel->mcChkBoxAutoMove->click();
    QCOMPARE(mpWindow->Master()->mpPrefrences->GetAutoHideVal(), 2);
    const int nY = mpWindow->y();
    QTRY_COMPARE_WITH_TIMEOUT(mpWindow->geometry(),
                              QRect(Screens::geometry(0).width() - 20, nY, 20, 86), 30000);
    QVERIFY2(oClock.elapsed() >= 10000, qPrintable(QString::number(oClock.elapsed())));   // not before the delay
}

SHELL_TEST_MAIN(TestClientPrefs)
#include "tst_clientprefs.moc"
