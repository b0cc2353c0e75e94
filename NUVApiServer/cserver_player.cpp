#include "cserver.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

// The display link: one connection to the room display program on
// 127.0.0.1:9984, tried every 2000 ms while it is down.

void CServer::SlotConnectToPlayer()
{
    if (vPlayerSocket) {
        vPlayerSocket->disconnect(this);
        vPlayerSocket->abort();
        vPlayerSocket->deleteLater();
        vPlayerSocket = nullptr;
    }
    vPlayerSocket = new QTcpSocket(this);
    if (vnWhoAmI == 0 && ConnectToPlayer(QHostAddress(QHostAddress::LocalHost)))
        qDebug() << "Connected to" << vPlayerSocket->peerAddress().toString();
    if (vPlayerSocket->state() == QAbstractSocket::ConnectedState) {
        connect(vPlayerSocket, &QTcpSocket::readyRead, this, &CServer::SlotReadPlayerData);
        connect(vPlayerSocket, &QTcpSocket::disconnected, this, &CServer::SlotOnPlayerDisconnect);
        if (timer)
            timer->stop();
    }
}

bool CServer::ConnectToPlayer(const QHostAddress &oAddress)
{
    vPlayerSocket->connectToHost(oAddress, PlayerPort);
    return vPlayerSocket->waitForConnected(PlayerConnectWaitMs);
}

void CServer::SlotOnPlayerDisconnect()
{
    if (timer)
        timer->start(PlayerRetryMs);
}

bool CServer::IsPlayerConnected() const
{
    return vPlayerSocket && vPlayerSocket->state() == QAbstractSocket::ConnectedState;
}

void CServer::WriteToPlayer(const QString &strData)
{
    // Nothing is written while the link is down.
    if (IsPlayerConnected())
        vPlayerSocket->write(strData.toLatin1());
}

void CServer::SlotReadPlayerData()
{
    // No command of this build asks the display program anything, so what it
    // sends is read and dropped rather than left to pile up.
    if (vPlayerSocket)
        vPlayerSocket->readAll();
}
