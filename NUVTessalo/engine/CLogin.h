#ifndef CLOGIN_H
#define CLOGIN_H

#include <QObject>
#include <QString>

#include <QXmppClient.h>
#include <QXmppLogger.h>

class CNUVMaster;
class QXmppMessage;
class QXmppRosterManager;
class QXmppTransferManager;

// The client's XMPP session with the room unit: one status text per client
// ("NotPresenting|4" ...), command messages (subject "Command", the word as
// body, or the word as subject and a value as body) and the file-transfer
// extension. Each login makes a fresh QXmppClient; the object itself lives as
// long as the engine keeps it.
class CLogin : public QObject
{
    Q_OBJECT
public:
    CLogin(CNUVMaster *pMaster, QObject *pParent = nullptr);
    ~CLogin() override;

    void loginCallRoster(const QString &strHost, const QString &strUser, const QString &strUnused,
                         const QString &strPassword);
    void loginCallAdvanceRoster(const QString &strSpare, const QString &strPassword,
                                const QString &strUser, const QString &strHost);
    void CreateClient();
    void SendNewPresence(const QString &strStatus, int nKind);
    void NUVSendMessage(const QString &strBody, const QString &strSubject, const QString &strTo);

    QXmppClient *client() const { return mpClient; }
    QXmppTransferManager *transferManager() const { return mpTransfer; }
    QXmppRosterManager *roster() const { return mpRoster; }

    // Text shown for a client error, empty when the error only gets logged;
    // strLog receives the short log code. Exposed for the tests of the tables.
    static QString socketErrorText(int nSocketError, const QString &strAppName, QString *pstrLog);
    static QString streamErrorText(int nCondition, QString *pstrLog);
    // A new random resource for each session, so that no other login can
    // name (and so replace) this one.
    static QString sessionResource();
    // The same session: bare JIDs alike in any case, the same resource.
    static bool sameSession(const QString &strFullJid, const QString &strOther);

signals:
    void ShowStopYourDisplay(int, bool);
    void StartViewer(QString);
    void StopViewer(QString);
    void FileAccepReject(bool);
    void FileRequestArrived(QString, QString);
    void ErrorGenrated(QString, int);
    // The stream ended while the engine was logged in and no error text
    // ended the session: the server replaced it or dropped it.
    void SessionLost();
    void ChatMessageArrived(QString, QString, QString);
    void GrantControllDisplay();
    void OpenfilePath(QString);
    void SetStreamingIpRecived(QString, QString);
    void SetStreamingIpConfRecived(QString, QString);

public slots:
    void OnSlotClientConnected();
    void OnSlotDisconnectedRecived();
    void onSlotErrorOccured(QXmppClient::Error error);
    void onSlotMessagerecived(const QXmppMessage &message);
    void onSlotRosterItemAdded(const QString &strBareJid);
    void onSlotRosterItemChanged(const QString &strBareJid);
    void onSlotRosterItemRemoved(const QString &strBareJid);
    void OnSlotRosterRecived();
    void OnSlotPresenceChanged(const QString &strBareJid, const QString &strResource);
    void onSlotLogmessage(QXmppLogger::MessageType eType, const QString &strText);

private:
    void releaseClient();

    CNUVMaster *mpMaster;
    QXmppClient *mpClient = nullptr;
    QXmppRosterManager *mpRoster = nullptr;
    QXmppTransferManager *mpTransfer = nullptr;
    int mnKeepAliveMisses = -1;
    QString mstrHost;
    QString mstrUser;
    QString mstrJid;
    QString mstrPassword;
    QString mstrSpare;
    int mnPort = 5222;
};

#endif
