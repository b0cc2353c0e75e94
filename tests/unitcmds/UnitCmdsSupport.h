#ifndef UNITCMDSSUPPORT_H
#define UNITCMDSSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class CNUVMaster;
class QTcpSocket;
class QXmppClient;
class QXmppMessage;

// One XMPP account of the test on the services' ejabberd, logged in with its
// own client; it keeps every message it receives.
class Peer : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        QString strFrom;
        QString strSubject;
        QString strBody;
    };

    ~Peer() override;
    // A new account with a unique name, registered in-band; null on failure.
    static Peer *registerNew(const QString &strPrefix, const QString &strPassword = QStringLiteral("peerpw"));
    // One of the unit's fixed accounts (tessaloadmin, tessalomaster ...).
    static Peer *fixed(const QString &strUser, const QString &strPassword);

    QString user() const { return mstrUser; }
    QString bareJid() const { return mstrUser + QStringLiteral("@127.0.0.1"); }
    QXmppClient *client() const { return mpClient; }

    void setStatus(const QString &strStatus);
    void sendCommand(const QString &strTo, const QString &strWord);
    void sendSubject(const QString &strTo, const QString &strSubject, const QString &strBody);
    // Full JID of an account's available resource as this peer sees it.
    QString fullJidOf(const QString &strBareJid) const;

    QList<Received> mlstReceived;
    int count(const QString &strSubject, const QString &strBody = QString()) const;
    QList<Received> withSubject(const QString &strSubject) const;

private:
    Peer() = default;
    bool login(const QString &strUser, const QString &strPassword);
    void onMessage(const QXmppMessage &oMessage);

    QXmppClient *mpClient = nullptr;
    QString mstrUser;
};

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

// Presses the given button of the next modal message box within nTimeoutMs.
void answerNextBox(QMessageBox::StandardButton eButton, int nTimeoutMs = 8000);

QString uniqueName(const QString &strPrefix);
QStringList openAlertTexts();

#endif
