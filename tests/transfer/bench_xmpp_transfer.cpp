// Not a test: the program behind bench/xmpp_transfer.sh. The room unit's own
// client takes a file shared with "openAll" from a slixmpp peer through the
// server's SOCKS5 proxy; the same bytes then go over a bare loopback socket
// in this process. A 5 ms timer on the GUI thread measures the longest gap
// between its ticks while the transfer's progress updates arrive.

#include "CFileTrasfer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TrackingSession.h"
#include "TransferPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QXmppClient.h>

#include <cstdio>

namespace {

// Gaps between the ticks of a 5 ms timer, counted only while the meter is
// open: from the first progress update to the job's end, so that the
// login, the offer and what the unit does with the stored file stay out.
struct StallMeter
{
    QTimer mcTimer;
    QElapsedTimer mcClock;
    qint64 mnLast = -1;
    qint64 mnLongest = 0;
    bool mbOpen = false;
    void start()
    {
        mcClock.start();
        QObject::connect(&mcTimer, &QTimer::timeout, [this]() { tick(); });
        mcTimer.start(5);
    }
    void tick()
    {
        const qint64 nNow = mcClock.elapsed();
        if (mbOpen && mnLast >= 0)
            mnLongest = qMax(mnLongest, nNow - mnLast);
        mnLast = nNow;
    }
    void open()
    {
        if (!mbOpen) {
            mnLast = mcClock.elapsed();
            mbOpen = true;
        }
    }
    void close()
    {
        if (mbOpen)
            tick();
        mbOpen = false;
    }
};

double loopbackSeconds(const QByteArray &baData)
{
    QTcpServer oServer;
    oServer.listen(QHostAddress::LocalHost);
    QTcpSocket oSender;
    oSender.connectToHost(QHostAddress::LocalHost, oServer.serverPort());
    oServer.waitForNewConnection(5000);
    QTcpSocket *pReceiver = oServer.nextPendingConnection();
    oSender.waitForConnected(5000);
    QElapsedTimer oClock;
    oClock.start();
    qint64 nWritten = 0;
    qint64 nRead = 0;
    while (nRead < baData.size()) {
        if (nWritten < baData.size())
            nWritten += oSender.write(baData.constData() + nWritten, qMin<qint64>(65536, baData.size() - nWritten));
        oSender.flush();
        QCoreApplication::processEvents();
        nRead += pReceiver->readAll().size();
    }
    return oClock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    const int nMegabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 100;
    TestEnv oEnv;
    if (!oEnv.servicesUp()) {
        std::fprintf(stderr, "services are not running (scripts/services.sh up)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApp(argc, argv);
    const QString strShare = oEnv.path(QStringLiteral("share/"));
    QDir().mkpath(strShare);
    oEnv.writeConfigFile(QStringLiteral("ShareDirPath.txt"), oEnv.path(QStringLiteral("share")).toUtf8());
    // What the unit does with a shared file may switch the display on.
    oEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    CMainWindow *pWindow = TrackingSession::createWindow(true);
    CNUVMaster *pMaster = pWindow->Master();
    if (!TrackingSession::login(pMaster, pMaster->mpData->GetAppAdminName(), QStringLiteral("4"))) {
        std::fprintf(stderr, "the room unit's client did not log in\n");
        return 1;
    }
    const QString strPassword = QStringLiteral("bench-pw");
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("bench"));
    XmppPeer::registerAccount(strUser, strPassword);
    TransferPeer oPeer(strUser, strPassword, oEnv.path(QStringLiteral("in")));
    if (!oPeer.start()) {
        std::fprintf(stderr, "the peer did not log in\n");
        return 1;
    }
    QElapsedTimer oWait;
    oWait.start();
    while (!pMaster->mpData->mmapParticipants.contains(oPeer.bareJid()) && oWait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QByteArray baData(nMegabytes * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < baData.size(); ++i)
        baData[i] = char((i * 2654435761u) >> 24);
    const QString strSource = oEnv.path(QStringLiteral("big.mp4"));
    {
        QFile oFile(strSource);
        oFile.open(QIODevice::WriteOnly);
        oFile.write(baData);
    }
    qint64 nProgress = 0;
    bool bDone = false;
    StallMeter oStall;
    CFileTrasfer *pTransfer = CFileTrasfer::OfSession(pMaster);
    QObject::connect(pTransfer, &CFileTrasfer::ClientFileRecived, [&nProgress, &oStall](QXmppTransferJob *pJob) {
        QObject::connect(pJob, &QXmppTransferJob::progress, [&nProgress, &oStall](qint64, qint64) {
            oStall.open();
            ++nProgress;
        });
        QObject::connect(pJob, &QXmppTransferJob::stateChanged, [&oStall](QXmppTransferJob::State eState) {
            if (eState == QXmppTransferJob::FinishedState)
                oStall.close();
        });
    });
    QObject::connect(pTransfer, &CFileTrasfer::ClientJobFinished, [&bDone](QXmppTransferJob *) { bDone = true; });
    oStall.start();
    QElapsedTimer oClock;
    oClock.start();
    oPeer.sendFile(pMaster->mpLogin->client()->configuration().jid(), strSource, QStringLiteral("openAll"));
    while (!bDone && oClock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double dXmpp = oClock.nsecsElapsed() / 1e9;
    oStall.mcTimer.stop();
    const bool bSame = TransferPeer::sha256Of(strShare + QStringLiteral("big.mp4")) == TransferPeer::sha256Of(strSource);
    const double dLoopback = loopbackSeconds(baData);
    std::printf("xmpp transfer through the proxy: %d MB in %.2f s (%.1f MB/s), %s, %lld progress updates\n",
                nMegabytes, dXmpp, nMegabytes / dXmpp, bSame ? "sha256 equal" : "SHA256 DIFFERS", nProgress);
    std::printf("bare loopback socket:            %d MB in %.2f s (%.1f MB/s)\n", nMegabytes, dLoopback,
                nMegabytes / dLoopback);
    std::printf("longest GUI stall during progress updates: %lld ms\n", oStall.mnLongest);
    delete pWindow;
    return bSame ? 0 : 1;
}
