#ifndef CSERVER_H
#define CSERVER_H

#include "CUnitKey.h"
#include "cparser.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CConnectionLimit;
class CDeviceInventory;
class CNuvApiClient;
class CSQL;
class CWebprocess;
class QTcpServer;
class QTcpSocket;
class QTimer;

#ifndef NUVAPI_ROLE
#define NUVAPI_ROLE 0
#endif

// The control and API server of the room unit: a command service on TCP 9982
// for the unit's own programs (the room unit's own client, the settings
// program) and for outside room-control clients.
//
// Everything runs on the one event-loop thread. Each accepted connection has
// a session entry; a "Login" record authenticates it under one user name and
// every later command is checked against that session. Commands that concern
// the meeting are relayed to the room unit's own client (the admin client),
// whose "Response" comes back here and is passed to the connection that
// asked, found by its connection id. Connection ids count up from 1 and are
// never reused, so an answer that arrives late can only reach the requester
// or nobody.
class CServer : public QObject
{
    Q_OBJECT
public:
    // 0 room unit (the delivered program), 1 central API server, 2 management
    // server; chosen when the program is built.
    static const int vnWhoAmI = NUVAPI_ROLE;

    enum {
        ApiPort = 9982,
        PlayerPort = 9984,
        PlayerRetryMs = 2000,
        PlayerConnectWaitMs = 1000,
        // A refused login is answered only after this pause, and the
        // connection's next records wait for it, so passwords cannot be
        // tried at network speed.
        FailedLoginDelayMs = 1000,
        // What one connection may have read and not yet handled; what one
        // read takes at most.
        SocketReadBufferBytes = 256 * 1024,
        // A connection from elsewhere that has not logged in this long
        // after it came is closed; one of the unit's own after this long
        // without input ([api] login_idle_timeout_s of unit.ini).
        DefaultLoginIdleTimeoutS = 60,
        // Replies a connection may leave unread before the server stops
        // reading its records ([api] max_queued_bytes); past
        // QueuedCloseFactor times that (broadcasts go on while it does not
        // read) the connection is closed.
        DefaultMaxQueuedBytes = 256 * 1024,
        QueuedCloseFactor = 4,
        // A record longer than this is refused unparsed ("Error11"): the
        // longest real record is a small fraction of it.
        MaxRecordChars = 32 * 1024,
        // Connections in all and from one address ([api] max_connections,
        // max_connections_per_address); the unit's own programs count only
        // against their own address.
        DefaultMaxConnections = 512,
        DefaultMaxConnectionsPerAddress = 128
    };

    // How a command word is checked before its handler runs.
    enum class Check {
        None,          // no check ("Login")
        Session,       // the connection's session must be authenticated under UN, else "Error12"
        SilentSession, // the same, but a failed check sends nothing
        Routed         // the session check, then the handler (server, display program or relay)
    };

    // A handler gets the record, the requesting connection and its id as
    // decimal text (the text relays and display-link queries carry).
    using Handler = std::function<void(const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket,
                                       const QString &strFd)>;

    struct AuthenticatedUserInfo
    {
        QString strIP;            // peer address, IPv4-mapped forms written as a.b.c.d
        QString strUserName;      // empty until the first successful login
        quint64 nSocketDescrptr = 0; // the connection id
        bool userAuthnticatd = false;
        bool bLocalClient = false;   // one of the unit's own programs: it opened with the unit key
        bool bSameMachine = false;   // peer address equals the connection's local address
        CUnitKey::Gate oGate;        // the connection's first bytes
        bool bAdministrator = false; // logged in under one of the fixed administrator accounts
        CCommandRecord::Input oInput; // bytes read and not yet handled
        bool bHeld = false;          // a refused login's pause is running
        bool bPaused = false;        // too many replies unread: its records wait
        bool bClosing = false;       // to be closed from the event loop; nothing more is written
        QTimer *pLoginTimer = nullptr; // runs until the session logs in; closes it when it runs out
        QElapsedTimer oSinceInput;     // since the connection last sent anything
    };

    explicit CServer(QObject *parent = nullptr);
    ~CServer() override;

    bool isListening() const;

    void init();
    void CreateAppAdminList();
    void CreateMasterList();
    QStringList GetAppAdminList() const;
    QStringList GetAppMasterList() const;
    bool IsThisAppAdmin(const QString &strName) const;
    bool IsThisAppMaster(const QString &strName) const;
    QString GetAppAdminName() const;
    QString GetAppMasterName() const;
    void WhatIsAppName();

    // Registers the handler of a command id (ids of vMapCmdToEnum). A word
    // whose id has no handler is answered like an unknown word.
    void RegisterCommand(int nId, Check eCheck, const Handler &fnHandler);
    bool HasCommand(int nId) const;

    void LogFile(const QString &strMethod, const QString &strMsg);
    void WriteToRequestedClient(QTcpSocket *pSocket, const QString &strText);
    static QString NormalisedAddress(const QHostAddress &oAddress);

    // Sessions.
    void logIn();
    void SaveConnectedUsersInfo(QTcpSocket *pSocket, const QString &strIp, quint64 nSocketFD);
    void SaveAuthenticatedUserInfo(QTcpSocket *pSocket, const QString &strUserName, bool bAdministrator = false);
    bool ChkAuthorisedUser(const QString &strUserName, QTcpSocket *pSocket) const;
    // The room unit's own client: an admin account logged in on a connection
    // that opened with the unit key.
    bool IsAdminClient(const AuthenticatedUserInfo &oEntry) const;
    bool IsAdminClientSocket(QTcpSocket *pSocket) const;
    QString DescriptorOf(QTcpSocket *pSocket) const;
    QTcpSocket *SocketOf(const QString &strDescriptor) const;

    // Dispatch.
    void CheckCmd();
    void AccessLoggedInUsersInfo(int nId, QTcpSocket *pSocket);
    bool ChkCmdForServer(const QString &strCmd) const;
    bool ChkCmdForPlayer(const QString &strCmd) const;
    void SendCmdToTessaloAdmin(const QString &strUName, const QString &strCmd, const QString &strP1,
                               const QString &strP2, const QString &strP3, const QString &strSockFD);
    void GetAndReturnResult(const QString &strResult, const QString &strSocketDesc);
    void SendUpdatedResultToAll(const QString &strResult);

    // Display-program link.
    bool ConnectToPlayer(const QHostAddress &oAddress);
    void WriteToPlayer(const QString &strData);
    bool IsPlayerConnected() const;

    // ---- the unit's own settings and system commands ----------------------
    // (cserver_settings.cpp, cserver_network.cpp, cserver_system.cpp,
    // cserver_player.cpp)
    void InstallUnitCommands();

    // Settings files of the config folder: a flag file that exists means
    // "on"; a value file holds the value.
    void SetFileNames();
    bool CreateConfigurationFile(const QString &strFileName);
    bool DeleteConfigurationFile(const QString &strFileName);
    void ChkAndSendPIPDetail(const QString &p1, const QString &p2, const QString &p7);
    void ChkAndSendLogDetail(const QString &p1, const QString &p2, const QString &p7);
    void ChkAndSendPrsModeDetail(const QString &p1, const QString &p2, const QString &p7);
    void ChkAndSendMediaModeDetail(const QString &p1, const QString &p2, const QString &p7);
    void ChkAndSendDateTimeDetail(const QString &p1, const QString &p2, const QString &p7);
    void ChkAndSendQuickLaunchDetail(const QString &p1, const QString &p2, const QString &p7);
    void DeleteUserFromDatabase();
    void ChkAndSendRCodeDetails(const QString &p1, const QString &p2, const QString &p3, const QString &p7);
    void ChkAndSendRNameDetails(const QString &p1, const QString &p2, const QString &p3, const QString &p7);
    void SetSsidToHostFile(const QString &strSsid, QTcpSocket *pSocket);
    bool WriteToHostFile(const QString &strSsid);
    void WriteToChangeLanguage(const QString &strDataToFile);

    QString vstrRoomName;
    QString vstrRoomNameValShw;
    QString vstrRoomCode;
    QString vstrRoomcodeShow;
    QString vstrPIP;
    QString vstrEnableLog;
    QString vstrMedia;
    QString vstrDateTime;
    QString vstrQuick;
    QString vstrPIPSetting;
    QString vstrRefreshTime;
    QString vstrRoomCodeValue;
    QString mstrChkPresentationMode;

    // Network settings of the wired interface, and the XMPP server set up
    // for the unit's address.
    struct clientInformation
    {
        QString strUN, strPWD, strRcode;
        QString strP1, strP2, strP3, strP4, strP5, strP6, strP7, strP8, strP9, strP10;
    };
    void ShwNtwrkConfig(QTcpSocket *pSocket);
    bool FindAndShwNtwrkValues();
    bool LiveNetworkValues();
    void SetToNtwrkFile(const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket);
    bool SetValToNtwrkConfigFile(const CCommandParser::CmdInformation &oCmd);
    void WriteToResolveConf(const QString &strDns1, const QString &strDns2);
    QString ConverteSlashNotatioToSubnetMask(const QString &strSlashNotation);
    int ConvertSubnetMaskToSlashNotation(const QString &strSubNetmask);
    static bool IsIpv4Address(const QString &strText);
    void ConfigEjabberd(const QString &strIpAddress);
    void SlotExecuteEjabberdCommands();

    clientInformation clientInfo;
    QString vstrIpAddress;
    QString vstrSubNetMaskAddress;
    int vnSlashNotation = 0;
    QString strNetworkConfigDetails;

    // Volume through the display program.
    void ChkAndSendVolumeDetail(const QString &p1, const QString &p2, const QString &strSockFD);

    // Power and USB drive.
    void PowerOffTheSystem(const QString &strSockFD);
    void RebootTheSystem(const QString &strSockFD);
    void MountUSBDrive();
    void UnmountUSBDrive();
    void MountUSBDriveForWallpaper();
    // Runs an outside program with an argument list (never a shell) and
    // waits for it, at most nTimeoutMs; returns its exit code, -1 when it
    // did not start, crashed or was stopped at the time limit.
    int RunAndWait(const QString &strProgram, const QStringList &lstArgs, int nTimeoutMs);

private:
    struct SPendingIpSetting
    {
        quint64 nConnection = 0; // connection id of the requester
        QString strUserName;     // decides whether the unit restarts afterwards
        QString strHost;         // the address the XMPP server was set up for
    };
    QList<SPendingIpSetting> mlstPendingIpSettings;

    // Texts for the display program go one at a time: it takes each read as
    // one command, so two texts that arrive together would be one broken
    // command. A volume query waits for its answer before the next text.
    void PumpPlayerQueue();
    QStringList mlstPlayerQueue;
    bool mbPlayerBusy = false;
    QTimer *mpPlayerPaceTimer = nullptr;

public:

    // Tables, filled by init().
    QString mstrGlbAppName;
    QStringList vstrlstAppAdmin;
    QStringList vstrlstAppMaster;
    QMap<QString, int> vMapCmdToEnum;
    QMap<QString, int> vMapResponseToEnum;
    QMap<QString, int> vMapPlayerCmdToEnum;
    QStringList strRefreshTimeList;
    QMap<int, int> vmapNetTable;
    QMap<int, int> vmapSlashTable;
    QString vstrConfigPath;
    int mnTotalNoOfLogs = 0;

    // Sockets and sessions.
    QTcpServer *server = nullptr;
    QTcpSocket *clientSocket = nullptr; // the connection whose record is being handled
    bool vbLocalClient = false;         // its local flag
    QMap<quint64, QTcpSocket *> vMapSockWidDescptr;
    QHash<QTcpSocket *, AuthenticatedUserInfo> vmapSocktWidAuthnticatdUser;

    CCommandParser *vcpCCommandParser = nullptr;
    QString strDataXML;

    QTcpSocket *vPlayerSocket = nullptr;
    QTimer *timer = nullptr;

    CSQL *sqlDB = nullptr;

    // ---- device inventory and the central and management roles ----
    CDeviceInventory *mcpDeviceInventry = nullptr;

    // Usage-log row of the management role's "ProjectorLog" command.
    struct ProjectorLogInfo
    {
        QString UName;
        QString ActivityDate;
        QString STime;
        QString ETime;
        int DID = 0;
        QString PlayedType;
        QString Cmnts;
        QString Profile;
    };
    // A unit's reported version and the package selected for it.
    struct PackageNames
    {
        QString strOldPackage;
        QString strNewPackage;
    };

    QStringList mstrListT7Locations;                  // central role: unit addresses, read at start
    QMap<QString, CNuvApiClient *> vMapIptoNuvapiClint; // central role: one link per unit address
    QMap<QString, PackageNames> mMapIPWidPackage;      // management role: refilled by each update check
    ProjectorLogInfo ProjectorLog;
    QTimer *vTimerForWOL = nullptr;
    QTimer *vTimerForUpdate = nullptr;
    CWebprocess *WebProCess = nullptr;

    // "Matrix", "T7Rooms" and "Record" (central role).
    void ProcessMatrix(const QString &strUsrName, const QString &strCmd, const QString &strP1,
                       const QString &strP2, const QString &strP3, QTcpSocket *pSocket);
    void SendMatrixXML(const QString &strP1, const QString &strP2, const QStringList &lstTemp,
                       QTcpSocket *pSocket);
    // The Play record a unit sends its display program for a matrix action
    // ("on" plays <stream>.sdp, "off" stops); empty for any other action.
    static QString MatrixPlayRecord(const QString &strAction, const QString &strStream,
                                    const QString &strMasterName, const QString &strLocalIp);
    void ProcessT7Rooms(const QString &strUsrName, const QString &strCmd, const QString &strP1,
                        const QString &strP2, const QString &strP3, QTcpSocket *pSocket);
    void ProcessRecord(const QString &strUsrName, const QString &strCmd, const QString &strP1,
                       const QString &strP2, const QString &strP3, QTcpSocket *pSocket);
    // The machine's own address as these roles name it: the configured one,
    // else the second entry of the machine's address list; empty when there
    // is none.
    static QString OwnAddress(const QString &strSettingKey);

    // "SUpdate" (every role), "ProjectorLog", "SystemInfo", "Version" and the
    // update check (management role).
    void ProcessUpdate(const QString &strUsrName, const QString &strCmd, const QString &strP1,
                       const QString &strP2, const QString &strP3, QTcpSocket *pSocket);
    void SaveProjectorLogInfo(const QString &strUName, const QString &strActivityDate, const QString &strSTime,
                              const QString &strETime, const QString &strDID, const QString &strPlayedType,
                              const QString &strCmnts, const QString &strProfile, QTcpSocket *pClntSock);
    void CheckUpdates();
    // Runs the update check when strTime ("HH:mm") is one of the check times.
    void ChkUpdatesAt(const QString &strTime);
    static bool CompareVersionName(const QString &strOldVersion, const QString &strFileName);

    // Wake-on-LAN (management role).
    void WakeUp(const QString &strMacAddr);
    // Wakes every device whose start time is strTime ("hh:mm:ss").
    void WakeDevicesStartingAt(const QString &strTime);
    // Wakes every device whose start time lies after oAfter, up to and
    // including oUpTo (the seconds since the previous scan).
    void WakeDevicesStartingBetween(const QDateTime &oAfter, const QDateTime &oUpTo);
    QDateTime mdtLastWakeScan; // the second the previous scan covered up to

public slots:
    void slotNewConnection();
    void SlotConnectToPlayer();
    void SlotOnPlayerDisconnect();
    void SlotReadPlayerData();
    void SlotChkUpdates();
    void SlotWakeOnLan();

private:
    struct SCommandHandler
    {
        Check eCheck = Check::None;
        Handler fnRun;
    };

    void InstallCommandHandlers();
    // Reads what the connection holds and handles its records; false when
    // the read found the end of its stream (the socket then closes itself).
    bool ReadAndProcess(QTcpSocket *pSocket);
    void parseXML(QTcpSocket *pSocket);
    // The connection's first bytes: true when its records are read on
    // (baData then holds them, less the unit key record); false while too
    // few came to tell, and when the connection is closed for them.
    bool ScreenFirstBytes(QTcpSocket *pSocket, QByteArray &baData);
    // Answers the unfinished record a NUL byte cut off.
    void RefuseCutRecord(QTcpSocket *pSocket);
    void RefuseLogin(QTcpSocket *pSocket, const QString &strReply);
    // Whether the session may run the command it sent: power, network,
    // admission, account and reset commands need the unit's own programs or
    // a fixed administrator account, and the room code is never read out
    // to the network. A refusal is answered "Error12" and logged.
    bool RightsAllow(int nId, const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket);
    static int LoginIdleTimeoutMs();
    void RemoveConnection(QTcpSocket *pSocket);
    // Ends a session from the event loop's next turn: the caller may be in
    // the middle of using it (a broadcast, a read, a handler).
    void RemoveConnectionLater(QTcpSocket *pSocket, const QString &strWhy);
    static qint64 MaxQueuedBytes();
    // True when the connection's unread replies are over the limit: its
    // records wait (they are read again once it has read enough).
    bool PauseWhileBacklogged(QTcpSocket *pSocket);
    void OnBytesWritten(QTcpSocket *pSocket);
    void HandleResponse(const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket);
    void HandleUpdate(const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket);
    // Start-up of the device inventory's readers and of the role parts
    // (unit links, recorder client, role timers, role command words).
    void StartRoleParts();

    QMap<int, SCommandHandler> mMapHandlers;
    // The sessions that are admin clients (IsAdminClient), by connection id.
    QMap<quint64, QTcpSocket *> mMapAdminClients;
    quint64 mnNextConnectionId = 1;
    CConnectionLimit *mpConnectionLimit = nullptr;
    QByteArray mbaReadBuffer; // ReadAndProcess's, kept between reads
};

#endif
