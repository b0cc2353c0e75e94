#ifndef CPASSWORDVAULT_H
#define CPASSWORDVAULT_H

#include <QByteArray>
#include <QString>

// Protection of the passwords remembered for a room. A password is sealed
// with authenticated encryption (XSalsa20-Poly1305, libsodium's secretbox)
// under a key kept outside the database in a 0600 file of the client's data
// folder, and stored as "S1:" + Base64(nonce + sealed bytes). A stored value
// that fails to open (tampered, other key) reads as "no password"; a value
// without the prefix was written by an older client in the clear.
class CPasswordVault
{
public:
    explicit CPasswordVault(const QString &strDataFolder);

    static QString keyFileName();              // ".roomkey"
    bool isReady() const { return mbReady; }

    QString protect(const QString &strPlain) const;
    // bOk false when a sealed value cannot be opened; the result is then empty.
    QString unprotect(const QString &strStored, bool *pbOk = nullptr) const;
    static bool isSealed(const QString &strStored);

private:
    bool loadOrCreateKey(const QString &strPath);

    QByteArray mbaKey;
    bool mbReady = false;
};

#endif
