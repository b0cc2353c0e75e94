#ifndef CNUVMASTER_H
#define CNUVMASTER_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QHash>
#include <QHostAddress>
#include <QMap>

#include <string>

#include "CEngineStatics.h"
#include "CNUVData.h"

class CChat;
class CLinuxViewerClnt;
class CLogin;
class CMainWindow;
class CMouseClient;
class CNUVNotification;
class CNotificationCenter;
class CNuvApiClient;
class CPasswordVault;
class CSql;
class CPrefrences;
class CSqlite;
class CTpAppFeature;
class QProcess;
class QTcpSocket;
class QTimer;

// The client's one controller. The main window creates it while it is built
// and keeps it for the life of the process; every other part of the client
// reaches the session through it.
//
// Room login, in short: the room name resolves to the unit address; the
// Register record goes to the display program on TCP 9984 of the unit; its
// reply says whether we may enter, with which group and whether a room code
// is needed; then the XMPP session logs in to the unit (first presence
// "NotPresenting|" + group) and, once it is up, loginSuccess sets up the
// logged-in session.
class CNUVMaster : public QObject, public CEngineStatics
{
    Q_OBJECT
public:
    CNUVMaster(CMainWindow *pWindow, QObject *pParent = nullptr);
    ~CNUVMaster() override;

    // sbWindowGateway, sbDisplayLog and sstrPath: CEngineStatics.
    static QStringList slstFeatures;
    static QStringList slstClientFeature;

    // Display link protocol level of this client.
    static const char *const kProtocolLevel;
    // The port of the display program on the unit.
    static const quint16 knDisplayPort = 9984;
    // How long the room login waits for the unit: its name's lookup and the
    // display link's connection together.
    static const int knLoginWaitMs = 3000;

    // Room login and display link.
    QString GetLocationIP(const QString &strName);
    void CallNUVDataLogin(const QString &strAddress, const QString &strUser, const QString &strRoomCode,
                          const QString &strLoginJid, const QString &strPassword, bool bAdvanced);
    void ConnectToRegisterServer(const QString &strAddress);
    void DisconnectFrmRegisterServer();
    void SendCommand(const QByteArray &baCommand);
    void SendRegCommand();
    // strProof goes into P4: the proof that this client holds the name's
    // current XMPP password (CRegisterRecord::holderProof), empty otherwise.
    QByteArray RegisterRecord(const QString &strProof = QString()) const;
    void CheckForSuccess();
    void CallLogin();
    void loginSuccess(bool bOk);
    void getVol();
    void SetVol(int nValue);
    void GetMediaPlayStatus();
    // Starts the file relay the room display program fetches media from.
    void StartStreamServer();

    // Remembered rooms and Wi-Fi login.
    void InitUi();
    int GetLocationExists(const QString &strLocation);
    void WriteLocationTable();
    bool AutoLoginWithWifi();
    void ConnectToWifi(const QString &strFolder, const QString &strSsid, const QString &strKey);

    // Feature lists.
    void GetFeatureList();
    QString GetGatewayFeatureFromFile();
    QString GetClientFeatureFromFile();
    void SetFeatureList(const QString &strList);
    void SetFeatureListOnPanels();
    void GetFeatureListForClient();
    void SendClientFeature(const QString &strTo);
    void SendNuvMsg(const QString &strBody, const QString &strSubject, const QString &strTo);

    // Logout and close-down.
    void SendPresenceAtlogOut(int nMode);
    void CloseAllProcess();
    // What the session made with the engine as parent goes with it: each
    // child is scheduled for deletion and every member that refers to one
    // is cleared at the same moment (called by the window's logout).
    void ReleaseSessionChildren();

    // Control-server link: counts and lists of the room, its pushes.
    int CountNoOfUsers(int nKind) const;
    QString GetUserList(int nKind) const;
    QString GetJID(const QString &strUser) const;
    int DisplayStatusOfUser(const QString &strUser) const;
    void StartStopScreenShare(const QString &strWord, bool bOn);

    // Viewer link and notification bridge.
    void CreateNotificationBridge();

    // Flag files of the unit.
    void CheckForMediaMode();
    bool CheckRunningPip() const;
    bool CheckRunningCard() const;
    bool CheckRunningCardTwo() const;
    bool CheckForPresentMode() const;

    // Participant tracking, usage log and login table (room unit).
    void SetIdToRemove(const QString &strBareJid);
    QString GetIdToRemove() const;
    void WriteProjectorLog(const QString &strUser, const QString &strState, const QString &strKind,
                           int nGroup, int nFlag);
    // Connects the XMPP session's dispatcher signals to the engine's slots.
    void ConnectLoginSignals();
    // The room unit's own record of a member's group (4 staff, 9
    // participant, 0 neither), never what its presence announces: in a room
    // of database or directory accounts the group of its account, in a room
    // that admits nick names staff for every account the display program
    // knows (as its handshake makes each nick-name login staff); the unit's
    // own accounts are staff.
    int UnitGroupOf(const QString &strUser) const;
    // Whether the member registered with the display program from that
    // address (the login table), so that its screen may be viewed there.
    bool IsMemberAddress(const QString &strUser, const QString &strAddress) const;
    // Whether the display program admitted the account into the room (the
    // room unit lists and hears only such members): a login it recorded that
    // is confirmed or still within the room code's period; the unit's own
    // accounts always.
    bool IsAdmittedMember(const QString &strUser) const;

    // Operations the participant tracker and the command dispatcher hand
    // their events to (CNUVMasterHooks.cpp).
    void ParticipantAdded(bool bAdded, bool bFlag, const QString &strBareJid);
    void ForceShutdownUserDisplay(const QString &strUser, const QString &strBareJid);
    void CheckForAudioChannelToStart(bool bStart, const QString &strBareJid);
    void CheckDisplayCountOnGateway(bool bCapture);
    void CheckForCaprureCardStates();
    void CloseCheckCardStateTimer();
    void SendMessageToNUVPlayer();
    void SetGatewayDisplaySetting();
    // Room unit: who may show a presentation and play media. The display
    // program hears their addresses (after "<HideAll>" and "<ShowAll>"), the
    // viewer too (its link's presenter list, sent when it changes or,
    // bForce, again).
    QStringList AllowedPresenterAddresses();
    // The address a member registered from with the display program (the
    // unit's own login table), kept once found (bKeep: as an allowed
    // presenter's, which a grant fixes); empty when there is none.
    QString RegisteredAddress(const participantDetails &oRecord, bool bKeep = true);
    void UpdateViewerPresenters(bool bForce = false);
    // The unit is about to tell a participant "Present".
    void NoteDisplayGrant(const QString &strBareJid);
    // The viewer link came back after the viewer was gone.
    void ViewerLinkRestored();
    void WriteUpdateNUVApiClient(const QString &strUser, const QString &strKey, const QString &strValue, int nValue);
    void RequestRejected(const QString &strUser);
    void RequestForDisplay();
    void CommandForNotification(const QString &strKey, const QString &strValue);
    void OnGrantStartStop(const QString &strWord, const QString &strBareJid);
    void ProcessRequestFromParticipant(const QString &strBareJid);
    void ProcessRequestFromStaff(const QString &strParticipant, const QString &strStaff);
    void ShowMessageDisplayUnAvail(const QString &strText);
    void SendWaitingStatus();
    Q_INVOKABLE void StartCommand(const QString &strWhat);
    void sendPostMsg(const QString &strUser);
    void OnPairingCloseRecive(const QString &strFirst, const QString &strSecond, bool bFlag);
    void OnManualPairMessageArived(const QString &strBareJid);
    void onGetStreamingIpRecived(const QString &strBareJid);
    void onGetStreamingIpConfRecived(const QString &strBareJid);
    void onCaptureCard1CommandRecived(bool bOn);
    void onCaptureCard2CommandRecived(bool bOn);
    void ShutDownSystem();
    void RestartSystem();
    void SendStopAtGrantDisplayFull(int nMode);
    void ShowWindowForAllow(const QString &strBareJid, const QString &strUser, bool bGrant, int nType);
    void StartAudioChannel(const QString &strPort);
    void CancelFileRecived(const QString &strTransfer, const QString &strFromJid);
    void OpenCloudFile(const QString &strFile, const QString &strMode, const QString &strExtra);
    void OnPairUrlRecived(const QString &strAddress, const QString &strWord);
    // strSession: the full JID of the master's session that sent the code.
    void RecivePassCode(const QString &strCode, const QString &strBareJid, const QString &strDomain,
                        const QString &strSession = QString());
    void ReciveAutoPassCode(const QString &strCode, const QString &strBareJid, const QString &strDomain,
                            const QString &strSession = QString());
    // The master's list of the paired units. On a participant (whose unit
    // the master pairs, never the participant) it also says whether the
    // participant's room is paired: a list with units is, an empty one
    // is not.
    void ReciveUserList(const QString &strDocument, const QString &strFromBare = QString());
    void ShowNameForViewDisplay(const QString &strUser);
    void StartDisplay(const QString &strAddress, bool bFlag);
    void StopDisplayfromGateway(const QString &strAddress);

    CSql *mpSql = nullptr;
    QString mstrIdToRemove;
    QString mstrViewerPresenters; // the presenter list the viewer was last sent
    QByteArray mbaPlayersTold;
    // The addresses the login found for the unit's names (null: none found).
    QHash<QString, QHostAddress> mhashResolvedUnits;    // the members' addresses the display program was last told may play
    // Client preferences (participant only): the auto-hide check slides the
    // window to the screen edge after the chosen delay, then again at that
    // interval while auto hide stays on.
    void CheckForAutoHideClient();
    CPrefrences *mpPrefrences = nullptr;
    QPointer<QTimer> mpAutoHideTimer;

    // Capture cards and unit commands (CNUVMasterUnitCommands.cpp).
    int GetNoOfCards() const;
    void CreatRmvWhiteBrdFile(int nMode);
    QPointer<QTimer> mpCardTimer1;
    QPointer<QTimer> mpCardTimer2;
    int mnLastCardChecked = -1;
    QString mstrCard1State;
    QString mstrCard2State;
    QPointer<QProcess> mpLaunchProcess;

    // Desktop control grant (CNUVMasterControl.cpp).
    void AcptRegGrantControl(int nAnswer);

    // Mouse collaboration (CNUVMasterMouse.cpp): "START" makes the one
    // collaboration mouse client and connects it to the unit's pointer
    // server; any other word ends its capture and closes and deletes it,
    // except for units that keep the pointer link for the mouse pad, where
    // the link stays.
    Q_INVOKABLE void SrtStpMouseServer(const QString &strWord);
    // Ends the collaboration mouse client and its link whatever the unit
    // (logout and close-down).
    void CloseMouseClient();
    CMouseClient *mpMouseClient = nullptr;

    // Pairing (CNUVMasterPairing.cpp).
    // Room unit: paired with a group through the pairing master.
    bool IsPaired() const;
    // Room unit: tells the unit's call bridge who may use it besides the
    // unit's own programs (CRoomPeers.h): the paired units while the unit is
    // paired, and the room's members by the address each registered from.
    // Written when that changed since the last time (bAlways: in any case).
    void PublishRoomPeers(bool bAlways = false);
    QString mstrRoomPeers;        // what PublishRoomPeers wrote last
    QStringList mlstRoomMembers;  // the members it was written for
    bool VlDatePassCode(const QString &strCode) const;
    void SendPassCode(const QString &strPeer, const QString &strDomain, const QString &strCode, bool bShown);

    // Files, cloud files and chat (CNUVMasterFiles.cpp).
    void FileForUserToSend(const QString &strJid, const QString &strFile, int nMode);
    // "http://<unit>/downloadCont.php?file=<scrambled name>" for a file of the unit.
    QString DownloadAddress(const QString &strFile) const;
    // The canonical path of a file named by a peer, when it lies inside the
    // share folder; empty otherwise.
    QString ShareFilePath(const QString &strReference) const;
    // True for the unit's own admin and master accounts and for accounts of
    // the unit's server that the unit database puts in the staff group; what
    // a client announces of itself does not count.
    bool IsStaffSender(const QString &strBareJid) const;
    // "openOnly" / "openAll" words from a peer (the dispatcher gives the
    // sender's bare JID): only from members of the room; a web address for
    // everybody only from staff.
    void OnCloudWord(const QString &strBody, const QString &strMode, const QString &strFromBare);
    // Tells a peer why the unit did not take its file offer (the stream id
    // may be empty for a refused word): subject "FileRefused", body
    // "<stream id>|<reason code>|<text>".
    void TellFileRefused(const QString &strTo, const QString &strStreamId, const QString &strCode);
    // A participant's client: the unit refused one of our offers.
    void FileRefusedRecived(const QString &strBody);
    CChat *mpChat = nullptr;
    // The unit's outside applications, made on first need and kept for the
    // rest of the program run (CNUVMasterPanels.cpp).
    CTpAppFeature *mpTpAppFeature = nullptr;
    Q_INVOKABLE void SlotInitTPtyAppFeture();
    Q_INVOKABLE QStringList ThirdPartyAppNames() const;
    // Restates the feature panel's buttons when the panel is there.
    void RefreshFeaturePanel();
    QString mstrChatFrom;
    QString mstrChatText;

    // The XMPP passwords of the two roles (installation settings).
    static QString AdminXmppPassword();
    static QString ParticipantXmppPassword();

    CMainWindow *mpMainWindow;
    QScopedPointer<CNUVData> mpData;
    QScopedPointer<CLogin> mpLogin;
    CSqlite *mpSqlite = nullptr;
    CPasswordVault *mpVault = nullptr;
    QTcpSocket *mpRegSocket = nullptr;
    bool mbPresenting = false;
    bool mbGateway = false;
    bool mbFirstLogin = false;
    bool mbLoggedIn = false;
    bool mbCaptureCard = false;
    bool mbMirroring = false;
    int mnUnitValue = 0;
    QString mstrRegResult;
    QString mstrRegRoomCode;
    QString mstrLocation;
    int mnLoginType = 1;
    QString mstrLoginJid;
    QString mstrUnitAddress;
    QString mstrUserName;
    QString mstrRoomCode;
    QString mstrPassword;
    QString mstrAppPath;
    QString mstrDataPath;
    QPointer<QProcess> mpWifiProcess;
    bool mbAdvancedLogin = false;
    int mnLocationId = 0;
    bool mbMessagePosted = false;
    QString mstrClientFeatures;
    CNuvApiClient *mpApiClient = nullptr;
    CLinuxViewerClnt *mpViewerClient = nullptr;
    CNUVNotification *mpNotification = nullptr;
    // Posts what is sent before the bridge exists (participant build).
    QPointer<CNotificationCenter> mpPostCenter;
    QPointer<QProcess> mpStreamProcess;

    // ---- Display moderation, presenting and viewing, audio channels
    // (CNUVMasterModeration.cpp, CNUVMasterPresent.cpp, CNUVMasterAudio.cpp).
    int CheckNoForPatDisplaying() const;
    int CheckForAllowType() const;
    void CloseAllDisplayAtSwitch();
    void SetNoOfPatDisplaying(int nCount) { mnDisplayCount = nCount; }
    int GetNoOfPatDisplaying() const { return mnDisplayCount; }
    void SetFullButtonsOnDisplay();
    void SendRequestForDisplay();
    void GrantDisplay(const QString &strBody, const QString &strSubject);
    void RejectedDisplayRequest();
    void SendOpenT7Command(const QString &strBody);
    // The Play record that stops the media on the room display.
    QByteArray MediaStopRecord() const;

    void StopDisplay(const QString &strText, bool bForce);
    void StartBandwidthChecking();
    void StopBandwidthChecking();
    void calculateBandwidth(float fSpeed);
    void SndStpDisplayMessage(const QString &, const QString &);
    void SetGatewayViewState(bool bOn);
    void SetJidForViewer(const QString &strJid) { mstrViewerJid = strJid; }
    QString GetJidForViewer() const { return mstrViewerJid; }
    // The presentation server's one argument for that address (scrambled).
    QString PresentationArgument(const QString &strAddress) const;

    // 0 when a process whose short name (the kernel's 16 characters, the
    // last one its end) is exactly strName runs; a zombie does not run.
    // Non-zero otherwise.
    static int CheckProcessRun(std::string strName);
    // A participant's own viewer of the unit's stream, by unit version:
    // "--newConnect <unit>:9992" above 13, "--Listen 9990" otherwise.
    QStringList ViewerArguments() const;
    QPointer<QProcess> mpViewerProcess;
    void startParticipantViewer();
    // The room unit's screen for newer participants' viewers (port 9992),
    // served while the room display is shared.
    QPointer<QProcess> mpScreenServerProcess;
    void startScreenServer();
    void stopScreenServer();
    // Only addresses that the room's participants report as viewing
    // ("CommandIp", until their "CloseDisplay") are served.
    void AdmitScreenViewer(const QString &strAddress, bool bAdmit);

    QString StartVLC(const QString &strName);
    static int getProcIdByName(const QByteArray &baName);
    void StopAudioChannel();
    void StopAudioAtPause();
    void StartAudioAtResume();

    int mnDisplayCount = 0;
    int mnCaptureStopCode = -1;
    QPointer<QProcess> mpPresentationProcess;
    QString mstrPresentingTo;   // the unit address the presentation streams to
    QString mstrViewerJid;
    QTimer mBandwidthTimer;
    // The room unit's own client: the next login after its session was
    // lost, and how many were tried since the last one that succeeded.
    QTimer mcReloginTimer;
    int mnReloginTries = 0;
    bool mbReloginAttempt = false;   // the timer waits for an attempt's end
    void ScheduleRelogin();
    int mnMaxSpeed = 0;
    float mfSlowSpeed = 0.0f;
    float mfCriticalSpeed = 0.0f;
    float mfCurrentSpeed = 0.0f;
    bool mbAudioChannel = false;
    QString mstrAudioPort;
    QMap<QString, QString> mmapAudioPorts;
    // Handles of what this client started itself, so that it can end them
    // before it falls back to ending them by name.
    QMap<QString, QPointer<QProcess>> mmapReceivers;   // port -> receiver
    QPointer<QProcess> mpAudioSender;

public slots:
    void SlotCalculateBandwidth() {}
    void onSlotSendCommandIp();
    void SlotGetStreamingIp(QString strHost);
    void SlotGetStreamingIpConf(QString strHost);

public:
    // Ends a process this client started: its own handle first, then every
    // other process of the program name that this client started (never one
    // it did not start).
    static void EndProgram(QProcess *pProcess, const QString &strName);

signals:
    void loggedIn(bool);
    void UpdateParticipantTable(bool);
    void onGetVolume(int);
    void ShowHideFullScreen(bool);
    void PlsRecived(int);
    void MediaStatusChange(int);
    void PairUserListRecived(bool);

public slots:
    // One whole reply of the display program (CDisplayReplyReader).
    void onSlotReadSocketData(const QString &strText);
    void ProcessSocketData(QString strText);
    void slotShowRcode();
    void slotGetRcode();
    void SlotSetFstLoginFalse();
    void onSlotErrorGenratedRecived(QString strText, int nMode);
    // The XMPP session ended without a logout (CLogin::SessionLost).
    void onSlotSessionLost();
    // The room unit's own client logs in again (mcReloginTimer).
    void SlotRelogin();
    void SlotWifiReadyReadStandardError();
    void SlotWifiReadyReadStandardOutput();
    void onSlotSetCaptureCardState(bool bState);
    void onSlotSetMirroringState(bool bState);
    void SlotSetIsMessagePostState();
    // Dispatcher signals of the XMPP session (CNUVMasterHooks.cpp).
    void onSlotShowStopYourDisplay(int nWhich, bool bStop);
    void onSlotStartViewer(QString strBareJid);
    void onSlotStopViewer(QString strBareJid);
    void onSlotChatMessageArrived(QString strTo, QString strFrom, QString strBody);
    void onSlotGrantControllDisplay();
    void onSlotOpenfilePath(QString strText);
    void onSlotSetStreamingIpRecived(QString strAddress, QString strHost);
    void onSlotSetStreamingIpConfRecived(QString strAddress, QString strHost);
    void SlotCheckForAutoHideClient();
    // Capture-input state checks and the pending chat bubble.
    void onSlotCheckHDMI1On();
    void onSlotCheckHDMI2On();
    void onSlotShowChat();
    // Capture inputs released after a full-screen grant (mnCaptureStopCode
    // on the viewer link).
    void onSlotStopCapture1();
    void onSlotStopCapture2();

private:
    void stopMediaPanel();
    void mediaPanelStatus(const QString &strText, int nStatus);
    void resumeAfterMedia();
    void killByName(const QString &strProgram);
    // Ends the audio receivers this client started and forgets every port.
    void endAudioReceivers();
    void endAudioReceiverOf(const QString &strBareJid);
    // The relay's end at logout and close-down: the room unit's own client
    // ends only its own relay; a participant's also every copy of its own
    // by name, and its viewer.
    void endStreamServer();
    bool flagFile(const char *pszName) const;
    QString protectPassword(const QString &strPlain) const;
    QString unprotectPassword(const QString &strStored) const;

    // The fields of the last Register reply.
    QString mstrReplyUN, mstrReplyPwd, mstrReplyRcode, mstrReplyP1, mstrReplyP2, mstrReplyP3;
    // The XMPP password the unit set for this login (P4 of its Register
    // reply); empty from a unit that sets none.
    QString mstrReplyP4;
    // The XMPP password of this client's last admission, and the unit and
    // name it was for ("<unit>\n<name>"): the proof that takes the name over
    // from a session of its own that the unit still has in the room.
    QString mstrHolderPassword;
    QString mstrHolderOf;
    // A proof went with the last record: its "in use" reply is final.
    bool mbProofSent = false;
};

#endif
