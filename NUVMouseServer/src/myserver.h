#ifndef MYSERVER_H
#define MYSERVER_H

#include <QPointer>
#include <QTcpServer>

#include "label.h"

class CConnectionLimit;
class CHeapTrim;

// The pointer server's listener: TCP 9989 on every IPv4 address. Every
// accepted connection gets its own overlay (Label) and its own MyThread,
// which reads, parses and injects that user's records. Connections are
// bounded first (CConnectionLimit, the [mouse] keys of unit.ini), before an
// overlay is made for them: so many from one address and in all, and a peer
// elsewhere that sends no whole record within the first-record time is
// closed. What a closed connection held (its overlay's window and backing
// store above all) goes back to the system a moment after the last close.
class MyServer : public QTcpServer
{
    Q_OBJECT
public:
    static const quint16 snPort = 9989;
    enum { DefaultMaxConnections = 128, DefaultMaxConnectionsPerAddress = 16, DefaultFirstRecordS = 10 };

    explicit MyServer(QObject *parent = nullptr);

    // Listens once (no retry); the desktop size is kept for the handshake
    // replies only when listening succeeded.
    bool StartServer(int nWidth, int nHeight);

    int mnWidth = 0;
    int mnHeight = 0;
    QPointer<Label> pmLabelObj;   // the overlay of the latest connection, while it lives

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    CConnectionLimit *mpLimit = nullptr;
    CHeapTrim *mpTrim = nullptr;
};

#endif
