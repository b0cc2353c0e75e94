// The engine's decision rules on their own: the allow type from the
// display's use, the presenter count, the Play record that stops media, the
// process lookup by program name, the speed figures and the full-screen
// button's visibility.
#include <QtTest>

#include "CBuildTraits.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVMaster.h"
#include "CParticipantTraits.h"
#include "TestEnv.h"

namespace {

// Answers the engine's questions about the running application with a fixed name and with whatever
// folder the constructor was given, so the test decides where application files are looked for.
class Traits : public CParticipantTraits
{
public:
    explicit Traits(const QString &strFolder) : mstrFolder(strFolder) {}
    QString applicationName() const override { return QStringLiteral("Tessalo"); }
    QString applicationFolder() const override { return mstrFolder; }
    QString mstrFolder;
};

} // namespace

// Qt Test calls initTestCase once before the other slots and cleanupTestCase once after them, so
// all tests and rows work on one window and one master. State set by one row is still there for
// the next, which is why each test sets the fields it depends on before it asks for a result.
class TestPresentRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void allowType_data();
    void allowType();
    void presenterCountStopsAtTwo();
    void mediaStopRecord();
    void processLookup_data();
    void processLookup();
    void speedFigures_data();
    void speedFigures();
    void fullScreenButton_data();
    void fullScreenButton();

private:
    void flag(const char *pszName, bool bOn);
    void setPresenters(int nCount);

    TestEnv *mpEnv = nullptr;
    CMainWindow *mpWindow = nullptr;
    // Borrowed from mpWindow, so it must not be used after the window is deleted, and cleanup does
    // not delete it separately.
    CNUVMaster *mpMaster = nullptr;
};

void TestPresentRules::initTestCase()
{
    mpEnv = new TestEnv;
    // HOME, the config folder and the traits are in place before the window is built, so anything
    // looked up during construction already resolves inside the test environment.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    QDir().mkpath(mpEnv->path(QStringLiteral("app/config")));
    CBuildTraits::install(new Traits(mpEnv->path(QStringLiteral("app"))));
    mpWindow = new CMainWindow;
    mpMaster = mpWindow->Master();
}

void TestPresentRules::cleanupTestCase()
{
    // The window goes first, while the environment it was built on still exists.
    delete mpWindow;
    delete mpEnv;
}

// Turns a flag on by creating an empty file in the config folder and off by removing it; removing
// a missing file is harmless. A failed QVERIFY in here marks the test as failed but returns only
// from this helper, so the caller carries on.
void TestPresentRules::flag(const char *pszName, bool bOn)
{
    const QString strPath = mpMaster->mpData->mstrConfigPath + QLatin1Char('/') + QLatin1String(pszName);
    if (bOn) {
        QFile oFile(strPath);
        QVERIFY(oFile.open(QIODevice::WriteOnly));
    } else {
        QFile::remove(strPath);
    }
}

// Replaces the participant map with four records in the same group, of which the first nCount have
// state 1.
void TestPresentRules::setPresenters(int nCount)
{
    mpMaster->mpData->mmapParticipants.clear();
    for (int n = 0; n < 4; ++n) {
        participantDetails oRecord;
        oRecord.mstrBareJid = QStringLiteral("p%1@127.0.0.1").arg(n);
        oRecord.mnGroupId = 9;
        // The fourth record gets state 2 unless it is a presenter too, to show that state 2 is not
        // counted. With nCount 1 the states are 1, 0, 0, 2 and the expected count is 1.
        oRecord.mnState = n < nCount ? 1 : (n == 3 ? 2 : 0);
        mpMaster->mpData->mmapParticipants.insert(oRecord.mstrBareJid, oRecord);
    }
}

void TestPresentRules::allowType_data()
{
    QTest::addColumn<int>("screens");
    QTest::addColumn<bool>("mediaMode");
    QTest::addColumn<bool>("media");
    QTest::addColumn<int>("presenters");
    QTest::addColumn<bool>("card1");
    QTest::addColumn<bool>("card2");
    QTest::addColumn<bool>("pip");
    QTest::addColumn<int>("type");
    QTest::newRow("one screen, free") << 1 << false << false << 0 << false << false << false << 0;
    QTest::newRow("one screen, a presenter") << 1 << false << false << 1 << false << false << false << 2;
    QTest::newRow("one screen, capture 1") << 1 << false << false << 0 << true << false << false << 2;
    QTest::newRow("one screen, capture 2") << 1 << false << false << 0 << false << true << false << 2;
    QTest::newRow("one screen, picture in picture") << 1 << false << false << 0 << false << false << true << 0;
    // Picture in picture outweighs the capture here: capture 1 alone on one screen gives 2, with
    // pip it gives 0.
    QTest::newRow("one screen, capture 1 and pip") << 1 << false << false << 0 << true << false << true << 0;
    QTest::newRow("one screen, media") << 1 << false << true << 0 << false << false << false << 1;
    QTest::newRow("two screens, media") << 2 << false << true << 1 << false << false << false << 3;
    QTest::newRow("two screens, a presenter") << 2 << false << false << 1 << false << false << false << 0;
    QTest::newRow("two screens, two presenters") << 2 << false << false << 2 << false << false << false << 3;
    QTest::newRow("two screens, capture 1") << 2 << false << false << 0 << true << false << false << 0;
    // On two screens a capture takes up a place like a presenter does: either one alone gives 0,
    // both together give 3, the same as two presenters.
    QTest::newRow("two screens, capture 1 and a presenter") << 2 << false << false << 1 << true << false << false << 3;
    QTest::newRow("two screens, pip and a presenter") << 2 << false << false << 1 << false << false << true << 3;
    QTest::newRow("two screens, capture 2 only") << 2 << false << false << 0 << false << true << false << 0;
    QTest::newRow("two screens, capture 2 and a presenter") << 2 << false << false << 1 << false << true << false << 3;
    // Media mode makes two screens answer as one does: a single presenter gives 2 here, against 0
    // in the ordinary two-screen row.
    QTest::newRow("two screens in media mode, a presenter") << 2 << true << false << 1 << false << false << false << 2;
    QTest::newRow("three screens, capture 1") << 3 << false << false << 0 << true << false << false << 1;
}

void TestPresentRules::allowType()
{
    QFETCH(int, screens);
    QFETCH(bool, mediaMode);
    QFETCH(bool, media);
    QFETCH(int, presenters);
    QFETCH(bool, card1);
    QFETCH(bool, card2);
    QFETCH(bool, pip);
    QFETCH(int, type);
    CNUVData *pData = mpMaster->mpData.data();
    pData->mnLocalScreens = screens;
    pData->mbMediaMode = mediaMode;
    pData->mbMediaPlaying = media;
    setPresenters(presenters);
    // All three flags are written in both directions before the call, so a row that ended early at
    // its comparison cannot leave a flag behind for the next row.
    flag("running.txt", card1);
    flag("running2.txt", card2);
    flag("runningpip.txt", pip);
    QCOMPARE(mpMaster->CheckForAllowType(), type);
    flag("running.txt", false);
    flag("running2.txt", false);
    flag("runningpip.txt", false);
}

void TestPresentRules::presenterCountStopsAtTwo()
{
    // Three records have state 1, yet the answer expected is 2, because the count is capped.
    setPresenters(3);
    QCOMPARE(mpMaster->CheckNoForPatDisplaying(), 2);
    setPresenters(1);
    QCOMPARE(mpMaster->CheckNoForPatDisplaying(), 1);
    mpMaster->mpData->mmapParticipants.clear();
    QCOMPARE(mpMaster->CheckNoForPatDisplaying(), 0);
}

void TestPresentRules::mediaStopRecord()
{
    CNUVData *pData = mpMaster->mpData.data();
    pData->mstrLanguage = QStringLiteral("de");
    pData->mstrUserName = QString::fromUtf8("Zo\xc3\xab");
    pData->mstrOwnAddress = QStringLiteral("10.0.0.2");
    // The comparison is byte for byte, so it fixes the element order, the empty File element and
    // the UTF-8 form of the name, in which the last letter takes two bytes.
    QCOMPARE(mpMaster->MediaStopRecord(),
             QByteArray("<Play><Commands><OSType>de</OSType><Operation>12</Operation><UserHandle>1</UserHandle>"
                        "<UserNickName>Zo\xc3\xab</UserNickName><LocalIP>10.0.0.2</LocalIP><FileSelected><File></File>"
                        "</FileSelected></Commands></Play>"));
}

// Only what follows the last "/" of the command line's first part counts.
void TestPresentRules::processLookup_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("started with its full path") << "7011.exe" << QByteArray("7011.exe") << true;
    QTest::newRow("a further suffix") << "7013.exe.old" << QByteArray("7013.exe") << false;
    QTest::newRow("a part of the name") << "7015.exe" << QByteArray("7015.ex") << false;
    QTest::newRow("case differs") << "7017.exe" << QByteArray("7017.EXE") << false;
}

void TestPresentRules::processLookup()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, asked);
    QFETCH(bool, found);
    const QString strPath = mpEnv->path(QStringLiteral("procs/") + program);
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    // QFile::copy refuses to overwrite an existing file, so a leftover copy has to go first.
    QFile::remove(strPath);
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), strPath));
    QProcess oProcess;
    oProcess.start(strPath, QStringList() << QStringLiteral("30"));
    // The lookup needs a process that is already running under the new name, and processId() is
    // only meaningful once it has started.
    QVERIFY(oProcess.waitForStarted());
    const int nPid = CNUVMaster::getProcIdByName(asked);
    QCOMPARE(nPid == int(oProcess.processId()), found);
    // Differing from our process is not enough for a miss; a match on some other process must fail
    // as well.
    if (!found)
        QCOMPARE(nPid, -1);
    oProcess.kill();
    // Waiting also reaps the killed child, so that no process entry under this name remains for
    // the last lookup, which must give -1.
    oProcess.waitForFinished();
    QCOMPARE(CNUVMaster::getProcIdByName(program.toLatin1()), -1);
}

void TestPresentRules::speedFigures_data()
{
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("second");
    QTest::addColumn<int>("maxAfterFirst");
    QTest::addColumn<int>("maxAfterSecond");
    // The first figure cannot set a maximum below 54, so 25 gives 54; 60.5 then raises it to 60,
    // with the fraction dropped.
    QTest::newRow("slow start") << 25.0f << 60.5f << 54 << 60;
    // The maximum never falls within a run: 80.7 gives 80, and the later 40 leaves it there.
    QTest::newRow("fast start") << 80.7f << 40.0f << 80 << 80;
    QTest::newRow("critical start") << 19.9f << 19.0f << 54 << 54;
}

void TestPresentRules::speedFigures()
{
    QFETCH(float, first);
    QFETCH(float, second);
    QFETCH(int, maxAfterFirst);
    QFETCH(int, maxAfterSecond);
    mpMaster->StartBandwidthChecking();
    QVERIFY(mpMaster->mBandwidthTimer.isActive());
    QCOMPARE(mpMaster->mBandwidthTimer.interval(), 2000);
    // Starting must clear the maximum of the previous row. The 80 left by "fast start" would
    // otherwise survive into "critical start", which expects 54.
    QCOMPARE(mpMaster->mnMaxSpeed, 0);
    // The figures are fed in directly; no event loop runs between these calls, so the 2000 ms
    // timer cannot add one of its own.
    mpMaster->calculateBandwidth(first);
    QCOMPARE(mpMaster->mnMaxSpeed, maxAfterFirst);
    QCOMPARE(mpMaster->mfSlowSpeed, 30.0f);
    QCOMPARE(mpMaster->mfCriticalSpeed, 20.0f);
    mpMaster->calculateBandwidth(second);
    QCOMPARE(mpMaster->mnMaxSpeed, maxAfterSecond);
    // The current speed follows the latest figure even where the maximum does not: 40 against 80
    // in "fast start".
    QCOMPARE(mpMaster->mfCurrentSpeed, second);
    mpMaster->StopBandwidthChecking();
    QVERIFY(!mpMaster->mBandwidthTimer.isActive());
}

void TestPresentRules::fullScreenButton_data()
{
    QTest::addColumn<int>("displays");
    QTest::addColumn<bool>("presenting");
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("shown");
    QTest::newRow("two displays, presenting") << 2 << true << false << true;
    // Without presenting, a button that was already shown is expected to stay shown.
    QTest::newRow("two displays, not presenting") << 2 << false << true << true;
    // One display hides the button even while presenting.
    QTest::newRow("one display") << 1 << true << true << false;
}

void TestPresentRules::fullScreenButton()
{
    QFETCH(int, displays);
    QFETCH(bool, presenting);
    QFETCH(bool, shownBefore);
    QFETCH(bool, shown);
    mpWindow->mbtnPushFull->setVisible(shownBefore);
    mpMaster->mbPresenting = presenting;
    mpMaster->SetNoOfPatDisplaying(displays);
    mpMaster->SetFullButtonsOnDisplay();
    // isHidden() reports the button's own setting, whereas isVisible() would also be false
    // whenever the window around it is not shown.
    QCOMPARE(!mpWindow->mbtnPushFull->isHidden(), shown);
    QCOMPARE(mpMaster->GetNoOfPatDisplaying(), displays);
    mpMaster->mbPresenting = false;
}

QTEST_MAIN(TestPresentRules)
#include "tst_presentrules.moc"
