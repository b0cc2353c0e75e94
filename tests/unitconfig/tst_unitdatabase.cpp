// The unit database opener every program uses, against the real server (a
// scratch copy of the unit database): named connections made once and kept,
// reopened when unit.ini changes, the same time-outs for all, and the one
// login check of the unit's accounts.
#include "CUnitDatabase.h"
#include "TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Drives CUnitDatabase through connections whose settings come from the scratch unit.ini of mcEnv.
// Qt Test runs the slots in declaration order, so initTestCase first makes the scratch database
// and fills AppUserList with the accounts that the login checks count. Each test opens a
// connection name of its own, so state left on one name does not reach another test. Tests that
// alter unit.ini put the value back before their first check, because a failing check leaves the
// function at once.
class TestUnitDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namedConnectionKeptAndReused();
    void prepareLeavesOpeningToTheCaller();
    void anotherDatabaseOfTheServer();
    void iniChangeReopens();
    void unreachableServerNotOpen();
    void loginCount_data();
    void loginCount();
    void loginCountOnABrokenConnection();

private:
    TestEnv mcEnv;
    // Name of the scratch database: the value expected from the handles, and the one
    // iniChangeReopens writes back to unit.ini.
    QString mstrDb;
};

void TestUnitDatabase::initTestCase()
{
    // A failure in this slot makes Qt Test skip the test functions, so without the services there
    // is one clear message instead of a row of failed connections.
    QVERIFY2(mcEnv.servicesUp(), "run scripts/services.sh up first");
    mstrDb = mcEnv.createScratchDatabase();
    QVERIFY(!mstrDb.isEmpty());
    QSqlDatabase oDb = mcEnv.database();
    QVERIFY(oDb.isOpen());
    QSqlQuery oQuery(oDb);
    // "twice" is listed two times on purpose: both rows match one login, and the count must then
    // be 2. "blank" carries a null QString, which needs the special treatment below.
    const QList<QPair<QString, QString>> lstAccounts = {{QStringLiteral("su"), QStringLiteral("right-pw")},
                                                        {QStringLiteral("quote"), QStringLiteral("it's \"x\"")},
                                                        {QStringLiteral("twice"), QStringLiteral("same")},
                                                        {QStringLiteral("twice"), QStringLiteral("same")},
                                                        {QStringLiteral("blank"), QString()}};
    for (const auto &oAccount : lstAccounts) {
        // The server computes the hash, so the table holds MD5 text and not the password. The
        // placeholders are positional: name first, then password.
        QVERIFY(oQuery.prepare(QStringLiteral("INSERT INTO AppUserList (AppLoginName, Password) VALUES (?, MD5(?))")));
        oQuery.addBindValue(oAccount.first);
        // A null QString would be bound as SQL NULL, and MD5(NULL) is NULL, which equals nothing.
        // Binding empty text stores the MD5 of the empty string, a value that a login can match.
        oQuery.addBindValue(oAccount.second.isNull() ? QStringLiteral("") : oAccount.second);
        QVERIFY2(oQuery.exec(), qPrintable(oQuery.lastError().text()));
    }
}

void TestUnitDatabase::namedConnectionKeptAndReused()
{
    QSqlDatabase oFirst = CUnitDatabase::connection(QStringLiteral("t-kept"));
    QVERIFY2(oFirst.isOpen(), qPrintable(oFirst.lastError().text()));
    QCOMPARE(oFirst.connectionName(), QStringLiteral("t-kept"));
    QCOMPARE(oFirst.databaseName(), mstrDb);
    QCOMPARE(oFirst.hostName(), mcEnv.iniValue(QStringLiteral("database/host")));
    QCOMPARE(oFirst.userName(), mcEnv.iniValue(QStringLiteral("database/user")));
    // Compared as one string, so the order of the options counts as well. The values are seconds:
    // 3 to connect, 5 for each read or write.
    QCOMPARE(oFirst.connectOptions(), QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3;MYSQL_OPT_READ_TIMEOUT=5;"
                                                     "MYSQL_OPT_WRITE_TIMEOUT=5"));

    // A query still running on the connection keeps working: the second
    // call hands back the same open connection instead of adding another.
    QSqlQuery oQuery(oFirst);
    // The server gives every session its own id, so a reconnect under the same name would show up
    // as a different number.
    QVERIFY(oQuery.exec(QStringLiteral("SELECT CONNECTION_ID()")));
    QVERIFY(oQuery.next());
    const qint64 nId = oQuery.value(0).toLongLong();
    QSqlDatabase oSecond = CUnitDatabase::connection(QStringLiteral("t-kept"));
    QVERIFY(oSecond.isOpen());
    QCOMPARE(QSqlDatabase::connectionNames().count(QStringLiteral("t-kept")), 1);
    QSqlQuery oAgain(oSecond);
    QVERIFY(oAgain.exec(QStringLiteral("SELECT CONNECTION_ID()")));
    QVERIFY(oAgain.next());
    QCOMPARE(oAgain.value(0).toLongLong(), nId);
}

void TestUnitDatabase::prepareLeavesOpeningToTheCaller()
{
    // The handle comes back with driver and settings filled in but no session, so open() further
    // down needs no arguments.
    QSqlDatabase oDb = CUnitDatabase::prepare(QStringLiteral("t-prepared"));
    QVERIFY(oDb.isValid());
    QVERIFY(!oDb.isOpen());
    QCOMPARE(oDb.databaseName(), mstrDb);
    QVERIFY(oDb.open());
    // Prepared again with the same settings, the open connection stays open.
    QVERIFY(CUnitDatabase::prepare(QStringLiteral("t-prepared")).isOpen());
}

void TestUnitDatabase::anotherDatabaseOfTheServer()
{
    // The second argument takes the place of database/name from unit.ini. The server itself is
    // asked which database is selected, since the handle would only repeat its setting.
    QSqlDatabase oDb = CUnitDatabase::connection(QStringLiteral("t-other"), QStringLiteral("information_schema"));
    QVERIFY2(oDb.isOpen(), qPrintable(oDb.lastError().text()));
    QSqlQuery oQuery(oDb);
    QVERIFY(oQuery.exec(QStringLiteral("SELECT DATABASE()")));
    QVERIFY(oQuery.next());
    QCOMPARE(oQuery.value(0).toString(), QStringLiteral("information_schema"));
}

void TestUnitDatabase::iniChangeReopens()
{
    QVERIFY(CUnitDatabase::connection(QStringLiteral("t-change")).isOpen());
    mcEnv.setIniValue(QStringLiteral("database/name"), QStringLiteral("information_schema"));
    QSqlDatabase oDb = CUnitDatabase::connection(QStringLiteral("t-change"));
    // Put back before the checks: a QVERIFY that fails returns at once and would leave
    // information_schema as the database for the tests that follow.
    mcEnv.setIniValue(QStringLiteral("database/name"), mstrDb);
    QVERIFY(oDb.isOpen());
    // Has to be read before the next connection() call, which reopens this same name for mstrDb.
    QCOMPARE(oDb.databaseName(), QStringLiteral("information_schema"));
    QCOMPARE(CUnitDatabase::connection(QStringLiteral("t-change")).databaseName(), mstrDb);
}

void TestUnitDatabase::unreachableServerNotOpen()
{
    const QString strPassword = mcEnv.iniValue(QStringLiteral("database/password"));
    // The server is running here; it is the login that gets refused. The handle is therefore
    // valid, as the driver is loaded, but not open.
    mcEnv.setIniValue(QStringLiteral("database/password"), strPassword + QStringLiteral("-wrong"));
    QSqlDatabase oDb = CUnitDatabase::connection(QStringLiteral("t-refused"));
    mcEnv.setIniValue(QStringLiteral("database/password"), strPassword);
    QVERIFY(oDb.isValid());
    QVERIFY(!oDb.isOpen());
    // -1 means that no answer was had, as distinct from 0 for no matching row. unit.ini is right
    // again by now, but this handle still holds the refused password, so the account that would
    // count 1 is not found.
    QCOMPARE(CUnitDatabase::loginCount(oDb, QStringLiteral("su"), QStringLiteral("right-pw")), qint64(-1));
    // The same name opens once unit.ini is right again.
    QVERIFY(CUnitDatabase::connection(QStringLiteral("t-refused")).isOpen());
}

void TestUnitDatabase::loginCount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("count");
    QTest::newRow("right") << "su" << "right-pw" << qint64(1);
    QTest::newRow("wrong password") << "su" << "wrong" << qint64(0);
    // The hashes of "right-pw" and "RIGHT-PW" differ, so the case matters whatever the collation
    // of the column.
    QTest::newRow("case of the password counts") << "su" << "RIGHT-PW" << qint64(0);
    QTest::newRow("unknown user") << "nobody" << "right-pw" << qint64(0);
    QTest::newRow("quotes stay values") << "quote" << "it's \"x\"" << qint64(1);
    // Pasted into the statement, this text would make the condition true for other rows; as a
    // bound value it is merely hashed and matches none.
    QTest::newRow("text that would change the statement") << "su" << "' OR '1'='1" << qint64(0);
    // Pasted in, the quote and the comment mark would cut off the password condition and find
    // "su". Bound, it is just an unknown name.
    QTest::newRow("name that would change the statement") << "su' -- " << "x" << qint64(0);
    QTest::newRow("two rows") << "twice" << "same" << qint64(2);
    // The null QString must reach the server as empty text, like the row stored for "blank"; bound
    // as NULL it would give 0.
    QTest::newRow("missing password bound as empty text") << "blank" << QString() << qint64(1);
}

void TestUnitDatabase::loginCount()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(qint64, count);
    // The rows share one connection name, so those after the first run on a session that is
    // already open.
    QCOMPARE(CUnitDatabase::loginCount(CUnitDatabase::connection(QStringLiteral("t-login")), user, password), count);
}

void TestUnitDatabase::loginCountOnABrokenConnection()
{
    // Closed: opened once, then asked.
    QSqlDatabase oDb = CUnitDatabase::connection(QStringLiteral("t-closed"));
    oDb.close();
    // close() keeps the settings in the handle, so it can be opened again from them. A count of 1
    // shows that this happened, because an unanswered check gives -1.
    QCOMPARE(CUnitDatabase::loginCount(oDb, QStringLiteral("su"), QStringLiteral("right-pw")), qint64(1));
    // Never made: no count, no crash.
    QCOMPARE(CUnitDatabase::loginCount(QSqlDatabase(), QStringLiteral("su"), QStringLiteral("right-pw")), qint64(-1));
}

QTEST_GUILESS_MAIN(TestUnitDatabase)
#include "tst_unitdatabase.moc"
