#ifndef UNITCMDSSUPPORT_H
#define UNITCMDSSUPPORT_H

#include <QList>
#include <QObject>
#include <QUrl>

#include "XmppPeer.h"

class CNUVMaster;

// Logs the engine's XMPP session in as strUser (the display link is not
// used); true once the engine reports the login.
bool loginEngine(CNUVMaster *pMaster, const QString &strUser, const QString &strPassword);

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

#endif
