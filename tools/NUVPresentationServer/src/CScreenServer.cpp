/*
 * Accepts viewers on a TCP port and gives each one a CScreenSender of its own. A new socket must
 * pass two checks in turn, the admitted addresses and then the connection limit, before a sender
 * takes it over. When an address is withdrawn, the senders streaming to it are closed. The
 * admissions object is not owned and must outlive the server.
 */
#include "CScreenServer.h"

#include "CConnectionLimit.h"
#include "CScreenSender.h"
#include "CViewerAdmissions.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>

CScreenServer::CScreenServer(const QString &strUser, const QString &strDisplay, CViewerAdmissions *pAdmissions,
                             QObject *pParent)
    : QObject(pParent), mpAdmissions(pAdmissions), mstrUser(strUser), mstrDisplay(strDisplay)
{
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxViewers;
    oLimits.nPerAddress = DefaultMaxViewersPerAddress;
    oLimits.nFirstRecordS = 0;
    mpLimit = new CConnectionLimit(QStringLiteral("NUVPresentationServer"), QStringLiteral("presentation/viewers_"),
                                   oLimits, this);
    mpLimit->watch(&mcListener);
    connect(&mcListener, &QTcpServer::newConnection, this, &CScreenServer::onViewer);
    connect(mpAdmissions, &CViewerAdmissions::denied, this, &CScreenServer::onDenied);
}

bool CScreenServer::listen(quint16 nPort, QString &strError)
{
    if (mcListener.listen(QHostAddress::Any, nPort))
        return true;
    strError = QStringLiteral("cannot listen for viewers on port %1: %2").arg(nPort).arg(mcListener.errorString());
    return false;
}

// close() emits finished() at once, but the deletion it leads to is deferred, so the list and its
// senders stay intact during the loop.
void CScreenServer::onDenied(const QString &strAddress)
{
    // That participant stopped viewing: its streams end.
    for (const QPointer<CScreenSender> &pSender : qAsConst(mlstSenders))
        if (pSender && pSender->peer() == strAddress)
            pSender->close();
}

void CScreenServer::onViewer()
{
    // One newConnection() may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *pSocket = mcListener.nextPendingConnection()) {
        const QString strPeer = CViewerAdmissions::addressText(pSocket->peerAddress());
        if (!mpAdmissions->admitted(strPeer)) {
            std::fprintf(stderr, "NUVPresentationServer: %s is not an admitted viewer, refused\n", qPrintable(strPeer));
            std::fflush(stderr);
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        if (!mpLimit->admit(pSocket))
            continue;
        mpLimit->inUse(pSocket);
        CScreenSender *pSender = new CScreenSender(pSocket, mstrUser, mstrDisplay, this);
        // Entries turn null once their sender is deleted; they are cleared out here, when the next
        // viewer arrives.
        mlstSenders.removeAll(nullptr);
        mlstSenders << pSender;
        // The signal is emitted from inside the sender's own stop(), so it must not be deleted on
        // the spot.
        connect(pSender, &CScreenSender::finished, this, [pSender]() { pSender->deleteLater(); });
        pSender->start();
    }
}
