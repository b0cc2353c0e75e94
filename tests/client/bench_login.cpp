// Figures for bench/login.sh: time from the login call to the first presence
// another client sees, for the client's room login (Register record to a
// stand-in on 9984, then XMPP) and for a bare QXmpp login to the same server.
// The watching client runs on a thread of its own, as a peer in the room
// would: it sees the presence when it arrives, not when the logging-in
// client's event loop is free again.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QSslCertificate>

#include <QMutex>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "CMainWindow.h"
#include "CNUVMaster.h"
#include <QXmppRosterManager.h>
#include <QTimer>
#include "ClientTestSupport.h"
#include "CUnitConfig.h"
#include "TestEnv.h"
#include "XmppPeer.h"

static double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

static qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The peer that watches the logins: a QXmppClient living on its own thread,
// which notes each account's status text and when it arrived.
class Watcher : public QObject
{
public:
    bool start(const QString &strUser, const QString &strPassword)
    {
        moThread.start();
        moveToThread(&moThread);
        bool bOk = false;
        QMetaObject::invokeMethod(this, [&]() {
            mpPeer = XmppPeer::fixed(strUser, strPassword);
            if (mpPeer) {
                connect(mpPeer->client()->findExtension<QXmppRosterManager>(), &QXmppRosterManager::presenceChanged, this,
                        [this](const QString &strBareJid, const QString &) {
                            const QString strStatus = mpPeer->statusOf(strBareJid);
                            QMutexLocker oLock(&moMutex);
                            mhashStatus.insert(strBareJid, qMakePair(strStatus, nowMs()));
                        });
            }
            bOk = mpPeer != nullptr;
        }, Qt::BlockingQueuedConnection);
        return bOk;
    }
    void stop()
    {
        QMetaObject::invokeMethod(this, [this]() {
            delete mpPeer;
            mpPeer = nullptr;
            moveToThread(QCoreApplication::instance()->thread());
        }, Qt::BlockingQueuedConnection);
        moThread.quit();
        moThread.wait();
    }
    // The arrival time of strStatus for strJid, or -1.
    qint64 seenAt(const QString &strJid, const QString &strStatus)
    {
        QMutexLocker oLock(&moMutex);
        const QPair<QString, qint64> oSeen = mhashStatus.value(strJid, qMakePair(QString(), qint64(-1)));
        return oSeen.first == strStatus ? oSeen.second : -1;
    }

private:
    QThread moThread;
    XmppPeer *mpPeer = nullptr;
    QMutex moMutex;
    QHash<QString, QPair<QString, qint64>> mhashStatus;
};

// Milliseconds from nStartMs to the arrival of the status, or -1.
static qint64 waitStatus(Watcher &oWatcher, const QString &strJid, const QString &strStatus, qint64 nStartMs,
                         int nMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < nMs) {
        const qint64 nAt = oWatcher.seenAt(strJid, strStatus);
        if (nAt >= 0)
            return nAt - nStartMs;
        QTest::qWait(1);
    }
    return -1;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApp(argc, argv);
    const int nRuns = argc > 1 ? atoi(argv[1]) : 20;
    TestEnv oEnv;
    qputenv("HOME", oEnv.path(QStringLiteral("user")).toLocal8Bit());
    const QString strVisitor = XmppPeer::uniqueName(QStringLiteral("bv"));
    oEnv.setIniValue(QStringLiteral("accounts/visitor_password"), strVisitor);
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    FakeDisplay oDisplay;
    if (!oDisplay.start()) {
        std::fprintf(stderr, "port 9984 is taken\n");
        return 1;
    }
    oDisplay.mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "9");
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("bu"));
    const QString strWatch = XmppPeer::uniqueName(QStringLiteral("bw"));
    XmppPeer::registerAccount(strUser, strVisitor);
    XmppPeer::registerAccount(strWatch, QStringLiteral("watchpw"));
    Watcher oWatcher;
    const bool bWatching = oWatcher.start(strWatch, QStringLiteral("watchpw"));
    const QString strJid = strUser + QStringLiteral("@127.0.0.1");
    QVector<double> vClient, vBare, vSetup;
    for (int i = 0; i < nRuns && bWatching; ++i) {
        {
            CMainWindow oWindow;
            oWindow.mcLineEditNickName->setText(strUser);
            oWindow.mcCmbboxLocation->setEditText(QStringLiteral("127.0.0.1"));
            oWindow.mcLineEditNickName->setText(strUser);
            // The session setup after the login (the relay start and its
            // prescribed wait, the preferences): from loggedIn to the next
            // turn of the event loop.
            qint64 nSetupFrom = -1;
            QObject::connect(oWindow.Master(), &CNUVMaster::loggedIn, &oWindow, [&]() {
                nSetupFrom = nowMs();
                QTimer::singleShot(0, &oWindow, [&]() { vSetup << double(nowMs() - nSetupFrom); });
            });
            const qint64 nStart = nowMs();
            oWindow.Master()->mnLoginType = 1;
            oWindow.Master()->mstrLocation = QStringLiteral("127.0.0.1");
            oWindow.Master()->CallNUVDataLogin(QStringLiteral("127.0.0.1"), strUser, QString(),
                                               strJid, QString(), false);
            const qint64 nSeen = waitStatus(oWatcher, strJid, QStringLiteral("NotPresenting|9"), nStart, 10000);
            if (nSeen >= 0)
                vClient << double(nSeen);
            // The setup finishes before the window goes.
            QElapsedTimer oSetup;
            oSetup.start();
            while (vSetup.size() < vClient.size() && oSetup.elapsed() < 10000)
                QTest::qWait(1);
        }
        waitStatus(oWatcher, strJid, QString(), 0, 5000);
        {
            QXmppConfiguration oConfig;
            oConfig.setHost(QStringLiteral("127.0.0.1"));
            oConfig.setJid(strJid);
            oConfig.setPassword(strVisitor);
            oConfig.setAutoReconnectionEnabled(false);
            oConfig.setCaCertificates(QSslCertificate::fromPath(CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"))));
            QXmppClient oBare;
            QXmppPresence oPresence;
            oPresence.setStatusText(QStringLiteral("Bare|9"));
            const qint64 nStart = nowMs();
            oBare.connectToServer(oConfig, oPresence);
            const qint64 nSeen = waitStatus(oWatcher, strJid, QStringLiteral("Bare|9"), nStart, 10000);
            if (nSeen >= 0)
                vBare << double(nSeen);
            oBare.disconnectFromServer();
        }
        waitStatus(oWatcher, strJid, QString(), 0, 5000);
    }
    std::printf("room login (Register + XMPP) to first presence: median %.0f ms over %d logins\n",
                median(vClient), int(vClient.size()));
    std::printf("bare QXmpp login to first presence:              median %.0f ms over %d logins\n",
                median(vBare), int(vBare.size()));
    if (!vBare.isEmpty() && median(vBare) > 0)
        std::printf("ratio of medians: %.2f (goal: at most 1.5)\n", median(vClient) / median(vBare));
    // The waits the login's design prescribes: a Register reply whose P1 is 1
    // pauses 2000 ms before the XMPP login (this stand-in answers P1 2, so
    // none here), and the media relay's start is awaited up to 2000 ms in the
    // session setup, which runs after the first presence has gone out.
    std::printf("prescribed waits before the first presence: 0 ms here (P1 1 would add 2000 ms)\n");
    std::printf("session setup after it, with the relay start wait: median %.0f ms (not in the figure above)\n",
                median(vSetup));
    oWatcher.stop();
    XmppPeer::unregisterAccount(strUser);
    XmppPeer::unregisterAccount(strWatch);
    return vClient.size() == nRuns && vBare.size() == nRuns ? 0 : 1;
}
