#ifndef UNITKEYPEER_H
#define UNITKEYPEER_H

// The unit key record (CUnitKey) for the tests that play the unit's own
// programs: they open their connections with it, as the programs do. The
// key is the one of the scratch unit.ini TestEnv copies (TESSALO_HOME).

#include "CUnitKey.h"

#include <QTcpSocket>
#include <QVariant>

// Writes the key record; false when unit.ini has no key.
inline bool sendUnitKey(QTcpSocket &oSocket)
{
    const QByteArray baRecord = CUnitKey::record();
    return !baRecord.isEmpty() && oSocket.write(baRecord) == baRecord.size();
}

// For a test's stand-in of one of the unit's servers: takes the key record
// off the front of the first bytes a connection sent; true when it was
// there with the unit's key.
inline bool takeUnitKey(QByteArray &baFirst)
{
    const QByteArray baRecord = CUnitKey::record();
    if (baRecord.isEmpty() || !baFirst.startsWith(baRecord))
        return false;
    baFirst.remove(0, baRecord.size());
    return true;
}

// takeUnitKey() on the first bytes a socket of a stand-in reads (the
// record comes in one write, so in its first read); later reads pass as
// they are. True when the record was there.
inline bool takeUnitKeyOnce(QTcpSocket *pSocket, QByteArray &baRead)
{
    if (baRead.isEmpty() || pSocket->property("tessaloKeyChecked").toBool())
        return false;
    pSocket->setProperty("tessaloKeyChecked", true);
    return takeUnitKey(baRead);
}

#endif
