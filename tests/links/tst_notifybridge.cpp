// The participant build's notification bridge over its local-socket
// notification center: what the client posts an outside observer reads,
// and what an outside program (a separate process) posts reaches the engine.
#include "CLocalNotificationCenter.h"
#include "CNUVNotification.h"
#include "LinksSupport.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QtTest>

// Checks both directions of the bridge on one main window and one engine that the slots share.
// initTestCase points HOME at the scratch home, makes the window, borrows the notification center
// from the engine's bridge and opens a second listener in the same folder. Outgoing posts start at
// CommandForNotification and arrive as encoded lines in mbaOutside; incoming ones are written to
// the center's ListenPath and show in the engine's fields. Delivery needs the event loop, so
// results are awaited with the QTRY macros. Engine state survives from slot to slot, so a slot
// sets the fields it compares before it acts.
class TestNotifyBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void participantHasNoLinks();
    void postReachesOutsideObserver_data();
    void postReachesOutsideObserver();
    void staleSocketFileIsRemoved();
    void outsideProgramPostReachesEngine();
    void wrongObjectAndBrokenLinesIgnored();
    void closedFlagSilencesOneDisconnect();
    void closeBeforeLoginAsksNothing();
    void mediaStatusPausesPresentation_data();
    void mediaStatusPausesPresentation();

private:
    void postReverse(const QString &strKey, const QString &strValue);
    QString folder() const { return mpCenter->Folder(); }

    TestEnv *mpEnv = nullptr;
    QByteArray mbaOldHome;
    CMainWindow *mpWindow = nullptr;
    CNUVMaster *mpEngine = nullptr;
    // Borrowed from the engine's bridge: cleanupTestCase does not delete it, and folder() can be
    // used only once initTestCase has set it.
    CLocalNotificationCenter *mpCenter = nullptr;
    QLocalServer *mpOutside = nullptr;
    // Collects the bytes of all connections to the outside observer in one buffer; a slot clears
    // it before it posts.
    QByteArray mbaOutside;
};

void TestNotifyBridge::initTestCase()
{
    mpEnv = new TestEnv;
    // HOME has to change before the window and the bridge are made, because the folder checked
    // below is derived from it. The old value is kept for cleanupTestCase.
    mbaOldHome = qgetenv("HOME");
    qputenv("HOME", mpEnv->home().toLocal8Bit());   // the participant's data folder is ~/Tessalo
    mpEnv->writeScript(QStringLiteral("bin/killall"),
                       "echo \"$@\" >> \"" + mpEnv->path(QStringLiteral("killall.log")).toLocal8Bit() + "\"\n");
    mpEnv->setIniValue(QStringLiteral("programs/killall"), mpEnv->path(QStringLiteral("bin/killall")));
    installBuildTraits();
    mpWindow = new CMainWindow;
    mpEngine = mpWindow->Master();
    mpEngine->CreateNotificationBridge();
    QVERIFY(mpEngine->mpNotification);
    mpCenter = qobject_cast<CLocalNotificationCenter *>(mpEngine->mpNotification->Center());
    QVERIFY(mpCenter);
    // The data folder is named after the brand, taken from the program's name.
    QCOMPARE(mpCenter->Folder(), mpEnv->home() + QLatin1Char('/') + mpWindow->ApplicationName()
                                     + QStringLiteral("/notifications"));
    QVERIFY(QFileInfo::exists(mpCenter->ListenPath()));

    // An outside observer: any program that listens in the folder.
    mpOutside = new QLocalServer(this);
    QVERIFY(mpOutside->listen(folder() + QStringLiteral("/outside.sock")));
    connect(mpOutside, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the loop empties the queue.
        // Each socket deletes itself once its peer has hung up.
        while (QLocalSocket *pSocket = mpOutside->nextPendingConnection()) {
            connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { mbaOutside += pSocket->readAll(); });
            connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        }
    });
}

void TestNotifyBridge::cleanupTestCase()
{
    // The window goes while HOME still names the folder it was made with, and the environment that
    // supplied that folder goes last.
    delete mpWindow;
    // The server is a child of this object; deleting it here also takes it off its parent, so it
    // is not deleted a second time.
    delete mpOutside;
    qputenv("HOME", mbaOldHome);
    delete mpEnv;
}

void TestNotifyBridge::participantHasNoLinks()
{
    QVERIFY(!mpEngine->mbGateway);
    QVERIFY(!mpEngine->mpViewerClient);
    QVERIFY(!mpEngine->mpApiClient);
    // The bridge observes the eleven received keys, one of them twice.
    QCOMPARE(CNUVNotification::ReceivedKeys().size(), 11);
    // The size above counts entries and not names, so the repeated key takes two of the eleven
    // places.
    QCOMPARE(CNUVNotification::ReceivedKeys().count(QStringLiteral("-ksbViewerClosed")), 2);
}

void TestNotifyBridge::postReachesOutsideObserver_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("picture in picture") << "-ksbPIPMode" << "1";
    QTest::newRow("control") << "-ksbcontrol_Wid" << "0";
    // The value holds a quotation mark and a real line end. Unescaped, the line end would split
    // the record in two, which the count of line ends in the test would show.
    QTest::newRow("quote and line end in value") << "-ksbPause" << "a\"b\nc";
}

void TestNotifyBridge::postReachesOutsideObserver()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    mbaOutside.clear();
    mpEngine->CommandForNotification(key, value);
    // A record is complete only with its closing line end, so decoding has to wait for it.
    QTRY_VERIFY(mbaOutside.endsWith('\n'));
    QCOMPARE(mbaOutside.count('\n'), 1);
    QString strName, strObject;
    QVariantMap mapInfo;
    // Trimming takes off the closing line end only; a line end inside the value is escaped at this
    // point and survives.
    QVERIFY(CLocalNotificationCenter::DecodeLine(mbaOutside.trimmed(), &strName, &strObject, &mapInfo));
    QCOMPARE(strName, QStringLiteral("ChangedNotification"));
    QCOMPARE(strObject, key);
    QCOMPARE(mapInfo.value(QStringLiteral("CommandSymbol")).toString(), key);
    QCOMPARE(mapInfo.value(QStringLiteral("NewValue")).toString(), value);
    QCOMPARE(mapInfo.size(), 2);
    // For this row the raw bytes are compared too, which pins down field order and spacing that
    // the decoded checks above cannot see.
    if (key == QLatin1String("-ksbPIPMode"))
        QCOMPARE(mbaOutside, QByteArray("{\"name\":\"ChangedNotification\",\"object\":\"-ksbPIPMode\","
                                        "\"userInfo\":{\"CommandSymbol\":\"-ksbPIPMode\",\"NewValue\":\"1\"}}\n"));
}

void TestNotifyBridge::staleSocketFileIsRemoved()
{
    // An ordinary file with a socket's name and no listener behind it, like the file a program
    // leaves when it ends without tidying up.
    const QString strDead = folder() + QStringLiteral("/4000000.sock");
    QFile oDead(strDead);
    QVERIFY(oDead.open(QIODevice::WriteOnly));
    oDead.close();
    mbaOutside.clear();
    mpEngine->CommandForNotification(QStringLiteral("-ksbtouch"), QStringLiteral("1"));
    // Checked directly after the call without waiting, so the removal has to happen within the
    // post itself.
    QVERIFY(!QFileInfo::exists(strDead));
    QTRY_VERIFY(mbaOutside.contains("-ksbtouch"));   // the live observer still got it
}

// Plays an outside program: each call opens its own connection, writes one line with the key as
// both object and CommandSymbol, and hangs up. The engine reacts only when the event loop runs
// again, so callers wait for the effect. A failed QVERIFY here marks the test failed but returns
// from this helper only.
void TestNotifyBridge::postReverse(const QString &strKey, const QString &strValue)
{
    QVariantMap mapInfo;
    mapInfo.insert(QStringLiteral("CommandSymbol"), strKey);
    mapInfo.insert(QStringLiteral("NewValue"), strValue);
    QLocalSocket oSocket;
    oSocket.connectToServer(mpCenter->ListenPath());
    QVERIFY(oSocket.waitForConnected(2000));
    oSocket.write(CLocalNotificationCenter::EncodeLine(QStringLiteral("ReverseNotification"), strKey, mapInfo));
    QVERIFY(oSocket.waitForBytesWritten(2000));
    oSocket.disconnectFromServer();
}

void TestNotifyBridge::outsideProgramPostReachesEngine()
{
    // A program of its own, not linked with the client: it writes one line
    // to the client's socket in the folder.
    mpEngine->mpData->mnScreenNumber = -1;
    // The literals join into one script. The doubled backslash before the n reaches Python as an
    // escape, which turns it into the line end that closes the record. With -c, the socket path
    // passed after the script is sys.argv[1].
    const QByteArray baScript =
        "import socket,sys\n"
        "s=socket.socket(socket.AF_UNIX,socket.SOCK_STREAM)\n"
        "s.connect(sys.argv[1])\n"
        "s.sendall(b'{\"name\":\"ReverseNotification\",\"object\":\"-ksbScreenNumber\","
        "\"userInfo\":{\"CommandSymbol\":\"-ksbScreenNumber\",\"NewValue\":\"1\"}}\\n')\n"
        "s.close()\n";
    QProcess oPoster;
    oPoster.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(baScript),
                                                       mpCenter->ListenPath()});
    QVERIFY(TestEnv::waitEnded(oPoster, 60000));
    QCOMPARE(oPoster.exitCode(), 0);
    // The field was set to -1 above, so a 1 can only have come from the other process.
    QTRY_COMPARE(mpEngine->mpData->mnScreenNumber, 1);
}

void TestNotifyBridge::wrongObjectAndBrokenLinesIgnored()
{
    mpEngine->mpData->mnScreenNumber = -1;
    QLocalSocket oSocket;
    oSocket.connectToServer(mpCenter->ListenPath());
    QVERIFY(oSocket.waitForConnected(2000));
    QVariantMap mapInfo{{QStringLiteral("CommandSymbol"), QStringLiteral("-ksbScreenNumber")},
                        {QStringLiteral("NewValue"), QStringLiteral("5")}};
    // Observed under another object: not for the bridge.
    oSocket.write(CLocalNotificationCenter::EncodeLine(QStringLiteral("ReverseNotification"),
                                                       QStringLiteral("-ksbOther"), mapInfo));
    oSocket.write("{ not json\n");
    // This one is valid JSON but an array, so it has no name, object or userInfo to read.
    oSocket.write("[1,2]\n");
    // Inserting under the same key replaces the 5. This correct line follows the broken ones on
    // the same connection, so it arrives only if they neither closed the connection nor stopped
    // the reading.
    mapInfo.insert(QStringLiteral("NewValue"), QStringLiteral("2"));
    oSocket.write(CLocalNotificationCenter::EncodeLine(QStringLiteral("ReverseNotification"),
                                                       QStringLiteral("-ksbScreenNumber"), mapInfo));
    QVERIFY(oSocket.waitForBytesWritten(2000));
    QTRY_COMPARE(mpEngine->mpData->mnScreenNumber, 2);
    oSocket.disconnectFromServer();
}

void TestNotifyBridge::closedFlagSilencesOneDisconnect()
{
    // A registered session that an error report would end.
    mpEngine->mstrRegResult = QStringLiteral("1");
    postReverse(QStringLiteral("-ksbViewerServerClosed"), QString());
    // The two posts travel on separate connections, so the flag must be seen up before the
    // disconnect is sent; otherwise their order would not be certain.
    QTRY_VERIFY(mpEngine->mpNotification->ClosedFlag());
    postReverse(QStringLiteral("-ksbViewerServerDisconnected"), QString());
    // The first disconnect uses the flag up, which is why the same post further down is treated as
    // an error.
    QTRY_VERIFY(!mpEngine->mpNotification->ClosedFlag());
    QCOMPARE(mpEngine->mstrRegResult, QStringLiteral("1"));   // no error, no logout
    postReverse(QStringLiteral("-ksbViewerServerDisconnected"), QString());
    // "Error 20 Network timed out." and the logout that follows it.
    QTRY_COMPARE(mpEngine->mstrRegResult, QStringLiteral("0"));
}

void TestNotifyBridge::closeBeforeLoginAsksNothing()
{
    // Lines recorded by earlier slots would otherwise be mixed with those of this close-down.
    QFile::remove(mpEnv->path(QStringLiteral("killall.log")));
    // A relay and a viewer this client started (children of this process).
    QList<QSharedPointer<QProcess>> lstOwn;
    // Copies of sleep under the two program names give close-down real child processes to end;
    // left alone, they would run out after 120 seconds.
    for (const QString &strName : {QStringLiteral("Stream"), QStringLiteral("NUVViewer")}) {
        const QString strProgram = mpEnv->path(QStringLiteral("own/") + strName);
        QDir().mkpath(mpEnv->path(QStringLiteral("own")));
        // QFile::copy does not overwrite, so a copy left from before has to go first.
        QFile::remove(strProgram);
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), strProgram));
        // The shared pointer deletes the process object even when a check returns early, and a
        // QProcess kills a program that is still running when it is destroyed.
        QSharedPointer<QProcess> pOwn(new QProcess);
        pOwn->start(strProgram, {QStringLiteral("120")});
        QVERIFY(pOwn->waitForStarted(5000));
        lstOwn << pOwn;
    }
    mpWindow->show();
    QVERIFY(!mpEngine->mbLoggedIn);
    mpWindow->onSlotCloseBtnClicked(true);   // no question: it would block here
    QVERIFY(!mpWindow->isVisible());
    // Close-down ended the relay and the viewer it started, by pid: no
    // process of those names elsewhere on the machine is ended by name.
    for (const QSharedPointer<QProcess> &pOwn : lstOwn)
        QTRY_COMPARE(pOwn->state(), QProcess::NotRunning);
    QVERIFY(!mpEnv->readFile(QStringLiteral("killall.log")).contains("Stream"));
    QVERIFY(!mpEnv->readFile(QStringLiteral("killall.log")).contains("NUVViewer"));
}

// Media on the first screen pauses this client's presentation there and the
// end of the media resumes it, unless the user paused it himself.
void TestNotifyBridge::mediaStatusPausesPresentation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("presenting");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("pauseButton");
    QTest::addColumn<QString>("value");   // of "-ksbPause"; empty: none sent
    const QString strPlay = QStringLiteral("-3|ftp://10.0.0.7:9954//home/u/a.mp4");
    QTest::newRow("media starts") << strPlay << true << 1 << "pause" << "1";
    QTest::newRow("media starts, second screen") << strPlay << true << 2 << "pause" << "";
    QTest::newRow("media starts, not presenting") << strPlay << false << 1 << "pause" << "";
    QTest::newRow("media ends") << "-1" << true << 1 << "pause" << "0";
    // The name play on the pause button stands for a presentation the user has paused, so the end
    // of the media must not send a resume.
    QTest::newRow("media ends, user paused") << "-1" << true << 1 << "play" << "";
    // Position and end mark run together in one text, 0.75 and then -1, and the end must still be
    // recognised; the next row has the position alone and expects no post.
    QTest::newRow("position, then the end") << "0.75-1" << true << 1 << "pause" << "0";
    QTest::newRow("position only") << "0.75" << true << 1 << "pause" << "";
}

void TestNotifyBridge::mediaStatusPausesPresentation()
{
    QFETCH(QString, text);
    QFETCH(bool, presenting);
    QFETCH(int, screen);
    QFETCH(QString, pauseButton);
    QFETCH(QString, value);
    // The session is only pretended: the logged-in field is forced on, and the row decides the
    // presenting state, the screen and the button's name.
    mpEngine->mbLoggedIn = true;
    mpEngine->mbPresenting = presenting;
    mpEngine->mpData->mnScreenNumber = screen;
    mpWindow->mbtnpause->setAccessibleName(pauseButton);
    mbaOutside.clear();
    mpEngine->ProcessSocketData(text);
    // A post of a key nobody looks at here marks the end of what was sent.
    mpEngine->CommandForNotification(QStringLiteral("-ksbtouch"), QStringLiteral("end"));
    QTRY_VERIFY(mbaOutside.contains("-ksbtouch"));
    QStringList lstPauses;
    // Splitting leaves an empty piece after the last line end. Pieces that do not decode and posts
    // of other keys, such as the end marker, are passed over.
    for (const QByteArray &baLine : mbaOutside.split('\n')) {
        QString strName, strObject;
        QVariantMap mapInfo;
        if (CLocalNotificationCenter::DecodeLine(baLine, &strName, &strObject, &mapInfo)
            && strObject == QLatin1String("-ksbPause"))
            lstPauses << mapInfo.value(QStringLiteral("NewValue")).toString();
    }
    // An empty value column means no pause post at all, not a post with an empty value. Comparing
    // lists also catches a repeated post: the first row expects exactly one entry, 1.
    QCOMPARE(lstPauses, value.isEmpty() ? QStringList() : QStringList{value});
    // The pretended session is undone for what follows. A failed comparison above returns before
    // this point, but the next row sets these same fields again.
    mpEngine->mbLoggedIn = false;
    mpEngine->mbPresenting = false;
    mpEngine->mpData->mnScreenNumber = -1;
    mpWindow->mbtnpause->setAccessibleName(QStringLiteral("pause"));
}

QTEST_MAIN(TestNotifyBridge)
#include "tst_notifybridge.moc"
