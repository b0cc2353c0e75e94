// The room unit's settings login against the real MariaDB: the "su" account's
// password is checked as MD5 in AppUserList of a scratch unit database; a
// right one starts a recording stand-in of TessaloSettings with no
// arguments, a wrong or empty one marks the field, and the keyboard script
// runs from the settings button and the keyboard button.
#include <QtTest>

#include <QCryptographicHash>
#include <QMessageBox>
#include <QSqlQuery>

#include "BoxAnswerer.h"
#include "CGatewayTraits.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CSettingAuthentication.h"
#include "CSqlite.h"
#include "ClientTestSupport.h"
#include "ShellTestMain.h"

// Drives the settings login through the main window's own buttons and judges the outcome by the
// lines that two small scripts append to record files. initTestCase prepares the database, the
// accounts and the scripts once; init and cleanup then give each test a fresh main window and the
// working database port. The record files are shared by all tests and keep growing, so tests
// compare line counts from before and after an action. Most tests enter through openLogin, which
// also waits out a pause left by an earlier wrong password, so their order does not matter.
class TestSettingsLogin : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsLogin(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settingsButtonOpensOneWindow();
    void login_data();
    void login();
    void returnKeyLogsIn();
    void wrongPasswordPausesNextAttempt();
    void databaseUnreachable();
    void blankPasswordNeverReachesDatabase();
    void localStoreWorksAfterLogin();
    void keyboardButtonRunsScript();

private:
    CSettingAuthentication *openLogin();
    int lineCount(const QString &strRelative) const;
    QStringList lines(const QString &strRelative) const;
    void addAccount(const QString &strUser, const QString &strPassword);

    // Handed in by the creator of the test object and not deleted here.
    TestEnv *mpEnv;
    CMainWindow *mpWindow = nullptr;
    // The working port, read once before any test changes the setting; init writes it back before
    // each test.
    QString mstrDbPort;
};

void TestSettingsLogin::initTestCase()
{
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    // "su" gets two rows with different passwords, so a login must succeed when either one
    // matches.
    addAccount(QStringLiteral("su"), QStringLiteral("Right pw1"));
    // The blanks belong to the password; login() uses this row to show that they are neither
    // trimmed nor ignored.
    addAccount(QStringLiteral("su"), QStringLiteral(" padded "));
    // A valid password of a different account, which must not open the settings.
    addAccount(QStringLiteral("admin"), QStringLiteral("adminpw"));
    mstrDbPort = mpEnv->iniValue(QStringLiteral("database/port"));

    const QByteArray baRuns = mpEnv->path(QStringLiteral("settings-runs.txt")).toLocal8Bit();
    // The script records the argument count and the arguments, so a start without any writes
    // "args:0:". The single quotes keep a record path with blanks in one piece.
    const QString strStandIn = mpEnv->writeScript(QStringLiteral("standin/TessaloSettings"),
                                                  "echo \"args:$#:$*\" >> '" + baRuns + "'\n");
    // Points the client's program setting at the script, so a successful login starts this instead
    // of the real settings program.
    mpEnv->setIniValue(QStringLiteral("programs/TessaloSettings"), strStandIn);
    // Run with /usr/bin/sh, so it needs no execute bit.
    QFile oKeyboard(mpEnv->path(QStringLiteral("CheckKeyboard.sh")));
    QVERIFY(oKeyboard.open(QIODevice::WriteOnly));
    oKeyboard.write("echo \"kb:$#\" >> '" + mpEnv->path(QStringLiteral("keyboard-runs.txt")).toLocal8Bit() + "'\n");
    oKeyboard.close();

    // The room unit's own client; no unit address, so it starts no login.
    CBuildTraits::install(new CGatewayTraits);
}

void TestSettingsLogin::addAccount(const QString &strUser, const QString &strPassword)
{
    QSqlDatabase oDb = mpEnv->database();
    QVERIFY(oDb.isOpen());
    QSqlQuery oQuery(oDb);
    QVERIFY(oQuery.prepare(QStringLiteral("insert into AppUserList (AppLoginName, Password) values (?, ?)")));
    oQuery.addBindValue(strUser);
    // Stored as the lowercase hex MD5 of the UTF-8 bytes. The values are bound, so quotes in a
    // name or password cannot change the statement.
    oQuery.addBindValue(QString::fromLatin1(QCryptographicHash::hash(strPassword.toUtf8(), QCryptographicHash::Md5).toHex()));
    QVERIFY(oQuery.exec());
}

void TestSettingsLogin::init()
{
    // Undoes the port change of databaseUnreachable and blankPasswordNeverReachesDatabase, even if
    // one of them stopped at a failed check.
    mpEnv->setIniValue(QStringLiteral("database/port"), mstrDbPort);
    mpWindow = new CMainWindow;
    // Confirms that the window was built with the gateway traits installed in initTestCase.
    QVERIFY(mpWindow->Master()->mbGateway);
    mpWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mpWindow));
}

void TestSettingsLogin::cleanup()
{
    // A test may end with the login open or already closed, so the reference is checked before it
    // is used.
    if (mpWindow && mpWindow->mpSettingAuthentication)
        mpWindow->mpSettingAuthentication->close();
    delete mpWindow;
    mpWindow = nullptr;
    // Gives the event loop a turn, so deferred deletes left over from closing happen before the
    // next test.
    QTest::qWait(20);
}

int TestSettingsLogin::lineCount(const QString &strRelative) const
{
    return lines(strRelative).size();
}

QStringList TestSettingsLogin::lines(const QString &strRelative) const
{
    // echo ends each line with a line break, which would add an empty last part: two runs must
    // count as 2, not 3.
    return QString::fromLocal8Bit(mpEnv->readFile(strRelative)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The settings button opens the login window; it waits until an earlier
// wrong password's pause is over.
CSettingAuthentication *TestSettingsLogin::openLogin()
{
    // The click creates the login window, or keeps the one already open, and the main window holds
    // the reference to it.
    mpWindow->mbtnTeslSetting->click();
    CSettingAuthentication *pLogin = mpWindow->mpSettingAuthentication;
    if (!pLogin)
        return nullptr;
    if (!QTest::qWaitForWindowExposed(pLogin))
        return nullptr;
    QElapsedTimer oClock;
    oClock.start();
    // The pause survives closing the window, so a new login can start with its button disabled.
    // Polling with qWait keeps the event loop running, without which the button could not become
    // enabled.
    while (!pLogin->btnLogin->isEnabled() && oClock.elapsed() < 5000)
        QTest::qWait(20);
    // After 5 s the caller gets null and fails on its own check, rather than clicking a disabled
    // button without effect.
    if (!pLogin->btnLogin->isEnabled())
        return nullptr;
    // A field gets keyboard focus only in the active window, and login() checks the focus.
    pLogin->activateWindow();
    return pLogin;
}

void TestSettingsLogin::settingsButtonOpensOneWindow()
{
    const int nBefore = lineCount(QStringLiteral("keyboard-runs.txt"));
    CSettingAuthentication *pLogin = openLogin();
    QVERIFY(pLogin);
    QCOMPARE(pLogin->txtUserName->text(), QStringLiteral("su"));
    QVERIFY(pLogin->txtUserName->isReadOnly());
    QCOMPARE(pLogin->txtPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!pLogin->lblNotValid->isVisible());
    QCOMPARE(pLogin->size(), QSize(360, 170));
    QCOMPARE(pLogin->windowTitle(), QStringLiteral("SETTING AUTHENTICATION"));
    QCOMPARE(pLogin->btnLogin->styleSheet(),
             QStringLiteral("QPushButton{background-color:rgb(27,127,197);color: rgb(255, 255, 255);}"));
    // The script runs as a process of its own, so its line appears some time after the click and
    // has to be waited for.
    QTRY_COMPARE(lineCount(QStringLiteral("keyboard-runs.txt")), nBefore + 1);
    QCOMPARE(lines(QStringLiteral("keyboard-runs.txt")).last(), QStringLiteral("kb:0"));

    // A second press runs the keyboard script again and keeps the window.
    pLogin->txtPassword->setText(QStringLiteral("typed"));
    mpWindow->mbtnTeslSetting->click();
    QTRY_COMPARE(lineCount(QStringLiteral("keyboard-runs.txt")), nBefore + 2);
    QCOMPARE(mpWindow->mpSettingAuthentication.data(), pLogin);
    // The typed text shows that the second press neither rebuilt nor cleared the window.
    QCOMPARE(pLogin->txtPassword->text(), QStringLiteral("typed"));
    int nWindows = 0;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (qobject_cast<CSettingAuthentication *>(pWidget))
            ++nWindows;
    QCOMPARE(nWindows, 1);

    // Closed by the user: the reference goes, the next press builds anew.
    pLogin->close();
    // Checked without waiting: the reference must be null as soon as close() returns, or the next
    // press would meet a window on its way out.
    QVERIFY(!mpWindow->mpSettingAuthentication);
    QVERIFY(openLogin());
    QVERIFY(mpWindow->mpSettingAuthentication->txtPassword->text().isEmpty());
}

// Each row is a password typed for "su" and whether it must be accepted.
void TestSettingsLogin::login_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "Right pw1" << true;
    // Differs from the right one in the case of a single letter, which gives a different hash.
    QTest::newRow("wrong") << "right pw1" << false;
    QTest::newRow("another account's password") << "adminpw" << false;
    QTest::newRow("surrounding blanks are kept") << " padded " << true;
    QTest::newRow("blanks removed do not match") << "padded" << false;
    QTest::newRow("empty") << "" << false;
    // The quotes would end a text literal if the password were pasted into the SQL; it has to
    // count as just another wrong password.
    QTest::newRow("quote and markup") << "x' or '1'='1" << false;
}

void TestSettingsLogin::login()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    const int nRunsBefore = lineCount(QStringLiteral("settings-runs.txt"));
    // The guarded pointer turns null when the window is deleted, so the test can watch the
    // deletion without touching freed memory.
    QPointer<CSettingAuthentication> pLogin = openLogin();
    QVERIFY(pLogin);
    // Taken before the login, because the client then moves: on a 1920 px wide screen it must end
    // at x 1900 with its y unchanged.
    const int nY = mpWindow->y();
    pLogin->txtPassword->setText(password);
    QTest::mouseClick(pLogin->btnLogin, Qt::LeftButton);

    if (accepted) {
        QTRY_COMPARE(lineCount(QStringLiteral("settings-runs.txt")), nRunsBefore + 1);
        QCOMPARE(lines(QStringLiteral("settings-runs.txt")).last(), QStringLiteral("args:0:"));
        QVERIFY(!mpWindow->mpSettingAuthentication);
        QTRY_VERIFY(!pLogin);   // closed and gone
        // The always-on-top client has moved aside, into the 20 px strip at
        // the right edge, so the settings program can be seen.
        QTRY_COMPARE(mpWindow->geometry(),
                     QRect(Screens::geometry(0).width() - 20, nY, 20, 86));
        // The checks below describe a refused login and would all fail here.
        return;
    }
    QVERIFY(pLogin);
    QVERIFY(pLogin->isVisible());
    QVERIFY(pLogin->lblNotValid->isVisible());
    QVERIFY(pLogin->txtPassword->text().isEmpty());
    // Focus changes arrive through window events, hence the retry.
    QTRY_VERIFY(pLogin->txtPassword->hasFocus());
    QCOMPARE(mpWindow->mpSettingAuthentication.data(), pLogin.data());
    // A program started by mistake would need a moment to write its line, so the unchanged count
    // means something only after a wait.
    QTest::qWait(300);
    QCOMPARE(lineCount(QStringLiteral("settings-runs.txt")), nRunsBefore);
    // A width of 20 is the strip at the screen edge, where the client belongs only after a
    // successful login.
    QVERIFY(mpWindow->width() != 20);
}

// Types the password key by key and presses Return, so the login has to start from the field
// without a click on the button.
void TestSettingsLogin::returnKeyLogsIn()
{
    const int nRunsBefore = lineCount(QStringLiteral("settings-runs.txt"));
    CSettingAuthentication *pLogin = openLogin();
    QVERIFY(pLogin);
    pLogin->txtPassword->setFocus();
    QTest::keyClicks(pLogin->txtPassword, QStringLiteral("Right pw1"));
    QTest::keyClick(pLogin->txtPassword, Qt::Key_Return);
    QTRY_COMPARE(lineCount(QStringLiteral("settings-runs.txt")), nRunsBefore + 1);
    QVERIFY(!mpWindow->mpSettingAuthentication);
}

// After a wrong password the login is refused for a moment, by button and
// by Return alike; then the right password gets in.
void TestSettingsLogin::wrongPasswordPausesNextAttempt()
{
    const int nRunsBefore = lineCount(QStringLiteral("settings-runs.txt"));
    QPointer<CSettingAuthentication> pLogin = openLogin();
    QVERIFY(pLogin);
    pLogin->txtPassword->setText(QStringLiteral("guess"));
    pLogin->btnLogin->click();
    QVERIFY(pLogin->lblNotValid->isVisible());
    QVERIFY(!pLogin->btnLogin->isEnabled());

    pLogin->txtPassword->setText(QStringLiteral("Right pw1"));
    // The password is right this time, but the pause is still on: Return must not get past the
    // disabled button, and the window must stay.
    QTest::keyClick(pLogin->txtPassword, Qt::Key_Return);
    QVERIFY(pLogin);
    QCOMPARE(lineCount(QStringLiteral("settings-runs.txt")), nRunsBefore);

    // Closing and reopening does not skip the pause.
    pLogin->close();
    pLogin = nullptr;
    // Clicks the button directly, because openLogin would wait until the pause is over and hide
    // what is tested here.
    mpWindow->mbtnTeslSetting->click();
    pLogin = mpWindow->mpSettingAuthentication.data();
    QVERIFY(pLogin);
    QVERIFY(!pLogin->btnLogin->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(pLogin->btnLogin->isEnabled(), 5000);
    pLogin->txtPassword->setText(QStringLiteral("Right pw1"));
    pLogin->btnLogin->click();
    QTRY_COMPARE(lineCount(QStringLiteral("settings-runs.txt")), nRunsBefore + 1);
}

void TestSettingsLogin::databaseUnreachable()
{
    // Nothing listens on port 1 of the loopback.
    mpEnv->setIniValue(QStringLiteral("database/port"), QStringLiteral("1"));
    const int nRunsBefore = lineCount(QStringLiteral("settings-runs.txt"));
    CSettingAuthentication *pLogin = openLogin();
    QVERIFY(pLogin);
    pLogin->txtPassword->setText(QStringLiteral("Right pw1"));
    // Must exist before the click, since the message box opens while click() is still running.
    BoxAnswerer oBox;
    pLogin->btnLogin->click();
    QCOMPARE(oBox.mlstTexts, QStringList{QStringLiteral("Unable to connect to database.")});
    QCOMPARE(mpWindow->mpSettingAuthentication.data(), pLogin);
    QVERIFY(pLogin->isVisible());
    // A password that could not be checked is neither wrong nor right, so it stays in the field
    // for another try and the field is not marked.
    QCOMPARE(pLogin->txtPassword->text(), QStringLiteral("Right pw1"));
    QVERIFY(!pLogin->lblNotValid->isVisible());
    QCOMPARE(lineCount(QStringLiteral("settings-runs.txt")), nRunsBefore);
}

void TestSettingsLogin::blankPasswordNeverReachesDatabase()
{
    // With the database out of reach, an attempt to connect would give itself away by the message
    // box seen in databaseUnreachable.
    mpEnv->setIniValue(QStringLiteral("database/port"), QStringLiteral("1"));
    CSettingAuthentication *pLogin = openLogin();
    QVERIFY(pLogin);
    // Blanks alone are refused as empty, whereas blanks around other characters are part of the
    // password.
    pLogin->txtPassword->setText(QStringLiteral("   "));
    BoxAnswerer oBox;
    pLogin->btnLogin->click();
    QVERIFY(pLogin->lblNotValid->isVisible());
    QVERIFY(pLogin->txtPassword->text().isEmpty());
    // Leaves time for a late message box before the list of recorded texts is expected to be
    // empty.
    QTest::qWait(1200);
    QVERIFY2(oBox.mlstTexts.isEmpty(), qPrintable(oBox.mlstTexts.join(QLatin1Char('|'))));
    // No pause either: nothing was checked.
    QVERIFY(pLogin->btnLogin->isEnabled());
}

// The login's own connection neither replaces nor closes the local store's.
void TestSettingsLogin::localStoreWorksAfterLogin()
{
    CSettingAuthentication *pLogin = openLogin();
    QVERIFY(pLogin);
    pLogin->txtPassword->setText(QStringLiteral("Right pw1"));
    pLogin->btnLogin->click();
    QTRY_VERIFY(!mpWindow->mpSettingAuthentication);

    CSqlite *pStore = mpWindow->Master()->mpSqlite;
    QVERIFY(pStore);
    CSqlite::StructMessageTable oRow;
    oRow.MsgTo = QStringLiteral("a@127.0.0.1");
    oRow.MsgFrom = QStringLiteral("b@127.0.0.1");
    oRow.Msg = QStringLiteral("still here");
    QVERIFY(pStore->InsertMessage(&oRow));
    QVector<CSqlite::StructMessageTable> vRows;
    // Reading the row back shows that the store still works, not merely that the insert reported
    // success.
    pStore->SelectStatementMessage(&vRows, QStringLiteral("where Msg = ?"), QVariantList() << oRow.Msg);
    QCOMPARE(vRows.size(), 1);
    // The false keeps Qt from opening the connection during the lookup, so isOpen() tells how the
    // login left it.
    QVERIFY(QSqlDatabase::database(pStore->ConnectionName(), false).isOpen());
    // Registering a second connection under the same name would replace the store's; the driver
    // name would then differ.
    QCOMPARE(QSqlDatabase::database(pStore->ConnectionName(), false).driverName(), QStringLiteral("QSQLITE"));
    // Neither the store nor the settings login took the default connection.
    QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));
}

// The login's own keyboard button must add one line to the same record file as the settings button
// does, and leave the login open.
void TestSettingsLogin::keyboardButtonRunsScript()
{
    CSettingAuthentication *pLogin = openLogin();
    QVERIFY(pLogin);
    QTRY_VERIFY(lineCount(QStringLiteral("keyboard-runs.txt")) > 0);
    const int nBefore = lineCount(QStringLiteral("keyboard-runs.txt"));
    pLogin->btnKeyBoard->click();
    QTRY_COMPARE(lineCount(QStringLiteral("keyboard-runs.txt")), nBefore + 1);
    QVERIFY(pLogin->isVisible());
}

SHELL_TEST_MAIN(TestSettingsLogin)
#include "tst_settingslogin.moc"
