/*
 * Judges wrong codes in two ways: per address over a sliding window of nLockMs, and as one running
 * total for the code in force. wrongCode() updates both and sets an address's lock, which
 * isLocked() only reads, so the two must be given times of the same clock.
 */
#include "croomcodeguard.h"

#include <algorithm>
#include <iterator>

namespace {

// Addresses kept before the ones with nothing to count are dropped.
const int snPruneAbove = 1024;

} // namespace

bool CRoomCodeGuard::isLocked(const QString &strAddress, qint64 nNowMs, qint64 *pnLeftMs) const
{
    const auto it = mhashAddresses.constFind(strAddress);
    if (it == mhashAddresses.constEnd() || it->nLockedUntilMs <= nNowMs)
        return false;
    if (pnLeftMs)
        *pnLeftMs = it->nLockedUntilMs - nNowMs;
    return true;
}

CRoomCodeGuard::SVerdict CRoomCodeGuard::wrongCode(const QString &strAddress, qint64 nNowMs, const SLimits &oLimits)
{
    // Done before the reference below is taken, since erasing entries from the hash could leave it
    // dangling.
    if (mhashAddresses.size() > snPruneAbove)
        prune(nNowMs, oLimits.nLockMs);
    SVerdict oVerdict;
    SAddress &oAddress = mhashAddresses[strAddress];
    const auto isOld = [&](qint64 nWhen) { return nNowMs - nWhen >= oLimits.nLockMs; };
    oAddress.vWrongMs.erase(std::remove_if(oAddress.vWrongMs.begin(), oAddress.vWrongMs.end(), isOld),
                            oAddress.vWrongMs.end());
    oAddress.vWrongMs.append(nNowMs);
    oVerdict.nFromAddress = oAddress.vWrongMs.size();
    if (oVerdict.nFromAddress >= oLimits.nPerAddress) {
        // With the default limits a fifth wrong code at 100000 ms locks until 700000 ms. The times
        // are cleared, so the address starts again from zero after its lock.
        oAddress.nLockedUntilMs = nNowMs + oLimits.nLockMs;
        oAddress.vWrongMs.clear();
        oVerdict.bLocked = true;
    }
    if (++mnSinceNewCode >= oLimits.nPerCode) {
        oVerdict.bCodeSpent = true;
        mnSinceNewCode = 0;
    }
    return oVerdict;
}

void CRoomCodeGuard::prune(qint64 nNowMs, qint64 nLockMs)
{
    for (auto it = mhashAddresses.begin(); it != mhashAddresses.end();) {
        const bool bCounts = it->nLockedUntilMs > nNowMs
            || std::any_of(it->vWrongMs.cbegin(), it->vWrongMs.cend(),
                           [&](qint64 nWhen) { return nNowMs - nWhen < nLockMs; });
        it = bCounts ? std::next(it) : mhashAddresses.erase(it);
    }
}
