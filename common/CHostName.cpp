/*
 * Checks the form of host texts and resolves them with a bounded wait. The blocking resolver call
 * runs on a detached thread, which passes its answer back through a shared block guarded by a
 * mutex.
 */
#include "CHostName.h"

#include <QHostInfo>
#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

bool CHostName::isAddressOrName(const QString &strHost)
{
    // Dotted IPv4 addresses are names of this form as well.
    static const QRegularExpression s_oName(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    static const QRegularExpression s_oIpv6(QStringLiteral("^[0-9A-Fa-f]*:[0-9A-Fa-f:.]*$"));
    // The pattern bounds each label to 63 characters (1 + 61 + 1) but not the whole name, so the
    // total is checked here.
    if (strHost.isEmpty() || strHost.size() > 253)
        return false;
    return s_oName.match(strHost).hasMatch() || s_oIpv6.match(strHost).hasMatch();
}

QHostAddress CHostName::addressWithin(const QString &strHost, int nTimeoutMs)
{
    const QHostAddress oLiteral(strHost);
    if (!oLiteral.isNull())
        return oLiteral;
    if (!isAddressOrName(strHost))
        return QHostAddress();
    // What the lookup and its waiter share; the lookup may outlive the wait.
    struct Lookup
    {
        std::mutex mcMutex;
        std::condition_variable mcDone;
        bool mbDone = false;
        QHostAddress moAddress;
    };
    // Both threads hold a reference, so the block outlives whichever finishes first.
    const auto pLookup = std::make_shared<Lookup>();
    std::thread([pLookup, strHost]() {
        const QList<QHostAddress> lstAddresses = QHostInfo::fromName(strHost).addresses();
        QHostAddress oFound;
        for (const QHostAddress &oAddress : lstAddresses)
            if (oAddress.protocol() == QAbstractSocket::IPv4Protocol) {
                oFound = oAddress;
                break;
            }
        // Without an IPv4 address the first one listed is taken; a failed lookup leaves the
        // address null.
        if (oFound.isNull() && !lstAddresses.isEmpty())
            oFound = lstAddresses.first();
        const std::lock_guard<std::mutex> oLock(pLookup->mcMutex);
        pLookup->moAddress = oFound;
        pLookup->mbDone = true;
        pLookup->mcDone.notify_all();
    }).detach();
    std::unique_lock<std::mutex> oLock(pLookup->mcMutex);
    // The flag is tested before waiting too, so an answer that arrives early is not missed. A
    // negative time-out counts as zero.
    pLookup->mcDone.wait_for(oLock, std::chrono::milliseconds(qMax(0, nTimeoutMs)), [&pLookup]() { return pLookup->mbDone; });
    return pLookup->mbDone ? pLookup->moAddress : QHostAddress();
}
