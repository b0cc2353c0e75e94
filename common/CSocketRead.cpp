#include "CSocketRead.h"

#include <QEvent>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>

namespace {

// Sits on the socket's read notifier (whose parent is the socket's engine,
// a child of the socket) and dies with it.
class CReadRoute : public QObject
{
public:
    CReadRoute(QSocketNotifier *pNotifier, const std::function<bool()> &fnReady)
        : QObject(pNotifier)
        , mfnReady(fnReady)
    {
        pNotifier->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() != QEvent::SockAct || pWatched != parent())
            return false;
        // The handler may end the socket (a write to a peer that reset it
        // aborts the socket, and its engine, notifier and this route go with
        // it): it runs from a copy, and nothing of this object is used after.
        const std::function<bool()> fnReady = mfnReady;
        return fnReady();
    }

private:
    std::function<bool()> mfnReady;
};

} // namespace

bool CSocketRead::route(QTcpSocket *pSocket, const std::function<bool()> &fnReady)
{
    if (!pSocket || pSocket->state() != QAbstractSocket::ConnectedState || pSocket->socketDescriptor() < 0)
        return false;
    const int nFd = int(pSocket->socketDescriptor());
    for (QSocketNotifier *pNotifier : pSocket->findChildren<QSocketNotifier *>()) {
        if (pNotifier->type() == QSocketNotifier::Read && pNotifier->socket() == nFd) {
            new CReadRoute(pNotifier, fnReady);
            return true;
        }
    }
    return false;
}

bool CSocketRead::readNow(QTcpSocket *pSocket, QByteArray &baOut, int nMaxBytes)
{
    if (!pSocket || pSocket->state() != QAbstractSocket::ConnectedState || pSocket->socketDescriptor() < 0)
        return false;
    // What the socket read itself earlier (while the owner held it back)
    // comes first.
    if (pSocket->bytesAvailable() > 0)
        baOut += pSocket->readAll();
    const int nFd = int(pSocket->socketDescriptor());
    while (baOut.size() < nMaxBytes) {
        const int nBefore = baOut.size();
        baOut.resize(nBefore + ChunkBytes);
        ssize_t nRead;
        do {
            nRead = ::recv(nFd, baOut.data() + nBefore, size_t(ChunkBytes), MSG_DONTWAIT);
        } while (nRead < 0 && errno == EINTR);
        baOut.resize(nBefore + int(qMax<ssize_t>(nRead, 0)));
        if (nRead == 0)
            return false; // the end of the stream
        if (nRead < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (nRead < ChunkBytes)
            return true;
    }
    return true;
}
