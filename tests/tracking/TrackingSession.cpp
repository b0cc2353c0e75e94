/*
 * Builds the client under test, logs it in and reads back the trace log it writes. The window
 * comes first, since login needs a CNUVMaster to fill in and start. Log remembers a byte offset
 * and rereads the file from there on each query, so mark belongs before the action whose lines are
 * checked.
 */
#include "TrackingSession.h"

#include "CBuildTraits.h"
#include "CGatewayTraits.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CParticipantTraits.h"
#include "CUnitConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QXmppClient.h>

namespace TrackingSession {

CMainWindow *createWindow(bool bGateway)
{
    // The traits go in before the window, so they are in place when its constructor runs.
    if (bGateway)
        CBuildTraits::install(new CGatewayTraits);
    else
        CBuildTraits::install(new CParticipantTraits);
    CMainWindow *pWindow = new CMainWindow;
    CNUVMaster::sbDisplayLog = true;
    return pWindow;
}

bool login(CNUVMaster *pMaster, const QString &strUser, const QString &strGroupId)
{
    const QString strHost = CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
    pMaster->mstrUnitAddress = strHost;
    pMaster->mpData->mstrUnitAddress = strHost;
    pMaster->mstrUserName = strUser;
    pMaster->mpData->mstrUserName = strUser;
    pMaster->mpData->mstrGroupId = strGroupId;
    pMaster->mpData->SetT7Version(15);
    pMaster->mbAdvancedLogin = false;
    pMaster->CallLogin();
    // Logged in once the own presence came back through the roster.
    QElapsedTimer oTimer;
    oTimer.start();
    while (oTimer.elapsed() < 15000
           && !(pMaster->mbLoggedIn && pMaster->mpData->mmapOwnDetails.contains(pMaster->mpData->mstrOwnJid)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return pMaster->mbLoggedIn && pMaster->mpData->mmapOwnDetails.contains(pMaster->mpData->mstrOwnJid);
}

void Log::mark()
{
    QFile oFile(mstrPath);
    // A file not yet created counts as empty, so its first line is seen later.
    mnOffset = oFile.exists() ? oFile.size() : 0;
}

QStringList Log::lines() const
{
    QFile oFile(mstrPath);
    if (!oFile.open(QIODevice::ReadOnly))
        return QStringList();
    oFile.seek(mnOffset);
    // After a mark at 120 bytes, an added A and B, each ended by CR LF, give the two entries A and
    // B.
    return QString::fromLatin1(oFile.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

bool Log::waitFor(const QString &strLine, int nTimeoutMs) const
{
    QElapsedTimer oTimer;
    oTimer.start();
    // Matches a whole line exactly, so a longer line that merely starts with strLine does not end
    // the wait.
    while (!contains(strLine) && oTimer.elapsed() < nTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return contains(strLine);
}

} // namespace TrackingSession
