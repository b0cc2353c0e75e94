// The collaboration panels of the room unit's own client, logged in as the
// unit's admin account on the test XMPP server; participants are QXmpp peers
// in this process. The share folder is a scratch folder (ShareDirPath.txt);
// the settings program, the keyboard script and the power command are
// recording stand-ins. Observed: the widgets, what the peers receive, the
// files and the trace log.
#include "CFeaturesWindow.h"
#include "CGatewayTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CParticipantWindow.h"
#include "CTeslDirWindow.h"
#include "ClientTestSupport.h"
#include "PanelSupport.h"
#include "PanelsTestSupport.h"
#include "ShellTestMain.h"
#include "XmppPeer.h"
#include "TrackingSession.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppTransferManager.h>

using TrackingSession::Log;

namespace {

// Reads the grid back as "row,column:name" in the layout's own item order, so a comparison covers
// both the cell and the sequence, as in "1,3:FILTRANS". The items must hold widgets: a spacer has
// none to ask for a name.
QStringList gridOf(CFeaturesWindow *pPanel)
{
    QStringList lstCells;
    QGridLayout *pGrid = pPanel->mcGridLayoutFeatures;
    for (int i = 0; i < pGrid->count(); ++i) {
        int nRow = 0, nColumn = 0, nRows = 0, nColumns = 0;
        pGrid->getItemPosition(i, &nRow, &nColumn, &nRows, &nColumns);
        lstCells << QStringLiteral("%1,%2:%3").arg(nRow).arg(nColumn).arg(pGrid->itemAt(i)->widget()->accessibleName());
    }
    return lstCells;
}

// Creates missing parent folders and replaces old content. A file that can't be opened is passed
// over here without a message and shows in the test that needs it.
void writeFile(const QString &strPath, const QByteArray &baContent)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    if (oFile.open(QIODevice::WriteOnly))
        oFile.write(baContent);
}

} // namespace

// One window, one login and one share folder serve the whole run, and Qt Test calls the slots in
// the order they are declared, so the order matters. browserListing makes the files and opens the
// browser that browserShareWithAll and browserDeleteAndClean go on using, and fileCellSendsToOne
// sends the archive.tar.gz written there. A test that changes a participant's record puts it back,
// because the next one starts from it.
class TstPanelsGateway : public QObject
{
    Q_OBJECT
public:
    explicit TstPanelsGateway(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void gatewayGrid_data();
    void gatewayGrid();
    void statusCellModeration();
    void controlCell();
    void screenShare();
    void settingsAndPower();
    void copyName_data();
    void copyName();
    void browserListing();
    void browserShareWithAll();
    void browserDeleteAndClean();
    void fileCellSendsToOne();
    void whiteboardModeLists();

private:
    CParticipantWindow *participantPanel();
    CFeaturesWindow *featurePanel();
    int rowOf(const QString &strJid);
    QStringList browserNames() const;
    int browserRow(const QString &strName) const;
    QStringList recorded(const QString &strName) const;
    void clickStatus(const QString &strJid);

    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    Log *mpLog = nullptr;
    // Kept without a trailing slash, so tests add one; the master's mstrSharePath for the same
    // folder ends in a slash.
    QString mstrShare;
    // Logged in as "Waiting|9": mnState 2, the state that tests restore after changing it.
    XmppPeer *mpWaiting = nullptr;
    // Logged in as "NotPresenting|4": group 4, shown as "Staff" in the participant list. Its
    // mnState goes back to 0 after use.
    XmppPeer *mpStaff = nullptr;
};

void TstPanelsGateway::initTestCase()
{
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    mstrShare = mpEnv->path(QStringLiteral("share"));
    QDir().mkpath(mstrShare);
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    mpEnv->writeConfigFile(QStringLiteral("ShareDirPath.txt"), mstrShare.toLocal8Bit() + "\n");
    // The unit's interface language is German (its translation file is not
    // beside the test program, so the texts stay as written): what follows
    // the language, such as the browser's dates, is told from what the
    // system's locale would give.
    mpEnv->writeConfigFile(QStringLiteral("language.txt"), "de\n");
    for (const char *pszName : {"TessaloSettings", "shutdown"}) {
        const QString strName = QString::fromLatin1(pszName);
        const QString strScript = mpEnv->writeScript(QStringLiteral("bin/") + strName,
            "echo \"started $*\" >> \"$TESSALO_HOME/" + strName.toLatin1() + ".rec\"\n");
        mpEnv->setIniValue(QStringLiteral("programs/") + strName, strScript);
    }
    // Writes to keyboard.rec, without the "started" prefix of the other two; its tests count lines
    // and don't look at the text.
    mpEnv->writeScript(QStringLiteral("CheckKeyboard.sh"), "echo kb >> \"$TESSALO_HOME/keyboard.rec\"\n");

    // Installed before the window is built; the mbGateway check below then shows that the master
    // came up in the room unit's role.
    CBuildTraits::install(new CGatewayTraits);
    mpWindow = new CMainWindow;
    CNUVMaster::sbDisplayLog = true;
    mpMaster = mpWindow->Master();
    QVERIFY(mpMaster->mbGateway);
    mpLog = new Log(mpEnv->path(QStringLiteral("Tessalolog/tessaloclient.txt")));
    QVERIFY(TrackingSession::login(mpMaster, mpMaster->mpData->GetAppAdminName(), QStringLiteral("4")));
    QCOMPARE(mpMaster->mpData->mstrSharePath, mstrShare + QLatin1Char('/'));
    // The unit's own list (its feature files are not part of this unit).
    CNUVMaster::slstFeatures =
        QStringLiteral("B3#B14#B15#B16#B17#B18#B19#B20#B6#B2#B11#B13#B12#B21#B22#B23").split(QLatin1Char('#'));

    const QString strPassword = QStringLiteral("peer-pw-%1").arg(QCoreApplication::applicationPid());
    // Creates a peer that is known to the unit before it logs in. The || chain stops at the first
    // step that fails and gives null, which the QVERIFY below catches. The group is the part of
    // the status after the bar: "Waiting|9" registers the member in group 9.
    auto peer = [&](const QString &strPrefix, const QString &strStatus) -> XmppPeer * {
        const QString strName = XmppPeer::uniqueName(strPrefix);
        // The unit's account of the member, in the group its status names.
        if (!XmppPeer::registerAccount(strName, strPassword)
            || !mpEnv->addAccount(strName, strPassword, strStatus.section(QLatin1Char('|'), 1).toInt())
            || !mpEnv->addLogin(strName))
            return nullptr;
        XmppPeer *pPeer = new XmppPeer(this);
        return pPeer->login(strName, strPassword, strStatus) ? pPeer : nullptr;
    };
    mpWaiting = peer(QStringLiteral("wait"), QStringLiteral("Waiting|9"));
    mpStaff = peer(QStringLiteral("staff"), QStringLiteral("NotPresenting|4"));
    QVERIFY(mpWaiting && mpStaff);
    // Waits until the unit has taken in both presences. Without this the first test could look for
    // rows or states that have not arrived yet.
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(mpWaiting->bareJid()).mnState, 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.value(mpStaff->bareJid()).mnGroupId, 4, 10000);
    mpWindow->show();
}

// The pointers are still null if initTestCase stopped early. Deleting null does nothing, but the
// browser can be reached only through an existing window, hence the guard.
void TstPanelsGateway::cleanupTestCase()
{
    if (mpWindow && mpWindow->mpTeslDirWindow)
        mpWindow->mpTeslDirWindow->close();
    // The peers are children of this object. Deleting them here takes them off its child list, so
    // they are gone before the window and are not deleted a second time.
    delete mpWaiting;
    delete mpStaff;
    delete mpWindow;
    delete mpLog;
}

// Runs before each test function and each data row. An alert left open by an earlier test could
// otherwise satisfy an openAlertTexts() check of the next one.
void TstPanelsGateway::init()
{
    closeAllAlerts();
    if (mpLog)
        mpLog->mark();
}

// Clicks the toolbar button only while the panel is not up, so repeated calls within a test leave
// an open panel as it is. The result is null if the click brings up no panel of this type.
CParticipantWindow *TstPanelsGateway::participantPanel()
{
    if (!mpWindow->SidePanel(QStringLiteral("Participant_Window")))
        mpWindow->mcpushbtnParticipantlist->click();
    return qobject_cast<CParticipantWindow *>(mpWindow->SidePanel(QStringLiteral("Participant_Window")));
}

CFeaturesWindow *TstPanelsGateway::featurePanel()
{
    if (!mpWindow->SidePanel(QStringLiteral("Feature_Window")))
        mpWindow->mcpushbtnFeature->click();
    return qobject_cast<CFeaturesWindow *>(mpWindow->SidePanel(QStringLiteral("Feature_Window")));
}

// Column 9 holds the bare JID by which a participant is found; rows without an item there are
// passed over, and -1 means not listed. Tests ask again for each click instead of keeping a
// number, so a refill that moves rows does no harm. The call opens the panel if needed.
int TstPanelsGateway::rowOf(const QString &strJid)
{
    QTableWidget *pTable = participantPanel()->mcTblWidgetParticipantList;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
        if (pTable->item(nRow, 9) && pTable->item(nRow, 9)->text() == strJid)
            return nRow;
    return -1;
}

// Clicks the status cell, column 3, by emitting the table's signal, so no mouse position or
// visible cell is needed. It first waits for mbBusy to fall, because a click during the guard is
// dropped. The row is looked up after the wait, which runs the event loop and may change the
// table.
void TstPanelsGateway::clickStatus(const QString &strJid)
{
    CParticipantWindow *pPanel = participantPanel();
    QTRY_VERIFY(!pPanel->mbBusy);
    QTableWidget *pTable = pPanel->mcTblWidgetParticipantList;
    pTable->itemClicked(pTable->item(rowOf(strJid), 3));
}

QStringList TstPanelsGateway::recorded(const QString &strName) const
{
    // Empty parts are skipped because the last line also ends in a newline: "started now\n" gives
    // one entry, not two.
    return QString::fromLocal8Bit(mpEnv->readFile(strName + QStringLiteral(".rec"))).split(QLatin1Char('\n'),
                                                                                         Qt::SkipEmptyParts);
}

// Shared copies in the share folder (the prefix is case-sensitive).
static QStringList copiesIn(const QString &strFolder)
{
    QStringList lstCopies;
    // The prefix is compared by hand because a QDir name filter ignores case by default and would
    // also return copy_lower.txt.
    for (const QString &strName : QDir(strFolder).entryList(QDir::Files))
        if (strName.startsWith(QLatin1String("COPY_")))
            lstCopies << strName;
    return lstCopies;
}

// Sorted, so the expected lists don't depend on the table's row order. The sort goes by character
// code and puts upper case first: "..", "README", "archive.tar.gz". The browser must be open.
QStringList TstPanelsGateway::browserNames() const
{
    QStringList lstNames;
    QTableWidget *pTable = mpWindow->mpTeslDirWindow->mtblWidgetData;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
        lstNames << pTable->item(nRow, 0)->text();
    lstNames.sort();
    return lstNames;
}

// Returns -1 for a name that is not listed; tests also use this to show that a shared copy is left
// out or a deleted file is gone.
int TstPanelsGateway::browserRow(const QString &strName) const
{
    QTableWidget *pTable = mpWindow->mpTeslDirWindow->mtblWidgetData;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
        if (pTable->item(nRow, 0)->text() == strName)
            return nRow;
    return -1;
}

// ------------------------------------------------------------ feature panel

void TstPanelsGateway::gatewayGrid_data()
{
    QTest::addColumn<int>("nOs");
    QTest::addColumn<QString>("strList");
    QTest::addColumn<QStringList>("lstCells");
    // Type 0 fills five columns row by row. The sixteenth entry, B23, has index 15, and 15 / 5
    // gives row 3, column 0: "3,0:SETTING".
    QTest::newRow("os type 0") << 0 << "B3#B14#B15#B16#B17#B18#B19#B20#B6#B2#B11#B13#B12#B21#B22#B23"
                               << QStringList{"0,0:CLOUD", "0,1:SKYPE", "0,2:GOTOMETING", "0,3:WEBEX", "0,4:MLYNC",
                                              "1,0:BROWSER", "1,1:SCREENSHARE", "1,2:THIRDPARTYAPP", "1,3:FILTRANS",
                                              "1,4:CHAT", "2,0:CARDSTART", "2,1:PIPMODEON", "2,2:CARDSTART1",
                                              "2,3:SHUTDOWN", "2,4:REBOOT", "3,0:SETTING"};
    // Type 1 uses three columns, so the sixth entry, at index 5, lands at row 1, column 2.
    QTest::newRow("os type 1") << 1 << "B3#B11#B13#B21#B22#B23"
                               << QStringList{"0,0:CLOUD", "0,1:CARDSTART", "0,2:PIPMODEON", "1,0:SHUTDOWN",
                                              "1,1:REBOOT", "1,2:SETTING"};
    // 7 stands for a type that is neither 0 nor 1. Such a type gets four columns, so the fifth
    // entry, at index 4, starts row 1.
    QTest::newRow("other os type") << 7 << "B3#B11#B13#B21#B22" << QStringList{"0,0:CLOUD", "0,1:CARDSTART",
                                                                              "0,2:PIPMODEON", "0,3:SHUTDOWN",
                                                                              "1,0:REBOOT"};
}

// Builds a panel of its own next to the window's, because the layout has to be made anew for each
// list and OS type.
void TstPanelsGateway::gatewayGrid()
{
    QFETCH(int, nOs);
    QFETCH(QString, strList);
    QFETCH(QStringList, lstCells);
    const QStringList lstSaved = CNUVMaster::slstFeatures;
    CNUVMaster::slstFeatures = strList.split(QLatin1Char('#'));
    mpMaster->mpData->SetOsType(nOs);
    CFeaturesWindow oPanel(nullptr, mpWindow);
    // Type and list are put back before the comparison: a failing QCOMPARE leaves the function at
    // once, and the later tests would then run with this row's values. It follows that the panel
    // must have read both in its constructor.
    mpMaster->mpData->SetOsType(0);
    CNUVMaster::slstFeatures = lstSaved;
    QCOMPARE(gridOf(&oPanel), lstCells);
}

// ------------------------------------------------------------ moderation

void TstPanelsGateway::statusCellModeration()
{
    CParticipantWindow *pPanel = participantPanel();
    QVERIFY(!pPanel->mlblDisplayControl->isHidden());
    QTableWidget *pTable = pPanel->mcTblWidgetParticipantList;
    QCOMPARE(PanelSupport::itemIcon(pTable->item(rowOf(mpWaiting->bareJid()), 3)),
             QStringLiteral(":/l/displaySmallWaiting"));
    QCOMPARE(pTable->item(rowOf(mpStaff->bareJid()), 7)->text(), QStringLiteral("Staff"));

    // Waiting: "Present"; a second click within 250 ms is dropped.
    clickStatus(mpWaiting->bareJid());
    // Emitted directly and not through clickStatus(), which would wait until the guard is down and
    // so turn this into a valid second click.
    pTable->itemClicked(pTable->item(rowOf(mpWaiting->bareJid()), 3));
    QTRY_COMPARE_WITH_TIMEOUT(mpWaiting->received(QStringLiteral("Command"), QStringLiteral("Present")), 1, 10000);
    // A second one would have come before the engine's answer to a ping.
    QVERIFY(mpWaiting->roundTrip(mpMaster->mpData->mstrOwnJid));
    // Longer than the 250 ms guard, so a second Present that was merely put off, and not dropped,
    // would be counted below as well.
    QTest::qWait(400);
    QCOMPARE(mpWaiting->received(QStringLiteral("Command"), QStringLiteral("Present")), 1);

    // Staff in presentation mode is asked; without the mode it is told.
    mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"));
    // The mode file appears after login and is removed between two clicks. The different answers
    // show that the panel takes the mode as it is at the time of the click.
    clickStatus(mpStaff->bareJid());
    QTRY_COMPARE_WITH_TIMEOUT(mpStaff->received(QStringLiteral("Command"), QStringLiteral("PresentRequest")), 1, 10000);
    mpEnv->removeConfigFile(QStringLiteral("chkPresentationMode.txt"));
    clickStatus(mpStaff->bareJid());
    QTRY_COMPARE_WITH_TIMEOUT(mpStaff->received(QStringLiteral("Command"), QStringLiteral("Present")), 1, 10000);

    // A presenter whose desktop is controlled: control ends first, then the stop.
    participantDetails &oRecord = mpMaster->mpData->mmapParticipants[mpStaff->bareJid()];
    // Presenting is written straight into the master's record, since the peer itself goes on
    // reporting NotPresenting. The table shows it only after the refill below.
    oRecord.mnState = 1;
    oRecord.mnControl = 1;
    pPanel->FillParticipnatTable();
    QCOMPARE(PanelSupport::itemIcon(pTable->item(rowOf(mpStaff->bareJid()), 2)),
             QStringLiteral(":/l/displaycontrol_small_on"));
    // The order is checked by position: the message at nBefore must be GrantControl, which here
    // ends the control, and the one after it PresentStop. Counting with received() would not tell
    // which came first.
    const int nBefore = mpStaff->mlstReceived.size();
    clickStatus(mpStaff->bareJid());
    QTRY_COMPARE_WITH_TIMEOUT(mpStaff->mlstReceived.size(), nBefore + 2, 10000);
    QCOMPARE(mpStaff->mlstReceived.at(nBefore).body(), QStringLiteral("GrantControl"));
    QCOMPARE(mpStaff->mlstReceived.at(nBefore + 1).body(), QStringLiteral("PresentStop"));
    // Looked up again and not written through oRecord: the event loop has run since, and a
    // reference into the map may no longer be valid if the map changed.
    mpMaster->mpData->mmapParticipants[mpStaff->bareJid()].mnControl = 0;
    pPanel->FillParticipnatTable();
    clickStatus(mpStaff->bareJid());
    QTRY_COMPARE_WITH_TIMEOUT(mpStaff->received(QStringLiteral("Command"), QStringLiteral("PresentStop")), 2, 10000);
    QCOMPARE(mpStaff->received(QStringLiteral("Command"), QStringLiteral("GrantControl")), 1);
    // Back to not presenting. settingsAndPower expects no question once its own presenter is gone,
    // and a state left at 1 here would bring it up.
    mpMaster->mpData->mmapParticipants[mpStaff->bareJid()].mnState = 0;
    pPanel->FillParticipnatTable();
}

void TstPanelsGateway::controlCell()
{
    CParticipantWindow *pPanel = participantPanel();
    QTableWidget *pTable = pPanel->mcTblWidgetParticipantList;
    // Not presenting: nothing.
    QTRY_VERIFY(!pPanel->mbBusy);
    // The member is in state 2 here. Nothing is checked at once, but a GrantControl sent by this
    // click would raise the count below from 1 to 2.
    pTable->itemClicked(pTable->item(rowOf(mpWaiting->bareJid()), 2));
    mpMaster->mpData->mmapParticipants[mpWaiting->bareJid()].mnState = 1;
    pPanel->FillParticipnatTable();
    // A second click while the panel's guard is up is dropped: wait for it
    // to come down (its timer may fire late on a busy machine).
    QTRY_VERIFY(!pPanel->mbBusy);
    pTable->itemClicked(pTable->item(rowOf(mpWaiting->bareJid()), 2));
    QTRY_COMPARE_WITH_TIMEOUT(mpWaiting->received(QStringLiteral("Command"), QStringLiteral("GrantControl")), 1, 10000);
    QVERIFY(mpWaiting->roundTrip(mpMaster->mpData->mstrOwnJid));
    QTest::qWait(300);
    QCOMPARE(mpWaiting->received(QStringLiteral("Command"), QStringLiteral("GrantControl")), 1);
    // Restores the waiting state of the login for the tests that follow.
    mpMaster->mpData->mmapParticipants[mpWaiting->bareJid()].mnState = 2;
    pPanel->FillParticipnatTable();
}

// One button both starts and stops the share. Its accessible name and icon change with the state,
// and both peers must get one Share and later one Stop.
void TstPanelsGateway::screenShare()
{
    CFeaturesWindow *pPanel = featurePanel();
    QToolButton *pButton = pPanel->button(QStringLiteral("SCREENSHARE"));
    QVERIFY(pButton);
    pButton->click();
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STOPSHARE"));
    QCOMPARE(PanelSupport::buttonIcon(pButton), QStringLiteral(":/l/SCREENSHARE_active.png"));
    QVERIFY(openAlertTexts().contains(QStringLiteral("Screen share has been started to all users.")));
    for (XmppPeer *pPeer : {mpWaiting, mpStaff})
        QTRY_COMPARE_WITH_TIMEOUT(pPeer->received(QStringLiteral("Command"), QStringLiteral("Share")), 1, 10000);
    // button() still finds the same button under SCREENSHARE although its accessible name is now
    // STOPSHARE; the lookup key does not follow the state.
    QVERIFY(pPanel->button(QStringLiteral("SCREENSHARE")) == pButton);
    // Waits for the panel's own click guard, so that the second click counts as a new one and not
    // as part of the first.
    QTRY_VERIFY(!pPanel->mButtonBusy);
    pButton->click();
    QCOMPARE(pButton->accessibleName(), QStringLiteral("SCREENSHARE"));
    QCOMPARE(PanelSupport::buttonIcon(pButton), QStringLiteral(":/l/SCREENSHARE.png"));
    for (XmppPeer *pPeer : {mpWaiting, mpStaff})
        QTRY_COMPARE_WITH_TIMEOUT(pPeer->received(QStringLiteral("Command"), QStringLiteral("Stop")), 1, 10000);
    QVERIFY(!mpMaster->mpData->mbViewing);
}

void TstPanelsGateway::settingsAndPower()
{
    CFeaturesWindow *pPanel = featurePanel();
    // Somebody presents: the question first; Cancel starts nothing.
    mpMaster->mpData->mmapParticipants[mpStaff->bareJid()].mnState = 1;
    {
        // Set up before the click, because the question has to be answered while click() is still
        // running: the texts are compared right after it returns.
        BoxAnswerer oAnswer(QMessageBox::Cancel);
        pPanel->button(QStringLiteral("SETTING"))->click();
        QCOMPARE(oAnswer.mlstTexts,
                 QStringList{QStringLiteral("Some one is presenting, opening settings at this point may pause the "
                                            "presentation and may close the session of that user, Do you want to "
                                            "continue?")});
        QCOMPARE(oAnswer.mlstTitles, QStringList{QStringLiteral("ALERT")});
    }
    mpMaster->mpData->mmapParticipants[mpStaff->bareJid()].mnState = 0;
    QVERIFY(mpLog->contains(QStringLiteral("FWSSPOS-CC")));
    QTest::qWait(300);
    QVERIFY(recorded(QStringLiteral("TessaloSettings")).isEmpty());
    QTRY_VERIFY(!pPanel->mButtonBusy);
    {
        // Nobody presents now, so no question is expected. The Cancel answer is there in case one
        // does come up: it would be recorded, and the settings program would not start.
        BoxAnswerer oAnswer(QMessageBox::Cancel);
        pPanel->button(QStringLiteral("SETTING"))->click();
        QCOMPARE(oAnswer.mlstTexts.size(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(recorded(QStringLiteral("TessaloSettings")).size(), 1, 10000);
    // Opening the settings also runs the keyboard script. Exactly one line shows that the
    // cancelled attempt before did not run it either.
    QTRY_COMPARE_WITH_TIMEOUT(recorded(QStringLiteral("keyboard")).size(), 1, 10000);

    // Power: only after Yes.
    {
        // One answerer serves both buttons and keeps the questions in the order they were asked.
        BoxAnswerer oAnswer(QMessageBox::Cancel);
        pPanel->button(QStringLiteral("SHUTDOWN"))->click();
        pPanel->button(QStringLiteral("REBOOT"))->click();
        QCOMPARE(oAnswer.mlstTexts, (QStringList{QStringLiteral("Do you want to POWER OFF the system?"),
                                                 QStringLiteral("Do you want to REBOOT the system?")}));
    }
    QVERIFY(mpLog->contains(QStringLiteral("FWSSRS-CC")));
    {
        BoxAnswerer oAnswer(QMessageBox::Yes);
        pPanel->button(QStringLiteral("SHUTDOWN"))->click();
        // The whole list is compared, so this also shows that the two cancelled clicks started
        // nothing: a start from them would be an extra line.
        QTRY_COMPARE_WITH_TIMEOUT(recorded(QStringLiteral("shutdown")), QStringList{QStringLiteral("started now")}, 10000);
        pPanel->button(QStringLiteral("REBOOT"))->click();
        // The same program is used for both buttons; the restart differs by its -r argument and is
        // added after the first line.
        QTRY_COMPARE_WITH_TIMEOUT(recorded(QStringLiteral("shutdown")),
                                  (QStringList{QStringLiteral("started now"), QStringLiteral("started -r now")}), 10000);
    }
    QVERIFY(mpLog->contains(QStringLiteral("FWSSPOS-YC")) && mpLog->contains(QStringLiteral("FWSSRS-YC")));
}

// ------------------------------------------------------------ browser

void TstPanelsGateway::copyName_data()
{
    // The name is built from the time and the suffix, and the original base name is dropped. 14
    // December 2026, 10:05:09 becomes 14122026100509: day, month, four-digit year, hour, minute,
    // second. The time is passed in, so the result can be compared exactly.
    QTest::addColumn<QString>("strFile");
    QTest::addColumn<QString>("strName");
    QTest::newRow("last suffix") << "/x/report.final.pdf" << "COPY_14122026100509.pdf";
    // Without a suffix the dot stays, so the name ends in it.
    QTest::newRow("no dot") << "/x/README" << "COPY_14122026100509.";
    // The suffix "my file" becomes "my_file", so the copy's name has no blank.
    QTest::newRow("blank in suffix") << "/x/odd.my file" << "COPY_14122026100509.my_file";
}

void TstPanelsGateway::copyName()
{
    QFETCH(QString, strFile);
    QFETCH(QString, strName);
    QCOMPARE(CTeslDirWindow::CopyName(strFile, QDateTime(QDate(2026, 12, 14), QTime(10, 5, 9))), strName);
}

void TstPanelsGateway::browserListing()
{
    // The sizes fall on both sides of a kilobyte: 500 is shown in bytes, while 1536 / 1024 gives
    // "1.50 KB".
    writeFile(mstrShare + QStringLiteral("/notes.txt"), QByteArray(500, 'n'));
    writeFile(mstrShare + QStringLiteral("/archive.tar.gz"), QByteArray(1536, 'a'));
    writeFile(mstrShare + QStringLiteral("/README"), "r");
    // Of the entries made here, this older copy and .hidden must be missing from the listing,
    // while copy_lower.txt must be in it, as its prefix is in lower case.
    writeFile(mstrShare + QStringLiteral("/COPY_01012026000000.txt"), "hidden copy");
    writeFile(mstrShare + QStringLiteral("/copy_lower.txt"), "listed");
    writeFile(mstrShare + QStringLiteral("/.hidden"), "h");
    QDir().mkpath(mstrShare + QStringLiteral("/sub"));
    featurePanel()->button(QStringLiteral("CLOUD"))->click();
    CTeslDirWindow *pBrowser = mpWindow->mpTeslDirWindow;
    QVERIFY(pBrowser);
    QCOMPARE(pBrowser->windowTitle(), QStringLiteral("CLOUD"));
    // The share type says whom the browser serves: 1 is everybody, as here, 0 a single participant
    // (fileCellSendsToOne) and 2 the whiteboard (whiteboardModeLists).
    QCOMPARE(pBrowser->GetTypeShare(), 1);
    QCOMPARE(pBrowser->GetJidForFilTrnsFer(), mpMaster->mpData->GetT7AdminJid());
    QTRY_COMPARE(pBrowser->geometry(), QRect(320, 140, 1280, 720));
    QCOMPARE(pBrowser->mtblWidgetData->columnWidth(0), 304);
    QCOMPARE(pBrowser->mlistWidgetDir->count(), 1);
    QCOMPARE(pBrowser->mlistWidgetDir->item(0)->text(), QStringLiteral("Cloud"));
    QVERIFY(pBrowser->mlistWidgetDir->item(0)->isSelected());
    QCOMPARE(browserNames(), (QStringList{"..", "README", "archive.tar.gz", "copy_lower.txt", "notes.txt", "sub"}));
    QTableWidget *pTable = pBrowser->mtblWidgetData;
    // Finds the row by name each time, because the table's order is not known here. Columns: 0
    // name, 1 date, 2 type, 3 size, 4 Open, 5 Share, 6 Delete, 7 full path.
    auto cell = [&](const QString &strName, int nColumn) { return pTable->item(browserRow(strName), nColumn)->text(); };
    QCOMPARE(cell(QStringLiteral("notes.txt"), 3), QStringLiteral("500 Bytes"));
    QCOMPARE(cell(QStringLiteral("archive.tar.gz"), 3), QStringLiteral("1.50 KB"));
    // The type is the part after the last dot in upper case, so "tar.gz" gives "GZ"; README,
    // without a dot, has an empty type.
    QCOMPARE(cell(QStringLiteral("archive.tar.gz"), 2), QStringLiteral("GZ"));
    QCOMPARE(cell(QStringLiteral("README"), 2), QString());
    QCOMPARE(cell(QStringLiteral("sub"), 2), QStringLiteral("Folder"));
    QCOMPARE(cell(QStringLiteral("sub"), 3), QStringLiteral(" "));
    // A folder can't be shared, so it has no widget in the Share column.
    QVERIFY(!pTable->cellWidget(browserRow(QStringLiteral("sub")), 5));
    QCOMPARE(pTable->cellWidget(browserRow(QStringLiteral("notes.txt")), 6)->property("iconPath").toString(),
             QStringLiteral(":/l/Delete-Trash-256.png"));
    QCOMPARE(cell(QStringLiteral("notes.txt"), 7), mstrShare + QStringLiteral("/notes.txt"));
    // The date in the long format of the interface language's locale, not
    // of the system's.
    QCOMPARE(mpWindow->languageCode(), QStringLiteral("de"));
    const QDateTime oModified = QFileInfo(mstrShare + QStringLiteral("/notes.txt")).lastModified();
    QCOMPARE(cell(QStringLiteral("notes.txt"), 1), QLocale(QLocale::German).toString(oModified, QLocale::LongFormat));
    // Gives the comparison above its meaning: if the system's long format matched the German one,
    // a browser using the wrong locale would pass. The test therefore needs a system locale whose
    // long dates differ.
    QVERIFY(QLocale(QLocale::German).toString(oModified, QLocale::LongFormat)
            != QLocale::system().toString(oModified, QLocale::LongFormat));

    // Details of a clicked name.
    pTable->itemClicked(pTable->item(browserRow(QStringLiteral("notes.txt")), 0));
    const QString strDetails = pBrowser->mtextEditStatus->toPlainText();
    // The text is checked at its start and end; the date between them was already compared in the
    // table.
    QVERIFY2(strDetails.startsWith(QStringLiteral("\n\tnotes.txt\n\tDate Modified :")), qPrintable(strDetails));
    QVERIFY2(strDetails.endsWith(QStringLiteral("\tTXT 500 Bytes")), qPrintable(strDetails));

    // The web server's own folder is refused: the listing stays.
    pBrowser->FillTableWidget(QStringLiteral("/var/www"));
    QCOMPARE(pBrowser->mstrCurrentDir, mstrShare + QLatin1Char('/'));
    QCOMPARE(browserNames().size(), 6);
    // A second opening reuses the window.
    featurePanel()->button(QStringLiteral("CLOUD"))->click();
    QCOMPARE(mpWindow->mpTeslDirWindow, pBrowser);
}

// Sharing with everybody puts a time-stamped copy into the share folder and sends the peers its
// download address, so the original name does not appear in the message.
void TstPanelsGateway::browserShareWithAll()
{
    CTeslDirWindow *pBrowser = mpWindow->mpTeslDirWindow;
    QVERIFY(pBrowser);
    // Taken from mpWaiting but expected of mpStaff as well, so both must have received the same
    // number of OPENURL messages up to here.
    const int nBefore = mpWaiting->received(QStringLiteral("OPENURL"));
    pBrowser->OnSlotcellClicked(browserRow(QStringLiteral("notes.txt")), 5);
    // Read without waiting: the copy must be in place when the slot returns, before a peer can ask
    // for the address.
    const QStringList lstCopies = copiesIn(mstrShare);
    QCOMPARE(lstCopies.size(), 2);   // the older copy and the new one
    QString strCopy;
    // The older copy is known by its name, so the remaining one is the new copy.
    for (const QString &strName : lstCopies)
        if (strName != QLatin1String("COPY_01012026000000.txt"))
            strCopy = strName;
    QVERIFY2(QRegularExpression(QStringLiteral("^COPY_\\d{14}\\.txt$")).match(strCopy).hasMatch(), qPrintable(strCopy));
    QCOMPARE(QFileInfo(mstrShare + QLatin1Char('/') + strCopy).size(), 500);
    QVERIFY(openAlertTexts().contains(QStringLiteral("notes file has been shared with all users.")));
    for (XmppPeer *pPeer : {mpWaiting, mpStaff})
        QTRY_COMPARE_WITH_TIMEOUT(pPeer->received(QStringLiteral("OPENURL")), nBefore + 1, 10000);
    const QString strBody = mpWaiting->mlstReceived.last().body();
    QCOMPARE(strBody, mpMaster->DownloadAddress(strCopy) + QStringLiteral("|tessaloadmin"));
    QVERIFY(strBody.startsWith(QStringLiteral("http://127.0.0.1/downloadCont.php?file=")));
    // The copy lies in the listed folder but must not show up in the browser.
    QVERIFY(browserRow(strCopy) < 0);
    // A folder's Share cell does nothing.
    pBrowser->OnSlotcellClicked(browserRow(QStringLiteral("sub")), 5);
    // The round trip and the pause give a wrongly sent message time to arrive before the count is
    // compared.
    QVERIFY(mpWaiting->roundTrip(mpMaster->mpData->mstrOwnJid));
    QTest::qWait(300);
    QCOMPARE(mpWaiting->received(QStringLiteral("OPENURL")), nBefore + 1);
}

void TstPanelsGateway::browserDeleteAndClean()
{
    CTeslDirWindow *pBrowser = mpWindow->mpTeslDirWindow;
    QVERIFY(pBrowser);
    {
        BoxAnswerer oAnswer(QMessageBox::Cancel);
        pBrowser->OnSlotcellClicked(browserRow(QStringLiteral("README")), 6);
        QCOMPARE(oAnswer.mlstTexts, QStringList{QStringLiteral(
                                        "Do you want to delete this file?\nCAUTION: This will delete this file from "
                                        "the system.")});
    }
    QVERIFY(QFile::exists(mstrShare + QStringLiteral("/README")));
    {
        BoxAnswerer oAnswer(QMessageBox::Yes);
        pBrowser->OnSlotcellClicked(browserRow(QStringLiteral("README")), 6);
    }
    QVERIFY(!QFile::exists(mstrShare + QStringLiteral("/README")));
    QCOMPARE(browserRow(QStringLiteral("README")), -1);

    // Enter the subfolder through its Open cell and clean it: only hidden
    // entries stay.
    const QString strSub = mstrShare + QStringLiteral("/sub");
    // Covers the cases of cleaning: a.txt and deep have nothing hidden and go entirely. The .keep
    // files stay, and with one inside it the folder held must stay too, losing only c.txt.
    writeFile(strSub + QStringLiteral("/a.txt"), "a");
    writeFile(strSub + QStringLiteral("/deep/b.txt"), "b");
    writeFile(strSub + QStringLiteral("/.keep"), "k");
    writeFile(strSub + QStringLiteral("/held/.keep"), "k");
    writeFile(strSub + QStringLiteral("/held/c.txt"), "c");
    // Lists the share folder afresh, so that sub is looked up in a current table whatever was
    // shown before.
    pBrowser->FillTableWidget(mstrShare + QLatin1Char('/'));
    pBrowser->OnSlotcellClicked(browserRow(QStringLiteral("sub")), 4);
    // A folder entered through its Open cell is kept as a canonical path without a trailing slash,
    // unlike the share folder itself, which is kept with one.
    QCOMPARE(pBrowser->mstrCurrentDir, QFileInfo(strSub).canonicalFilePath());
    QCOMPARE(browserNames(), (QStringList{"..", "a.txt", "deep", "held"}));
    {
        BoxAnswerer oAnswer(QMessageBox::Yes);
        pBrowser->mbtnDelete->click();
        // One question covers the whole folder, however many entries it holds.
        QCOMPARE(oAnswer.mlstTexts.size(), 1);
    }
    // QDir leaves out hidden entries unless asked, and here they are what should remain.
    QCOMPARE(QDir(strSub).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{".keep", "held"}));
    QCOMPARE(QDir(strSub + QStringLiteral("/held")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{".keep"});
    QVERIFY(QFile::exists(mstrShare + QStringLiteral("/notes.txt")));   // the parent is untouched
    QCOMPARE(browserNames(), (QStringList{"..", "held"}));
}

void TstPanelsGateway::fileCellSendsToOne()
{
    // Closes the browser left over from the earlier tests, which was opened for everybody.
    // CloseWindow() must clear the window's pointer at once, so that the click below opens a new
    // browser for one participant.
    mpWindow->mpTeslDirWindow->CloseWindow();
    QVERIFY(!mpWindow->mpTeslDirWindow);
    CParticipantWindow *pPanel = participantPanel();
    QTableWidget *pTable = pPanel->mcTblWidgetParticipantList;
    pTable->itemClicked(pTable->item(rowOf(mpWaiting->bareJid()), 5));
    CTeslDirWindow *pBrowser = mpWindow->mpTeslDirWindow;
    QVERIFY(pBrowser);
    QCOMPARE(pBrowser->GetTypeShare(), 0);
    QCOMPARE(pBrowser->GetJidForFilTrnsFer(), mpWaiting->bareJid());
    // The mark is set at once, before any file is chosen.
    QCOMPARE(mpMaster->mpData->mmapParticipants.value(mpWaiting->bareJid()).mnNewFile, 1);
    QCOMPARE(PanelSupport::itemIcon(pTable->item(rowOf(mpWaiting->bareJid()), 5)),
             QStringLiteral(":/l/filetransferactivenew"));
    // The peer takes the file: the notice comes with its arrival.
    QXmppTransferManager *pPeerTransfer = new QXmppTransferManager;
    mpWaiting->client()->addExtension(pPeerTransfer);
    const QString strReceived = mpEnv->path(QStringLiteral("received-archive"));
    // The file is made a child of the job, so the handler for the finished job can find it there
    // and it is deleted together with the job.
    connect(pPeerTransfer, &QXmppTransferManager::fileReceived, this,
            [strReceived](QXmppTransferJob *pJob) {
                QFile *pFile = new QFile(strReceived, pJob);
                pFile->open(QIODevice::WriteOnly);
                pJob->accept(pFile);
            });
    // The job keeps the file open; its bytes are on disk once it is closed.
    connect(pPeerTransfer, &QXmppTransferManager::jobFinished, this, [](QXmppTransferJob *pJob) {
        for (QFile *pFile : pJob->findChildren<QFile *>())
            pFile->close();
    });
    // Connected after the handler that closes the file. Qt calls slots in the order of their
    // connection, so the file is closed by the time the spy counts the signal. The spy must also
    // exist before the click that starts the transfer.
    QSignalSpy oDone(pPeerTransfer, &QXmppTransferManager::jobFinished);
    const int nCopies = copiesIn(mstrShare).size();
    pBrowser->OnSlotcellClicked(browserRow(QStringLiteral("archive.tar.gz")), 5);
    // Right after the click the notice must still be missing, since it reports the arrival and not
    // the start. Its text uses the name up to the first dot: archive.tar.gz becomes "archive".
    QVERIFY(!openAlertTexts().contains(QStringLiteral("archive file has been shared with ") + mpWaiting->user()));
    QVERIFY(oDone.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(openAlertTexts().contains(QStringLiteral("archive file has been shared with ") + mpWaiting->user()),
                             20000);
    QFile oReceived(strReceived);
    QVERIFY(oReceived.open(QIODevice::ReadOnly));
    QCOMPARE(oReceived.readAll(), QByteArray(1536, 'a'));
    // Sending to one participant goes straight from the original; unlike sharing with everybody it
    // leaves no copy in the share folder.
    QCOMPARE(copiesIn(mstrShare).size(), nCopies);
    // The client deletes the extension it gives up.
    mpWaiting->client()->removeExtension(pPeerTransfer);
}

void TstPanelsGateway::whiteboardModeLists()
{
    mpWindow->mpTeslDirWindow->CloseWindow();
    const QString strPics = mstrShare + QStringLiteral("/pics");
    // a.JPG tests that the case of the suffix does not matter, and d.txt and e.docx must be
    // filtered out. The file named just "png" has no dot and is still expected in the list.
    for (const char *pszName : {"a.JPG", "b.png", "c.pdf", "d.txt", "e.docx", "png"})
        writeFile(strPics + QLatin1Char('/') + QString::fromLatin1(pszName), "x");
    // Folders stay listed in this mode although they match no picture suffix, so the user can
    // still move between them.
    QDir().mkpath(strPics + QStringLiteral("/inner"));
    mpWindow->OpenTeslDir(mpMaster->mpData->GetT7AdminJid(), 2);
    CTeslDirWindow *pBrowser = mpWindow->mpTeslDirWindow;
    QVERIFY(pBrowser);
    QCOMPARE(pBrowser->mlstImgFilter.size(), 5);
    pBrowser->FillTableWidget(strPics);
    QCOMPARE(browserNames(), (QStringList{"..", "a.JPG", "b.png", "c.pdf", "inner", "png"}));
    // Open hands the picture over and closes the browser.
    QSignalSpy oSpy(pBrowser, &CTeslDirWindow::SetImgOnWhiteBoard);
    pBrowser->OnSlotcellClicked(browserRow(QStringLiteral("b.png")), 4);
    QCOMPARE(oSpy.size(), 1);
    QCOMPARE(oSpy.at(0).at(0).toString(), strPics + QStringLiteral("/b.png"));
    QVERIFY(!mpWindow->mpTeslDirWindow);
}

SHELL_TEST_MAIN(TstPanelsGateway)
#include "tst_panels_gateway.moc"
