// The engine's side of participant tracking: the account that left last, the
// usage log and login table of the room unit, and the connections of the XMPP
// session's dispatcher signals.

#include "CNUVMaster.h"

#include "CLogin.h"
#include "CNUVFunc.h"
#include "CSql.h"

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
    if (strKind == QLatin1String("LoggedIn"))
        mpSql->UpdateUserLoggedInTable(strUser);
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
