// The room unit's own client's viewer link, across a real socket: a
// listener of the test on 127.0.0.1:9991 plays the viewer program, one on
// 9984 the display program. Codes are checked byte for byte. The presenters
// the client allows are named by the address the unit's login table (a
// scratch unit database) holds for them.
#include "CLinuxViewerClnt.h"
#include "CNUVNotification.h"
#include "LinksSupport.h"
#include "TestEnv.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

class TestViewerLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendWithoutViewerThenDelivered();
    void postMessage_data();
    void postMessage();
    void postMessageThrottled();
    void answers_data();
    void answers();
    void roomCodeAnswerAsksDisplay();
    void answerFileStaysBounded();
    void notificationCodes_data();
    void notificationCodes();
    void hdmiCommandSwitchesThroughViewer();
    void captureReleases_data();
    void captureReleases();
    void leavingPresenterClosed();
    void grantReachesTheViewerFirst();
    void restartedViewerGetsTheLinkBack();

private:
    QByteArray le(qint32 n) { QByteArray b(4, 0); qToLittleEndian(n, b.data()); return b; }
    // Sends a login code as a marker and returns what reached the viewer
    // before it (the link keeps the order of its items); "<no marker>" when
    // it did not come.
    QByteArray sentBeforeMarker()
    {
        const QByteArray baMarker = le(CLinuxViewerClnt::knLoggedIn);
        mpEngine->mpViewerClient->SendCommand(int(CLinuxViewerClnt::knLoggedIn));
        QByteArray ba = mpViewer->takeUntil(baMarker);
        if (!ba.endsWith(baMarker))
            return QByteArrayLiteral("<no marker>");
        ba.chop(baMarker.size());
        return ba;
    }

    TestEnv *mpEnv = nullptr;
    TestPeer *mpDisplay = nullptr;
    TestPeer *mpViewer = nullptr;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpEngine = nullptr;
};

void TestViewerLink::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    mpEnv->writeConfigFile(QStringLiteral("ipadd.txt"), "127.0.0.1\n");
    mpEnv->setIniValue(QStringLiteral("client/viewer_answer_file_max_bytes"), QStringLiteral("2048"));
    mpDisplay = new TestPeer(9984);
    QVERIFY2(mpDisplay->isListening(), "port 9984 is taken");
    installBuildTraits();
    {
        // The engine dials the viewer with its first send, not when it is
        // made: by the time the window's own login has registered with the
        // display program, nothing has reached for the viewer's port.
        TestPeer oEarly(CLinuxViewerClnt::knPort);
        QVERIFY2(oEarly.isListening(), "port 9991 is taken");
        mpWindow = new CMainWindow;
        mpEngine = mpWindow->Master();
        QVERIFY(mpEngine->mpViewerClient);
        QVERIFY(mpDisplay->waitForConnection());
        QVERIFY(!mpDisplay->takeUntil("</Register>").isEmpty());
        QCOMPARE(oEarly.connections(), 0);
    }
    // From here on no viewer listens until sendWithoutViewerThenDelivered
    // starts one.
}

void TestViewerLink::cleanupTestCase()
{
    delete mpWindow;
    delete mpViewer;
    delete mpDisplay;
    delete mpEnv;
}

void TestViewerLink::sendWithoutViewerThenDelivered()
{
    // Nobody listens: the item is dropped, nothing blocks for good.
    mpEngine->mpViewerClient->SendCommand(int(CLinuxViewerClnt::knLoggedIn));
    mpViewer = new TestPeer(CLinuxViewerClnt::knPort);
    QVERIFY2(mpViewer->isListening(), "port 9991 is taken");
    QCOMPARE(mpViewer->connections(), 0);
    // The next send connects and is delivered; the dropped one is gone.
    mpEngine->mpViewerClient->SendCommand(int(CLinuxViewerClnt::knLoggedIn));
    QVERIFY(mpViewer->waitForConnection());
    QCOMPARE(mpViewer->takeBytes(4), QByteArray("\x1c\x00\x00\x00", 4));
    QTest::qWait(50);
    QCOMPARE(mpViewer->data(), QByteArray());
}

void TestViewerLink::postMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("four letters") << "anna" << QByteArray("\x17\0\0\0\x04\0\0\0anna", 12);
    QTest::newRow("outside Latin-1") << QString::fromUtf8("j\xc3\xb6\xe2\x82\xac")
                                     << QByteArray("\x17\0\0\0\x03\0\0\0j\xf6?", 11);
}

void TestViewerLink::postMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // One message a second: wait out the previous row's.
    QTRY_VERIFY(!mpEngine->mbMessagePosted);
    mpEngine->sendPostMsg(name);
    QCOMPARE(mpViewer->takeBytes(bytes.size()), bytes);
}

void TestViewerLink::postMessageThrottled()
{
    QTRY_VERIFY(!mpEngine->mbMessagePosted);
    mpEngine->sendPostMsg(QStringLiteral("one"));
    mpEngine->sendPostMsg(QStringLiteral("two"));   // within the second: dropped
    QCOMPARE(mpViewer->takeBytes(11), QByteArray("\x17\0\0\0\x03\0\0\0one", 11));
    QTRY_VERIFY(!mpEngine->mbMessagePosted);
    mpEngine->sendPostMsg(QStringLiteral("six"));
    QCOMPARE(mpViewer->takeBytes(11), QByteArray("\x17\0\0\0\x03\0\0\0six", 11));
    QCOMPARE(mpViewer->data(), QByteArray());
}

void TestViewerLink::answers_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("26 with line end") << false << QByteArray("26\n") << true << false;
    QTest::newRow("27") << true << QByteArray("27") << false << false;
    QTest::newRow("blank before 27") << true << QByteArray(" 27") << true << true;
    QTest::newRow("26 then NUL and more") << false << QByteArray("26\0xx", 5) << true << false;
    QTest::newRow("unknown") << false << QByteArray("99 hello") << false << true;
}

void TestViewerLink::answers()
{
    QFETCH(bool, before);
    QFETCH(QByteArray, answer);
    QFETCH(bool, after);
    QFETCH(bool, toFile);
    const QString strFile = CLinuxViewerClnt::AnswerFilePath();
    QFile::remove(strFile);
    mpEngine->mbCaptureCard = before;
    mpViewer->socket()->write(answer);
    if (toFile) {
        QTRY_VERIFY(QFile::exists(strFile));
        QCOMPARE(mpEnv->readFile(QStringLiteral("config/DataFromViewerSocket.txt")), answer);
    } else {
        QTRY_COMPARE(mpEngine->mbCaptureCard, after);
        QTest::qWait(50);
        QVERIFY(!QFile::exists(strFile));
    }
    QCOMPARE(mpEngine->mbCaptureCard, after);
}

void TestViewerLink::roomCodeAnswerAsksDisplay()
{
    mpDisplay->data().clear();
    mpViewer->socket()->write("30");
    QCOMPARE(mpDisplay->takeUntil("showRcode|"), QByteArray("showRcode|"));
}

void TestViewerLink::answerFileStaysBounded()
{
    const QString strFile = CLinuxViewerClnt::AnswerFilePath();
    QFile::remove(strFile);
    QByteArray baLast;
    for (int i = 0; i < 12; ++i) {
        baLast = "answer " + QByteArray::number(i) + ' ' + QByteArray(480, 'a' + i) + '\n';
        mpViewer->socket()->write(baLast);
        mpViewer->socket()->flush();
        QTRY_VERIFY(mpEnv->readFile(QStringLiteral("config/DataFromViewerSocket.txt")).endsWith(baLast));
    }
    const QByteArray baFile = mpEnv->readFile(QStringLiteral("config/DataFromViewerSocket.txt"));
    QVERIFY2(baFile.size() <= 2048, QByteArray::number(baFile.size()).constData());
    QVERIFY(baFile.endsWith(baLast));
    QVERIFY(!baFile.contains("answer 0 "));
}

void TestViewerLink::notificationCodes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("runningBefore");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("runningAfter");
    QTest::newRow("card, value 1") << "-ksbCaptureCard" << "1" << true << QByteArray("\x15\0\0\0", 4) << false;
    QTest::newRow("card, value 10") << "-ksbCaptureCard" << "10" << true << QByteArray("\x15\0\0\0", 4) << true;
    QTest::newRow("card, no file") << "-ksbCaptureCard" << "1" << false << QByteArray("\x15\0\0\0", 4) << false;
    QTest::newRow("picture in picture") << "-ksbPIPMode" << "0" << true << QByteArray("\x16\0\0\0", 4) << true;
    QTest::newRow("other key") << "-ksbPause" << "1" << true << QByteArray() << true;
}

void TestViewerLink::notificationCodes()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, runningBefore);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, runningAfter);
    mpEngine->CreateNotificationBridge();
    QVERIFY(mpEngine->mpNotification);
    QVERIFY(!mpEngine->mpNotification->Center());   // this build has no notification center
    if (runningBefore)
        mpEnv->writeConfigFile(QStringLiteral("running.txt"), "1");
    else
        mpEnv->removeConfigFile(QStringLiteral("running.txt"));
    mpViewer->data().clear();
    mpEngine->CommandForNotification(key, value);
    if (!bytes.isEmpty())
        QCOMPARE(mpViewer->takeBytes(bytes.size()), bytes);
    QCOMPARE(sentBeforeMarker(), QByteArray());
    QTest::qWait(50);
    QCOMPARE(mpViewer->data(), QByteArray());
    QCOMPARE(QFile::exists(mpEnv->configDir() + QStringLiteral("/running.txt")), runningAfter);
}

void TestViewerLink::hdmiCommandSwitchesThroughViewer()
{
    // Card 1 shown (running.txt): "off" switches it, "on" does not.
    mpEnv->writeConfigFile(QStringLiteral("running.txt"), "1");
    mpViewer->data().clear();
    mpEngine->onCaptureCard1CommandRecived(true);
    QCOMPARE(sentBeforeMarker(), QByteArray());
    QTest::qWait(50);
    QCOMPARE(mpViewer->data(), QByteArray());
    mpEngine->onCaptureCard1CommandRecived(false);
    QCOMPARE(mpViewer->takeBytes(4), QByteArray("\x15\0\0\0", 4));
}

// A full-screen grant releases the capture inputs 100 and 200 ms after the
// presenters were told, by the unit's number of inputs.
void TestViewerLink::captureReleases_data()
{
    QTest::addColumn<int>("screens");
    QTest::addColumn<bool>("mediaMode");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("pip");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("presenters");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray ba24("\x18\0\0\0", 4), ba25("\x19\0\0\0", 4);
    QTest::newRow("first screen, two inputs") << 1 << false << 2 << false << 1 << 0 << ba24 + ba24;
    QTest::newRow("second screen, two inputs") << 1 << false << 2 << false << 2 << 0 << ba25 + ba25;
    QTest::newRow("one input") << 1 << false << 1 << false << 1 << 0 << ba24;
    QTest::newRow("picture-in-picture keeps input 1") << 1 << false << 2 << true << 1 << 0 << ba24;
    QTest::newRow("media mode stops the second screen") << 2 << true << 2 << false << 1 << 0 << ba25 + ba25;
    // One presenter on two screens: the other screen is still free.
    QTest::newRow("two screens with room left") << 2 << false << 2 << false << 1 << 1 << QByteArray();
    QTest::newRow("no capture inputs") << 1 << false << 0 << false << 1 << 0 << QByteArray();
}

void TestViewerLink::captureReleases()
{
    QFETCH(int, screens);
    QFETCH(bool, mediaMode);
    QFETCH(int, inputs);
    QFETCH(bool, pip);
    QFETCH(int, mode);
    QFETCH(int, presenters);
    QFETCH(QByteArray, bytes);
    mpViewer->data().clear();
    for (int i = 0; i < presenters; ++i) {
        participantDetails oRecord;
        oRecord.mstrBareJid = QStringLiteral("p%1@127.0.0.1").arg(i);
        oRecord.mnState = 1;
        mpEngine->mpData->mmapParticipants.insert(oRecord.mstrBareJid, oRecord);
    }
    mpEngine->mpData->mnLocalScreens = screens;
    mpEngine->mpData->mbMediaMode = mediaMode;
    mpEngine->mnUnitValue = inputs;
    if (pip)
        mpEnv->writeConfigFile(QStringLiteral("runningpip.txt"), "1");
    mpEngine->SendStopAtGrantDisplayFull(mode);
    if (bytes.isEmpty()) {
        QTest::qWait(500);
        QCOMPARE(mpViewer->data(), QByteArray());
    } else {
        QCOMPARE(mpViewer->takeBytes(bytes.size()), bytes);
        QTest::qWait(300);
        QCOMPARE(mpViewer->data(), QByteArray());
    }
    mpEnv->removeConfigFile(QStringLiteral("runningpip.txt"));
    mpEngine->mpData->mmapParticipants.clear();
    mpEngine->mpData->mbMediaMode = false;
    mpEngine->mpData->mnLocalScreens = 1;
    mpEngine->mnUnitValue = 0;
}

// The viewer closes what a presenter who left still shows: 29, the name's
// length, the name.
void TestViewerLink::leavingPresenterClosed()
{
    mpViewer->data().clear();
    mpEngine->ForceShutdownUserDisplay(QStringLiteral("bob"), QStringLiteral("bob@127.0.0.1"));
    QCOMPARE(mpViewer->takeBytes(11), QByteArray("\x1d\0\0\0\x03\0\0\0bob", 11));
}

// The viewer hears whom the unit let present before the participant is
// told; the display program hears who presents with its hide word.
void TestViewerLink::grantReachesTheViewerFirst()
{
    {
        QSqlQuery oQuery(mpEnv->database());
        QVERIFY(oQuery.exec(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, ProcessDateTime, Success) "
                                           "VALUES ('anna', '127.0.0.5', now(), 1)")));
    }
    const QString strJid = QStringLiteral("anna@127.0.0.1");
    participantDetails oAnna;
    oAnna.mstrBareJid = strJid;
    oAnna.mstrUserName = QStringLiteral("anna");
    oAnna.mnGroupId = 9;
    mpEngine->mpData->mmapParticipants.insert(strJid, oAnna);
    mpViewer->data().clear();
    // A participant is allowed only once it was granted.
    mpEngine->SendMessageToNUVPlayer();
    QCOMPARE(sentBeforeMarker(), QByteArray());
    mpEngine->NoteDisplayGrant(strJid);
    QCOMPARE(sentBeforeMarker(), le(31) + le(9) + QByteArray("127.0.0.5"));

    mpDisplay->data().clear();
    mpEngine->mpData->mmapParticipants[strJid].mnState = 1;
    mpEngine->SendMessageToNUVPlayer();
    QCOMPARE(mpDisplay->takeUntil("127.0.0.5"), QByteArray("<HideAll>|127.0.0.5"));
    QCOMPARE(sentBeforeMarker(), QByteArray());

    // It leaves: nobody is allowed any more.
    mpEngine->mpData->mmapParticipants.remove(strJid);
    mpEngine->mpData->msetGrantedJids.remove(strJid);
    mpEngine->mpData->mhPresenterAddress.remove(strJid);
    mpEngine->SendMessageToNUVPlayer();
    QCOMPARE(sentBeforeMarker(), le(31) + le(0));
    QCOMPARE(mpDisplay->takeUntil("<ShowAll>"), QByteArray("<ShowAll>"));
}

// A viewer that went and came back gets the link again, with what the
// client told it at login.
void TestViewerLink::restartedViewerGetsTheLinkBack()
{
    const bool bWasLoggedIn = mpEngine->mbLoggedIn;
    mpEngine->mbLoggedIn = true;
    delete mpViewer;
    mpViewer = nullptr;
    TestPeer *pRestarted = new TestPeer(CLinuxViewerClnt::knPort);
    QVERIFY2(pRestarted->isListening(), "port 9991 is taken");
    mpViewer = pRestarted;
    QVERIFY(mpViewer->waitForConnection(1, 20000));
    QCOMPARE(mpViewer->takeBytes(12), le(CLinuxViewerClnt::knLoggedIn) + le(31) + le(0));
    QCOMPARE(sentBeforeMarker(), QByteArray());
    mpEngine->mbLoggedIn = bWasLoggedIn;
}

QTEST_MAIN(TestViewerLink)
#include "tst_viewerlink.moc"
