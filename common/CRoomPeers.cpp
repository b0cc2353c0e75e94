#include "CRoomPeers.h"

#include "CUnitConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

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
    QSaveFile oFile(path());
    if (!oFile.open(QIODevice::WriteOnly))
        return false;
    oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    oFile.write(lines("unit", lstUnits) + lines("member", lstMembers));
    return oFile.commit();
}

bool RoomPeers::listed(const QString &strAddress)
{
    const QHostAddress oAddress(strAddress);
    if (oAddress.isNull())
        return false;
    QFile oFile(path());
    if (!oFile.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &baLine : oFile.read(knMaxBytes).split('\n')) {
        const QList<QByteArray> lstWords = baLine.simplified().split(' ');
        if (lstWords.size() == 2 && (lstWords.at(0) == "unit" || lstWords.at(0) == "member")
            && QHostAddress(QString::fromLatin1(lstWords.at(1))).isEqual(oAddress, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}
