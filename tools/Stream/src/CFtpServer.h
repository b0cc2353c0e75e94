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

    CFtpServer(const CFtpRoot &oRoot, QObject *pParent = nullptr);

    int sessionCount() const { return mnSessions; }

protected:
    void incomingConnection(qintptr nDescriptor) override;

private slots:
    void onSessionClosed();

private:
    CFtpRoot mcRoot;
    int mnSessions = 0;
};

#endif
