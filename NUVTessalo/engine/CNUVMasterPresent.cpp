// Presenting and viewing. A participant presents its screen by starting the
// presentation server (one scrambled argument naming the room unit, port 9990
// and the user); while it presents it publishes "Presenting|" + group. The
// room unit shares its own screen with "Share"; a viewer answers with its
// address ("CommandIp") and says "CloseDisplay" when it stops.
//
// Outside programs are started with a program path from the installation's
// [programs] settings and an argument list, never through a shell; the ones
// this client started are ended through their own handles first.

#include "CNUVMaster.h"

#include "CEngineTrace.h"

#include "CLinuxViewerClnt.h"
#include "CLogin.h"
#include "CEngineWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CUnitConfig.h"
#include "CChildProcess.h"
#include "CHostName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <QXmppUtils.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char *const kPresentationServer = "NUVPresentationServer";
const char *const kGatewayControl = "KSBClient-Linux.exe";
const char *const kViewer = "NUVViewer";
const int knPresentationPort = 9990;
const int knUnitStreamPort = 9992;
const int knBandwidthIntervalMs = 2000;

// The processes this client started that still run the program strName (by
// the process name, or the first word of the command line, as "killall"
// tells them). Every process the client starts ends with it (CChildProcess),
// so a copy of an earlier session or of a restart whose handle was replaced
// is a child of this process still; a program of that name that this client
// did not start (the room unit's own viewer and relay when the unit runs on
// the same machine, another installation, another user's client) is not.
QList<pid_t> ownCopiesOf(const QString &strName)
{
    QList<pid_t> lstPids;
    const QByteArray baName = strName.toLocal8Bit();
    const QByteArray baShortName = baName.left(15); // the kernel keeps 15 bytes
    const QByteArray baOwnPid = QByteArray::number(qint64(::getpid()));
    const QStringList lstEntries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strEntry : lstEntries) {
        bool bOk = false;
        const int nPid = strEntry.toInt(&bOk);
        if (!bOk || nPid < 1)
            continue;
        const QString strDir = QStringLiteral("/proc/") + strEntry;
        QFile oStatus(strDir + QStringLiteral("/status"));
        if (!oStatus.open(QIODevice::ReadOnly))
            continue;
        QByteArray baProcName;
        QByteArray baParent;
        for (const QByteArray &baLine : oStatus.readAll().split('\n')) {
            if (baLine.startsWith("Name:"))
                baProcName = baLine.mid(5).trimmed();
            else if (baLine.startsWith("PPid:"))
                baParent = baLine.mid(5).trimmed();
        }
        if (baParent != baOwnPid)
            continue;
        QFile oCmdline(strDir + QStringLiteral("/cmdline"));
        QByteArray baFirst;
        if (oCmdline.open(QIODevice::ReadOnly)) {
            baFirst = oCmdline.readAll();
            const int nNul = baFirst.indexOf('\0');
            if (nNul >= 0)
                baFirst.truncate(nNul);
            baFirst = baFirst.mid(baFirst.lastIndexOf('/') + 1);
        }
        if (baProcName == baShortName || baFirst == baName)
            lstPids << pid_t(nPid);
    }
    return lstPids;
}

} // namespace

void CNUVMaster::EndProgram(QProcess *pProcess, const QString &strName)
{
    if (pProcess && pProcess->state() != QProcess::NotRunning) {
        pProcess->kill();
        pProcess->waitForFinished(1000);
    }
    // Copies started before (an earlier session, a restart whose handle was
    // replaced) are reached by name, among this client's own processes only:
    // ending every process of the name on the machine ended the room unit's
    // viewer and relay at each participant's logout when both ran on one
    // machine.
    for (const pid_t nPid : ownCopiesOf(strName))
        ::kill(nPid, SIGKILL);
}

QString CNUVMaster::PresentationArgument(const QString &strAddress) const
{
    const QString strPlain = QStringLiteral("NUV -ksbconnecthost ") + strAddress
        + QStringLiteral(" -ksbconnectport ") + QString::number(knPresentationPort)
        + QStringLiteral("  -ksbquad 0 -ksbuser ") + mstrUserName + QStringLiteral("  -ksbdisablelog ");
    return CNUVFunc::Encryption(strPlain, true);
}

// ------------------------------------------------------------ presenting

void CNUVMaster::StartDisplay(const QString &strAddress, bool bRestart)
{
    engineTrace("StartDisplay", strAddress + QLatin1Char(' ') + engineTraceFlag(bRestart));
    const QString strArgument = PresentationArgument(strAddress);
    CNUVFunc::WriteLog(QStringLiteral("Startdisplay"), strAddress);
    if (mbPresenting && !bRestart)
        return;

    // A copy that has ended (its viewer went away) gives way to the new one.
    if (mpPresentationProcess && mpPresentationProcess->state() == QProcess::NotRunning)
        mpPresentationProcess->deleteLater();
    QProcess *pProcess = new CChildProcess(this);
    mpPresentationProcess = pProcess;
    pProcess->setWorkingDirectory(mstrAppPath);
    pProcess->start(CUnitConfig::programPath(QLatin1String(kPresentationServer),
                                             mstrAppPath + QLatin1Char('/') + QLatin1String(kPresentationServer)),
                    QStringList() << strArgument, QIODevice::ReadWrite);
    if (!pProcess->waitForStarted(2000)) {
        // Nothing is shown on the room display: say so, and do not tell the
        // room that this client presents.
        CNUVFunc::WriteLog(QStringLiteral("Startdisplay"), QStringLiteral("NS ") + pProcess->errorString());
        pProcess->deleteLater();
        if (mpMainWindow)
            EngineWindow::showNotice(mpMainWindow, tr("The presentation could not be started."), 3);
        return;
    }
    if (bRestart)
        return;

    mstrPresentingTo = strAddress;
    mbPresenting = true;
    mpData->mbPresenting = true;
    if (mpLogin)
        mpLogin->SendNewPresence(QStringLiteral("Presenting|") + mpData->mstrGroupId, 1);
    StartBandwidthChecking();
}

void CNUVMaster::StopDisplay(const QString &, bool bForce)
{
    if (mbPresenting || bForce)
        EndProgram(mpPresentationProcess, QLatin1String(kPresentationServer));
    if (!mbPresenting)
        return;
    // A user of login form 2 shares media with the presentation.
    if (mnLoginType == 2)
        stopMediaPanel();
    mbAudioChannel = false;
    StopAudioChannel();
    if (mpLogin)
        mpLogin->SendNewPresence(QStringLiteral("NotPresenting|") + mpData->mstrGroupId, 1);
    mbPresenting = false;
    mpData->mbPresenting = false;
    StopBandwidthChecking();
}

// ------------------------------------------------------------ network speed

void CNUVMaster::StartBandwidthChecking()
{
    connect(&mBandwidthTimer, &QTimer::timeout, this, &CNUVMaster::SlotCalculateBandwidth, Qt::UniqueConnection);
    mBandwidthTimer.start(knBandwidthIntervalMs);
    mnMaxSpeed = 0;
    mfSlowSpeed = 0.0f;
    // A notice left from an earlier presentation would otherwise stay on top
    // of the desktop with nothing to fade it out.
    if (mpMainWindow)
        EngineWindow::closeNetworkNotice(mpMainWindow);
}

void CNUVMaster::StopBandwidthChecking()
{
    disconnect(&mBandwidthTimer, &QTimer::timeout, this, &CNUVMaster::SlotCalculateBandwidth);
    mBandwidthTimer.stop();
    if (mpMainWindow)
        EngineWindow::closeNetworkNotice(mpMainWindow);
}

void CNUVMaster::calculateBandwidth(float fSpeed)
{
    mfCurrentSpeed = fSpeed;
    if (mnMaxSpeed == 0)
        mnMaxSpeed = fSpeed < 54.0f ? 54 : int(fSpeed);
    else if (mnMaxSpeed > 0 && fSpeed > mnMaxSpeed)
        mnMaxSpeed = int(fSpeed);
    mfSlowSpeed = 30.0f;
    mfCriticalSpeed = 20.0f;
    CNUVFunc::WriteLog(QStringLiteral("Max Speed"), QString::number(mnMaxSpeed));
    CNUVFunc::WriteLog(QStringLiteral("Currnt Speed"), QString::number(fSpeed, 'g', 6));
    CNUVFunc::WriteLog(QStringLiteral("Slow Speed"), QString::number(mfSlowSpeed, 'g', 6));
    const int nSpeed = int(fSpeed);
    if (nSpeed < int(mfCriticalSpeed))
        EngineWindow::showBandwidthNotice(mpMainWindow, QStringLiteral("Critical"), fSpeed);
    else if (nSpeed < int(mfSlowSpeed))
        EngineWindow::showBandwidthNotice(mpMainWindow, QStringLiteral("Slow"), fSpeed);
}

// ------------------------------------------------------------ the room unit's side of viewing

void CNUVMaster::StopDisplayfromGateway(const QString &strAddress)
{
    engineTrace("StopDisplayfromGateway", strAddress);
    QProcess *pProcess = new CChildProcess(this);
    mpPresentationProcess = pProcess;
    connect(pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), pProcess,
            &QObject::deleteLater);
    pProcess->setWorkingDirectory(mstrAppPath);
    pProcess->start(CUnitConfig::programPath(QLatin1String(kGatewayControl),
                                             mstrAppPath + QLatin1Char('/') + QLatin1String(kGatewayControl)),
                    QStringList() << QStringLiteral("-ksbcontrolapp") << QStringLiteral("-ksbdisconnect")
                                  << strAddress);
    if (!pProcess->waitForStarted(1000)) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSDG"), QStringLiteral("NS ") + pProcess->errorString());
        pProcess->deleteLater();
    }
}

void CNUVMaster::SndStpDisplayMessage(const QString &, const QString &)
{
    if (mpLogin)
        mpLogin->NUVSendMessage(mpData->mstrOwnAddress, QStringLiteral("CloseDisplay"), mpData->GetT7AdminJid());
}

void CNUVMaster::ForceShutdownUserDisplay(const QString &strUser, const QString &strBareJid)
{
    engineTrace("ForceShutdownUserDisplay", strUser + QLatin1Char(' ') + strBareJid);
    // The viewer closes what that user still shows (code, length, name).
    if (mpViewerClient) {
        mpViewerClient->SendCommand(CLinuxViewerClnt::knCloseUserDisplay);
        mpViewerClient->SendCommand(strUser.size());
        mpViewerClient->SendCommand(strUser);
    }
    endAudioReceiverOf(strBareJid);
}

void CNUVMaster::ShowNameForViewDisplay(const QString &strUser)
{
    engineTrace("ShowNameForViewDisplay", strUser);
    if (mpMainWindow)
        EngineWindow::showNotice(mpMainWindow, strUser + tr(" has started View Main Display"), 1);
}

// ------------------------------------------------------------ viewing on a participant

void CNUVMaster::onSlotStartViewer(QString strFrom)
{
    engineTrace("onSlotStartViewer", strFrom);
    if (mbPresenting) {
        if (mpMainWindow)
            EngineWindow::askToShareScreen(mpMainWindow, strFrom);
        return;
    }
    if (mpData->mbViewing)
        return;
    mpData->mbViewing = true;
    RefreshFeaturePanel();
    if (mpData->mstrStreamingIp.isEmpty()) {
        // The room unit has a viewer of its own; a participant runs one
        // unless one runs already.
        if (!mbGateway && CheckProcessRun(kViewer) != 0)
            startParticipantViewer();
        mstrViewerJid = strFrom;
        QTimer::singleShot(1500, this, &CNUVMaster::onSlotSendCommandIp);
        EngineWindow::openWhiteBoard(mpMainWindow, true);
    }
}

QStringList CNUVMaster::ViewerArguments() const
{
    if (mpData->GetT7Version() > 13)
        return {QStringLiteral("--newConnect"), mpData->mstrUnitAddress + QLatin1Char(':') + QString::number(knUnitStreamPort)};
    return {QStringLiteral("--Listen"), QString::number(knPresentationPort)};
}

void CNUVMaster::startParticipantViewer()
{
    // The address becomes an argument of another program: only an IP
    // address or a host name goes there.
    if (mpData->GetT7Version() > 13 && !CHostName::isAddressOrName(mpData->mstrUnitAddress)) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSV"), QStringLiteral("NS unit address refused"));
        return;
    }
    QProcess *pProcess = new CChildProcess(this);
    mpViewerProcess = pProcess;
    connect(pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), pProcess,
            &QObject::deleteLater);
    pProcess->setWorkingDirectory(mstrAppPath);
    pProcess->start(CUnitConfig::programPath(QLatin1String(kViewer), mstrAppPath + QLatin1Char('/') + QLatin1String(kViewer)),
                    ViewerArguments(), QIODevice::ReadWrite);
    // A viewer that does not start is not reported; viewing goes on.
    if (!pProcess->waitForStarted(2000)) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSV"), QStringLiteral("NS ") + pProcess->errorString());
        pProcess->deleteLater();
    }
}

// Viewers of units above version 13 connect to the unit for its screen
// rather than waiting for it to be pushed to them ("CommandIp" starts no
// presentation there), so the unit serves its screen on 9992 while it shares
// it, and only then.
void CNUVMaster::startScreenServer()
{
    if (mpScreenServerProcess && mpScreenServerProcess->state() != QProcess::NotRunning)
        return;
    QProcess *pProcess = new CChildProcess(this);
    mpScreenServerProcess = pProcess;
    pProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    pProcess->setWorkingDirectory(mstrAppPath);
    connect(pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), pProcess,
            [pProcess](int nCode, QProcess::ExitStatus) {
                CNUVFunc::WriteLog(QStringLiteral("ScreenServer"), QStringLiteral("ended ") + QString::number(nCode));
                pProcess->deleteLater();
            });
    const QString strUser = mstrUserName.isEmpty() ? QStringLiteral("room") : mstrUserName;
    pProcess->start(CUnitConfig::programPath(QLatin1String(kPresentationServer),
                                             mstrAppPath + QLatin1Char('/') + QLatin1String(kPresentationServer)),
                    {QStringLiteral("--serve"), QString::number(knUnitStreamPort), strUser});
    if (!pProcess->waitForStarted(2000)) {
        CNUVFunc::WriteLog(QStringLiteral("ScreenServer"), QStringLiteral("NS ") + pProcess->errorString());
        pProcess->deleteLater();
        if (mpMainWindow)
            EngineWindow::showNotice(mpMainWindow, tr("The main display could not be shared."), 3);
    }
}

void CNUVMaster::stopScreenServer()
{
    if (!mpScreenServerProcess)
        return;
    QProcess *pProcess = mpScreenServerProcess;
    mpScreenServerProcess = nullptr;
    disconnect(pProcess, nullptr, pProcess, nullptr);
    CChildProcess::stop(pProcess, 2000);
    pProcess->deleteLater();
}

void CNUVMaster::AdmitScreenViewer(const QString &strAddress, bool bAdmit)
{
    engineTrace("AdmitScreenViewer", strAddress + QLatin1Char(' ') + engineTraceFlag(bAdmit));
    if (!mpScreenServerProcess || mpScreenServerProcess->state() != QProcess::Running)
        return;
    // The text goes on a line of the server's input: an address, or nothing.
    const QHostAddress oAddress(strAddress.trimmed());
    if (oAddress.isNull()) {
        CNUVFunc::WriteLog(QStringLiteral("ScreenServer"), QStringLiteral("NS not an address"));
        return;
    }
    mpScreenServerProcess->write((bAdmit ? QByteArrayLiteral("allow ") : QByteArrayLiteral("deny "))
                                 + oAddress.toString().toLatin1() + '\n');
    // The participant's viewer is already knocking: let it in at once.
    mpScreenServerProcess->waitForBytesWritten(1000);
}

// The kernel's process list: the short name in /proc/<pid>/stat is the
// text between the first "(" and the last ")", its state follows.
int CNUVMaster::CheckProcessRun(std::string strName)
{
    QDir oProc(QStringLiteral("/proc"));
    const QStringList lstEntries = oProc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &strEntry : lstEntries) {
        bool bPid = false;
        strEntry.toLongLong(&bPid);
        if (!bPid)
            continue;
        QFile oStat(QStringLiteral("/proc/") + strEntry + QStringLiteral("/stat"));
        if (!oStat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray baStat = oStat.read(512);
        const int nOpen = baStat.indexOf('(');
        const int nClose = baStat.lastIndexOf(')');
        if (nOpen < 0 || nClose < nOpen || nClose + 2 >= baStat.size())
            continue;
        if (baStat.at(nClose + 2) == 'Z')
            continue;
        // The kernel keeps 15 characters and the end: a longer name never
        // matches.
        const QByteArray baName = baStat.mid(nOpen + 1, nClose - nOpen - 1).left(15);
        if (baName == QByteArray::fromStdString(strName))
            return 0;
    }
    return 1;
}

void CNUVMaster::onSlotSendCommandIp()
{
    if (mpLogin)
        mpLogin->NUVSendMessage(mpData->mstrOwnAddress, QStringLiteral("CommandIp"), mstrViewerJid);
}

void CNUVMaster::onSlotStopViewer(QString strFrom)
{
    engineTrace("onSlotStopViewer", strFrom);
    if (mbGateway)
        return;
    mpData->mbViewing = false;
    RefreshFeaturePanel();
    EndProgram(mpViewerProcess, QLatin1String(kViewer));
    EngineWindow::closeWhiteBoard(mpMainWindow);
}

void CNUVMaster::SetGatewayViewState(bool bOn)
{
    if (mbGateway)
        return;
    mpData->mbViewing = bOn;
    if (!bOn) {
        RefreshFeaturePanel();
        if (!mbLoggedIn)
            return;
        SndStpDisplayMessage(QString(), QString());
    }
    if (mpData->mstrStreamingIp.isEmpty()) {
        EndProgram(mpViewerProcess, QLatin1String(kViewer));
        EngineWindow::closeWhiteBoard(mpMainWindow);
    }
}

// ------------------------------------------------------------ streaming addresses

void CNUVMaster::SlotGetStreamingIp(QString)
{
    if (mpData->mstrStreamingIp.isEmpty() && mpLogin)
        mpLogin->NUVSendMessage(QStringLiteral("GetStreamingIp"), QStringLiteral("Command"), mpData->GetT7AdminJid());
}

void CNUVMaster::SlotGetStreamingIpConf(QString)
{
    if (mpData->mstrStreamingIpConf.isEmpty() && mpLogin)
        mpLogin->NUVSendMessage(QStringLiteral("GetStreamingIpConf"), QStringLiteral("Command"),
                                mpData->GetT7AdminJid());
}

static QString firstLineOf(const QString &strPath)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream oStream(&oFile);
    return oStream.readLine().trimmed();
}

void CNUVMaster::onGetStreamingIpRecived(const QString &strFrom)
{
    engineTrace("onGetStreamingIpRecived", strFrom);
    if (mpLogin)
        mpLogin->NUVSendMessage(firstLineOf(mpData->mstrConfigPath + QStringLiteral("/streamingIp.txt")),
                                QStringLiteral("SetStreamingIp"), strFrom);
}

void CNUVMaster::onGetStreamingIpConfRecived(const QString &strFrom)
{
    engineTrace("onGetStreamingIpConfRecived", strFrom);
    if (mpLogin)
        mpLogin->NUVSendMessage(firstLineOf(mpData->mstrConfigPath + QStringLiteral("/streamingIpConf.txt")),
                                QStringLiteral("SetStreamingIpConf"), strFrom);
}

void CNUVMaster::onSlotSetStreamingIpRecived(QString strAddress, QString strHost)
{
    engineTrace("onSlotSetStreamingIpRecived", strAddress + QLatin1Char(' ') + strHost);
    mpData->mstrStreamingIp = strAddress;
}

void CNUVMaster::onSlotSetStreamingIpConfRecived(QString strAddress, QString strHost)
{
    engineTrace("onSlotSetStreamingIpConfRecived", strAddress + QLatin1Char(' ') + strHost);
    mpData->mstrStreamingIpConf = strAddress;
}

// ------------------------------------------------------------ participant list

void CNUVMaster::ParticipantAdded(bool bAdded, bool bFlag, const QString &strBareJid)
{
    engineTrace("ParticipantAdded", engineTraceFlag(bAdded) + engineTraceFlag(bFlag) + QLatin1Char(' ') + strBareJid);
    emit UpdateParticipantTable(bAdded);
    PublishRoomPeers();
    if (bAdded)
        return;
    if (!strBareJid.isEmpty() && strBareJid == mpData->GetPairingJid()) {
        mpData->ClearPairing();
        PublishRoomPeers();
        EngineWindow::setPairingDetails(mpMainWindow, 0);
    }
    EngineWindow::removeFromChat(mpMainWindow, QXmppUtils::jidToUser(strBareJid));
}
