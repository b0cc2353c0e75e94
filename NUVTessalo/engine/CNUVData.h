#ifndef CNUVDATA_H
#define CNUVDATA_H

#include <QHash>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>

class CNUVMaster;

// One account of the room as its presence shows it. A plain record: new ones
// start with empty texts and all numbers 0.
struct participantDetails
{
    int mnGroupId = 0;        // 4 staff, 9 participant
    int mnState = 0;          // 0 not presenting, 1 presenting, 2 waiting
    QString mstrBareJid;      // key of the participant map
    QString mstrUserName;
    QString mstrResource;     // "Tablet" / "iPad" mark a tablet
    QString mstrIp;
    int mnUnreadChat = 0;
    int mnDisplay = 0;
    int mnNewFile = 0;
    int mnControl = 0;
};

// One gateway of a pairing group.
struct LocationDetails
{
    QString mstrAddress;
    QString mstrLocationName;
};

// The session data of the one engine: login data of the current attempt, what
// the room unit told us about itself and the maps of the room. Many classes
// read and write the fields directly; the getters return copies.
class CNUVData : public QObject
{
public:
    CNUVData(CNUVMaster *pMaster, QObject *pParent = nullptr);

    void SetPairingJid(const QString &strJid) { mstrPairingJid = strJid; }
    // Ends the pairing: no pairing JID, pass code or pairing session.
    void ClearPairing()
    {
        mstrPairingJid.clear();
        mstrPassCode.clear();
        mstrPassCodeSession.clear();
        mstrPairingSession.clear();
    }
    QString GetPairingJid() const { return mstrPairingJid; }
    void SetPassCode(const QString &strCode) { mstrPassCode = strCode; }
    QString GetPassCode() const { return mstrPassCode; }
    void SetT7AdminJid(const QString &strJid) { mstrT7AdminJid = strJid; }
    QString GetT7AdminJid() const { return mstrT7AdminJid; }
    void SetT7MasterJid(const QString &strJid) { mstrT7MasterJid = strJid; }
    QString GetT7MasterJid() const { return mstrT7MasterJid; }
    void SetOsType(int nType) { mnOsType = nType; }
    int GetOsType() const { return mnOsType; }
    void SetT7Version(int nVersion) { mnT7Version = nVersion; }
    int GetT7Version() const { return mnT7Version; }

    QStringList GetAppAdminList() const { return mlstAppAdmin; }
    QStringList GetAppMasterList() const { return mlstAppMaster; }
    QMap<QString, participantDetails> GetParticipantMap() const { return mmapParticipants; }

    void CreateAppAdminList();   // "tessaloadmin", "oroadmin"
    void CreateMasterList();     // "tessalomaster", "oromaster"
    QString GetAppAdminName() const;
    QString GetAppMasterName() const;
    bool IsThisAppAdmin(const QString &strName) const;
    bool IsThisAppMaster(const QString &strName) const;

    CNUVMaster *mpMaster;
    QString mstrLanguage;
    QString mstrAppPath;
    QString mstrDataPath;
    QString mstrLoginJid;
    QString mstrUnitAddress;
    QString mstrUserName;
    QString mstrRoomCode;
    QString mstrPassword;
    QString mstrOwnAddress;
    QString mstrOwnJid;
    QString mstrGroupId;
    QString mstrSharePath;
    QString mstrConfigPath;
    QString mstrMasterPath;
    QString mstrDocumentsPath;
    QString mstrPicturesPath;
    QString mstrMoviesPath;
    QString mstrStreamingIpConf;
    QString mstrStreamingIp;
    QString mstrAppName;
    QStringList mlstSharePaths;
    bool mbPresenting = false;
    bool mbMediaPlaying = false;
    bool mbControlled = false;
    bool mbMousePad = false;
    bool mbViewing = false;
    bool mbTouch = false;
    bool mbMediaMode = false;
    // Desktop collaboration (remote mouse or touch mouse pad) is running.
    bool mbCollaboration = false;
    int mnScreenNumber = -1;
    int mnLocalScreens = 1;
    QMap<QString, participantDetails> mmapOwnDetails;
    QMap<QString, participantDetails> mmapParticipants;
    // Room unit: the participants it told "Present" (bare JIDs), until they
    // stop presenting or leave, and the register address of each allowed
    // presenter as the unit's own login table holds it.
    QSet<QString> msetGrantedJids;
    QHash<QString, QString> mhPresenterAddress;
    QMap<QString, LocationDetails> mmapLocations;
    QString mstrPairingJid;
    QString mstrPassCode;
    // Room unit: the pairing master's session (full JID) that sent the pass
    // code stored now, and the one this unit is paired through; the group's
    // words (its list, its files) count only from the latter, and only while
    // the unit is paired. Empty while there is none.
    QString mstrPassCodeSession;
    QString mstrPairingSession;
    QString mstrT7AdminJid;
    // Full JID of the unit's own current session: on the room unit its own
    // client's, on a participant the admin account's session the room's
    // presence announced last; empty while there is none.
    QString mstrUnitSessionJid;
    QString mstrT7MasterJid;
    int mnOsType = 0;
    int mnT7Version = 0;
    QStringList mlstAppAdmin;
    QStringList mlstAppMaster;
};

#endif
