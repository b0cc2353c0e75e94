// The LAN page in the real settings window: the network values come from
// and go to the control server (a listener on its port that checks the
// record bytes), the "Please Wait" window, and after a successful change
// the address file and the account clean-up in a scratch unit database.
#include <QtTest>

#include <QFrame>
#include <QProgressBar>
#include <QSqlQuery>

#include "CLANSetting.h"
#include "CMainWindow.h"
#include "CSCControl.h"
#include "BoxAnswerer.h"
#include "SettingsTestSupport.h"
#include "ShellTestMain.h"

// Runs the LAN page in the real settings window while the test plays both the control server and
// the clock. The listener and the box answerer live for the whole run; init clears them, opens a
// new window and waits for its IpInfo request, so a test begins with the link up. From there a
// test fills fields, clicks apply, waits for the IpSetting record and then sends an answer or
// moves the wait on with tick. The window goes after each test, which gives the next one empty
// fields.
class TestSettingsLan : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsLan(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void answerFillsFields_data();
    void answerFillsFields();
    void applySendsTrimmedValues_data();
    void applySendsTrimmedValues();
    void waitWindowAppearsAtFirstTick();
    void successWritesAddressAndCleansAccounts_data();
    void successWritesAddressAndCleansAccounts();
    void refusalEndsTheWait_data();
    void refusalEndsTheWait();
    void noAnswerEndsTheWait();

private:
    void answer(const QByteArray &baReply);
    void tick(int nTimes);
    QList<int> accountIds();

    TestEnv *mpEnv;
    ControlListener *mpControl = nullptr;
    BoxAnswerer *mpBoxes = nullptr;
    CMainWindow *mpWindow = nullptr;
    CLANSetting *mpPage = nullptr;
};

void TestSettingsLan::initTestCase()
{
    prepareScratchUnit(mpEnv);
    installStandIns(mpEnv);
    mpControl = new ControlListener;
    // Only one process can listen on the port, so a control server still running there stops the
    // tests here with a clear message.
    QVERIFY2(mpControl->isListening(), "port 9982 is taken");
    mpBoxes = new BoxAnswerer;
}

void TestSettingsLan::init()
{
    // Cleared before the window opens: otherwise the wait for IpInfo below could be met by the
    // request of the previous window.
    mpControl->clear();
    mpBoxes->clear();
    mpEnv->removeConfigFile(QStringLiteral("ipadd.txt"));
    // A mark left by the presentation mode row would change which accounts the next test loses.
    mpEnv->removeConfigFile(QStringLiteral("chkPresentationMode.txt"));
    mpWindow = openSettingsWindow();
    mpPage = mpWindow->mpLANSetting;
    QVERIFY(mpControl->waitFor(QStringLiteral("IpInfo")));
}

void TestSettingsLan::cleanup()
{
    // Qt Test calls cleanup after a failed test as well, so the window does not stay open into the
    // next one. Deleting a null pointer does nothing, which covers an init that failed early.
    delete mpWindow;
    mpWindow = nullptr;
}

void TestSettingsLan::cleanupTestCase()
{
    delete mpBoxes;
    mpBoxes = nullptr;
    delete mpControl;
    mpControl = nullptr;
}

// One answer through the real link; done when the link has read it.
void TestSettingsLan::answer(const QByteArray &baReply)
{
    QVERIFY(mpControl->answer(baReply));
    // Reply() gives the text without its line end, hence the trimmed comparison. The answer must
    // differ from the one before it, or the wait is over before the link has read anything.
    QTRY_COMPARE(mpWindow->mpSCControl->Reply(), QString::fromLatin1(baReply).trimmed());
}

// Timer ticks, driven by the test: the page's own timer stays stopped.
void TestSettingsLan::tick(int nTimes)
{
    // The loop also ends when the page drops its wait window, so ticks left over do not reach a
    // wait that has finished.
    for (int n = 0; n < nTimes && mpPage->mpWaitFrame; ++n) {
        // Stopped before each call, so that a real one-second tick cannot slip in and make the
        // progress count differ from nTimes.
        mpPage->mTimerWait.stop();
        mpPage->SlotOnTimer();
    }
}

void TestSettingsLan::answerFillsFields_data()
{
    QTest::addColumn<QByteArray>("baReply");
    QTest::addColumn<QStringList>("lstFields"); // address, mask, gateway, DNS
    QTest::newRow("usual") << QByteArray("IP:10.0.0.5|SUB:255.255.255.0|GAT:10.0.0.1|DNS:8.8.8.8|\r\n")
                           << QStringList{"10.0.0.5", "255.255.255.0", "10.0.0.1", "8.8.8.8"};
    // The parts are found by their key and not by their position.
    QTest::newRow("other order") << QByteArray("DNS:1.1.1.1|GAT:10.9.0.1|SUB:255.0.0.0|IP:10.9.0.2|\r\n")
                                 << QStringList{"10.9.0.2", "255.0.0.0", "10.9.0.1", "1.1.1.1"};
    // MAC is passed over, the second IP replaces the first, and fields without a part in the
    // answer stay empty.
    QTest::newRow("unknown key, later wins") << QByteArray("MAC:aa|IP:10.0.0.7|IP:10.0.0.8|\r\n")
                                             << QStringList{"10.0.0.8", "", "", ""};
    QTest::newRow("key without colon") << QByteArray("IP|SUB\r\n") << QStringList{"", "", "", ""};
    // The second line does contain a colon, but the text before it is no known key, so the fields
    // stay empty.
    QTest::newRow("login answer") << QByteArray("Login Successful.\nNow Please send a command:\r\n")
                                  << QStringList{"", "", "", ""};
    QTest::newRow("lower-case key") << QByteArray("ip:10.0.0.1|\r\n") << QStringList{"", "", "", ""};
}

void TestSettingsLan::answerFillsFields()
{
    QFETCH(QByteArray, baReply);
    QFETCH(QStringList, lstFields);
    answer(baReply);
    QCOMPARE(mpPage->leIPAddrs->text(), lstFields.at(0));
    QCOMPARE(mpPage->leSubMask->text(), lstFields.at(1));
    QCOMPARE(mpPage->leDfaultGateway->text(), lstFields.at(2));
    QCOMPARE(mpPage->leDNSSrvr1->text(), lstFields.at(3));
    QVERIFY(!mpPage->leDNSSrvr2->isVisible());
    QVERIFY(mpBoxes->mlstTexts.isEmpty());
}

void TestSettingsLan::applySendsTrimmedValues_data()
{
    QTest::addColumn<QStringList>("lstTyped");
    QTest::addColumn<QStringList>("lstSent");
    // Four fields are typed but five values are sent; the fifth is empty in each of these rows.
    // The tab is trimmed just like the blanks.
    QTest::newRow("blanks around") << QStringList{"  10.1.2.3 ", "255.255.0.0 ", " 10.1.0.1", "\t8.8.4.4 "}
                                   << QStringList{"10.1.2.3", "255.255.0.0", "10.1.0.1", "8.8.4.4", ""};
    QTest::newRow("empty fields") << QStringList{"", "", "", ""} << QStringList{"", "", "", "", ""};
    // Not judged here: the control server answers for the values.
    QTest::newRow("not an address") << QStringList{"abc", "x", "", "y"} << QStringList{"abc", "x", "", "y", ""};
}

void TestSettingsLan::applySendsTrimmedValues()
{
    QFETCH(QStringList, lstTyped);
    QFETCH(QStringList, lstSent);
    mpPage->leIPAddrs->setText(lstTyped.at(0));
    mpPage->leSubMask->setText(lstTyped.at(1));
    mpPage->leDfaultGateway->setText(lstTyped.at(2));
    mpPage->leDNSSrvr1->setText(lstTyped.at(3));
    QTest::mouseClick(mpPage->btnAplySeting, Qt::LeftButton);
    QVERIFY(mpControl->waitFor(QStringLiteral("IpSetting")));
    // The complete record is compared, so the order of the values counts too. Calling first()
    // needs a record in the list, which the wait above has made sure of.
    QCOMPARE(mpControl->recordsOf(QStringLiteral("IpSetting")).first(),
             ControlListener::record(QStringLiteral("IpSetting"), lstSent));
}

void TestSettingsLan::waitWindowAppearsAtFirstTick()
{
    // The place of the wait window is derived from the main window, so that one is moved to a
    // known spot first: 100 + 200 and 80 + 200 give the 300 and 280 expected below.
    mpWindow->move(100, 80);
    // A window system may carry out a move later, so the position is awaited before the click uses
    // it.
    QTRY_COMPARE(mpWindow->pos(), QPoint(100, 80));
    QTest::mouseClick(mpPage->btnAplySeting, Qt::LeftButton);
    QVERIFY(mpPage->mpWaitFrame);
    QVERIFY(mpPage->mTimerWait.isActive());
    QCOMPARE(mpPage->mTimerWait.interval(), 1000);
    // The click creates the window but leaves it hidden; the first tick shows it.
    QVERIFY(!mpPage->mpWaitFrame->isVisible());
    QFrame *pFrame = mpPage->mpWaitFrame;
    QCOMPARE(pFrame->geometry(), QRect(300, 280, 200, 100));
    QCOMPARE(pFrame->windowModality(), Qt::ApplicationModal);
    QVERIFY(pFrame->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(pFrame->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(pFrame->windowTitle(), QStringLiteral("Tessalo"));
    QLabel *pLabel = pFrame->findChild<QLabel *>();
    QVERIFY(pLabel);
    QCOMPARE(pLabel->text(), QStringLiteral("Please Wait"));
    QCOMPARE(pLabel->geometry(), QRect(1, 10, 198, 20));
    QCOMPARE(mpPage->mpProgressBar->geometry(), QRect(1, 40, 240, 30));

    tick(1);
    QVERIFY(pFrame->isVisible());
    QCOMPARE(mpPage->mpProgressBar->value(), 1);
    // Together with the tick above this makes 100, the bar's highest value.
    tick(99);
    QCOMPARE(mpPage->mpProgressBar->value(), 100);
    // After 105 ticks the bar still stands at 100 and the wait goes on. The test therefore needs
    // CLANSetting::knNoAnswerTicks to be above 105.
    tick(5);
    QCOMPARE(mpPage->mpProgressBar->value(), 100);
    QVERIFY(mpBoxes->mlstTexts.isEmpty());
    // No answer comes in this test, so the wait is ended by hand and its application-modal window
    // does not remain.
    mpPage->EndWait();
}

void TestSettingsLan::successWritesAddressAndCleansAccounts_data()
{
    QTest::addColumn<bool>("bPresentationMode");
    QTest::newRow("accounts removed") << false;
    QTest::newRow("presentation mode keeps them") << true;
}

// Gives an empty list when the query fails; the caller expects at least three IDs, so that cannot
// pass as a result.
QList<int> TestSettingsLan::accountIds()
{
    QList<int> lst;
    QSqlDatabase oDb = mpEnv->database();
    QSqlQuery oQuery(oDb);
    if (oQuery.exec(QStringLiteral("SELECT AppUserID FROM AppUserList ORDER BY AppUserID"))) {
        while (oQuery.next())
            lst << oQuery.value(0).toInt();
    }
    return lst;
}

void TestSettingsLan::successWritesAddressAndCleansAccounts()
{
    QFETCH(bool, bPresentationMode);
    if (!mpEnv->servicesUp())
        QSKIP("the unit's services are not running");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    {
        // The braces end the life of the query and the database handle before the page does its
        // own work on the same table.
        QSqlDatabase oDb = mpEnv->database();
        QSqlQuery oQuery(oDb);
        QVERIFY(oQuery.exec(QStringLiteral("DELETE FROM AppUserList")));
        // The IDs are set explicitly because the clean-up goes by number: 1 to 3 stay and 4 to 6
        // are deleted.
        for (int n = 1; n <= 6; ++n) {
            QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppUserID, AppLoginName, Password) "
                                                  "VALUES (?, ?, ?)")));
            oQuery.addBindValue(n);
            oQuery.addBindValue(QStringLiteral("user%1").arg(n));
            oQuery.addBindValue(QStringLiteral("x"));
            QVERIFY(oQuery.exec());
        }
    }
    if (bPresentationMode)
        mpEnv->writeConfigFile(QStringLiteral("chkPresentationMode.txt"), "1\n");

    mpPage->leIPAddrs->setText(QStringLiteral(" 10.1.2.3  "));
    QTest::mouseClick(mpPage->btnAplySeting, Qt::LeftButton);
    QVERIFY(mpControl->waitFor(QStringLiteral("IpSetting")));
    // Three ticks make the progress count non-zero, which gives the later check for 0 a meaning.
    tick(3);
    answer("Ip_Set_Successful\r\n");
    QTRY_COMPARE(mpBoxes->mlstTexts,
                 QStringList{QStringLiteral("Prefrences updated successfully, please reboot the system.")});
    QVERIFY(!mpPage->mpWaitFrame);
    QVERIFY(!mpPage->mTimerWait.isActive());
    QCOMPARE(mpPage->mnProgressCount, 0);
    // The file holds the trimmed address alone, without a line end.
    QCOMPARE(mpEnv->readFile(QStringLiteral("config/ipadd.txt")), QByteArray("10.1.2.3"));
    // The brackets around the lists keep the commas inside the braces from being read as further
    // macro arguments.
    QCOMPARE(accountIds(), bPresentationMode ? (QList<int>{1, 2, 3, 4, 5, 6}) : (QList<int>{1, 2, 3}));
}

void TestSettingsLan::refusalEndsTheWait_data()
{
    QTest::addColumn<QByteArray>("baReply");
    QTest::addColumn<QString>("strMessage");
    QTest::newRow("refused") << QByteArray("Ip_Set_Unsuccessful\r\n")
                             << QStringLiteral("There is a problem to apply network settings.");
    QTest::newRow("unreadable") << QByteArray("Ip_Read_Abort\r\n")
                                << QStringLiteral("You can not read network config file.");
}

void TestSettingsLan::refusalEndsTheWait()
{
    QFETCH(QByteArray, baReply);
    QFETCH(QString, strMessage);
    answer("IP:10.0.0.5|SUB:255.255.255.0|GAT:10.0.0.1|DNS:8.8.8.8|\r\n");
    mpPage->leIPAddrs->setText(QStringLiteral("10.0.0.99"));
    QTest::mouseClick(mpPage->btnAplySeting, Qt::LeftButton);
    QVERIFY(mpControl->waitFor(QStringLiteral("IpSetting")));
    tick(2);
    QVERIFY(mpPage->mpWaitFrame->isVisible());
    answer(baReply);
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{strMessage});
    // The program is not left behind the modal wait window.
    QTRY_VERIFY(!mpPage->mpWaitFrame);
    QVERIFY(!mpPage->mTimerWait.isActive());
    QCOMPARE(mpPage->leIPAddrs->text(), QStringLiteral("10.0.0.99"));
    QCOMPARE(mpPage->leSubMask->text(), QStringLiteral("255.255.255.0"));
    // The address file is written only for a successful change; init removed any older one.
    QVERIFY(!QFile::exists(mpEnv->configDir() + QStringLiteral("/ipadd.txt")));
}

void TestSettingsLan::noAnswerEndsTheWait()
{
    QTest::mouseClick(mpPage->btnAplySeting, Qt::LeftButton);
    QVERIFY(mpControl->waitFor(QStringLiteral("IpSetting")));
    // One tick short of the limit, where the wait must still be on and no box shown. The single
    // tick after it reaches the limit, so both sides of the boundary are checked.
    tick(CLANSetting::knNoAnswerTicks - 1);
    QVERIFY(mpPage->mpWaitFrame);
    QVERIFY(mpBoxes->mlstTexts.isEmpty());
    tick(1);
    QVERIFY(!mpPage->mpWaitFrame);
    // Silence is reported with the same text as a refusal.
    QTRY_COMPARE(mpBoxes->mlstTexts, QStringList{QStringLiteral("There is a problem to apply network settings.")});
}

SHELL_TEST_MAIN(TestSettingsLan)
#include "tst_settingslan.moc"
