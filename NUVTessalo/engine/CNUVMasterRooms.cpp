// Remembered rooms (LocationTable of the local store), the Wi-Fi login and
// the feature lists of the engine.

#include "CNUVMaster.h"

#include "CLogin.h"
#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CPasswordVault.h"
#include "CSqlite.h"
#include "CChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

// ------------------------------------------------------------ passwords

QString CNUVMaster::protectPassword(const QString &strPlain) const
{
    // Without a vault the result is an empty string, so WriteLocationTable then stores an empty
    // password instead of the clear text.
    return mpVault ? mpVault->protect(strPlain) : QString();
}

QString CNUVMaster::unprotectPassword(const QString &strStored) const
{
    // The stored value itself tells which form it has, so rows of both kinds can stand side by
    // side in the table. A sealed value read without a vault gives an empty password.
    if (CPasswordVault::isSealed(strStored))
        return mpVault ? mpVault->unprotect(strStored) : QString();
    // Written by an older client in the clear, blanks as "_"; it is sealed
    // at the next update of its row.
    return CNUVFunc::Decryption(strStored, false);
}

// ------------------------------------------------------------ remembered rooms

void CNUVMaster::InitUi()
{
    // These two values are defaults for a start with no remembered login; the row marked LastLogin
    // = 1, if there is one, replaces both below.
    mstrPassword = mpData->IsThisAppAdmin(mstrUserName) ? AdminXmppPassword() : ParticipantXmppPassword();
    mnLoginType = 1;

    QVector<CSqlite::StructLocationTable> vRows;
    mpSqlite->SelectStatementLocation(&vRows, QString(), QVariantList());
    if (!vRows.isEmpty()) {
        QStringList lstRooms;
        for (int i = 0; i < vRows.size(); ++i) {
            const QString strRoom = CNUVFunc::Decryption(vRows.at(i).Location, false);
            // The index is the position in this result, not the row's LocId.
            EngineWindow::insertRoom(mpMainWindow, i, strRoom);
            lstRooms << strRoom;
        }
        EngineWindow::setRoomCompleter(mpMainWindow, lstRooms);
    }
    // WriteLocationTable takes the mark off the old row before it marks another, so at most one
    // row is expected here.
    mpSqlite->SelectStatementLocation(&vRows, QStringLiteral("where LastLogin = 1"), QVariantList());
    if (!vRows.isEmpty()) {
        const CSqlite::StructLocationTable &oRow = vRows.first();
        mstrUserName = CNUVFunc::Decryption(oRow.UserName, false);
        mstrPassword = unprotectPassword(oRow.Password);
        mnLocationId = oRow.LocId;
        mnLoginType = oRow.LoginType;
    }
    EngineWindow::setLoginValues(mpMainWindow, mnLocationId, mstrUserName, mstrPassword, mnLoginType, 0);
}

// Fills the login fields from the remembered row of a room and returns its login type, not whether
// the room exists: an unknown room gives 1, which a known one can give too. For an unknown room
// the name and password are emptied and mnLocationId becomes 0.
int CNUVMaster::GetLocationExists(const QString &strLocation)
{
    QVector<CSqlite::StructLocationTable> vRows;
    // The column holds the encrypted name, so the search value must go through Encryption with the
    // same flag that WriteLocationTable uses; otherwise the comparison would not find the row.
    mpSqlite->SelectStatementLocation(&vRows, QStringLiteral("where Location = ?"),
                                      QVariantList() << CNUVFunc::Encryption(strLocation, false));
    mnLoginType = 1;
    if (!vRows.isEmpty()) {
        const CSqlite::StructLocationTable &oRow = vRows.first();
        mstrUserName = CNUVFunc::Decryption(oRow.UserName, false);
        mstrPassword = unprotectPassword(oRow.Password);
        mnLocationId = oRow.LocId;
        mnLoginType = oRow.LoginType;
    } else {
        // The fields still hold the values of the room chosen before; left alone, they would be
        // offered as the login for this one.
        mstrUserName.clear();
        mstrPassword.clear();
        mnLocationId = 0;
    }
    EngineWindow::setLoginValues(mpMainWindow, mnLocationId, mstrUserName, mstrPassword, mnLoginType, 1);
    return mnLoginType;
}

// Inserts or updates the row of the current room, found by its encrypted name. A known room has
// its user name and password rewritten just where they differ from the current ones; an unknown
// room gets a new row, which also becomes the last login.
void CNUVMaster::WriteLocationTable()
{
    if (!mpSqlite)
        return;
    const QString strLoc = CNUVFunc::Encryption(mstrLocation, false);
    const QString strUser = CNUVFunc::Encryption(mstrUserName, false);
    const int nType = EngineWindow::passwordMode(mpMainWindow) ? 2 : 1;
    QVector<CSqlite::StructLocationTable> vRows;
    mpSqlite->SelectStatementLocation(&vRows, QStringLiteral("where Location = ?"), QVariantList() << strLoc);
    if (!vRows.isEmpty()) {
        const CSqlite::StructLocationTable oRow = vRows.first();
        // Both sides are in encrypted form here, while the password below is compared in plain
        // form after unprotectPassword.
        if (CNUVFunc::NUVCompareString(oRow.UserName, strUser))
            mpSqlite->Upadate(QStringLiteral("update LocationTable set UserName = ?, LoginType = ? where Location = ?"),
                              QVariantList() << strUser << nType << strLoc);
        // An old plain value is always replaced by the sealed form.
        if (!CPasswordVault::isSealed(oRow.Password)
            || CNUVFunc::NUVCompareString(unprotectPassword(oRow.Password), mstrPassword))
            mpSqlite->Upadate(QStringLiteral("update LocationTable set Password = ?, LoginType = ? where Location = ?"),
                              QVariantList() << protectPassword(mstrPassword) << nType << strLoc);
        // The old mark has to go first, since the clearing statement hits whichever row has
        // LastLogin = 1. With room A at 1 and room B at 0, a login to B sets A to 0 and then B to
        // 1; in the reverse order both would end at 0.
        if (oRow.LastLogin != 1) {
            mpSqlite->Upadate(QStringLiteral("update LocationTable set LastLogin = 0 where LastLogin = 1"), QVariantList());
            mpSqlite->Upadate(QStringLiteral("update LocationTable set LastLogin = 1, LoginType = ? where Location = ?"),
                              QVariantList() << nType << strLoc);
        }
        return;
    }
    // Cleared before the insert, because the new row arrives with LastLogin = 1 and would lose its
    // mark afterwards.
    mpSqlite->Upadate(QStringLiteral("update LocationTable set LastLogin = 0 where LastLogin = 1"), QVariantList());
    CSqlite::StructLocationTable oNew;
    oNew.LocId = 0;
    oNew.Location = strLoc;
    oNew.UserName = strUser;
    oNew.Password = protectPassword(mstrPassword);
    oNew.LastLogin = 1;
    oNew.LoginType = nType;
    mpSqlite->InsertLocation(&oNew);
}

// ------------------------------------------------------------ Wi-Fi login

bool CNUVMaster::AutoLoginWithWifi()
{
    // The loop does not stop at the first hit, so with several volumes holding a wifi.txt the last
    // one listed is used.
    QString strVolume;
    for (const QString &strPath : CNUVFunc::MountedVolumePath())
        if (QFileInfo::exists(QDir(strPath).filePath(QStringLiteral("wifi.txt"))))
            strVolume = strPath;
    if (strVolume.isEmpty())
        return false;
    CNUVFunc::WriteLog(QStringLiteral("CNUVM"), strVolume);
    QFile oFile(QDir(strVolume).filePath(QStringLiteral("wifi.txt")));
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The whole file is decrypted before it is split. "Room:abc" gives the network Room with the
    // key abc, and "Room" alone gives an empty key. Parts after the second are not used, so
    // neither value can contain a colon.
    const QString strText = CNUVFunc::Decryption(QString::fromUtf8(oFile.readAll()), true);
    oFile.close();
    const QStringList lstParts = strText.split(QLatin1Char(':'));
    if (lstParts.size() >= 2)
        ConnectToWifi(mstrAppPath, lstParts.at(0).trimmed(), lstParts.at(1).trimmed());
    else
        ConnectToWifi(mstrAppPath, lstParts.value(0), QString());
    // True means that a file was read and the script was asked to run, not that the network is up;
    // that result comes later, through SlotWifiReadyReadStandardOutput.
    return true;
}

void CNUVMaster::ConnectToWifi(const QString &strFolder, const QString &strSsid, const QString &strKey)
{
    mpWifiProcess = new CChildProcess(this);
    mpWifiProcess->setWorkingDirectory(strFolder);
    // The script path is relative, so the working directory has to be set before the start. Name
    // and key are separate arguments, which keeps a name with blanks in one piece.
    mpWifiProcess->start(QStringLiteral("./setwifi.sh"), QStringList() << strSsid << strKey);
    // The log line names the network but leaves out the key.
    CNUVFunc::WriteLog(QStringLiteral("CNUVM"), QStringLiteral("setwifi.sh ") + strSsid);
    // Blocks the calling thread for up to five seconds.
    mpWifiProcess->waitForStarted(5000);
    connect(mpWifiProcess, &QProcess::readyReadStandardError, this,
            &CNUVMaster::SlotWifiReadyReadStandardError, Qt::UniqueConnection);
    connect(mpWifiProcess, &QProcess::readyReadStandardOutput, this,
            &CNUVMaster::SlotWifiReadyReadStandardOutput, Qt::UniqueConnection);
}

void CNUVMaster::SlotWifiReadyReadStandardError()
{
    if (mpWifiProcess)
        CNUVFunc::WriteLog(QStringLiteral("CNUVMRRSE"), mpWifiProcess->errorString());
}

void CNUVMaster::SlotWifiReadyReadStandardOutput()
{
    if (!mpWifiProcess)
        return;
    const QByteArray baOut = mpWifiProcess->readAllStandardOutput();
    CNUVFunc::WriteLog(QStringLiteral("CNUVMRRSO"), QString::fromLocal8Bit(baOut));
    // The first output that arrives decides. "1" with a line end is trimmed and counts as success;
    // text that is not a number converts to 0 and counts as failure, as does a "1" that follows
    // other words in the same chunk.
    const int nResult = QString::fromLocal8Bit(baOut).trimmed().toInt();
    EngineWindow::autoLogin(mpMainWindow, 1, nResult == 1 ? 1 : 0);
    mpWifiProcess->terminate();
    // Deletion is deferred because this slot runs inside a signal of the same process object. With
    // the pointer cleared, a further signal ends at the check above.
    mpWifiProcess->deleteLater();
    mpWifiProcess = nullptr;
}

// ------------------------------------------------------------ feature lists

static QString readFeatureFile(const QString &strPath, const char *pszDefault)
{
    QFile oFile(strPath);
    // Just a missing file brings the default. A file that is empty or cannot be opened gives an
    // empty list, so an empty file overrides the default.
    if (!oFile.exists())
        return QLatin1String(pszDefault);
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(oFile.readAll()).trimmed();
}

QString CNUVMaster::GetGatewayFeatureFromFile()
{
    // The name is looked up exactly as spelled here; a file spelled differently counts as missing
    // and the built-in list applies.
    return readFeatureFile(mpData->mstrConfigPath + QStringLiteral("/fileGatewayFeatues.txt"),
                           "B3#BL#BL#B21#B22#B23");
}

QString CNUVMaster::GetClientFeatureFromFile()
{
    const QString strList = readFeatureFile(mpData->mstrConfigPath + QStringLiteral("/fileClientFeatues.txt"),
                                            "B7#B3#B10#B8#B6#B5#B2");
    CNUVFunc::WriteLog(QStringLiteral("CWMGCFFF"), strList);
    return strList;
}

// Above version 13 the room unit reads both lists from its files and a participant asks the unit
// for its list. Up to version 13 the list is fixed by role and system type.
void CNUVMaster::GetFeatureList()
{
    if (mpData->GetT7Version() > 13) {
        if (mbGateway) {
            slstClientFeature.clear();
            const QString strGateway = GetGatewayFeatureFromFile();
            const QString strClient = GetClientFeatureFromFile();
            // Kept unsplit as well, because SendClientFeature sends this text as it is.
            // GetFeatureList therefore has to run on the unit before a participant's request is
            // answered.
            mstrClientFeatures = strClient;
            slstClientFeature = strClient.split(QLatin1Char('#'));
            SetFeatureList(strGateway);
        } else {
            GetFeatureListForClient();
        }
        return;
    }
    const int nOs = mpData->GetOsType();
    if (mbGateway && nOs == 0)
        SetFeatureList(QStringLiteral("B3#B14#B15#B16#B17#B18#B19#B20#B6#B2#B11#B13#B12#B21#B22#B23"));
    else if (mbGateway && nOs == 1)
        SetFeatureList(QStringLiteral("B3#B11#B13#B21#B22#B23"));
    else if (!mbGateway && nOs == 1)
        SetFeatureList(QStringLiteral("B7#B3#B10#B6#B5#B2#B11#B13"));
    else
        SetFeatureList(QStringLiteral("B7#B3#B17#B8#B5#B9#B2#B10#B6#B11#B13#B12"));
}

void CNUVMaster::SetFeatureList(const QString &strList)
{
    // Empty text still splits into one empty entry, so the list is not empty in that case.
    slstFeatures = strList.split(QLatin1Char('#'));
    if (mbGateway)
        return;
    SetFeatureListOnPanels();
}

void CNUVMaster::GetFeatureListForClient()
{
    // This sends a request and changes no list. SendNuvMsg drops it while the admin is not among
    // the participants.
    SendNuvMsg(QStringLiteral("GetClntFeature"), QStringLiteral("Command"), mpData->GetT7AdminJid());
}

void CNUVMaster::SendClientFeature(const QString &strTo)
{
    SendNuvMsg(mstrClientFeatures, QStringLiteral("SetFeature"), strTo);
}

// Messages to the unit's admin go out only while the admin is in the room.
void CNUVMaster::SendNuvMsg(const QString &strBody, const QString &strSubject, const QString &strTo)
{
    if (!mpLogin || strTo.isEmpty())
        return;
    // The check concerns a participant writing to the admin; the room unit itself and other
    // recipients pass. A dropped message is neither queued nor reported to the caller.
    if (!mbGateway && strTo == mpData->GetT7AdminJid() && !mpData->mmapParticipants.contains(strTo))
        return;
    mpLogin->NUVSendMessage(strBody, strSubject, strTo);
}
