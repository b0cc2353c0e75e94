#ifndef CSQL_H
#define CSQL_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class CNUVMaster;

// The room unit's own database ("ksb" on the unit's MariaDB): the usage log
// ProjectorLog, one row per participant event, and the login table
// UserLoggedIn, where the display program records every user that registers.
// Only the room unit's own client writes here, and only from the presence
// handling of the participant tracker; it also reads the accounts' groups
// and the login table to know who its members are.
//
// The connection has its own name ("TWO"), because Qt's default connection
// belongs to the client's local store. The account comes from unit.ini
// [database] (host, port, name, user, password); the password is never
// logged. Each statement asks for the connection open, so a database that
// was down at start is tried again at the next event. Every value is a bound
// placeholder.
class CSql : public QObject
{
public:
    struct StructProjectorLog
    {
        int ProjectorLogID = 0;   // never set and never stored
        QString UserName;
        QString ActivityDate;     // "yyyy-MM-dd"
        QString StartTime;        // "hh:mm:ss"
        QString EndTime;          // "hh:mm:ss"
        int DeviceID = 0;
        QString PlayedType;
        QString Comments;         // "LoggedIn", "LoggedOut", "Display Start", "Display Stop" or empty
        QString UserProfile;      // "Staff", "Participant" or empty
    };

    static const char *const kConnectionName;   // "TWO"

    CSql(CNUVMaster *pMaster, const QString &strUnused = QString(), QObject *pParent = nullptr);
    ~CSql() override;

    bool CreateAndInsertLog(const QString &strUser, int nDeviceId, const QString &strPlayedType,
                            const QString &strComments, const QString &strProfile, bool bStart);
    bool InsertProjectorLog(StructProjectorLog *pRow);
    // Marks the user's room logins confirmed; true when one of them was a
    // new holder's (its mark is taken with it).
    bool UpdateUserLoggedInTable(const QString &strUser);
    void DeleteUserFromLoggedInTable(const QString &strUser);
    // The address the display program saw the user register from (its
    // newest room login, a confirmed one first); empty when there is none.
    QString LoggedInLocation(const QString &strUser);

    // The group the unit's accounts table gives a user name, as the display
    // program's handshake reads it: 4 staff or 9 participant from
    // AppUserGroups (9 when the name has rows of both), 0 for a name in no
    // group, and -1 when the name has no AppUserList row at all. -2 when the
    // database could not answer.
    int AccountGroup(const QString &strUser);
    // The addresses the display program registered this user from
    // (UserLoggedIn.Location of its rows); empty when it has none.
    QStringList LoginAddresses(const QString &strUser);
    // Whether the display program admitted this user into the room: a room
    // login that the room unit's client has confirmed (Success 1), or one
    // the display program made within the last nMinutes (an admission whose
    // client is still on its way in). Names compare as the XMPP server
    // compares account names (XmppName). -1 when the database could not
    // answer, else 1 or 0.
    int AdmittedLogin(const QString &strUser, int nMinutes);

private:
    QSqlDatabase connection();

    CNUVMaster *mpMaster;
    QSqlDatabase mdbMysql;
    QString mstrPassword;
};

#endif
