#ifndef CPAIRINGMASTER_H
#define CPAIRINGMASTER_H

#include <QMap>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QXmppClient;
class QXmppMessage;
class QXmppPresence;

// One master session per room unit: the master account at the unit's
// address, on the XMPP server at that address. A unit is paired once its own
// client answered the code with "PassCodePass"; only paired units get the
// group's list and each other's pair file announcements. When a unit leaves
// and one paired unit is left alone, that unit's pairing is ended too
// ("PassCodeCloseMaster"). Whenever the group changes, each paired unit's
// client is sent its new list, and the participants online at every unit
// get their unit's list (empty while it is not paired), as does a
// participant coming online: a participant's client shows the pair button
// while its room is paired. Every step is reported as one line on standard
// output ("code", "paired", "closed", "list", "told", "relayed", "refused",
// "online", "error" and the unit's address).
class CPairingMaster : public QObject
{
    Q_OBJECT
public:
    struct Unit
    {
        QString mstrAddress;
        QString mstrName;      // the location name in the list
        QString mstrCode;      // the code handed out for this unit
        bool mbPaired = false;
        QXmppClient *mpClient = nullptr;
        QStringList mlstOnline;   // bare JIDs of the unit's participants now online
        // The available sessions (resources) of each account of the unit's
        // server that the master sees: an account is online while one is.
        QHash<QString, QSet<QString>> mhashSessions;
    };

    CPairingMaster(const QString &strUser, const QString &strPassword, int nPort, const QString &strCaFile,
                   QObject *pParent = nullptr);

    // A unit to pair; an empty code gets a random one.
    void AddUnit(const QString &strAddress, const QString &strName, const QString &strCode);
    void Start();

    static QString RandomCode();
    // The "UserList" document of the paired units other than strFor (an
    // empty list without bUnits).
    QString UserListFor(const QString &strFor, bool bUnits = true) const;

private:
    void onMessage(const QString &strAddress, const QXmppMessage &oMessage);
    void onPresence(const QString &strAddress, const QXmppPresence &oPresence);
    void leave(const QString &strAddress);
    // Every unit's list to its paired client and to its participants.
    void tellGroup();
    void tellParticipant(const QString &strAddress, const QString &strBare);
    void relay(const QString &strFrom, const QString &strSubject, const QString &strUrl);
    void send(const QString &strAddress, const QString &strSubject, const QString &strBody,
              const QString &strTo = QString());
    QString adminJid(const QString &strAddress) const;
    static void report(const QString &strLine);

    QString mstrUser;
    QString mstrPassword;
    int mnPort;
    QString mstrCaFile;
    QMap<QString, Unit> mmapUnits;
};

#endif
