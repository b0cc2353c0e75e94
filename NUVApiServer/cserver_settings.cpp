#include "cserver.h"

#include "CUnitConfig.h"
#include "sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

// The unit's display settings as the control server serves them.
//
// Flags are files in the config folder: a file that exists means "on", its
// absence "off"; the server never reads what a flag file holds. Value files
// hold their value as 8-bit text without a line end. The settings program
// writes the same files at any time, so every request looks at the files as
// they are at that moment and the server keeps no copy.
//
// Replies are the command word and "|", then the outcome: "Get|..." or
// "Set|..." with "1" for success (switching on and off alike) or "Error" and
// a number that is unique to the command. A request that matches no branch
// gets the bare prefix.

namespace {

// Writes a value file: the whole text, 8-bit, no line end.
bool WriteValueFile(const QString &strPath, const QByteArray &baContent)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const bool bOk = oFile.write(baContent) == baContent.size() && oFile.flush();
    oFile.close();
    return bOk;
}

// Reads a value file whole, trimmed. False when it cannot be opened.
bool ReadValueFile(const QString &strPath, QString &strValue)
{
    QFile oFile(strPath);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    strValue = QString::fromLatin1(oFile.readAll()).trimmed();
    return true;
}

// A value that would break the line-oriented readers of the other programs.
bool HasControlCharacters(const QString &strText)
{
    for (const QChar c : strText) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

struct SFlagCommand
{
    const char *pszPrefix;  // "PIP|"
    const char *pszRead;    // "Get"
    const char *pszSwitch;  // "Set"
    int nErrorBase;         // B: not created; B+1 already on; B+2 not removed; B+3 already off
};

// One family of handlers for the six display flags.
QString FlagReply(CServer &oServer, const SFlagCommand &oFlag, const QString &strFile, const QString &p1,
                  const QString &p2, bool *pbSwitchedOn = nullptr)
{
    QString strReply = QLatin1String(oFlag.pszPrefix);
    const QString strRead = QLatin1String(oFlag.pszRead);
    const QString strSwitch = QLatin1String(oFlag.pszSwitch);
    const auto fnError = [&](int nOffset) {
        return strSwitch + QStringLiteral("|Error") + QString::number(oFlag.nErrorBase + nOffset);
    };
    if (p1.compare(strRead, Qt::CaseInsensitive) == 0) {
        strReply += strRead + (QFileInfo::exists(strFile) ? QStringLiteral("|1") : QStringLiteral("|0"));
    } else if (p1.compare(strSwitch, Qt::CaseInsensitive) == 0) {
        if (p2 == QLatin1String("1")) {
            if (QFileInfo::exists(strFile)) {
                strReply += fnError(1);
            } else if (oServer.CreateConfigurationFile(strFile)) {
                strReply += strSwitch + QStringLiteral("|1");
                if (pbSwitchedOn)
                    *pbSwitchedOn = true;
            } else {
                strReply += fnError(0);
            }
        } else if (p2 == QLatin1String("0")) {
            if (!QFileInfo::exists(strFile))
                strReply += fnError(3);
            else if (oServer.DeleteConfigurationFile(strFile))
                strReply += strSwitch + QStringLiteral("|1");
            else
                strReply += fnError(2);
        }
    }
    return strReply;
}

const SFlagCommand kPip = {"PIP|", "Get", "Set", 51};
const SFlagCommand kLog = {"Log|", "Get", "Set", 56};
const SFlagCommand kPrsMode = {"PrsMode|", "Get", "Set", 61};
const SFlagCommand kMediaMode = {"MediaMode|", "Get", "Set", 66};
const SFlagCommand kDateTime = {"DateTime|", "GetVisible", "SetVisible", 71};
const SFlagCommand kQuickLaunch = {"QuickLaunch|", "Get", "Set", 76};

} // namespace

void CServer::InstallUnitCommands()
{
    SetFileNames();

    using Cmd = CCommandParser::CmdInformation;
    RegisterCommand(1, Check::Session, [this](const Cmd &, QTcpSocket *pSocket, const QString &) {
        ShwNtwrkConfig(pSocket);
    });
    RegisterCommand(2, Check::Session, [this](const Cmd &oCmd, QTcpSocket *pSocket, const QString &) {
        SetToNtwrkFile(oCmd, pSocket);
    });
    RegisterCommand(5, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendRCodeDetails(oCmd.mcstrP1, oCmd.mcstrP2, oCmd.mcstrP3, strFd);
    });
    RegisterCommand(6, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendRNameDetails(oCmd.mcstrP1, oCmd.mcstrP2, oCmd.mcstrP3, strFd);
    });
    RegisterCommand(7, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendPIPDetail(oCmd.mcstrP1, oCmd.mcstrP2, strFd);
    });
    RegisterCommand(8, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendLogDetail(oCmd.mcstrP1, oCmd.mcstrP2, strFd);
    });
    RegisterCommand(9, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendPrsModeDetail(oCmd.mcstrP1, oCmd.mcstrP2, strFd);
    });
    RegisterCommand(10, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendMediaModeDetail(oCmd.mcstrP1, oCmd.mcstrP2, strFd);
    });
    RegisterCommand(11, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendDateTimeDetail(oCmd.mcstrP1, oCmd.mcstrP2, strFd);
    });
    RegisterCommand(12, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendQuickLaunchDetail(oCmd.mcstrP1, oCmd.mcstrP2, strFd);
    });
    RegisterCommand(15, Check::Routed, [this](const Cmd &, QTcpSocket *, const QString &strFd) {
        RebootTheSystem(strFd);
    });
    RegisterCommand(16, Check::Routed, [this](const Cmd &, QTcpSocket *, const QString &strFd) {
        PowerOffTheSystem(strFd);
    });
    RegisterCommand(19, Check::Routed, [this](const Cmd &oCmd, QTcpSocket *, const QString &strFd) {
        ChkAndSendVolumeDetail(oCmd.mcstrP1, oCmd.mcstrP2, strFd);
    });
    RegisterCommand(20, Check::Session, [this](const Cmd &oCmd, QTcpSocket *pSocket, const QString &) {
        SetSsidToHostFile(oCmd.mcstrP1, pSocket);
    });
    RegisterCommand(21, Check::Session, [this](const Cmd &, QTcpSocket *, const QString &) { MountUSBDrive(); });
    RegisterCommand(22, Check::Session, [this](const Cmd &, QTcpSocket *, const QString &) { UnmountUSBDrive(); });
    RegisterCommand(23, Check::Session,
                    [this](const Cmd &, QTcpSocket *, const QString &) { MountUSBDriveForWallpaper(); });
    RegisterCommand(36, Check::Session, [this](const Cmd &oCmd, QTcpSocket *, const QString &) {
        WriteToChangeLanguage(oCmd.mcstrP1);
    });
}

// ---- flag files -------------------------------------------------------------

void CServer::SetFileNames()
{
    const auto fnPath = [this](const char *pszName) { return vstrConfigPath + QLatin1Char('/') + QLatin1String(pszName); };
    vstrRoomName = fnPath("roomname.txt");
    vstrRoomNameValShw = fnPath("roomnamevalueshow.txt");
    vstrRoomCode = fnPath("roomcode.txt");
    vstrRoomcodeShow = fnPath("roomcodeshow.txt");
    vstrPIP = fnPath("PIP.txt");
    vstrEnableLog = fnPath("enabllog.txt");
    vstrMedia = fnPath("Media.txt");
    vstrDateTime = fnPath("strDateTime.txt");
    vstrQuick = fnPath("quick.txt");
    vstrPIPSetting = fnPath("PIPSetting.txt");
    vstrRefreshTime = fnPath("refreshtime.txt");
    vstrRoomCodeValue = fnPath("roomcodevalue.txt");
    mstrChkPresentationMode = fnPath("chkPresentationMode.txt");
}

bool CServer::CreateConfigurationFile(const QString &strFileName)
{
    // Colour-carrying flags start black ("0,0,0"); the others hold "1". Only
    // the flags are created here: value files and unknown paths are refused.
    const QString *const apColour[] = {&vstrRoomCode, &vstrRoomName, &vstrDateTime};
    const QString *const apPlain[] = {&vstrRoomcodeShow, &vstrPIP, &vstrEnableLog, &mstrChkPresentationMode,
                                      &vstrMedia, &vstrQuick};
    QByteArray baContent;
    for (const QString *pName : apColour) {
        if (strFileName == *pName)
            baContent = "0,0,0";
    }
    for (const QString *pName : apPlain) {
        if (strFileName == *pName)
            baContent = "1";
    }
    if (baContent.isEmpty())
        return false;
    return WriteValueFile(strFileName, baContent);
}

bool CServer::DeleteConfigurationFile(const QString &strFileName)
{
    return QFile::remove(strFileName);
}

void CServer::ChkAndSendPIPDetail(const QString &p1, const QString &p2, const QString &p7)
{
    GetAndReturnResult(FlagReply(*this, kPip, vstrPIP, p1, p2), p7);
}

void CServer::ChkAndSendLogDetail(const QString &p1, const QString &p2, const QString &p7)
{
    GetAndReturnResult(FlagReply(*this, kLog, vstrEnableLog, p1, p2), p7);
}

void CServer::ChkAndSendPrsModeDetail(const QString &p1, const QString &p2, const QString &p7)
{
    bool bSwitchedOn = false;
    const QString strReply = FlagReply(*this, kPrsMode, mstrChkPresentationMode, p1, p2, &bSwitchedOn);
    // Presentation mode keeps only the unit's built-in accounts.
    if (bSwitchedOn)
        DeleteUserFromDatabase();
    GetAndReturnResult(strReply, p7);
}

void CServer::ChkAndSendMediaModeDetail(const QString &p1, const QString &p2, const QString &p7)
{
    GetAndReturnResult(FlagReply(*this, kMediaMode, vstrMedia, p1, p2), p7);
}

void CServer::ChkAndSendDateTimeDetail(const QString &p1, const QString &p2, const QString &p7)
{
    GetAndReturnResult(FlagReply(*this, kDateTime, vstrDateTime, p1, p2), p7);
}

void CServer::ChkAndSendQuickLaunchDetail(const QString &p1, const QString &p2, const QString &p7)
{
    GetAndReturnResult(FlagReply(*this, kQuickLaunch, vstrQuick, p1, p2), p7);
}

void CServer::DeleteUserFromDatabase()
{
    if (sqlDB)
        sqlDB->ExecuteCmd(QStringLiteral("DELETE FROM AppUserList WHERE AppUserID > 3"));
}

// ---- room code and room name -------------------------------------------------

void CServer::ChkAndSendRCodeDetails(const QString &p1, const QString &p2, const QString &p3, const QString &p7)
{
    QString strReply = QStringLiteral("RCode|");
    const auto fnIs = [](const QString &strText, const char *pszWord) {
        return strText.compare(QLatin1String(pszWord), Qt::CaseInsensitive) == 0;
    };
    const auto fnError = [](const char *pszItem, int nError) {
        return QStringLiteral("Set|%1|Error%2").arg(QLatin1String(pszItem)).arg(nError);
    };

    if (fnIs(p1, "get")) {
        if (fnIs(p2, "ActiveStatus")) {
            strReply += QFileInfo::exists(vstrRoomCode) ? QStringLiteral("Get|ActiveStatus|1")
                                                        : QStringLiteral("Get|ActiveStatus|0");
        } else if (fnIs(p2, "AppearStatus")) {
            strReply += QFileInfo::exists(vstrRoomcodeShow) ? QStringLiteral("Get|AppearStatus|1")
                                                            : QStringLiteral("Get|AppearStatus|0");
        } else if (fnIs(p2, "Code")) {
            QString strCode;
            if (!QFileInfo::exists(vstrRoomCodeValue))
                strReply += QStringLiteral("Get|Code|Error21");
            else if (ReadValueFile(vstrRoomCodeValue, strCode))
                strReply += QStringLiteral("Get|Code|") + strCode;
        } else if (fnIs(p2, "RTime")) {
            QString strMinutes;
            if (!QFileInfo::exists(vstrRefreshTime))
                strReply += QStringLiteral("Get|RTime|30");
            else if (ReadValueFile(vstrRefreshTime, strMinutes))
                strReply += QStringLiteral("Get|RTime|") + strMinutes;
        }
    } else if (fnIs(p1, "set")) {
        if (fnIs(p2, "ActiveStatus")) {
            if (p3 == QLatin1String("1")) {
                if (QFileInfo::exists(vstrRoomCode))
                    strReply += fnError("ActiveStatus", 23);
                else if (CreateConfigurationFile(vstrRoomCode))
                    strReply += QStringLiteral("Set|ActiveStatus|1");
                else
                    strReply += fnError("ActiveStatus", 22);
            } else if (p3 == QLatin1String("0")) {
                // Switching the code off also hides it.
                if (!QFileInfo::exists(vstrRoomCode))
                    strReply += fnError("ActiveStatus", 26);
                else if (!DeleteConfigurationFile(vstrRoomCode))
                    strReply += fnError("ActiveStatus", 25);
                else if (QFileInfo::exists(vstrRoomcodeShow) && !DeleteConfigurationFile(vstrRoomcodeShow))
                    strReply += fnError("ActiveStatus", 24);
                else
                    strReply += QStringLiteral("Set|ActiveStatus|1");
            }
        } else if (fnIs(p2, "AppearStatus")) {
            if (!QFileInfo::exists(vstrRoomCode)) {
                strReply += fnError("AppearStatus", 27);
            } else if (p3 == QLatin1String("1")) {
                if (QFileInfo::exists(vstrRoomcodeShow))
                    strReply += fnError("AppearStatus", 29);
                else if (CreateConfigurationFile(vstrRoomcodeShow))
                    strReply += QStringLiteral("Set|AppearStatus|1");
                else
                    strReply += fnError("AppearStatus", 28);
            } else if (p3 == QLatin1String("0")) {
                if (!QFileInfo::exists(vstrRoomcodeShow))
                    strReply += fnError("AppearStatus", 31);
                else if (DeleteConfigurationFile(vstrRoomcodeShow))
                    strReply += QStringLiteral("Set|AppearStatus|1");
                else
                    strReply += fnError("AppearStatus", 30);
            }
        } else if (fnIs(p2, "RTime")) {
            if (p3.isEmpty())
                strReply += fnError("RTime", 34);
            else if (!strRefreshTimeList.contains(p3))
                strReply += fnError("RTime", 33);
            else if (!WriteValueFile(vstrRefreshTime, p3.toLatin1()))
                strReply += fnError("RTime", 32);
            else
                strReply += QStringLiteral("Set|RTime|1");
        }
    }
    GetAndReturnResult(strReply, p7);
}

void CServer::ChkAndSendRNameDetails(const QString &p1, const QString &p2, const QString &p3, const QString &p7)
{
    QString strReply = QStringLiteral("RName|");
    const auto fnIs = [](const QString &strText, const char *pszWord) {
        return strText.compare(QLatin1String(pszWord), Qt::CaseInsensitive) == 0;
    };

    if (fnIs(p1, "get")) {
        if (fnIs(p2, "Status")) {
            strReply += QFileInfo::exists(vstrRoomName) ? QStringLiteral("Get|Status|1")
                                                        : QStringLiteral("Get|Status|0");
        } else if (fnIs(p2, "Name")) {
            QString strName;
            if (QFileInfo::exists(vstrRoomNameValShw)) {
                strReply += ReadValueFile(vstrRoomNameValShw, strName) ? QStringLiteral("Get|Name|") + strName
                                                                       : QStringLiteral("Get|Name|Error41");
            } else {
                // Without a name of its own the room is known by the unit's address.
                const QString strAddressFile = vstrConfigPath + QStringLiteral("/ipadd.txt");
                strReply += ReadValueFile(strAddressFile, strName) ? QStringLiteral("Get|Name|") + strName
                                                                   : QStringLiteral("Get|Name|Error42");
            }
        }
    } else if (fnIs(p1, "set")) {
        if (fnIs(p2, "Status")) {
            if (p3 == QLatin1String("1")) {
                if (QFileInfo::exists(vstrRoomName))
                    strReply += QStringLiteral("Set|Status|Error44");
                else if (CreateConfigurationFile(vstrRoomName))
                    strReply += QStringLiteral("Set|Status|1");
                else
                    strReply += QStringLiteral("Set|Status|Error43");
            } else if (p3 == QLatin1String("0")) {
                // Hiding the name also deletes its text; a name that was never
                // set counts as a failed removal.
                if (!QFileInfo::exists(vstrRoomName))
                    strReply += QStringLiteral("Set|Status|Error46");
                else if (!DeleteConfigurationFile(vstrRoomName) || !DeleteConfigurationFile(vstrRoomNameValShw))
                    strReply += QStringLiteral("Set|Status|Error45");
                else
                    strReply += QStringLiteral("Set|Status|1");
            }
        } else if (fnIs(p2, "Name")) {
            // The name is read back line by line by the other programs, so a
            // name holding line ends or other control characters is refused
            // like an empty one.
            if (!QFileInfo::exists(vstrRoomName))
                strReply += QStringLiteral("Set|Name|Error47");
            else if (p3.isEmpty() || HasControlCharacters(p3))
                strReply += QStringLiteral("Set|Name|Error49");
            else if (!WriteValueFile(vstrRoomNameValShw, p3.toLatin1()))
                strReply += QStringLiteral("Set|Name|Error48");
            else
                strReply += QStringLiteral("Set|Name|1");
        }
    }
    GetAndReturnResult(strReply, p7);
}

// ---- Wi-Fi name and system language -------------------------------------------

void CServer::SetSsidToHostFile(const QString &strSsid, QTcpSocket *pSocket)
{
    WriteToRequestedClient(pSocket, WriteToHostFile(strSsid) ? QStringLiteral("SSID_Set_Successful")
                                                              : QStringLiteral("SSID_Set_Unsuccessful"));
}

bool CServer::WriteToHostFile(const QString &strSsid)
{
    // The name goes to the access point's set-up: at most 32 bytes, and no
    // control characters that would split it into several lines.
    // Records are read as Latin-1, so the bytes the settings program sent
    // (UTF-8) are written back as they came; only text from character
    // references beyond Latin-1 needs encoding.
    const QString strName = strSsid.trimmed();
    bool bBytes = true;
    for (const QChar c : strName)
        bBytes = bBytes && c.unicode() <= 0xff;
    const QByteArray baName = bBytes ? strName.toLatin1() : strName.toUtf8();
    if (baName.size() > 32 || HasControlCharacters(strName)) {
        LogFile(QStringLiteral("SetSSID"), QStringLiteral("refused: not a usable network name"));
        return false;
    }
    // Written beside the old file and renamed over it, so a failed write
    // keeps the name that was there.
    QSaveFile oFile(vstrConfigPath + QStringLiteral("/wifi/ssid.txt"));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    oFile.write(baName);
    return oFile.commit();
}

void CServer::WriteToChangeLanguage(const QString &strDataToFile)
{
    // Only a whole locale line: LANG="name". Anything else (line ends, "$",
    // blanks, a second assignment) writes nothing.
    static const QRegularExpression sLocaleLine(QStringLiteral("\\ALANG=\"[A-Za-z0-9_.@-]+\"\\z"));
    if (!sLocaleLine.match(strDataToFile).hasMatch()) {
        LogFile(QStringLiteral("ChangeLang"), QStringLiteral("refused: not a locale line"));
        return;
    }
    QFile oFile(CUnitConfig::sysPath(QStringLiteral("/etc/locale.conf")));
    if (!oFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        LogFile(QStringLiteral("ChangeLang"), QStringLiteral("cannot write the locale file"));
        return;
    }
    oFile.write(strDataToFile.toUtf8());
    oFile.close();
}
