/*
 * Forwards a record command to the recorder web service over HTTP and reports the outcome on the
 * requester's socket. SetSocket must name the requester before GetRply, which takes its own copy
 * of that pointer; the reply's finished signal then leads to Answer. The body is kept in baData,
 * but only the reply's error state decides between "1" and "0".
 */
#include "webprocess.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrl>

CWebprocess::CWebprocess(QObject *parent)
    : QObject(parent)
    , vpAccesMangr(this)
{
}

void CWebprocess::SetSocket(QTcpSocket *pSocket)
{
    clientSocket = pSocket;
}

QTcpSocket *CWebprocess::GetSocket() const
{
    return clientSocket.data();
}

QByteArray CWebprocess::GetData() const
{
    return baData;
}

QString CWebprocess::RequestTarget(const QString &strRecord)
{
    if (strRecord.contains(QLatin1String("status")))
        return QStringLiteral("/emsstatus.php?checkRunningStatus~") + strRecord;
    return QStringLiteral("/emsstatus.php?") + strRecord;
}

// For "start~1,2" the result is "Record|start|~1#2|", to which Answer adds the last digit. Without
// a "~" the whole record text is used.
QString CWebprocess::SocketText(const QString &strRecord)
{
    QString strText = QStringLiteral("Record|");
    if (strRecord.startsWith(QLatin1String("start")))
        strText += QStringLiteral("start|");
    else if (strRecord.startsWith(QLatin1String("stop")))
        strText += QStringLiteral("stop|");
    const int nTilde = strRecord.indexOf(QLatin1Char('~'));
    QString strTargets = nTilde >= 0 ? strRecord.mid(nTilde) : strRecord;
    strTargets.replace(QLatin1Char(','), QLatin1Char('#'));
    return strText + strTargets + QLatin1Char('|');
}

void CWebprocess::GetRply(const QString &strRecord, const QString &strHost, int nPort)
{
    strRecordValue = strRecord;
    // SetSocket may name another connection before the reply arrives, so this request holds its
    // own pointer, which turns null if the socket is deleted.
    QPointer<QTcpSocket> pRequester = clientSocket;
    if (strHost.isEmpty()) {
        Answer(pRequester, strRecord, false);
        return;
    }
    // An IPv6 address needs brackets, as in "[::1]:8080", or its colons would be read as the start
    // of a port.
    QString strAuthority = strHost.contains(QLatin1Char(':')) ? QLatin1Char('[') + strHost + QLatin1Char(']') : strHost;
    if (nPort != 80)
        strAuthority += QLatin1Char(':') + QString::number(nPort);
    const QUrl oUrl(QStringLiteral("http://") + strAuthority + RequestTarget(strRecord), QUrl::TolerantMode);
    QNetworkRequest oRequest(oUrl);
    // On expiry Qt aborts the request, which still emits finished, now with an error, so the
    // requester gets "0".
    oRequest.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply *pReply = vpAccesMangr.get(oRequest);
    vpNtwrkRply = pReply;
    connect(pReply, &QNetworkReply::readyRead, this, [this, pReply]() { baData = pReply->readAll(); });
    // An error is followed by finished as well; the one answer is given on
    // finished, from the reply's own outcome.
    connect(pReply, &QNetworkReply::finished, this, [this, pReply, pRequester, strRecord]() {
        baData += pReply->readAll();
        Answer(pRequester.data(), strRecord, pReply->error() == QNetworkReply::NoError);
        // The reply is still emitting its signal here, so it is deleted later from the event loop.
        pReply->deleteLater();
    });
}

void CWebprocess::Answer(QTcpSocket *pRequester, const QString &strRecord, bool bFinished)
{
    strFeedback = SocketText(strRecord) + (bFinished ? QLatin1Char('1') : QLatin1Char('0'));
    // A requester that has gone gets nothing.
    if (pRequester && pRequester->state() == QAbstractSocket::ConnectedState)
        pRequester->write(strFeedback.toLocal8Bit());
}
