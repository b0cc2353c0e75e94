#ifndef WEBPROCESS_H
#define WEBPROCESS_H

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;
class QTcpSocket;

// The central server's client of the recorder web service: one HTTP GET of
// "/emsstatus.php?" and the record text per "Record" command, answered to the
// requesting connection with one line that says whether the request went
// through:
//
//   "Record|" ["start|" | "stop|"] <record text from its first "~", "," -> "#"> "|" ("1" | "0")
//
// with no line end. Each request keeps its own requester and record text,
// so a slow earlier request is answered to its own requester, once.
class CWebprocess : public QObject
{
    Q_OBJECT
public:
    // A recorder that never answers gets "|0" after this long.
    enum { TransferTimeoutMs = 30000 };

    explicit CWebprocess(QObject *parent = nullptr);

    void SetSocket(QTcpSocket *pSocket);
    QTcpSocket *GetSocket() const;
    // Issues the request for the record text to http://<strHost>[:port]/.
    // An empty host answers "|0" at once.
    void GetRply(const QString &strRecord, const QString &strHost, int nPort);
    QByteArray GetData() const;

    // The answer for a record text without its last field ("1" or "0").
    static QString SocketText(const QString &strRecord);
    // The path and query the request names.
    static QString RequestTarget(const QString &strRecord);

    QNetworkAccessManager vpAccesMangr;
    QPointer<QNetworkReply> vpNtwrkRply;
    QByteArray baData;
    QPointer<QTcpSocket> clientSocket;
    QString strRecordValue;
    QString strFeedback;

private:
    void Answer(QTcpSocket *pRequester, const QString &strRecord, bool bFinished);
};

#endif
