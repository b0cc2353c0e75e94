/*
 * Seals short texts for storage with libsodium's secretbox, under one random key kept in a file in
 * the data folder. The constructor loads that key, or creates it on first use, and sets mbReady
 * from the outcome; protect and unprotect give an empty string without it. A sealed value is the
 * prefix followed by base64 of nonce, authentication tag and ciphertext. Losing the key file makes
 * every value sealed under it unreadable.
 */
#include "CPasswordVault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static const QLatin1String s_strPrefix("S1:");

CPasswordVault::CPasswordVault(const QString &strDataFolder)
{
    // A repeated sodium_init returns 1, not an error, so several vaults can be made in one
    // process.
    if (sodium_init() < 0)
        return;
    QDir().mkpath(strDataFolder);
    mbReady = loadOrCreateKey(QDir(strDataFolder).filePath(keyFileName()));
}

QString CPasswordVault::keyFileName()
{
    return QStringLiteral(".roomkey");
}

bool CPasswordVault::loadOrCreateKey(const QString &strPath)
{
    QFile oFile(strPath);
    if (oFile.exists()) {
        if (!oFile.open(QIODevice::ReadOnly))
            return false;
        mbaKey = oFile.readAll();
        // A key of the wrong size is refused, not replaced, since a new key could not open values
        // already sealed.
        if (mbaKey.size() != crypto_secretbox_KEYBYTES) {
            mbaKey.clear();
            return false;
        }
        // Keep the key private even if someone loosened the mode.
        ::chmod(QFile::encodeName(strPath).constData(), S_IRUSR | S_IWUSR);
        return true;
    }
    // Created with 0600 from the start, so the key is never readable by others.
    const QByteArray baPath = QFile::encodeName(strPath);
    // O_EXCL makes the open fail if the file has appeared since the check, so an existing key is
    // never overwritten.
    const int nFd = ::open(baPath.constData(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (nFd < 0)
        return false;
    QByteArray baKey(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(baKey.data(), size_t(baKey.size()));
    const bool bWritten = ::write(nFd, baKey.constData(), size_t(baKey.size())) == baKey.size();
    ::close(nFd);
    // A partly written key left behind would fail the size check at every later start.
    if (!bWritten) {
        QFile::remove(strPath);
        return false;
    }
    mbaKey = baKey;
    return true;
}

bool CPasswordVault::isSealed(const QString &strStored)
{
    return strStored.startsWith(s_strPrefix);
}

QString CPasswordVault::protect(const QString &strPlain) const
{
    if (!mbReady)
        return QString();
    const QByteArray baPlain = strPlain.toUtf8();
    // Five bytes of text need 24 + 16 + 5 = 45 bytes, which become 60 base64 characters after the
    // prefix.
    QByteArray baOut(int(crypto_secretbox_NONCEBYTES) + int(crypto_secretbox_MACBYTES) + baPlain.size(), '\0');
    unsigned char *pOut = reinterpret_cast<unsigned char *>(baOut.data());
    // A fresh nonce for each call makes equal texts seal differently; it is stored in front
    // because opening needs it.
    randombytes_buf(pOut, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(pOut + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(baPlain.constData()),
                          size_t(baPlain.size()), pOut,
                          reinterpret_cast<const unsigned char *>(mbaKey.constData()));
    return s_strPrefix + QString::fromLatin1(baOut.toBase64());
}

QString CPasswordVault::unprotect(const QString &strStored, bool *pbOk) const
{
    if (pbOk)
        *pbOk = false;
    if (!isSealed(strStored) || !mbReady)
        return QString();
    // Invalid base64 decodes to an empty array, which the length check below rejects.
    const QByteArray baIn = QByteArray::fromBase64(strStored.mid(s_strPrefix.size()).toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    const int nMin = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (baIn.size() < nMin)
        return QString();
    const unsigned char *pIn = reinterpret_cast<const unsigned char *>(baIn.constData());
    QByteArray baPlain(baIn.size() - nMin, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(baPlain.data()),
                                   pIn + crypto_secretbox_NONCEBYTES,
                                   size_t(baIn.size()) - crypto_secretbox_NONCEBYTES, pIn,
                                   reinterpret_cast<const unsigned char *>(mbaKey.constData())) != 0)
        return QString();
    // Set only after the tag has verified, so a sealed empty text can be told from a failure.
    if (pbOk)
        *pbOk = true;
    return QString::fromUtf8(baPlain);
}
