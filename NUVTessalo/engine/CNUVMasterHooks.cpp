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

void CNUVMaster::CheckForCaprureCardStates() { reached("CheckForCaprureCardStates"); }
void CNUVMaster::CloseCheckCardStateTimer() { reached("CloseCheckCardStateTimer"); }
void CNUVMaster::SendMessageToNUVPlayer() { reached("SendMessageToNUVPlayer"); }
void CNUVMaster::SetGatewayDisplaySetting() { reached("SetGatewayDisplaySetting"); }

// ------------------------------------------------------------ command words


void CNUVMaster::OnGrantStartStop(const QString &strWord, const QString &strBareJid)
{
    reached("OnGrantStartStop", strWord + QLatin1Char(' ') + strBareJid);
}

void CNUVMaster::StartCommand(const QString &strWhat) { reached("StartCommand", strWhat); }

void CNUVMaster::OnPairingCloseRecive(const QString &, const QString &, bool)
{
    reached("OnPairingCloseRecive");
}

void CNUVMaster::OnManualPairMessageArived(const QString &strBareJid)
{
    reached("OnManualPairMessageArived", strBareJid);
}

void CNUVMaster::ShutDownSystem() { reached("ShutDownSystem"); }
void CNUVMaster::RestartSystem() { reached("RestartSystem"); }

void CNUVMaster::CancelFileRecived(const QString &strTransfer, const QString &strFromJid)
{
    reached("CancelFileRecived", strTransfer + QLatin1Char(' ') + strFromJid);
}

void CNUVMaster::OpenCloudFile(const QString &strFile, const QString &strMode, const QString &strExtra)
{
    reached("OpenCloudFile", strMode + QLatin1Char(' ') + strFile + QLatin1Char(' ') + strExtra);
}

void CNUVMaster::OnPairUrlRecived(const QString &strAddress, const QString &strWord)
{
    reached("OnPairUrlRecived", strWord + QLatin1Char(' ') + strAddress);
}

void CNUVMaster::RecivePassCode(const QString &, const QString &strBareJid, const QString &strDomain)
{
    reached("RecivePassCode", strBareJid + QLatin1Char(' ') + strDomain);
}

void CNUVMaster::ReciveAutoPassCode(const QString &, const QString &strBareJid, const QString &strDomain)
{
    reached("ReciveAutoPassCode", strBareJid + QLatin1Char(' ') + strDomain);
}

void CNUVMaster::ReciveUserList(const QString &strDocument)
{
    reached("ReciveUserList", QString::number(strDocument.size()));
}

// ------------------------------------------------------------ dispatcher signals

void CNUVMaster::onSlotChatMessageArrived(QString strTo, QString strFrom, QString)
{
    reached("onSlotChatMessageArrived", strFrom + QLatin1Char(' ') + strTo);
}

void CNUVMaster::onSlotGrantControllDisplay() { reached("onSlotGrantControllDisplay"); }
void CNUVMaster::onSlotOpenfilePath(QString strText) { reached("onSlotOpenfilePath", strText); }

