#ifndef PRESENTPEER_H
#define PRESENTPEER_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QXmppClient;
class QXmppMessage;

// An XMPP account of the test's own on the services' ejabberd (domain
// "127.0.0.1"): registered in-band under a unique name, or one of the unit's
// fixed accounts; it logs in, publishes a status text and keeps every message
// it receives with the time it arrived.
class PresentPeer : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        QString strSubject;
        QString strBody;
        QString strFrom;      // bare JID
        qint64 nAtMs;         // since the peer was made
    };

    explicit PresentPeer(QObject *pParent = nullptr);
    ~PresentPeer() override;

    // In-band registration of strUser (fresh connection, closed afterwards).
    static bool registerInBand(const QString &strUser, const QString &strPassword);
    // Logs in with that status text (e.g. "NotPresenting|9"); true once the
    // roster has arrived.
    bool login(const QString &strUser, const QString &strPassword, const QString &strStatus,
               const QString &strResource = QStringLiteral("peer"));
    void setStatus(const QString &strStatus);
    void logout();
    void send(const QString &strTo, const QString &strSubject, const QString &strBody);

    QString jid() const { return mstrUser + QStringLiteral("@127.0.0.1"); }
    QString statusOf(const QString &strBareJid) const;
    QList<Received> messages() const { return mlstReceived; }
    // Index of the first message with that subject (and body, when given)
    // at or after nFrom, or -1.
    int find(const QString &strSubject, const QString &strBody = QString(), int nFrom = 0) const;
    int count(const QString &strSubject, const QString &strBody = QString()) const;
    qint64 elapsedMs() const { return mcClock.elapsed(); }
    void clear() { mlstReceived.clear(); }
    QXmppClient *client() const { return mpClient; }

private:
    void onMessage(const QXmppMessage &oMessage);

    QXmppClient *mpClient = nullptr;
    QString mstrUser;
    QList<Received> mlstReceived;
    QElapsedTimer mcClock;
};

#endif
