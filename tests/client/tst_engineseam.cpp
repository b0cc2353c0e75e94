// The engine without a main window: EngineWindowStandIn.cpp takes the place
// of the window seam, so each Register reply of the display link (over a real
// socket to a stand-in display program) is checked against the window
// operations the engine asks for, in order.
#include <QtTest>

#include "CNUVMaster.h"
#include "ClientTestSupport.h"
#include "EngineWindowStandIn.h"
#include "TestEnv.h"

// The scratch environment, the build traits and the display program are made once and shared. Each
// check builds its own engine, so window operations and requests left by an earlier one must be
// cleared first.
class TestEngineSeam : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noWindowNeeded();
    void registerReplies_data();
    void registerReplies();

private:
    // Both pointers stay null until initTestCase() sets them, so the deletes in cleanupTestCase()
    // do no harm if the setup stops early.
    TestEnv *mpEnv = nullptr;
    FakeDisplay *mpDisplay = nullptr;
};

// HOME and the traits must be in place before the first engine is built, since its name and
// folders are checked against them. If the port is taken, the failure here keeps QtTest from
// running the other tests.
void TestEngineSeam::initTestCase()
{
    mpEnv = new TestEnv;
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    mpDisplay = new FakeDisplay;
    QVERIFY2(mpDisplay->start(), "port 9984 is taken");
}

void TestEngineSeam::cleanupTestCase()
{
    delete mpDisplay;
    closeAllAlerts();
    delete mpEnv;
}

void TestEngineSeam::noWindowNeeded()
{
    CNUVMaster oEngine(nullptr);
    const CBuildTraits *pTraits = CBuildTraits::current();
    QCOMPARE(oEngine.mpData->mstrAppName, QStringLiteral("Tessalo"));
    QCOMPARE(oEngine.mstrDataPath, pTraits->dataFolder(QStringLiteral("Tessalo")));
    QCOMPARE(oEngine.mpData->mstrConfigPath, pTraits->configFolder(pTraits->applicationFolder()));
    QVERIFY(!oEngine.mbGateway);
    QVERIFY(!oEngine.mpViewerClient);
}

// An operation is written as its name, a colon and its arguments joined by bars. Order and repeats
// count, because the whole list is compared.
void TestEngineSeam::registerReplies_data()
{
    QTest::addColumn<QString>("roomCode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("operations");
    const QString strLogin = QStringLiteral("setLoginButtonText:Login");
    // The second value ends in -14 where the other rows have -15, and unitIsOld ends the list
    // although the first value is 1.
    QTest::newRow("display program too old")
        << QString() << FakeDisplay::reply(QStringLiteral("1"), QStringLiteral("10.0.0.5-14"))
        << QStringList{strLogin, QStringLiteral("unitIsOld")};
    QTest::newRow("nick name taken")
        << QString() << FakeDisplay::reply(QStringLiteral("-2"), QStringLiteral("10.0.0.5-15"))
        << QStringList{strLogin, QStringLiteral("setHiddenItems:2|0"),
                       QStringLiteral("showNotice:Nick name already in use please try with another nick name.|3"),
                       QStringLiteral("clearRoomCode")};
    // The same -2 as above, but with further values in the reply: openAdvancedLogin now comes
    // before the notice.
    QTest::newRow("user name taken")
        << QStringLiteral("1234")
        << FakeDisplay::reply(QStringLiteral("-2"), QStringLiteral("10.0.0.5-15"), QString(), QStringLiteral("2"),
                              QStringLiteral("1"), QStringLiteral("4"))
        << QStringList{strLogin, QStringLiteral("setHiddenItems:3|0"), QStringLiteral("openAdvancedLogin"),
                       QStringLiteral("showNotice:User name already in use please try with another user name.|3"),
                       QStringLiteral("clearRoomCode")};
    QTest::newRow("room code needed, none typed")
        << QString() << FakeDisplay::reply(QStringLiteral("0"), QStringLiteral("10.0.0.5-15"), QStringLiteral("1234"))
        << QStringList{strLogin, QStringLiteral("setHiddenItems:2|0"), QStringLiteral("setHiddenItems:1|0"),
                       QStringLiteral("showRoomCodeHint:Please provide a room code."),
                       QStringLiteral("setHiddenItems:1|0")};
    // A first value of 1 does not suffice: 9999 was typed and the reply carries 1234, so the hint
    // follows. The next row has matching codes but a first value of 0, and gets a notice instead.
    QTest::newRow("room code does not match")
        << QStringLiteral("9999")
        << FakeDisplay::reply(QStringLiteral("1"), QStringLiteral("10.0.0.5-15"), QStringLiteral("1234"))
        << QStringList{strLogin, QStringLiteral("setHiddenItems:1|0"),
                       QStringLiteral("showRoomCodeHint:You are not authenticated to join this room. Room code "
                                      "does not match."),
                       QStringLiteral("setHiddenItems:1|0")};
    QTest::newRow("refused outright")
        << QStringLiteral("1234")
        << FakeDisplay::reply(QStringLiteral("0"), QStringLiteral("10.0.0.5-15"), QStringLiteral("1234"))
        << QStringList{strLogin, QStringLiteral("setHiddenItems:2|0"),
                       QStringLiteral("showNotice:You are not authorized to login to this room.|3"),
                       QStringLiteral("setHiddenItems:1|0")};
}

void TestEngineSeam::registerReplies()
{
    QFETCH(QString, roomCode);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, operations);
    CNUVMaster oEngine(nullptr);
    // Cleared after the engine is built, so that operations asked for during its construction do
    // not count. The reply must be set before the login that fetches it.
    EngineWindowStandIn::calls().clear();
    mpDisplay->clearReceived();
    mpDisplay->mbaReply = reply;
    oEngine.CallNUVDataLogin(QStringLiteral("127.0.0.1"), QStringLiteral("anna"), roomCode, QString(), QString(),
                             false);
    // The exchange runs through the event loop, so both checks poll: first for the one request,
    // then until the recorded operations equal the row.
    QTRY_COMPARE(mpDisplay->registerCount(), 1);
    QTRY_COMPARE(EngineWindowStandIn::calls(), operations);
}

QTEST_MAIN(TestEngineSeam)
#include "tst_engineseam.moc"
