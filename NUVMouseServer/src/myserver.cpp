/*
 * Listens for pointer clients and turns each accepted socket into an overlay and a connection
 * object that works it. StartServer comes before any connection, since it sets the desktop size
 * handed to each MyThread. In incomingConnection a socket passes the limit before anything is
 * built for it.
 */
#include "myserver.h"

#include "CConnectionLimit.h"
#include "CHeapTrim.h"

#include "label.h"
#include "mythread.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>

MyServer::MyServer(QObject *parent)
    : QTcpServer(parent)
{
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxConnections;
    oLimits.nPerAddress = DefaultMaxConnectionsPerAddress;
    oLimits.nFirstRecordS = DefaultFirstRecordS;
    mpLimit = new CConnectionLimit(QStringLiteral("NUVMouseServer"), QStringLiteral("mouse/"), oLimits, this);
    mpLimit->watch(this);
    mpTrim = new CHeapTrim(this);
}

bool MyServer::StartServer(int nWidth, int nHeight)
{
    if (!listen(QHostAddress::AnyIPv4, snPort)) {
        qDebug() << "Server is not Start to Listen.." << errorString();
        return false;
    }
    qDebug() << "Server is Listening...";
    mnWidth = nWidth;
    mnHeight = nHeight;
    return true;
}

void MyServer::incomingConnection(qintptr socketDescriptor)
{
    auto *pSocket = new QTcpSocket;
    if (!pSocket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        qWarning("NUVMouseServer: cannot take the connection: %s", qPrintable(pSocket->errorString()));
        delete pSocket;
        return;
    }
    if (!mpLimit->admit(pSocket))
        return;
    pmLabelObj = new Label;
    auto *pConnection = new MyThread(pmLabelObj, mnWidth, mnHeight, pSocket, this);
    pConnection->setLimit(mpLimit);
    // slotdisconnected queues the overlay's and the socket's deletion ahead of the connection's
    // own, so both are gone when destroyed is emitted and their memory can be given back.
    connect(pConnection, &QObject::destroyed, mpTrim, &CHeapTrim::released);
}
