#ifndef CFTPSERVER_H
#define CFTPSERVER_H

#include "CFtpRoot.h"

#include <QTcpServer>

class CFtpSession;

class CConnectionLimit;

// The listener of the file relay: one CFtpSession per control connection.
// Connections are bounded (CConnectionLimit, [media] relay_max_connections,
// relay_max_connections_per_address, relay_first_record_timeout_s): at
// most so many in all and fewer from one address, so that one host cannot
// take every place, and a session that has not logged in within the
// first-record time is closed. Sessions from the machine itself (the room
// display of the unit's own relay) count only against their own address.
class CFtpServer : public QTcpServer
{
    Q_OBJECT
public:
    enum { DefaultMaxSessions = 256, DefaultMaxSessionsPerAddress = 8, DefaultLoginTimeoutS = 10 };

    // nMaxQueuedBytes: see CFtpSession.
    CFtpServer(const CFtpRoot &oRoot, qint64 nMaxQueuedBytes, QObject *pParent = nullptr);

    int sessionCount() const { return mnSessions; }

protected:
    void incomingConnection(qintptr nDescriptor) override;

private slots:
    void onSessionClosed();

private:
    CFtpRoot mcRoot;
    qint64 mnMaxQueued;
    int mnSessions = 0;
    CConnectionLimit *mpLimit = nullptr;
};

#endif
