#include "ServerThread.h"

#include "CConnectionLimit.h"
#include "CSocketRead.h"
#include "CUnitKey.h"
#include "Global/PlayerCodes.h"

#include <QDebug>
#include <QHostAddress>
#include <QTimer>

namespace {

// A read that names one of the program's words: its peer is a client, not
// one that only keeps the connection open with whatever it sends.
bool namesCommand(const QByteArray &baRead)
{
    using namespace PlayerCommandWord;
    for (const char *pcWord : {ScreenLock, PlayRecord, RegisterRecord, HideAll, ShowAll, StartMouse, StopMouse,
                               SetVolume, GetVolume, GetPlayState, ShowRoomCode})
        if (baRead.contains(pcWord))
            return true;
    return false;
}

} // namespace

ServerThread::ServerThread(quint16 nPort)
{
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxConnections;
    oLimits.nPerAddress = DefaultMaxConnectionsPerAddress;
    oLimits.nFirstRecordS = DefaultFirstRecordS;
    mpLimit = new CConnectionLimit(QStringLiteral("NUVPlayer"), QStringLiteral("player/"), oLimits, this);
    mpLimit->watch(&mcTcpServer);
    if (!mcTcpServer.listen(QHostAddress(QStringLiteral("0.0.0.0")), nPort))
        qWarning("NUVPlayer: cannot listen on port %u: %s", unsigned(nPort),
                 qPrintable(mcTcpServer.errorString()));
}

ServerThread::~ServerThread()
{
    wait();
}

void ServerThread::run()
{
    connect(&mcTcpServer, SIGNAL(newConnection()), this, SLOT(SlotTcpServer_DataArrival()));
}

void ServerThread::SlotTcpServer_DataArrival()
{
    // Take every pending connection: one notification may stand for several.
    while (mcTcpServer.hasPendingConnections()) {
        QTcpSocket *pSocket = mcTcpServer.nextPendingConnection();
        if (!pSocket)
            break;
        if (!mpLimit->admit(pSocket))
            continue;
        mcTcpServerConnection = pSocket;
        // Bounded, so that a peer that is not read while its replies wait
        // keeps its commands in its own socket.
        pSocket->setReadBufferSize(CSocketRead::ChunkBytes);
        connect(pSocket, &QTcpSocket::bytesWritten, this, [this, pSocket]() { resumeIfDrained(pSocket); });
        socketList.append(pSocket);
        mhashGates.insert(pSocket, CUnitKey::Gate());
        // Replies are a few bytes answering a request: no Nagle wait for the
        // acknowledgement of the previous one.
        pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The socket is bound in each connection: sender() searches every
        // connection made to this object, one per socket and signal.
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { readCommand(pSocket); });
        connect(pSocket, &QAbstractSocket::stateChanged, this, [this, pSocket](QAbstractSocket::SocketState eState) {
            if (eState == QAbstractSocket::UnconnectedState)
                dropSocket(pSocket);
        });
        // One read per readiness (CSocketRead); at the end of the stream
        // the socket reads and closes itself.
        CSocketRead::route(pSocket, [this, pSocket]() { return readCommand(pSocket); });
        // A peer that was gone before we got to it never reports a change.
        if (pSocket->state() == QAbstractSocket::UnconnectedState)
            dropSocket(pSocket);
    }
}

bool ServerThread::readCommand(QTcpSocket *pSocket)
{
    // Its replies wait to be read: its commands wait too (the socket reads
    // into its bounded buffer, then stops).
    if (mlstPaused.contains(pSocket))
        return false;
    if (pSocket->bytesToWrite() > MaxQueuedBytes) {
        mlstPaused.append(pSocket);
        qWarning("NUVPlayer: %lld bytes of replies unread on a connection; its commands wait",
                 pSocket->bytesToWrite());
        return false;
    }
    mcTcpServerConnection = pSocket;
    // One buffer for every read (all run on the main thread); it keeps its
    // capacity between reads.
    if (mbaRead.capacity() < CSocketRead::ChunkBytes)
        mbaRead.reserve(CSocketRead::ChunkBytes);
    mbaRead.resize(0);
    const bool bOpen = CSocketRead::readNow(pSocket, mbaRead, snMaxReadBytes);
    if (mbaRead.isEmpty())
        return bOpen;
    auto itGate = mhashGates.find(pSocket);
    if (itGate != mhashGates.end() && itGate->verdict() != CUnitKey::Gate::OwnProgram
        && itGate->verdict() != CUnitKey::Gate::Peer) {
        const bool bFirst = !itGate->decided();
        switch (itGate->take(pSocket, mbaRead)) {
        case CUnitKey::Gate::Undecided:
            return bOpen;
        case CUnitKey::Gate::HttpRequest:
        case CUnitKey::Gate::WrongKey:
            if (!bFirst)
                return bOpen;
            qWarning("NUVPlayer: closed a connection from %s: %s", qPrintable(pSocket->peerAddress().toString()),
                     itGate->verdict() == CUnitKey::Gate::HttpRequest ? "an HTTP request" : "a wrong unit key");
            QMetaObject::invokeMethod(pSocket, &QAbstractSocket::abort, Qt::QueuedConnection);
            return bOpen;
        case CUnitKey::Gate::OwnProgram:
        case CUnitKey::Gate::Peer:
            break;
        }
        // The key record alone carries no command.
        if (mbaRead.isEmpty())
            return bOpen;
    }
    const int nNul = mbaRead.indexOf('\0');
    if (namesCommand(mbaRead))
        mpLimit->inUse(pSocket);
    emit ArriveNewData(QString::fromUtf8(mbaRead.constData(), nNul >= 0 ? nNul : mbaRead.size()), pSocket);
    return bOpen;
}

void ServerThread::dropSocket(QTcpSocket *pSocket)
{
    if (!pSocket || !socketList.contains(pSocket))
        return;
    socketList.removeAll(pSocket);
    mhashGates.remove(pSocket);
    mlstPaused.removeAll(pSocket);
    pSocket->disconnect(this);
    pSocket->deleteLater();
}

void ServerThread::resumeIfDrained(QTcpSocket *pSocket)
{
    if (!mlstPaused.contains(pSocket) || pSocket->bytesToWrite() > MaxQueuedBytes / 2)
        return;
    mlstPaused.removeAll(pSocket);
    // From the next turn: the socket is inside its write. What it read
    // meanwhile waits in its buffer.
    QPointer<QTcpSocket> pResumed(pSocket);
    QTimer::singleShot(0, this, [this, pResumed]() {
        if (pResumed && socketList.contains(pResumed.data()))
            readCommand(pResumed.data());
    });
}

void ServerThread::closeIfBacklogged(QTcpSocket *pSocket)
{
    if (!pSocket || !socketList.contains(pSocket) || pSocket->bytesToWrite() <= MaxQueuedBytes * QueuedCloseFactor)
        return;
    qWarning("NUVPlayer: closed a connection with %lld bytes of messages unread", pSocket->bytesToWrite());
    QMetaObject::invokeMethod(pSocket, &QAbstractSocket::abort, Qt::QueuedConnection);
}
