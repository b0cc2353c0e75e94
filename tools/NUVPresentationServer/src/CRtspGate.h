#ifndef CRTSPGATE_H
#define CRTSPGATE_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>

class CConnectionLimit;
class CRtspScreenServer;
class CViewerAdmissions;
class QSocketNotifier;
class QTcpSocket;

// The RTSP port (5544) of a presentation: it serves the presenter's screen
// only to the viewers the presentation is for, the unit it is sent to (the
// host of the server's argument), the machine itself and the viewers the
// room unit's client admits on the standard input (CViewerAdmissions); any
// other peer is closed at once. Connections are bounded (CConnectionLimit,
// [presentation] rtsp_max_connections, rtsp_max_connections_per_address,
// rtsp_first_record_timeout_s: a peer elsewhere that sends no whole request
// within that time is closed). A viewer that stops being admitted loses its
// connections.
//
// Each connection is relayed to the GStreamer server (CRtspScreenServer)
// over a loopback connection of its own, one whole message a write,
// however the viewer's bytes were split: requests (head up to an empty line,
// then Content-Length bytes of body) and interleaved frames ("$", channel,
// 16-bit length, data). The first message must be an RTSP request; a head
// over MaxHeadBytes, a body over MaxBodyBytes or anything else ends the
// connection. What the server sends goes back as it comes, and is read from
// the server only while the viewer takes it.
class CRtspGate : public QTcpServer
{
    Q_OBJECT
public:
    enum {
        DefaultMaxConnections = 64,
        DefaultMaxConnectionsPerAddress = 4,
        DefaultFirstRecordS = 10,
        MaxHeadBytes = 4096,
        MaxBodyBytes = 64 * 1024,
        MaxBacklogBytes = 4 * 1024 * 1024
    };

    CRtspGate(CRtspScreenServer *pServer, CViewerAdmissions *pAdmissions, QObject *pParent = nullptr);

    // The viewer the presentation is sent to (an address or a host name).
    void allowHost(const QString &strHost);
    bool allowed(const QTcpSocket *pSocket) const;

    CRtspScreenServer *screenServer() const { return mpServer; }
    CConnectionLimit *limit() const { return mpLimit; }

protected:
    void incomingConnection(qintptr nSocket) override;

private slots:
    void onDenied(const QString &strAddress);

private:
    CRtspScreenServer *mpServer;
    CViewerAdmissions *mpAdmissions;
    CConnectionLimit *mpLimit;
    QSet<QString> msetHosts;   // addresses of the unit the presentation is sent to
};

// One viewer's connection through the gate. The viewer's side is a Qt
// socket; the server's side a descriptor of our own, so that each message
// goes out in one write whenever the connection has room for it (a Qt
// socket writes its buffer in blocks of its own).
class CRtspRelay : public QObject
{
    Q_OBJECT
public:
    CRtspRelay(QTcpSocket *pViewer, CRtspGate *pGate);
    ~CRtspRelay() override;

    QString peer() const { return mstrPeer; }
    void close();

private:
    void onViewerData();
    void onServerReadable();
    void sendToServer();
    // The next whole message of mbaIn, or an empty array while it is not
    // all here; *pbBad when the bytes are no message we relay.
    QByteArray takeMessage(bool *pbBad);
    bool startServer();

    QTcpSocket *mpViewer;
    CRtspGate *mpGate;
    QString mstrPeer;
    QByteArray mbaIn;          // from the viewer, not yet a whole message
    QByteArray mbaOut;         // whole messages the server has not taken yet
    int mnServerFd = -1;
    QSocketNotifier *mpServerRead = nullptr;
    QSocketNotifier *mpServerWrite = nullptr;
    bool mbClosed = false;
};

#endif
