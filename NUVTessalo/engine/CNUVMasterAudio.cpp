// Audio channels. The room unit gives every presenter an audio port of its
// own (the odd ports 7001 to 7023: each receiver also takes the port above
// its own for RTCP), starts one receiver program per port and tells the
// presenter the port with "CommandPort"; the presenter switches its audio
// devices and starts its sender towards unit address and port. A port is
// taken while a process named port + ".exe" runs on the unit.

#include "CNUVMaster.h"

#include "CEngineTrace.h"

#include "CLogin.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CUnitConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Steps of two from 7001 to 7023 give twelve ports, which caps the number of presenters with sound
// at twelve.
const int knFirstAudioPort = 7001;
const int knLastAudioPort = 7023;
const int knAudioPortStep = 2;
const char *const kSender = "NuvAud";
const char *const kSwitcher = "AudioSwitcher";

bool isPortText(const QString &strPort)
{
    // Converting back and comparing admits only the plain decimal form: "7001" passes, while
    // "07001" and "+7001" parse as numbers but differ from their own text. The accepted text can
    // then go unchanged into the sender's target.
    bool bOk = false;
    const int nPort = strPort.toInt(&bOk);
    return bOk && nPort > 0 && nPort < 65536 && QString::number(nPort) == strPort;
}

} // namespace

// ------------------------------------------------------------ room unit

void CNUVMaster::CheckForAudioChannelToStart(bool bStart, const QString &strBareJid)
{
    engineTrace("CheckForAudioChannelToStart", engineTraceFlag(bStart) + QLatin1Char(' ') + strBareJid);
    if (!bStart) {
        endAudioReceiverOf(strBareJid);
        return;
    }

    // Presence from before the unit's own login settled: no channel yet.
    if (mbFirstLogin)
        return;
    // A presenter reported again keeps no second receiver running.
    if (mmapAudioPorts.contains(strBareJid))
        CheckForAudioChannelToStart(false, strBareJid);

    // Takes the lowest free port. If 7001 is in use and 7003 is not, the presenter gets 7003.
    for (int nPort = knFirstAudioPort; nPort <= knLastAudioPort; nPort += knAudioPortStep) {
        const QString strPort = QString::number(nPort);
        // Two tests, because the map knows only receivers started by this object. The process
        // search also finds one it does not hold, such as a receiver left over from an earlier
        // run.
        QProcess *pOwn = mmapReceivers.value(strPort);
        const bool bTaken = (pOwn && pOwn->state() != QProcess::NotRunning)
            || getProcIdByName((strPort + QStringLiteral(".exe")).toLatin1()) != -1;
        if (bTaken)
            continue;
        // The receiver is launched before the port is sent, so that the presenter's stream has
        // something to arrive at.
        StartVLC(strPort + QStringLiteral(".exe"));
        mmapAudioPorts.insert(strBareJid, strPort);
        if (mpLogin)
            mpLogin->NUVSendMessage(strPort, QStringLiteral("CommandPort"), strBareJid);
        return;
    }
    // Reached only when all twelve ports are taken. The presenter gets no "CommandPort" and
    // nothing is recorded for it.
    CNUVFunc::WriteLog(QStringLiteral("CWMCAC"), QStringLiteral("NOPORT"));
}

void CNUVMaster::endAudioReceiverOf(const QString &strBareJid)
{
    const auto itPort = mmapAudioPorts.find(strBareJid);
    if (itPort == mmapAudioPorts.end())
        return;
    // The port is copied out first because erasing the entry invalidates the iterator. A JID
    // without a port has already returned, so ending twice does no harm.
    const QString strPort = itPort.value();
    mmapAudioPorts.erase(itPort);
    QProcess *pReceiver = mmapReceivers.take(strPort);
    EndProgram(pReceiver, strPort + QStringLiteral(".exe"));
    if (pReceiver)
        pReceiver->deleteLater();
}

// At logout the room's presenters are forgotten; their receivers, which
// nothing would end afterwards, end with the session.
void CNUVMaster::endAudioReceivers()
{
    // Works on a copy of the keys, since endAudioReceiverOf erases from the map during the loop.
    const QStringList lstJids = mmapAudioPorts.keys();
    for (const QString &strJid : lstJids)
        endAudioReceiverOf(strJid);
    // Receivers whose presenter was reported again hold no port any more.
    for (QProcess *pReceiver : qAsConst(mmapReceivers)) {
        if (!pReceiver)
            continue;
        // Each remaining receiver that still runs may hold up logout for as long as a second.
        if (pReceiver->state() != QProcess::NotRunning) {
            pReceiver->kill();
            pReceiver->waitForFinished(1000);
        }
        pReceiver->deleteLater();
    }
    mmapReceivers.clear();
}

QString CNUVMaster::StartVLC(const QString &strName)
{
    // The key is the first four characters, "7005" from "7005.exe", so this relies on four-digit
    // ports.
    const QString strPort = strName.left(4);
    const QString strFolder = CUnitConfig::programPath(QStringLiteral("audio_receivers"),
                                                       CUnitConfig::homePath() + QStringLiteral("/VideoPlayer"));
    // An entry still here belongs to a receiver that has ended, as the caller skips ports whose
    // own process runs. Taking it out keeps the map from pointing to a deleted object.
    if (QProcess *pOld = mmapReceivers.take(strPort))
        pOld->deleteLater();
    QProcess *pReceiver = new QProcess(this);
    pReceiver->setProcessChannelMode(QProcess::ForwardedChannels);
    pReceiver->start(strFolder + QLatin1Char('/') + strName, QStringList() << strPort);
    if (!pReceiver->waitForStarted(2000)) {
        // The port stays free for the next presenter; this one has no sound.
        CNUVFunc::WriteLog(QStringLiteral("CWMSV"), QStringLiteral("NS ") + strName);
        pReceiver->deleteLater();
        return strPort;
    }
    // Inserted only after a successful start, so a failed launch leaves no entry that would mark
    // the port as taken.
    mmapReceivers.insert(strPort, pReceiver);
    return strPort;
}

int CNUVMaster::getProcIdByName(const QByteArray &baName)
{
    // Looks through /proc for a process whose program name matches exactly and returns the first
    // id found, or -1 if there is none or no /proc exists.
    QDir oProc(QStringLiteral("/proc"));
    if (!oProc.exists())
        return -1;
    const QStringList lstEntries = oProc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &strEntry : lstEntries) {
        // Only entries with numeric names are processes; others, such as "self", are skipped.
        bool bOk = false;
        const int nPid = strEntry.toInt(&bOk);
        if (!bOk || nPid < 1)
            continue;
        QFile oCmdline(QStringLiteral("/proc/") + strEntry + QStringLiteral("/cmdline"));
        if (!oCmdline.open(QIODevice::ReadOnly))
            continue;
        // Kernel threads have an empty command line and are passed over, as are processes that
        // have gone since the listing.
        QByteArray baLine = oCmdline.readLine();
        if (baLine.isEmpty())
            continue;
        // Arguments are separated by NUL bytes. Cutting at the first one must come before the
        // search for the last slash, or a slash in a later argument would be found. "/x/7001.exe",
        // NUL, "7001" becomes "/x/7001.exe" and then "7001.exe".
        const int nNul = baLine.indexOf('\0');
        if (nNul >= 0)
            baLine.truncate(nNul);
        const int nSlash = baLine.lastIndexOf('/');
        if (nSlash >= 0)
            baLine = baLine.mid(nSlash + 1);
        if (baLine == baName)
            return nPid;
    }
    return -1;
}

// ------------------------------------------------------------ participant

static void runSwitcher(QObject *pParent, const QString &strFolder, const QString &strKind, const QString &strDevice,
                        int nStartMs, int nEndMs)
{
    QProcess *pSwitcher = new QProcess(pParent);
    pSwitcher->setWorkingDirectory(strFolder);
    pSwitcher->start(CUnitConfig::programPath(QLatin1String(kSwitcher), strFolder + QLatin1Char('/') + QLatin1String(kSwitcher)),
                     QStringList() << QStringLiteral("-t") << strKind << QStringLiteral("-s") << strDevice);
    // Blocks the caller so that the device change is normally complete before the next step, but
    // for no longer than the two limits together.
    if (pSwitcher->waitForStarted(nStartMs))
        pSwitcher->waitForFinished(nEndMs);
    else
        CNUVFunc::WriteLog(QStringLiteral("CWMAS"), QStringLiteral("NS"));
    pSwitcher->deleteLater();
}

static QProcess *startSender(QObject *pParent, const QString &strFolder, const QString &strTarget)
{
    QProcess *pSender = new QProcess(pParent);
    pSender->setWorkingDirectory(strFolder);
    pSender->start(CUnitConfig::programPath(QLatin1String(kSender), strFolder + QLatin1Char('/') + QLatin1String(kSender)),
                   QStringList() << strTarget);
    // A failed start returns null, which the callers store as "no sender running".
    if (!pSender->waitForStarted(2000)) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSAC"), QStringLiteral("NS"));
        pSender->deleteLater();
        return nullptr;
    }
    return pSender;
}

void CNUVMaster::StartAudioChannel(const QString &strPort)
{
    engineTrace("StartAudioChannel", strPort);
    // Checked before any state changes, so a bad port leaves the current stream and devices as
    // they were.
    if (!isPortText(strPort)) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSAC"), QStringLiteral("BADPORT"));
        return;
    }
    mbAudioChannel = true;
    // Kept so that StartAudioAtResume can reach the same receiver after a pause.
    mstrAudioPort = strPort;
    // Both devices are switched before the sender starts. With these limits the two calls can
    // block for up to eight seconds.
    runSwitcher(this, mstrAppPath, QStringLiteral("output"), QStringLiteral("Soundflower (2ch)"), 2000, 2000);
    runSwitcher(this, mstrAppPath, QStringLiteral("input"), QStringLiteral("Soundflower (2ch)"), 2000, 2000);
    // One sender at a time: a new port replaces the old stream.
    if (mpAudioSender) {
        EndProgram(mpAudioSender, QLatin1String(kSender));
        mpAudioSender->deleteLater();
    }
    // Overwrites the pointer in every case, with null if the start failed, so the sender deleted
    // above is not used again.
    mpAudioSender = startSender(this, mstrAppPath, mstrUnitAddress + QLatin1Char(':') + strPort);
}

void CNUVMaster::StopAudioChannel()
{
    // The sender ends before the devices go back to the built-in ones.
    EndProgram(mpAudioSender, QLatin1String(kSender));
    if (mpAudioSender) {
        mpAudioSender->deleteLater();
        mpAudioSender = nullptr;
    }
    runSwitcher(this, mstrAppPath, QStringLiteral("output"), QStringLiteral("Built-in Output"), 1000, 5000);
    runSwitcher(this, mstrAppPath, QStringLiteral("input"), QStringLiteral("Built-in Input"), 1000, 5000);
    // With the port cleared, a later resume logs "NOPORT" and starts nothing.
    mstrAudioPort.clear();
}

void CNUVMaster::StopAudioAtPause()
{
    if (!mbPresenting)
        return;
    // Ends only the stream. The port and the switched devices stay, so resuming needs just a new
    // sender.
    EndProgram(mpAudioSender, QLatin1String(kSender));
    if (mpAudioSender) {
        mpAudioSender->deleteLater();
        mpAudioSender = nullptr;
    }
}

void CNUVMaster::StartAudioAtResume()
{
    if (!mbPresenting)
        return;
    if (mstrAudioPort.isEmpty()) {
        CNUVFunc::WriteLog(QStringLiteral("CWMSAR"), QStringLiteral("NOPORT"));
        return;
    }
    // A resume without a pause before it finds a sender still there; it is ended first so that two
    // never stream to the same port.
    if (mpAudioSender) {
        EndProgram(mpAudioSender, QLatin1String(kSender));
        mpAudioSender->deleteLater();
    }
    mpAudioSender = startSender(this, mstrAppPath, mstrUnitAddress + QLatin1Char(':') + mstrAudioPort);
}
