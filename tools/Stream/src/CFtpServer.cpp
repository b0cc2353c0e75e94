#include "CFtpServer.h"
#include "CFtpSession.h"

#include <QTcpSocket>
#include <cstdio>

CFtpServer::CFtpServer(const CFtpRoot &oRoot, qint64 nMaxQueuedBytes, QObject *pParent)
    : QTcpServer(pParent), mcRoot(oRoot), mnMaxQueued(nMaxQueuedBytes)
{
}

void CFtpServer::incomingConnection(qintptr nDescriptor)
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    if (!pSocket->setSocketDescriptor(nDescriptor)) {
        delete pSocket;
        return;
    }
    if (mnSessions >= MaxSessions) {
        pSocket->write("421 Too many connections, try again later.\r\n");
        pSocket->disconnectFromHost();
        connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
        return;
    }
    ++mnSessions;
    CFtpSession *pSession = new CFtpSession(pSocket, mcRoot, mnMaxQueued, this);
    connect(pSession, &CFtpSession::closed, this, &CFtpServer::onSessionClosed);
}

void CFtpServer::onSessionClosed()
{
    --mnSessions;
    sender()->deleteLater();
}
