// The participant build's real windows around collaboration and viewing, on
// an X server of the test's own: the feature panel's collaboration button
// (with the input-capture check) against a pointer server socket of the
// test, the shared-folder browser's refused folders, what is posted before
// the first login, and the participant's own viewer of the room unit's
// screen (the real NUVViewer and the real presentation server).
#include "CFeaturesWindow.h"
#include "TestEnv.h"
#include "CLocalNotificationCenter.h"
#include "CMainWindow.h"
#include "CMouseClient.h"
#include "CMouseClientCapture.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CNotificationCenter.h"
#include "CPrefrences.h"
#include "CTeslDirWindow.h"
#include "CTransAlertWindow.h"
#include "ClientTestSupport.h"
#include "CollabXWindow.h"
#include "ShellTestMain.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// Skips alerts that exist but are hidden, so a notice that was closed stops counting even if its
// object still lives. The order is that of the top-level widgets, not of appearance, so callers
// count them or look at one when all should read alike.
QList<CTransAlertWindow *> notices()
{
    QList<CTransAlertWindow *> lst;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CTransAlertWindow *pNotice = qobject_cast<CTransAlertWindow *>(pWidget))
            if (pNotice->isVisible())
                lst << pNotice;
    return lst;
}

} // namespace

// The test functions run in the order they are declared and share one main window and its master,
// so moving one can break another. The notification test needs a master that has not logged in
// yet, and the button test reuses the login, the version and the feature panel left by the test
// before it.
class TstCollabParticipant : public QObject
{
    Q_OBJECT
public:
    explicit TstCollabParticipant(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void cleanupTestCase();

    void postedBeforeTheFirstLogin();
    void collaborationNeedsInputCapture();
    void collaborationButtonStartsTheClient();
    void stopByUnitVersion_data();
    void stopByUnitVersion();
    void browserRefusals_data();
    void browserRefusals();
    void processCheck();
    void viewerStart_data();
    void viewerStart();
    void viewerShowsTheUnitScreen_data();
    void viewerShowsTheUnitScreen();

private:
    CFeaturesWindow *openFeatures();
    QString startXvfb(const QStringList &lstExtra);
    bool showsThePattern() const;

    // Handed in by main and not deleted here; it has to outlive the test object.
    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    // Taken from mpWindow, so it must not be used once the window is deleted.
    CNUVMaster *mpMaster = nullptr;
    // A failed check returns from its function at once, so helper processes are listed here as
    // soon as they exist and cleanupTestCase ends them on every path.
    QList<QProcess *> mlstChildren;
};

void TstCollabParticipant::initTestCase()
{
    // Set before the main window is built, so that whatever asks for the home folder gets the
    // scratch one. The browser test later compares against this same folder.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    // Ending a viewer by name must not reach other programs of this machine.
    mpEnv->setIniValue(QStringLiteral("programs/killall"),
                       mpEnv->writeScript(QStringLiteral("standin/killall"), "exit 0\n"));
    QDir().mkpath(mpEnv->path(QStringLiteral("user")));
    QDir().mkpath(mpEnv->path(QStringLiteral("app/config")));
    // As the participant program's own start sets it up.
    CNotificationCenter::setFactory(&CLocalNotificationCenter::create);
    CMouseClientCapture::install();
    // The traits must be in place before the window and its master are built. The last check of
    // this function confirms that the master came up as a participant and not as a gateway.
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo"), mpEnv->path(QStringLiteral("app"))));
    mpWindow = new CMainWindow;
    mpWindow->show();
    mpMaster = mpWindow->Master();
    QVERIFY(!mpMaster->mbGateway);
}

void TstCollabParticipant::cleanupTestCase()
{
    delete mpWindow;
    for (QProcess *pProcess : qAsConst(mlstChildren)) {
        // Some children are sleeps of 60 seconds or X servers that would not end by themselves in
        // time, so they are killed and then waited for before the QProcess object goes.
        pProcess->kill();
        pProcess->waitForFinished(5000);
        delete pProcess;
    }
}

// Returns the new display's name, or an empty string when no server came up, which callers must
// check. Each call adds a server that runs until cleanupTestCase, so every row of a data-driven
// test gets a fresh one.
QString TstCollabParticipant::startXvfb(const QStringList &lstExtra)
{
    QString strDisplay;
    if (QProcess *pServer = TestEnv::startOwnXvfb(QStringLiteral("640x480x24"), lstExtra, &strDisplay))
        mlstChildren << pServer;
    return strDisplay;
}

// The feature list is static and is set before the click that opens the panel. The result is null
// when the panel does not exist or does not become visible within the wait, so callers verify it
// before use.
CFeaturesWindow *TstCollabParticipant::openFeatures()
{
    CNUVMaster::slstFeatures = QStringList{QStringLiteral("B5")};
    mpWindow->mcpushbtnFeature->click();
    CFeaturesWindow *pFeatures = qobject_cast<CFeaturesWindow *>(mpWindow->SidePanel(QStringLiteral("Feature_Window")));
    if (pFeatures && !QTest::qWaitFor([&] { return pFeatures->isVisible(); }))
        return nullptr;
    return pFeatures;
}

// The presentation side may listen before the client has logged in.
void TstCollabParticipant::postedBeforeTheFirstLogin()
{
    // Without this the test would prove nothing: the master must not have its own notification
    // object yet. The observer uses the same folder under the master's data path and registers
    // before the command is posted, so the message cannot be missed.
    QVERIFY(!mpMaster->mpNotification);
    CLocalNotificationCenter oObserver(mpMaster->mstrDataPath + QStringLiteral("/notifications"));
    QList<QVariantMap> lstGot;
    oObserver.addObserver(QStringLiteral("ChangedNotification"), QStringLiteral("-ksbPause"),
                          [&lstGot](const QVariantMap &mapInfo) { lstGot << mapInfo; });
    mpMaster->CommandForNotification(QStringLiteral("-ksbPause"), QStringLiteral("1"));
    QTRY_COMPARE(lstGot.size(), 1);
    QCOMPARE(lstGot.first().value(QStringLiteral("CommandSymbol")).toString(), QStringLiteral("-ksbPause"));
    QCOMPARE(lstGot.first().value(QStringLiteral("NewValue")).toString(), QStringLiteral("1"));
    // The two keys compared above are the whole message; an extra key fails here.
    QCOMPARE(lstGot.first().size(), 2);
}

void TstCollabParticipant::collaborationNeedsInputCapture()
{
    // This is the first login of the run, and the later tests build on it. The window must settle
    // at its logged-in size before the panel is opened from it.
    mpMaster->loginSuccess(true);
    QTRY_VERIFY(windowAtRest(mpWindow, QSize(569, 86)));
    mpMaster->mpData->SetT7Version(15);
    CFeaturesWindow *pFeatures = openFeatures();
    QVERIFY(pFeatures);
    QToolButton *pButton = pFeatures->button(QStringLiteral("STARTCOLLAB"));
    QVERIFY(pButton);
    QTRY_VERIFY(!pFeatures->mButtonBusy);

    // A desktop without XTest cannot have its input replayed: each click
    // gets its own notice, nothing else changes.
    const QString strNoXTest = startXvfb({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    QVERIFY(!strNoXTest.isEmpty());
    // Only the two clicks run under the other display. Qt keeps the connection it opened at
    // startup, so the windows stay where they are and only code that opens a display anew sees the
    // server without XTest. The old value is restored before the checks, because a failing check
    // returns and would leave the wrong display to later tests.
    const QByteArray baOwn = qgetenv("DISPLAY");
    qputenv("DISPLAY", strNoXTest.toLocal8Bit());
    pButton->click();
    pButton->click();
    qputenv("DISPLAY", baOwn);
    // The clicks follow each other with no wait, so a refusal must not leave the button busy: if
    // the second click were swallowed, the count would be 1.
    QCOMPARE(notices().size(), 2);
    QCOMPARE(notices().first()->mlabelAcces->text(),
             QStringLiteral(" This feature require to set \"Enable access for assitive devices\""));
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STARTCOLLAB"));
    QVERIFY(!mpMaster->mpData->mbCollaboration);
    QVERIFY(!mpMaster->mpMouseClient);
    QVERIFY(!mpWindow->mpFloatWindow);
    // The loop walks a list built once, so closing a window does not disturb the iteration.
    for (CTransAlertWindow *pNotice : notices())
        pNotice->CloseWindow();
    QTRY_VERIFY(notices().isEmpty());
}

void TstCollabParticipant::collaborationButtonStartsTheClient()
{
    QTcpServer oServer;
    QVERIFY(oServer.listen(QHostAddress(QStringLiteral("127.0.0.2")), CMouseClient::snPort));
    QByteArray baGot;
    // The pointer clears itself when the socket is deleted, which lets the checks below treat a
    // deleted peer as a closed link.
    QPointer<QTcpSocket> pPeer;
    connect(&oServer, &QTcpServer::newConnection, this, [&] {
        pPeer = oServer.nextPendingConnection();
        connect(pPeer.data(), &QTcpSocket::readyRead, this, [&] { baGot += pPeer->readAll(); });
    });
    mpMaster->mpData->mstrUnitAddress = QStringLiteral("127.0.0.2");
    mpMaster->mpData->mstrUserName = QStringLiteral("Pia");

    CFeaturesWindow *pFeatures = qobject_cast<CFeaturesWindow *>(mpWindow->SidePanel(QStringLiteral("Feature_Window")));
    QVERIFY(pFeatures);
    QToolButton *pButton = pFeatures->button(QStringLiteral("STARTCOLLAB"));
    QVERIFY(pButton);
    QTRY_VERIFY(!pFeatures->mButtonBusy);
    pButton->click();
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STOPCOLLAB"));
    QVERIFY(mpMaster->mpMouseClient);
    // The same button that was refused before now passes the input check, because the test's own
    // display is back in DISPLAY.
    QVERIFY(notices().isEmpty());
    // The one client's handshake and "MH", and its capture is on.
    QTRY_VERIFY(baGot.contains("<CMD><T>MH</T>"));
    // TCP may deliver the text in pieces, so baGot collects all of it. Once "MH" has been seen,
    // everything sent before it on this link has arrived too, and the start can be compared
    // without another wait.
    QVERIFY(baGot.startsWith("<CMD><T>R</T><K>1000</K><X>0</X><Y>0</Y><N>Pia</N></CMD>-"));
    QVERIFY(CMouseClientCapture::eventTap);

    QTRY_VERIFY(!pFeatures->mButtonBusy);
    pButton->click();
    QCOMPARE(pButton->accessibleName(), QStringLiteral("STARTCOLLAB"));
    // Closed before it is deleted: the link and the capture go with it.
    QVERIFY(!mpMaster->mpMouseClient);
    QVERIFY(!CMouseClientCapture::eventTap);
    // The client object is gone at once, but the test's end of the link learns of the close only
    // through the event loop, hence the wait.
    QTRY_VERIFY(!pPeer || pPeer->state() != QAbstractSocket::ConnectedState);

    // Closing the client down ends a collaboration that is still on.
    mpMaster->SrtStpMouseServer(QStringLiteral("START"));
    QVERIFY(mpMaster->mpMouseClient);
    QTRY_VERIFY(CMouseClientCapture::eventTap);
    mpMaster->CloseAllProcess();
    QVERIFY(!mpMaster->mpMouseClient);
    QVERIFY(!CMouseClientCapture::eventTap);
}

// "STOP" ends control and the input capture on every unit; units from
// version 14 with the mouse-pad preference on, and every unit from 16, keep
// the pointer link for the mouse pad.
void TstCollabParticipant::stopByUnitVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("mousePad");
    QTest::addColumn<bool>("kept");
    // The rows sit on both sides of each limit. From 13 to 14 only the result with the mouse pad
    // changes, from 15 to 16 only the one without it.
    QTest::newRow("13") << 13 << false << false;
    QTest::newRow("13, mouse pad") << 13 << true << false;
    QTest::newRow("14") << 14 << false << false;
    QTest::newRow("14, mouse pad") << 14 << true << true;
    QTest::newRow("15") << 15 << false << false;
    QTest::newRow("15, mouse pad") << 15 << true << true;
    QTest::newRow("16") << 16 << false << true;
    QTest::newRow("16, mouse pad") << 16 << true << true;
}

void TstCollabParticipant::stopByUnitVersion()
{
    QFETCH(int, version);
    QFETCH(bool, mousePad);
    QFETCH(bool, kept);

    QTcpServer oServer;
    QVERIFY(oServer.listen(QHostAddress(QStringLiteral("127.0.0.2")), CMouseClient::snPort));
    QByteArray baGot;
    QPointer<QTcpSocket> pPeer;
    connect(&oServer, &QTcpServer::newConnection, this, [&] {
        pPeer = oServer.nextPendingConnection();
        connect(pPeer.data(), &QTcpSocket::readyRead, this, [&] { baGot += pPeer->readAll(); });
    });
    mpMaster->mpData->mstrUnitAddress = QStringLiteral("127.0.0.2");
    mpMaster->mpData->mstrUserName = QStringLiteral("Pia");
    mpMaster->mpData->SetT7Version(version);
    if (!mpMaster->mpPrefrences)
        mpMaster->mpPrefrences = new CPrefrences(mpMaster);
    // Here 2 stands for the preference being on and 0 for off. The preferences object made for the
    // first row is reused by the later ones.
    mpMaster->mpPrefrences->SetMousePadVal(mousePad ? 2 : 0);

    mpMaster->SrtStpMouseServer(QStringLiteral("START"));
    QVERIFY(mpMaster->mpMouseClient);
    QTRY_VERIFY(baGot.contains("<CMD><T>MH</T>"));
    QTRY_VERIFY(CMouseClientCapture::eventTap);
    // Control is on.
    mpMaster->mpMouseClient->StartCollaboration();
    QTRY_VERIFY(baGot.contains("<CMD><T>MS</T>"));
    // Control must really be on before "STOP"; otherwise the later check that it is off would pass
    // without anything having been ended.
    QVERIFY(mpMaster->mpMouseClient->mbActive);

    mpMaster->SrtStpMouseServer(QStringLiteral("STOP"));
    // The input is this computer's again in every case.
    QVERIFY(!CMouseClientCapture::eventTap);
    if (kept) {
        QVERIFY(mpMaster->mpMouseClient);
        QVERIFY(!mpMaster->mpMouseClient->mbActive);
        // Control ends over the link, which stays.
        QTRY_COMPARE(baGot.count("<CMD><T>MH</T>"), 2);
        QVERIFY(pPeer && pPeer->state() == QAbstractSocket::ConnectedState);
        QVERIFY(mpMaster->mpMouseClient->mpSocket
                && mpMaster->mpMouseClient->mpSocket->state() == QAbstractSocket::ConnectedState);
        // The session's end closes it.
        mpMaster->CloseAllProcess();
        QTRY_VERIFY(!pPeer || pPeer->state() != QAbstractSocket::ConnectedState);
    } else {
        QVERIFY(!mpMaster->mpMouseClient);
        QTRY_VERIFY(!pPeer || pPeer->state() != QAbstractSocket::ConnectedState);
        // Counted only after the link has closed, so a late second "MH" cannot slip past the
        // check.
        QCOMPARE(baGot.count("<CMD><T>MH</T>"), 1);
    }
    QVERIFY(!mpMaster->mpMouseClient);
    // Back to the state the tests started from, so that a row with the mouse pad on does not
    // colour the next one.
    mpMaster->mpPrefrences->SetMousePadVal(0);
    mpMaster->mpData->SetT7Version(15);
}

void TstCollabParticipant::browserRefusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("listed");
    QTest::newRow("a drive's root") << QStringLiteral("C:/") << false;
    QTest::newRow("the home folder") << QStringLiteral("<home>") << false;
    QTest::newRow("a folder in it") << QStringLiteral("<home>/Docs") << true;
    QTest::newRow("the unit's web folder name") << QStringLiteral("/var/www") << true;
}

void TstCollabParticipant::browserRefusals()
{
    QFETCH(QString, folder);
    QFETCH(bool, listed);
    const QString strHome = QDir::homePath();
    // The rows carry a placeholder for the scratch home. "<home>/Docs" becomes the Docs folder
    // made below, while "C:/" contains no placeholder and stays as it is.
    folder.replace(QStringLiteral("<home>"), strHome);
    QDir().mkpath(strHome + QStringLiteral("/Docs"));
    QFile oFile(strHome + QStringLiteral("/Docs/plan.txt"));
    // Opening for writing creates an empty file, which gives Docs at least one entry for the row
    // count below.
    QVERIFY(oFile.open(QIODevice::WriteOnly));
    oFile.close();

    CTeslDirWindow oBrowser(mpWindow, 1);
    // The browser first shows a folder it accepts. A refusal can then be told from a browser that
    // never listed anything.
    oBrowser.FillTableWidget(strHome + QStringLiteral("/Docs"));
    QCOMPARE(oBrowser.mstrCurrentDir, strHome + QStringLiteral("/Docs"));
    const int nRows = oBrowser.mtblWidgetData->rowCount();
    QVERIFY(nRows > 0);
    oBrowser.FillTableWidget(folder);
    if (listed) {
        // Only the current folder is compared, not the rows, because what /var/www holds depends
        // on the machine.
        QCOMPARE(oBrowser.mstrCurrentDir, folder);
    } else {
        // Refused: the table keeps what it showed.
        QCOMPARE(oBrowser.mstrCurrentDir, strHome + QStringLiteral("/Docs"));
        QCOMPARE(oBrowser.mtblWidgetData->rowCount(), nRows);
    }
}

void TstCollabParticipant::processCheck()
{
    // A program of that short name that runs counts; one that has ended and
    // waits for its parent (a zombie) does not; a name past the kernel's 15
    // characters never matches.
    const QString strBin = mpEnv->path(QStringLiteral("bin"));
    QDir().mkpath(strBin);
    // The kernel names a process after the file it was started from, so copies of small system
    // programs give processes with names nothing else uses.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), strBin + QStringLiteral("/CollabCheckRun")));
    QVERIFY(QFile::copy(QStringLiteral("/bin/true"), strBin + QStringLiteral("/CollabCheckZomb")));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), strBin + QStringLiteral("/CollabCheckLongName")));
    // CheckProcessRun answers the reverse of a truth value: 0 when a process of that name runs, 1
    // when none does.
    QCOMPARE(CNUVMaster::CheckProcessRun("CollabCheckRun"), 1);
    QProcess *pRunning = new QProcess;
    mlstChildren << pRunning;
    pRunning->start(strBin + QStringLiteral("/CollabCheckRun"), {QStringLiteral("60")});
    QVERIFY(pRunning->waitForStarted());
    QTRY_COMPARE(CNUVMaster::CheckProcessRun("CollabCheckRun"), 0);
    // The name is one letter short of the running program's, so this shows that a mere beginning
    // of a name does not match.
    QCOMPARE(CNUVMaster::CheckProcessRun("CollabCheckRu"), 1);

    QProcess *pLong = new QProcess;
    mlstChildren << pLong;
    pLong->start(strBin + QStringLiteral("/CollabCheckLongName"), {QStringLiteral("60")});
    QVERIFY(pLong->waitForStarted());
    // "CollabCheckLongName" has 19 characters and the kernel keeps the first 15,
    // "CollabCheckLong". The cut name is found and the full one is not.
    QTRY_COMPARE(CNUVMaster::CheckProcessRun("CollabCheckLong"), 0);
    QCOMPARE(CNUVMaster::CheckProcessRun("CollabCheckLongName"), 1);

    // The shell starts the program and becomes a sleep that never reaps it.
    QProcess *pParent = new QProcess;
    mlstChildren << pParent;
    pParent->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                               strBin + QStringLiteral("/CollabCheckZomb & exec sleep 60")});
    QVERIFY(pParent->waitForStarted());
    // The check also answers 1 before the program has started at all, so the test first waits
    // until ps lists it in state Z. The shell passes on grep's exit status, which is 0 on a match.
    QTRY_VERIFY(QProcess::execute(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("ps -eo stat,comm | grep -q '^Z.*CollabCheckZomb'")})
                == 0);
    QCOMPARE(CNUVMaster::CheckProcessRun("CollabCheckZomb"), 1);
}

void TstCollabParticipant::viewerStart_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("started");   // arguments, "" for no start

    QTest::newRow("version 13 listens") << 13 << QStringLiteral("10.1.2.3") << false
                                        << QStringLiteral("--Listen 9990");
    QTest::newRow("version 14 connects out") << 14 << QStringLiteral("10.1.2.3") << false
                                             << QStringLiteral("--newConnect 10.1.2.3:9992");
    QTest::newRow("host name") << 15 << QStringLiteral("unit-7.example") << false
                               << QStringLiteral("--newConnect unit-7.example:9992");
    QTest::newRow("a running viewer suppresses it") << 15 << QStringLiteral("10.1.2.3") << true << QString();
    // A unit address that looks like an option would reach the viewer's command line as one, so no
    // viewer may be started for it.
    QTest::newRow("no option for an address") << 15 << QStringLiteral("--Listen") << false << QString();
}

void TstCollabParticipant::viewerStart()
{
    QFETCH(int, version);
    QFETCH(QString, unit);
    QFETCH(bool, running);
    QFETCH(QString, started);

    const QString strRecord = mpEnv->path(QStringLiteral("viewer-args.txt"));
    QFile::remove(strRecord);
    const QString strStandIn = mpEnv->writeScript(QStringLiteral("standin/NUVViewer"),
                                                  "echo \"$@\" > '" + strRecord.toLocal8Bit() + "'\n");
    mpEnv->setIniValue(QStringLiteral("programs/NUVViewer"), strStandIn);
    QProcess oOther;
    if (running) {
        const QString strBin = mpEnv->path(QStringLiteral("bin"));
        QDir().mkpath(strBin);
        // QFile::copy does not overwrite, so a file left from before would make the copy fail.
        QFile::remove(strBin + QStringLiteral("/NUVViewer"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), strBin + QStringLiteral("/NUVViewer")));
        oOther.start(strBin + QStringLiteral("/NUVViewer"), {QStringLiteral("60")});
        QVERIFY(oOther.waitForStarted());
        QTRY_COMPARE(CNUVMaster::CheckProcessRun("NUVViewer"), 0);
    } else {
        // A viewer still running from earlier would suppress the start, so rows that expect one
        // wait until none is seen.
        QTRY_COMPARE(CNUVMaster::CheckProcessRun("NUVViewer"), 1);
    }

    mpMaster->mpData->SetT7Version(version);
    mpMaster->mpData->mstrUnitAddress = unit;
    // A request made while viewing starts nothing, so what an earlier row left behind has to be
    // cleared first.
    mpMaster->mpData->mbViewing = false;
    mpMaster->mpData->mstrStreamingIp.clear();
    mpMaster->onSlotStartViewer(QStringLiteral("tessaloadmin@127.0.0.1"));
    // Viewing counts as on even in the rows where no program is started.
    QVERIFY(mpMaster->mpData->mbViewing);
    QCOMPARE(mpMaster->GetJidForViewer(), QStringLiteral("tessaloadmin@127.0.0.1"));
    if (started.isEmpty()) {
        // That something does not happen cannot be waited for, so an unwanted start gets half a
        // second to leave its record.
        QTest::qWait(500);
        QVERIFY(!QFile::exists(strRecord));
    } else {
        // The shell creates the file before echo writes to it. Waiting for the final newline
        // avoids reading it empty or half written.
        QTRY_VERIFY(QFile::exists(strRecord) && mpEnv->readFile(QStringLiteral("viewer-args.txt")).endsWith('\n'));
        QCOMPARE(QString::fromUtf8(mpEnv->readFile(QStringLiteral("viewer-args.txt"))).trimmed(), started);
    }
    // A second request while viewing starts nothing.
    QFile::remove(strRecord);
    mpMaster->onSlotStartViewer(QStringLiteral("tessaloadmin@127.0.0.1"));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(strRecord));
    if (running) {
        oOther.kill();
        oOther.waitForFinished();
    }
    mpMaster->mpData->mbViewing = false;
    mpWindow->CloseWhiteBoard();
}

// Grabs the whole screen, other programs' windows included, and reads one pixel at 3/10 and one at
// 7/10 of the width, at half height. On a screen 1000 wide that is x = 300 and x = 700. The limits
// of 190 and 70 leave room for the colour loss of a compressed picture: a green of 200 still
// passes, a mixed colour does not.
bool TstCollabParticipant::showsThePattern() const
{
    // The viewer keeps the picture's shape: sample inside either half of it.
    const QImage cShot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QColor cLeft = cShot.pixelColor(cShot.width() * 3 / 10, cShot.height() / 2);
    const QColor cRight = cShot.pixelColor(cShot.width() * 7 / 10, cShot.height() / 2);
    return cLeft.green() > 190 && cLeft.red() < 70 && cLeft.blue() < 70 && cRight.blue() > 190
        && cRight.red() < 70 && cRight.green() < 70;
}

void TstCollabParticipant::viewerShowsTheUnitScreen_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("above 13: fetched from the unit's 9992") << 15;
    QTest::newRow("13: pushed by the unit to 9990") << 13;
}

void TstCollabParticipant::viewerShowsTheUnitScreen()
{
    QFETCH(int, version);
    // The room unit's display: green left, blue right.
    const QString strUnit = startXvfb({});
    QVERIFY(!strUnit.isEmpty());
    // The two windows of 320 by 480 fill the 640 by 480 display that startXvfb asks for; change
    // the sizes together.
    CollabXWindow oLeft(strUnit, QSize(320, 480), 0x00ff00);
    CollabXWindow oRight(strUnit, QSize(320, 480), 0x0000ff);
    QVERIFY(oLeft.isOpen() && oRight.isOpen());
    oLeft.show(QPoint(0, 0));
    oRight.show(QPoint(320, 0));

    mpEnv->setIniValue(QStringLiteral("programs/NUVViewer"), TestEnv::binDir() + QStringLiteral("/NUVViewer"));
    QTRY_COMPARE(CNUVMaster::CheckProcessRun("NUVViewer"), 1);
    // A picture left over from the row before would make the long wait below succeed at once.
    QVERIFY(!showsThePattern());
    mpMaster->mpData->SetT7Version(version);
    mpMaster->mpData->mstrUnitAddress = QStringLiteral("127.0.0.1");
    mpMaster->mpData->mbViewing = false;
    mpMaster->mpData->mstrStreamingIp.clear();
    // The viewer starts before the unit's server. For version 13 it has to be there to receive the
    // push; for 15 nothing may be listening on 9992 yet when it first tries.
    mpMaster->onSlotStartViewer(QStringLiteral("tessaloadmin@127.0.0.1"));
    QVERIFY(mpMaster->mpViewerProcess);

    // The room unit's presentation server on its display, with the arguments
    // the unit's client gives it: serving while it shares, or sent to this
    // client's address once it reported it.
    QProcess oUnitServer;
    QProcessEnvironment oEnv = QProcessEnvironment::systemEnvironment();
    oEnv.insert(QStringLiteral("DISPLAY"), strUnit);
    oUnitServer.setProcessEnvironment(oEnv);
    // The server's output goes to the test's own output, while its input stays open for the
    // "allow" line written below.
    oUnitServer.setProcessChannelMode(QProcess::ForwardedChannels);
    oUnitServer.start(TestEnv::binDir() + QStringLiteral("/NUVPresentationServer"),
                      version > 13 ? QStringList{QStringLiteral("--serve"), QStringLiteral("9992"),
                                                 QStringLiteral("tessaloadmin")}
                                   : QStringList{mpMaster->PresentationArgument(QStringLiteral("127.0.0.1"))});
    QVERIFY(oUnitServer.waitForStarted());
    // As the unit's client admits the address this client reported.
    if (version > 13)
        oUnitServer.write("allow 127.0.0.1\n");
    QTRY_VERIFY_WITH_TIMEOUT(showsThePattern(), 45000);

    // Stopping the view ends the viewer this client started; the unit's
    // server of a pushed screen ends with the viewer's connection.
    QPointer<QProcess> pProcess = mpMaster->mpViewerProcess;
    mpMaster->onSlotStopViewer(QStringLiteral("tessaloadmin@127.0.0.1"));
    QTRY_VERIFY(!pProcess || pProcess->state() == QProcess::NotRunning);
    QTRY_COMPARE(CNUVMaster::CheckProcessRun("NUVViewer"), 1);
    if (version > 13) {
        // A serving unit is not tied to one viewer, so it must survive the viewer's end and is
        // terminated by the test.
        QCOMPARE(oUnitServer.state(), QProcess::Running);
        oUnitServer.terminate();
    }
    QVERIFY(TestEnv::waitEnded(oUnitServer, 60000));
    // Only the pushing server ends by itself, so only its exit code says whether it ended well.
    if (version <= 13)
        QCOMPARE(oUnitServer.exitCode(), 0);
}

// The process check reads the machine's whole process list, where other
// programs called NUVViewer may run: where it may, the test runs in a
// process namespace of its own, with a /proc of its own.
static void ownProcessList(char **argv)
{
    // The variable marks the copy started inside the namespace. That copy runs main from the
    // beginning again and would otherwise start yet another one without end.
    if (qEnvironmentVariableIsSet("TESSALO_OWN_PROCESS_LIST"))
        return;
    qputenv("TESSALO_OWN_PROCESS_LIST", "1");
    // Tried first with a harmless command, because execvp replaces this process and leaves no way
    // back. Where unshare is missing or not permitted, the tests go on with the machine's full
    // process list.
    if (std::system("unshare --pid --fork --mount-proc --kill-child true >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "no process namespace of its own: other NUVViewer processes are seen\n");
        return;
    }
    // The test's own command line is appended behind the options, so "test -v2" becomes "unshare
    // --pid --fork --mount-proc --kill-child test -v2". The fork is needed because a new process
    // namespace holds only children, not the caller, and execvp needs the null pointer at the end.
    std::vector<char *> vArgs = {const_cast<char *>("unshare"), const_cast<char *>("--pid"),
                                 const_cast<char *>("--fork"), const_cast<char *>("--mount-proc"),
                                 const_cast<char *>("--kill-child")};
    for (char **p = argv; *p; ++p)
        vArgs.push_back(*p);
    vArgs.push_back(nullptr);
    // Returns only on failure; main then carries on in this process.
    execvp("unshare", vArgs.data());
}

int main(int argc, char **argv)
{
    // Comes first so that the X server and all helper processes are started inside the new
    // namespace and show up in its /proc.
    ownProcessList(argv);
    return runWithOwnXServer(argc, argv, [argc, argv](TestEnv *pEnv) {
        TstCollabParticipant oTest(pEnv);
        return QTest::qExec(&oTest, argc, argv);
    });
}

#include "tst_collabparticipant.moc"
