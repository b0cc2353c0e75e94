#ifndef CXMPPACCOUNTS_H
#define CXMPPACCOUNTS_H

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QXmppClient;
class CAccountsExtension;

// The XMPP side of an admission: the password of the account a register
// handshake admits, set on the unit's own XMPP server over one session of
// the unit's service account (nuvadmin, unit.ini [accounts]
// service_password), with the server's administration commands (XEP-0133
// over XEP-0050, ejabberd's mod_configure). No password goes on a command
// line, and none is logged: the session's stream has no logger, and the
// server logs a command's whole request when the command fails on a name it
// cannot take, so every name is tried first with a request that carries no
// password.
//
// One request at a time, in the order they came, in two rounds; the
// requests of one round go out together and the round ends with the last
// answer, so a request costs two round trips to the server (three when an
// existing account's password is changed):
//   1. disco#info to <user>@<domain>: answered with an error when the name
//      is no account name the server takes; the request then fails;
//      with it, unless the caller proved a hold of the name, "user-stats":
//      a name with a session online is in use (the request ends so). Neither
//      carries a password.
//   2. "add-user" with the password: done when the server made the account;
//      "change-user-password" after it when the account exists (a
//      "conflict" to the add; never sent ahead, as the server logs the
//      whole request of a change that fails, password included).
// An account made anew for a new holder of a name is removed ("delete-user",
// which empties its offline messages, roster and stored data with it) in
// the same round, just before the add, which the server takes after it. A
// removal alone is "delete-user" only (no password travels);
// "item-not-found" counts as done: no such account.
// A request ends within its time limit (from its arrival, the session's
// login included) or fails: the caller learns the outcome once, through its
// callback, on this object's thread.
//
// The session sends no presence of its own: the room never sees the
// service account. It is opened at start and again whenever a request
// finds it closed.
class CXmppAccounts : public QObject
{
    Q_OBJECT
public:
    static const int snRequestTimeoutMs = 10000;
    // Requests waiting at most; a request beyond them fails at once, so
    // handshakes sent faster than the server answers hold no more.
    static const int snMaxWaiting = 64;

    // Set: done; InUse: a session of the name is online; Failed: why in strWhy.
    enum class Result { Set, InUse, Failed };
    using Done = std::function<void(Result eResult, const QString &strWhy)>;

    explicit CXmppAccounts(QObject *pParent = nullptr);
    ~CXmppAccounts() override;

    // Sets strPassword on strUser's account of the unit's XMPP domain, making
    // the account when there is none. fnDone runs exactly once (never from
    // within this call), with why it failed when it did.
    // With bAnew the account is removed first, so that nothing an earlier
    // holder of the name left on the server (messages stored while it was
    // offline, its roster, stored data) reaches this one. With bHolder (the
    // client proved it holds the name's current password) a session of the
    // name that is online does not keep it from the client.
    void setPassword(const QString &strUser, const QString &strPassword, const Done &fnDone, bool bAnew = false,
                     bool bHolder = false);
    // Removes strUser's account with what the server stores for it; fnDone
    // as above (an account that is not there counts as removed).
    void removeAccount(const QString &strUser, const Done &fnDone);

    // A new password for an admission: 24 letters and digits from the
    // system's random source.
    static QString drawPassword();
    // Whether a password the server's commands take as it is and a client's
    // login sends unchanged: printable ASCII, 1 to 128 characters.
    static bool isPlainPassword(const QString &strPassword);

    bool isLoggedIn() const;
    int pendingRequests() const { return mlstQueue.size(); }

    // Ends the session as a client logs out (the end of its stream, which
    // the server answers), for the program's stop: the requests still
    // waiting fail, and no session is opened again. fnClosed runs once the
    // connection is closed (never from within this call); the caller bounds
    // the wait.
    void close(const std::function<void()> &fnClosed);

private:
    friend class CAccountsExtension;

    enum class Step { Check, Online, Delete, Add, Change };
    // The server's answer to one iq.
    struct SAnswer
    {
        bool bResult = false;     // type "result"
        bool bCompleted = false;  // a command's status "completed"
        bool bOnline = false;     // a form that lists a resource online
        QString strCondition;     // the error condition
        QString strWhy;           // the condition, or the type when none
    };
    struct SRequest
    {
        QString strUser;
        QString strPassword;
        Done fnDone;
        bool bAnew = false;
        bool bHolder = false;
        bool bRemoveOnly = false;
        // The round on its way: what each of its iqs asks, by id, and the
        // answers that came.
        bool bQueried = false;
        QHash<QString, Step> hashWaiting;
        QHash<int, SAnswer> hashAnswers;
        QTimer *pLimit = nullptr;
        bool inFlight() const { return !hashWaiting.isEmpty(); }
    };
    using Request = QSharedPointer<SRequest>;

    void enqueue(const QSharedPointer<SRequest> &pRequest);
    void openSession();
    void next();
    static QList<Step> firstRound(const Request &pRequest);
    // Sends the request's next round; false when the stream took none.
    bool sendRound(const Request &pRequest, const QList<Step> &lstSteps);
    bool sendStep(const Request &pRequest, Step eStep);
    // The request's next round once its round has all its answers.
    void decide(const Request &pRequest);
    void finish(const Request &pRequest, Result eResult, const QString &strWhy);
    // The server's answer to the iq strId: its type ("result" or "error"),
    // the error condition (e.g. "conflict"), for a command its status, and
    // whether the form it returned lists a resource online.
    bool answered(const QString &strId, const QString &strType, const QString &strCondition,
                  const QString &strStatus, bool bOnline);
    void sessionUp();
    void sessionDown(const QString &strWhy);

    QXmppClient *mpClient = nullptr;
    CAccountsExtension *mpExtension = nullptr;
    QList<Request> mlstQueue;
    QTimer mcReconnect;
    QString mstrDomain;
    QString mstrLastError;
    bool mbUp = false;
    bool mbClosing = false;
    std::function<void()> mfnClosed;
    quint64 mnNextId = 0;
};

#endif
