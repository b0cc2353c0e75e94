// Files and links dropped on a logged-in participant's main window: video
// files go to the media panel without a question, other files and links
// are offered to the room unit's own client after one question. Links go
// as XMPP messages and are observed by a peer logged in as the unit's admin
// account; files go through the file transfer, whose calls are read from the
// trace log while that transfer is not in this build.
#include <QtTest>

#include <QMimeData>
#include <QMessageBox>

#include <QXmppClient.h>
#include <QXmppMessage.h>

#include "BoxAnswerer.h"
#include "CMainWindow.h"
#include "CMultimediaWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "ClientTestSupport.h"
#include "CScreens.h"
#include "ShellTestMain.h"
#include "XmppPeer.h"

// Logs one client window in and sends it made-up drag and drop events, then looks at where the
// content ended up. The window, the admin peer and the fake display are created once and shared by
// all tests, while init() clears what the previous test or data row left behind. Results are read
// from four places: the boxes seen by a BoxAnswerer, the messages collected in mlstReceived, the
// media panel's pending files and the new part of the trace log. A test that changes the shared
// client must put it back itself unless init() does so.
class TestClientDrop : public QObject
{
    Q_OBJECT
public:
    explicit TestClientDrop(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void dropElsewhereDoesNothing();
    void videosGoToMediaPanel();
    void filesAskOnceAndSendDecision_data();
    void filesAskOnceAndSendDecision();
    void linkGoesAsMessageToUnit_data();
    void linkGoesAsMessageToUnit();
    void unitWithOsTypeOneIsNotAsked();
    void unitNotInRoomSendsNothing();
    void dropWithoutUrlsSendsNothing();
    void logoInEdgeStripSlidesBackThenSends();
    void roomUnitIgnoresDrops();

private:
    void drop(QWidget *pTarget, const QList<QUrl> &lstUrls, const QStringList &lstText = QStringList());
    QStringList newLogLines();

    // Borrowed from the caller; cleanupTestCase() does not delete it.
    TestEnv *mpEnv;
    // This and the next two pointers stay null until initTestCase() gets to them, so cleanup can
    // delete them even when the setup stopped halfway.
    FakeDisplay *mpDisplay = nullptr;
    CMainWindow *mpWindow = nullptr;
    XmppPeer *mpAdmin = nullptr;
    QStringList mlstAccounts;
    QString mstrAdminJid;
    // Size of the trace log in bytes when the current test or data row began.
    qint64 mnLogOffset = 0;
    // What the admin peer received since init(), without the messages whose subject is "Command".
    QList<QXmppMessage> mlstReceived;
};

void TestClientDrop::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the tests, so each check here also guards
    // everything that follows.
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running");
    // Set before the window is made, so that whatever it looks up under HOME is found in the
    // test's own directory.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    // The same string goes into the ini and into the account registered below; the login form
    // itself is given only a location and a nickname.
    const QString strVisitor = XmppPeer::uniqueName(QStringLiteral("vp"));
    mpEnv->setIniValue(QStringLiteral("accounts/visitor_password"), strVisitor);
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    mpDisplay = new FakeDisplay;
    QVERIFY2(mpDisplay->start(), "port 9984 is taken");
    mpDisplay->mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "9");

    // The room unit's own client, as the participant sees it.
    mstrAdminJid = QStringLiteral("tessaloadmin@127.0.0.1");
    mpAdmin = XmppPeer::fixed(QStringLiteral("tessaloadmin"), mpEnv->iniValue(QStringLiteral("accounts/admin_password")));
    QVERIFY(mpAdmin);
    // Connected before the client logs in. Command messages are left out so that the tests can
    // count on seeing nothing but the dropped content.
    connect(mpAdmin->client(), &QXmppClient::messageReceived, this, [this](const QXmppMessage &oMessage) {
        if (oMessage.subject() != QLatin1String("Command"))
            mlstReceived << oMessage;
    });

    // A fresh name for each run keeps an account left over from an earlier one from getting in the
    // way.
    const QString strNick = XmppPeer::uniqueName(QStringLiteral("dr"));
    QVERIFY(XmppPeer::registerAccount(strNick, strVisitor));
    // Noted only after the registration succeeded, so cleanup does not try to remove an account
    // that was never made.
    mlstAccounts << strNick;
    CNUVMaster::sbDisplayLog = true;
    mpWindow = new CMainWindow;
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
    mpWindow->mcCmbboxLocation->setEditText(QStringLiteral("127.0.0.1"));
    mpWindow->mcLineEditNickName->setText(strNick);
    mpWindow->mcpushBtnLogin->click();
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->Master()->mbLoggedIn, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mWidgetAfterLogin->isVisible(), 5000);
    CNUVData *pData = mpWindow->Master()->mpData.data();
    // Being logged in is not enough: drops are offered only while the unit is among the
    // participants, so the tests must not start before it is listed.
    QTRY_VERIFY_WITH_TIMEOUT(pData->mmapParticipants.contains(mstrAdminJid), 10000);
    QCOMPARE(pData->GetT7AdminJid(), mstrAdminJid);
    // Set once more so that tracing is on when the tests start, whatever the login did to it.
    CNUVMaster::sbDisplayLog = true;
}

void TestClientDrop::init()
{
    // Alerts left open by an earlier test would otherwise turn up in openAlertTexts().
    closeAllAlerts();
    mlstReceived.clear();
    // Undoes unitWithOsTypeOneIsNotAsked(), which leaves the type at 1.
    mpWindow->Master()->mpData->SetOsType(0);
    // A log that does not exist yet has size 0, so reading then starts at its beginning.
    mnLogOffset = QFileInfo(CNUVMaster::sstrPath + QStringLiteral("/tessaloclient.txt")).size();
}

void TestClientDrop::cleanupTestCase()
{
    // The client and the peer go first, so the account is removed only after the window that used
    // it is gone. The fixed admin account is not in the list and stays.
    delete mpWindow;
    delete mpAdmin;
    delete mpDisplay;
    for (const QString &strAccount : qAsConst(mlstAccounts))
        XmppPeer::unregisterAccount(strAccount);
}

// Both events go to the main window; the target widget only supplies the point, so the window has
// to work out by itself what lies under it. sendEvent() returns after the handler has run, and the
// tests that check the box right after this call rely on the question being asked and answered
// inside it. A failed check in here marks the test as failed but returns only to the caller, which
// carries on.
void TestClientDrop::drop(QWidget *pTarget, const QList<QUrl> &lstUrls, const QStringList &lstText)
{
    QMimeData oMime;
    if (!lstUrls.isEmpty())
        oMime.setUrls(lstUrls);
    if (!lstText.isEmpty())
        oMime.setText(lstText.join(QLatin1Char('\n')));
    // mapTo() requires the target to be a child of the window, directly or further down.
    const QPoint cPoint = pTarget->mapTo(mpWindow, pTarget->rect().center());
    QDragEnterEvent oEnter(cPoint, Qt::CopyAction, &oMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mpWindow, &oEnter);
    // The enter event is accepted for any content, plain text included; only the drop itself tells
    // links and files from the rest.
    QVERIFY(oEnter.isAccepted());
    QDropEvent oDrop(cPoint, Qt::CopyAction, &oMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mpWindow, &oDrop);
    // A drop on the buttons that carries no file or link is refused.
    QCOMPARE(oDrop.isAccepted(), !lstUrls.isEmpty());
}

QStringList TestClientDrop::newLogLines()
{
    QFile oLog(CNUVMaster::sstrPath + QStringLiteral("/tessaloclient.txt"));
    // An unreadable log gives an empty list, so a test looking for a line in it fails.
    if (!oLog.open(QIODevice::ReadOnly))
        return QStringList();
    // Skips what earlier tests and rows wrote, so their lines cannot satisfy the current check.
    oLog.seek(mnLogOffset);
    // The file is opened without text mode, so the carriage returns are still there to split on.
    return QString::fromLatin1(oLog.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void TestClientDrop::dropElsewhereDoesNothing()
{
    // Answers Yes so that a question asked by mistake is recorded and closed instead of blocking
    // the test.
    BoxAnswerer oAnswer(QMessageBox::Yes);
    drop(mpWindow->mcpushbtnFeature, {QUrl::fromLocalFile(QStringLiteral("/tmp/notes.pdf"))});
    // Even a video, which the display button would take without asking, has no effect here.
    drop(mpWindow->mcWidgetMainWhite, {QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mkv"))});
    QTest::qWait(200);
    QVERIFY(oAnswer.mlstTexts.isEmpty());
}

void TestClientDrop::videosGoToMediaPanel()
{
    BoxAnswerer oAnswer(QMessageBox::Yes);
    // The blank in one name and the capitals in another's extension must neither change the path
    // nor stop the file from counting as a video.
    drop(mpWindow->mcpushbtnDisplay, {QUrl::fromLocalFile(QStringLiteral("/tmp/media/first clip.mkv")),
                                      QUrl::fromLocalFile(QStringLiteral("/tmp/media/Second.MP4")),
                                      QUrl::fromLocalFile(QStringLiteral("/tmp/media/film.rmvb"))});
    QTest::qWait(200);
    QVERIFY(oAnswer.mlstTexts.isEmpty());
    // The media panel opens and takes the whole list to play.
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Multimedia_Window"));
    // The cast gives null when the panel is missing or of another class, which the next check
    // catches.
    CMultimediaWindow *pMedia = qobject_cast<CMultimediaWindow *>(mpWindow->SidePanel(QStringLiteral("Multimedia_Window")));
    QVERIFY(pMedia);
    QCOMPARE(pMedia->PendingFiles(), (QStringList{QStringLiteral("/tmp/media/first clip.mkv"),
                                                  QStringLiteral("/tmp/media/Second.MP4"),
                                                  QStringLiteral("/tmp/media/film.rmvb")}));
}

void TestClientDrop::filesAskOnceAndSendDecision_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("decision");
    QTest::newRow("Yes: open on the room display") << int(QMessageBox::Yes) << "openOnly";
    QTest::newRow("YesToAll: share with everyone") << int(QMessageBox::YesToAll) << "openAll";
    QTest::newRow("Cancel: nothing") << int(QMessageBox::Cancel) << "";
}

// A video among other files makes the whole drop a file transfer: one
// question, then every file in drop order with the chosen word.
void TestClientDrop::filesAskOnceAndSendDecision()
{
    QFETCH(int, answer);
    QFETCH(QString, decision);
    // The braces matter: with round brackets this line would declare a function taking a parameter
    // named answer.
    BoxAnswerer oAnswer{QMessageBox::StandardButton(answer)};
    // One of the three is a video, and the last name is full of blanks, quotes and a semicolon;
    // the drop must still lead to a single question.
    const QStringList lstFiles = {QStringLiteral("/tmp/docs/report.pdf"), QStringLiteral("/tmp/docs/talk.mp4"),
                                  QStringLiteral("/tmp/docs/it's \"odd\"; rm -rf x.docx")};
    QList<QUrl> lstUrls;
    for (const QString &strFile : lstFiles)
        lstUrls << QUrl::fromLocalFile(strFile);
    drop(mpWindow->mcpushbtnDisplay, lstUrls);

    QCOMPARE(oAnswer.mlstTexts.size(), 1);
    // Compared letter by letter, including the blank before each line break.
    QCOMPARE(oAnswer.mlstTexts.first(),
             QStringLiteral("Press 'Yes' to open file on Tessalo unit. \nPress 'Yes To All' to share file with all "
                            "participants,this file will not be open at Tessalo display. \nPress 'Cancel' to cancel "
                            "the process."));
    QCOMPARE(oAnswer.mlstTitles.first(), QStringLiteral("ALERT"));
    QCOMPARE(oAnswer.mlstButtons.size(), 3);
    // Looked up one by one because the order of the buttons depends on the style. The caption is
    // "YesToAll" although the text above says 'Yes To All'.
    for (const char *pszCaption : {"Yes", "YesToAll", "Cancel"})
        QVERIFY2(oAnswer.mlstButtons.contains(QLatin1String(pszCaption)), pszCaption);
    QVERIFY(oAnswer.mbDefaultYes);

    // The files then go through the XMPP file transfer, whose offers and
    // received bytes tests/transfer checks at the peer.
    QVERIFY(newLogLines().contains(QStringLiteral("CMWCFDFFT-")
                                   + (answer == QMessageBox::Yes ? "Yes" : answer == QMessageBox::YesToAll ? "YesToAll" : "Cancel")));
}

void TestClientDrop::linkGoesAsMessageToUnit_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("decision");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << "openOnly";
    QTest::newRow("YesToAll") << int(QMessageBox::YesToAll) << "openAll";
    // An empty decision means that no message may arrive.
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "";
}

void TestClientDrop::linkGoesAsMessageToUnit()
{
    QFETCH(int, answer);
    QFETCH(QString, decision);
    BoxAnswerer oAnswer{QMessageBox::StandardButton(answer)};
    // The ampersand has to be escaped inside an XMPP stanza, so an equal body shows that the link
    // survived the trip.
    const QUrl oLink(QStringLiteral("https://example.test/deck?x=1&y=<2>"));
    drop(mpWindow->mbuttonNUVLogo, {oLink});
    QCOMPARE(oAnswer.mlstTexts.size(), 1);
    if (decision.isEmpty()) {
        // A message that never comes cannot be waited for, so the exchange with the client and one
        // more second give a stray one time to arrive.
        QVERIFY(mpAdmin->roundTrip(mpWindow->Master()->mpData->mstrOwnJid));
        QTest::qWait(1000);
        QVERIFY(mlstReceived.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(mlstReceived.size(), 1, 10000);
    QCOMPARE(mlstReceived.first().body(), oLink.toString());
    QCOMPARE(mlstReceived.first().subject(), decision);
    // Only the start is compared, since the sender's address may carry a resource after the bare
    // JID.
    QVERIFY(mlstReceived.first().from().startsWith(mpWindow->Master()->mpData->mstrOwnJid));
}

void TestClientDrop::unitWithOsTypeOneIsNotAsked()
{
    mpWindow->Master()->mpData->SetOsType(1);
    // Cancel makes a wrongly asked question visible twice: it is recorded, and nothing would be
    // sent.
    BoxAnswerer oAnswer(QMessageBox::Cancel);
    drop(mpWindow->mcpushbtnDisplay, {QUrl::fromLocalFile(QStringLiteral("/tmp/slides.pptx")),
                                      QUrl(QStringLiteral("http://example.test/page"))});
    QTest::qWait(200);
    QVERIFY(oAnswer.mlstTexts.isEmpty());
    // The link came last: the whole drop goes as links.
    QTRY_COMPARE_WITH_TIMEOUT(mlstReceived.size(), 2, 10000);
    // The file travels as its plain local path, not as a file URL, and the drop order is kept.
    QCOMPARE(mlstReceived.at(0).body(), QStringLiteral("/tmp/slides.pptx"));
    QCOMPARE(mlstReceived.at(1).body(), QStringLiteral("http://example.test/page"));
    // Without a question the content is shared as if Yes To All had been chosen.
    QCOMPARE(mlstReceived.at(0).subject(), QStringLiteral("openAll"));
    QCOMPARE(mlstReceived.at(1).subject(), QStringLiteral("openAll"));
}

void TestClientDrop::unitNotInRoomSendsNothing()
{
    CNUVData *pData = mpWindow->Master()->mpData.data();
    // Taken out of the map and put back right after the two drops, before any check of this test
    // can end it, so later tests find the unit again.
    const participantDetails oAdmin = pData->mmapParticipants.take(mstrAdminJid);
    BoxAnswerer oAnswer(QMessageBox::Yes);
    // A file and a link are dropped separately because they leave the client by different ways.
    drop(mpWindow->mcpushbtnDisplay, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))});
    drop(mpWindow->mcpushbtnDisplay, {QUrl(QStringLiteral("http://example.test/b"))});
    pData->mmapParticipants.insert(mstrAdminJid, oAdmin);
    QVERIFY(mpAdmin->roundTrip(pData->mstrOwnJid));
    QTest::qWait(1000);
    QVERIFY(mlstReceived.isEmpty());
    // The drop must not leave a notice on the screen either.
    QVERIFY(openAlertTexts().isEmpty());
}

void TestClientDrop::dropWithoutUrlsSendsNothing()
{
    BoxAnswerer oAnswer(QMessageBox::Yes);
    // With an empty URL list drop() sets only the text and expects the drop event to be refused.
    drop(mpWindow->mcpushbtnDisplay, {}, {QStringLiteral("plain text")});
    QVERIFY(mpAdmin->roundTrip(mpWindow->Master()->mpData->mstrOwnJid));
    QTest::qWait(500);
    QVERIFY(oAnswer.mlstTexts.isEmpty());
    QVERIFY(mlstReceived.isEmpty());
}

// Dropped on the logo while the window is the 20 px edge strip: the window
// first comes back to where it was, then the media panel opens below the top
// bar with the videos.
void TestClientDrop::logoInEdgeStripSlidesBackThenSends()
{
    // Another panel is current, the area closed.
    mpWindow->OnChatClicked(true);
    // Both conditions are needed: the panel has to be showing and the window at its full height
    // before the second call closes it again.
    QTRY_VERIFY(mpWindow->SidePanel(QStringLiteral("Chat_Window"))->isVisible() && mpWindow->height() == 600);
    mpWindow->OnChatClicked(true);
    QTRY_COMPARE(mpWindow->height(), 86);
    // Taken with the area closed, so the saved height is 86.
    const QRect cSaved = mpWindow->geometry();
    mpWindow->mbuttonNUVLogo->click();
    // On a screen 1920 wide the strip starts at x = 1900, at the same height on the screen as
    // before.
    QTRY_COMPARE(mpWindow->geometry(), QRect(Screens::geometry(0).width() - 20, cSaved.y(), 20, 86));

    BoxAnswerer oAnswer(QMessageBox::Yes);
    drop(mpWindow->mbuttonNUVLogo, {QUrl::fromLocalFile(QStringLiteral("/tmp/media/edge.mkv")),
                                    QUrl::fromLocalFile(QStringLiteral("/tmp/media/edge2.avi"))});
    // Only the position comes from the saved geometry; the height is 600 and not 86 because the
    // media panel opens as well.
    QTRY_COMPARE(mpWindow->geometry(), QRect(cSaved.topLeft(), QSize(569, 600)));
    QVERIFY(oAnswer.mlstTexts.isEmpty());
    QCOMPARE(mpWindow->CurrentWindow(), QStringLiteral("Multimedia_Window"));
    CMultimediaWindow *pMedia = qobject_cast<CMultimediaWindow *>(mpWindow->SidePanel(QStringLiteral("Multimedia_Window")));
    QVERIFY(pMedia);
    QTRY_VERIFY(pMedia->isVisible());
    // The chat panel was the current one before, and must not come back with the window.
    QVERIFY(!mpWindow->SidePanel(QStringLiteral("Chat_Window"))->isVisible());
    QCOMPARE(pMedia->PendingFiles(),
             (QStringList{QStringLiteral("/tmp/media/edge.mkv"), QStringLiteral("/tmp/media/edge2.avi")}));
}

void TestClientDrop::roomUnitIgnoresDrops()
{
    CNUVMaster *pMaster = mpWindow->Master();
    // Switched on for the drop alone and reset before the checks, so a failing check cannot leave
    // the shared client in this state.
    pMaster->mbGateway = true;
    BoxAnswerer oAnswer(QMessageBox::Yes);
    // The event is still expected to be accepted, as drop() checks; what must be missing is the
    // question and the messages.
    drop(mpWindow->mcpushbtnDisplay, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")),
                                      QUrl(QStringLiteral("http://example.test/c"))});
    pMaster->mbGateway = false;
    QVERIFY(mpAdmin->roundTrip(pMaster->mpData->mstrOwnJid));
    QTest::qWait(500);
    QVERIFY(oAnswer.mlstTexts.isEmpty());
    QVERIFY(mlstReceived.isEmpty());
}

SHELL_TEST_MAIN(TestClientDrop)
#include "tst_clientdrop.moc"
