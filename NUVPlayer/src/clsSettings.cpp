/*
 * Sets and reads the unit's volume and starts or ends a per-user copy of the pointer client. The
 * volume methods share the level file: setVolume hands the level to the mixer program and stores
 * it as text, and getVolume reads that text back without asking the mixer. MousePlay builds the
 * path of the user's copy from the mouse folder and the user name; starting uses that path as the
 * program, and stopping passes it to processesRunning to find what to kill. Nothing about started
 * clients is kept in memory, so a client can also be stopped after this program was restarted.
 */
#include "clsSettings.h"

#include "CPlayerLog.h"
#include "CUnitConfig.h"
#include "CChildProcess.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const int snMixerTimeoutMs = 5000;
const int snDefaultMaxCopies = 32;
const int snMaxUserNameLength = 64;

// Text after a NUL byte is dropped, so such leftovers in a settings file do not spoil the number
// in front of them.
QString readWhole(QFile &oFile)
{
    QByteArray ba = oFile.readAll();
    const int nNul = ba.indexOf('\0');
    if (nNul >= 0)
        ba.truncate(nNul);
    return QString::fromUtf8(ba);
}

// An unreadable file gives an empty array. That is a normal case, since a process can end between
// the listing of /proc and this read.
QByteArray readProcFile(const QString &strPath)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return oFile.readAll();
}

} // namespace

clsSettings::clsSettings()
    : vstrAudioCardFile(CUnitConfig::configFile(QStringLiteral("audiocard.txt")))
    , vstrAudioLevelFile(CUnitConfig::configFile(QStringLiteral("audiolevel.txt")))
    , vstrAudioSourceFile(CUnitConfig::configFile(QStringLiteral("audio/audioCmd.txt")))
{
}

clsSettings::~clsSettings() = default;

QString clsSettings::mouseFolder() const
{
    return CUnitConfig::configFile(QStringLiteral("mouse"));
}

// "75%" with a line end becomes 75: the per cent sign is removed first, then the blanks around the
// number.
float clsSettings::getVolume()
{
    QFile oFile(vstrAudioLevelFile);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0.0f;
    QString strLevel = readWhole(oFile);
    oFile.close();
    strLevel.remove(QLatin1Char('%'));
    bool bOk = false;
    const int nLevel = strLevel.trimmed().toInt(&bOk, 10);
    return bOk ? float(nLevel) : 0.0f;
}

QString clsSettings::levelText(float level)
{
    return QString::number(double(level), 'g', 6);
}

// Card 2 at level 75 gives "-c 2 -q set Master 75%"; for card 0 the "-c" pair is left out and the
// mixer picks its default card.
QStringList clsSettings::mixerArguments(const QString &strLevel, int nCard)
{
    QStringList lstArgs;
    if (nCard != 0)
        lstArgs << QStringLiteral("-c") << QString::number(nCard);
    lstArgs << QStringLiteral("-q") << QStringLiteral("set") << QStringLiteral("Master")
            << strLevel + QLatin1Char('%');
    return lstArgs;
}

bool clsSettings::setVolume(float level)
{
    // Has to come before the clamping: comparisons with NaN are false, so NaN would pass both
    // limits unchanged.
    if (!std::isfinite(level)) {
        CPlayerLog::write(QStringLiteral("volume refused: no number"), true);
        return false;
    }
    // The mixer takes per cent; anything outside 0..100 is brought back in.
    if (level < 0.0f)
        level = 0.0f;
    if (level > 100.0f)
        level = 100.0f;
    const QString strLevel = levelText(level);

    QFile oCard(vstrAudioCardFile);
    if (oCard.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString strCard = readWhole(oCard);
        oCard.close();
        qDebug() << "Card Val" << strCard;
        bool bOk = false;
        int nCard = strCard.trimmed().toInt(&bOk, 10);
        // Text that is no number, or a negative one, falls back to the default card instead of
        // refusing the volume.
        if (!bOk || nCard < 0)
            nCard = 0;
        const QString strMixer = CUnitConfig::programPath(QStringLiteral("amixer"), QStringLiteral("/usr/bin/amixer"));
        const QStringList lstArgs = mixerArguments(strLevel, nCard);
        CChildProcess oMixer;
        oMixer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        oMixer.setStandardOutputFile(QProcess::nullDevice());
        oMixer.start(strMixer, lstArgs);
        // Blocks the caller for up to 5 s for the start and 5 s for the end, then kills the mixer.
        // A mixer that never started skips the kill.
        if (oMixer.waitForStarted(snMixerTimeoutMs) && !oMixer.waitForFinished(snMixerTimeoutMs)) {
            oMixer.kill();
            // Gives the killed process up to 1 s to be collected before the object goes out of
            // scope.
            oMixer.waitForFinished(1000);
        }
        qDebug() << "Volume Set Cmd: " << (strMixer + QLatin1Char(' ') + lstArgs.join(QLatin1Char(' ')));
    }

    // Opening for writing would create the file, so its existence is tested first: a unit without
    // a level file stays without one.
    if (QFileInfo::exists(vstrAudioLevelFile)) {
        QFile oLevel(vstrAudioLevelFile);
        if (oLevel.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            oLevel.write((strLevel + QLatin1Char('%')).toUtf8());
            oLevel.close();
        }
    }
    return true;
}

bool clsSettings::isPlainUserName(const QString &strUser)
{
    if (strUser.isEmpty() || strUser.size() > snMaxUserNameLength)
        return false;
    // Both names would pass the pattern below, but they stand for the folder itself and its
    // parent, not for a file in it.
    if (strUser == QLatin1String(".") || strUser == QLatin1String(".."))
        return false;
    // Letters, digits, blanks and . _ - @ only: no "/", no control characters.
    static const QRegularExpression sRe(QStringLiteral("^[\\p{L}\\p{N} ._@-]+$"));
    return sRe.match(strUser).hasMatch();
}

// Tests each process in three ways: its executable link, its first argument, and, for a script,
// its second argument together with the kernel's process name. The caller kills what is returned,
// so each test compares a whole path or name, not a part of one.
QList<qint64> clsSettings::processesRunning(const QString &strProgram)
{
    QList<qint64> lstPids;
    const QString strCanonical = QFileInfo(strProgram).canonicalFilePath();
    const QByteArray baProgram = strProgram.toLocal8Bit();
    // The kernel names a script's process after the script (15 bytes at most).
    const QByteArray baComm = QFileInfo(strProgram).fileName().toLocal8Bit().left(15);
    const qint64 nOwnPid = qint64(::getpid());
    const QStringList lstEntries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strEntry : lstEntries) {
        bool bNumber = false;
        const qint64 nPid = strEntry.toLongLong(&bNumber);
        // Entries of /proc that are not numbers are no processes; leaving out the own PID keeps
        // this program from ending itself.
        if (!bNumber || nPid == nOwnPid)
            continue;
        const QString strProc = QStringLiteral("/proc/") + strEntry;
        const QString strExe = QFileInfo(strProc + QStringLiteral("/exe")).symLinkTarget();
        // The test for empty matters: a copy that does not exist has no canonical path, and an
        // executable link that cannot be read gives an empty target. Without it the two would be
        // equal and unrelated processes would be listed.
        if (!strCanonical.isEmpty() && strExe == strCanonical) {
            lstPids << nPid;
            continue;
        }
        // The arguments are separated by NUL bytes. This test still finds a process whose file was
        // replaced or removed, where the link no longer gives the plain path.
        const QList<QByteArray> lstArgv = readProcFile(strProc + QStringLiteral("/cmdline")).split('\0');
        if (!lstArgv.isEmpty() && lstArgv.at(0) == baProgram) {
            lstPids << nPid;
            continue;
        }
        // For a script started by its path the interpreter is argument 0 and the script argument
        // 1. The process name must match too, so an editor that merely has the file open as its
        // argument is not taken for it.
        if (lstArgv.size() > 1 && lstArgv.at(1) == baProgram
            && readProcFile(strProc + QStringLiteral("/comm")).trimmed() == baComm)
            lstPids << nPid;
    }
    return lstPids;
}

// The name is checked before either mode because it becomes part of the path that is copied,
// started or searched for.
bool clsSettings::MousePlay(QString user, QString address, int mode)
{
    if (!isPlainUserName(user)) {
        CPlayerLog::write(QStringLiteral("pointer client refused: not a plain user name"), true);
        return false;
    }
    const QString strFolder = mouseFolder();
    const QString strCopy = strFolder + QLatin1Char('/') + user;

    if (mode != 1) {
        const QList<qint64> lstPids = processesRunning(strCopy);
        for (qint64 nPid : lstPids)
            ::kill(pid_t(nPid), SIGKILL);
        // True also when no process was running: the state asked for is reached either way.
        return true;
    }

    if (!QFileInfo(strFolder).isDir()) {
        CPlayerLog::write(QStringLiteral("pointer client refused: no mouse folder"), true);
        return false;
    }
    // An existing copy is used again without counting, so known users can still start their client
    // when the folder is full.
    if (!QFileInfo::exists(strCopy)) {
        // One copy per user name; their number is bounded so that a sender
        // cannot fill the folder with names.
        const int nMax = CUnitConfig::intValue(QStringLiteral("pointer/max_copies"), snDefaultMaxCopies);
        // Hidden files are counted because a user name may begin with a dot. With the default of
        // 32, the 32nd file is still made and a 33rd refused.
        const int nCopies = QDir(strFolder).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
        if (nCopies >= nMax) {
            CPlayerLog::write(QStringLiteral("pointer client refused: too many user copies"), true);
            return false;
        }
        const QString strClient = CUnitConfig::programPath(QStringLiteral("synergyc"), QStringLiteral("/usr/bin/synergyc"));
        // QFile::copy takes over the permissions, which keeps the copy executable, and it does not
        // overwrite an existing file.
        if (!QFile::copy(strClient, strCopy)) {
            CPlayerLog::write(QStringLiteral("pointer client: copy failed"), true);
            return false;
        }
    }
    const QStringList lstArgs = {QStringLiteral("-n"), QStringLiteral("tessaloadmin"), QStringLiteral("-d"),
                                 QStringLiteral("FATAL"), address + QStringLiteral(":9991")};
    // The client runs detached and outlives this call and this program. True means that it was
    // started, not that it reached the address.
    if (!QProcess::startDetached(strCopy, lstArgs, strFolder)) {
        CPlayerLog::write(QStringLiteral("pointer client: start failed"), true);
        return false;
    }
    return true;
}
