#ifndef MYSERVER_H
#define MYSERVER_H

#include <QPointer>
#include <QTcpServer>

#include "label.h"

// The pointer server's listener: TCP 9989 on every IPv4 address. Every
// accepted connection gets its own overlay (Label) and its own MyThread,
// which reads, parses and injects that user's records.
class MyServer : public QTcpServer
{
    Q_OBJECT
public:
    static const quint16 snPort = 9989;

    explicit MyServer(QObject *parent = nullptr);

    // Listens once (no retry); the desktop size is kept for the handshake
    // replies only when listening succeeded.
    bool StartServer(int nWidth, int nHeight);

    int mnWidth = 0;
    int mnHeight = 0;
    QPointer<Label> pmLabelObj;   // the overlay of the latest connection, while it lives

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};

#endif
