// Not a test: the program behind bench/xmpp_transfer.sh. A slixmpp peer
// (xmpp_file_peer.py) offers the same file, in turns, to the room unit's own
// client (shared with "openAll", stored in the share folder) and to a bare
// QXmpp client with only a transfer manager, which writes it to a file of
// its own. Both take it over SOCKS5 through the XMPP server's proxy, and
// each is timed from the moment the peer is told to offer it to the moment
// the receiving job has written the last byte to disk. What the unit does
// after that (closing the file, opening it on the display) is timed apart.
// A 5 ms timer on the GUI thread measures the longest gap between its ticks
// while the unit's progress updates arrive.

#include "CFileTrasfer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "BenchFigures.h"
#include "TestEnv.h"
#include "XmppPeer.h"
#include "TrackingSession.h"
#include "TransferPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include <QXmppClient.h>
#include <QXmppTransferManager.h>

#include <cstdio>

namespace {

using BenchFigures::median;
using BenchFigures::spread;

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

// One receiving job as both receivers report it.
struct Received
{
    QElapsedTimer mcClock;
    double mdWritten = -1;   // seconds to the last byte written
    double mdHandled = -1;   // seconds to the receiver's own end of the job
    bool mbOk = false;
    QString mstrPath;
    void start() { mcClock.start(); }
    void watch(QXmppTransferJob *pJob)
    {
        // The job turns to FinishedState once it has written the last byte
        // it was offered (or failed).
        QObject::connect(pJob, &QXmppTransferJob::stateChanged, [this, pJob](QXmppTransferJob::State eState) {
            if (eState == QXmppTransferJob::FinishedState && mdWritten < 0) {
                mdWritten = mcClock.nsecsElapsed() / 1e9;
                mbOk = pJob->error() == QXmppTransferJob::NoError;
            }
        });
    }
    void handled(QXmppTransferJob *pJob)
    {
        mdHandled = mcClock.nsecsElapsed() / 1e9;
        mstrPath = pJob->localFileUrl().toLocalFile();
    }
    bool done() const { return mdHandled >= 0; }
};

// A bare QXmpp client that takes every file offered and writes it into its
// folder, with the transfer settings of the unit's client (SOCKS5 only,
// through the server's proxy).
class BareReceiver : public QObject
{
public:
    BareReceiver(XmppPeer *pPeer, const QString &strFolder) : mpPeer(pPeer), mstrFolder(strFolder)
    {
        QDir().mkpath(strFolder);
        mpManager = new QXmppTransferManager;
        mpManager->setProxy(QStringLiteral("proxy.") + XmppPeer::domain());
        pPeer->client()->addExtension(mpManager);
        mpManager->setSupportedMethods(QXmppTransferJob::SocksMethod);
        mpManager->setProxyOnly(true);
        connect(mpManager, &QXmppTransferManager::fileReceived, this, [this](QXmppTransferJob *pJob) {
            QFile *pFile = new QFile(mstrFolder + pJob->sid(), pJob);
            if (!pFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                pJob->abort();
                return;
            }
            pJob->setLocalFileUrl(QUrl::fromLocalFile(pFile->fileName()));
            if (mpReceived)
                mpReceived->watch(pJob);
            pJob->accept(pFile);
        });
        connect(mpManager, &QXmppTransferManager::jobFinished, this, [this](QXmppTransferJob *pJob) {
            for (QFile *pFile : pJob->findChildren<QFile *>())
                pFile->close();
            if (mpReceived)
                mpReceived->handled(pJob);
        });
    }
    QString fullJid() const { return mpPeer->client()->configuration().jid(); }
    Received *mpReceived = nullptr;

private:
    XmppPeer *mpPeer;
    QString mstrFolder;
    QXmppTransferManager *mpManager;
};

} // namespace

int main(int argc, char **argv)
{
    const int nMegabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 100;
    const int nRounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 5;
    TestEnv oEnv;
    if (!oEnv.servicesUp() || oEnv.createScratchDatabase().isEmpty()) {
        std::fprintf(stderr, "no services or no scratch database (scripts/services.sh up)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApp(argc, argv);
    // The peer comes into the room as a participant does: a Register
    // handshake with the display program, which admits it as a visitor and
    // gives its account a password of its own.
    const QString strVisitor = XmppPeer::uniqueName(QStringLiteral("bv"));
    oEnv.setIniValue(QStringLiteral("accounts/visitor_password"), strVisitor);
    oEnv.startProgram(QStringLiteral("NUVPlayer"), {}, {}, oEnv.path(QStringLiteral("Tessalolog/NUVPlayer.out")));
    QElapsedTimer oPlayerUp;
    oPlayerUp.start();
    while (TestEnv::exchange(9984, "getPlS", 2000, 50) != "getPlS|0") {
        if (oPlayerUp.elapsed() > 30000) {
            std::fprintf(stderr, "NUVPlayer did not answer on 9984 within 30 s\n");
            return 1;
        }
        QTest::qWait(100);
    }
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
    const QString strUser = XmppPeer::uniqueName(QStringLiteral("bench"));
    const QString strPassword = XmppPeer::admitVisitor(strUser, strVisitor);
    if (strPassword.isEmpty()) {
        std::fprintf(stderr, "the display program did not admit the offering peer\n");
        return 1;
    }
    TransferPeer oPeer(strUser, strPassword, oEnv.path(QStringLiteral("in")));
    XmppPeer *pBarePeer = XmppPeer::registerNew(QStringLiteral("benchbare"), QStringLiteral("bench-pw"));
    if (!pBarePeer || !oPeer.start()) {
        std::fprintf(stderr, "the peers did not log in\n");
        return 1;
    }
    BareReceiver oBare(pBarePeer, oEnv.path(QStringLiteral("bare/")));
    QElapsedTimer oWait;
    oWait.start();
    while (!pMaster->mpData->mmapParticipants.contains(oPeer.bareJid()) && oWait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!pMaster->mpData->mmapParticipants.contains(oPeer.bareJid())) {
        std::fprintf(stderr, "the room unit's client did not list the admitted peer within 20 s\n");
        return 1;
    }

    QByteArray baData(nMegabytes * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < baData.size(); ++i)
        baData[i] = char((i * 2654435761u) >> 24);
    const QString strSource = oEnv.path(QStringLiteral("big.mp4"));
    {
        QFile oFile(strSource);
        oFile.open(QIODevice::WriteOnly);
        oFile.write(baData);
    }
    const QString strSum = TransferPeer::sha256Of(strSource);
    baData.clear();

    qint64 nProgress = 0;
    StallMeter oStall;
    Received *pUnitJob = nullptr;
    CFileTrasfer *pTransfer = CFileTrasfer::OfSession(pMaster);
    QObject::connect(pTransfer, &CFileTrasfer::ClientFileRecived, [&](QXmppTransferJob *pJob) {
        if (pUnitJob)
            pUnitJob->watch(pJob);
        QObject::connect(pJob, &QXmppTransferJob::progress, [&nProgress, &oStall](qint64, qint64) {
            oStall.open();
            ++nProgress;
        });
        QObject::connect(pJob, &QXmppTransferJob::stateChanged, [&oStall](QXmppTransferJob::State eState) {
            if (eState == QXmppTransferJob::FinishedState)
                oStall.close();
        });
    });
    QObject::connect(pTransfer, &CFileTrasfer::ClientJobFinished, [&](QXmppTransferJob *pJob) {
        if (pUnitJob)
            pUnitJob->handled(pJob);
    });
    oStall.start();

    // One transfer: the clock starts as the peer is told to offer the file.
    auto transfer = [&](Received &oJob, const QString &strTo) {
        oJob.start();
        oPeer.sendFile(strTo, strSource, QStringLiteral("openAll"));
        while (!oJob.done() && oJob.mcClock.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool bSame = oJob.mbOk && TransferPeer::sha256Of(oJob.mstrPath) == strSum;
        QFile::remove(oJob.mstrPath);
        return bSame;
    };
    QVector<double> vUnit, vBare, vAfter;
    bool bAllSame = true;
    // The two receivers take turns, each going first every other round, so
    // that a change of the machine's load meets both.
    for (int i = 0; i < nRounds; ++i) {
        Received oUnit;
        Received oBareJob;
        bool bUnitSame = false;
        bool bBareSame = false;
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            if ((nTurn + i) % 2 == 0) {
                pUnitJob = &oUnit;
                bUnitSame = transfer(oUnit, pMaster->mpLogin->client()->configuration().jid());
                pUnitJob = nullptr;
            } else {
                oBare.mpReceived = &oBareJob;
                bBareSame = transfer(oBareJob, oBare.fullJid());
                oBare.mpReceived = nullptr;
            }
        }
        bAllSame = bAllSame && bUnitSame && bBareSame;
        if (!bUnitSame || !bBareSame) {
            std::fprintf(stderr, "round %d: %s\n", i + 1,
                         !bUnitSame ? "the unit's copy is missing or differs" : "the bare copy is missing or differs");
            continue;
        }
        vUnit << oUnit.mdWritten;
        vAfter << (oUnit.mdHandled - oUnit.mdWritten) * 1000;
        vBare << oBareJob.mdWritten;
    }
    oStall.mcTimer.stop();
    std::printf("%d MB offered by a slixmpp peer through the XMPP server's SOCKS5 proxy, written to disk, "
                "%d rounds taking turns; clock from the offer to the last byte written:\n",
                nMegabytes, nRounds);
    std::printf("%-32s %10s %12s %9s\n", "receiver", "median s", "min-max s", "MB/s");
    auto row = [nMegabytes](const char *pcLabel, const QVector<double> &v) {
        const double d = median(v);
        std::printf("%-32s %10.2f %12s %9.1f\n", pcLabel, d, qPrintable(spread(v, 2)), d > 0 ? nMegabytes / d : 0.0);
    };
    row("room unit's client", vUnit);
    row("bare QXmpp client", vBare);
    if (median(vUnit) > 0)
        std::printf("ratio of speeds, unit's client to bare (bare median time / unit's): %.2f (no goal set)\n",
                    median(vBare) / median(vUnit));
    std::printf("after the last byte, the unit closes and opens the file: median %.0f ms (not in the figures above)\n",
                median(vAfter));
    std::printf("longest GUI stall during the unit's progress updates: %lld ms (%lld updates)\n", oStall.mnLongest,
                nProgress);
    const QString strBareUser = pBarePeer->user();
    delete pWindow;
    delete pBarePeer;
    XmppPeer::unregisterAccount(strUser);
    XmppPeer::unregisterAccount(strBareUser);
    return bAllSame && vUnit.size() == nRounds ? 0 : 1;
}
