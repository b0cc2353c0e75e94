#ifndef CPAIRFILESERVER_H
#define CPAIRFILESERVER_H

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A read-only HTTP/1.0 server of one folder: "GET /<name>" answers the
// regular file of that name right inside the folder (200 with its length),
// anything else 404; a method other than GET gets 405, a request
// that is not HTTP 400. Hidden names, names with "/" and links that lead out
// of the folder are not served. One request per connection.
class CPairFileServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit CPairFileServer(const QString &strFolder, QObject *pParent = nullptr);

    // The file a request path names, or empty when there is none to serve.
    QString FileFor(const QByteArray &baPath) const;

protected:
    void incomingConnection(qintptr nSocket) override;

private:
    QString mstrFolder;   // canonical
};

#endif
