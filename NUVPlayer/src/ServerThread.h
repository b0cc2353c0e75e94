#ifndef SERVERTHREAD_H
#define SERVERTHREAD_H

#include "CUnitKey.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// TCP server of the display command protocol (port 9984, every interface).
//
// Framing: one read is one command text. The bytes of a read are cut at the
// first NUL and decoded as UTF-8; there is no terminator, length or
// delimiter. Two commands written back to back may therefore arrive as one
// text, and one command may arrive as two texts; the dispatcher copes with
// both (it never remembers a text, so nothing is run twice).
//
// The listener and the sockets belong to the main thread, so every slot here
// and the dispatcher behind ArriveNewData run there, one read at a time. The
// thread's run() only connects the listener's signal and ends.
//
// A connection's first bytes may be the unit key record (CUnitKey): the
// unit's own programs open with it, and only they get what the display
// keeps for the unit. A connection that opens with an HTTP request line, or
// with a wrong key, is closed.
//
// Connections are bounded (CConnectionLimit, the [player] keys of unit.ini):
// so many from one address and in all, and a peer elsewhere that sends no
// command within the first-record time is closed; one that has sent a
// command stays open until its peer closes it. A peer that does not read
// its replies is not read either once MaxQueuedBytes of them wait, and is
// closed when the display's own messages to it pile up past
// MaxQueuedBytes * QueuedCloseFactor. When it goes
// unconnected it leaves socketList and is deleted (later, from the event
// loop), so a pointer to it held elsewhere must be a QPointer.
class CConnectionLimit;

class ServerThread : public QThread
{
    Q_OBJECT
public:
    static const quint16 snPort = 9984;

    explicit ServerThread(quint16 nPort = snPort);
    ~ServerThread() override;

    bool isListening() const { return mcTcpServer.isListening(); }

    enum {
        DefaultMaxConnections = 256,
        DefaultMaxConnectionsPerAddress = 64,
        DefaultFirstRecordS = 10,
        MaxQueuedBytes = 256 * 1024,
        QueuedCloseFactor = 4
    };

    // After a write that is not an answer: closes (from the event loop) a
    // connection whose unread messages passed the limit.
    void closeIfBacklogged(QTcpSocket *pSocket);

    // The open connections in the order they were accepted.
    QList<QTcpSocket *> socketList;

signals:
    void ArriveNewData(QString text, QTcpSocket *socket);

protected:
    void run() override;

public slots:
    void SlotTcpServer_DataArrival();

private:
    // What one read takes at most: in practice everything that is waiting.
    static const int snMaxReadBytes = 16 * 1024 * 1024;

    // Reads what the connection holds as one command text; false when the
    // read found the end of its stream (the socket then closes itself).
    bool readCommand(QTcpSocket *pSocket);

    // Leaves the list and is deleted once control is back in the event loop.
    void dropSocket(QTcpSocket *pSocket);

    void resumeIfDrained(QTcpSocket *pSocket);

    QTcpServer mcTcpServer;
    CConnectionLimit *mpLimit = nullptr;
    // The first bytes of each connection: the unit key of the unit's own
    // programs, or an HTTP request, which is closed.
    QHash<QTcpSocket *, CUnitKey::Gate> mhashGates;
    QList<QTcpSocket *> mlstPaused; // replies unread: not read until they are
    QPointer<QTcpSocket> mcTcpServerConnection;
    QByteArray mbaRead;
};

#endif
