#ifndef SERVERTHREAD_H
#define SERVERTHREAD_H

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
// A connection stays open until its peer closes it. When it goes
// unconnected it leaves socketList and is deleted (later, from the event
// loop), so a pointer to it held elsewhere must be a QPointer.
class ServerThread : public QThread
{
    Q_OBJECT
public:
    static const quint16 snPort = 9984;

    explicit ServerThread(quint16 nPort = snPort);
    ~ServerThread() override;

    bool isListening() const { return mcTcpServer.isListening(); }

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

    QTcpServer mcTcpServer;
    QPointer<QTcpSocket> mcTcpServerConnection;
    QByteArray mbaRead;
};

#endif
