// The engine's side of participant tracking: the account that left last, the
// usage log and login table of the room unit, and the connections of the XMPP
// session's dispatcher signals.

#include "CNUVMaster.h"

#include "CChat.h"
#include "CLogin.h"
#include "CNUVFunc.h"
#include "CNUVData.h"
#include "CSql.h"
#include "CUnitConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QTextStream>

namespace {

// How the room admits its members, read as the display program reads it at
// its start: no chkPresentationMode.txt admits nick names (0); the file says
// 1 (database accounts) or 2 (directory accounts), its last line winning,
// and 1 when it has none.
int roomMode(const QString &strConfigPath)
{
    QFile oFile(strConfigPath + QStringLiteral("/chkPresentationMode.txt"));
    if (!oFile.exists())
        return 0;
    int nMode = 1;
    if (oFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream oStream(&oFile);
        while (!oStream.atEnd())
            nMode = oStream.readLine().trimmed().toInt();
    }
    return nMode;
}

} // namespace

void CNUVMaster::SetIdToRemove(const QString &strBareJid)
{
    mstrIdToRemove = strBareJid;
}

QString CNUVMaster::GetIdToRemove() const
{
    return mstrIdToRemove;
}

// One participant event into the unit's database. kind "LoggedIn" marks the
// user's login rows (written by the display program when it registered the
// user) as logged in, "LoggedOut" removes them; every event also becomes one
// usage-log row, always as a start row (event time in StartTime).
void CNUVMaster::WriteProjectorLog(const QString &strUser, const QString &strState, const QString &strKind,
                                   int nGroup, int nFlag)
{
    if (!mpSql)
        return;
    // A row without a user name says nothing, and deleting the login rows
    // "of nobody" would touch rows the display program is still filling in.
    if (strUser.isEmpty()) {
        CNUVFunc::WriteLog(QStringLiteral("CWMWPL"), QStringLiteral("NOUSER ") + strState + strKind);
        return;
    }
    if (strKind == QLatin1String("LoggedIn") && mpSql->UpdateUserLoggedInTable(strUser)) {
        // A new holder of a visitor name: the chat of the name's earlier
        // holder is not shown to it, nor kept.
        if (mpChat)
            mpChat->ForgetPartner(strUser);
        else
            CChat::forgetPartner(mpSqlite, strUser);
    }
    else if (strKind == QLatin1String("LoggedOut"))
        mpSql->DeleteUserFromLoggedInTable(strUser);

    QString strProfile;
    if (nGroup == 4)
        strProfile = QStringLiteral("Staff");
    else if (nGroup == 9)
        strProfile = QStringLiteral("Participant");

    QString strComments;
    bool bStart = false;
    if (strState == QLatin1String("Presenting")) {
        strComments = QStringLiteral("Display Start");
        bStart = true;
    } else if (strState == QLatin1String("NotPresenting")) {
        strComments = QStringLiteral("Display Stop");
        bStart = true;
    } else {
        strComments = strKind;
        bStart = nFlag != 0;
    }
    mpSql->CreateAndInsertLog(strUser, 0, QString(), strComments, strProfile, bStart);
}

int CNUVMaster::UnitGroupOf(const QString &strUser) const
{
    if (mpData->IsThisAppAdmin(strUser) || mpData->IsThisAppMaster(strUser))
        return 4;
    if (!mpSql)
        return 0;
    const int nMode = roomMode(mpData->mstrConfigPath);
    const int nGroup = mpSql->AccountGroup(strUser);
    int nResult = 0;
    if (nMode == 1 || nMode == 2)
        nResult = nGroup == 4 || nGroup == 9 ? nGroup : 0;
    else
        nResult = nGroup >= 0 ? 4 : 0;
    CNUVFunc::WriteLog(QStringLiteral("CWMUGO"), strUser + QLatin1Char(' ') + QString::number(nResult));
    return nResult;
}

bool CNUVMaster::IsAdmittedMember(const QString &strUser) const
{
    // The unit's own accounts (its client's, the pairing master's) need no
    // admission; everyone else comes in through the display program's
    // handshake with the room code in force, which records the login.
    if (mpData->IsThisAppAdmin(strUser) || mpData->IsThisAppMaster(strUser))
        return true;
    if (!mpSql)
        return false;
    const int nAdmitted = mpSql->AdmittedLogin(strUser, CUnitConfig::roomCodeMinutes());
    if (nAdmitted != 1)
        CNUVFunc::WriteLog(QStringLiteral("CWMIAM"), strUser + (nAdmitted < 0 ? QStringLiteral(" DBN")
                                                                               : QStringLiteral(" NO")));
    return nAdmitted == 1;
}

bool CNUVMaster::IsMemberAddress(const QString &strUser, const QString &strAddress) const
{
    const QHostAddress oAddress(strAddress.trimmed());
    if (!mpSql || strUser.isEmpty() || oAddress.isNull())
        return false;
    for (const QString &strLocation : mpSql->LoginAddresses(strUser))
        if (QHostAddress(strLocation.trimmed()).isEqual(oAddress, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void CNUVMaster::ConnectLoginSignals()
{
    if (!mpLogin)
        return;
    CLogin *pLogin = mpLogin.data();
    connect(pLogin, &CLogin::ShowStopYourDisplay, this, &CNUVMaster::onSlotShowStopYourDisplay, Qt::UniqueConnection);
    connect(pLogin, &CLogin::StartViewer, this, &CNUVMaster::onSlotStartViewer, Qt::UniqueConnection);
    connect(pLogin, &CLogin::StopViewer, this, &CNUVMaster::onSlotStopViewer, Qt::UniqueConnection);
    connect(pLogin, &CLogin::ChatMessageArrived, this, &CNUVMaster::onSlotChatMessageArrived, Qt::UniqueConnection);
    connect(pLogin, &CLogin::GrantControllDisplay, this, &CNUVMaster::onSlotGrantControllDisplay, Qt::UniqueConnection);
    connect(pLogin, &CLogin::OpenfilePath, this, &CNUVMaster::onSlotOpenfilePath, Qt::UniqueConnection);
    connect(pLogin, &CLogin::SetStreamingIpRecived, this, &CNUVMaster::onSlotSetStreamingIpRecived,
            Qt::UniqueConnection);
    connect(pLogin, &CLogin::SetStreamingIpConfRecived, this, &CNUVMaster::onSlotSetStreamingIpConfRecived,
            Qt::UniqueConnection);
}
