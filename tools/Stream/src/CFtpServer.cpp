/*
 * Accepts control connections, has the limit admit each socket and wraps it in a session. The
 * session's signals then drive the bookkeeping: loggedIn marks the socket as in use at the limit,
 * closed lowers the count and frees the session.
 */
#include "CFtpServer.h"
#include "CFtpSession.h"
#include "CConnectionLimit.h"

#include <QTcpSocket>
#include <cstdio>

CFtpServer::CFtpServer(const CFtpRoot &oRoot, qint64 nMaxQueuedBytes, QObject *pParent)
    : QTcpServer(pParent), mcRoot(oRoot), mnMaxQueued(nMaxQueuedBytes)
{
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxSessions;
    oLimits.nPerAddress = DefaultMaxSessionsPerAddress;
    oLimits.nFirstRecordS = DefaultLoginTimeoutS;
    mpLimit = new CConnectionLimit(QStringLiteral("Stream"), QStringLiteral("media/relay_"), oLimits, this);
    mpLimit->watch(this);
}

void CFtpServer::incomingConnection(qintptr nDescriptor)
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    if (!pSocket->setSocketDescriptor(nDescriptor)) {
        delete pSocket;
        return;
    }
    if (!mpLimit->admit(pSocket))
        return;
    // Counted only once admitted, and matched by the single closed() a session emits.
    ++mnSessions;
    CFtpSession *pSession = new CFtpSession(pSocket, mcRoot, mnMaxQueued, this);
    connect(pSession, &CFtpSession::closed, this, &CFtpServer::onSessionClosed);
    connect(pSession, &CFtpSession::loggedIn, this, [this, pSocket]() { mpLimit->inUse(pSocket); });
}

void CFtpServer::onSessionClosed()
{
    --mnSessions;
    // Deferred, because the session is still inside its own emit here.
    sender()->deleteLater();
}
