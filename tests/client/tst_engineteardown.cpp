// What the engine makes during a session without a parent (the register
// socket to the display program, the outside application list, the chat)
// must go with the engine: a logout deletes the engine's children, so these
// have no QObject owner, and nothing but the engine's destructor frees them.
// Under the sanitizer build a leak here also fails the program at exit.
#include <QtTest>

#include <QPointer>
#include <QTcpSocket>

#include "CChat.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CTpAppFeature.h"
#include "ClientTestSupport.h"
#include "TestEnv.h"

class TestEngineTeardown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sessionObjectsGoWithTheEngine_data();
    void sessionObjectsGoWithTheEngine();

private:
    TestEnv *mpEnv = nullptr;
};

void TestEngineTeardown::initTestCase()
{
    mpEnv = new TestEnv;
    qputenv("HOME", mpEnv->path(QStringLiteral("user")).toLocal8Bit());
}

void TestEngineTeardown::cleanupTestCase()
{
    closeAllAlerts();
    delete mpEnv;
}

void TestEngineTeardown::sessionObjectsGoWithTheEngine_data()
{
    QTest::addColumn<bool>("gateway");
    QTest::newRow("gateway") << true;
    QTest::newRow("participant") << false;
}

void TestEngineTeardown::sessionObjectsGoWithTheEngine()
{
    QFETCH(bool, gateway);
    if (gateway)
        CBuildTraits::install(new CGatewayTraits);
    else
        CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    FakeDisplay oDisplay;
    QVERIFY2(oDisplay.start(), "port 9984 is taken");

    QPointer<QTcpSocket> pSocket;
    QPointer<CTpAppFeature> pFeature;
    QPointer<CChat> pChat;
    {
        CMainWindow oWindow;
        CNUVMaster *pMaster = oWindow.Master();
        QCOMPARE(pMaster->mbGateway, gateway);

        pMaster->ConnectToRegisterServer(QStringLiteral("127.0.0.1"));
        pSocket = pMaster->mpRegSocket;
        QVERIFY(pSocket);
        QCOMPARE(pSocket->state(), QAbstractSocket::ConnectedState);
        QVERIFY(!pSocket->parent());

        pMaster->SlotInitTPtyAppFeture();
        pFeature = pMaster->mpTpAppFeature;
        QVERIFY(pFeature);
        QVERIFY(!pFeature->parent());

        // A chat line from a participant of the room makes the chat object.
        const QString strFrom = QStringLiteral("alice@127.0.0.1/res");
        pMaster->mbLoggedIn = true;
        pMaster->mpData->mmapParticipants[strFrom];
        pMaster->onSlotChatMessageArrived(QStringLiteral("me@127.0.0.1"), strFrom, QStringLiteral("hello"));
        pChat = pMaster->mpChat;
        QVERIFY(pChat);
        QVERIFY(!pChat->parent());
        pMaster->mbLoggedIn = false;
        closeAllAlerts();
    }
    QVERIFY(!pSocket);
    QVERIFY(!pFeature);
    QVERIFY(!pChat);
}

QTEST_MAIN(TestEngineTeardown)
#include "tst_engineteardown.moc"
