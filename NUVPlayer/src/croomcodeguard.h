#ifndef CROOMCODEGUARD_H
#define CROOMCODEGUARD_H

#include <QHash>
#include <QString>
#include <QVector>

// Wrong room codes, counted per client address and over all addresses.
//
// An address that typed nPerAddress wrong codes within nLockMs is refused
// for nLockMs from its last one: its handshakes are answered as a wrong code
// is, without the code being looked at (so neither the display script nor
// the code window runs for them). After nPerCode wrong codes from all
// addresses together the code in force is spent: the caller draws a new one
// and says so with codeRenewed(), which starts that count again (as every
// new code does). A right code forgets its address's wrong ones. Times are
// the caller's clock, in milliseconds.
class CRoomCodeGuard
{
public:
    struct SLimits
    {
        int nPerAddress = 5;
        qint64 nLockMs = 600000;
        int nPerCode = 50;
    };
    struct SVerdict
    {
        int nFromAddress = 0;   // wrong codes of the address within nLockMs, this one included
        bool bLocked = false;   // the address is refused from now on
        bool bCodeSpent = false;
    };

    // Whether the address is refused at nNowMs; how much longer in pnLeftMs.
    bool isLocked(const QString &strAddress, qint64 nNowMs, qint64 *pnLeftMs = nullptr) const;
    SVerdict wrongCode(const QString &strAddress, qint64 nNowMs, const SLimits &oLimits);
    void rightCode(const QString &strAddress) { mhashAddresses.remove(strAddress); }
    void codeRenewed() { mnSinceNewCode = 0; }

private:
    struct SAddress
    {
        QVector<qint64> vWrongMs;
        qint64 nLockedUntilMs = 0;
    };
    // Forgets the addresses with nothing left to count, once there are many.
    void prune(qint64 nNowMs, qint64 nLockMs);

    QHash<QString, SAddress> mhashAddresses;
    int mnSinceNewCode = 0;
};

#endif
