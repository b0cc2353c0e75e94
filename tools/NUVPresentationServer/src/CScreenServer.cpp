#include "CScreenServer.h"

#include "CScreenSender.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>
#include <unistd.h>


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

void CScreenServer::readAdmissions(int nFd)
{
    mnAdmissionFd = nFd;
    mpAdmissions = new QSocketNotifier(nFd, QSocketNotifier::Read, this);
    connect(mpAdmissions, &QSocketNotifier::activated, this, &CScreenServer::onAdmissions);
}

void CScreenServer::onAdmissions()
{
    char acBuffer[4096];
    const ssize_t nRead = ::read(mnAdmissionFd, acBuffer, sizeof acBuffer);
    if (nRead <= 0) {
        // The client closed its end: nobody is admitted any more.
        mpAdmissions->setEnabled(false);
        msetAdmitted.clear();
        return;
    }
    mbaPending.append(acBuffer, int(nRead));
    int nEnd = 0;
    while ((nEnd = mbaPending.indexOf('\n')) >= 0) {
        admission(mbaPending.left(nEnd).trimmed());
        mbaPending.remove(0, nEnd + 1);
    }
    if (mbaPending.size() > 1024)
        mbaPending.clear();
}

void CScreenServer::admission(const QByteArray &baLine)
{
    const int nBlank = baLine.indexOf(' ');
    const QByteArray baWord = baLine.left(nBlank);
    const QHostAddress oAddress(QString::fromLatin1(baLine.mid(nBlank + 1)));
    if (nBlank < 0 || oAddress.isNull() || (baWord != "allow" && baWord != "deny")) {
        std::fprintf(stderr, "NUVPresentationServer: admission line ignored: %s\n", baLine.left(80).constData());
        std::fflush(stderr);
        return;
    }
    const QString strAddress = CScreenSender::addressText(oAddress);
    if (baWord == "allow") {
        msetAdmitted.insert(strAddress);
        return;
    }
    msetAdmitted.remove(strAddress);
    // That participant stopped viewing: its streams end.
    for (const QPointer<CScreenSender> &pSender : qAsConst(mlstSenders))
        if (pSender && pSender->peer() == strAddress)
            pSender->close();
}

void CScreenServer::onViewer()
{
    while (QTcpSocket *pSocket = mcListener.nextPendingConnection()) {
        const QString strPeer = CScreenSender::addressText(pSocket->peerAddress());
        if (!msetAdmitted.contains(strPeer)) {
            std::fprintf(stderr, "NUVPresentationServer: %s is not an admitted viewer, refused\n", qPrintable(strPeer));
            std::fflush(stderr);
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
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
        mlstSenders.removeAll(nullptr);
        mlstSenders << pSender;
        connect(pSender, &CScreenSender::finished, this, [this, pSender]() {
            --mnViewers;
            pSender->deleteLater();
        });
        pSender->start();
    }
}
