// The room unit's own client keeps the room display program told what to
// show, switches the display configuration for energy saving, reports the
// capture inputs' states to the pairing master, keeps the whiteboard flag
// file and starts applications, the whiteboard and the unit's power commands.
//
// Outside programs are always a program path (a setting in [programs] of
// unit.ini) and an argument list; no text reaches a shell.

#include "CNUVMaster.h"

#include "CEngineWindow.h"
#include "CLinuxViewerClnt.h"
#include "CLogin.h"
#include "CNUVData.h"
#include "CSql.h"
#include "CNUVFunc.h"
#include "CUnitConfig.h"
#include "CPartCall.h"
#include "CChildProcess.h"

#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

namespace {

const int knCardCheckMs = 5000;
// The launcher's command text comes from the control server and the panels:
// one application word, optionally followed by one argument (an address).
const int knMaxLaunchText = 2048;

bool anyonePresenting(const CNUVData *pData)
{
    for (const participantDetails &oRecord : pData->mmapParticipants)
        if (oRecord.mnState == 1)
            return true;
    return false;
}

// Runs a program and forgets it; nothing waits for it or reads its outcome.
void runDetached(const QString &strProgram, const QStringList &lstArgs, const char *pszLog)
{
    const bool bStarted = QProcess::startDetached(strProgram, lstArgs);
    CNUVFunc::WriteLog(QString::fromLatin1(pszLog), strProgram + (bStarted ? QStringLiteral(" 1") : QStringLiteral(" 0")));
}

} // namespace

// ------------------------------------------------------------ room display

// The display program hides its own screens while anything else is on the
// room display; media it plays itself is left alone.
//
// Both words name, each after a "|", the addresses of the members who may
// play media on the room display: staff members (every member of a room that
// admits nick names) whether they present or not, and the participants the
// unit let present. The display program takes Play records and the volume
// from them alone, each playing only its own relay's files (older display
// programs read the word and ignore the rest). While media plays and
// nothing else is shown, the list is sent again (with "<ShowAll>", which
// leaves the playing media in front) only when it changed.
void CNUVMaster::SendMessageToNUVPlayer()
{
    const bool bWhiteBoard = EngineWindow::whiteBoardOpen(mpMainWindow);
    QByteArray baPlayers;
    for (const QString &strAddress : AllowedPresenterAddresses())
        baPlayers += '|' + strAddress.toLatin1();
    if (anyonePresenting(mpData.data()) || CheckRunningCard() || CheckRunningCardTwo() || bWhiteBoard || mbMirroring) {
        SendCommand(QByteArrayLiteral("<HideAll>") + baPlayers);
        mbaPlayersTold = baPlayers;
    } else if (!mpData->mbMediaPlaying || baPlayers != mbaPlayersTold) {
        SendCommand(QByteArrayLiteral("<ShowAll>") + baPlayers);
        mbaPlayersTold = baPlayers;
    }
    UpdateViewerPresenters();
}

// Participants the unit granted the display, and staff members, who present
// (and play media) without asking. Each is named by the address it
// registered from with the display program (the unit's own login table),
// never by one it reported.
QStringList CNUVMaster::AllowedPresenterAddresses()
{
    QStringList lstAddresses;
    if (!mbGateway)
        return lstAddresses;
    for (const participantDetails &oRecord : mpData->mmapParticipants) {
        const bool bAllowed = mpData->msetGrantedJids.contains(oRecord.mstrBareJid) || oRecord.mnGroupId == 4;
        if (!bAllowed)
            continue;
        const QString strAddress = RegisteredAddress(oRecord);
        if (!strAddress.isEmpty() && !lstAddresses.contains(strAddress))
            lstAddresses << strAddress;
    }
    lstAddresses.sort();
    return lstAddresses;
}

QString CNUVMaster::RegisteredAddress(const participantDetails &oRecord, bool bKeep)
{
    QString strAddress = mpData->mhPresenterAddress.value(oRecord.mstrBareJid);
    if (strAddress.isEmpty() && mpSql) {
        const QHostAddress oAddress(mpSql->LoggedInLocation(oRecord.mstrUserName));
        bool bIpv4 = false;
        const quint32 nIpv4 = oAddress.toIPv4Address(&bIpv4);
        if (!oAddress.isNull())
            strAddress = bIpv4 ? QHostAddress(nIpv4).toString() : oAddress.toString();
        if (!strAddress.isEmpty() && bKeep)
            mpData->mhPresenterAddress.insert(oRecord.mstrBareJid, strAddress);
    }
    return strAddress;
}

void CNUVMaster::UpdateViewerPresenters(bool bForce)
{
    if (!mbGateway || !mpViewerClient)
        return;
    const QString strList = AllowedPresenterAddresses().join(QLatin1Char(' '));
    if (!bForce && strList == mstrViewerPresenters)
        return;
    mstrViewerPresenters = strList;
    mpViewerClient->SendCommand(int(CLinuxViewerClnt::knPresenters));
    mpViewerClient->SendCommand(strList.size());
    if (!strList.isEmpty())
        mpViewerClient->SendCommand(strList);
}

void CNUVMaster::NoteDisplayGrant(const QString &strBareJid)
{
    if (!mbGateway || strBareJid.isEmpty())
        return;
    // The viewer hears of the grant before the participant does, so the
    // stream that follows finds its address allowed.
    mpData->msetGrantedJids.insert(strBareJid);
    UpdateViewerPresenters();
}

void CNUVMaster::ViewerLinkRestored()
{
    if (!mbLoggedIn || !mpViewerClient)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CWMVLR"), QStringLiteral("VLR"));
    mpViewerClient->SendCommand(int(CLinuxViewerClnt::knLoggedIn));
    UpdateViewerPresenters(true);
    // The presentations the viewer showed ended with it: their presenters
    // are granted the display again, and their clients start streaming to
    // the viewer that is back.
    if (!mbGateway || !mpLogin)
        return;
    for (const participantDetails &oRecord : qAsConst(mpData->mmapParticipants)) {
        if (oRecord.mnState != 1 || oRecord.mstrBareJid.isEmpty())
            continue;
        CNUVFunc::WriteLog(QStringLiteral("CWMVLRP"), oRecord.mstrBareJid);
        mpLogin->NUVSendMessage(QStringLiteral("Present"), QStringLiteral("Command"), oRecord.mstrBareJid);
    }
}

// With energy saving on the display configuration may rest while the room is
// empty and no capture input is shown; otherwise it is kept on.
void CNUVMaster::SetGatewayDisplaySetting()
{
    const bool bInUse = !mpData->mmapParticipants.isEmpty() || CheckRunningCard();
    const bool bSaver = QFile::exists(mpData->mstrConfigPath + QStringLiteral("/energysaver.txt"));
    QString strScript;
    if (bInUse)
        strScript = QStringLiteral("/UnSetDisplayConf.sh");
    else if (bSaver)
        strScript = QStringLiteral("/SetDisplayConf.sh");
    else
        return;
    runDetached(CUnitConfig::programPath(QStringLiteral("sh"), QStringLiteral("/usr/bin/sh")),
                QStringList() << CUnitConfig::configPath() + strScript, "CWMGDS");
}

void CNUVMaster::onSlotSetCaptureCardState(bool bState)
{
    mbCaptureCard = bState;
    SendMessageToNUVPlayer();
    SetGatewayDisplaySetting();
    if (mpMainWindow)
        EngineWindow::raiseGatewayLater(mpMainWindow, 3000);
    CNUVFunc::WriteLog(QStringLiteral("CWMCCS"), bState ? QStringLiteral("1") : QStringLiteral("0"));
}

void CNUVMaster::onSlotSetMirroringState(bool bState)
{
    mbMirroring = bState;
    SendMessageToNUVPlayer();
    if (mpMainWindow)
        EngineWindow::raiseGatewayLater(mpMainWindow, 3000);
}

// ------------------------------------------------------------ capture-input reports

// A master account is in the room: report both inputs at the next check and
// afterwards on every change, at most once per input every 5 s.
void CNUVMaster::CheckForCaprureCardStates()
{
    mstrCard1State.clear();
    mstrCard2State.clear();
    auto makeTimer = [this](void (CNUVMaster::*pSlot)()) {
        QTimer *pTimer = new QTimer(this);
        connect(pTimer, &QTimer::timeout, this, pSlot);
        pTimer->start(knCardCheckMs);
        return pTimer;
    };
    if (mnUnitValue == 1) {
        if (!mpCardTimer1)
            mpCardTimer1 = makeTimer(&CNUVMaster::onSlotCheckHDMI1On);
    } else if (mnUnitValue == 2) {
        if (!mpCardTimer1 && !mpCardTimer2) {
            mpCardTimer1 = makeTimer(&CNUVMaster::onSlotCheckHDMI1On);
            mpCardTimer2 = makeTimer(&CNUVMaster::onSlotCheckHDMI2On);
        }
    }
}

void CNUVMaster::onSlotCheckHDMI1On()
{
    mnLastCardChecked = 1;
    const QString strState = (CheckRunningPip() || CheckRunningCard()) ? QStringLiteral("1") : QStringLiteral("0");
    if (strState == mstrCard1State)
        return;
    mstrCard1State = strState;
    SendNuvMsg(strState, QStringLiteral("CaptureCard1State"), mpData->GetT7MasterJid());
}

void CNUVMaster::onSlotCheckHDMI2On()
{
    mnLastCardChecked = 2;
    const QString strState = CheckRunningCardTwo() ? QStringLiteral("1") : QStringLiteral("0");
    if (strState == mstrCard2State)
        return;
    mstrCard2State = strState;
    SendNuvMsg(strState, QStringLiteral("CaptureCard2State"), mpData->GetT7MasterJid());
}

void CNUVMaster::CloseCheckCardStateTimer()
{
    for (QPointer<QTimer> *pTimer : {&mpCardTimer1, &mpCardTimer2}) {
        if (*pTimer) {
            (*pTimer)->stop();
            (*pTimer)->deleteLater();
        }
        *pTimer = nullptr;
    }
}

int CNUVMaster::GetNoOfCards() const
{
    QFile oFile(mpData->mstrConfigPath + QStringLiteral("/CaptureCardInfo.txt"));
    if (!oFile.open(QIODevice::ReadOnly))
        return 0;
    bool bOk = false;
    const int nCards = QString::fromLatin1(oFile.readAll()).trimmed().toInt(&bOk, 10);
    return bOk ? nCards : 0;
}

// ------------------------------------------------------------ whiteboard flag file

// Programs outside the client read "whiteboardon.txt" while the whiteboard is
// open on a unit with more than one screen.
void CNUVMaster::CreatRmvWhiteBrdFile(int nMode)
{
    const QString strFile = mpData->mstrConfigPath + QStringLiteral("/whiteboardon.txt");
    if (QGuiApplication::screens().size() > 1) {
        if (nMode == 1) {
            if (QFile::exists(strFile))
                return;
            QFile oFile(strFile);
            if (!oFile.open(QIODevice::WriteOnly)) {
                CNUVFunc::WriteLog(QStringLiteral("CWMWBF"), QStringLiteral("NOFILE"));
                return;
            }
            oFile.write("1");
            oFile.flush();
            oFile.waitForBytesWritten(100);
            oFile.close();
            // Read and write for the owner, read for everybody (0644).
            oFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                 | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            return;
        }
        if (nMode == 0 && QFile::exists(strFile))
            QFile::remove(strFile);
    }
    if (mbGateway && nMode == 0) {
        if (!EngineWindow::whiteBoardOpen(mpMainWindow))
            SendMessageToNUVPlayer();
    }
}

// ------------------------------------------------------------ launcher

// The command text names one application word (letters, digits, ".", "_",
// "-", not starting with "-"), then optionally one blank and one argument
// (an address), which travels as a single argument whatever it contains, as
// long as it holds no control characters and does not look like an option.
void CNUVMaster::StartCommand(const QString &strWhat)
{
    if (strWhat == QLatin1String("lync"))
        return;
    if (strWhat == QLatin1String("TessaloSettings.exe") || strWhat == QLatin1String("AppSettings.exe")) {
        EngineWindow::pressLogo(mpMainWindow);
        return;
    }
    if (strWhat == QLatin1String("whiteboard")) {
        const bool bBusy = mbGateway
            && (anyonePresenting(mpData.data()) || mbCaptureCard || mpData->mbMediaPlaying || CheckRunningCard()
                || CheckRunningCardTwo() || mbMirroring);
        EngineWindow::openWhiteBoard(mpMainWindow, bBusy);
        CreatRmvWhiteBrdFile(bBusy ? 0 : 1);
        return;
    }

    static const QRegularExpression s_reApp(QStringLiteral("^[A-Za-z0-9_.][A-Za-z0-9_.-]{0,63}$"));
    static const QRegularExpression s_reControl(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    const int nBlank = strWhat.indexOf(QLatin1Char(' '));
    const QString strApp = nBlank < 0 ? strWhat : strWhat.left(nBlank);
    const QString strArg = nBlank < 0 ? QString() : strWhat.mid(nBlank + 1).trimmed();
    if (strWhat.size() > knMaxLaunchText || !s_reApp.match(strApp).hasMatch() || strArg.contains(s_reControl)
        || strArg.startsWith(QLatin1Char('-'))) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSCX"), QStringLiteral("REFUSED ") + QString::number(strWhat.size()));
        return;
    }
    QStringList lstArgs;
    lstArgs << strApp;
    if (!strArg.isEmpty())
        lstArgs << strArg;
    lstArgs << mstrAppPath;
    // The launch is detached; the engine keeps one idle process object for
    // the last launch (a logout takes it with the engine's other children).
    if (mpLaunchProcess)
        mpLaunchProcess->deleteLater();
    mpLaunchProcess = new CChildProcess(this);
    runDetached(CUnitConfig::programPath(QStringLiteral("launchapp"), mstrAppPath + QStringLiteral("/LaunchApp.exe")),
                lstArgs, "CWMSCL");
}

// ------------------------------------------------------------ power

// The unit's own shutdown and reboot commands (settings [programs]/shutdown
// and [programs]/reboot). Only the unit's admin account reaches these (the
// dispatcher checks the sender).
void CNUVMaster::ShutDownSystem()
{
    runDetached(CUnitConfig::programPath(QStringLiteral("shutdown"), QStringLiteral("/sbin/shutdown")),
                QStringList() << QStringLiteral("-h") << QStringLiteral("now"), "CWMSDS");
}

void CNUVMaster::RestartSystem()
{
    runDetached(CUnitConfig::programPath(QStringLiteral("reboot"), QStringLiteral("/sbin/reboot")), QStringList(),
                "CWMRS");
}
