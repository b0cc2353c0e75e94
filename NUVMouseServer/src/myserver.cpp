#include "myserver.h"

#include "label.h"
#include "mythread.h"

#include <QDebug>
#include <QHostAddress>

MyServer::MyServer(QObject *parent)
    : QTcpServer(parent)
{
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
    pmLabelObj = new Label;
    new MyThread(pmLabelObj, mnWidth, mnHeight, socketDescriptor, this);
}
