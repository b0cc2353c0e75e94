#ifndef XMPPPEER_H
#define XMPPPEER_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QXmppMessage.h>

class QXmppClient;

// A room member played by a plain QXmpp client in the test process, on the
// services' ejabberd (unit.ini [xmpp]): an account made under a unique name
// the way the display program makes the accounts it admits, or one of the
// unit's fixed accounts. It logs in with a
// status text as its first presence, changes or withdraws its presence,
// sends messages and keeps every message it receives with the time it
// arrived. Every wait runs the event loop, so the engine under test keeps
// working while the peer waits.
class XmppPeer : public QObject
{
    Q_OBJECT
public:
    // One received message as the tests read it.
    struct Received
    {
        QString strSubject;
        QString strBody;
        QString strFrom;      // bare JID
        QString strFullFrom;  // with the resource
        qint64 nAtMs;         // on elapsedMs()'s clock
    };

    explicit XmppPeer(QObject *pParent = nullptr);
    ~XmppPeer() override;

    // XMPP domain of the running services (the unit's address).
    static QString domain();
    // A name nobody else used: prefix + process id + counter + random.
    static QString uniqueName(const QString &strPrefix);
    // Where accounts are made: the XMPP server (host, port) and domain, the
    // certificates to trust, the service account's password, and what the
    // tool runs under (e.g. "ip netns exec <name>"; nothing when empty).
    struct AccountServer
    {
        QString strHost;
        int nPort = 5222;
        QString strDomain;
        QStringList lstCa;
        QString strServicePassword;
        QStringList lstPrefix;
    };
    // The server of the running services (unit.ini of this process), for
    // its unit's domain or for strDomain (the second unit's 127.0.0.2).
    static AccountServer servicesServer(const QString &strDomain = QString());
    // Makes the account with this password, or gives the existing one this
    // password, as the display program does: the service account's
    // administration commands (scripts/xmpp_accounts.py; the passwords go
    // through its standard input, never on a command line). The event loop
    // runs meanwhile. True when the server set it.
    static bool registerAccount(const QString &strUser, const QString &strPassword);
    static bool registerAccount(const AccountServer &oServer, const QString &strUser, const QString &strPassword);
    // The Register handshake a participant's client makes with the display
    // program (NUVPlayer on 9984 of strHost) for strUser as a visitor, from
    // this process: the XMPP password the admission set for the account (P4
    // of the reply that admitted it), or "" when it was refused or no answer
    // came within nTimeoutMs. The event loop runs meanwhile.
    static QString admitVisitor(const QString &strUser, const QString &strVisitorPassword,
                                const QString &strRoomCode = QString(),
                                const QString &strHost = QStringLiteral("127.0.0.1"), int nTimeoutMs = 30000);
    // Removes an account through ejabberdctl of the running services (no
    // password needed); true when it went.
    static bool unregisterAccount(const QString &strUser);
    // A new account under a unique name, logged in; null on failure.
    static XmppPeer *registerNew(const QString &strPrefix, const QString &strPassword = QStringLiteral("peerpw"));
    // One of the unit's fixed accounts (tessaloadmin, tessalomaster ...), logged in
    // with the resource "peer"; null on failure.
    static XmppPeer *fixed(const QString &strUser, const QString &strPassword);

    // Logs in (ending an earlier session) with that status text as the
    // first presence; true once the session is up and the roster arrived.
    bool login(const QString &strUser, const QString &strPassword, const QString &strStatus = QString(),
               const QString &strResource = QStringLiteral("laptop"));
    void logout();

    // Available presence with a new status, or an unavailable presence that
    // leaves the session connected (a leave the others see).
    void setStatus(const QString &strStatus);
    void leave();

    void send(const QString &strTo, const QString &strSubject, const QString &strBody);
    void sendCommand(const QString &strTo, const QString &strWord) { send(strTo, QStringLiteral("Command"), strWord); }
    // Pings the client at strJid (a bare JID means its available resource
    // other than this peer's) and waits for its answer. The server keeps one
    // sender's stanzas to one resource in order, and that client reads them in
    // order: once the answer is here, every message this peer sent it before
    // has been read and handed to its handlers. The marker a check that
    // nothing happens waits for first. False when no answer came in time.
    bool roundTrip(const QString &strJid, int nTimeoutMs = 15000);

    // A member of its own process (tests/support/xmpp_words.py, slixmpp)
    // that logs in as strUser with strStatus as its first presence, sends
    // each (subject, body) to strTo and returns once strTo's client has
    // handled them (its ping answer); the event loop runs meanwhile. False
    // when it could not log in or got no answer in time.
    static bool sendFromProcess(const QString &strUser, const QString &strPassword, const QString &strStatus,
                                const QString &strTo, const QList<QPair<QString, QString>> &lstWords,
                                int nTimeoutMs = 60000);

    QString user() const { return mstrUser; }
    QString bareJid() const { return mstrUser + QLatin1Char('@') + domain(); }
    QString jid() const { return bareJid(); }
    QXmppClient *client() const { return mpClient; }

    // The status text of an account's available resource as this peer sees it.
    QString statusOf(const QString &strBareJid) const;
    // Full JID of an account's available resource other than this peer's own.
    QString fullJidOf(const QString &strBareJid) const;

    // Every message received, in order.
    QList<QXmppMessage> mlstReceived;
    QList<Received> messages() const;
    QList<Received> withSubject(const QString &strSubject) const;
    // Messages with this subject and body; a null body matches any body.
    int count(const QString &strSubject, const QString &strBody = QString()) const;
    // Same, where an empty body matches any body.
    int received(const QString &strSubject, const QString &strBody = QString()) const;
    // Index of the first such message at or after nFrom, or -1.
    int find(const QString &strSubject, const QString &strBody = QString(), int nFrom = 0) const;
    void clear();
    // Milliseconds on one clock for every peer of the process, so that the
    // arrivals at two peers compare.
    static qint64 elapsedMs();

private:
    Received entry(int nIndex) const;

    QXmppClient *mpClient = nullptr;
    QString mstrUser;
    QList<qint64> mlstArrivedMs;
};

#endif
