#ifndef TRACKINGPEER_H
#define TRACKINGPEER_H

#include <QList>
#include <QObject>
#include <QString>

#include <QXmppClient.h>
#include <QXmppMessage.h>

// A room member played by a plain QXmpp client in the test process: it logs
// in to the test XMPP server, publishes a status text and records the
// messages it receives.
class TrackingPeer : public QObject
{
    Q_OBJECT
public:
    explicit TrackingPeer(QObject *pParent = nullptr);
    ~TrackingPeer() override;

    // XMPP domain and server of the running services (unit.ini [xmpp]).
    static QString domain();

    // In-band registration of a new account; true when the server took it.
    static bool registerAccount(const QString &strUser, const QString &strPassword);
    // A name nobody else used: prefix + process id + counter + random.
    static QString uniqueName(const QString &strPrefix);

    // Logs in with the status as the first presence; true once the session
    // is up and the roster arrived.
    bool login(const QString &strUser, const QString &strPassword, const QString &strStatus,
               const QString &strResource = QStringLiteral("laptop"));
    void logout();

    // Available presence with a new status, or an unavailable presence that
    // leaves the session connected (a leave the others see).
    void setStatus(const QString &strStatus);
    void leave();

    void send(const QString &strTo, const QString &strSubject, const QString &strBody);

    QString bareJid() const { return mstrUser + QLatin1Char('@') + domain(); }
    QString user() const { return mstrUser; }
    QXmppClient *client() { return &mcClient; }

    // Received messages with this subject and body (body empty: any body).
    int received(const QString &strSubject, const QString &strBody = QString()) const;
    QList<QXmppMessage> mlstReceived;

private:
    QXmppClient mcClient;
    QString mstrUser;
    bool mbRoster = false;
};

#endif
