// The engine operations that participant tracking and the command dispatcher
// hand their events to, whose work belongs to moderation, presenting, audio,
// capture cards, desktop control, pairing, files and chat, and the
// control-server link. Until those are in place each one records in the
// trace log that it was reached and with what, so the session goes on and the
// calls can be followed. Secrets (pass codes) are not written.

#include "CNUVMaster.h"

#include "CNUVFunc.h"

static void reached(const char *pszName, const QString &strDetail = QString())
{
    CNUVFunc::WriteLog(QStringLiteral("CNUVMHK"),
                       strDetail.isEmpty() ? QLatin1String(pszName)
                                           : QLatin1String(pszName) + QLatin1Char(' ') + strDetail);
}

static QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// ------------------------------------------------------------ presence side effects

void CNUVMaster::ParticipantAdded(bool bAdded, bool bFlag, const QString &strBareJid)
{
    reached("ParticipantAdded", flag(bAdded) + flag(bFlag) + QLatin1Char(' ') + strBareJid);
}

void CNUVMaster::ForceShutdownUserDisplay(const QString &strUser, const QString &strBareJid)
{
    reached("ForceShutdownUserDisplay", strUser + QLatin1Char(' ') + strBareJid);
}

void CNUVMaster::CheckForAudioChannelToStart(bool bStart, const QString &strBareJid)
{
    reached("CheckForAudioChannelToStart", flag(bStart) + QLatin1Char(' ') + strBareJid);
}

void CNUVMaster::CheckDisplayCountOnGateway(bool bCapture)
{
    reached("CheckDisplayCountOnGateway", flag(bCapture));
}

// ------------------------------------------------------------ command words

void CNUVMaster::RequestRejected(const QString &strUser) { reached("RequestRejected", strUser); }
void CNUVMaster::RequestForDisplay() { reached("RequestForDisplay"); }

void CNUVMaster::ProcessRequestFromParticipant(const QString &strBareJid)
{
    reached("ProcessRequestFromParticipant", strBareJid);
}

void CNUVMaster::ProcessRequestFromStaff(const QString &strParticipant, const QString &strStaff)
{
    reached("ProcessRequestFromStaff", strParticipant + QLatin1Char(' ') + strStaff);
}

void CNUVMaster::ShowMessageDisplayUnAvail(const QString &strText) { reached("ShowMessageDisplayUnAvail", strText); }
void CNUVMaster::SendWaitingStatus() { reached("SendWaitingStatus"); }

void CNUVMaster::onGetStreamingIpRecived(const QString &strBareJid) { reached("onGetStreamingIpRecived", strBareJid); }

void CNUVMaster::onGetStreamingIpConfRecived(const QString &strBareJid)
{
    reached("onGetStreamingIpConfRecived", strBareJid);
}

void CNUVMaster::SendStopAtGrantDisplayFull(int nMode)
{
    reached("SendStopAtGrantDisplayFull", QString::number(nMode));
}

void CNUVMaster::ShowWindowForAllow(const QString &strBareJid, const QString &strUser, bool bGrant, int nType)
{
    reached("ShowWindowForAllow",
            strBareJid + QLatin1Char(' ') + strUser + QLatin1Char(' ') + flag(bGrant) + QLatin1Char(' ')
                + QString::number(nType));
}

void CNUVMaster::StartAudioChannel(const QString &strPort) { reached("StartAudioChannel", strPort); }

void CNUVMaster::ShowNameForViewDisplay(const QString &strUser) { reached("ShowNameForViewDisplay", strUser); }

void CNUVMaster::StartDisplay(const QString &strAddress, bool bFlag)
{
    reached("StartDisplay", strAddress + QLatin1Char(' ') + flag(bFlag));
}

void CNUVMaster::StopDisplayfromGateway(const QString &strAddress) { reached("StopDisplayfromGateway", strAddress); }

// ------------------------------------------------------------ dispatcher signals

void CNUVMaster::onSlotShowStopYourDisplay(int nWhich, bool bStop)
{
    reached("onSlotShowStopYourDisplay", QString::number(nWhich) + QLatin1Char(' ') + flag(bStop));
}

void CNUVMaster::onSlotStartViewer(QString strBareJid) { reached("onSlotStartViewer", strBareJid); }
void CNUVMaster::onSlotStopViewer(QString strBareJid) { reached("onSlotStopViewer", strBareJid); }


void CNUVMaster::onSlotSetStreamingIpRecived(QString strAddress, QString strHost)
{
    reached("onSlotSetStreamingIpRecived", strAddress + QLatin1Char(' ') + strHost);
}

void CNUVMaster::onSlotSetStreamingIpConfRecived(QString strAddress, QString strHost)
{
    reached("onSlotSetStreamingIpConfRecived", strAddress + QLatin1Char(' ') + strHost);
}
