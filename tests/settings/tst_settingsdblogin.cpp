// The settings login against the real unit database (a scratch copy), and
// the database wrapper the LAN page uses after an address change.
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "CSettingAuthentication.h"
#include "CSqlite.h"
#include "BoxAnswerer.h"
#include "ShellTestMain.h"
#include "TestEnv.h"

// Fills a scratch unit database with known accounts once, then logs in through the settings dialog
// and checks whether it closes, what it shows and which message boxes appear. The accounts are
// shared by the tests, and the last one deletes the pair named "twice", so it has to run after the
// login rows. Two tests put the database out of reach by writing port 1 to the ini file. They note
// the former port first, 3306 if none is set, and write it back before their checks, since a
// failed check leaves the function at once.
static QString dbPort(TestEnv &oEnv)
{
    const QString strPort = oEnv.iniValue(QStringLiteral("database/port"));
    return strPort.isEmpty() ? QStringLiteral("3306") : strPort;
}

class TestSettingsDbLogin : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsDbLogin(TestEnv *pEnv) : mpEnv(pEnv) {}

private slots:
    void initTestCase();
    void login_data();
    void login();
    void returnKeyLogsIn();
    void blankPasswordNeverAsksTheDatabase();
    void databaseDown();
    void wrapperRunsBoundStatements();

private:
    int countRows(const QString &strWhere);
    TestEnv *mpEnv;
};

void TestSettingsDbLogin::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so they never run without a
    // database.
    QVERIFY2(mpEnv->servicesUp(), "run scripts/services.sh up first");
    QVERIFY(!mpEnv->createScratchDatabase().isEmpty());
    QSqlDatabase oDb = mpEnv->database();
    QVERIFY(oDb.isOpen());
    QSqlQuery oQuery(oDb);
    // The last two accounts are equal on purpose: a lookup for them finds two rows. The quotes in
    // the second password would end a string literal if the value were pasted into the statement.
    const QList<QPair<QString, QString>> lstAccounts = {
        {QStringLiteral("su"), QStringLiteral("right-pw")},
        {QStringLiteral("quote"), QStringLiteral("it's \"x\"")},
        {QStringLiteral("twice"), QStringLiteral("same")},
        {QStringLiteral("twice"), QStringLiteral("same")}};
    for (const auto &oAccount : lstAccounts) {
        // The server computes the hash, so the table holds MD5 text and not the password. Both
        // values are bound, which is why the quotes need no escaping.
        QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password) VALUES (?, MD5(?))")));
        oQuery.addBindValue(oAccount.first);
        oQuery.addBindValue(oAccount.second);
        QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
    }
}

void TestSettingsDbLogin::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << QStringLiteral("su") << QStringLiteral("right-pw") << true;
    QTest::newRow("wrong") << QStringLiteral("su") << QStringLiteral("wrong") << false;
    // The blanks take part in the hash, so " right-pw " gives another value than "right-pw" and is
    // refused.
    QTest::newRow("password with blanks around is not trimmed") << QStringLiteral("su")
                                                                << QStringLiteral(" right-pw ") << false;
    QTest::newRow("user name as typed") << QStringLiteral(" su") << QStringLiteral("right-pw") << false;
    QTest::newRow("quotes are a value") << QStringLiteral("quote") << QStringLiteral("it's \"x\"") << true;
    // The whole text is hashed as one password. Pasted into the statement, its quote and bracket
    // would close the MD5 call and add a condition that is true.
    QTest::newRow("injection is a value") << QStringLiteral("su") << QStringLiteral("x') OR ('1'='1") << false;
    // The login needs at least one matching row; a test for exactly one would refuse this account.
    QTest::newRow("two equal accounts") << QStringLiteral("twice") << QStringLiteral("same") << true;
}

void TestSettingsDbLogin::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    BoxAnswerer oBoxes;
    auto *pDialog = new CSettingAuthentication(nullptr);
    // An accepted login closes the dialog. The object must outlive that, because it is still
    // inspected below and deleted by hand at the end.
    pDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    pDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("SETTING AUTHENTICATION"));
    // The name is already filled in when the dialog opens; the later tests rely on this and type
    // only a password.
    QCOMPARE(pDialog->txtUserName->text(), QStringLiteral("su"));
    pDialog->txtUserName->setText(user);
    pDialog->txtPassword->setText(password);
    QTest::mouseClick(pDialog->btnLogin, Qt::LeftButton);
    if (accepted) {
        QVERIFY(!pDialog->isVisible());
        // Asks for isHidden because a child of a closed dialog is never visible, so testing
        // isVisible would pass even if the label had been shown.
        QVERIFY(pDialog->lblNotValid->isHidden());
    } else {
        QVERIFY(pDialog->isVisible());
        QVERIFY(pDialog->lblNotValid->isVisible());
        QVERIFY(pDialog->txtPassword->text().isEmpty());
    }
    // Refused logins are reported by the label alone, without a message box.
    QVERIFY(oBoxes.mlstTexts.isEmpty());
    delete pDialog;
}

void TestSettingsDbLogin::returnKeyLogsIn()
{
    CSettingAuthentication oDialog(nullptr);
    oDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oDialog));
    oDialog.txtPassword->setText(QStringLiteral("right-pw"));
    oDialog.txtPassword->setFocus();
    // No button is clicked here: Return in the password field has to start the login by itself.
    QTest::keyClick(oDialog.txtPassword, Qt::Key_Return);
    QVERIFY(!oDialog.isVisible());
}

void TestSettingsDbLogin::blankPasswordNeverAsksTheDatabase()
{
    // With the database out of reach, asking it would bring the error box.
    const QString strPort = dbPort(*mpEnv);
    mpEnv->setIniValue(QStringLiteral("database/port"), QStringLiteral("1"));
    BoxAnswerer oBoxes;
    CSettingAuthentication oDialog(nullptr);
    oDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oDialog));
    // Three blanks are not an empty text, so the dialog has to trim for this test, though the
    // password it looks up is used untrimmed.
    oDialog.txtPassword->setText(QStringLiteral("   "));
    QTest::mouseClick(oDialog.btnLogin, Qt::LeftButton);
    mpEnv->setIniValue(QStringLiteral("database/port"), strPort);
    QVERIFY(oDialog.lblNotValid->isVisible());
    QVERIFY(oDialog.txtPassword->text().isEmpty());
    QVERIFY(oBoxes.mlstTexts.isEmpty());
}

void TestSettingsDbLogin::databaseDown()
{
    const QString strPort = dbPort(*mpEnv);
    mpEnv->setIniValue(QStringLiteral("database/port"), QStringLiteral("1"));
    BoxAnswerer oBoxes;
    CSettingAuthentication oDialog(nullptr);
    oDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&oDialog));
    oDialog.txtPassword->setText(QStringLiteral("right-pw"));
    QTest::mouseClick(oDialog.btnLogin, Qt::LeftButton);
    mpEnv->setIniValue(QStringLiteral("database/port"), strPort);
    // The whole list is compared, so a second box for the same failure would fail the test.
    QTRY_COMPARE(oBoxes.mlstTexts, QStringList() << QStringLiteral("Unable to connect to database."));
    QCOMPARE(oBoxes.mlstTitles, QStringList() << QStringLiteral("ALERT"));
    QVERIFY(oDialog.isVisible());
    // A wrong password is emptied, but here it was never judged, so it stays in the field and the
    // user can try again.
    QCOMPARE(oDialog.txtPassword->text(), QStringLiteral("right-pw"));
}

// Returns -1 when the statement fails or gives no row. A broken query therefore cannot pass for
// the expected count of 0.
int TestSettingsDbLogin::countRows(const QString &strWhere)
{
    QSqlQuery oQuery(mpEnv->database());
    if (!oQuery.exec(QStringLiteral("SELECT COUNT(*) FROM AppUserList WHERE ") + strWhere) || !oQuery.next())
        return -1;
    return oQuery.value(0).toInt();
}

void TestSettingsDbLogin::wrapperRunsBoundStatements()
{
    BoxAnswerer oBoxes;
    CSqlite oSql(nullptr);
    oSql.ConnectToDatabase();
    QVERIFY(oSql.isOpen());
    // The statement the LAN page runs after an address change.
    oSql.ExecuteCmd(QStringLiteral("DELETE FROM AppUserList WHERE AppUserID > 3 AND AppLoginName = ?"),
                    QVariantList() << QStringLiteral("twice"));
    // Zero rows left means that the bound name matched and that both accounts had an ID above 3.
    // The next check shows that other names were spared.
    QCOMPARE(countRows(QStringLiteral("AppLoginName = 'twice'")), 0);
    QCOMPARE(countRows(QStringLiteral("AppLoginName = 'su'")), 1);
    oSql.ExecuteCmd(QStringLiteral("DELETE FROM NoSuchTable"));
    QTRY_COMPARE(oBoxes.mlstTexts, QStringList() << QStringLiteral("Unable to execute command."));
    oSql.DisconnectToDatabase();
    QVERIFY(!oSql.isOpen());

    mpEnv->setIniValue(QStringLiteral("database/port"), QStringLiteral("1"));
    CSqlite oDown(nullptr);
    oDown.ConnectToDatabase();
    oDown.ExecuteCmd(QStringLiteral("SELECT 1"));
    // The answerer collects texts over the whole test, so mid(1) leaves out the box of the missing
    // table. The failed connect and the command after it report one box each, in that order.
    QTRY_COMPARE(oBoxes.mlstTexts.mid(1), QStringList() << QStringLiteral("Unable to create and open connection with database.")
                                                         << QStringLiteral("Unable to execute command."));
}

SHELL_TEST_MAIN(TestSettingsDbLogin)
#include "tst_settingsdblogin.moc"
