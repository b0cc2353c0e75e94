/*
 * Keeps a list of peer addresses in a small text file and answers whether an address is on it.
 * write() replaces the file, addresses() reads it into a set, and both sides of a lookup pass
 * through normalised() so that different spellings compare equal. RoomPeers::listed() reads the
 * file on each call, while CRoomPeerList keeps the set and reads again when the file's stamp
 * differs.
 */
#include "CRoomPeers.h"

#include "CUnitConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

const int knMaxBytes = 256 * 1024;

QByteArray lines(const char *pszKind, const QStringList &lstAddresses)
{
    QByteArray baLines;
    for (const QString &strAddress : lstAddresses) {
        // One address a line: anything else never reaches the file.
        const QHostAddress oAddress(strAddress.trimmed());
        if (!oAddress.isNull())
            baLines += QByteArray(pszKind) + ' ' + oAddress.toString().toLatin1() + '\n';
    }
    return baLines;
}

} // namespace

QString RoomPeers::path()
{
    return CUnitConfig::configFile(QStringLiteral("roompeers.txt"));
}

bool RoomPeers::write(const QStringList &lstUnits, const QStringList &lstMembers)
{
    // QSaveFile writes to a temporary file that commit() renames into place, so a reader finds the
    // old list or the new one, not a half-written one. An earlier write error makes commit()
    // return false and leaves the old file.
    QSaveFile oFile(path());
    if (!oFile.open(QIODevice::WriteOnly))
        return false;
    oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    oFile.write(lines("unit", lstUnits) + lines("member", lstMembers));
    return oFile.commit();
}

QString RoomPeers::normalised(const QString &strAddress)
{
    const QHostAddress oAddress(strAddress.trimmed());
    if (oAddress.isNull())
        return QString();
    bool bIsV4 = false;
    const quint32 nV4 = oAddress.toIPv4Address(&bIsV4);
    return bIsV4 ? QHostAddress(nV4).toString() : oAddress.toString();
}

QSet<QString> RoomPeers::addresses()
{
    QSet<QString> setAddresses;
    QFile oFile(path());
    if (!oFile.open(QIODevice::ReadOnly))
        return setAddresses;
    for (const QByteArray &baLine : oFile.read(knMaxBytes).split('\n')) {
        const QList<QByteArray> lstWords = baLine.simplified().split(' ');
        // Lines of another shape are passed over; the kind is checked but not kept, so an address
        // listed as both unit and member is one entry.
        if (lstWords.size() != 2 || (lstWords.at(0) != "unit" && lstWords.at(0) != "member"))
            continue;
        const QString strAddress = normalised(QString::fromLatin1(lstWords.at(1)));
        if (!strAddress.isEmpty())
            setAddresses.insert(strAddress);
    }
    return setAddresses;
}

bool RoomPeers::listed(const QString &strAddress)
{
    const QString strWanted = normalised(strAddress);
    return !strWanted.isEmpty() && addresses().contains(strWanted);
}

bool CRoomPeerList::listed(const QString &strAddress)
{
    // The stamp is taken before the file is read: a replacement in between leaves the older stamp
    // stored, and the next call reads again.
    struct stat oStat {};
    QByteArray baStamp;
    if (::stat(QFile::encodeName(RoomPeers::path()).constData(), &oStat) == 0)
        baStamp = QByteArray::number(qulonglong(oStat.st_ino)) + ' ' + QByteArray::number(qlonglong(oStat.st_size))
            + ' ' + QByteArray::number(qlonglong(oStat.st_mtim.tv_sec)) + '.'
            + QByteArray::number(qlonglong(oStat.st_mtim.tv_nsec));
    // No file gives an empty stamp, which clears the set, so nothing is listed until a file exists
    // again.
    if (baStamp != mbaStamp || baStamp.isEmpty()) {
        msetAddresses = baStamp.isEmpty() ? QSet<QString>() : RoomPeers::addresses();
        mbaStamp = baStamp;
    }
    const QString strWanted = RoomPeers::normalised(strAddress);
    return !strWanted.isEmpty() && msetAddresses.contains(strWanted);
}
