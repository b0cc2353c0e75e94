// The engine without network peers: session data, feature lists, display
// link replies, the XMPP error tables, name resolution and the protection
// of remembered passwords.
#include <QtTest>

#include <QFileInfo>

#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CPasswordVault.h"
#include "ClientTestSupport.h"
#include "TestEnv.h"

// Builds real CMainWindow objects without any network peer and reads the results through Master()
// and the statics of CNUVMaster. The order of the slots matters, since Qt Test runs them as
// declared: initTestCase sets HOME and installs the participant traits before the first window
// exists, and gatewayEngine swaps in the gateway traits, which stay installed for the gateway
// feature lists after it. The tests share one TestEnv, so files left in it by one test are seen by
// the next. The tables feed one row per run into their test, each with a window or call of its
// own.
class TestClientEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void accountNames();
    void participantEngine();
    void participantFeatureLists_data();
    void participantFeatureLists();
    void displayLinkReplies();
    void nameResolution_data();
    void nameResolution();
    void errorTables_data();
    void errorTables();
    void vault();
    void gatewayEngine();
    void gatewayFeatureLists_data();
    void gatewayFeatureLists();

private:
    TestEnv *mpEnv = nullptr;
};

void TestClientEngine::initTestCase()
{
    mpEnv = new TestEnv;
    // HOME has to point into the test environment before the first window is built, because
    // participantEngine expects the data folder at user/Tessalo below it.
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
}

void TestClientEngine::cleanupTestCase()
{
    closeAllAlerts();
    delete mpEnv;
}

void TestClientEngine::accountNames()
{
    CNUVData oData(nullptr);
    oData.CreateAppAdminList();
    oData.CreateMasterList();
    // The lists are filled by the two Create calls above, and the lookup ignores case. The plain
    // product name is not an admin name.
    QVERIFY(oData.IsThisAppAdmin(QStringLiteral("TeSsAloAdMiN")));
    QVERIFY(oData.IsThisAppAdmin(QStringLiteral("OROADMIN")));
    QVERIFY(!oData.IsThisAppAdmin(QStringLiteral("Tessalo")));
    oData.mstrAppName = QStringLiteral("Oro");
    QCOMPARE(oData.GetAppMasterName(), QStringLiteral("oromaster"));
    QCOMPARE(oData.GetAppAdminName(), QStringLiteral("oroadmin"));
    // A name that is neither brand falls back to the tessalo accounts instead of giving an empty
    // name.
    oData.mstrAppName = QStringLiteral("Other");
    QCOMPARE(oData.GetAppMasterName(), QStringLiteral("tessalomaster"));
    // Without the Create calls the lookup has nothing to match, so even the real admin name is
    // refused. GetAppAdminName does not depend on the lists and still gives the default.
    CNUVData oEmpty(nullptr);
    QVERIFY(!oEmpty.IsThisAppAdmin(QStringLiteral("tessaloadmin")));
    QCOMPARE(oEmpty.GetAppAdminName(), QStringLiteral("tessaloadmin"));
}

void TestClientEngine::participantEngine()
{
    CMainWindow oWindow;
    CNUVMaster *pMaster = oWindow.Master();
    QVERIFY(!pMaster->mbGateway);
    QVERIFY(!CNUVMaster::sbWindowGateway);
    QVERIFY(pMaster->mstrUserName.isEmpty());
    QCOMPARE(pMaster->mpData->mstrConfigPath, oWindow.ApplicationFolder() + QStringLiteral("/config"));
    QCOMPARE(oWindow.DataFolder(), mpEnv->path(QStringLiteral("user/Tessalo")));
    // Building the window is enough to create the local store; no login is needed.
    QVERIFY(QFileInfo::exists(oWindow.DataFolder() + QStringLiteral("/NUVNew.db")));
    // A missing config folder makes every flag check false.
    QVERIFY(!pMaster->CheckRunningPip() && !pMaster->CheckRunningCard() && !pMaster->CheckForPresentMode());
    QVERIFY(!pMaster->mpData->mbMediaMode);
}

void TestClientEngine::participantFeatureLists_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("os");
    QTest::addColumn<QString>("list");
    // The version is the same in both rows, so the os value alone picks the list: eight entries
    // for 1, twelve for 0. The order of the entries is compared too.
    QTest::newRow("version 13, os 1") << 13 << 1 << "B7#B3#B10#B6#B5#B2#B11#B13";
    QTest::newRow("version 13, os 0") << 13 << 0 << "B7#B3#B17#B8#B5#B9#B2#B10#B6#B11#B13#B12";
}

void TestClientEngine::participantFeatureLists()
{
    QFETCH(int, version);
    QFETCH(int, os);
    QFETCH(QString, list);
    CMainWindow oWindow;
    // GetFeatureList takes no arguments: it reads version and os from mpData, so both must be set
    // before the call, and it leaves its result in the static slstFeatures.
    oWindow.Master()->mpData->SetT7Version(version);
    oWindow.Master()->mpData->SetOsType(os);
    oWindow.Master()->GetFeatureList();
    QCOMPARE(CNUVMaster::slstFeatures.join(QLatin1Char('#')), list);
    // An empty text gives a list holding one empty string, not an empty list, so code that tests
    // slstFeatures.isEmpty() would not see it as empty.
    oWindow.Master()->SetFeatureList(QString());
    QCOMPARE(CNUVMaster::slstFeatures, QStringList() << QString());
}

void TestClientEngine::displayLinkReplies()
{
    CMainWindow oWindow;
    CNUVMaster *pMaster = oWindow.Master();
    QSignalSpy oVolume(pMaster, &CNUVMaster::onGetVolume);
    QSignalSpy oPlay(pMaster, &CNUVMaster::PlsRecived);
    // The os value decides how a volume is read. For 0 the fraction becomes a percentage, 0.42
    // giving 42; for 1 the number is cut, not rounded, 3.9 giving 3; for 2 no signal is sent,
    // which is why three texts yield two signals.
    pMaster->mpData->SetOsType(0);
    pMaster->ProcessSocketData(QStringLiteral("getVol|0.42"));
    pMaster->mpData->SetOsType(1);
    pMaster->ProcessSocketData(QStringLiteral("getVol|3.9"));
    pMaster->mpData->SetOsType(2);
    pMaster->ProcessSocketData(QStringLiteral("getVol|0.5"));
    QCOMPARE(oVolume.count(), 2);
    QCOMPARE(oVolume.at(0).at(0).toInt(), 42);
    QCOMPARE(oVolume.at(1).at(0).toInt(), 3);

    // Before login the media texts are ignored, with whatever follows them.
    pMaster->ProcessSocketData(QStringLiteral("-1getPlS|0"));
    QCOMPARE(oPlay.count(), 0);
    // The same text is sent again after both flags are set, and now it gets through. A leading
    // "-1" does not hide the getPlS text behind it.
    pMaster->mbLoggedIn = true;
    pMaster->mpData->mbMediaPlaying = true;
    pMaster->ProcessSocketData(QStringLiteral("-1getPlS|0"));
    QCOMPARE(oPlay.count(), 1);
    QCOMPARE(oPlay.at(0).at(0).toInt(), 0);
    pMaster->ProcessSocketData(QStringLiteral("getPlS|3"));
    QCOMPARE(oPlay.at(1).at(0).toInt(), 3);
    // A value that is not a number still sends the signal, with 0, so a receiver can't tell it
    // from a real 0.
    pMaster->ProcessSocketData(QStringLiteral("getPlS|x"));
    QCOMPARE(oPlay.at(2).at(0).toInt(), 0);
    pMaster->mbLoggedIn = false;
}

void TestClientEngine::nameResolution_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // The three rows cover a name that resolves, an address returned as it is, and a failed
    // lookup. The top-level domain .invalid is reserved and never resolves, so the last row does
    // not depend on the network, and a caller gets its own text back instead of an empty one.
    QTest::newRow("localhost") << "localhost" << "127.0.0.1";
    QTest::newRow("digits pass through") << "10.1.2.3" << "10.1.2.3";
    QTest::newRow("unknown name kept") << "no-such-room.invalid" << "no-such-room.invalid";
}

void TestClientEngine::nameResolution()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    CMainWindow oWindow;
    QCOMPARE(oWindow.Master()->GetLocationIP(name), address);
}

void TestClientEngine::errorTables_data()
{
    QTest::addColumn<bool>("socket");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");
    // The codes of the socket rows are the numeric values of QAbstractSocket::SocketError, for
    // example 0 for a refused connection and 13 for a failed SSL handshake. Renumbering them would
    // break the lookup.
    QTest::newRow("refused") << true << 0
                             << "Oro not reachable - Please try after some time (Check Network if problem persists). " << "CRE";
    QTest::newRow("remote closed") << true << 1 << "Error 10 Network timed out." << "RCE";
    // Text and log mark are independent: this error is logged but shows nothing to the user.
    QTest::newRow("host not found") << true << 2 << "" << "HNFE";
    QTest::newRow("network") << true << 7 << "Error 11 Network timed out." << "NE";
    QTest::newRow("unfinished") << true << 11 << "Error 12 Network timed out." << "UNSOE";
    QTest::newRow("ssl") << true << 13
                         << "Error 14 Secure connection to the room unit failed: its certificate is not trusted."
                         << "SHFE";
    QTest::newRow("unknown socket error") << true << 40 << "" << "";
    QTest::newRow("bad request") << false << 0 << "" << "BDR";
    QTest::newRow("not authorized") << false << 10
                                    << "You are not authorized to login.Please try after some time." << "NA";
    QTest::newRow("conflict") << false << 1 << "" << "CNF";
    // A code past the end of the table must give two empty strings and not read beyond it.
    QTest::newRow("beyond the table") << false << 22 << "" << "";
}

void TestClientEngine::errorTables()
{
    QFETCH(bool, socket);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, log);
    QString strLog;
    // Only the socket table takes the brand name, which it puts in front of "not reachable" for
    // code 0.
    const QString strText = socket ? CLogin::socketErrorText(code, QStringLiteral("Oro"), &strLog)
                                   : CLogin::streamErrorText(code, &strLog);
    QCOMPARE(strText, text);
    QCOMPARE(strLog, log);
}

void TestClientEngine::vault()
{
    const QString strFolder = mpEnv->path(QStringLiteral("vault"));
    CPasswordVault oVault(strFolder);
    QVERIFY(oVault.isReady());
    const QString strSealed = oVault.protect(QStringLiteral("s3cret pass"));
    QVERIFY(CPasswordVault::isSealed(strSealed));
    QVERIFY(!strSealed.contains(QLatin1String("s3cret")));
    QVERIFY(strSealed != oVault.protect(QStringLiteral("s3cret pass")));   // fresh nonce each time
    // Starts as false, so the check below proves that unprotect set it.
    bool bOk = false;
    QCOMPARE(oVault.unprotect(strSealed, &bOk), QStringLiteral("s3cret pass"));
    QVERIFY(bOk);
    // The key is kept: a second vault on the folder opens the value.
    QCOMPARE(CPasswordVault(strFolder).unprotect(strSealed), QStringLiteral("s3cret pass"));
    const QFileInfo oKey(strFolder + QLatin1Char('/') + CPasswordVault::keyFileName());
    // Qt reports the owner's rights twice, as Owner and as User bits. The mask 0x0FFF drops the
    // Owner group, and the User read and write bits are then taken out, so what is left is
    // execute, group and others. Mode 0600 reads as 0x6600 and leaves 0; mode 0640 would leave
    // 0x0040 and fail.
    QCOMPARE(int(oKey.permissions() & 0x0FFF & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                                 | QFileDevice::ReadOwner | QFileDevice::WriteOwner)), 0);
    // Another key, a changed byte or junk: no password.
    CPasswordVault oOther(mpEnv->path(QStringLiteral("vault2")));
    // bOk is still true from the earlier success, so this also shows that a failure resets it.
    QCOMPARE(oOther.unprotect(strSealed, &bOk), QString());
    QVERIFY(!bOk);
    QString strBroken = strSealed;
    // Index 5 lies behind the three characters of "S1:", so the sealed part is changed and not the
    // prefix. Choosing between x and y guarantees that the character really differs.
    strBroken[5] = strBroken.at(5) == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
    QCOMPARE(oVault.unprotect(strBroken, &bOk), QString());
    QVERIFY(!bOk);
    QCOMPARE(oVault.unprotect(QStringLiteral("S1:@@@"), &bOk), QString());
    QCOMPARE(oVault.unprotect(QStringLiteral("S1:"), &bOk), QString());
}

void TestClientEngine::gatewayEngine()
{
    // Replaces the participant traits for the rest of the run; the feature list rows below rely on
    // it.
    CBuildTraits::install(new CGatewayTraits);
    {
        // The braces destroy this window before the flag file is made, so the second window starts
        // afresh and reads the brand again.
        CMainWindow oWindow;
        QVERIFY(oWindow.Master()->mbGateway);
        QVERIFY(CNUVMaster::sbWindowGateway);
        QCOMPARE(oWindow.Master()->mpData->mstrUserName.isEmpty(), true);
        QCOMPARE(oWindow.Master()->mstrUserName, QStringLiteral("tessaloadmin"));
        QCOMPARE(oWindow.windowTitle(), QStringLiteral("Tessalo"));
        QCOMPARE(oWindow.DataFolder(), mpEnv->home() + QLatin1Char('/'));
    }
    QFile oFlag(mpEnv->path(QStringLiteral("oro.txt")));
    // The file stays empty: its presence alone switches the brand, and it must be there before the
    // window is built.
    QVERIFY(oFlag.open(QIODevice::WriteOnly));
    oFlag.close();
    {
        CMainWindow oWindow;
        QCOMPARE(oWindow.Master()->mstrUserName, QStringLiteral("oroadmin"));
        QCOMPARE(oWindow.windowTitle(), QStringLiteral("OroApp"));
        QCOMPARE(oWindow.mcLineEditNickName->text(), QStringLiteral("oroadmin"));
        QVERIFY(!oWindow.mcLineEditNickName->isEnabled());
    }
    // Removed so that the rows after this test run under the default brand again.
    QFile::remove(mpEnv->path(QStringLiteral("oro.txt")));
    closeAllAlerts();
}

void TestClientEngine::gatewayFeatureLists_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("os");
    QTest::addColumn<QByteArray>("clientFile");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("forParticipants");
    QTest::newRow("version 15, no files") << 15 << 1 << QByteArray() << "B3#BL#BL#B21#B22#B23" << "B7#B3#B10#B8#B6#B5#B2";
    // The client file replaces only the list for the participants, with its line end stripped:
    // "B2#B6\n" becomes "B2#B6". The unit's own list stays as in the row above.
    QTest::newRow("version 15, client file") << 15 << 1 << QByteArray("B2#B6\n") << "B3#BL#BL#B21#B22#B23" << "B2#B6";
    QTest::newRow("version 13, os 0") << 13 << 0 << QByteArray()
                                      << "B3#B14#B15#B16#B17#B18#B19#B20#B6#B2#B11#B13#B12#B21#B22#B23" << "";
    QTest::newRow("version 13, os 1") << 13 << 1 << QByteArray() << "B3#B11#B13#B21#B22#B23" << "";
    // This is the list a participant gets for version 13 and os 0.
    QTest::newRow("version 13, os 2") << 13 << 2 << QByteArray() << "B7#B3#B17#B8#B5#B9#B2#B10#B6#B11#B13#B12" << "";
}

void TestClientEngine::gatewayFeatureLists()
{
    QFETCH(int, version);
    QFETCH(int, os);
    QFETCH(QByteArray, clientFile);
    QFETCH(QString, own);
    QFETCH(QString, forParticipants);
    // The environment outlives the row, so a row without a client file must delete the one an
    // earlier row wrote.
    if (clientFile.isEmpty())
        mpEnv->removeConfigFile(QStringLiteral("fileClientFeatues.txt"));
    else
        mpEnv->writeConfigFile(QStringLiteral("fileClientFeatues.txt"), clientFile);
    CMainWindow oWindow;
    CNUVMaster *pMaster = oWindow.Master();
    // Cleared first, so that the value compared below, which is empty for version 13, comes from
    // this GetFeatureList call.
    pMaster->mstrClientFeatures.clear();
    pMaster->mpData->SetT7Version(version);
    pMaster->mpData->SetOsType(os);
    pMaster->GetFeatureList();
    QCOMPARE(CNUVMaster::slstFeatures.join(QLatin1Char('#')), own);
    QCOMPARE(pMaster->mstrClientFeatures, forParticipants);
    closeAllAlerts();
}

// Supplies main() with the application object that the windows need. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestClientEngine)
#include "tst_clientengine.moc"
