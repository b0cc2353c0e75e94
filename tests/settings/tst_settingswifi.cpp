// The Wi-Fi page in the real settings window: its start state from the
// Wi-Fi folder, the SSID and key rules with their exact messages, SetSSID
// over the control server's port (a listener that checks the record bytes)
// with the files written after the answer, and the USB client written to
// the mount folder with the installers copied by a recording "scp".
#include <QtTest>

#include <QDir>

#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CSCControl.h"
#include "BoxAnswerer.h"
#include "SettingsTestSupport.h"
#include "ShellTestMain.h"
#include "cWifi.h"

// Drives the Wi-Fi page through its own widgets and checks what comes out on four sides: widget
// state, files in the Wi-Fi folder, records at the control listener, and message box texts. A test
// first seeds files, then calls open(), because the page takes its start state from them;
// setFields(), answer() and the tick helpers need the page that open() stores. The listener and
// the box answerer live for the whole run and are emptied before a test, while the window is built
// anew. Paths that wait for the control server run in two halves: wait for the record, then give
// the reply that lets the page go on.
class TestSettingsWifi : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsWifi(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void startState_data();
    void startState();
    void refusedInput_data();
    void refusedInput();
    void applyWritesTheFiles();
    void refusedSsidChangesNothing();
    void offThenOn();
    void internetSharingAtOnce();
    void usbClient();
    void usbClientChecks_data();
    void usbClientChecks();
    void usbClientWithoutDrive();

private:
    void open();
    void answer(const QByteArray &baReply);
    void setFields(const QString &strSsid, const QString &strKey);
    QString wifiFile(const QString &strName) const;
    void tickMount(int nUpTo);
    void tickCopy(int nUpTo);

    // Borrowed from the caller of the constructor; nothing here deletes it.
    TestEnv *mpEnv;
    // Created in initTestCase() and kept to the end of the run, so init() has to clear its records
    // or a waitFor() could be met by one from an earlier test.
    ControlListener *mpControl = nullptr;
    BoxAnswerer *mpBoxes = nullptr;
    // Owned by the test between open() and cleanup(). Null means there is no window to delete.
    CMainWindow *mpWindow = nullptr;
    // Points at the page inside mpWindow and is never deleted on its own; use it only while that
    // window exists.
    cWifi *mpPage = nullptr;
};

// A failure here makes QtTest skip the tests, which is what a taken port needs: without the
// listener no record could be received or answered.
void TestSettingsWifi::initTestCase()
{
    prepareScratchUnit(mpEnv);
    installStandIns(mpEnv);
    mpControl = new ControlListener;
    QVERIFY2(mpControl->isListening(), "port 9982 is taken");
    mpBoxes = new BoxAnswerer;
}

// Runs before every test and every data row, so a row sees only the files it writes itself plus
// wifi/1.txt. The folder is removed whole because the page treats the mere presence of some files
// as a setting.
void TestSettingsWifi::init()
{
    mpControl->clear();
    mpBoxes->clear();
    clearCalls(mpEnv);
    QDir(mpEnv->configDir() + QStringLiteral("/wifi")).removeRecursively();
    QDir().mkpath(mpEnv->configDir() + QStringLiteral("/wifi"));
    mpEnv->writeConfigFile(QStringLiteral("wifi/1.txt"), "1\n");
    // The USB folder has to be absent at the start, since its presence is how the tests play a
    // mounted drive.
    QDir(usbFolder(mpEnv)).removeRecursively();
    // This file lies beside the config folder, so removing the Wi-Fi folder does not take it away;
    // left over, it would carry the Oro brand into later tests.
    QFile::remove(mpEnv->path(QStringLiteral("oro.txt")));
}

// QtTest calls this after a failed test too. The pointer is reset so that a later test failing
// before open() does not delete the same window twice.
void TestSettingsWifi::cleanup()
{
    delete mpWindow;
    mpWindow = nullptr;
}

void TestSettingsWifi::cleanupTestCase()
{
    delete mpBoxes;
    mpBoxes = nullptr;
    delete mpControl;
    mpControl = nullptr;
}

void TestSettingsWifi::open()
{
    mpWindow = openSettingsWindow();
    mpPage = mpWindow->mpWifi;
    QTest::mouseClick(mpWindow->btnWifi, Qt::LeftButton);
    QVERIFY(mpPage->isVisible());
    // Waiting for this record makes sure the window has reached the listener before the test
    // starts to act on the page.
    QVERIFY(mpControl->waitFor(QStringLiteral("IpInfo")));
}

QString TestSettingsWifi::wifiFile(const QString &strName) const
{
    return mpEnv->configDir() + QStringLiteral("/wifi/") + strName;
}

// Sends the reply and spins the event loop until the window's control object holds it. The line
// end is sent but trimmed from the expected text: "SSID_Set_Successful\r\n" has to show up as
// "SSID_Set_Successful".
void TestSettingsWifi::answer(const QByteArray &baReply)
{
    QVERIFY(mpControl->answer(baReply));
    QTRY_COMPARE(mpWindow->mpSCControl->Reply(), QString::fromLatin1(baReply).trimmed());
}

void TestSettingsWifi::setFields(const QString &strSsid, const QString &strKey)
{
    mpPage->leSSID->setText(strSsid);
    mpPage->lePassword->setText(strKey);
}

// The waits are ticked by hand up to a count of ticks since the wait began:
// the page's own timer is stopped first, and any tick it gave while the test
// waited for a record (a busy machine takes more than one period) counts.
void TestSettingsWifi::tickMount(int nUpTo)
{
    mpPage->mTimerMount.stop();
    // With 3 ticks already given by the timer, tickMount(99) makes 96 calls and a following
    // tickMount(100) makes one more. The loop counts in its own n, so it ends even if the slot
    // changes the page's counter, and it stops early once mpWaitFrame is null, when the wait is
    // over.
    for (int n = mpPage->mnProgressCount; n < nUpTo && mpPage->mpWaitFrame; ++n)
        mpPage->SlotOnTimer();
}

void TestSettingsWifi::tickCopy(int nUpTo)
{
    mpPage->mTimerCopy.stop();
    // Both waits count in mnProgressCount, so this relies on the page starting the count anew for
    // the copy wait. Were it still at 100 from the mount wait, tickCopy(100) would make no call at
    // all.
    for (int n = mpPage->mnProgressCount; n < nUpTo && mpPage->mpWaitFrame; ++n)
        mpPage->SlotOnTimer1();
}

void TestSettingsWifi::startState_data()
{
    QTest::addColumn<QStringList>("lstFiles"); // name=content
    QTest::addColumn<bool>("bOn");
    QTest::addColumn<QString>("strSsid");
    QTest::addColumn<QString>("strKey");
    QTest::addColumn<QString>("strChannel");
    QTest::addColumn<bool>("bInternet");
    QTest::addColumn<QStringList>("lstBoxes");
    // With no wifie.txt the page counts as off; the channel list then stands at its first value,
    // "1".
    QTest::newRow("off") << QStringList{} << false << "" << "" << "1" << false << QStringList{};
    // The blanks around the key and the line ends must be trimmed away, and an empty
    // allowinternet.txt is enough to tick the box: its presence counts, not its content.
    QTest::newRow("configured") << QStringList{"wifie.txt=1\n", "ssid.txt=Room1\n", "apkey.txt= abcd1234 \n",
                                               "channel.txt=6", "allowinternet.txt="}
                                << true << "Room1" << "abcd1234" << "6" << true << QStringList{};
    // Wi-Fi on with an SSID but no channel file gives "11", not the "1" of the off state. A
    // missing key file leaves the key empty without a message box.
    QTest::newRow("no channel file") << QStringList{"wifie.txt=1\n", "ssid.txt=Room1"} << true << "Room1" << ""
                                     << "11" << false << QStringList{};
    // Pairs with the row above: a stored "1" must be shown as 1 and not be taken for a missing
    // channel.
    QTest::newRow("channel one") << QStringList{"wifie.txt=1\n", "ssid.txt=Room1", "channel.txt=1"} << true
                                 << "Room1" << "" << "1" << false << QStringList{};
    // Without the SSID file the stored key is not shown either, and the channel stays at "1"
    // instead of going to "11".
    QTest::newRow("no ssid file") << QStringList{"wifie.txt=1\n", "apkey.txt=abcd1234"} << true << "" << "" << "1"
                                  << false << QStringList{"Unable to read SSID and Password."};
}

void TestSettingsWifi::startState()
{
    QFETCH(QStringList, lstFiles);
    QFETCH(bool, bOn);
    QFETCH(QString, strSsid);
    QFETCH(QString, strKey);
    QFETCH(QString, strChannel);
    QFETCH(bool, bInternet);
    QFETCH(QStringList, lstBoxes);
    for (const QString &strFile : lstFiles) {
        // Splits at the first equals sign: "ssid.txt=Room1\n" gives n = 8, the name "ssid.txt" and
        // the content "Room1\n". "allowinternet.txt=" gives an empty file.
        const int n = strFile.indexOf(QLatin1Char('='));
        mpEnv->writeConfigFile(QStringLiteral("wifi/") + strFile.left(n), strFile.mid(n + 1).toUtf8());
    }
    open();
    QCOMPARE(mpPage->rbWifiOn->isChecked(), bOn);
    QCOMPARE(mpPage->rbWifiOff->isChecked(), !bOn);
    QCOMPARE(mpPage->frameContainer->isVisible(), bOn);
    QCOMPARE(mpPage->leSSID->text(), strSsid);
    QCOMPARE(mpPage->lePassword->text(), strKey);
    QCOMPARE(mpPage->cmbChannelList->currentText(), strChannel);
    QCOMPARE(mpPage->chkBoxEnableInternet->isChecked(), bInternet);
    // The whole list is compared, so the rows with an empty list also prove that no box came up.
    QCOMPARE(mpBoxes->mlstTexts, lstBoxes);
    if (!bOn)
        QCOMPARE(mpPage->lblErrMsg->text(), QStringLiteral("Your Wi-Fi connection is disabled."));
    QCOMPARE(mpPage->cmbChannelList->count(), 11);
    QCOMPARE(mpPage->leSSID->maxLength(), 8);
    QCOMPARE(mpPage->lePassword->echoMode(), QLineEdit::Password);
}

// Each row breaks one rule while the other field stays valid, so the message and the icon can be
// tied to that rule. The messages are compared whole, so a change of wording in the page has to be
// made here too.
void TestSettingsWifi::refusedInput_data()
{
    QTest::addColumn<QString>("strSsid");
    QTest::addColumn<QString>("strKey");
    QTest::addColumn<QString>("strMessage");
    QTest::addColumn<bool>("bSsidIcon");
    QTest::addColumn<bool>("bKeyIcon");
    const QString strLength = QStringLiteral("SSID must be of 4 to 8 charactors.");
    const QString strKeyLength = QStringLiteral("Password must be of 8 to 15 characters.");
    QTest::newRow("ssid of 3") << "abc" << "abcd1234" << strLength << true << false;
    QTest::newRow("empty ssid") << "" << "abcd1234" << strLength << true << false;
    // Four characters with the blank, so the length rule passes and the blank rule has to answer.
    QTest::newRow("ssid leading blank") << " abc" << "abcd1234" << "SSID can not contain space." << true << false;
    // Also four characters, but a blank inside the text falls to the alphanumeric rule, which
    // shows no icon for the SSID.
    QTest::newRow("ssid inner blank") << "ab c" << "abcd1234"
                                      << "SSID does not match the criteria.\nSSID must be alphanumeric." << false
                                      << false;
    QTest::newRow("key of 7") << "Room1" << "abc1234" << strKeyLength << false << true;
    // 8 letters and 8 digits make 16, one above the limit; the row of 7 is one below the lower
    // limit of 8.
    QTest::newRow("key of 16") << "Room1" << "abcdefgh12345678" << strKeyLength << false << true;
    // Nine characters, so within the length limits: the key is refused for its blank and not
    // silently trimmed, unlike a key read from the file at start.
    QTest::newRow("key trailing blank") << "Room1" << "abcd1234 " << "Password can not contain space." << false
                                        << true;
    QTest::newRow("key leading blank") << "Room1" << " abcd1234" << "Password can not contain space." << false
                                       << true;
    // Nine characters again, so only the hyphen is at fault. The key field shows its icon here,
    // while the matching SSID rule does not.
    QTest::newRow("key with hyphen") << "Room1" << "abcd-1234"
                                     << "Password does not match the criteria.\nPassword must be alphanumeric."
                                     << false << true;
}

void TestSettingsWifi::refusedInput()
{
    QFETCH(QString, strSsid);
    QFETCH(QString, strKey);
    QFETCH(QString, strMessage);
    QFETCH(bool, bSsidIcon);
    QFETCH(bool, bKeyIcon);
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Old1");
    open();
    setFields(strSsid, strKey);
    QTest::mouseClick(mpPage->btnApply, Qt::LeftButton);
    QVERIFY(mpPage->lblErrMsg->isVisible());
    QCOMPARE(mpPage->lblErrMsg->text(), strMessage);
    QCOMPARE(mpPage->lblSSIDErr->isVisible(), bSsidIcon);
    QCOMPARE(mpPage->lblPasswordErr->isVisible(), bKeyIcon);
    // The offending field is cleared; nothing goes to the control server.
    const bool bSsidRefused = strMessage.startsWith(QLatin1String("SSID"));
    // The refused field is told by the first word of the message. The other field must keep what
    // was typed, so the user need not enter it again.
    QCOMPARE(mpPage->leSSID->text(), bSsidRefused ? QString() : strSsid);
    QCOMPARE(mpPage->lePassword->text(), bSsidRefused ? strKey : QString());
    // Runs the event loop for a moment so that a record sent by mistake has time to arrive before
    // the check that there is none.
    QTest::qWait(200);
    QVERIFY(mpControl->recordsOf(QStringLiteral("SetSSID")).isEmpty());
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("apkey.txt"))));
}

void TestSettingsWifi::applyWritesTheFiles()
{
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Old1");
    open();
    // 4 letters and 11 digits make 15 characters, the longest key that is accepted.
    setFields(QStringLiteral("Room1"), QStringLiteral("abcd12345678901"));
    mpPage->cmbChannelList->setCurrentText(QStringLiteral("6"));
    QTest::mouseClick(mpPage->btnApply, Qt::LeftButton);
    QVERIFY(!mpPage->lblErrMsg->isVisible());
    QVERIFY(mpControl->waitFor(QStringLiteral("SetSSID")));
    QCOMPARE(mpControl->recordsOf(QStringLiteral("SetSSID")).first(),
             ControlListener::record(QStringLiteral("SetSSID"), {QStringLiteral("Room1")}));
    // The key is written only once the control server has accepted the SSID.
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("apkey.txt"))));
    answer("SSID_Set_Successful\r\n");
    QTRY_COMPARE(mpBoxes->mlstTexts,
                 QStringList{QStringLiteral("Prefrences updated successfully, please reboot the system.")});
    // The key is stored exactly as typed, with no line end added.
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/wifi/apkey.txt")), QByteArray("abcd12345678901"));
    QVERIFY(QFile::exists(wifiFile(QStringLiteral("newapconfig.txt"))));
    // An empty file: its presence alone carries the meaning.
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/wifi/newapconfig.txt")), QByteArray());
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/wifi/channel.txt")), QByteArray("6"));
    // The file holds the Wi-Fi key in plain text, so other users of the system must not be able to
    // read it.
    QVERIFY(!QFile(wifiFile(QStringLiteral("apkey.txt"))).permissions().testFlag(QFileDevice::ReadOther));

    // The control server writes the SSID; a new start shows the same values.
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Room1");
    // open() overwrites mpWindow, so the first window has to be deleted here or it would leak and
    // stay alive beside the second.
    delete mpWindow;
    mpWindow = nullptr;
    open();
    QCOMPARE(mpPage->leSSID->text(), QStringLiteral("Room1"));
    QCOMPARE(mpPage->lePassword->text(), QStringLiteral("abcd12345678901"));
    QCOMPARE(mpPage->cmbChannelList->currentText(), QStringLiteral("6"));
}

// None of the three files checked at the end is seeded, so finding one would mean that the page
// wrote it in spite of the refusal.
void TestSettingsWifi::refusedSsidChangesNothing()
{
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Old1");
    open();
    setFields(QStringLiteral("Room2"), QStringLiteral("abcd1234"));
    QTest::mouseClick(mpPage->btnApply, Qt::LeftButton);
    QVERIFY(mpControl->waitFor(QStringLiteral("SetSSID")));
    answer("SSID_Set_Unsuccessful\r\n");
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("Prefrences not updated.")});
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("apkey.txt"))));
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("newapconfig.txt"))));
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("channel.txt"))));
}

void TestSettingsWifi::offThenOn()
{
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    // Seeded so that its removal by the off button can be seen.
    mpEnv->writeConfigFile(QStringLiteral("wifi/newapconfig.txt"));
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Room1");
    open();
    mpPage->rbWifiOff->click();
    QVERIFY(!mpPage->frameContainer->isVisible());
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("wifie.txt"))));
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("newapconfig.txt"))));
    // Put back because switching off has just removed it; without this the last check would pass
    // even if switching on left the file alone.
    mpEnv->writeConfigFile(QStringLiteral("wifi/newapconfig.txt"));
    mpPage->rbWifiOn->click();
    QVERIFY(mpPage->frameContainer->isVisible());
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/wifi/wifie.txt")), QByteArray("1\n"));
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("newapconfig.txt"))));
}

// The check box acts without Apply: a click creates the empty file, the next one removes it, and
// no SSID is sent.
void TestSettingsWifi::internetSharingAtOnce()
{
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Room1");
    open();
    mpPage->chkBoxEnableInternet->click();
    QVERIFY(QFile::exists(wifiFile(QStringLiteral("allowinternet.txt"))));
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/wifi/allowinternet.txt")), QByteArray());
    mpPage->chkBoxEnableInternet->click();
    QVERIFY(!QFile::exists(wifiFile(QStringLiteral("allowinternet.txt"))));
    QVERIFY(mpControl->recordsOf(QStringLiteral("SetSSID")).isEmpty());
}

void TestSettingsWifi::usbClient()
{
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Room1");
    mpEnv->writeConfigFile(QStringLiteral("wifi/TessaloApp.exe"), "win");
    // The Mac client is a folder and the Windows client a single file, so both kinds of source are
    // there for the copy.
    QDir().mkpath(wifiFile(QStringLiteral("Tessalo.app/Contents")));
    open();
    setFields(QStringLiteral("Room1"), QStringLiteral("Key12345"));
    QTest::mouseClick(mpPage->btnCreateUSB, Qt::LeftButton);
    QVERIFY(mpControl->waitFor(QStringLiteral("SetSSID")));
    // Queued before the reply is given, because the box opens while answer() or the check after it
    // runs the event loop.
    mpBoxes->queue(QMessageBox::Ok);
    answer("SSID_Set_Successful\r\n");
    QTRY_COMPARE(mpBoxes->mlstTexts,
                 QStringList{QStringLiteral("Please connect the USB drive to create USB client and press OK.")});
    QVERIFY(mpControl->waitFor(QStringLiteral("MountUSB")));
    QCOMPARE(mpControl->recordsOf(QStringLiteral("MountUSB")).first(),
             ControlListener::record(QStringLiteral("MountUSB")));
    QVERIFY(mpPage->mpWaitFrame);
    QVERIFY(mpPage->mTimerMount.isActive());
    // 100 ticks of 200 ms would take 20 seconds, which is why the ticks are given by hand.
    QCOMPARE(mpPage->mTimerMount.interval(), 200);

    // The control server mounts the drive during the wait.
    QDir().mkpath(usbFolder(mpEnv));
    // One tick short of the end: the drive is already there, yet nothing may be written before the
    // wait is over.
    tickMount(99);
    QVERIFY(!QFile::exists(usbFolder(mpEnv) + QStringLiteral("/wifi.txt")));
    tickMount(100);
    const QByteArray baClient = mpEnv->readFile(QStringLiteral("sys/tmp/tessalolic/wifi.txt"));
    // The file holds SSID and key joined by a colon, then encrypted. The decryption below shows
    // that the text can be got back from what was really written.
    QCOMPARE(baClient, CNUVFunc::Encryption(QStringLiteral("Room1:Key12345"), true).toLatin1());
    QCOMPARE(CNUVFunc::Decryption(QString::fromLatin1(baClient), true), QStringLiteral("Room1:Key12345"));
    const QString strTarget = usbFolder(mpEnv) + QLatin1Char('/');
    // Neither client box was touched, so both start out checked. The Windows installer is copied
    // first, and the target ends in a slash.
    QCOMPARE(recordedCalls(mpEnv), (QStringList{"scp -r " + wifiFile("TessaloApp.exe") + " " + strTarget,
                                                "scp -r " + wifiFile("Tessalo.app") + " " + strTarget}));
    QVERIFY(QFile::exists(usbFolder(mpEnv) + QStringLiteral("/TessaloApp.exe")));

    // The copy wait: 100 ticks of 400 ms, then the message and the unmount.
    QVERIFY(mpPage->mTimerCopy.isActive());
    // By the clock this wait would last 100 times 400 ms, or 40 seconds.
    QCOMPARE(mpPage->mTimerCopy.interval(), 400);
    tickCopy(99);
    QVERIFY(mpControl->recordsOf(QStringLiteral("UnmountUSB")).isEmpty());
    tickCopy(100);
    // Only the last text is compared, since the request to connect the drive is still first in the
    // list.
    QTRY_COMPARE(mpBoxes->mlstTexts.last(), QStringLiteral("USB Client is successfully created."));
    QVERIFY(mpControl->waitFor(QStringLiteral("UnmountUSB")));
    QVERIFY(!mpPage->mpWaitFrame);
}

void TestSettingsWifi::usbClientChecks_data()
{
    QTest::addColumn<bool>("bWindows");
    QTest::addColumn<bool>("bMac");
    QTest::addColumn<int>("nAnswer");
    QTest::addColumn<QString>("strMessage");
    // OK merely closes the message here; the run ends for lack of a chosen client.
    QTest::newRow("no client chosen") << false << false << int(QMessageBox::Ok)
                                      << QStringLiteral("Please select atleast one option.");
    // Both clients are chosen, so the run gets as far as the question about the drive, and the
    // answer No ends it there.
    QTest::newRow("no drive connected") << true << true << int(QMessageBox::No)
                                        << QStringLiteral("Please connect the USB drive to create USB client and press OK.");
}

// Both rows must stop after the SSID was accepted but before the mount: one box, no MountUSB
// record and no wait frame.
void TestSettingsWifi::usbClientChecks()
{
    QFETCH(bool, bWindows);
    QFETCH(bool, bMac);
    QFETCH(int, nAnswer);
    QFETCH(QString, strMessage);
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Room1");
    open();
    setFields(QStringLiteral("Room1"), QStringLiteral("Key12345"));
    mpPage->chkWindowsClient->setChecked(bWindows);
    mpPage->chkMacClient->setChecked(bMac);
    QTest::mouseClick(mpPage->btnCreateUSB, Qt::LeftButton);
    // The SSID is always sent first; the checks follow its answer.
    QVERIFY(mpControl->waitFor(QStringLiteral("SetSSID")));
    mpBoxes->queue(QMessageBox::StandardButton(nAnswer));
    answer("SSID_Set_Successful\r\n");
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{strMessage});
    QTest::qWait(200);
    QVERIFY(mpControl->recordsOf(QStringLiteral("MountUSB")).isEmpty());
    QVERIFY(!mpPage->mpWaitFrame);
}

void TestSettingsWifi::usbClientWithoutDrive()
{
    // Oro brand, only the Mac client; the drive never appears.
    mpEnv->writeConfigFile(QStringLiteral("../oro.txt"));
    mpEnv->writeConfigFile(QStringLiteral("wifi/wifie.txt"), "1\n");
    mpEnv->writeConfigFile(QStringLiteral("wifi/ssid.txt"), "Room1");
    open();
    setFields(QStringLiteral("Room1"), QStringLiteral("Key12345"));
    mpPage->chkWindowsClient->setChecked(false);
    QTest::mouseClick(mpPage->btnCreateUSB, Qt::LeftButton);
    QVERIFY(mpControl->waitFor(QStringLiteral("SetSSID")));
    mpBoxes->queue(QMessageBox::Ok);
    answer("SSID_Set_Successful\r\n");
    QVERIFY(mpControl->waitFor(QStringLiteral("MountUSB")));
    QCOMPARE(mpBoxes->mlstTitles.first(), QStringLiteral("ORO"));
    // The USB folder is never made, so the hundredth tick finds no drive and has to end the wait
    // by itself.
    tickMount(100);
    // No file, no copy, no unmount, and the wait is over.
    QVERIFY(!mpPage->mpWaitFrame);
    QVERIFY(!mpPage->mTimerMount.isActive());
    QVERIFY(!mpPage->mTimerCopy.isActive());
    QVERIFY(recordedCalls(mpEnv).isEmpty());
    QTest::qWait(200);
    QVERIFY(mpControl->recordsOf(QStringLiteral("UnmountUSB")).isEmpty());

    // With the drive there, only the Oro Mac installer is copied.
    QDir().mkpath(usbFolder(mpEnv));
    // Called directly because the mount wait is already over; this is the step that otherwise
    // follows its last tick.
    mpPage->CreateFileForUSB();
    // Oro.app is not created in the Wi-Fi folder, so only the recorded command is checked here,
    // not a copied result.
    QCOMPARE(recordedCalls(mpEnv),
             QStringList{"scp -r " + wifiFile("Oro.app") + " " + usbFolder(mpEnv) + QLatin1Char('/')});
    // The call starts the copy wait; stopping its timer keeps the page from ticking on towards the
    // unmount after the test is done.
    mpPage->mTimerCopy.stop();
}

// Supplies the program's main function. The moc file has to be included below because a class with
// Q_OBJECT is declared in this source file and not in a header.
SHELL_TEST_MAIN(TestSettingsWifi)
#include "tst_settingswifi.moc"
