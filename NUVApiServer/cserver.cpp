#include "cserver.h"
#include "CConnectionLimit.h"

#include "CSocketRead.h"
#include "CSocketWrite.h"
#include "CUnitConfig.h"
#include "deviceinventory.h"
#include "logfile.h"
#include "sql.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>


CServer::CServer(QObject *parent)
    : QObject(parent)
{
    LogFile(QStringLiteral("Server"), QStringLiteral("Constructer"));
    CreateAppAdminList();
    CreateMasterList();
    WhatIsAppName();

    // The database layer fills the inventory copy while it starts.
    mcpDeviceInventry = new CDeviceInventory(this, this);
    sqlDB = new CSQL(this, this);

    server = new QTcpServer(this);
    mbaReadBuffer.reserve(CSocketRead::ChunkBytes);
    vPlayerSocket = nullptr;
    clientSocket = nullptr;
    vbLocalClient = false;

    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxConnections;
    oLimits.nPerAddress = DefaultMaxConnectionsPerAddress;
    // The login idle time-out below covers connections that never log in.
    oLimits.nFirstRecordS = 0;
    mpConnectionLimit = new CConnectionLimit(QStringLiteral("NUVApiServer"), QStringLiteral("api/"), oLimits, this);
    mpConnectionLimit->watch(server);
    if (server->listen(QHostAddress::Any, ApiPort)) {
        vcpCCommandParser = new CCommandParser(this);
        connect(server, &QTcpServer::newConnection, this, &CServer::slotNewConnection);
    } else {
        // The service goes on without its port (the display link still
        // works), but the reason is kept.
        LogFile(QStringLiteral("Server"), QStringLiteral("Listen on %1 failed: %2").arg(int(ApiPort)).arg(server->errorString()));
        qWarning("NUVApiServer: cannot listen on port %d: %s", int(ApiPort), qPrintable(server->errorString()));
    }

    if (vnWhoAmI == 0) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &CServer::SlotConnectToPlayer);
        timer->start(PlayerRetryMs);
    }

    init();
    InstallCommandHandlers();
    StartRoleParts();
}

CServer::~CServer() = default;

bool CServer::isListening() const
{
    return server && server->isListening();
}

void CServer::init()
{
    vstrConfigPath = CUnitConfig::configPath();
    if (!QFileInfo(vstrConfigPath).isDir())
        QDir().mkdir(vstrConfigPath);

    strRefreshTimeList = QStringList{QStringLiteral("3"),  QStringLiteral("5"),  QStringLiteral("10"),
                                     QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("50"),
                                     QStringLiteral("60")};
    mnTotalNoOfLogs = 0;

    static const struct { int nId; const char *pszWord; } aWords[] = {
        {0, "Login"},        {1, "IpInfo"},      {2, "IpSetting"},     {3, "PList"},
        {4, "HDMI"},         {5, "RCode"},       {6, "RName"},         {7, "PIP"},
        {8, "Log"},          {9, "PrsMode"},     {10, "MediaMode"},    {11, "DateTime"},
        {12, "QuickLaunch"}, {13, "DisplayStatus"}, {14, "Reset"},     {15, "Reboot"},
        {16, "PowerOff"},    {17, "Response"},   {18, "Update"},       {19, "Vol"},
        {20, "SetSSID"},     {21, "MountUSB"},   {22, "UnmountUSB"},   {23, "MountWallUSB"},
        {27, "SUpdate"},     {32, "WhiteBoard"}, {33, "Launch"},       {34, "Control"},
        {35, "GetTPApp"},    {36, "ChangeLang"}};
    vMapCmdToEnum.clear();
    for (const auto &oWord : aWords)
        vMapCmdToEnum.insert(QLatin1String(oWord.pszWord), oWord.nId);
    if (vnWhoAmI == 1) {
        vMapCmdToEnum.insert(QStringLiteral("Matrix"), 24);
        vMapCmdToEnum.insert(QStringLiteral("T7Rooms"), 25);
        vMapCmdToEnum.insert(QStringLiteral("Record"), 26);
    } else if (vnWhoAmI == 2) {
        vMapCmdToEnum.insert(QStringLiteral("ProjectorLog"), 28);
        vMapCmdToEnum.insert(QStringLiteral("SystemInfo"), 29);
        vMapCmdToEnum.insert(QStringLiteral("Version"), 30);
    }

    static const char *const apszServerWords[] = {"RCode",   "RName",     "PIP",      "Log",    "PrsMode",
                                                  "MediaMode", "DateTime", "QuickLaunch", "Reboot", "PowerOff"};
    vMapResponseToEnum.clear();
    for (int n = 0; n < 10; ++n)
        vMapResponseToEnum.insert(QLatin1String(apszServerWords[n]), n);

    vMapPlayerCmdToEnum.clear();
    vMapPlayerCmdToEnum.insert(QStringLiteral("Vol"), 0);
    vMapPlayerCmdToEnum.insert(QStringLiteral("Matrix"), 1);

    vmapNetTable.clear();
    vmapSlashTable.clear();
    static const int anOctets[] = {128, 192, 224, 240, 248, 252, 254};
    for (int nBits = 1; nBits <= 7; ++nBits) {
        vmapNetTable.insert(nBits, anOctets[nBits - 1]);
        vmapSlashTable.insert(anOctets[nBits - 1], nBits);
    }
}

// ---- brand and account names ------------------------------------------------

void CServer::CreateAppAdminList()
{
    vstrlstAppAdmin.clear();
    vstrlstAppAdmin << QStringLiteral("tessaloadmin") << QStringLiteral("oroadmin");
}

void CServer::CreateMasterList()
{
    vstrlstAppMaster.clear();
    vstrlstAppMaster << QStringLiteral("tessalomaster") << QStringLiteral("oromaster");
}

QStringList CServer::GetAppAdminList() const { return vstrlstAppAdmin; }
QStringList CServer::GetAppMasterList() const { return vstrlstAppMaster; }

bool CServer::IsThisAppAdmin(const QString &strName) const
{
    return vstrlstAppAdmin.contains(strName, Qt::CaseSensitive);
}

bool CServer::IsThisAppMaster(const QString &strName) const
{
    return vstrlstAppMaster.contains(strName, Qt::CaseSensitive);
}

QString CServer::GetAppAdminName() const
{
    if (vstrlstAppAdmin.isEmpty())
        return QStringLiteral("tessaloadmin");
    return mstrGlbAppName == QLatin1String("ORO") && vstrlstAppAdmin.size() > 1 ? vstrlstAppAdmin.at(1)
                                                                                 : vstrlstAppAdmin.at(0);
}

QString CServer::GetAppMasterName() const
{
    if (vstrlstAppMaster.isEmpty())
        return QStringLiteral("tessalomaster");
    return mstrGlbAppName == QLatin1String("ORO") && vstrlstAppMaster.size() > 1 ? vstrlstAppMaster.at(1)
                                                                                 : vstrlstAppMaster.at(0);
}

void CServer::WhatIsAppName()
{
    mstrGlbAppName = QFileInfo::exists(CUnitConfig::homePath() + QStringLiteral("/oro.txt"))
        ? QStringLiteral("ORO")
        : QStringLiteral("Tessalo");
}

// ---- helpers ----------------------------------------------------------------

void CServer::RegisterCommand(int nId, Check eCheck, const Handler &fnHandler)
{
    mMapHandlers.insert(nId, SCommandHandler{eCheck, fnHandler});
}

bool CServer::HasCommand(int nId) const
{
    return mMapHandlers.contains(nId);
}

void CServer::LogFile(const QString &strMethod, const QString &strMsg)
{
    CLogFile::WriteLog(strMethod, strMsg);
}

void CServer::WriteToRequestedClient(QTcpSocket *pSocket, const QString &strText)
{
    // A reply to a connection that has gone is lost without a message.
    if (!pSocket || pSocket->state() != QAbstractSocket::ConnectedState)
        return;
    auto it = vmapSocktWidAuthnticatdUser.constFind(pSocket);
    if (it != vmapSocktWidAuthnticatdUser.constEnd() && it->bClosing)
        return;
    // Out now rather than on the event loop's next turn: a relayed request
    // otherwise waits one more turn at each hop.
    CSocketWrite::writeNow(pSocket, strText.toLatin1() + "\r\n");
    // Its records stop being read once its replies pile up; what still
    // grows (broadcasts, relayed answers) ends the connection.
    if (pSocket->bytesToWrite() > MaxQueuedBytes() * QueuedCloseFactor)
        RemoveConnectionLater(pSocket, QStringLiteral("closed: %1 bytes of replies unread").arg(pSocket->bytesToWrite()));
}

qint64 CServer::MaxQueuedBytes()
{
    static const int nBytes = CUnitConfig::intValue(QStringLiteral("api/max_queued_bytes"), DefaultMaxQueuedBytes);
    return nBytes > 0 ? nBytes : int(DefaultMaxQueuedBytes);
}

bool CServer::PauseWhileBacklogged(QTcpSocket *pSocket)
{
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.end())
        return true;
    if (!it->bPaused && pSocket->bytesToWrite() > MaxQueuedBytes()) {
        it->bPaused = true;
        LogFile(QStringLiteral("NewConnection"),
                QStringLiteral("%1 bytes of replies unread: its records wait").arg(pSocket->bytesToWrite()));
    }
    return it->bPaused;
}

void CServer::OnBytesWritten(QTcpSocket *pSocket)
{
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.end() || !it->bPaused || pSocket->bytesToWrite() > MaxQueuedBytes() / 2)
        return;
    it->bPaused = false;
    // From the next turn: the socket is still inside its write.
    const quint64 nId = it->nSocketDescrptr;
    QTimer::singleShot(0, this, [this, nId]() {
        if (QTcpSocket *pResumed = vMapSockWidDescptr.value(nId, nullptr))
            ReadAndProcess(pResumed);
    });
}

QString CServer::NormalisedAddress(const QHostAddress &oAddress)
{
    // A dual-stack listener reports IPv4 peers as ::ffff:a.b.c.d.
    bool bIsV4 = false;
    const quint32 nV4 = oAddress.toIPv4Address(&bIsV4);
    if (bIsV4)
        return QHostAddress(nV4).toString();
    return oAddress.toString();
}

// ---- connections and sessions -----------------------------------------------

void CServer::slotNewConnection()
{
    while (server->hasPendingConnections()) {
        QTcpSocket *pSocket = server->nextPendingConnection();
        if (!pSocket)
            break;
        if (!mpConnectionLimit->admit(pSocket))
            continue;
        clientSocket = pSocket;
        pSocket->setReadBufferSize(SocketReadBufferBytes);
        // Replies and relayed records are small and answer a request: with
        // Nagle's wait a relayed round trip stalls behind the peer's delayed
        // acknowledgement. The bytes sent are the same.
        pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The socket is bound in each connection: sender() searches every
        // connection made to the server, one per socket and signal.
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { ReadAndProcess(pSocket); });
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket]() { RemoveConnection(pSocket); });
        // One read per readiness (CSocketRead); the socket reads itself
        // while a refused login holds the input back, and at the end.
        CSocketRead::route(pSocket, [this, pSocket]() {
            auto itReady = vmapSocktWidAuthnticatdUser.constFind(pSocket);
            if (itReady == vmapSocktWidAuthnticatdUser.constEnd() || itReady->bHeld || itReady->bPaused)
                return false;
            return ReadAndProcess(pSocket) || !vmapSocktWidAuthnticatdUser.contains(pSocket);
        });
        connect(pSocket, &QTcpSocket::bytesWritten, this, [this, pSocket]() { OnBytesWritten(pSocket); });
        connect(pSocket, &QAbstractSocket::errorOccurred, this, [this, pSocket]() {
            if (pSocket->state() == QAbstractSocket::UnconnectedState)
                RemoveConnection(pSocket);
        });

        const quint64 nId = mnNextConnectionId++;
        vMapSockWidDescptr.insert(nId, pSocket);
        const QString strPeer = NormalisedAddress(pSocket->peerAddress());
        const QString strLocal = NormalisedAddress(pSocket->localAddress());
        SaveConnectedUsersInfo(pSocket, strPeer, nId);

        AuthenticatedUserInfo &oEntry = vmapSocktWidAuthnticatdUser[pSocket];
        // A connection that never logs in must not hold its place (and its
        // buffer): one from elsewhere is closed when the time has run since
        // it came, whatever it sent (failed logins too); one of the unit's
        // own programs once it has been silent that long.
        oEntry.pLoginTimer = new QTimer(pSocket);
        oEntry.pLoginTimer->setSingleShot(true);
        oEntry.oSinceInput.start();
        connect(oEntry.pLoginTimer, &QTimer::timeout, this, [this, nId]() {
            QTcpSocket *pIdle = vMapSockWidDescptr.value(nId, nullptr);
            if (!pIdle)
                return;
            auto itIdle = vmapSocktWidAuthnticatdUser.find(pIdle);
            if (itIdle == vmapSocktWidAuthnticatdUser.end())
                return;
            if (!itIdle->bLocalClient) {
                LogFile(QStringLiteral("NewConnection"),
                        QStringLiteral("closed: no login within %1 s").arg(LoginIdleTimeoutMs() / 1000));
                RemoveConnection(pIdle);
                return;
            }
            // Input restarts the clock, not the timer (a peer that sends a
            // byte at a time would otherwise cost a timer change per byte).
            const qint64 nLeft = LoginIdleTimeoutMs() - itIdle->oSinceInput.elapsed();
            if (nLeft > 0) {
                itIdle->pLoginTimer->start(int(nLeft));
                return;
            }
            LogFile(QStringLiteral("NewConnection"),
                    QStringLiteral("closed: %1 s without input and no login").arg(LoginIdleTimeoutMs() / 1000));
            RemoveConnection(pIdle);
        });
        oEntry.pLoginTimer->start(LoginIdleTimeoutMs());
        // Whether it is one of the unit's own programs its first bytes say
        // (the unit key), not its address: a page in the display's browser
        // connects from this machine too. A peer elsewhere is asked to log
        // in at once, as always; one on this machine once its first bytes
        // carry no key (the unit's own programs are never asked).
        oEntry.bLocalClient = false;
        vbLocalClient = false;
        oEntry.bSameMachine = strPeer == strLocal;
        if (!oEntry.bSameMachine) {
            WriteToRequestedClient(pSocket, QStringLiteral("Login"));
            LogFile(QStringLiteral("NewConnection"), QStringLiteral("loclClintFalse"));
        }
    }
}

void CServer::SaveConnectedUsersInfo(QTcpSocket *pSocket, const QString &strIp, quint64 nSocketFD)
{
    AuthenticatedUserInfo oEntry;
    oEntry.strIP = strIp;
    oEntry.nSocketDescrptr = nSocketFD;
    vmapSocktWidAuthnticatdUser.insert(pSocket, oEntry);
}

void CServer::SaveAuthenticatedUserInfo(QTcpSocket *pSocket, const QString &strUserName, bool bAdministrator)
{
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.end())
        return;
    it->strUserName = strUserName;
    it->userAuthnticatd = true;
    it->bAdministrator = bAdministrator;
    if (it->pLoginTimer)
        it->pLoginTimer->stop();
    // A session's user name changes only here: the relay's list of admin
    // clients follows it.
    if (IsAdminClient(*it))
        mMapAdminClients.insert(it->nSocketDescrptr, pSocket);
    else
        mMapAdminClients.remove(it->nSocketDescrptr);
}

int CServer::LoginIdleTimeoutMs()
{
    static const int nSeconds = CUnitConfig::intValue(QStringLiteral("api/login_idle_timeout_s"), DefaultLoginIdleTimeoutS);
    return (nSeconds > 0 ? nSeconds : int(DefaultLoginIdleTimeoutS)) * 1000;
}

bool CServer::ChkAuthorisedUser(const QString &strUserName, QTcpSocket *pSocket) const
{
    auto it = vmapSocktWidAuthnticatdUser.constFind(pSocket);
    return it != vmapSocktWidAuthnticatdUser.constEnd() && it->userAuthnticatd
        && it->strUserName == strUserName;
}

bool CServer::IsAdminClient(const AuthenticatedUserInfo &oEntry) const
{
    return oEntry.userAuthnticatd && IsThisAppAdmin(oEntry.strUserName) && oEntry.bLocalClient;
}

bool CServer::IsAdminClientSocket(QTcpSocket *pSocket) const
{
    auto it = vmapSocktWidAuthnticatdUser.constFind(pSocket);
    return it != vmapSocktWidAuthnticatdUser.constEnd() && IsAdminClient(*it);
}

QString CServer::DescriptorOf(QTcpSocket *pSocket) const
{
    auto it = vmapSocktWidAuthnticatdUser.constFind(pSocket);
    return it == vmapSocktWidAuthnticatdUser.constEnd() ? QString() : QString::number(it->nSocketDescrptr);
}

QTcpSocket *CServer::SocketOf(const QString &strDescriptor) const
{
    bool bOk = false;
    const quint64 nId = strDescriptor.toULongLong(&bOk);
    return bOk ? vMapSockWidDescptr.value(nId, nullptr) : nullptr;
}

void CServer::RemoveConnectionLater(QTcpSocket *pSocket, const QString &strWhy)
{
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.end() || it->bClosing)
        return;
    it->bClosing = true;
    LogFile(QStringLiteral("NewConnection"), strWhy);
    const quint64 nId = it->nSocketDescrptr;
    QTimer::singleShot(0, this, [this, nId]() { RemoveConnection(vMapSockWidDescptr.value(nId, nullptr)); });
}

void CServer::RemoveConnection(QTcpSocket *pSocket)
{
    // The one teardown path: after it nothing reaches the socket.
    if (!pSocket || !vmapSocktWidAuthnticatdUser.contains(pSocket))
        return;
    const quint64 nId = vmapSocktWidAuthnticatdUser.value(pSocket).nSocketDescrptr;
    vmapSocktWidAuthnticatdUser.remove(pSocket);
    vMapSockWidDescptr.remove(nId);
    mMapAdminClients.remove(nId);
    if (clientSocket == pSocket)
        clientSocket = nullptr;
    pSocket->disconnect(this);
    pSocket->abort();
    pSocket->deleteLater();
}

void CServer::logIn()
{
    QTcpSocket *pSocket = clientSocket;
    auto it = vmapSocktWidAuthnticatdUser.constFind(pSocket);
    if (!pSocket || it == vmapSocktWidAuthnticatdUser.constEnd())
        return;
    const CCommandParser::CmdInformation oCmd = vcpCCommandParser->cmdInfo;
    const QString strPeer = it->strIP;

    // The unit's own programs (they opened with the unit key) are trusted
    // without a password.
    if (it->bLocalClient) {
        SaveAuthenticatedUserInfo(pSocket, oCmd.mcstrUN);
        return;
    }

    static const QString strLoginFail = QStringLiteral("Error13\nLogin Fail.\nPlease Login Again:");

    if (IsThisAppMaster(oCmd.mcstrUN)) {
        bool bAdministrator = false;
        if (sqlDB->Login(oCmd.mcstrUN, oCmd.mcstrPwd, &bAdministrator) == 1)
            SaveAuthenticatedUserInfo(pSocket, oCmd.mcstrUN, bAdministrator);
        else
            RefuseLogin(pSocket, strLoginFail);
        return;
    }

    if (oCmd.mcstrUN == QLatin1String("ApiClient")) {
        // The address an API client logs in with must be the address it
        // connects from: a listed address typed in from elsewhere is refused.
        if (oCmd.mcstrPwd != strPeer) {
            LogFile(QStringLiteral("ApiClient Refused"),
                    QStringLiteral("connection from %1 sent another address").arg(strPeer));
            RefuseLogin(pSocket, QStringLiteral("Login|0"));
            return;
        }
        if (!sqlDB->ChkLoginOfApiClient(oCmd.mcstrPwd)) {
            RefuseLogin(pSocket, QStringLiteral("Login|0"));
            return;
        }
        SaveAuthenticatedUserInfo(pSocket, QStringLiteral("ApiClient"));
        const bool bStatus = sqlDB->SetNetwrkStatus(strPeer, 1);
        LogFile(QStringLiteral("NtwrkStatus"), bStatus ? QStringLiteral("true") : QStringLiteral("false"));
        const bool bMac = sqlDB->InsertMacAddress(strPeer, oCmd.mcstrP1);
        LogFile(QStringLiteral("MacAddrs Insert"), bMac ? QStringLiteral("true") : QStringLiteral("false"));
        WriteToRequestedClient(pSocket, QStringLiteral("Login|1"));
        return;
    }

    bool bAdministrator = false;
    if (sqlDB->Login(oCmd.mcstrUN, oCmd.mcstrPwd, &bAdministrator) == 1) {
        WriteToRequestedClient(pSocket, QStringLiteral("Login Successful.\nNow Please send a command:"));
        SaveAuthenticatedUserInfo(pSocket, oCmd.mcstrUN, bAdministrator);
    } else {
        RefuseLogin(pSocket, strLoginFail);
    }
}

void CServer::RefuseLogin(QTcpSocket *pSocket, const QString &strReply)
{
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.end())
        return;
    it->bHeld = true;
    const quint64 nId = it->nSocketDescrptr;
    QTimer::singleShot(FailedLoginDelayMs, this, [this, nId, strReply]() {
        QTcpSocket *pHeld = vMapSockWidDescptr.value(nId, nullptr);
        if (!pHeld)
            return;
        WriteToRequestedClient(pHeld, strReply);
        auto itHeld = vmapSocktWidAuthnticatdUser.find(pHeld);
        if (itHeld == vmapSocktWidAuthnticatdUser.end())
            return;
        itHeld->bHeld = false;
        // Records that arrived during the pause are handled now, in order.
        ReadAndProcess(pHeld);
    });
}

// ---- reading and dispatch -----------------------------------------------------

bool CServer::ReadAndProcess(QTcpSocket *pSocket)
{
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (!pSocket || it == vmapSocktWidAuthnticatdUser.end())
        return true;
    // While a refused login's pause runs, or while its replies wait to be
    // read, input stays in the socket.
    if (it->bHeld || it->bPaused || it->bClosing)
        return true;
    // One buffer for every read (the server runs on one thread); it keeps
    // its capacity between reads.
    QByteArray &baData = mbaReadBuffer;
    baData.resize(0);
    const bool bOpen = CSocketRead::readNow(pSocket, baData, SocketReadBufferBytes);
    // The text of one read ends at its first NUL byte.
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    if (!it->oGate.decided() && !ScreenFirstBytes(pSocket, baData))
        return bOpen;
    if (!baData.isEmpty()) {
        it->oInput.append(baData);
        it->oSinceInput.restart();
    }
    parseXML(pSocket);
    if (nNul >= 0)
        RefuseCutRecord(pSocket);
    return bOpen;
}

bool CServer::ScreenFirstBytes(QTcpSocket *pSocket, QByteArray &baData)
{
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.end())
        return false;
    switch (it->oGate.take(pSocket, baData)) {
    case CUnitKey::Gate::Undecided:
        return false;
    case CUnitKey::Gate::HttpRequest:
        RemoveConnectionLater(pSocket, QStringLiteral("closed: an HTTP request from %1 on the control port").arg(it->strIP));
        return false;
    case CUnitKey::Gate::WrongKey:
        RemoveConnectionLater(pSocket, QStringLiteral("closed: a wrong unit key from %1").arg(it->strIP));
        return false;
    case CUnitKey::Gate::OwnProgram:
        it->bLocalClient = true;
        LogFile(QStringLiteral("NewConnection"), QStringLiteral("loclClintTrue"));
        return true;
    case CUnitKey::Gate::Peer:
        if (it->bSameMachine) {
            WriteToRequestedClient(pSocket, QStringLiteral("Login"));
            LogFile(QStringLiteral("NewConnection"), QStringLiteral("loclClintFalse"));
        }
        // The write may have ended the session.
        return vmapSocktWidAuthnticatdUser.contains(pSocket);
    }
    return false;
}

void CServer::RefuseCutRecord(QTcpSocket *pSocket)
{
    // The rest of the record was dropped with the NUL byte: it can never
    // end, so it is answered now rather than left to the idle time-out.
    auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.end() || it->bHeld || it->bPaused || it->bClosing
        || it->oInput.bytes().trimmed().isEmpty())
        return;
    it->oInput.clear();
    LogFile(QStringLiteral("Split Received"), QStringLiteral("record cut off by a NUL byte: refused"));
    // Before a login the only record that counts is a login.
    WriteToRequestedClient(pSocket, it->userAuthnticatd ? QStringLiteral("Error11")
                                                        : QStringLiteral("Error13\nLogin Fail.\nPlease Login Again:"));
}

void CServer::parseXML(QTcpSocket *pSocket)
{
    for (;;) {
        auto it = vmapSocktWidAuthnticatdUser.find(pSocket);
        if (it == vmapSocktWidAuthnticatdUser.end() || it->bHeld || it->bClosing || PauseWhileBacklogged(pSocket))
            return;
        QString strRecord;
        const CCommandRecord::TakeResult eResult = it->oInput.take(strRecord);
        if (eResult == CCommandRecord::NoRecord)
            return;
        clientSocket = pSocket;
        vbLocalClient = it->bLocalClient;
        if (eResult == CCommandRecord::Overflow) {
            LogFile(QStringLiteral("Split Received"),
                    QStringLiteral("input dropped: no record end within %1 bytes").arg(int(CCommandRecord::MaxPendingBytes)));
            WriteToRequestedClient(pSocket, QStringLiteral("Error11"));
            continue;
        }
        if (strRecord.size() > MaxRecordChars) {
            LogFile(QStringLiteral("Split Received"),
                    QStringLiteral("record of %1 characters refused unread").arg(strRecord.size()));
            WriteToRequestedClient(pSocket, QStringLiteral("Error11"));
            continue;
        }
        strDataXML = strRecord;
        QString strLogged;
        vcpCCommandParser->xmlToParse(strRecord, &strLogged);
        LogFile(QStringLiteral("Split Received"), strLogged);
        CheckCmd();
    }
}

void CServer::CheckCmd()
{
    QTcpSocket *pSocket = clientSocket;
    const CCommandParser::CmdInformation oCmd = vcpCCommandParser->cmdInfo;
    if (oCmd.mcstrUN.isEmpty()) {
        WriteToRequestedClient(pSocket, QStringLiteral("Error11"));
        return;
    }
    const auto itWord = vMapCmdToEnum.constFind(oCmd.mcstrCmd);
    const auto itHandler = itWord == vMapCmdToEnum.constEnd() ? mMapHandlers.constEnd()
                                                              : mMapHandlers.constFind(itWord.value());
    if (itHandler == mMapHandlers.constEnd()) {
        WriteToRequestedClient(pSocket, QStringLiteral("InvalidCommand|") + oCmd.mcstrCmd);
        return;
    }
    switch (itHandler->eCheck) {
    case Check::None:
        break;
    case Check::Session:
        if (!ChkAuthorisedUser(oCmd.mcstrUN, pSocket)) {
            WriteToRequestedClient(pSocket, QStringLiteral("Error12"));
            return;
        }
        if (!RightsAllow(itWord.value(), oCmd, pSocket))
            return;
        break;
    case Check::SilentSession:
        if (!ChkAuthorisedUser(oCmd.mcstrUN, pSocket))
            return;
        if (!RightsAllow(itWord.value(), oCmd, pSocket))
            return;
        break;
    case Check::Routed:
        AccessLoggedInUsersInfo(itWord.value(), pSocket);
        return;
    }
    itHandler->fnRun(oCmd, pSocket, DescriptorOf(pSocket));
}

void CServer::AccessLoggedInUsersInfo(int nId, QTcpSocket *pSocket)
{
    const CCommandParser::CmdInformation oCmd = vcpCCommandParser->cmdInfo;
    if (!ChkAuthorisedUser(oCmd.mcstrUN, pSocket)) {
        WriteToRequestedClient(pSocket, QStringLiteral("Error12"));
        return;
    }
    if (!RightsAllow(nId, oCmd, pSocket))
        return;
    // Words the server answers itself, words for the display program and
    // words for the admin client each have their handler registered.
    const auto itHandler = mMapHandlers.constFind(nId);
    if (itHandler != mMapHandlers.constEnd())
        itHandler->fnRun(oCmd, pSocket, DescriptorOf(pSocket));
}

bool CServer::RightsAllow(int nId, const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket)
{
    const auto it = vmapSocktWidAuthnticatdUser.constFind(pSocket);
    if (it == vmapSocktWidAuthnticatdUser.constEnd())
        return false;
    // The unit's own programs (the room unit's client, the settings program)
    // run everything.
    if (it->bLocalClient)
        return true;
    const auto fnIs = [](const QString &strText, const char *pszWord) {
        return strText.trimmed().compare(QLatin1String(pszWord), Qt::CaseInsensitive) == 0;
    };
    QString strWhy;
    if (nId == 5 && fnIs(oCmd.mcstrP1, "get") && fnIs(oCmd.mcstrP2, "Code")) {
        // The code participants type is read at the room display only.
        strWhy = QStringLiteral("the room code is not read out to the network");
    } else if (!it->bAdministrator) {
        switch (nId) {
        case 2:  // IpSetting
        case 14: // Reset
        case 15: // Reboot
        case 16: // PowerOff
        case 20: // SetSSID
            strWhy = QStringLiteral("needs an administrator account");
            break;
        case 5:  // RCode Set
        case 9:  // PrsMode Set (switching it on removes the accounts)
            if (fnIs(oCmd.mcstrP1, "set"))
                strWhy = QStringLiteral("needs an administrator account");
            break;
        default:
            break;
        }
    }
    if (strWhy.isEmpty())
        return true;
    // What the peer sent is logged on one line, whatever it holds.
    const auto fnPlain = [](QString strText, int nMax) {
        strText.truncate(nMax);
        for (QChar &c : strText) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = QLatin1Char('?');
        }
        return strText;
    };
    LogFile(QStringLiteral("Refused"), QStringLiteral("%1 %2 from %3 (%4): %5")
                                           .arg(fnPlain(oCmd.mcstrCmd, 32), fnPlain(oCmd.mcstrP1, 16), it->strIP,
                                                fnPlain(it->strUserName, 64), strWhy));
    WriteToRequestedClient(pSocket, QStringLiteral("Error12"));
    return false;
}

bool CServer::ChkCmdForServer(const QString &strCmd) const
{
    return vMapResponseToEnum.contains(strCmd);
}

bool CServer::ChkCmdForPlayer(const QString &strCmd) const
{
    return vMapPlayerCmdToEnum.contains(strCmd);
}

void CServer::SendCmdToTessaloAdmin(const QString &strUName, const QString &strCmd, const QString &strP1,
                                    const QString &strP2, const QString &strP3, const QString &strSockFD)
{
    const QString strRecord = CCommandParser::CreateRecord(strUName, QString(), strCmd, strP1, strP2, strP3,
                                                           QString(), QString(), QString(), strSockFD);
    if (strRecord.isEmpty()) {
        LogFile(QStringLiteral("SendCmdToTessaloAdmin"), strCmd + QStringLiteral(" not relayed: a field holds a control character"));
        return;
    }
    // Every admin client, in the order of the sessions (the list is kept
    // at login and teardown rather than searched among all sessions for
    // every request). A copy is walked: a write that fails may end a session.
    const QMap<quint64, QTcpSocket *> mapAdmins = mMapAdminClients;
    for (auto it = mapAdmins.constBegin(); it != mapAdmins.constEnd(); ++it)
        WriteToRequestedClient(it.value(), strRecord);
    if (mapAdmins.isEmpty())
        LogFile(QStringLiteral("SendCmdToTessaloAdmin"), QStringLiteral("no admin client for ") + strCmd);
}

void CServer::GetAndReturnResult(const QString &strResult, const QString &strSocketDesc)
{
    QTcpSocket *pSocket = SocketOf(strSocketDesc);
    if (pSocket)
        WriteToRequestedClient(pSocket, strResult);
}

void CServer::SendUpdatedResultToAll(const QString &strResult)
{
    // A copy is walked: a write may end a session.
    const QMap<quint64, QTcpSocket *> mapSessions = vMapSockWidDescptr;
    for (auto it = mapSessions.constBegin(); it != mapSessions.constEnd(); ++it) {
        const auto itEntry = vmapSocktWidAuthnticatdUser.constFind(it.value());
        if (itEntry == vmapSocktWidAuthnticatdUser.constEnd() || !itEntry->userAuthnticatd
            || IsThisAppAdmin(itEntry->strUserName))
            continue;
        WriteToRequestedClient(it.value(), strResult);
    }
}

void CServer::HandleResponse(const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket)
{
    // Only the room unit's own client answers relayed requests.
    if (!IsAdminClientSocket(pSocket)) {
        LogFile(QStringLiteral("Response"), QStringLiteral("refused from a session that is not the admin client"));
        WriteToRequestedClient(pSocket, QStringLiteral("Error12"));
        return;
    }
    GetAndReturnResult(oCmd.mcstrP1, oCmd.mcstrP2);
}

void CServer::HandleUpdate(const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket)
{
    if (!IsAdminClientSocket(pSocket)) {
        LogFile(QStringLiteral("Update"), QStringLiteral("refused from a session that is not the admin client"));
        WriteToRequestedClient(pSocket, QStringLiteral("Error12"));
        return;
    }
    SendUpdatedResultToAll(oCmd.mcstrP1);
}
