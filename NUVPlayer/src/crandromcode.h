#ifndef CRANDROMCODE_H
#define CRANDROMCODE_H

#include "croomcodeguard.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class CRoomScreens;
class CXmppAccounts;
class QProcess;
class QSqlQuery;
class QTimer;

// The room code, the room screens and the unit's visitor accounts.
//
//  - Room code: four digits of 1..9 drawn from the system's random source,
//    renewed after iDeskRefreshTime minutes (refreshtime.txt, default 30)
//    and after [admission] wrong_codes_per_code wrong codes in all; written
//    to roomcodevalue.txt while roomcode.txt exists. An address that typed
//    [admission] wrong_codes_per_address wrong codes is refused for
//    wrong_code_lockout_s (checkRoomCode()).
//  - Accounts: AppUserList / AppUserGroups / UserLoggedIn of the unit
//    database (every value a bound placeholder, passwords as md5() digests),
//    and the unit's service session on its own XMPP server (xmppAccounts()),
//    which sets the XMPP password of every admitted user.
//  - Room name text: the configured room name, else the unit's address.
//  - Trace log: writeLog() writes one line of PlayerLog.txt.
//
// The database is the process's default connection, opened once by the
// constructor from unit.ini [database] (defaults localhost, ksb, root and
// the shipped password).
class CRandromCode : public QObject
{
    Q_OBJECT
public:
    explicit CRandromCode(QObject *parent = nullptr);
    ~CRandromCode() override;

    // Room screens.
    void hideAll(int mode);
    CRoomScreens *screens() const { return mpScreens; }

    // Room code.
    QString RandomCode(int request);
    // The code a handshake from strAddress typed, judged while the room code
    // is in force: true when it is the code (then in *pstrCode). An address
    // locked out for its wrong codes is refused without the code being
    // looked at: no display script, no code window. Otherwise the code is
    // asked for as RandomCode(1) does, and a wrong code (an empty one is
    // none) counts against its address and the code.
    bool checkRoomCode(const QString &strTyped, const QString &strAddress, QString *pstrCode);
    void WriteRCToFile(QString code);
    QString GetRoomCode();
    QString currentCode() const { return strRandomCode; }
    int refreshMinutes() const { return iDeskRefreshTime; }
    // Moves the current code's birth nMs into the past; the period checks
    // of RandomCode() and updateCode() see the code that much older.
    void backdateCode(qint64 nMs) { mnCodeBornMs -= nMs; }

    // Room name text.
    QString getHostIp();
    static bool isLocalIp(const QHostAddress &address);

    // Accounts.
    bool deleteExisitngUser(int iChec);
    // nNewHolder 1 marks the login of a new holder of a visitor name, whose
    // earlier chat the unit's own client drops when it comes online.
    bool InsertUserLoggedIn(QString strUname, QString location, int isSuccess, int nNewHolder = 0);
    // False when the name is in the room (a login the unit's own client
    // confirmed), from whatever address, unless bHolder: the client proved
    // that it holds the name's current XMPP password. Otherwise the attempt
    // is recorded; a name with no room login at all gets a new one, marked
    // as a new holder's when bVisitor (and *pbNew says so).
    bool IsUserAlreadyLoggedIn(QString strUName, QString location, int isSuccess, bool bHolder = false,
                               bool bVisitor = false, bool *pbNew = nullptr);
    // A visitor's account row: 1 made now, 2 found (its password matched),
    // 0 none (a name another account or the unit holds, the database down,
    // the row not stored). With bCreate false (the room code in force and
    // not matched) it looks the account up and answers as it would, but
    // writes nothing. The XMPP account is the handshake's (CXmppAccounts).
    int CreateUser(QString strnickName, QString strPassword, QString strIPAdd, bool bCreate = true);
    // The group (4 or 9) of the unit database's account with this name and
    // password, 0 when none matches. Writes nothing.
    int CreateUserProfile(QString strnickName, QString strPassword, QString strIPAdd);
    // Why the handshake may not give this name an XMPP password, or empty:
    // a name the XMPP server folds into one of the unit's own accounts, and
    // for a visitor also a name an account of the unit database holds with
    // another password, or one whose folded form (XmppName) is an account's
    // that is no visitor's or a member's in the room (unless bHolder: the
    // client holds that account's current XMPP password). With the database
    // down it knows nothing of the name: empty.
    QString nameTakenReason(const QString &strName, const QString &strPassword, bool bVisitor, bool bHolder = false);
    // Whether a visitor with this name may be admitted from this address: a
    // name no account holds makes a new visitor account, and those are
    // bounded per address ([admission] new_visitors_per_minute, default 5)
    // and per minute over all addresses. At the total ([admission]
    // max_visitor_accounts, default 1000) the visitor accounts least
    // recently admitted and not in the room make room (rows now, XMPP
    // accounts once the handshake's writes are committed); only when every
    // one is in the room is the visitor refused for it. A refusal is logged;
    // an admission counts against the address's minute.
    bool AdmitNewVisitor(const QString &strnickName, const QString &strAddress);
    // Directory server accounts: -1 when the directory did not accept the
    // user in that domain, else the user's group.
    int CreateUserProfileAD(QString strnickName, QString strPassword, QString strIPAdd, QString strDomainName,
                            int iOU_Grp, QString strStaffP, QString strParticipantp);
    int getProfile(QString strVales, QString strParticipantp, QString strStaffP);
    // The directory mode of the register handshake: every domain of the ","
    // separated list in order, then the unit database; the user's group (4
    // or 9), or 0 when neither accepts the user.
    int CreateUserProfileDirectory(QString strnickName, QString strPassword, QString strIPAdd,
                                   QString strDomainList, int iOU_Grp, QString strStaffP,
                                   QString strParticipantp);

    // Settings the accounts use.
    static QString visitorPassword();
    // The unit's fixed account names: no visitor may take them.
    static bool isReservedAccountName(const QString &strName);
    // Why a name cannot be stored as an account name (too long for the
    // tables, a control character, only blanks), or empty when it can.
    static QString unstorableNameReason(const QString &strName);

    // The names admitted by this run, each with the key that proves a hold
    // of its current XMPP password (CRegisterRecord::holderKey); kept while
    // the name has a room login.
    void rememberHolder(const QString &strName, const QString &strXmppPassword);
    QByteArray holderKeyOf(const QString &strName) const;

    // Trace log.
    void writeLog(QString text);

    // The service session that sets admitted users' XMPP passwords.
    CXmppAccounts *xmppAccounts() const { return mpXmppAccounts; }

    // The program's stop: no further code or expiry turn, the database
    // connection closed (the server sees the client leave), and the XMPP
    // service session ended as a client logs out. fnStopped runs once the
    // session is closed (never from within this call).
    void stop(const std::function<void()> &fnStopped);

    // The account writes of one register handshake: between beginWrites()
    // and commitWrites() the statements that change rows share one
    // transaction (opened by the first of them), so a new visitor's room
    // login and account row cost the database one commit, not one each.
    // commitWrites() ends it; the handshake calls it before it replies, so
    // the rows are in the database when the client reads the reply.
    // beginWrites() also opens the database again when it was lost;
    // rollbackWrites() drops what the handshake wrote so far.
    void beginWrites();
    void commitWrites();
    void rollbackWrites();
    // The rows the writes since beginWrites() inserted (taken once), and
    // their removal: an admission that fails after the commit leaves none.
    struct SInsertedRow
    {
        QString strTable;
        qint64 nId = 0;
    };
    QList<SInsertedRow> takeInsertedRows();
    void removeRows(const QList<SInsertedRow> &lstRows);
    // Whether the last statement found the database gone (until the next
    // handshake opens it again).
    bool isDatabaseLost() const { return mbDatabaseLost; }

public slots:
    void updateCode();
    // Removes the visitor accounts (rows and XMPP accounts) unused for
    // [admission] visitor_expiry_days (default 30, 0 never) that are not in
    // the room; runs at start and every minute.
    void expireVisitors();
    // Forgets the holder keys of names that had no room login at two checks
    // in a row (a minute apart: a login just removed may come back at once).
    void forgetHolders();

signals:
    // The XMPP control program has ended for an expired visitor's account.
    void xmppAccountRemoved(QString strUser);

private:
    void SetFileName();
    void ShowCode(int mode);
    bool openDatabase();
    bool namedRows(const QString &strName, const QString &strPassword, qint64 &nNamed, qint64 &nMatching);
    void refuseVisitor(const QString &strnickName, const QString &strAddress, const QString &strWhy);
    // Starts the display script and leaves it running (bounded): nothing
    // waits for it. Asks while it runs make one more run after it.
    void runDisplayScript();
    // A new code now, shown and stored as every new code.
    void renewCode();
    // The visitor rows of these ids go now; their names' XMPP accounts
    // once no row of the name is left (after the handshake's commit while
    // its writes are batched).
    void removeVisitorRows(const QVector<int> &vIds, const QStringList &lstNames);
    // The visitor accounts with no room login, selected further by strMore
    // (conditions, order, limit): false when the database did not answer.
    bool visitorsOutOfRoom(const QString &strMore, const QVariantList &lstValues, QVector<int> &vIds,
                           QStringList &lstNames);
    CRoomCodeGuard::SLimits guessLimits();
    // The unit database's statements, each prepared once per connection and
    // run again with new values (a prepare and a close less per statement).
    // Values are bound in order; a missing text is bound as an empty one.
    // The statement has run when the result is not null: read its rows,
    // then finish() it. A statement that fails is forgotten, so the next
    // run prepares it again (the connection may have been opened anew).
    QSqlQuery *run(const QString &strSql, const QVariantList &lstValues);
    QSqlQuery *runOnce(const QString &strSql, const QVariantList &lstValues);
    static bool isConnectionLost(const QSqlError &oError);
    // An [admission] bound of unit.ini; a negative one is logged and the
    // default used.
    int settingAtLeastZero(const QString &strKey, int nDefault);
    // The same for a bound between nLow and nHigh.
    int settingWithin(const QString &strKey, int nDefault, int nLow, int nHigh);
    void keepStoredCode();
    void unregisterNext();
    QString xmppDomain() const;
    bool hasRow(const QString &strSql, const QVariantList &lstValues);
    bool execWrite(const QString &strSql, const QVariantList &lstValues);
    qint64 countOf(const QString &strSql, const QVariantList &lstValues);
    qint64 codeAgeMs() const { return mcClock.elapsed() - mnCodeBornMs; }

public:
    QString vstrDateTimeFile;
    QString vstrRoomNameFile;
    QString vstrRoomCodeFile;
    QString vstrRoomCodeShwFile;
    QString vstrRoomRoomNameValShwFile;
    QString vstrIPAddFile;
    QString vstrRefreshSettings;
    QString vstrRoomCodeValue;
    QString vstrRoomCodeBothScreen;

private:
    QElapsedTimer mcClock;
    qint64 mnCodeBornMs = 0;
    QString strRandomCode;
    QString strPassword;
    QSqlDatabase mdbSqlite;
    QHash<QString, QSharedPointer<QSqlQuery>> mhashStatements;
    bool mbBatchWrites = false;
    bool mbInTransaction = false;
    bool mbDatabaseLost = false;
    QSqlError mLastError;
    QSet<QString> mSetSettingWarnings;
    int iDeskRefreshTime = 30;
    CRoomScreens *mpScreens = nullptr;
    CXmppAccounts *mpXmppAccounts = nullptr;
    QTimer *mpCodeTimer = nullptr;
    // Per client address, when (mcClock) its new visitor accounts of the
    // last minute were admitted.
    QHash<QString, QVector<qint64>> mMapNewVisitorTimes;
    // The same for all addresses together.
    QVector<qint64> mvecAllNewVisitorTimes;
    QTimer *mpExpiryTimer = nullptr;
    // XMPP accounts of expired visitors still to remove, and the removal
    // under way.
    QStringList mlstUnregister;
    // Names whose rows this handshake removed, to go to mlstUnregister once
    // its writes are committed.
    QStringList mlstRemovedInBatch;
    bool mbUnregistering = false;
    QList<SInsertedRow> mlstInserted;
    // The display script's run, and whether another was asked for meanwhile.
    QProcess *mpDisplayScript = nullptr;
    bool mbDisplayScriptAgain = false;
    CRoomCodeGuard mcGuard;
    // Holder keys by folded name (XmppName::folded), and whether the last
    // check found no room login of the name.
    struct SHolder
    {
        QByteArray baKey;
        bool bMissing = false;
    };
    QHash<QString, SHolder> mhashHolderKeys;
};

#endif
