#include "cserver.h"
#include "logfile.h"

#include "CUnitConfig.h"
#include "CChildProcess.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

// Power and USB-drive commands. The work is done by the system's shutdown
// command and by three scripts of the unit's system (mount a USB drive,
// mount it for the wallpaper import, unmount it); all of them are programs
// named in unit.ini [programs], run with fixed argument lists.

namespace {

constexpr int kShutdownTimeoutMs = 60000;
// The drive needs a moment after the settings program asked before the
// system has it ready to mount.
constexpr int kUsbMountDelayMs = 5000;

QString ShutdownProgram()
{
    return CUnitConfig::programPath(QStringLiteral("shutdown"), QStringLiteral("/sbin/shutdown"));
}

void StartInBackground(const QString &strName, const QString &strDefault)
{
    // The server does not wait for the scripts.
    if (!QProcess::startDetached(CUnitConfig::programPath(strName, strDefault), QStringList()))
        qWarning("NUVApiServer: cannot start %s", qPrintable(strName));
}

} // namespace

int CServer::RunAndWait(const QString &strProgram, const QStringList &lstArgs, int nTimeoutMs)
{
    CChildProcess oProcess;
    oProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    oProcess.start(strProgram, lstArgs);
    if (!oProcess.waitForStarted(5000)) {
        LogFile(QStringLiteral("RunAndWait"), QStringLiteral("cannot start ") + strProgram);
        return -1;
    }
    // A program that never returns must not hold the server for ever.
    if (!oProcess.waitForFinished(nTimeoutMs)) {
        LogFile(QStringLiteral("RunAndWait"), QStringLiteral("stopped after the time limit: ") + strProgram);
        oProcess.kill();
        oProcess.waitForFinished(2000);
        return -1;
    }
    return oProcess.exitStatus() == QProcess::NormalExit ? oProcess.exitCode() : -1;
}

void CServer::PowerOffTheSystem(const QString &strSockFD)
{
    GetAndReturnResult(QStringLiteral("PowerOff|1"), strSockFD);
    // The reply leaves before the system starts going down.
    if (QTcpSocket *pSocket = SocketOf(strSockFD))
        pSocket->flush();
    LogFile(QStringLiteral("PowerOff"), QStringLiteral("shutdown"));
    // The program may end this server before it returns: who switched the
    // unit off is in the log first.
    CLogFile::Flush();
    RunAndWait(ShutdownProgram(), {QStringLiteral("now")}, kShutdownTimeoutMs);
}

void CServer::RebootTheSystem(const QString &strSockFD)
{
    GetAndReturnResult(QStringLiteral("Reboot|1"), strSockFD);
    if (QTcpSocket *pSocket = SocketOf(strSockFD))
        pSocket->flush();
    LogFile(QStringLiteral("Reboot"), QStringLiteral("shutdown -r"));
    CLogFile::Flush();
    RunAndWait(ShutdownProgram(), {QStringLiteral("-r"), QStringLiteral("now")}, kShutdownTimeoutMs);
}

// The mount delay runs on a timer, so other connections are served while
// it runs; the scripts start 5 seconds after the command.
void CServer::MountUSBDrive()
{
    QTimer::singleShot(kUsbMountDelayMs, this, []() {
        StartInBackground(QStringLiteral("mountusb"), QStringLiteral("/usr/sbin/mountusb.sh"));
    });
}

void CServer::UnmountUSBDrive()
{
    StartInBackground(QStringLiteral("usbumount"), QStringLiteral("/usr/sbin/usbumount.sh"));
}

void CServer::MountUSBDriveForWallpaper()
{
    QTimer::singleShot(kUsbMountDelayMs, this, []() {
        StartInBackground(QStringLiteral("wallmount"), QStringLiteral("/usr/sbin/wallmount.sh"));
    });
}
