#include "ServerThread.h"

#include <QDebug>
#include <QHostAddress>

ServerThread::ServerThread(quint16 nPort)
{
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
        mcTcpServerConnection = pSocket;
        socketList.append(pSocket);
        // Replies are a few bytes answering a request: no Nagle wait for the
        // acknowledgement of the previous one.
        pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(pSocket, SIGNAL(readyRead()), this, SLOT(SlotReadTcpData()));
        connect(pSocket, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
                SLOT(SlotSocketState(QAbstractSocket::SocketState)));
        // A peer that was gone before we got to it never reports a change.
        if (pSocket->state() == QAbstractSocket::UnconnectedState)
            dropSocket(pSocket);
    }
}

void ServerThread::SlotReadTcpData()
{
    QTcpSocket *pSocket = qobject_cast<QTcpSocket *>(sender());
    if (!pSocket)
        return;
    mcTcpServerConnection = pSocket;
    QByteArray baData = pSocket->readAll();
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    emit ArriveNewData(QString::fromUtf8(baData), pSocket);
}

void ServerThread::SlotSocketState(QAbstractSocket::SocketState state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    dropSocket(qobject_cast<QTcpSocket *>(sender()));
}

void ServerThread::dropSocket(QTcpSocket *pSocket)
{
    if (!pSocket || !socketList.contains(pSocket))
        return;
    socketList.removeAll(pSocket);
    pSocket->disconnect(this);
    pSocket->deleteLater();
}
