#include "CScreenServer.h"

#include "CScreenSender.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>

CScreenServer::CScreenServer(const QString &strUser, const QString &strDisplay, QObject *pParent)
    : QObject(pParent), mstrUser(strUser), mstrDisplay(strDisplay)
{
    connect(&mcListener, &QTcpServer::newConnection, this, &CScreenServer::onViewer);
}

bool CScreenServer::listen(quint16 nPort, QString &strError)
{
    if (mcListener.listen(QHostAddress::Any, nPort))
        return true;
    strError = QStringLiteral("cannot listen for viewers on port %1: %2").arg(nPort).arg(mcListener.errorString());
    return false;
}

void CScreenServer::onViewer()
{
    while (QTcpSocket *pSocket = mcListener.nextPendingConnection()) {
        const QString strPeer = pSocket->peerAddress().toString();
        if (mnViewers >= MaxViewers) {
            std::fprintf(stderr, "NUVPresentationServer: %d viewers already, %s refused\n", mnViewers,
                         qPrintable(strPeer));
            std::fflush(stderr);
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        ++mnViewers;
        CScreenSender *pSender = new CScreenSender(pSocket, mstrUser, mstrDisplay, this);
        connect(pSender, &CScreenSender::finished, this, [this, pSender]() {
            --mnViewers;
            pSender->deleteLater();
        });
        pSender->start();
    }
}
