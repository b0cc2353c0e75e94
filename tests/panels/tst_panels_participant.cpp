// The collaboration panels of a participant's client, logged in to the test
// XMPP server; the unit's admin account, a plain participant and a tablet
// are QXmpp peers in this process. Observed: the panels' widgets, what the
// peers receive and the client's trace log (files go through the main
// window's transfer seam, which records them there).
#include "CChat.h"
#include "CChatWindow.h"
#include "CFeaturesWindow.h"
#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVMaster.h"
#include "CParticipantWindow.h"
#include "CThirdPartyApp.h"
#include "CTpAppFeature.h"
#include "ClientTestSupport.h"
#include "PanelSupport.h"
#include "PanelsTestSupport.h"
#include "ShellTestMain.h"
#include "XmppPeer.h"
#include "TrackingSession.h"

#include <QDir>
#include <QGridLayout>
#include <QListWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using TrackingSession::Log;

namespace {

// "row,column:NAME" of every button of a feature panel, in grid order.
QStringList gridOf(CFeaturesWindow *pPanel)
{
    // Cells without a button produce no entry, so a gap only shows as a jump in the column number.
    // "B2#B1#B6" gives "0,0:CHAT" and "0,2:FILTRANS".
    QStringList lstCells;
    QGridLayout *pGrid = pPanel->mcGridLayoutFeatures;
    for (int i = 0; i < pGrid->count(); ++i) {
        int nRow = 0, nColumn = 0, nRows = 0, nColumns = 0;
        // getItemPosition() also reports row and column spans; they are fetched because the call
        // demands them and are left out of the result.
        pGrid->getItemPosition(i, &nRow, &nColumn, &nRows, &nColumns);
        QWidget *pWidget = pGrid->itemAt(i)->widget();
        // Each item of the grid has to be a widget, since the pointer from widget() is used
        // without a null check; a spacer or nested layout would break this helper.
        lstCells << QStringLiteral("%1,%2:%3").arg(nRow).arg(nColumn).arg(pWidget->accessibleName());
    }
    return lstCells;
}

// The position of a code decides its cell, four to a row: index i goes to row i / 4, column i % 4.
// B7 at index 0 becomes "0,0:MULTMEDIA" and B9 at index 5 becomes "1,1:REMOTEDESKTOP".
const char *const kParticipantList = "B7#B3#B17#B8#B5#B9#B2#B10#B6#B11#B13#B12";

} // namespace

// One main window, one login and three peers are shared by all the tests, which Qt Test runs in
// the order their slots are declared. Tests set fields of the client directly to reach a state and
// put them back themselves. A failing check returns from the test at once, so values can stay
// changed for the tests after it; look at the first failure first. Message counts at the peers
// also carry over from test to test.
class TstPanelsParticipant : public QObject
{
    Q_OBJECT
public:
    explicit TstPanelsParticipant(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void featureGrid_data();
    void featureGrid();
    void buttonStates_data();
    void buttonStates();
    void wordsForTheUnit();
    void collaborationToggle();
    void enableControl();
    void dropOnCloud_data();
    void dropOnCloud();
    void participantRows();
    void statusCellAsStaff();
    void refusedFiles_data();
    void refusedFiles();
    void dropOnRow();
    void chatRoundTrip();
    void launcherPanel();

private:
    CFeaturesWindow *featurePanel();
    CParticipantWindow *participantPanel();
    int rowOf(const QString &strJid);
    // Middle of a row in panel coordinates: the first row starts at y = 144 and each row is 50
    // high, so row 0 gives y = 169 and row 2 gives y = 269. dropOnRow() checks this against
    // dropRow(); a changed panel layout needs new numbers here.
    QPoint rowPoint(int nRow) const { return QPoint(100, 144 + 50 * nRow + 25); }

    // Not owned: cleanupTestCase() deletes the other pointers but leaves this one alone.
    TestEnv *mpEnv;
    // The pointers start as null because initTestCase() can stop at any of its checks;
    // cleanupTestCase() then still runs, and deleting a null pointer does nothing.
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    Log *mpLog = nullptr;
    XmppPeer *mpAdmin = nullptr;
    XmppPeer *mpPlain = nullptr;
    XmppPeer *mpTablet = nullptr;
};

// Builds the shared state in a fixed order: environment and traits first, then the window, the
// application list, the client's login, the peers and last the waits until the client has seen
// every peer. The tests rely on those waits and do not repeat them.
void TstPanelsParticipant::initTestCase()
{
    // A skip in initTestCase() skips all the tests of the class.
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    // HOME is redirected before the window is built, so that whatever is looked up under it lands
    // in the test's own directory.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    QDir().mkpath(mpEnv->path(QStringLiteral("app/config")));
    // The traits have to be in place before CMainWindow is constructed. The name given here turns
    // up again in the notices that wordsForTheUnit() expects.
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo"), mpEnv->path(QStringLiteral("app"))));
    CNUVMaster::slstFeatures = QString::fromLatin1(kParticipantList).split(QLatin1Char('#'));
    mpWindow = new CMainWindow;
    CNUVMaster::sbDisplayLog = true;
    mpMaster = mpWindow->Master();
    QVERIFY(!mpMaster->mbGateway);
    // Five applications, one repeated name, then the end of the list.
    QFile oApps(mpMaster->mpData->mstrConfigPath + QStringLiteral("/thirdpartyApps.txt"));
    // WriteOnly empties an existing file, so entries of an earlier run cannot mix with these.
    QVERIFY(oApps.open(QIODevice::WriteOnly));
    // Each line is "path|name". There are seven lines before the blank one, with "zeta" twice,
    // which makes six names; "Late" stands after the blank line and must not appear.
    // launcherPanel() depends on exactly these entries.
    oApps.write("/opt/apps/Note Pad.exe|Note Pad\n/opt/apps/my.tool.exe|my\n/opt/apps/calc.exe|Calculator\n"
                "/opt/apps/old.exe|zeta\n/opt/apps/zeta2.exe|zeta\n/opt/apps/alpha.exe|Alpha\n"
                "/opt/apps/beta.exe|Beta\n\n/opt/apps/late.exe|Late\n");
    // Closing flushes the text to disk; until then the client could read a partial or empty file.
    oApps.close();
    mpLog = new Log(mpMaster->mstrDataPath + QStringLiteral("/tessaloclient.txt"));

    const QString strUser = XmppPeer::uniqueName(QStringLiteral("pp"));
    // The account is registered with the password the client itself uses for participants, since
    // the login below is given none.
    QVERIFY(XmppPeer::registerAccount(strUser, CNUVMaster::ParticipantXmppPassword()));
    QVERIFY(TrackingSession::login(mpMaster, strUser, QStringLiteral("9")));
    // Set a second time so that the tests get the default list whatever the login left in this
    // static. A panel reads it while it is being constructed, so this has to come before the first
    // call of featurePanel().
    CNUVMaster::slstFeatures = QString::fromLatin1(kParticipantList).split(QLatin1Char('#'));

    const QString strPassword = QStringLiteral("peer-pw-%1").arg(QCoreApplication::applicationPid());
    // Registers an account and logs it in; null means that one of the two failed. The result is
    // checked after the calls because QVERIFY contains a plain return and cannot be used in a
    // lambda that returns a pointer. The peer has the test object as parent, so it is not lost
    // when the login fails.
    auto peer = [&](const QString &strPrefix, const QString &strResource) -> XmppPeer * {
        const QString strName = XmppPeer::uniqueName(strPrefix);
        if (!XmppPeer::registerAccount(strName, strPassword))
            return nullptr;
        XmppPeer *pPeer = new XmppPeer(this);
        return pPeer->login(strName, strPassword, QStringLiteral("NotPresenting|9"), strResource) ? pPeer : nullptr;
    };
    mpPlain = peer(QStringLiteral("plain"), QStringLiteral("laptop"));
    // The resource "Tablet" is what sets this peer apart: participantRows() and dropOnRow() expect
    // the client to refuse display control and files for it.
    mpTablet = peer(QStringLiteral("tab"), QStringLiteral("Tablet"));
    QVERIFY(mpPlain && mpTablet);
    mpAdmin = new XmppPeer(this);
    // The admin account is not registered here, as it must exist already with the password from
    // the ini file. The resource is unique, so a second session on the same account does not clash
    // with this one.
    QVERIFY(mpAdmin->login(mpMaster->mpData->GetAppAdminName(), mpEnv->iniValue(QStringLiteral("accounts/admin_password")),
                           QStringLiteral("NotPresenting|4"), XmppPeer::uniqueName(QStringLiteral("unit"))));
    // The client learns of the admin through the server, some time after the login. Many tests
    // count what this peer receives, so the client has to know its address first.
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->GetT7AdminJid(), mpAdmin->bareJid(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(mpPlain->bareJid())
                                 && mpMaster->mpData->mmapParticipants.contains(mpTablet->bareJid()),
                             10000);
    // Waited for separately, because a participant's entry being there does not yet prove that its
    // resource has been filled in.
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(mpTablet->bareJid()).mstrResource,
                              QStringLiteral("Tablet"), 10000);
    // The window must be on screen for chatRoundTrip(): isVisible() of a panel stays false as long
    // as its window is hidden.
    mpWindow->show();
}

void TstPanelsParticipant::cleanupTestCase()
{
    // The peers are also children of the test object; deleting them here takes them out of its
    // child list, so they are not deleted twice.
    delete mpAdmin;
    delete mpPlain;
    delete mpTablet;
    delete mpWindow;
    delete mpLog;
}

// Runs before every test and before every data row, so openAlertTexts() starts without the notices
// of the previous one.
void TstPanelsParticipant::init()
{
    closeAllAlerts();
    if (mpLog)
        mpLog->mark();
}

// Clicks the main window's button only while there is no such panel. Later calls return the same
// object, so button names and mButtonBusy carry over between tests. The result is null if the
// panel did not open or has another class.
CFeaturesWindow *TstPanelsParticipant::featurePanel()
{
    if (!mpWindow->SidePanel(QStringLiteral("Feature_Window")))
        mpWindow->mcpushbtnFeature->click();
    return qobject_cast<CFeaturesWindow *>(mpWindow->SidePanel(QStringLiteral("Feature_Window")));
}

// Works like featurePanel(), for the participant list.
CParticipantWindow *TstPanelsParticipant::participantPanel()
{
    if (!mpWindow->SidePanel(QStringLiteral("Participant_Window")))
        mpWindow->mcpushbtnParticipantlist->click();
    return qobject_cast<CParticipantWindow *>(mpWindow->SidePanel(QStringLiteral("Participant_Window")));
}

// Finds a row by the JID in column 9, which is hidden from the user, and returns -1 if there is
// none. The tests look the row up anew rather than keep it across waits, because the table can
// change when presence arrives.
int TstPanelsParticipant::rowOf(const QString &strJid)
{
    QTableWidget *pTable = participantPanel()->mcTblWidgetParticipantList;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
        if (pTable->item(nRow, 9) && pTable->item(nRow, 9)->text() == strJid)
            return nRow;
    return -1;
}

// ------------------------------------------------------------ feature panel

void TstPanelsParticipant::featureGrid_data()
{
    // strList is split at '#' into the static feature list, lstCells is the expected result of
    // gridOf(), and lstKeys are the names in the button map in sorted order.
    QTest::addColumn<QString>("strList");
    QTest::addColumn<QStringList>("lstCells");
    QTest::addColumn<QStringList>("lstKeys");
    QTest::newRow("participant default")
        << QString::fromLatin1(kParticipantList)
        << QStringList{"0,0:MULTMEDIA", "0,1:CLOUD", "0,2:MLYNC", "0,3:WHITEBOARD", "1,0:STARTCOLLAB",
                       "1,1:REMOTEDESKTOP", "1,2:CHAT", "1,3:DISPLAYCONTROL", "2,0:FILTRANS", "2,1:CARDSTART",
                       "2,2:PIPMODEON", "2,3:CARDSTART1"}
        << QStringList{"CARDSTART", "CARDSTART1", "CHAT", "CLOUD", "DISPLAYCONTROL", "FILTRANS", "MLYNC",
                       "MULTMEDIA", "PIPMODEON", "REMOTEDESKTOP", "STARTCOLLAB", "WHITEBOARD"};
    // B1 gets no button but still uses up index 1, so B6 at index 2 stays in column 2.
    QTest::newRow("gap keeps its cell") << "B2#B1#B6" << QStringList{"0,0:CHAT", "0,2:FILTRANS"}
                                        << QStringList{"CHAT", "FILTRANS"};
    // BL creates a button named BLANK, whereas B4 leaves its cell without any widget.
    QTest::newRow("blank") << "BL#B4#B2" << QStringList{"0,0:BLANK", "0,2:CHAT"} << QStringList{"BLANK", "CHAT"};
    // Splitting an empty string gives a list with one empty entry, not an empty list, so the panel
    // has to cope with a code that is empty.
    QTest::newRow("empty list") << "" << QStringList() << QStringList();
    // Six entries: B1 four times fills row 0 without buttons, B2 at index 4 goes to 1,0, and the
    // empty text after the last '#' is the sixth.
    QTest::newRow("trailing hash takes a cell") << "B1#B1#B1#B1#B2#" << QStringList{"1,0:CHAT"}
                                                << QStringList{"CHAT"};
    // Codes are compared exactly. "b2", " B6" and "B6 " match nothing but take indexes 0 to 2,
    // which leaves B2 at 0,3.
    QTest::newRow("case and blanks are no codes") << "b2# B6#B6 #B2" << QStringList{"0,3:CHAT"}
                                                  << QStringList{"CHAT"};
    // The button map is keyed by name, so the two CHAT buttons share one entry while both remain
    // in the grid.
    QTest::newRow("twice: two buttons, one key") << "B2#B2" << QStringList{"0,0:CHAT", "0,1:CHAT"}
                                                 << QStringList{"CHAT"};
}

void TstPanelsParticipant::featureGrid()
{
    QFETCH(QString, strList);
    QFETCH(QStringList, lstCells);
    QFETCH(QStringList, lstKeys);
    // The saved list is put back right after the panel is constructed and before the first check,
    // because a failing check returns and would leave the altered list to the following tests.
    const QStringList lstSaved = CNUVMaster::slstFeatures;
    CNUVMaster::slstFeatures = strList.split(QLatin1Char('#'));
    // A panel of its own on the stack; the one inside the main window is not touched.
    CFeaturesWindow oPanel(nullptr, mpWindow);
    CNUVMaster::slstFeatures = lstSaved;
    QCOMPARE(gridOf(&oPanel), lstCells);
    QCOMPARE(oPanel.mFeatureButtonMap.keys(), lstKeys);
    // button() returns null for a name the panel does not have, so rows without BLANK skip this
    // block, and rows without CHAT the next one.
    if (QToolButton *pBlank = oPanel.button(QStringLiteral("BLANK"))) {
        QVERIFY(!pBlank->isEnabled());
        QVERIFY(pBlank->text().isEmpty());
        QVERIFY(pBlank->icon().isNull());
    }
    if (QToolButton *pChat = oPanel.button(QStringLiteral("CHAT"))) {
        QCOMPARE(pChat->text(), QStringLiteral("Chat"));
        QCOMPARE(pChat->size(), QSize(110, 95));
        QCOMPARE(PanelSupport::buttonIcon(pChat), QStringLiteral(":/l/CHAT.png"));
    }
}

void TstPanelsParticipant::buttonStates_data()
{
    // nOs is passed to SetOsType() and nCards to mnUnitValue. bSecondHidden first brings the panel
    // to "110", so that a row can tell "shown again" from "never hidden".
    QTest::addColumn<bool>("bSecondHidden");   // an earlier state hid "CARDSTART1"
    QTest::addColumn<int>("nOs");
    QTest::addColumn<int>("nCards");
    QTest::addColumn<QString>("strShown");   // CARDSTART, PIPMODEON, CARDSTART1: 1 shown
    QTest::addColumn<QString>("strControlIcon");
    QTest::newRow("os0 no cards") << false << 0 << -1 << "000" << ":/l/displaycontroldisable.png";
    QTest::newRow("os0 one card") << false << 0 << 1 << "110" << ":/l/displaycontroldisable.png";
    // Starts from "110", so the final "111" proves that the value 2 brings CARDSTART1 back.
    QTest::newRow("os0 two cards shows the second again") << true << 0 << 2 << "111"
                                                          << ":/l/displaycontroldisable.png";
    // A value of 5 must leave the earlier "110" in place.
    QTest::newRow("os0 other value changes nothing") << true << 0 << 5 << "110" << ":/l/displaycontroldisable.png";
    // With OS type 1 the value -1 hides only the first two buttons; with OS type 0 it hides all
    // three.
    QTest::newRow("os1 no cards keeps the second") << false << 1 << -1 << "001" << ":/l/displaycontroldisable.png";
    // Neither the value -1 nor the control flag has an effect for OS type 2: the buttons stay at
    // "110" and the icon stays displaycontrol.png, although mbControlled is set.
    QTest::newRow("os2 changes nothing") << true << 2 << -1 << "110" << ":/l/displaycontrol.png";
}

void TstPanelsParticipant::buttonStates()
{
    QFETCH(bool, bSecondHidden);
    QFETCH(int, nOs);
    QFETCH(int, nCards);
    QFETCH(QString, strShown);
    QFETCH(QString, strControlIcon);
    const QStringList lstSaved = CNUVMaster::slstFeatures;
    // Only the codes this test looks at: CARDSTART, PIPMODEON, CARDSTART1, DISPLAYCONTROL and
    // STARTCOLLAB, in that order.
    CNUVMaster::slstFeatures = QStringList{"B11", "B13", "B12", "B10", "B5"};
    CFeaturesWindow oPanel(nullptr, mpWindow);
    CNUVMaster::slstFeatures = lstSaved;
    // OS type 0 with the value 1 gives "110", the state in which CARDSTART1 is hidden.
    if (bSecondHidden) {
        mpMaster->mpData->SetOsType(0);
        mpMaster->mnUnitValue = 1;
        oPanel.SetFeatButtonState();
    }
    mpMaster->mpData->SetOsType(nOs);
    mpMaster->mnUnitValue = nCards;
    // Set in every row, so the icon expected for DISPLAYCONTROL is that of a controlled desktop
    // wherever SetFeatButtonState() updates it.
    mpMaster->mpData->mbControlled = true;
    oPanel.SetFeatButtonState();
    // The shared client is put back before the comparisons, since a failing one leaves the
    // function.
    mpMaster->mpData->mbControlled = false;
    mpMaster->mpData->SetOsType(0);
    mpMaster->mnUnitValue = 1;
    QString strGot;
    // The panel is never shown here, so isVisible() would be false for every button; isHidden()
    // tells the state of the button itself.
    for (const char *pszName : {"CARDSTART", "PIPMODEON", "CARDSTART1"})
        strGot += oPanel.button(QString::fromLatin1(pszName))->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
    QCOMPARE(strGot, strShown);
    QCOMPARE(PanelSupport::buttonIcon(oPanel.button(QStringLiteral("DISPLAYCONTROL"))), strControlIcon);
    QCOMPARE(oPanel.button(QStringLiteral("STARTCOLLAB"))->text(), QStringLiteral("Start Collaboration"));
}

// Clicks the buttons of the main window's panel and waits for the matching command at the admin
// peer. The counts add up over the run, which is why the second click on the whiteboard expects 2.
void TstPanelsParticipant::wordsForTheUnit()
{
    CFeaturesWindow *pPanel = featurePanel();
    QVERIFY(pPanel);
    pPanel->button(QStringLiteral("CARDSTART"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("CaptureCard")), 1, 10000);
    pPanel->button(QStringLiteral("CARDSTART1"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("CaptureCard1")), 1, 10000);

    // Whiteboard: the word, the notice, and collaboration starts once.
    QVERIFY(!mpMaster->mpData->mbCollaboration);
    pPanel->button(QStringLiteral("WHITEBOARD"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("OpenWb")), 1, 10000);
    QVERIFY(openAlertTexts().contains(QStringLiteral("Whiteboard activity has started on Tessalo")));
    QVERIFY(mpMaster->mpData->mbCollaboration);
    // Starting collaboration renames the STARTCOLLAB button, and button() looks up the current
    // name.
    QVERIFY(pPanel->button(QStringLiteral("STOPCOLLAB")));
    // A click during the busy period can be dropped, so the test waits for its end before the next
    // one.
    QTRY_VERIFY(!pPanel->mButtonBusy);
    pPanel->button(QStringLiteral("WHITEBOARD"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("OpenWb")), 2, 10000);
    QVERIFY(mpMaster->mpData->mbCollaboration);   // not toggled off
    pPanel->button(QStringLiteral("STOPCOLLAB"))->click();
    QVERIFY(!mpMaster->mpData->mbCollaboration);

    pPanel->button(QStringLiteral("MLYNC"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("Openlync")), 1, 10000);
    QVERIFY(openAlertTexts().contains(
        QStringLiteral("MS LYNC started on Tessalo .To control feature jump MOUSE on Main Display.")));
    QTRY_VERIFY(!pPanel->mButtonBusy);
    // MLYNC has started collaboration too, so the button is called STOPCOLLAB again. Left running,
    // it would keep collaborationToggle() from finding STARTCOLLAB.
    pPanel->button(QStringLiteral("STOPCOLLAB"))->click();

    // Picture in picture asks the display program first.
    mpWindow->mnPlsPurpose = 0;
    pPanel->button(QStringLiteral("PIPMODEON"))->click();
    // Compared without waiting: the click itself must set the purpose. It was set to 0 just
    // before, so the 2 cannot stem from an earlier action.
    QCOMPARE(mpWindow->mnPlsPurpose, 2);
    QVERIFY(pPanel->mButtonBusy);
    // Leaves the shared panel idle for the next test.
    QTRY_VERIFY(!pPanel->mButtonBusy);
}

// Start and stop are one button whose name, text and icon change. The pointer is therefore fetched
// once and kept, as a lookup of STARTCOLLAB fails while collaboration runs.
void TstPanelsParticipant::collaborationToggle()
{
    CFeaturesWindow *pPanel = featurePanel();
    QToolButton *pButton = pPanel->button(QStringLiteral("STARTCOLLAB"));
    QVERIFY(pButton);
    QTRY_VERIFY(!pPanel->mButtonBusy);
    pButton->click();
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STOPCOLLAB"));
    QCOMPARE(pButton->text(), QStringLiteral("Stop Collaboration"));
    QCOMPARE(PanelSupport::buttonIcon(pButton), QStringLiteral(":/l/stopcollaboration.png"));
    QVERIFY(mpLog->contains(QStringLiteral("FWSCCS-Start")));
    pButton->click();   // within the busy period: ignored
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STOPCOLLAB"));
    QTRY_VERIFY(!pPanel->mButtonBusy);
    pButton->click();   // stop sets no busy period: a start right after acts
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STARTCOLLAB"));
    // The old name must be gone and the new one must lead to the same object, not to a second
    // button.
    QVERIFY(pPanel->button(QStringLiteral("STARTCOLLAB")) == pButton && !pPanel->button(QStringLiteral("STOPCOLLAB")));
    pButton->click();
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STOPCOLLAB"));
    QTRY_VERIFY(!pPanel->mButtonBusy);
    pButton->click();
    QVERIFY(!mpMaster->mpData->mbCollaboration);

    // A controlled desktop refuses.
    mpMaster->mpData->mbControlled = true;
    pButton->click();
    // Reset straight after the click so that a failing check does not leave the desktop marked as
    // controlled.
    mpMaster->mpData->mbControlled = false;
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STARTCOLLAB"));
    QVERIFY(openAlertTexts().contains(QStringLiteral("Please stop control of your desktop to start collabration")));

    // Unit version 16 opens the mouse pad instead of toggling.
    mpMaster->mpData->SetT7Version(16);
    pButton->click();
    mpMaster->mpData->SetT7Version(15);
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STARTCOLLAB"));
    QVERIFY(!mpMaster->mpData->mbCollaboration);
}

// Goes through the conditions one by one: without presenting there is a notice, while presenting
// but paused there is another, and only a running presentation lets the click give control. A
// further click takes it back.
void TstPanelsParticipant::enableControl()
{
    CFeaturesWindow *pPanel = featurePanel();
    QToolButton *pButton = pPanel->button(QStringLiteral("DISPLAYCONTROL"));
    QVERIFY(pButton);
    QTRY_VERIFY(!pPanel->mButtonBusy);
    pButton->click();
    QVERIFY(openAlertTexts().contains(
        QStringLiteral("Present on Main Display first if you want your device to be controlled")));
    closeAllAlerts();
    // The flag is set by hand instead of starting a real presentation, and is cleared again at the
    // end.
    mpMaster->mbPresenting = true;
    // The client reads the paused state from the pause button's accessible name: "resume" means
    // that the display is paused at the moment.
    mpWindow->mbtnpause->setAccessibleName(QStringLiteral("resume"));
    pButton->click();
    QVERIFY(openAlertTexts().contains(QStringLiteral("Please resume your display to give control of your desktop.")));
    QVERIFY(!mpMaster->mpData->mbControlled);
    mpWindow->mbtnpause->setAccessibleName(QStringLiteral("pause"));
    pButton->click();
    QVERIFY(mpMaster->mpData->mbControlled);
    QCOMPARE(PanelSupport::buttonIcon(pButton), QStringLiteral(":/l/displaycontroldisable.png"));
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("GrantStart")), 1, 10000);
    QTRY_VERIFY(!pPanel->mButtonBusy);
    // Once control is given, the same button ends it, and the unit must hear GrantStop.
    pButton->click();
    QVERIFY(!mpMaster->mpData->mbControlled);
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("Command"), QStringLiteral("GrantStop")), 1, 10000);
    mpMaster->mbPresenting = false;
    QTRY_VERIFY(!pPanel->mButtonBusy);
}

void TstPanelsParticipant::dropOnCloud_data()
{
    QTest::addColumn<int>("nOs");
    QTest::addColumn<int>("nAnswer");
    // The word the unit receives together with the link; empty means that nothing may be sent.
    QTest::addColumn<QString>("strMode");
    QTest::addColumn<int>("nQuestions");
    QTest::newRow("yes to all") << 0 << int(QMessageBox::YesToAll) << "openAll" << 1;
    QTest::newRow("yes") << 0 << int(QMessageBox::Yes) << "openOnly" << 1;
    // The prepared answer is Cancel, yet openAll is expected: this can only succeed if no box is
    // asked.
    QTest::newRow("os type 1 asks nothing") << 1 << int(QMessageBox::Cancel) << "openAll" << 0;
    QTest::newRow("cancel sends nothing") << 0 << int(QMessageBox::Cancel) << "" << 1;
}

void TstPanelsParticipant::dropOnCloud()
{
    QFETCH(int, nOs);
    QFETCH(int, nAnswer);
    QFETCH(QString, strMode);
    QFETCH(int, nQuestions);
    CFeaturesWindow *pPanel = featurePanel();
    QToolButton *pCloud = pPanel->button(QStringLiteral("CLOUD"));
    // The link contains the name of the data row, so messages of different rows cannot be taken
    // for each other.
    const QString strLink = QStringLiteral("https://example.org/deck-%1").arg(QTest::currentDataTag());
    // Counted before the drop, so that only the increase matters. Without a mode, openAll is
    // counted, the word that must not arrive.
    const int nBefore = mpAdmin->received(strMode.isEmpty() ? QStringLiteral("openAll") : strMode, strLink);
    mpMaster->mpData->SetOsType(nOs);
    // Has to exist before the drop, as it answers the message box with the given button while the
    // box is open and keeps its text.
    BoxAnswerer oAnswer{QMessageBox::StandardButton(nAnswer)};
    // Beside the button first: nothing, not even the question.
    QVERIFY(dropOn(pPanel, QPoint(pCloud->x() + 300, 470), {QUrl::fromLocalFile(QStringLiteral("/tmp/x.pdf"))}));
    // Something that should not happen cannot be waited for, so a box gets 100 ms to appear.
    QTest::qWait(100);
    QCOMPARE(oAnswer.mlstTexts.size(), 0);
    // Two files and a link are dropped together, and the question must still come once for the
    // whole drop.
    QVERIFY(dropOn(pPanel, pCloud->mapTo(pPanel, pCloud->rect().center()),
                   {QUrl::fromLocalFile(QStringLiteral("/tmp/share/first deck.pdf")), QUrl(strLink),
                    QUrl::fromLocalFile(QStringLiteral("/tmp/share/second.txt"))}));
    mpMaster->mpData->SetOsType(0);
    QTRY_COMPARE(oAnswer.mlstTexts.size(), nQuestions);
    if (strMode.isEmpty()) {
        // To prove that nothing was sent, the admin first exchanges a message with the client, by
        // which time anything sent earlier should be in. The 300 ms after that allow for sending
        // that starts late.
        QVERIFY(mpAdmin->roundTrip(mpMaster->mpData->mstrOwnJid));
        QTest::qWait(300);
        QCOMPARE(mpAdmin->received(QStringLiteral("openAll"), strLink), nBefore);
        return;
    }
    // The files themselves go through the XMPP file transfer, whose offers,
    // descriptions and received bytes tests/transfer checks at the peer.
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(strMode, strLink), nBefore + 1, 10000);
}

// ------------------------------------------------------------ participant list

void TstPanelsParticipant::participantRows()
{
    CParticipantWindow *pPanel = participantPanel();
    QVERIFY(pPanel);
    QTableWidget *pTable = pPanel->mcTblWidgetParticipantList;
    const QStringList lstKeys = mpMaster->mpData->mmapParticipants.keys();
    // One row for each entry of the map, and below in the same order as its sorted keys.
    QCOMPARE(pTable->rowCount(), lstKeys.size());
    for (int nRow = 0; nRow < lstKeys.size(); ++nRow)
        QCOMPARE(pTable->item(nRow, 9)->text(), lstKeys.at(nRow));   // JID order
    QVERIFY(pTable->isColumnHidden(9) && pTable->isColumnHidden(7) && !pTable->isColumnHidden(3));
    QVERIFY(pPanel->mlblDisplayControl->isHidden());
    QCOMPARE(pPanel->mlblName->text(), mpMaster->mpData->mstrUserName);
    QCOMPARE(pPanel->mLabelVersion->text(), QStringLiteral("V-1.6.0215.332"));
    QVERIFY(pPanel->mbtnPair->isHidden());

    // A presenter: status icon, never a control icon on a participant's client.
    const int nPlain = rowOf(mpPlain->bareJid());
    QCOMPARE(pTable->item(nPlain, 7)->text(), QStringLiteral("participant"));
    QCOMPARE(PanelSupport::itemIcon(pTable->item(nPlain, 3)), QStringLiteral(":/l/displaySmallActive"));
    mpPlain->setStatus(QStringLiteral("Presenting|9"));
    // QTRY evaluates the whole expression at every attempt, including rowOf(), so a table that is
    // refilled in between does no harm.
    QTRY_COMPARE_WITH_TIMEOUT(PanelSupport::itemIcon(pTable->item(rowOf(mpPlain->bareJid()), 3)),
                              QStringLiteral(":/l/PRESENT-ON_small"), 10000);
    QVERIFY(PanelSupport::itemIcon(pTable->item(rowOf(mpPlain->bareJid()), 2)).isEmpty());
    mpPlain->setStatus(QStringLiteral("NotPresenting|9"));
    QTRY_COMPARE_WITH_TIMEOUT(PanelSupport::itemIcon(pTable->item(rowOf(mpPlain->bareJid()), 3)),
                              QStringLiteral(":/l/displaySmallActive"), 10000);

    // Status cell of a participant without staff login: nothing is sent.
    pTable->itemClicked(pTable->item(rowOf(mpPlain->bareJid()), 3));
    // Display control of a tablet: the notice.
    QTRY_VERIFY(!pPanel->mbBusy);
    // The signal is emitted directly, which reaches the panel's handler without computing mouse
    // positions. Column 2 is display control, column 3 status and column 4 chat.
    pTable->itemClicked(pTable->item(rowOf(mpTablet->bareJid()), 2));
    QVERIFY(openAlertTexts().contains(QStringLiteral("This feature is not supported by this user")));
    // Covers both clicks above: neither the status cell nor the tablet's control cell may have
    // produced a message.
    QVERIFY(mpAdmin->roundTrip(mpMaster->mpData->mstrOwnJid));
    QTest::qWait(300);
    // Counted without a JID, hence for everybody. statusCellAsStaff() builds on this zero when it
    // expects totals of 1 and 2.
    QCOMPARE(mpAdmin->received(QStringLiteral("GrantDisplay")), 0);

    // Highlight: the same row again, and a row without items, change nothing.
    pPanel->setMouseOver(0, 0, 0);
    QCOMPARE(pPanel->mnHoverRow, 0);
    // Row 99 does not exist, so the highlight has to stay on row 0.
    pPanel->setMouseOver(99, 0, 0);
    QCOMPARE(pPanel->mnHoverRow, 0);
    QCOMPARE(pTable->item(0, 1)->background().color(), QColor(242, 242, 242));
}

void TstPanelsParticipant::statusCellAsStaff()
{
    CParticipantWindow *pPanel = participantPanel();
    QTableWidget *pTable = pPanel->mcTblWidgetParticipantList;
    // Group and login type are set by hand to make the client act as staff; the last two lines of
    // the test return it to a plain participant.
    mpMaster->mpData->mstrGroupId = QStringLiteral("4");
    mpMaster->mnLoginType = 2;
    QTRY_VERIFY(!pPanel->mbBusy);
    pTable->itemClicked(pTable->item(rowOf(mpPlain->bareJid()), 3));
    pTable->itemClicked(pTable->item(rowOf(mpPlain->bareJid()), 3));   // within 250 ms: dropped
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("GrantDisplay"), mpPlain->bareJid()), 1, 10000);
    // The unit's admin row sends nothing.
    QTRY_VERIFY(!pPanel->mbBusy);
    pTable->itemClicked(pTable->item(rowOf(mpAdmin->bareJid()), 3));
    // Also a pace: the next click must come more than 250 ms after this one.
    QVERIFY(mpAdmin->roundTrip(mpMaster->mpData->mstrOwnJid));
    QTest::qWait(300);
    QTRY_VERIFY(!pPanel->mbBusy);
    pTable->itemClicked(pTable->item(rowOf(mpPlain->bareJid()), 3));
    QTRY_COMPARE_WITH_TIMEOUT(mpAdmin->received(QStringLiteral("GrantDisplay"), mpPlain->bareJid()), 2, 10000);
    // The total without a JID is also 2, which shows that the click on the admin's row and the
    // dropped second click sent nothing.
    QCOMPARE(mpAdmin->received(QStringLiteral("GrantDisplay")), 2);
    mpMaster->mpData->mstrGroupId = QStringLiteral("9");
    mpMaster->mnLoginType = 1;
}

void TstPanelsParticipant::refusedFiles_data()
{
    // The whole path is searched for ".exe" and ".bat" in any case, not just its ending.
    QTest::addColumn<QString>("strPath");
    QTest::addColumn<bool>("bRefused");
    QTest::newRow("exe") << "/tmp/setup.exe" << true;
    QTest::newRow("upper bat") << "/tmp/RUN.BAT" << true;
    // ".bat" occurs inside ".batch", which is enough to refuse the file.
    QTest::newRow("middle of the name") << "/tmp/report.batch.txt" << true;
    QTest::newRow("folder name") << "/tmp/tools.Exe/readme.txt" << true;
    // "exefiles" and "batman" contain the letters without a dot in front, so the file is accepted.
    QTest::newRow("letters without the dot") << "/tmp/exefiles/batman.txt" << false;
    QTest::newRow("plain") << "/tmp/slides.pdf" << false;
}

void TstPanelsParticipant::refusedFiles()
{
    QFETCH(QString, strPath);
    QFETCH(bool, bRefused);
    QCOMPARE(CParticipantWindow::isRefusedFile(strPath), bRefused);
}

void TstPanelsParticipant::dropOnRow()
{
    // The drop positions below are in panel coordinates, so the row found in the table is turned
    // into a point by rowPoint().
    CParticipantWindow *pPanel = participantPanel();
    const int nPlain = rowOf(mpPlain->bareJid());
    QVERIFY(nPlain >= 0);
    const QString strLink = QStringLiteral("https://example.org/for-plain");
    {
        // Answers a box if one comes, although a participant's row must not ask; the block ends
        // its life before the next part sets up its own.
        BoxAnswerer oAnswer(QMessageBox::Yes);
        // One refused file does not stop the rest of the drop: tool.EXE brings the notice, and the
        // link still reaches the peer as "Normal".
        QVERIFY(dropOn(pPanel, rowPoint(nPlain),
                       {QUrl::fromLocalFile(QStringLiteral("/tmp/drop/notes.txt")),
                        QUrl::fromLocalFile(QStringLiteral("/tmp/drop/tool.EXE")), QUrl(strLink)}));
        QCOMPARE(oAnswer.mlstTexts.size(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(mpPlain->received(QStringLiteral("Normal"), strLink), 1, 10000);
    QVERIFY(openAlertTexts().contains(
        QStringLiteral("File with .exe and .bat file extension are not allowed for file transfer")));
    // A drop leaves the new-file mark alone.
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(mpPlain->bareJid()).mnNewFile, 0);

    // The unit's admin row asks; Yes opens on the unit.
    closeAllAlerts();
    mpLog->mark();
    {
        BoxAnswerer oAnswer(QMessageBox::Yes);
        QVERIFY(dropOn(pPanel, rowPoint(rowOf(mpAdmin->bareJid())),
                       {QUrl::fromLocalFile(QStringLiteral("/tmp/drop/show.pdf"))}));
        // Unlike the participant's row, the admin's row asks, and it asks once.
        QCOMPARE(oAnswer.mlstTexts.size(), 1);
    }
    // The answer hands the file to the XMPP file transfer, which finds no
    // such file here and says so (its sending is tested in tests/transfer).
    QTRY_VERIFY(openAlertTexts().contains(QStringLiteral("Problem with File Access.")));
    closeAllAlerts();

    // A tablet is refused; below the last row is the last row; the table's top
    // strip and outside the table address nobody.
    mpLog->mark();
    QVERIFY(dropOn(pPanel, rowPoint(rowOf(mpTablet->bareJid())), {QUrl::fromLocalFile(QStringLiteral("/tmp/t.txt"))}));
    QVERIFY(openAlertTexts().contains(QStringLiteral("This feature is not supported by this user")));
    const int nLast = pPanel->mcTblWidgetParticipantList->rowCount() - 1;
    // y = 500 lies below the rows in this test and is taken as the last one.
    QCOMPARE(pPanel->dropRow(QPoint(100, 500)), nLast);
    // y = 146 is just 2 pixels below the table's top at 144 and still counts as its top strip; y =
    // 60 is above the table altogether.
    QCOMPARE(pPanel->dropRow(QPoint(100, 146)), -1);
    QCOMPARE(pPanel->dropRow(QPoint(100, 60)), -1);
    QCOMPARE(pPanel->dropRow(rowPoint(nPlain)), nPlain);
    // The alerts were closed before the drop on the tablet, so this notice would be a new one and
    // would mean that the refused file had gone to the transfer after all.
    QVERIFY(!openAlertTexts().contains(QStringLiteral("Problem with File Access.")));
}

// ------------------------------------------------------------ chat

void TstPanelsParticipant::chatRoundTrip()
{
    CParticipantWindow *pPanel = participantPanel();
    QTableWidget *pTable = pPanel->mcTblWidgetParticipantList;
    mpWindow->OnSlotParticipantClicked(true);
    // Column 4 opens the chat with the participant of that row.
    pTable->itemClicked(pTable->item(rowOf(mpPlain->bareJid()), 4));
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Chat_Window"));
    // Opening the chat sets the mark to 1 and switches the icon, although no message has been
    // exchanged yet.
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(mpPlain->bareJid()).mnUnreadChat, 1);
    QCOMPARE(PanelSupport::itemIcon(pTable->item(rowOf(mpPlain->bareJid()), 4)), QStringLiteral(":/l/chatsmallActiveOn"));
    CChatWindow *pChat = qobject_cast<CChatWindow *>(mpWindow->SidePanel(QStringLiteral("Chat_Window")));
    QVERIFY(pChat);
    QCOMPARE(pChat->mlblName->text(), mpPlain->user());
    // The panel knows its partners by user name; this map gives the bare JID that belongs to each.
    QCOMPARE(pChat->mmapChatPat.value(mpPlain->user()), mpPlain->bareJid());
    QCOMPARE(pChat->PartnerCount(), 1);
    // The panel may become visible some time after CurrentWindow() has changed, and the key
    // presses below need it on screen.
    QTRY_VERIFY_WITH_TIMEOUT(pChat->isVisible(), 15000);

    // Blanks only: not sent, the field keeps them.
    pChat->mTextEditSend->setPlainText(QStringLiteral("   \n "));
    QTest::keyClick(pChat->mTextEditSend, Qt::Key_Return);
    QCOMPARE(pChat->mTextEditSend->toPlainText(), QStringLiteral("   \n "));
    QCOMPARE(pChat->mlistWidgetChat->count(), 0);

    // Sent trimmed, stored as typed; Shift+Return sends too.
    pChat->mTextEditSend->setPlainText(QStringLiteral("  hello there  "));
    QTest::keyClick(pChat->mTextEditSend, Qt::Key_Return, Qt::ShiftModifier);
    // Bounds for a busy machine: each line goes through the XMPP server.
    QTRY_COMPARE_WITH_TIMEOUT(mpPlain->received(QStringLiteral("Chat"), QStringLiteral("hello there")), 1, 30000);
    QVERIFY(pChat->mTextEditSend->toPlainText().isEmpty());
    QCOMPARE(pChat->mlistWidgetChat->count(), 1);
    // A bubble is a QTextEdit inside the widget of a list item; its "send" property is true for
    // own messages and false for received ones.
    QTextEdit *pBubble = pChat->mlistWidgetChat->itemWidget(pChat->mlistWidgetChat->item(0))->findChild<QTextEdit *>();
    QCOMPARE(pBubble->toPlainText(), QStringLiteral("hello there"));
    QCOMPARE(pBubble->property("send").toBool(), true);

    // The answer comes in through the engine and shows as a received bubble.
    mpPlain->send(mpMaster->mpData->mstrOwnJid, QStringLiteral("Chat"), QStringLiteral("hi back"));
    QTRY_COMPARE_WITH_TIMEOUT(pChat->mlistWidgetChat->count(), 2, 30000);
    pBubble = pChat->mlistWidgetChat->itemWidget(pChat->mlistWidgetChat->item(1))->findChild<QTextEdit *>();
    QCOMPARE(pBubble->toPlainText(), QStringLiteral("hi back"));
    QCOMPARE(pBubble->property("send").toBool(), false);

    // Reloading shows the stored form of the own message.
    pChat->StartChatWith(mpPlain->user(), QStringLiteral("other@x"), true);
    QCOMPARE(pChat->mmapChatPat.value(mpPlain->user()), mpPlain->bareJid());   // JID kept
    // Still 2: loading the conversation again replaces the bubbles, where appending would give 4.
    QCOMPARE(pChat->mlistWidgetChat->count(), 2);
    pBubble = pChat->mlistWidgetChat->itemWidget(pChat->mlistWidgetChat->item(0))->findChild<QTextEdit *>();
    // The blanks are back, while the bubble checked above, made at sending time, showed the
    // trimmed text.
    QCOMPARE(pBubble->toPlainText(), QStringLiteral("  hello there  "));

    // A second partner is added by its first message (the rebuild of the
    // partner table blanks counts); its next one shows today's unread count.
    mpTablet->send(mpMaster->mpData->mstrOwnJid, QStringLiteral("Chat"), QStringLiteral("ping"));
    QTRY_COMPARE_WITH_TIMEOUT(pChat->PartnerCount(), 2, 10000);
    mpTablet->send(mpMaster->mpData->mstrOwnJid, QStringLiteral("Chat"), QStringLiteral("ping again"));
    // The order of the partner table is not assumed. Column 1 holds the user name and column 2 the
    // unread count.
    int nTabletRow = -1;
    for (int nRow = 0; nRow < 2; ++nRow)
        if (pChat->mTblWdgtParticpant->item(nRow, 1)->text() == mpTablet->user())
            nTabletRow = nRow;
    QVERIFY(nTabletRow >= 0);
    // Both messages of the tablet count, although the row showed no number after the first.
    QTRY_COMPARE_WITH_TIMEOUT(pChat->mTblWdgtParticpant->item(nTabletRow, 2)->text(), QStringLiteral("2"), 10000);
    QCOMPARE(pChat->mlistWidgetChat->count(), 2);   // not shown: another partner's

    // The partner shown leaves: the conversation switches to the other one.
    pChat->RemoveChatWith(mpPlain->user());
    QCOMPARE(pChat->PartnerCount(), 1);
    QCOMPARE(pChat->mlblName->text(), mpTablet->user());
    // The feature panel's chat button now opens the chat panel.
    mpWindow->OnSlotParticipantClicked(true);
    // The list has to be in front first; otherwise the chat panel could already be the current
    // window and the last check would prove nothing.
    QTRY_COMPARE(mpWindow->CurrentWindow(), QStringLiteral("Participant_Window"));
    featurePanel()->SlotChat(true);
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Chat_Window"));
}

// ------------------------------------------------------------ outside applications

void TstPanelsParticipant::launcherPanel()
{
    mpWindow->OnThirdPartyClicked(true);
    CThirdPartyApp *pPanel = qobject_cast<CThirdPartyApp *>(mpWindow->SidePanel(QStringLiteral("ThirdPartyApp_Window")));
    QVERIFY(pPanel);
    QVERIFY(mpMaster->mpTpAppFeature);
    // "zeta" is listed twice in the file, and the later line wins over /opt/apps/old.exe.
    QCOMPARE(mpMaster->mpTpAppFeature->mmapThirdPartyApp.value(QStringLiteral("zeta")),
             QStringLiteral("/opt/apps/zeta2.exe"));
    QStringList lstCells;
    for (int i = 0; i < pPanel->mGridLayoutApps->count(); ++i) {
        int nRow = 0, nColumn = 0, nRows = 0, nColumns = 0;
        pPanel->mGridLayoutApps->getItemPosition(i, &nRow, &nColumn, &nRows, &nColumns);
        lstCells << QStringLiteral("%1,%2:%3").arg(nRow).arg(nColumn).arg(
            pPanel->mGridLayoutApps->itemAt(i)->widget()->accessibleName());
    }
    // Sorted by name with capitals before small letters, four to a row, so "my" and "zeta" follow
    // "Note Pad" and start row 1.
    QCOMPARE(lstCells, (QStringList{"0,0:Alpha", "0,1:Beta", "0,2:Calculator", "0,3:Note Pad", "1,0:my", "1,1:zeta"}));
    QToolButton *pMy = nullptr;
    // The buttons are searched by accessible name among the panel's children; a missing one leaves
    // pMy null and is caught below.
    for (QToolButton *pButton : pPanel->findChildren<QToolButton *>())
        if (pButton->accessibleName() == QLatin1String("my"))
            pMy = pButton;
    QVERIFY(pMy);
    // Only the directory is cut from the program's path: /opt/apps/my.tool.exe looks for
    // my.tool.exe.png in the config directory, with the .exe kept.
    QCOMPARE(pMy->property("iconPath").toString(), mpMaster->mpData->mstrConfigPath + QStringLiteral("/my.tool.exe.png"));
    pMy->click();
    // The log line proves that the click picked the right path, so no such program has to be
    // installed.
    QVERIFY(mpLog->contains(QStringLiteral("CTPEBC-/opt/apps/my.tool.exe")));
    // Seven lines before the blank one less the repeated "zeta" make 6; "Late" is not counted.
    QCOMPARE(mpMaster->ThirdPartyAppNames().size(), 6);
}

// The .moc include after this is needed because the class with Q_OBJECT is defined in a .cpp file
// and not in a header.
SHELL_TEST_MAIN(TstPanelsParticipant)
#include "tst_panels_participant.moc"
