/*
 * Adds the work that depends on the role in vnWhoAmI and carries much of it out. StartRoleParts
 * creates the links or timers and registers the handlers; after that the code runs when a command
 * arrives or a one-minute timer fires. The update timer compares the package versions in
 * mMapIPWidPackage and tells the connected units, while the wake timer turns start times from the
 * database into magic packets. The handlers that store unit data go through sqlDB and know the
 * unit by the address kept for its connection, not by a parameter. mdtLastWakeScan carries the end
 * of one wake scan over to the next.
 */
#include "cserver.h"

#include "CUnitConfig.h"
#include "deviceinventory.h"
#include "magicpacket.h"
#include "nuvapiclient.h"
#include "sql.h"
#include "webprocess.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

// Start-up of the central role (1: unit links), the management role (2:
// update check and Wake-on-LAN timers) and the command words that only those
// roles list; "SUpdate" is served in every role.

void CServer::StartRoleParts()
{
    // Without a database there is no list of units, so the central role then starts with no links.
    if (vnWhoAmI == 1 && sqlDB) {
        mstrListT7Locations = sqlDB->GetIPList();
        // An address listed twice gets two links; the map keeps the later one.
        for (const QString &strUnit : qAsConst(mstrListT7Locations))
            vMapIptoNuvapiClint.insert(strUnit, new CNuvApiClient(strUnit, this, this));
    }

    WebProCess = new CWebprocess(this);

    if (vnWhoAmI == 2) {
        vTimerForWOL = new QTimer(this);
        connect(vTimerForWOL, &QTimer::timeout, this, &CServer::SlotWakeOnLan);
        vTimerForWOL->start(60000);
        vTimerForUpdate = new QTimer(this);
        connect(vTimerForUpdate, &QTimer::timeout, this, &CServer::SlotChkUpdates);
        vTimerForUpdate->start(60000);
        // The first scan counts from start-up, with the milliseconds dropped as SlotWakeOnLan
        // does. The timer already runs, but its slot is called from the event loop, so this value
        // is in place before the first tick. Date and time come from one reading of the clock, so
        // they cannot fall on different sides of midnight.
        const QDateTime oNow = QDateTime::currentDateTime();
        mdtLastWakeScan = QDateTime(oNow.date(), QTime(oNow.time().hour(), oNow.time().minute(), oNow.time().second()));
    }

    // Registered outside the role checks, so every role has it.
    RegisterCommand(27, Check::SilentSession,
                    [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                        ProcessUpdate(oCmd.mcstrUN, oCmd.mcstrCmd, oCmd.mcstrP1, oCmd.mcstrP2, oCmd.mcstrP3, pSocket);
                    });

    if (vnWhoAmI == 1) {
        RegisterCommand(24, Check::SilentSession,
                        [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                            ProcessMatrix(oCmd.mcstrUN, oCmd.mcstrCmd, oCmd.mcstrP1, oCmd.mcstrP2, oCmd.mcstrP3,
                                          pSocket);
                        });
        // The empty handler accepts the word and does nothing; with no handler it would be
        // answered as an invalid command.
        RegisterCommand(25, Check::None, [](const CCommandParser::CmdInformation &, QTcpSocket *, const QString &) {});
        RegisterCommand(26, Check::Session,
                        [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                            ProcessRecord(oCmd.mcstrUN, oCmd.mcstrCmd, oCmd.mcstrP1, oCmd.mcstrP2, oCmd.mcstrP3,
                                          pSocket);
                        });
    }

    if (vnWhoAmI == 2) {
        RegisterCommand(28, Check::SilentSession,
                        [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                            // The order matters: P1 to P8 are user name, activity date, start
                            // time, end time, device id, played type, comments and profile.
                            SaveProjectorLogInfo(oCmd.mcstrP1, oCmd.mcstrP2, oCmd.mcstrP3, oCmd.mcstrP4,
                                                 oCmd.mcstrP5, oCmd.mcstrP6, oCmd.mcstrP7, oCmd.mcstrP8, pSocket);
                        });
        RegisterCommand(29, Check::SilentSession,
                        [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                            // The address comes from the connection's session entry, so a unit can
                            // only report for itself. A socket without an entry yields an empty
                            // address.
                            const QString strPeer = vmapSocktWidAuthnticatdUser.value(pSocket).strIP;
                            if (!sqlDB->SetSystemInfo(strPeer, oCmd.mcstrP1, oCmd.mcstrP2))
                                LogFile(QStringLiteral("SystemInfo Cmd"), QString());
                        });
        RegisterCommand(30, Check::SilentSession,
                        [this](const CCommandParser::CmdInformation &oCmd, QTcpSocket *pSocket, const QString &) {
                            const QString strPeer = vmapSocktWidAuthnticatdUser.value(pSocket).strIP;
                            if (!sqlDB->SetVersionOfSystem(strPeer, oCmd.mcstrP1))
                                LogFile(QStringLiteral("Version Cmd"), QString());
                        });
    }
}

// ---- "SUpdate" --------------------------------------------------------------

void CServer::ProcessUpdate(const QString &strUsrName, const QString &strCmd, const QString &strP1,
                            const QString &strP2, const QString &strP3, QTcpSocket *pSocket)
{
    Q_UNUSED(strUsrName)
    Q_UNUSED(strCmd)
    Q_UNUSED(strP2)
    Q_UNUSED(strP3)
    LogFile(QStringLiteral("PRUpdate"), QStringLiteral("Enter"));
    // A relative path counts from the server's working folder.
    if (strP1.isEmpty() || !QFileInfo::exists(strP1))
        WriteToRequestedClient(pSocket, QStringLiteral("Error 81"));
}

// ---- usage log ----------------------------------------------------------------

void CServer::SaveProjectorLogInfo(const QString &strUName, const QString &strActivityDate, const QString &strSTime,
                                   const QString &strETime, const QString &strDID, const QString &strPlayedType,
                                   const QString &strCmnts, const QString &strProfile, QTcpSocket *pClntSock)
{
    // The device is the one at the connection's address, whatever P5 says.
    Q_UNUSED(strDID)
    const QString strPeer = vmapSocktWidAuthnticatdUser.value(pClntSock).strIP;
    // Stays 0 when the address is empty or not in the inventory; the record is still stored, with
    // 0 as its device.
    int nDID = 0;
    if (mcpDeviceInventry && !strPeer.isEmpty()) {
        const auto it = mcpDeviceInventry->mMapLocToDeviceStruct.constFind(strPeer);
        if (it != mcpDeviceInventry->mMapLocToDeviceStruct.constEnd())
            nDID = it->DID;
    }
    // InsertProjectorLogInfo takes no arguments, so the shared ProjectorLog record must be filled
    // completely before the call. Every field is overwritten, so nothing is left over from the
    // previous entry.
    ProjectorLog.UName = strUName;
    ProjectorLog.ActivityDate = strActivityDate;
    ProjectorLog.STime = strSTime;
    ProjectorLog.ETime = strETime;
    ProjectorLog.DID = nDID;
    ProjectorLog.PlayedType = strPlayedType;
    ProjectorLog.Cmnts = strCmnts;
    ProjectorLog.Profile = strProfile;

    // A missing database counts as a failed insert. The total rises only on success but is sent
    // either way: after a fifth stored entry the reply is "ProjectorLog|1|5", and a failure after
    // that gives "ProjectorLog|0|5".
    const bool bStored = sqlDB && sqlDB->InsertProjectorLogInfo();
    if (bStored)
        ++mnTotalNoOfLogs;
    WriteToRequestedClient(pClntSock, (bStored ? QStringLiteral("ProjectorLog|1|") : QStringLiteral("ProjectorLog|0|"))
                                          + QString::number(mnTotalNoOfLogs));
    LogFile(QStringLiteral("SaveProjectorLogInfo"), bStored ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- update check -------------------------------------------------------------

void CServer::SlotChkUpdates()
{
    ChkUpdatesAt(QTime::currentTime().toString(QStringLiteral("HH:mm")));
}

// The text must be in 24-hour HH:mm form, as it is compared exactly. Seconds are already cut off,
// so a tick at 13:00:42 arrives as "13:00" and matches.
void CServer::ChkUpdatesAt(const QString &strTime)
{
    if (strTime == QLatin1String("10:00") || strTime == QLatin1String("13:00") || strTime == QLatin1String("16:00"))
        CheckUpdates();
}

namespace {
// The first run of dot-separated numbers in a version or package name
// ("Tessalo_2.10.1.tar.gz" -> 2, 10, 1).
QList<int> versionNumbers(const QString &strText)
{
    // Only the first run counts, so a digit ahead of the version is taken in its place: "T7_2.10"
    // gives just 7.
    static const QRegularExpression oPattern(QStringLiteral("\\d+(?:\\.\\d+)*"));
    QList<int> lstNumbers;
    const QRegularExpressionMatch oMatch = oPattern.match(strText);
    if (!oMatch.hasMatch())
        return lstNumbers;
    // Nine digits at most always fit an int; toInt would return 0 for a number that overflows.
    for (const QString &strPart : oMatch.captured(0).split(QLatin1Char('.')))
        lstNumbers.append(strPart.left(9).toInt());
    return lstNumbers;
}
} // namespace

bool CServer::CompareVersionName(const QString &strOldVersion, const QString &strFileName)
{
    if (strOldVersion.isEmpty() && strFileName.isEmpty())
        return false;
    qDebug() << "strOldVersion" << strOldVersion;
    qDebug() << "strNewVersion" << strFileName;
    // A package is newer when the version in its name is higher, number by
    // number, than the version the unit reported; a unit that reported no
    // version, or a name without one, is not told.
    const QList<int> lstOld = versionNumbers(strOldVersion);
    const QList<int> lstNew = versionNumbers(strFileName);
    if (lstOld.isEmpty() || lstNew.isEmpty())
        return false;
    // The shorter version is filled up with zeros and the first difference decides. From "2.9" to
    // "2.10" is newer because 10 > 9, although a text comparison would say the opposite; "2.10" to
    // "2.10.1" compares 0 with 1 and is newer, while "2.10" and "2.10.0" are equal and give false.
    for (int n = 0; n < qMax(lstOld.size(), lstNew.size()); ++n) {
        const int nOld = n < lstOld.size() ? lstOld.at(n) : 0;
        const int nNew = n < lstNew.size() ? lstNew.at(n) : 0;
        if (nNew != nOld)
            return nNew > nOld;
    }
    return false;
}

void CServer::CheckUpdates()
{
    qDebug() << "In ChkUpdates";
    // The database is asked before the map is looked at; without one, the map is used as it
    // stands.
    if (sqlDB)
        sqlDB->RetrieveLatestPackage();
    if (!mMapIPWidPackage.isEmpty()) {
        const QList<QTcpSocket *> lstConnections = vMapSockWidDescptr.values();
        for (auto it = mMapIPWidPackage.constBegin(); it != mMapIPWidPackage.constEnd(); ++it) {
            const bool bHigher = CompareVersionName(it->strOldPackage, it->strNewPackage);
            qDebug() << "higherVersion" << bHigher << "listOfAllConnectedSock.size()" << lstConnections.size();
            if (!bHigher)
                continue;
            for (QTcpSocket *pSocket : lstConnections) {
                // Addresses are compared as text, so the map's keys must be written the way
                // NormalisedAddress writes them.
                const QString strPeer = NormalisedAddress(pSocket->peerAddress());
                qDebug() << "listOfIP[i]" << it.key()
                         << "listOfAllConnectedSock[j]->peerAddress().toString()" << strPeer;
                if (strPeer == it.key()) {
                    qDebug() << "Before write SUPDATE";
                    WriteToRequestedClient(pSocket, QStringLiteral("SUPDATE|") + it->strNewPackage);
                    // One message per address is enough: further connections from the same address
                    // are not told.
                    break;
                }
            }
        }
    }
    qDebug() << "Out ChkUpdates";
}

// ---- Wake-on-LAN ------------------------------------------------------------------

void CServer::WakeUp(const QString &strMacAddr)
{
    magicPacket oPacket;
    // The result is kept until the end, so a packet goes out only when both the hardware address
    // and the port were accepted.
    const bool bMac = oPacket.setMAC(strMacAddr.toLatin1());
    // The broadcast address and port are settings so that an installation
    // (or a test) can send elsewhere than 255.255.255.255:9.
    const QString strBroadcast =
        CUnitConfig::stringValue(QStringLiteral("wol/broadcast_address"), QStringLiteral("255.255.255.255"));
    oPacket.setBroadcastAddress(strBroadcast);
    oPacket.setIP(strBroadcast);
    if (oPacket.setPort(CUnitConfig::intValue(QStringLiteral("wol/port"), 9)) && bMac)
        oPacket.send();
}

void CServer::WakeDevicesStartingAt(const QString &strTime)
{
    if (!sqlDB)
        return;
    const QStringList lstMacs = sqlDB->RetrieveMacAddrs(strTime);
    for (const QString &strMac : lstMacs)
        WakeUp(strMac);
}

void CServer::WakeDevicesStartingBetween(const QDateTime &oAfter, const QDateTime &oUpTo)
{
    // Each scan covers the seconds since the one before, so every start time
    // of the day falls into exactly one scan whatever the timer's phase.
    // A clock that went back, or a gap of more than an hour, restarts the
    // count at the current second.
    const qint64 nGap = oAfter.secsTo(oUpTo);
    // With a last scan at 09:00:05 and a clock now at 08:59:50 the gap is -15, so only start times
    // of exactly 08:59:50 are looked up. A gap of 0 goes the same way; one of exactly 3600 is
    // still scanned as a range.
    if (nGap <= 0 || nGap > 3600) {
        WakeDevicesStartingAt(oUpTo.time().toString(QStringLiteral("hh:mm:ss")));
        return;
    }
    if (!sqlDB)
        return;
    const QString strAfter = oAfter.time().toString(QStringLiteral("hh:mm:ss"));
    const QString strUpTo = oUpTo.time().toString(QStringLiteral("hh:mm:ss"));
    QStringList lstMacs;
    // A gap of at most an hour can cross midnight only once, so two queries suffice. From 23:59:30
    // to 00:00:30 they cover 23:59:30 to 23:59:59 and 00:00:00 to 00:00:30; a single query would
    // have a start later than its end.
    if (oAfter.date() == oUpTo.date()) {
        lstMacs = sqlDB->RetrieveMacAddrsBetween(strAfter, strUpTo);
    } else {
        // Across midnight: the end of the old day, then the start of the new one.
        lstMacs = sqlDB->RetrieveMacAddrsBetween(strAfter, QStringLiteral("23:59:59"));
        lstMacs += sqlDB->RetrieveMacAddrsBetween(QStringLiteral("00:00:00"), strUpTo, true);
    }
    for (const QString &strMac : qAsConst(lstMacs))
        WakeUp(strMac);
}

void CServer::SlotWakeOnLan()
{
    const QDateTime oNow = QDateTime::currentDateTime();
    // Whole seconds, as start times are written.
    const QDateTime oUpTo(oNow.date(), QTime(oNow.time().hour(), oNow.time().minute(), oNow.time().second()));
    // The same oUpTo ends this scan and begins the next. Reading the clock again afterwards would
    // lose the seconds that the queries and packets took.
    WakeDevicesStartingBetween(mdtLastWakeScan, oUpTo);
    mdtLastWakeScan = oUpTo;
}
