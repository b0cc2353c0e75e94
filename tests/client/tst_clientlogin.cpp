// The participant's road into a room, in-process: the login form, the
// Register record on the display link (a listener of our own on 9984 stands
// in for the display program), the reply handling and the XMPP login on the
// running ejabberd, remembered rooms in the local store.
#include <QtTest>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>

#include <QXmppClient.h>

#include "BoxAnswerer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CPasswordVault.h"
#include "CRegisterRecord.h"
#include "ClientTestSupport.h"
#include "TestEnv.h"
#include "XmppPeer.h"

// Takes a login through all its stages in one process: typeLogin fills the form and clicks,
// FakeDisplay records the Register text and answers with mbaReply, and the client then logs in on
// the real XMPP server, where a second account can watch its presence. A test must therefore set
// mbaReply and register its accounts before it clicks. The display, the environment and the local
// store live for the whole run, while cleanup deletes the window after each test and init empties
// what the display received and would answer.
class TestClientLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void registerRecordBytes_data();
    void registerRecordBytes();
    void emptyFieldsAreMarked();
    void reservedNickRefused_data();
    void reservedNickRefused();
    void registerRefusals_data();
    void registerRefusals();
    void xmppLoginAndRememberedRoom();
    void xmppPasswordOfTheAdmission_data();
    void xmppPasswordOfTheAdmission();
    void xmppErrorsLeaveFormUsable_data();
    void xmppErrorsLeaveFormUsable();
    void logoutLeavesRoomCodeToType();
    void holderProofOnTheWire();

private:
    CMainWindow *newWindow();
    void typeLogin(const QString &strRoom, const QString &strNick, const QString &strCode = QString());
    QString storedPassword(const QString &strRoom);

    TestEnv *mpEnv = nullptr;
    FakeDisplay *mpDisplay = nullptr;
    // Null whenever no window is open, so cleanup can delete it without asking whether the test
    // already did.
    CMainWindow *mpWindow = nullptr;
    // Comes from setUpParticipantDesktop. It is the <Pwd> expected in the Register records and
    // also the XMPP password of accounts whose admission brings no password of its own.
    QString mstrVisitorPassword;
    // Accounts made on the real server by the tests. A test adds its names here after registering
    // them, and cleanupTestCase unregisters them; a name not added would stay on the server.
    QStringList mlstAccounts;
};

void TestClientLogin::initTestCase()
{
    mpEnv = new TestEnv;
    QVERIFY2(mpEnv->servicesUp(), "services.sh must be running (unit.ini missing)");
    mstrVisitorPassword = setUpParticipantDesktop(mpEnv);
    // Must come before the first window, since the traits decide whether a window is built as
    // participant or gateway.
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    mpDisplay = new FakeDisplay;
    QVERIFY2(mpDisplay->start(), "port 9984 is taken");
}

void TestClientLogin::init()
{
    // Without this a test would count the Register records of the one before it and get its reply.
    mpDisplay->clearReceived();
    mpDisplay->mbaReply.clear();
}

void TestClientLogin::cleanup()
{
    closeAllAlerts();
    delete mpWindow;
    mpWindow = nullptr;
    // Lets the event loop run for a moment, so that events still pending from the deleted window,
    // such as closing connections, are handled before the next test starts.
    QTest::qWait(50);
}

void TestClientLogin::cleanupTestCase()
{
    // qAsConst keeps the range loop from detaching the shared list.
    for (const QString &strUser : qAsConst(mlstAccounts))
        XmppPeer::unregisterAccount(strUser);
    delete mpDisplay;
    delete mpEnv;
}

CMainWindow *TestClientLogin::newWindow()
{
    // Overwrites the pointer without deleting the old window, so a test that wants a second window
    // deletes the first one itself.
    mpWindow = new CMainWindow;
    // Needed for the isVisible() checks: a child widget counts as visible only when its window is
    // shown.
    mpWindow->show();
    return mpWindow;
}

void TestClientLogin::typeLogin(const QString &strRoom, const QString &strNick, const QString &strCode)
{
    mpWindow->mcCmbboxLocation->setEditText(strRoom);
    mpWindow->mcLineEditNickName->setText(strNick);
    // The default for strCode is empty, so a call without a code also clears one left from an
    // earlier attempt.
    mpWindow->mcLineEditRoomCode->setText(strCode);
    // click() runs the connected handlers before it returns, so a caller can check the button text
    // or the field marks right after typeLogin.
    mpWindow->mcpushBtnLogin->click();
}

QString TestClientLogin::storedPassword(const QString &strRoom)
{
    QString strValue;
    {
        // Opens the store on a connection of its own name, which leaves the client's connection
        // alone. The database and query objects must be gone before removeDatabase, or Qt warns
        // that the connection is still in use; that is why they sit in their own block.
        QSqlDatabase oDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        oDb.setDatabaseName(mpEnv->path(QStringLiteral("user/Tessalo/NUVNew.db")));
        if (oDb.open()) {
            QSqlQuery oQuery(oDb);
            oQuery.prepare(QStringLiteral("select Password from LocationTable where Location = ?"));
            oQuery.addBindValue(strRoom);
            // A missing row or a failed query leaves the value empty, which the caller's check for
            // the "S1:" prefix then reports.
            if (oQuery.exec() && oQuery.next())
                strValue = oQuery.value(0).toString();
        }
        oDb.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return strValue;
}

void TestClientLogin::registerRecordBytes_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("unName");
    QTest::newRow("nick") << "alice" << "" << QByteArray("alice");
    QTest::newRow("blank becomes underscore") << "Room One" << "" << QByteArray("Room_One");
    // All five characters that XML reserves are escaped, so a nick can't end its element early or
    // add another one to the record.
    QTest::newRow("markup escaped") << "a<b>&c'd\"" << "" << QByteArray("a&lt;b&gt;&amp;c&apos;d&quot;");
    // The letter is two bytes, c3 b6, and must go out unchanged, neither as one Latin-1 byte nor
    // as an entity.
    QTest::newRow("non-ascii as utf-8") << QString::fromUtf8("j\xc3\xb6rg") << "" << QByteArray("j\xc3\xb6rg");
    QTest::newRow("room code") << "bob" << "AB12" << QByteArray("bob");
}

void TestClientLogin::registerRecordBytes()
{
    QFETCH(QString, nick);
    QFETCH(QString, code);
    QFETCH(QByteArray, unName);
    newWindow();
    // The blanks around the address are typed on purpose: the record below must carry it trimmed
    // in P1.
    typeLogin(QStringLiteral(" 127.0.0.1 "), nick, code);
    // Checked before the event loop runs again, so it is the click itself that changes the text.
    QCOMPARE(mpWindow->mcpushBtnLogin->text(), QStringLiteral("Logging..."));
    QTRY_VERIFY_WITH_TIMEOUT(mpDisplay->registerCount() == 1, 5000);
    const QByteArray baExpected = "<Register><UN>" + unName + "</UN><Pwd>" + mstrVisitorPassword.toLatin1()
        + "</Pwd><Rcode>" + code.toLatin1() + "</Rcode><P1>127.0.0.1</P1><P2>15</P2><P3></P3><P4></P4></Register>";
    // Compares everything received, not just a part, so a byte before or after the record would
    // fail as well.
    QCOMPARE(mpDisplay->received(), baExpected);
}

void TestClientLogin::emptyFieldsAreMarked()
{
    newWindow();
    // A field of blanks counts as empty. The nick is valid here, so only the location can be what
    // stops the login.
    typeLogin(QStringLiteral("   "), QStringLiteral("carol"));
    QVERIFY(mpWindow->mclabelLocAvail->isVisible());
    QCOMPARE(mpWindow->mclabelLocAvail->toolTip(),
             QStringLiteral("<html><head/><body><table><tr><td nowrap>Please provide a location to start</td></tr></table></body></html>"));
    // Same window, with the fields the other way round: now the location is valid and the nick is
    // blank.
    typeLogin(QStringLiteral("127.0.0.1"), QStringLiteral("  "));
    QVERIFY(mpWindow->mclabelNNAvail->isVisible());
    QCOMPARE(mpWindow->mclabelNNAvail->toolTip(),
             QStringLiteral("<html><head/><body><p>Please enter your nick name</p></body></html>"));
    // Nothing should arrive, so there is no event to wait for; the pause gives an unwanted record
    // time to show up before the count is taken.
    QTest::qWait(400);
    QCOMPARE(mpDisplay->registerCount(), 0);
    QCOMPARE(mpWindow->mcpushBtnLogin->text(), QStringLiteral("Login"));
}

void TestClientLogin::reservedNickRefused_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("refused");
    QTest::newRow("admin") << "tessaloadmin" << true;
    QTest::newRow("oro admin in capitals") << "OROADMIN" << true;
    QTest::newRow("master mixed case") << "TessaloMaster" << true;
    QTest::newRow("oro master") << "oromaster" << true;
    QTest::newRow("service account") << "NuvAdmin" << true;
    QTest::newRow("product name") << "tessalo" << true;
    QTest::newRow("brand") << "Oro" << true;
    // The whole name is compared and not its beginning: "tessalo" is refused, "tessalo2" goes
    // through.
    QTest::newRow("product name with digit") << "tessalo2" << false;
}

void TestClientLogin::reservedNickRefused()
{
    QFETCH(QString, nick);
    QFETCH(bool, refused);
    newWindow();
    // Created before the click, so that it is there when a message box opens. Its list of texts is
    // what the checks below read.
    BoxAnswerer oBox;
    typeLogin(QStringLiteral("127.0.0.1"), nick);
    if (refused) {
        // value(0) gives an empty string while the list is still empty, so the check can be
        // repeated until the box has appeared.
        QTRY_COMPARE_WITH_TIMEOUT(oBox.mlstTexts.value(0), QStringLiteral("This name is not available."), 20000);
        QTest::qWait(400);
        QCOMPARE(mpDisplay->registerCount(), 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(mpDisplay->registerCount() == 1, 20000);
        QVERIFY(oBox.mlstTexts.isEmpty());
    }
}

void TestClientLogin::registerRefusals_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("typedCode");
    QTest::addColumn<QString>("where");   // alert, box or marker
    QTest::addColumn<QString>("text");
    // A code is typed here although the reply asks for none, so that the test can see the field
    // emptied after this refusal.
    QTest::newRow("nick in use") << FakeDisplay::reply("-2", "127.0.0.1-15-0-1", "", "2") << "AB12" << "alert"
                                 << "Nick name already in use please try with another nick name.";
    QTest::newRow("old unit") << FakeDisplay::reply("1", "127.0.0.1-14-0-0") << "" << "box"
                              << "Your Tessalo unit is running older version of software.\nPlease download client from "
                                 "this unit or get the latest version upgraded to your Tessalo.";
    // The address stands alone, without the "-15-0-1" that the other replies append. That is
    // treated like version 14, as an older unit.
    QTest::newRow("no version") << FakeDisplay::reply("1", "127.0.0.1") << "" << "box"
                                << "Your Tessalo unit is running older version of software.\nPlease download client from "
                                   "this unit or get the latest version upgraded to your Tessalo.";
    // The unit itself answers "1" and sends its code ABCD along; the client finds that WXYZ
    // differs and stops there.
    QTest::newRow("wrong code") << FakeDisplay::reply("1", "127.0.0.1-15-0-1", "ABCD", "1") << "WXYZ" << "marker"
                                << "You are not authenticated to join this room. Room code does not match.";
    QTest::newRow("code missing") << FakeDisplay::reply("1", "127.0.0.1-15-0-1", "ABCD", "1") << "" << "marker"
                                  << "Please provide a room code.";
    // The code typed matches, so the refusal can only come from the result "0". It is shown as an
    // alert and not as a mark at the code field.
    QTest::newRow("refused with right code") << FakeDisplay::reply("0", "127.0.0.1-15-0-1", "ABCD", "0") << "ABCD"
                                             << "alert" << "You are not authorized to login to this room.";
}

void TestClientLogin::registerRefusals()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, typedCode);
    QFETCH(QString, where);
    QFETCH(QString, text);
    // Set before the click, because the display answers with whatever is in mbaReply when the
    // record arrives.
    mpDisplay->mbaReply = reply;
    newWindow();
    BoxAnswerer oBox;
    typeLogin(QStringLiteral("127.0.0.1"), QStringLiteral("dave"), typedCode);
    if (where == QLatin1String("alert")) {
        QTRY_VERIFY_WITH_TIMEOUT(openAlertTexts().contains(text), 5000);
    } else if (where == QLatin1String("box")) {
        QTRY_COMPARE_WITH_TIMEOUT(oBox.mlstTexts.value(0), text, 5000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mclabelRCAvail->isVisible(), 5000);
        QCOMPARE(mpWindow->mclabelRCAvail->toolTip(), text);
        // The reply brings up the field, so the user can type the code that was missing or wrong.
        QVERIFY(mpWindow->mcLineEditRoomCode->isVisible());
    }
    // currentDataTag() is a plain char pointer; the QByteArray makes this a comparison of the text
    // instead of two addresses.
    if (QTest::currentDataTag() == QByteArray("nick in use"))
        QVERIFY(mpWindow->mcLineEditRoomCode->text().isEmpty());
    QCOMPARE(mpWindow->mcpushBtnLogin->text(), QStringLiteral("Login"));
    // Refused: no XMPP session was started.
    QVERIFY(!mpWindow->Master()->mpLogin || !mpWindow->Master()->mpLogin->client()
            || !mpWindow->Master()->mpLogin->client()->isConnected());
    QVERIFY(mpWindow->mwidgetLogin->isVisible());
}

void TestClientLogin::xmppLoginAndRememberedRoom()
{
    const QString strNick = XmppPeer::uniqueName(QStringLiteral("pa"));
    const QString strWatcher = XmppPeer::uniqueName(QStringLiteral("wa"));
    // The reply below sets no password of its own, so the account must have the participant
    // password for the login to work.
    QVERIFY(XmppPeer::registerAccount(strNick, mstrVisitorPassword));
    QVERIFY(XmppPeer::registerAccount(strWatcher, QStringLiteral("watchpw")));
    mlstAccounts << strNick << strWatcher;
    QScopedPointer<XmppPeer> pWatcher(XmppPeer::fixed(strWatcher, QStringLiteral("watchpw")));
    QVERIFY(pWatcher);

    // The "9" comes back as the second part of the presence status, "NotPresenting|9", which ties
    // what the watcher sees to this reply.
    mpDisplay->mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "9");
    newWindow();
    typeLogin(QStringLiteral("127.0.0.1"), strNick);
    const QString strJid = strNick + QStringLiteral("@127.0.0.1");
    // Bounds for a busy machine: the login runs the display link, XMPP and a
    // presence through the server before the watcher sees it.
    QTRY_COMPARE_WITH_TIMEOUT(pWatcher->statusOf(strJid), QStringLiteral("NotPresenting|9"), 30000);
    QVERIFY(mpWindow->Master()->mbLoggedIn);
    QCOMPARE(mpWindow->Master()->mpData->mstrOwnAddress, QStringLiteral("127.0.0.1"));
    // The change of screens may finish later than the login itself, hence a wait of its own before
    // the login form is checked as hidden.
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mWidgetAfterLogin->isVisible(), 20000);
    QVERIFY(!mpWindow->mwidgetLogin->isVisible());

    // Remembered: the password is sealed, never in the clear, and the key
    // file is the owner's only.
    const QString strStored = storedPassword(QStringLiteral("127.0.0.1"));
    QVERIFY2(strStored.startsWith(QLatin1String("S1:")), qPrintable(strStored));
    QVERIFY(!strStored.contains(mstrVisitorPassword));
    const QFileInfo oKey(mpEnv->path(QStringLiteral("user/Tessalo/") + CPasswordVault::keyFileName()));
    QVERIFY(oKey.exists());
    // The mask picks out read for group and others and write for others; comparing with an empty
    // set requires all three to be off.
    QCOMPARE(oKey.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // Deleted so that the next window has to read everything from the store, as a fresh program
    // start would. The wait lets pending events finish first.
    delete mpWindow;
    mpWindow = nullptr;
    QTest::qWait(100);

    // A new start fills the form from the remembered room.
    newWindow();
    QCOMPARE(mpWindow->mcCmbboxLocation->currentText(), QStringLiteral("127.0.0.1"));
    // The nick comes back in lower case, whatever was typed at the login.
    QCOMPARE(mpWindow->mcLineEditNickName->text(), strNick.toLower());
    // The stored text is sealed, so the plain password here shows that the new window opened it
    // with the key file kept in the same folder.
    QCOMPARE(mpWindow->Master()->mstrPassword, mstrVisitorPassword);
    QCOMPARE(mpWindow->Master()->mnLoginType, 1);
    delete mpWindow;
    mpWindow = nullptr;

    // A stored form that was tampered with reads as no password at all. The
    // character changed lies in the middle: near the end of the base64 text
    // one may stand in the padding bits, which decode to the same bytes.
    QString strTampered = strStored;
    const int nAt = strTampered.size() / 2;
    // For a text of 60 characters this changes the one at index 30. An A becomes B and anything
    // else becomes A, so the text always differs from the stored one while it remains valid
    // base64.
    strTampered[nAt] = strTampered.at(nAt) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    {
        QSqlDatabase oDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        oDb.setDatabaseName(mpEnv->path(QStringLiteral("user/Tessalo/NUVNew.db")));
        QVERIFY(oDb.open());
        QSqlQuery oQuery(oDb);
        // Without a where clause the update reaches every remembered room, so whichever one the
        // form loads has the changed password.
        oQuery.prepare(QStringLiteral("update LocationTable set Password = ?"));
        oQuery.addBindValue(strTampered);
        QVERIFY(oQuery.exec());
        oDb.close();
    }
    // The connection may be removed only after the block above has destroyed the query and the
    // database object.
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    newWindow();
    // Only the password is lost: the room is still filled in, and the window opens as usual.
    QCOMPARE(mpWindow->mcCmbboxLocation->currentText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(mpWindow->Master()->mstrPassword, QString());
}

// After a logout the form waits for the next room code: its field is shown
// and has the keyboard (the window, 0 pixels high on its way back, was off
// the screen), and the mark of the first attempt is gone.
void TestClientLogin::logoutLeavesRoomCodeToType()
{
    const QString strNick = XmppPeer::uniqueName(QStringLiteral("pc"));
    QVERIFY(XmppPeer::registerAccount(strNick, mstrVisitorPassword));
    mlstAccounts << strNick;
    // The third value is the room code, which makes the client ask for one although the result is
    // "1".
    mpDisplay->mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "ABCD", "2", "1", "9");
    newWindow();
    mpWindow->activateWindow();
    // Qt reports a focus widget only for an active window, so without this the focus check at the
    // end could not succeed.
    QVERIFY(QTest::qWaitForWindowActive(mpWindow));
    // No code typed: the room asks for one.
    typeLogin(QStringLiteral("127.0.0.1"), strNick);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mclabelRCAvail->isVisible(), 5000);
    // The second attempt uses the same window, so the mark from the first one is there to be
    // cleared.
    typeLogin(QStringLiteral("127.0.0.1"), strNick, QStringLiteral("ABCD"));
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->Master()->mbLoggedIn, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mWidgetAfterLogin->isVisible(), 20000);

    mpWindow->Master()->SendPresenceAtlogOut(1);
    // The window grows back step by step after the logout, so visibility alone would be too early;
    // a height of 400 tells that it has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mwidgetLogin->isVisible() && mpWindow->height() == 400, 10000);
    QVERIFY(mpWindow->mcLineEditRoomCode->isVisible());
    QVERIFY(mpWindow->mcLineEditRoomCode->text().isEmpty());
    // The cast is needed because QCOMPARE wants both sides to be of the same type, and
    // focusWidget() returns a QWidget pointer. The check is repeated, as the focus may be set a
    // little later.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(mpWindow->mcLineEditRoomCode));
    QVERIFY(!mpWindow->mclabelRCAvail->isVisible());
}

// The XMPP password is the one the unit set at this admission (P4 of its
// reply); a unit that sets none (an older one) registered the account with
// the participant password, which the client then logs in with.
void TestClientLogin::xmppPasswordOfTheAdmission_data()
{
    QTest::addColumn<bool>("unitSetsPassword");
    QTest::newRow("P4 of the reply") << true;
    QTest::newRow("no P4: an older unit") << false;
}

void TestClientLogin::xmppPasswordOfTheAdmission()
{
    QFETCH(bool, unitSetsPassword);
    const QString strNick = XmppPeer::uniqueName(QStringLiteral("pw"));
    const QString strWatcher = XmppPeer::uniqueName(QStringLiteral("wa"));
    const QString strDrawn = XmppPeer::uniqueName(QStringLiteral("Drawn"));
    // The account gets exactly one password, so the login succeeds only if the client picks the
    // right one: the drawn one when P4 brings it, the participant password when P4 is empty.
    // Choosing wrongly fails the presence check below.
    QVERIFY(XmppPeer::registerAccount(strNick, unitSetsPassword ? strDrawn : mstrVisitorPassword));
    QVERIFY(XmppPeer::registerAccount(strWatcher, QStringLiteral("watchpw")));
    mlstAccounts << strNick << strWatcher;
    QScopedPointer<XmppPeer> pWatcher(XmppPeer::fixed(strWatcher, QStringLiteral("watchpw")));
    QVERIFY(pWatcher);

    // The last argument fills P4. An empty string there stands for a unit that sets no password.
    mpDisplay->mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "9",
                                             unitSetsPassword ? strDrawn : QString());
    newWindow();
    typeLogin(QStringLiteral("127.0.0.1"), strNick);
    QTRY_COMPARE_WITH_TIMEOUT(pWatcher->statusOf(strNick + QStringLiteral("@127.0.0.1")),
                              QStringLiteral("NotPresenting|9"), 30000);
    QVERIFY(mpWindow->Master()->mbLoggedIn);
    // The handshake carried the participant password, as always.
    QVERIFY(mpDisplay->received().contains("<Pwd>" + mstrVisitorPassword.toUtf8() + "</Pwd>"));
}

void TestClientLogin::xmppErrorsLeaveFormUsable_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("server down") << "down"
                                 << "Tessalo not reachable - Please try after some time (Check Network if problem persists). ";
    QTest::newRow("bad password") << "password" << "You are not authorized to login.Please try after some time.";
}

void TestClientLogin::xmppErrorsLeaveFormUsable()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    const QString strNick = XmppPeer::uniqueName(QStringLiteral("pe"));
    // Remembered because the "down" row changes the port in the shared ini file, which the later
    // tests read too.
    const QString strOldPort = mpEnv->iniValue(QStringLiteral("xmpp/port"));
    if (mode == QLatin1String("down")) {
        // Listening on port 0 makes the system choose a free port. Closing the probe leaves that
        // port without a listener, so the client is refused at once, and the real server keeps
        // running for the other tests.
        QTcpServer oProbe;
        QVERIFY(oProbe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const quint16 nFree = oProbe.serverPort();
        oProbe.close();
        mpEnv->setIniValue(QStringLiteral("xmpp/port"), QString::number(nFree));
    } else {
        // The account exists but has another password, so the server is reached and the login
        // fails at the authentication.
        QVERIFY(XmppPeer::registerAccount(strNick, QStringLiteral("not-the-visitor-password")));
        mlstAccounts << strNick;
    }
    mpDisplay->mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "9");
    newWindow();
    typeLogin(QStringLiteral("127.0.0.1"), strNick);
    // The second argument puts the alerts that did open into the failure message, separated by
    // bars.
    QTRY_VERIFY2_WITH_TIMEOUT(openAlertTexts().contains(text), qPrintable(openAlertTexts().join(QLatin1Char('|'))), 10000);
    // An ini file that had no port gets 5222, the standard XMPP client port, so the next tests
    // reach the server again.
    mpEnv->setIniValue(QStringLiteral("xmpp/port"), strOldPort.isEmpty() ? QStringLiteral("5222") : strOldPort);
    QVERIFY(!mpWindow->Master()->mbLoggedIn);
    // The display had answered "1"; the failed XMPP login must set this back to "0", or the client
    // would still count as admitted.
    QCOMPARE(mpWindow->Master()->mstrRegResult, QStringLiteral("0"));
    // The form is still there and takes the next attempt.
    QVERIFY(mpWindow->mwidgetLogin->isVisible());
    QVERIFY(mpWindow->mcpushBtnLogin->isVisible() && mpWindow->mcpushBtnLogin->isEnabled());
    QCOMPARE(mpWindow->mcpushBtnLogin->text(), QStringLiteral("Login"));
    // Emptied so that the count below is 1 only if the new click sends a record of its own.
    mpDisplay->clearReceived();
    mpDisplay->mbaReply.clear();
    // Clicks without typing again, which also shows that the fields kept their contents through
    // the error.
    mpWindow->mcpushBtnLogin->click();
    QTRY_VERIFY_WITH_TIMEOUT(mpDisplay->registerCount() == 1, 5000);
}

// The unit still has the name in the room: its "in use" reply carries a
// challenge, which the client answers once, with the proof of holding the
// XMPP password of its admission and never with the password itself; a
// second "in use" is final.
void TestClientLogin::holderProofOnTheWire()
{
    const QString strNick = XmppPeer::uniqueName(QStringLiteral("ph"));
    const QString strDrawn = XmppPeer::uniqueName(QStringLiteral("Drawn"));
    QVERIFY(XmppPeer::registerAccount(strNick, strDrawn));
    mlstAccounts << strNick;
    // The first admission hands out the drawn password in P4. The client must keep it beyond the
    // logout, because the proof below is made from it.
    mpDisplay->mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "", strDrawn);
    newWindow();
    typeLogin(QStringLiteral("127.0.0.1"), strNick);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->Master()->mbLoggedIn, 30000);
    mpWindow->Master()->SendPresenceAtlogOut(1);
    QTRY_VERIFY_WITH_TIMEOUT(mpWindow->mwidgetLogin->isVisible(), 10000);

    const QString strChallenge = QStringLiteral("0123456789abcdef0123456789abcdef");
    // With the result "-2" the same last field carries the challenge instead of a password. The
    // reply stays set, so the answer with the proof is met by "in use" again.
    mpDisplay->mbaReply = FakeDisplay::reply("-2", "127.0.0.1-15-0-1", "", "2", "1", "", strChallenge);
    // Drops the record of the first login, so the count of 2 below covers this attempt alone.
    mpDisplay->clearReceived();
    typeLogin(QStringLiteral("127.0.0.1"), strNick);
    QTRY_VERIFY_WITH_TIMEOUT(
        openAlertTexts().contains(QStringLiteral("Nick name already in use please try with another nick name.")), 20000);
    // One record without a proof and one with it. A third would mean that the client keeps
    // answering challenges instead of giving up after the second refusal.
    QCOMPARE(mpDisplay->registerCount(), 2);
    const QByteArray baSent = mpDisplay->received();
    const QString strProof =
        CRegisterRecord::holderProof(CRegisterRecord::holderKey(strDrawn), strChallenge, mpWindow->Master()->mstrUserName);
    // The proof has to stand in P4 of the last record, with P3 empty; endsWith skips the first
    // record in front of it.
    QVERIFY2(baSent.endsWith("<P3></P3><P4>" + strProof.toLatin1() + "</P4></Register>"), baSent.constData());
    QVERIFY(!baSent.contains(strDrawn.toUtf8()));
    QVERIFY(!mpWindow->Master()->mbLoggedIn);
}

QTEST_MAIN(TestClientLogin)
#include "tst_clientlogin.moc"
