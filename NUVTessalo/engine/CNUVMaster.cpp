#include "CNUVMaster.h"

#include "CHostName.h"

#include "CBuildTraits.h"
#include "CChat.h"
#include "CDisplayReplyReader.h"
#include "CFileTrasfer.h"
#include "CLinuxViewerClnt.h"
#include "CLogin.h"
#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CNUVNotification.h"
#include "CMouseClient.h"
#include "CNuvApiClient.h"
#include "CPartCall.h"
#include "CPasswordVault.h"
#include "CPrefrences.h"
#include "CRegisterRecord.h"
#include "CSql.h"
#include "CSqlite.h"
#include "CTpAppFeature.h"
#include "CUnitConfig.h"
#include "CUnitKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppTransferManager.h>

QStringList CNUVMaster::slstFeatures;
QStringList CNUVMaster::slstClientFeature;
const char *const CNUVMaster::kProtocolLevel = "15";


QString CNUVMaster::AdminXmppPassword()
{
    const CBuildTraits *pTraits = CBuildTraits::current();
    return pTraits ? pTraits->adminXmppPassword() : QString();
}

QString CNUVMaster::ParticipantXmppPassword()
{
    return CUnitConfig::stringValue(QStringLiteral("accounts/visitor_password"), QStringLiteral("p6ostrek9wy"));
}

CNUVMaster::CNUVMaster(CMainWindow *pWindow, QObject *)
    : QObject(nullptr)
    , mpMainWindow(pWindow)
{
    const CBuildTraits *pTraits = CBuildTraits::current();
    const bool bGatewayBuild = pTraits && pTraits->isGateway();

    mcReloginTimer.setSingleShot(true);
    connect(&mcReloginTimer, &QTimer::timeout, this, &CNUVMaster::SlotRelogin);

    mstrAppPath = EngineWindow::applicationFolder(pWindow);
    mstrDataPath = EngineWindow::dataFolder(pWindow);
    sstrPath = mstrDataPath;

    mpData.reset(new CNUVData(this));
    mpData->CreateAppAdminList();
    mpData->CreateMasterList();
    mpData->mstrDocumentsPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    mpData->mstrPicturesPath = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    mpData->mstrMoviesPath = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);

    mpSqlite = new CSqlite(this, mstrDataPath);
    mpVault = new CPasswordVault(mstrDataPath);

    mpData->mstrAppName = EngineWindow::applicationName(pWindow);
    mpData->mstrAppPath = mstrAppPath;
    mpData->mstrDataPath = mstrDataPath;
    mpData->mstrConfigPath = EngineWindow::configFolder(pWindow);

    mbPresenting = false;
    mbMessagePosted = false;
    if (bGatewayBuild) {
        mbGateway = true;
        sbWindowGateway = true;
        mstrUserName = mpData->GetAppAdminName();
        CheckForMediaMode();
        // Not a child of the engine: a logout deletes the engine's children.
        mpViewerClient = new CLinuxViewerClnt(this);
        // The unit's database: only the room unit's own client writes there.
        mpSql = new CSql(this, QString());
    }
    mbFirstLogin = false;

    InitUi();

    mbLoggedIn = false;
    mpData->mstrLanguage = QStringLiteral("en");
    mpData->mbViewing = false;
    mbCaptureCard = false;
    mbMirroring = false;

    CNUVFunc::WriteLog(QStringLiteral("CNUVMaster"), QStringLiteral("ConstructorBeforeChk"));
    if (mbGateway) {
        CNUVFunc::WriteLog(QStringLiteral("CNUVMaster"), QStringLiteral("Constructor"));
        mpApiClient = new CNuvApiClient(this);
    }

    EngineWindow::connectEngine(pWindow, this);
}

CNUVMaster::~CNUVMaster()
{
    if (mpMouseClient) {
        mpMouseClient->CloseCollaborationSocket();
        delete mpMouseClient;
        mpMouseClient = nullptr;
    }
    delete mpPrefrences;
    mpPrefrences = nullptr;
    mpLogin.reset();
    mpData.reset();
    delete mpApiClient;
    delete mpViewerClient;
    delete mpNotification;
    delete mpSql;
    // Made without a parent (a logout deletes the engine's children, and
    // these outlive a session); the store and the vault go last, as the
    // others may still write to them.
    delete mpChat;
    delete mpTpAppFeature;
    if (mpRegSocket) {
        mpRegSocket->disconnect(this);
        mpRegSocket->abort();
        delete mpRegSocket;
    }
    delete mpSqlite;
    delete mpVault;
}

// ------------------------------------------------------------ flag files

bool CNUVMaster::flagFile(const char *pszName) const
{
    return QFileInfo::exists(mpData->mstrConfigPath + QLatin1String(pszName));
}

void CNUVMaster::CheckForMediaMode()
{
    mpData->mbMediaMode = false;
    mpData->mbMediaMode = flagFile("/Media.txt");
}

bool CNUVMaster::CheckRunningPip() const { return flagFile("/runningpip.txt"); }
bool CNUVMaster::CheckRunningCard() const { return flagFile("/running.txt"); }
bool CNUVMaster::CheckRunningCardTwo() const { return flagFile("/running2.txt"); }
bool CNUVMaster::CheckForPresentMode() const { return flagFile("/chkPresentationMode.txt"); }


// ------------------------------------------------------------ room login

QString CNUVMaster::GetLocationIP(const QString &strName)
{
    // Within the login's own wait: an unresolvable name (a mistyped address
    // is one) held the window for the resolver's whole time before.
    const QString strAscii = QString::fromLatin1(strName.toLatin1());
    const QHostAddress oAddress = CHostName::addressWithin(strAscii, knLoginWaitMs);
    mhashResolvedUnits.insert(strName, oAddress);
    if (oAddress.protocol() == QAbstractSocket::IPv4Protocol)
        return oAddress.toString();
    return strName;
}

void CNUVMaster::CallNUVDataLogin(const QString &strAddress, const QString &strUser, const QString &strRoomCode,
                                  const QString &strLoginJid, const QString &strPassword, bool bAdvanced)
{
    mstrLoginJid = strLoginJid;
    mstrUserName = CNUVFunc::Encryption(strUser, false);
    mstrRoomCode = strRoomCode;
    mpData->mstrRoomCode = strRoomCode;
    mstrUnitAddress = strAddress;
    mpData->mstrUnitAddress = strAddress;

    if (strPassword.trimmed().isEmpty() && mnLoginType == 1)
        mstrPassword = mbGateway ? AdminXmppPassword() : ParticipantXmppPassword();
    else
        mstrPassword = strPassword;
    mpData->mstrPassword = mstrPassword;
    mbAdvancedLogin = bAdvanced;

    if (mstrRegResult == QLatin1String("1")) {
        if (mpData->mstrUserName == mstrUserName && mstrRegRoomCode == mstrRoomCode) {
            CallLogin();
        } else if (mpData->mstrUserName != mstrUserName) {
            SendRegCommand();
        } else {
            ConnectToRegisterServer(mstrUnitAddress);
            SendRegCommand();
        }
    } else {
        ConnectToRegisterServer(mstrUnitAddress);
        SendRegCommand();
    }
    mpData->mstrLoginJid = mstrLoginJid;
    mpData->mstrUserName = mstrUserName;
}

void CNUVMaster::ConnectToRegisterServer(const QString &strAddress)
{
    if (!mpRegSocket) {
        mpRegSocket = new QTcpSocket;
        // A record and its answer, each in one segment: no Nagle wait.
        connect(mpRegSocket, &QAbstractSocket::connected, mpRegSocket,
                [pSocket = mpRegSocket]() { pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        // Replies come without terminator and fall into reads as the timing
        // wants: the reader cuts them apart (and joins them) by their grammar.
        auto *pReader = new CDisplayReplyReader(mpRegSocket);
        connect(pReader, &CDisplayReplyReader::replyReceived, this, &CNUVMaster::onSlotReadSocketData);
    }
    if (mpRegSocket->state() == QAbstractSocket::UnconnectedState) {
        // A name is looked up within the login's own wait (a mistyped
        // address, "127.0.0.19896", is a name to the resolver); the socket's
        // own wait would look it up without a bound.
        // A name the login's lookup just found nothing for is not looked up
        // again.
        QElapsedTimer oClock;
        oClock.start();
        const QHostAddress oAddress = mhashResolvedUnits.contains(strAddress) && QHostAddress(strAddress).isNull()
            ? mhashResolvedUnits.value(strAddress)
            : CHostName::addressWithin(strAddress, knLoginWaitMs);
        if (!oAddress.isNull()) {
            mhashResolvedUnits.insert(strAddress, oAddress);
            mpRegSocket->connectToHost(oAddress, knDisplayPort, QIODevice::ReadWrite);
        }
        const int nLeftMs = int(qMax<qint64>(1, knLoginWaitMs - oClock.elapsed()));
        if (oAddress.isNull() || !mpRegSocket->waitForConnected(nLeftMs)) {
            mpRegSocket->abort();
            EngineWindow::setLoginButtonText(mpMainWindow, tr("Login"));
            EngineWindow::showNotice(mpMainWindow, tr("Network timed out."), 3);
        } else {
            // On the unit itself the display link is the unit's own: it opens
            // with the unit key (nothing goes to another machine).
            CUnitKey::present(mpRegSocket);
        }
    }
}

void CNUVMaster::DisconnectFrmRegisterServer()
{
    if (!mpRegSocket)
        return;
    mpRegSocket->disconnect(this);
    mpRegSocket->abort();
    mpRegSocket->deleteLater();
    mpRegSocket = nullptr;
}

void CNUVMaster::SendCommand(const QByteArray &baCommand)
{
    if (!mpRegSocket)
        return;
    if (mpRegSocket->state() == QAbstractSocket::UnconnectedState) {
        // The address the login found for the unit's name; a name it found
        // none for is not looked up again here, without a bound.
        const QHostAddress oAddress = QHostAddress(mstrUnitAddress).isNull()
            ? mhashResolvedUnits.value(mstrUnitAddress) : QHostAddress(mstrUnitAddress);
        if (oAddress.isNull())
            return;
        mpRegSocket->connectToHost(oAddress, knDisplayPort, QIODevice::ReadWrite);
        if (!mpRegSocket->waitForConnected(2000)) {
            // A failed attempt must leave the socket unconnected for the next one.
            mpRegSocket->abort();
            return;
        }
        CUnitKey::present(mpRegSocket);
    }
    if (mpRegSocket->state() != QAbstractSocket::ConnectedState)
        return;
    mpRegSocket->write(baCommand);
    mpRegSocket->waitForBytesWritten(500);
    CNUVFunc::WriteLog(QStringLiteral("CWMSC"), QStringLiteral("SC"));
}

QByteArray CNUVMaster::RegisterRecord(const QString &strProof) const
{
    return CRegisterRecord(mstrUserName, mstrPassword, mstrRoomCode, mstrUnitAddress, QLatin1String(kProtocolLevel),
                           QString(), strProof)
        .bytes();
}

void CNUVMaster::SendRegCommand()
{
    SendCommand(RegisterRecord());
}

void CNUVMaster::onSlotReadSocketData(const QString &strText)
{
    if (!mpRegSocket)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"), QStringLiteral("SRSD"));
    ProcessSocketData(strText);
}

void CNUVMaster::ProcessSocketData(QString strText)
{
    if (strText.contains(QLatin1String("<Register>"))) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"), QStringLiteral("REG"));
        const CRegisterRecord oReply = CRegisterRecord::parse(strText);
        mstrReplyUN = oReply.UN;
        mstrReplyPwd = oReply.Pwd;
        mstrReplyRcode = oReply.Rcode;
        mstrReplyP1 = oReply.P1;
        mstrReplyP2 = oReply.P2;
        mstrReplyP3 = oReply.P3;
        mstrReplyP4 = oReply.P4;
        const bool bProofAnswered = mbProofSent;
        mbProofSent = false;
        const QString strHolderOf = mstrUnitAddress + QLatin1Char('\n') + mstrUserName;
        if (mstrReplyUN == QLatin1String("1") && !mstrReplyP4.isEmpty()) {
            mstrHolderPassword = mstrReplyP4;
            mstrHolderOf = strHolderOf;
        }

        const QStringList lstPwd = mstrReplyPwd.split(QLatin1Char('-'));
        mpData->SetT7Version(lstPwd.value(1).toInt());
        EngineWindow::setLoginButtonText(mpMainWindow, tr("Login"));
        if (mstrReplyPwd.isEmpty() || mpData->GetT7Version() <= 14) {
            EngineWindow::unitIsOld(mpMainWindow);
            return;
        }
        if (mstrReplyUN.trimmed() == QLatin1String("-2")) {
            // The unit still has this name in the room, maybe from this
            // client's own earlier session: its challenge is answered with
            // the proof of holding the name's XMPP password, once.
            if (!bProofAnswered && !mstrReplyP4.isEmpty() && !mstrHolderPassword.isEmpty()
                && mstrHolderOf == strHolderOf) {
                CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"), QStringLiteral("HOLD"));
                mbProofSent = true;
                SendCommand(RegisterRecord(CRegisterRecord::holderProof(CRegisterRecord::holderKey(mstrHolderPassword),
                                                                        mstrReplyP4, mstrUserName)));
                return;
            }
            if (mstrReplyP3.trimmed().isEmpty()) {
                mnLoginType = 1;
                EngineWindow::setHiddenItems(mpMainWindow, 2, false);
                EngineWindow::showNotice(mpMainWindow, tr("Nick name already in use please try with another nick name."), 3);
            } else {
                mnLoginType = 2;
                EngineWindow::setHiddenItems(mpMainWindow, 3, false);
                EngineWindow::openAdvancedLogin(mpMainWindow);
                EngineWindow::showNotice(mpMainWindow, tr("User name already in use please try with another user name."), 3);
            }
            mstrRegResult = QStringLiteral("0");
            EngineWindow::clearRoomCode(mpMainWindow);
            return;
        }
        if (mstrReplyP3.isEmpty()) {
            mpData->mstrGroupId = QStringLiteral("4");
            mnLoginType = 1;
            if (mstrReplyUN == QLatin1String("0"))
                EngineWindow::setHiddenItems(mpMainWindow, 2, false);
            CheckForSuccess();
        } else {
            mpData->mstrGroupId = mstrReplyP3;
            if (mstrReplyP3 == QLatin1String("4") || mstrReplyP3 == QLatin1String("9")) {
                EngineWindow::setHiddenItems(mpMainWindow, 3, true);
                CheckForSuccess();
            } else {
                mnLoginType = 2;
                EngineWindow::setHiddenItems(mpMainWindow, 3, false);
                EngineWindow::openAdvancedLogin(mpMainWindow);
            }
        }
        if (!mstrReplyRcode.trimmed().isEmpty())
            EngineWindow::setHiddenItems(mpMainWindow, 1, false);
        return;
    }
    if (strText.startsWith(QLatin1String("getVol|"))) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"), QStringLiteral("GTV"));
        const double dVolume = strText.mid(7).trimmed().toDouble();
        if (mpData->GetOsType() == 0)
            emit onGetVolume(int(dVolume * 100));
        else if (mpData->GetOsType() == 1)
            emit onGetVolume(int(dVolume));
        return;
    }
    if (strText.startsWith(QLatin1String("getPlS|"))) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"), QStringLiteral("GPLS"));
        emit PlsRecived(strText.mid(7).trimmed().toInt());
        return;
    }
    if (strText.startsWith(QLatin1String("getFeature|"))) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"), QStringLiteral("GFET"));
        SetFeatureList(strText.split(QLatin1Char('|')).value(1));
        return;
    }
    if (strText.startsWith(QLatin1String("-3"))) {
        if (!mbLoggedIn)
            return;
        if (mbGateway) {
            mpData->mbMediaPlaying = true;
            EngineWindow::raiseGatewayLater(mpMainWindow, 3000);
        }
        mediaPanelStatus(strText, 1);
        // Media took the first screen from this presentation.
        if (mbPresenting && mpData->mnScreenNumber == 1)
            CommandForNotification(QStringLiteral("-ksbPause"), QStringLiteral("1"));
        return;
    }
    if (strText.startsWith(QLatin1String("-1"))) {
        if (!mbLoggedIn)
            return;
        if (mbGateway) {
            mpData->mbMediaPlaying = false;
            // The room screens come back once the media has gone.
            SendMessageToNUVPlayer();
        }
        mediaPanelStatus(strText, 0);
        resumeAfterMedia();
        // A play-state reply may have arrived in the same read.
        if (strText.contains(QLatin1String("getPlS|")))
            ProcessSocketData(strText.mid(2));
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("CWMSRSD"), QStringLiteral("ELS"));
    if (strText.contains(QLatin1String("-1")))
        resumeAfterMedia();
    mediaPanelStatus(strText, -1);
}

// The media has gone from the first screen: a presentation the user has not
// paused goes on.
void CNUVMaster::resumeAfterMedia()
{
    if (mbPresenting && mpData->mnScreenNumber == 1 && EngineWindow::pauseOffered(mpMainWindow))
        CommandForNotification(QStringLiteral("-ksbPause"), QStringLiteral("0"));
}

// The media panel follows the display program's status texts: while this
// client plays nothing itself, "-3" (1) and "-1" (0) say whether someone
// else's media plays; every text (-1: a play position) reaches the panel.
void CNUVMaster::mediaPanelStatus(const QString &strText, int nStatus)
{
    QWidget *pMedia = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("Multimedia_Window"));
    if (nStatus >= 0) {
        bool bPlayState = false;
        if (pMedia)
            PartCall::invokeReturning(pMedia, "HasPlayState", Q_RETURN_ARG(bool, bPlayState));
        if (!bPlayState) {
            mpData->mbMediaPlaying = nStatus == 1;
            if (pMedia)
                emit MediaStatusChange(nStatus);
        }
    }
    if (pMedia)
        PartCall::invoke(pMedia, "SlotReadMediaProgress", Q_ARG(QString, strText));
}

void CNUVMaster::CheckForSuccess()
{
    mstrRegResult = mstrReplyUN;
    mstrRegRoomCode = mstrReplyRcode;
    mnUnitValue = mstrReplyP2.toInt();

    const QStringList lstPwd = mstrReplyPwd.split(QLatin1Char('-'));
    if (lstPwd.size() > 2) {
        sbDisplayLog = lstPwd.at(2).toInt() != 0;
        mpData->SetOsType(lstPwd.size() > 3 ? lstPwd.at(3).toInt() : 0);
    } else {
        mpData->SetOsType(0);
    }
    mpData->mstrOwnAddress = lstPwd.value(0);

    const bool bAccepted = mstrReplyUN == QLatin1String("1");
    const int nWaitMs = mstrReplyP1 == QLatin1String("1") ? 2000 : 0;
    if ((mstrReplyRcode.isEmpty() && bAccepted) || (mstrReplyRcode == mstrRoomCode && bAccepted)) {
        if (nWaitMs > 0)
            QTimer::singleShot(nWaitMs, Qt::PreciseTimer, this, &CNUVMaster::CallLogin);
        else
            CallLogin();
        return;
    }
    if (mpData->IsThisAppAdmin(mstrUserName)) {
        mbFirstLogin = true;
        mpData->mstrGroupId = QStringLiteral("4");
        mpData->mstrRoomCode = mstrReplyRcode;
        QTimer::singleShot(mstrReplyP1 == QLatin1String("1") ? 1000 : 0, Qt::PreciseTimer, this, &CNUVMaster::CallLogin);
        QTimer::singleShot(100, this, &CNUVMaster::SlotSetFstLoginFalse);
        return;
    }
    if (mstrRoomCode.trimmed().isEmpty()) {
        EngineWindow::setHiddenItems(mpMainWindow, 1, false);
        EngineWindow::showRoomCodeHint(mpMainWindow, tr("Please provide a room code."));
        return;
    }
    if (mstrReplyRcode == mstrRoomCode) {
        EngineWindow::showNotice(mpMainWindow, tr("You are not authorized to login to this room."), 3);
        return;
    }
    if (bAccepted) {
        EngineWindow::setHiddenItems(mpMainWindow, 1, false);
        EngineWindow::showRoomCodeHint(mpMainWindow,
                                       tr("You are not authenticated to join this room. Room code does not match."));
        return;
    }
    EngineWindow::showNotice(mpMainWindow, tr("You are not authorized to login to this room."), 3);
}

void CNUVMaster::SlotSetFstLoginFalse()
{
    mbFirstLogin = false;
}

void CNUVMaster::CallLogin()
{
    EngineWindow::hideRoomCodeHint(mpMainWindow);
    if (!mpLogin)
        mpLogin.reset(new CLogin(this));
    // The XMPP password: the unit's own accounts have theirs; anyone else's
    // is the one the unit set at this admission (its reply's P4). A unit
    // that sets none (an older one) registered the account with the
    // participant password.
    QString strRolePassword = ParticipantXmppPassword();
    if (mpData->IsThisAppAdmin(mstrUserName))
        strRolePassword = AdminXmppPassword();
    else if (!mstrReplyP4.isEmpty())
        strRolePassword = mstrReplyP4;
    if (!mbAdvancedLogin)
        mpLogin->loginCallRoster(mstrUnitAddress, mstrUserName, mstrPassword, strRolePassword);
    else
        mpLogin->loginCallAdvanceRoster(mstrLoginJid, mstrPassword, mstrUserName, mstrUnitAddress);
    connect(mpLogin.data(), &CLogin::ErrorGenrated, this, &CNUVMaster::onSlotErrorGenratedRecived,
            Qt::UniqueConnection);
    connect(mpLogin.data(), &CLogin::SessionLost, this, &CNUVMaster::onSlotSessionLost, Qt::UniqueConnection);
    ConnectLoginSignals();
}

void CNUVMaster::loginSuccess(bool bOk)
{
    // The store keeps only the chat of the day, which the chat window shows.
    CChat::keepOnlyToday(mpSqlite);
    emit loggedIn(bOk);
    WriteLocationTable();
    mbLoggedIn = true;
    mcReloginTimer.stop();
    mbReloginAttempt = false;
    mnReloginTries = 0;
    CFileTrasfer::AttachToSession(this);
    CreateNotificationBridge();
    if (mbGateway) {
        const QString strShareFile = mpData->mstrConfigPath + QStringLiteral("/ShareDirPath.txt");
        QFile oFile(strShareFile);
        if (oFile.exists() && oFile.open(QIODevice::ReadOnly | QIODevice::Text))
            mpData->mstrSharePath = QString::fromUtf8(oFile.readAll()).trimmed() + QLatin1Char('/');
        else
            mpData->mstrSharePath = CUnitConfig::sysPath(QStringLiteral("/var/www/TessaloData/"));
        mpData->mlstSharePaths = QStringList() << mpData->mstrSharePath;
        mpData->mstrMasterPath = CFileTrasfer::PairFolder();
        GetFeatureList();
        // What an earlier run left is of no room now.
        PublishRoomPeers(true);
    }
    // A participant asks for its list when the unit's admin account shows up
    // in the room's presence (CLogin::OnSlotPresenceChanged).
    if (mpViewerClient)
        mpViewerClient->SendCommand(CLinuxViewerClnt::knLoggedIn);
    if (bOk)
        StartStreamServer();
    if (bOk && !mbGateway) {
        // Every login starts from the default preferences.
        delete mpPrefrences;
        mpPrefrences = new CPrefrences(this, nullptr);
        CheckForAutoHideClient();
    }
    QTimer::singleShot(20000, this, &CNUVMaster::SlotInitTPtyAppFeture);
}

void CNUVMaster::getVol()
{
    SendCommand(QByteArrayLiteral("getVol|"));
}

void CNUVMaster::SetVol(int nValue)
{
    double dLevel = -1;
    if (mpData->GetOsType() == 0)
        dLevel = nValue / 100.0;
    else if (mpData->GetOsType() == 1)
        dLevel = nValue;
    SendCommand(QByteArrayLiteral("setVol|") + QByteArray::number(dLevel, 'g', 6));
}

void CNUVMaster::GetMediaPlayStatus()
{
    SendCommand(QByteArrayLiteral("getPlS"));
}

void CNUVMaster::slotShowRcode()
{
    SendCommand(QByteArrayLiteral("showRcode|"));
}

void CNUVMaster::slotGetRcode()
{
    SendCommand(QByteArrayLiteral("getRcode|"));
}
