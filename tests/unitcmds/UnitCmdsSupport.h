#ifndef UNITCMDSSUPPORT_H
#define UNITCMDSSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include "XmppPeer.h"

class CNUVMaster;
class QTcpSocket;

// Logs the engine's XMPP session in as strUser (the display link is not
// used); true once the engine reports the login.
bool loginEngine(CNUVMaster *pMaster, const QString &strUser, const QString &strPassword);

// Stands in for the display program on 127.0.0.1:9984 and keeps what arrives.
class DisplayStandIn : public QTcpServer
{
    Q_OBJECT
public:
    bool start();
    QByteArray mbaReceived;

private:
    QList<QPointer<QTcpSocket>> mlstSockets;
};

// Records what the engine hands to the desktop's default applications.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    QList<QUrl> mlstOpened;
public slots:
    void open(const QUrl &oUrl) { mlstOpened << oUrl; }
};

QStringList openAlertTexts();

#endif
