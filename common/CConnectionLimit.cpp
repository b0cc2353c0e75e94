/*
 * Decides for each new socket whether it may stay, by comparing the counts held per address and
 * per pool with limits fixed in the constructor. An admitted socket gets an entry keyed by its
 * pointer, and that entry is dropped and the counts lowered when the socket object is destroyed,
 * not when it disconnects. Sockets from elsewhere may also carry a timer that aborts them unless
 * inUse() comes first. Watching a server for accept errors is separate from this counting.
 */
#include "CConnectionLimit.h"

#include "CRoomPeers.h"
#include "CUnitConfig.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <sys/resource.h>

namespace {

// An IPv4 peer seen through a dual-stack socket appears as ::ffff:a.b.c.d; both forms become the
// dotted text, so one host has one count.
QString addressText(const QHostAddress &oAddress)
{
    bool bIsV4 = false;
    const quint32 nV4 = oAddress.toIPv4Address(&bIsV4);
    return bIsV4 ? QHostAddress(nV4).toString() : oAddress.toString();
}

// Gives -1 both when the limit cannot be read and when there is none; the constructor then leaves
// the total as configured.
long softDescriptorLimit()
{
    struct rlimit oLimit {};
    if (::getrlimit(RLIMIT_NOFILE, &oLimit) != 0 || oLimit.rlim_cur == RLIM_INFINITY)
        return -1;
    return long(oLimit.rlim_cur);
}

} // namespace

CConnectionLimit::CConnectionLimit(const QString &strName, const QString &strKeyPrefix, const Limits &oDefaults,
                                   QObject *pParent)
    : QObject(pParent)
    , mstrName(strName)
    , mcLimits(oDefaults)
    , mpRoom(new CRoomPeerList)
{
    const int nTotal = CUnitConfig::intValue(strKeyPrefix + QStringLiteral("max_connections"), oDefaults.nTotal);
    const int nPerAddress =
        CUnitConfig::intValue(strKeyPrefix + QStringLiteral("max_connections_per_address"), oDefaults.nPerAddress);
    const int nFirst =
        CUnitConfig::intValue(strKeyPrefix + QStringLiteral("first_record_timeout_s"), oDefaults.nFirstRecordS);
    // The warning is left out when the value equals the default, since that is also what a missing
    // key gives.
    if (nTotal > 0)
        mcLimits.nTotal = nTotal;
    else if (nTotal != oDefaults.nTotal)
        qWarning("%s: %smax_connections %d is not a count; %d is used", qPrintable(strName), qPrintable(strKeyPrefix),
                 nTotal, oDefaults.nTotal);
    if (nPerAddress > 0)
        mcLimits.nPerAddress = nPerAddress;
    else if (nPerAddress != oDefaults.nPerAddress)
        qWarning("%s: %smax_connections_per_address %d is not a count; %d is used", qPrintable(strName),
                 qPrintable(strKeyPrefix), nPerAddress, oDefaults.nPerAddress);
    // Zero is a valid setting here and turns the time-out off; a negative value leaves the default
    // in place without a log line.
    if (nFirst >= 0)
        mcLimits.nFirstRecordS = nFirst;
    // Every connection holds a descriptor (both pools may be full), and the
    // program needs some of its own (its files, its database, the display
    // link).
    const long nDescriptors = softDescriptorLimit();
    // The total is halved because each of the two pools may reach it. With 256 descriptors, (256 -
    // 64) / 2 allows 96 per pool, so a configured 200 becomes 96; the result never drops below 1.
    if (nDescriptors > 0 && 2 * long(mcLimits.nTotal) > nDescriptors - DescriptorReserve)
        mcLimits.nTotal = int(qMax<long>(1, (nDescriptors - DescriptorReserve) / 2));
}

CConnectionLimit::~CConnectionLimit()
{
    delete mpRoom;
}

int CConnectionLimit::perAddressLimit() const
{
    // With the defaults, 256 / 32 = 8 is below 16, so an address gets 8. A total under 32 divides
    // to 0, which is raised to 1 so that peers can still connect.
    return qMax(1, qMin(mcLimits.nPerAddress, mcLimits.nTotal / int(MinAddressesToFill)));
}

bool CConnectionLimit::inRoom(const QString &strAddress)
{
    return mpRoom->listed(strAddress);
}

// The outcome of setrlimit is not checked; reading the limit back tells what is really in force.
// Call it before constructing a limiter, which reads the soft limit only once.
long CConnectionLimit::raiseDescriptorLimit()
{
    struct rlimit oLimit {};
    if (::getrlimit(RLIMIT_NOFILE, &oLimit) != 0)
        return -1;
    if (oLimit.rlim_cur != oLimit.rlim_max) {
        oLimit.rlim_cur = oLimit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &oLimit);
    }
    return softDescriptorLimit();
}

void CConnectionLimit::watch(QTcpServer *pServer)
{
    QPointer<QTcpServer> pWatched(pServer);
    connect(pServer, &QTcpServer::acceptError, this, [this, pWatched](QAbstractSocket::SocketError eError) {
        // QTcpServer pauses itself on every error but a passing one; only
        // running out of descriptors (or memory) is worth waiting out.
        if (!pWatched || mbResumeQueued)
            return;
        qWarning("%s: cannot accept a connection (%d, %s); trying again in %d ms", qPrintable(mstrName),
                 int(eError), qPrintable(pWatched->errorString()), int(ResumeAfterMs));
        // Until the timer fires, further errors neither log nor queue another resume.
        mbResumeQueued = true;
        QTimer::singleShot(ResumeAfterMs, this, [this, pWatched]() {
            mbResumeQueued = false;
            // The server may have been destroyed or closed during the pause.
            if (pWatched && pWatched->isListening())
                pWatched->resumeAccepting();
        });
    });
}

bool CConnectionLimit::admit(QAbstractSocket *pSocket)
{
    if (!pSocket)
        return false;
    SEntry oEntry;
    oEntry.strAddress = addressText(pSocket->peerAddress());
    // The two ends have the same address for loopback and also when a local program connects to
    // the machine's own network address.
    oEntry.bLocal = pSocket->peerAddress().isEqual(pSocket->localAddress(), QHostAddress::ConvertV4MappedToIPv4);
    oEntry.ePool = oEntry.bLocal ? Own : inRoom(oEntry.strAddress) ? Room : Outside;
    const int nFromAddress = mmapPerAddress.value(oEntry.strAddress);
    const char *pcWhy = nullptr;
    // The count is taken before this connection is added: with a limit of 8, the ninth is refused.
    // Local programs get the full per-address limit, not the pool share.
    if (nFromAddress >= (oEntry.ePool == Own ? mcLimits.nPerAddress : perAddressLimit()))
        pcWhy = "too many connections from its address";
    else if (oEntry.ePool != Own && mnOpen[oEntry.ePool] >= mcLimits.nTotal)
        pcWhy = oEntry.ePool == Room ? "too many connections from the room" : "too many connections";
    if (pcWhy) {
        logRefusal(oEntry.strAddress, pcWhy);
        pSocket->abort();
        pSocket->deleteLater();
        return false;
    }
    // Counted only after both checks have passed, so a refused socket leaves nothing to undo and
    // is never connected to release().
    mmapPerAddress[oEntry.strAddress] = nFromAddress + 1;
    if (oEntry.ePool != Own)
        ++mnOpen[oEntry.ePool];
    if (mcLimits.nFirstRecordS > 0 && !oEntry.bLocal) {
        // As a child of the socket, the timer is deleted along with it if the peer leaves early.
        oEntry.pFirstRecord = new QTimer(pSocket);
        oEntry.pFirstRecord->setSingleShot(true);
        QPointer<QAbstractSocket> pLate(pSocket);
        connect(oEntry.pFirstRecord, &QTimer::timeout, this, [this, pLate]() {
            if (!pLate)
                return;
            qWarning("%s: closed a connection from %s: no first record within %d s", qPrintable(mstrName),
                     qPrintable(mmapOpen.value(pLate.data()).strAddress), mcLimits.nFirstRecordS);
            // From the event loop: the server's own teardown runs on the
            // socket's disconnected() as for any peer that leaves.
            pLate->abort();
        });
        oEntry.pFirstRecord->start(mcLimits.nFirstRecordS * 1000);
    }
    // The hash stores a copy, so the entry goes in once its timer pointer is set.
    mmapOpen.insert(pSocket, oEntry);
    connect(pSocket, &QObject::destroyed, this, [this](QObject *pGone) { release(pGone); });
    return true;
}

void CConnectionLimit::inUse(QAbstractSocket *pSocket)
{
    auto it = mmapOpen.find(pSocket);
    if (it == mmapOpen.end() || !it->pFirstRecord)
        return;
    it->pFirstRecord->stop();
    it->pFirstRecord->deleteLater();
    // Cleared so that a later call for the same socket returns early instead of touching a deleted
    // timer.
    it->pFirstRecord = nullptr;
}

// Runs from destroyed(), when only the QObject part of the socket is left; the pointer serves as a
// key and must not be cast back or used.
void CConnectionLimit::release(QObject *pSocket)
{
    auto it = mmapOpen.find(pSocket);
    if (it == mmapOpen.end())
        return;
    // Copied because erasing the entry would invalidate the reference.
    const QString strAddress = it->strAddress;
    if (it->ePool != Own)
        --mnOpen[it->ePool];
    mmapOpen.erase(it);
    auto itCount = mmapPerAddress.find(strAddress);
    // Dropping an address at zero keeps the table from growing with every peer ever seen.
    if (itCount != mmapPerAddress.end() && --itCount.value() <= 0)
        mmapPerAddress.erase(itCount);
}

// Logs at most about one line a second, so a flood of refusals cannot fill the log. Of five
// refusals within 200 ms the first is logged and four are counted; the next refusal a second or
// more after that line reports the four.
void CConnectionLimit::logRefusal(const QString &strAddress, const char *pcWhy)
{
    const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
    if (nNow - mnLastRefusalLogMs < 1000) {
        ++mnRefusalsUnlogged;
        return;
    }
    if (mnRefusalsUnlogged > 0)
        qWarning("%s: refused a connection from %s: %s (and %d more refused since the last line)",
                 qPrintable(mstrName), qPrintable(strAddress), pcWhy, mnRefusalsUnlogged);
    else
        qWarning("%s: refused a connection from %s: %s", qPrintable(mstrName), qPrintable(strAddress), pcWhy);
    mnLastRefusalLogMs = nNow;
    mnRefusalsUnlogged = 0;
}
