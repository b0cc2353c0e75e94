// The paired units panel sending files the four ways, over the real XMPP
// server: the panel's client is a participant's, the unit's own client
// (tessaloadmin) and the pairing master are slixmpp peers written apart from
// the client. Observed: the offers and messages the unit's peer receives.

#include "BoxAnswerer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CNUVAlertWindow.h"
#include "CPairControlWindow.h"
#include "CPairFTWindow.h"
#include "CSkypeWindow.h"
#include "PairingSupport.h"
#include "ShellTestMain.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TrackingSession.h"
#include "TransferPeer.h"

#include <QDir>
#include <QListWidget>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Drives one logged-in main window from its widgets and checks what comes out at the far end.
// initTestCase builds the window, the two peers and a two-row unit list, and the later tests rely
// on that shared state and on its row order. The sending tests note how many events the unit's
// peer has logged, click or drop on the panel, and then compare what offersAfter returns.
// callPanel works against a bridge process that is fed lines on its input and read back from its
// output. participantSavesThenOpens runs the other way: the master's message leads to a download
// that the test saves and opens.
const int knWaitMs = 20000;

} // namespace

class TstPairingPanel : public QObject
{
    Q_OBJECT
public:
    explicit TstPairingPanel(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowClickAsksAndSends_data();
    void rowClickAsksAndSends();
    void drops_data();
    void drops();
    void buttonSendsToAll();
    void callPanel();
    void participantSavesThenOpens();

private:
    // Creates a small file to send and returns its full path.
    QString source(const QString &strName);
    QStringList offersSince(int nFrom) const;
    // Returns through pbTaken because QVERIFY leaves the function with a plain return, which needs
    // a void result.
    void drop(const QPoint &oAt, const QList<QUrl> &lstUrls, bool *pbTaken);
    // Offers that come in after a later marker message: by then every offer
    // the action made has reached the peer (the client sends in order).
    QStringList offersAfter(int nFrom);

    // Not owned: it is handed in and is not deleted in cleanupTestCase.
    TestEnv *mpEnv;
    // Owned here, while mpMaster and mpPanel are got from this window and must not be used after
    // it is deleted.
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpMaster = nullptr;
    CPairControlWindow *mpPanel = nullptr;
    TransferPeer *mpUnit = nullptr;     // tessaloadmin
    TransferPeer *mpMasterPeer = nullptr;
    // Numbers the markers, so a marker arriving late from one offersAfter call can't end the wait
    // of the next.
    int mnMarker = 0;
};

// The order matters: the account must exist before the login, and the unit list can be sent only
// once the master peer runs and the panel is there to show it. A skip or failure here keeps the
// test functions from running.
void TstPairingPanel::initTestCase()
{
    if (!mpEnv->servicesUp())
        QSKIP("services are not running (scripts/services.sh up)");
    mpEnv->writeConfigFile(QStringLiteral("enabllog.txt"));
    QDir().mkpath(mpEnv->path(QStringLiteral("Tessalolog")));
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("pat"));
    QVERIFY(XmppPeer::registerAccount(strUser, CNUVMaster::ParticipantXmppPassword()));
    mpWindow = TrackingSession::createWindow(false);
    mpMaster = mpWindow->Master();
    QVERIFY(TrackingSession::login(mpMaster, strUser, QStringLiteral("9")));
    mpWindow->show();
    const QString strPassword = mpEnv->iniValue(QStringLiteral("accounts/admin_password"));
    // The decline policy suits these tests, which compare the offers themselves and not received
    // files.
    mpUnit = new TransferPeer(mpMaster->mpData->GetAppAdminName(), strPassword, mpEnv->path(QStringLiteral("in/unit")),
                              {QStringLiteral("--status"), QStringLiteral("NotPresenting|4"), QStringLiteral("--policy"),
                               QStringLiteral("decline")});
    QVERIFY(mpUnit->start());
    mpMasterPeer = new TransferPeer(mpMaster->mpData->GetAppMasterName(), strPassword,
                                    mpEnv->path(QStringLiteral("in/master")),
                                    {QStringLiteral("--status"), QStringLiteral("NotPresenting|4")});
    QVERIFY(mpMasterPeer->start());
    // Started programs become known to the client some time later, so this polls until the unit is
    // among the participants. The next check then ties the client's idea of the admin address to
    // this peer, whose log the sending tests read.
    QTRY_VERIFY_WITH_TIMEOUT(mpMaster->mpData->mmapParticipants.contains(mpUnit->bareJid()), knWaitMs);
    QCOMPARE(mpMaster->mpData->GetT7AdminJid(), mpUnit->bareJid());

    mpWindow->OnPairControlClicked();
    mpPanel = qobject_cast<CPairControlWindow *>(mpWindow->SidePanel(QStringLiteral("PairControlWindow")));
    QVERIFY(mpPanel);
    // Made before the message goes out, so the signal can't be missed.
    QSignalSpy oLists(mpMaster, &CNUVMaster::PairUserListRecived);
    mpMasterPeer->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("UserList"),
                          QStringLiteral("<UserList><Location><LocatioIp>10.0.0.9</LocatioIp><LocationName>Nine"
                                         "</LocationName></Location><Location><LocatioIp>10.0.0.10</LocatioIp>"
                                         "<LocationName>Ten</LocationName></Location></UserList>"));
    QTRY_COMPARE_WITH_TIMEOUT(oLists.count(), 1, knWaitMs);
    QCOMPARE(mpPanel->mcTblWidgetCollabList->item(0, 1)->text(), QStringLiteral("Ten 10.0.0.10"));
    QCOMPARE(mpPanel->mcTblWidgetCollabList->item(1, 1)->text(), QStringLiteral("Nine 10.0.0.9"));
    // Later clicks and drops are worked out from widget geometry, so the panel has to be on screen
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(mpPanel->isVisible(), knWaitMs);
}

// The pointers start as null, so deleting them does nothing for whatever a stopped setup had not
// created.
void TstPairingPanel::cleanupTestCase()
{
    delete mpUnit;
    delete mpMasterPeer;
    delete mpWindow;
}

// The content is derived from the name: "b1.txt" gives out/b1.txt holding "content of b1.txt". An
// existing file of that name is overwritten, and missing folders are made first.
QString TstPairingPanel::source(const QString &strName)
{
    const QString strPath = mpEnv->path(QStringLiteral("out/") + strName);
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    oFile.open(QIODevice::WriteOnly);
    oFile.write("content of " + strName.toUtf8());
    return strPath;
}

QStringList TstPairingPanel::offersSince(int nFrom) const
{
    QStringList lstOffers;
    // nFrom counts raw events, skipped kinds included, so it must come from the size of mlstEvents
    // and not from an earlier result.
    for (int i = nFrom; i < mpUnit->mlstEvents.size(); ++i) {
        const QJsonObject &o = mpUnit->mlstEvents.at(i);
        if (o.value("ev").toString() == QLatin1String("offer"))
            lstOffers << o.value("name").toString() + QLatin1Char('=') + o.value("desc").toString();
        else if (o.value("ev").toString() == QLatin1String("message"))
            lstOffers << QStringLiteral("message:") + o.value("subject").toString() + QLatin1Char(':')
                    + o.value("body").toString();
    }
    return lstOffers;
}

// Waiting for a marker lets a test show that nothing was sent, without sleeping for a fixed time.
// The first call sends the body "marker1" with the subject "Mark" and looks for
// "message:Mark:marker1".
QStringList TstPairingPanel::offersAfter(int nFrom)
{
    const QString strMarker = QStringLiteral("marker%1").arg(++mnMarker);
    mpMaster->mpLogin->NUVSendMessage(strMarker, QStringLiteral("Mark"), mpUnit->bareJid());
    const QString strSeen = QStringLiteral("message:Mark:") + strMarker;
    QElapsedTimer oClock;
    oClock.start();
    // qWait runs the event loop, which the client and the peer's output need in order to make
    // progress. When time runs out the loop just ends, and the caller compares whatever had
    // arrived.
    while (!offersSince(nFrom).contains(strSeen) && oClock.elapsed() < knWaitMs)
        QTest::qWait(50);
    QStringList lstOffers = offersSince(nFrom);
    // The marker is the test's own message, so it is taken out before the caller compares.
    lstOffers.removeAll(strSeen);
    return lstOffers;
}

// Both events go straight to the panel, so oAt is in the panel's coordinates. sendEvent returns
// after the handler has run, which lets the mime data live on the stack.
void TstPairingPanel::drop(const QPoint &oAt, const QList<QUrl> &lstUrls, bool *pbTaken)
{
    QMimeData oData;
    oData.setUrls(lstUrls);
    // The application hands a drop only to the target the drag entered.
    QDragEnterEvent oEnter(oAt, Qt::CopyAction, &oData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mpPanel, &oEnter);
    // On failure this leaves the helper alone, not the calling test, and *pbTaken keeps the value
    // the caller gave it.
    QVERIFY(oEnter.isAccepted());
    QDropEvent oEvent(oAt, Qt::CopyAction, &oData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mpPanel, &oEvent);
    *pbTaken = oEvent.isAccepted();
}

void TstPairingPanel::rowClickAsksAndSends_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("first row YesToAll") << 0 << int(QMessageBox::YesToAll) << true
                                        << QStringList{"r1.txt=PairOpenSelectedAll|10.0.0.10"};
    QTest::newRow("second row Yes") << 1 << int(QMessageBox::Yes) << true
                                    << QStringList{"r2.txt=PairOpenSelected|10.0.0.9"};
    QTest::newRow("cancel") << 0 << int(QMessageBox::Cancel) << false << QStringList();
    // Differs from cancel in that the file dialog does open and is answered with an empty choice.
    QTest::newRow("no file chosen") << 0 << int(QMessageBox::Yes) << true << QStringList();
}

void TstPairingPanel::rowClickAsksAndSends()
{
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(bool, chooseFile);
    QFETCH(QStringList, sent);
    // Taken before the click, so offers from earlier data rows stay out of the comparison.
    const int nFrom = mpUnit->mlstEvents.size();
    // Set up before the click, because the question may come up while mouseClick is still running.
    // The file dialog's answer is prepared early for the same reason.
    BoxAnswerer oAnswer{QMessageBox::StandardButton(answer)};
    const QString strFile = sent.isEmpty() ? QString() : source(sent.first().section(QLatin1Char('='), 0, 0));
    if (chooseFile)
        PairingSupport::answerNextFileDialog(strFile.isEmpty() ? QStringList() : QStringList{strFile});
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // table itself.
    QTest::mouseClick(mpPanel->mcTblWidgetCollabList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      mpPanel->mcTblWidgetCollabList->visualRect(mpPanel->mcTblWidgetCollabList->model()->index(row, 1))
                          .center());
    QCOMPARE(offersAfter(nFrom), sent);
    // The question comes exactly once in each case, also when it is cancelled or no file is
    // chosen.
    QCOMPARE(oAnswer.mlstTitles, QStringList{QStringLiteral("ALERT")});
    // Cancel asks for no file.
    if (!chooseFile)
        QVERIFY(!qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
}

// The expected texts depend on the unit list from initTestCase. A link goes out as a message with
// an empty subject, hence "message::" before its address, while files go out as offers.
void TstPairingPanel::drops_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("two files on all participants") << "allPat" << QStringList{"d1.txt", "d2.txt"} << false
                                                   << QStringList{"d1.txt=PairOpenAll", "d2.txt=PairOpenAll"};
    QTest::newRow("link and file on all units") << "allT7" << QStringList{"d3.txt"} << true
                                                << QStringList{"message::http://example.org/x", "d3.txt=PairOpenOnly"};
    QTest::newRow("file on a row") << "row0" << QStringList{"d4.txt"} << false
                                   << QStringList{"d4.txt=PairOpenSelected|10.0.0.10"};
    // A drop under the last row counts for that row, here row 1 with 10.0.0.9.
    QTest::newRow("file below the rows") << "below" << QStringList{"d5.txt"} << false
                                         << QStringList{"d5.txt=PairOpenSelected|10.0.0.9"};
    QTest::newRow("empty part") << "empty" << QStringList{"d6.txt"} << false << QStringList();
    // A drop whose data came back empty is refused, so its source knows.
    QTest::newRow("no data on all units") << "allT7" << QStringList() << false << QStringList();
}

// The drop position chooses the description; a row asks first (Yes here).
void TstPairingPanel::drops()
{
    QFETCH(QString, where);
    QFETCH(QStringList, names);
    QFETCH(bool, link);
    QFETCH(QStringList, sent);
    QList<QUrl> lstUrls;
    // The link goes in front of the files, since the expected list has its message before the
    // offer.
    if (link)
        lstUrls << QUrl(QStringLiteral("http://example.org/x"));
    for (const QString &strName : names)
        lstUrls << QUrl::fromLocalFile(source(strName));
    QPoint oAt;
    QTableWidget *pTable = mpPanel->mcTblWidgetCollabList;
    // A button's geometry is relative to the widget holding it, so the centre is mapped to the
    // panel, whose coordinates drop() uses. The table's own position is already used as panel
    // coordinates below.
    if (where == QLatin1String("allPat"))
        oAt = mpPanel->mWidgetButtons->mapTo(mpPanel, mpPanel->mbtnAllPat->geometry().center());
    else if (where == QLatin1String("allT7"))
        oAt = mpPanel->mWidgetButtons->mapTo(mpPanel, mpPanel->mbtnAllT7->geometry().center());
    else if (where == QLatin1String("row0"))   // rowAt(y - 50) is row 1, less one: the first row
        oAt = QPoint(pTable->x() + 100, pTable->y() + 10);
    else if (where == QLatin1String("below"))
        oAt = QPoint(pTable->x() + 100, pTable->geometry().bottom() - 2);
    else
        oAt = QPoint(mpPanel->width() - 3, mpPanel->height() - 2);
    // Taken after the files are made but before the drop, the one step whose offers are to be
    // counted.
    const int nFrom = mpUnit->mlstEvents.size();
    BoxAnswerer oAnswer{QMessageBox::Yes};
    bool bTaken = false;
    drop(oAt, lstUrls, &bTaken);
    // Acceptance depends on there being data, not on something being sent: the drop on the empty
    // part is accepted although it yields no offer.
    QCOMPARE(bTaken, !lstUrls.isEmpty());
    QCOMPARE(offersAfter(nFrom), sent);
}

// The button must give the same description as a drop on it, PairOpenOnly. No answer to a question
// is prepared, because the click leads straight to the file dialog.
void TstPairingPanel::buttonSendsToAll()
{
    const int nFrom = mpUnit->mlstEvents.size();
    const QString strFile = source(QStringLiteral("b1.txt"));
    PairingSupport::answerNextFileDialog({strFile});
    mpPanel->mbtnAllT7->click();
    QCOMPARE(offersAfter(nFrom), QStringList{QStringLiteral("b1.txt=PairOpenOnly")});
    QCOMPARE(mpPanel->mbtnAllT7->text(), QStringLiteral("File transfer to all ") + mpWindow->ApplicationName());
}

namespace {

// Our call bridge, told the call client's events on its input.
class Bridge
{
public:
    // Error output is passed through to the test's own, which leaves standard output for got() to
    // read. start() returns before the program runs, so the user of this class has to wait for it.
    explicit Bridge(TestEnv *pEnv, const QString &strContacts)
    {
        mcProcess.setProcessEnvironment(pEnv->environment());
        mcProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mcProcess.start(TestEnv::binDir() + QStringLiteral("/CallBridge"), {QStringLiteral("--contacts"), strContacts});
    }
    // Asks the process to end and forces it after five seconds. The last wait lets a killed
    // process finish before the QProcess member is destroyed.
    ~Bridge()
    {
        mcProcess.terminate();
        if (!mcProcess.waitForFinished(5000))
            mcProcess.kill();
        mcProcess.waitForFinished(5000);
    }
    // The newline ends the command. The write is buffered and goes out as the event loop runs,
    // which the polling checks in callPanel see to.
    void event(const QByteArray &baLine) { mcProcess.write(baLine + '\n'); }
    // The commands the bridge got, in order.
    QStringList got()
    {
        // Output lines without the "got " prefix are dropped and the prefix is cut off: "got
        // call|u1,u2" gives "call|u1,u2". callPanel uses fixed positions in the result, so earlier
        // commands must stay in the list from call to call.
        QStringList lstGot;
        for (const QString &strLine : PairingSupport::linesOf(&mcProcess, mbaOut))
            if (strLine.startsWith(QLatin1String("got ")))
                lstGot << strLine.mid(4);
        return lstGot;
    }
    QProcess mcProcess;

private:
    // Kept between calls of got(), since output once read from the process can't be read from it
    // again.
    QByteArray mbaOut;
};

using TransferSupport::alertTexts;

} // namespace

// The call panel against our bridge: the list, a call placed and ended, an
// incoming call answered, a name that would split the command refused and
// the bridge's errors shown.
void TstPairingPanel::callPanel()
{
    // Set before the bridge starts and before the call panel opens; the port waited for below is
    // the same one.
    mpEnv->setIniValue(QStringLiteral("call/bridge_port"), QStringLiteral("9979"));
    const QString strContacts = mpEnv->path(QStringLiteral("contacts.txt"));
    QFile oContacts(strContacts);
    QVERIFY(oContacts.open(QIODevice::WriteOnly));
    // The first name is the user's own and shows in the label; the other four become rows 0 to 3.
    // Row 2 holds a comma for the refusal below, and row 3 holds markup that must appear as plain
    // text.
    oContacts.write("me\nu1\nu2\nbad,name\n<b>x</b>\n");
    oContacts.close();
    Bridge oBridge(mpEnv, strContacts);
    QVERIFY(oBridge.mcProcess.waitForStarted(10000));
    // A started process need not be listening yet, so the port is awaited before the panel opens.
    QVERIFY(TestEnv::waitForPort(9979));

    mpWindow->OnSkypeClicked(true);
    auto *pCall = qobject_cast<CSkypeWindow *>(mpWindow->SidePanel(QStringLiteral("Skype_Window")));
    QVERIFY(pCall);
    // These two commands take positions 0 and 1, so the first call is looked for at position 2.
    // value() gives an empty string for a position not yet filled, which makes it fit for polling.
    QTRY_COMPARE_WITH_TIMEOUT(oBridge.got(), (QStringList{"users|", "getstatus|"}), knWaitMs);
    QTableWidget *pTable = pCall->mcTblWidgetUsersName;
    QCOMPARE(pTable->rowCount(), 4);
    QCOMPARE(pTable->item(0, 1)->text(), QStringLiteral("u1"));
    QCOMPARE(pTable->item(3, 1)->text(), QStringLiteral("<b>x</b>"));
    QCOMPARE(pCall->mclabelMyName->text(), QStringLiteral("My Name me"));
    // The button's accessible name tells its state: StartCall when a click would call, EndCall
    // when a click would hang up.
    QCOMPARE(pCall->mcPushBtnCalling->accessibleName(), QStringLiteral("StartCall"));

    // One block of two rows: called at once, in table order.
    pTable->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 4), true);
    pCall->mcPushBtnCalling->click();
    QTRY_COMPARE_WITH_TIMEOUT(oBridge.got().value(2), QStringLiteral("call|u1,u2"), knWaitMs);
    QCOMPARE(pCall->mclabelTo->text(), QStringLiteral("u1,u2"));
    // The bridge answers "clsRinging|u1,u2|0": the button hangs up.
    QTRY_COMPARE_WITH_TIMEOUT(pCall->mcPushBtnCalling->accessibleName(), QStringLiteral("EndCall"), knWaitMs);
    // Ringing for a call placed from here must not raise the alert meant for incoming ones.
    QVERIFY(!pCall->mpIncomingAlert);
    pCall->mcPushBtnCalling->click();
    QTRY_COMPARE_WITH_TIMEOUT(oBridge.got().value(3), QStringLiteral("endcall|"), knWaitMs);
    QCOMPARE(pCall->mcPushBtnCalling->accessibleName(), QStringLiteral("StartCall"));

    // An incoming call: one alert, however often it rings; Answer answers.
    oBridge.event("ring u2");
    QTRY_VERIFY_WITH_TIMEOUT(pCall->mpIncomingAlert, knWaitMs);
    QVERIFY(alertTexts().contains(QStringLiteral("u2 is calling you")));
    // Kept to show after the second ring that the same window is still up.
    CNUVAlertWindow *pAlert = pCall->mpIncomingAlert;
    QCOMPARE(pCall->mclabelTo->text(), QStringLiteral("u2"));
    oBridge.event("ring u1");
    // The label changing to u1 shows that the second ring was handled. Without this wait the next
    // checks could pass before it had any effect.
    QTRY_COMPARE_WITH_TIMEOUT(pCall->mclabelTo->text(), QStringLiteral("u1"), knWaitMs);
    QCOMPARE(pCall->mpIncomingAlert.data(), pAlert);
    // The alert keeps the first caller's name even though the label now shows u1.
    QCOMPARE(alertTexts().filter(QStringLiteral("is calling you")), QStringList{QStringLiteral("u2 is calling you")});
    pAlert->mcpushbtnFirst->click();
    QTRY_COMPARE_WITH_TIMEOUT(oBridge.got().value(4), QStringLiteral("answercall|"), knWaitMs);
    QCOMPARE(pCall->mcPushBtnCalling->accessibleName(), QStringLiteral("EndCall"));
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().filter(QStringLiteral("is calling you")).isEmpty(), knWaitMs);
    // The bridge reports the call running: the clock counts.
    QTRY_VERIFY_WITH_TIMEOUT(pCall->mclabelTime->text() != QLatin1String("00:00:00"), knWaitMs);
    oBridge.event("finish");
    QTRY_COMPARE_WITH_TIMEOUT(pCall->mcPushBtnCalling->accessibleName(), QStringLiteral("StartCall"), knWaitMs);
    QCOMPARE(pCall->mclabelTime->text(), QStringLiteral("00:00:00"));

    // A name holding "," is refused; nothing reaches the bridge.
    pTable->clearSelection();
    // Row 2 is "bad,name"; the comma is what separates names in a call command such as
    // "call|u1,u2".
    pTable->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 4), true);
    pCall->mcPushBtnCalling->click();
    QTRY_VERIFY_WITH_TIMEOUT(alertTexts().contains(QStringLiteral("This contact can not be called.")), knWaitMs);
    pTable->clearSelection();
    pTable->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 4), true);
    pCall->mcPushBtnCalling->click();
    // This also proves the refusal. Positions 0 to 4 hold users, getstatus, call, endcall and
    // answercall, so a command sent for the refused name would have taken position 5 ahead of
    // "call|u2".
    QTRY_COMPARE_WITH_TIMEOUT(oBridge.got().value(5), QStringLiteral("call|u2"), knWaitMs);

    // Errors of the bridge are shown; a broken list shows what it held.
    oBridge.event("say STATUS|NOTONLINE");
    QTRY_VERIFY_WITH_TIMEOUT(pCall->mlabelWait->isVisible(), knWaitMs);
    QCOMPARE(pCall->mlabelWait->text(), QStringLiteral("Skype client is not online on gateway pls login and check."));
    // In place before the broken list is sent, as the parse error comes up in a box that has to be
    // answered.
    BoxAnswerer oAnswer;
    // The first user is again the own name and the second becomes a row. The third has an element
    // nested in its text, which stops the reading there, so one row is left in place of the
    // earlier four.
    oBridge.event("say usrlist|<users><user>me2</user><user>v1</user><user>x<i/></user></users>");
    QTRY_COMPARE_WITH_TIMEOUT(oAnswer.mlstTitles, QStringList{QStringLiteral("xmlFile.xml Parse Error")}, knWaitMs);
    QCOMPARE(pCall->mclabelMyName->text(), QStringLiteral("My Name me2"));
    QCOMPARE(pTable->rowCount(), 1);
    QCOMPARE(pTable->item(0, 1)->text(), QStringLiteral("v1"));
}

// A participant's client fetches a file the master relays only after Save
// chose a folder, and opens it with Open.
void TstPairingPanel::participantSavesThenOpens()
{
    const QString strServed = mpEnv->path(QStringLiteral("served"));
    const QString strSaved = mpEnv->path(QStringLiteral("saved"));
    QDir().mkpath(strServed);
    QDir().mkpath(strSaved);
    // The unit serves a share under its name with the share's value, which
    // the participant's client takes off again.
    const QString strValue = QStringLiteral("~fedcba9876543210fedcba9876543210");
    // On disk the value stands between the base name and the extension: "notes 1", the value, then
    // ".txt".
    QFile oServed(strServed + QStringLiteral("/notes 1") + strValue + QStringLiteral(".txt"));
    QVERIFY(oServed.open(QIODevice::WriteOnly));
    const QByteArray baContent = TransferSupport::randomBytes(150000);
    oServed.write(baContent);
    oServed.close();
    const QString strOpened = mpEnv->path(QStringLiteral("opened.txt"));
    // Stands in for the desktop's opener and appends its argument to opened.txt, so that file
    // exists only once something has been opened.
    mpEnv->writeScript(QStringLiteral("bin/xdg-open"), QByteArray("#!/bin/sh\necho \"$1\" >> '") + strOpened.toUtf8() + "'\n");
    // Put at the front so this script is found before an installed one. The change lasts for the
    // rest of the test process.
    qputenv("PATH", mpEnv->path(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));
    QVERIFY(mpEnv->startProgram(QStringLiteral("PairFileServer"),
                                {QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--folder"), strServed}));
    QVERIFY(TestEnv::waitForPort(9980));

    // The space is written as %20 in the address and has to be decoded to match the served file.
    mpMasterPeer->message(mpMaster->mpData->mstrOwnJid, QStringLiteral("PairOpenAll"),
                          QStringLiteral("http://127.0.0.1:9980/notes%201") + strValue + QStringLiteral(".txt"));
    // The window is made on demand, so its pointer is tested before its list is read.
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mpPairFTWindow && mpWindow->mpPairFTWindow->mWidgetList->count() == 1, knWaitMs);
    QListWidget *pList = mpWindow->mpPairFTWindow->mWidgetList;
    auto *pRow = qobject_cast<CPairFTProgWindow *>(pList->itemWidget(pList->item(0)));
    QVERIFY(pRow);
    QCOMPARE(pRow->mbtnAccept->text(), QStringLiteral("Save"));
    QCOMPARE(pRow->mcplblFileName->text(), QStringLiteral("File Name: notes 1.txt"));
    QVERIFY(!pRow->Download()->Running());   // nothing is fetched before Save
    PairingSupport::answerNextFileDialog({strSaved});
    pRow->mbtnAccept->click();
    // The same button changes from Save to Open when the download is done, which makes its text
    // the sign to wait for.
    QTRY_COMPARE_WITH_TIMEOUT(pRow->mbtnAccept->text(), QStringLiteral("Open"), knWaitMs);
    QCOMPARE(pRow->mbtnCancel->text(), QStringLiteral("Remove"));
    // The saved name has an underscore for the space, while the row's label keeps "notes 1.txt".
    QCOMPARE(mpEnv->readFile(QStringLiteral("saved/notes_1.txt")), baContent);
    // Finishing the download must not open the file; that takes the second click.
    QVERIFY(!QFileInfo::exists(strOpened));
    pRow->mbtnAccept->click();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(strOpened), knWaitMs);
    // The argument is read as a file URL, and trimming removes the newline from echo. As the
    // script appends, a second opening would add a line and break the match.
    QCOMPARE(QUrl(QString::fromUtf8(mpEnv->readFile(QStringLiteral("opened.txt"))).trimmed()).toLocalFile(),
             strSaved + QStringLiteral("/notes_1.txt"));
    pRow->mbtnCancel->click();
    // Removing the last row closes the window too, and the main window's pointer to it becomes
    // null.
    QTRY_VERIFY_WITH_TIMEOUT(!mpWindow->mpPairFTWindow, knWaitMs);
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
SHELL_TEST_MAIN(TstPairingPanel)
#include "tst_pairing_panel.moc"
