#include "CSocketWrite.h"

#include <QAbstractSocket>

#include <sys/socket.h>

void CSocketWrite::writeNow(QAbstractSocket *pSocket, const QByteArray &baData)
{
    if (!pSocket)
        return;
    qint64 nSent = 0;
    if (pSocket->bytesToWrite() == 0 && pSocket->socketDescriptor() >= 0) {
        const ssize_t n = ::send(int(pSocket->socketDescriptor()), baData.constData(), size_t(baData.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == baData.size())
            return;
        if (n > 0)
            nSent = n;
    }
    // Queued, and written when the socket can take it: a flush here would
    // write at once, and on a peer that reset the connection it aborts the
    // socket inside the caller, which may still be using it.
    pSocket->write(baData.constData() + nSent, baData.size() - nSent);
}
