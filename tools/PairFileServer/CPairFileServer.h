#ifndef CPAIRFILESERVER_H
#define CPAIRFILESERVER_H

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A read-only HTTP/1.0 server of one folder: "GET /<name>" answers the
// regular file of that name right inside the folder (200 with its length),
// anything else 404; a method other than GET gets 405, a request
// that is not HTTP 400. Only names that carry a share's value are served
// (CPairShareName.h: the unit's client stores each pair share so, and only
// the paired units and their participants learn the name from its
// announcement). Hidden names, names with "/", owner-only files (not
// readable by others) and links that lead out of the folder are not served.
// One request per connection.
//
// Connections are bounded (CConnectionLimit, [pairing] file_server_*
// keys): so many from one address and in all, and a peer elsewhere whose
// request head is not in within the first-record time is closed.
class CConnectionLimit;

class CPairFileServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit CPairFileServer(const QString &strFolder, QObject *pParent = nullptr);

    enum { DefaultMaxConnections = 128, DefaultMaxConnectionsPerAddress = 8, DefaultFirstRecordS = 10 };
    CConnectionLimit *limit() const { return mpLimit; }

    // The file a request path names, or empty when there is none to serve.
    QString FileFor(const QByteArray &baPath) const;

protected:
    void incomingConnection(qintptr nSocket) override;

private:
    QString mstrFolder;   // canonical
    CConnectionLimit *mpLimit = nullptr;
};

#endif
