#ifndef CFTPSERVER_H
#define CFTPSERVER_H

#include "CFtpRoot.h"

#include <QTcpServer>

class CFtpSession;

// The listener of the file relay: one CFtpSession per control connection,
// at most MaxSessions at once.
class CFtpServer : public QTcpServer
{
    Q_OBJECT
public:
    enum { MaxSessions = 32 };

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
};

#endif
