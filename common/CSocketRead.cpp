#include "CSocketRead.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class CReadRoute;

// The readiness of the main thread's routed connections, watched in one
// epoll set that the event loop sees as a single descriptor. Qt's event loop
// hands every enabled notifier to poll() on every turn, and the kernel walks
// all of them each time: with many connections open and few of them busy,
// that walk costs more than the commands. The set is registered once per
// connection and reports only the ready ones.
class CReadSet : public QObject
{
public:
    // The main thread's set, made on first use; null on another thread or
    // when the system gives no epoll descriptor.
    static CReadSet *instance();
    ~CReadSet() override;

    quint64 add(CReadRoute *pRoute);
    void remove(quint64 nId);
    bool watch(int nFd, quint64 nId);
    void unwatch(int nFd);

private:
    CReadSet(int nEpoll, QObject *pParent);
    void dispatch();

    int mnEpoll;
    QHash<quint64, CReadRoute *> mhRoutes;
    quint64 mnNextId = 1;
};

// Sits on the socket's read notifier (whose parent is the socket's engine,
// a child of the socket) and dies with it. While the owner reads, the set
// watches the descriptor and the notifier is off; while the socket reads
// for itself (the owner declined, or the stream ended), the notifier is on
// as the socket would have it and the set does not watch.
class CReadRoute : public QObject
{
public:
    CReadRoute(QSocketNotifier *pNotifier, QAbstractSocket *pSocket, const std::function<bool()> &fnReady)
        : QObject(pNotifier)
        , mfnReady(fnReady)
        , mpSocket(pSocket)
        , mnFd(int(pNotifier->socket()))
        , mpSet(CReadSet::instance())
    {
        pNotifier->installEventFilter(this);
        if (mpSet) {
            mnId = mpSet->add(this);
            takeOver();
        }
    }

    ~CReadRoute() override
    {
        // The descriptor may be closed already (the engine closes it before
        // it deletes its notifier), which took it out of the set too.
        if (mpSet) {
            if (mbWatched)
                mpSet->unwatch(mnFd);
            mpSet->remove(mnId);
        }
    }

    // The connection is readable.
    bool ready()
    {
        // The handler may end the socket (a write to a peer that reset it
        // aborts the socket, and its engine, notifier and this route go with
        // it): it runs from a copy, and nothing of this object is used after
        // unless the notifier still lives.
        const std::function<bool()> fnReady = mfnReady;
        const QPointer<QObject> pAlive(parent());
        const bool bRead = fnReady();
        if (!pAlive)
            return true;
        if (bRead)
            takeOver();
        else
            giveBack();
        return bRead;
    }

    // The set is going: the socket's own notifier takes over again.
    void leaveSet()
    {
        mbWatched = false;
        mpSet = nullptr;
        giveBack();
    }

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() != QEvent::SockAct || pWatched != parent())
            return false;
        return ready();
    }

private:
    QSocketNotifier *notifier() const { return static_cast<QSocketNotifier *>(parent()); }

    void takeOver()
    {
        if (!mpSet)
            return;
        if (!mpSocket || mpSocket->state() != QAbstractSocket::ConnectedState) {
            // Closing (its writes still going out) or closed: the socket
            // has set its notifier itself.
            if (mbWatched)
                mpSet->unwatch(mnFd);
            mbWatched = false;
            return;
        }
        if (!mbWatched)
            mbWatched = mpSet->watch(mnFd, mnId);
        // A read through the socket turns its notifier on again.
        notifier()->setEnabled(!mbWatched);
    }

    void giveBack()
    {
        if (mbWatched && mpSet)
            mpSet->unwatch(mnFd);
        mbWatched = false;
        // As the socket keeps it: on while connected and its buffer has room.
        const bool bRoom = mpSocket && mpSocket->state() == QAbstractSocket::ConnectedState
            && (mpSocket->readBufferSize() == 0 || mpSocket->bytesAvailable() < mpSocket->readBufferSize());
        notifier()->setEnabled(bRoom);
    }

    std::function<bool()> mfnReady;
    QPointer<QAbstractSocket> mpSocket;
    int mnFd;
    quint64 mnId = 0;
    QPointer<CReadSet> mpSet;
    bool mbWatched = false;
};

CReadSet *CReadSet::instance()
{
    static QPointer<CReadSet> s_pSet;
    QCoreApplication *pApp = QCoreApplication::instance();
    if (!pApp || QThread::currentThread() != pApp->thread())
        return nullptr;
    if (!s_pSet) {
        const int nEpoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (nEpoll < 0) {
            qWarning("socket reads: no epoll descriptor (%s); every connection is watched by the event loop",
                     strerror(errno));
            return nullptr;
        }
        s_pSet = new CReadSet(nEpoll, pApp);
    }
    return s_pSet;
}

CReadSet::CReadSet(int nEpoll, QObject *pParent)
    : QObject(pParent)
    , mnEpoll(nEpoll)
{
    auto *pNotifier = new QSocketNotifier(mnEpoll, QSocketNotifier::Read, this);
    connect(pNotifier, &QSocketNotifier::activated, this, [this]() { dispatch(); });
}

CReadSet::~CReadSet()
{
    const QList<CReadRoute *> lstRoutes = mhRoutes.values();
    mhRoutes.clear();
    for (CReadRoute *pRoute : lstRoutes)
        pRoute->leaveSet();
    ::close(mnEpoll);
}

quint64 CReadSet::add(CReadRoute *pRoute)
{
    const quint64 nId = mnNextId++;
    mhRoutes.insert(nId, pRoute);
    return nId;
}

void CReadSet::remove(quint64 nId)
{
    mhRoutes.remove(nId);
}

bool CReadSet::watch(int nFd, quint64 nId)
{
    // Level-triggered: what a read leaves in the kernel is reported again.
    epoll_event oEvent {};
    oEvent.events = EPOLLIN;
    oEvent.data.u64 = nId;
    return ::epoll_ctl(mnEpoll, EPOLL_CTL_ADD, nFd, &oEvent) == 0;
}

void CReadSet::unwatch(int nFd)
{
    epoll_event oEvent {};
    ::epoll_ctl(mnEpoll, EPOLL_CTL_DEL, nFd, &oEvent);
}

void CReadSet::dispatch()
{
    epoll_event aEvents[64];
    int nReady;
    do {
        nReady = ::epoll_wait(mnEpoll, aEvents, 64, 0);
    } while (nReady < 0 && errno == EINTR);
    // A handler may end other connections: each is looked up when its turn
    // comes (more than 64 ready ones come on the next turn).
    for (int i = 0; i < nReady; ++i) {
        if (CReadRoute *pRoute = mhRoutes.value(aEvents[i].data.u64))
            pRoute->ready();
    }
}

} // namespace

bool CSocketRead::route(QTcpSocket *pSocket, const std::function<bool()> &fnReady)
{
    if (!pSocket || pSocket->state() != QAbstractSocket::ConnectedState || pSocket->socketDescriptor() < 0)
        return false;
    const int nFd = int(pSocket->socketDescriptor());
    for (QSocketNotifier *pNotifier : pSocket->findChildren<QSocketNotifier *>()) {
        if (pNotifier->type() == QSocketNotifier::Read && pNotifier->socket() == nFd) {
            new CReadRoute(pNotifier, pSocket, fnReady);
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
