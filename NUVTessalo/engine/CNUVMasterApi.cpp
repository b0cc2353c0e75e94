// The engine's side of the control-server link and of the viewer link:
// counts and lists of the room for the control server, the Update pushes,
// the room unit's screen sharing and capture-input switches, and the sends
// through the viewer link and the notification bridge.

#include "CNUVMaster.h"

#include "CLinuxViewerClnt.h"
#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CNUVNotification.h"
#include "CNotificationCenter.h"
#include "CNuvApiClient.h"
#include "CPartCall.h"

#include <QTimer>

// ------------------------------------------------------------ counts and lists

int CNUVMaster::CountNoOfUsers(int nKind) const
{
    // Kinds 0 to 2 count the records whose mnState equals the kind. Any other kind gives the whole
    // room as the number of records plus one, the same sum the "cnt" push sends: four records give
    // 5.
    const QMap<QString, participantDetails> &mapRoom = mpData->mmapParticipants;
    if (nKind < 0 || nKind > 2)
        return mapRoom.size() + 1;
    int nCount = 0;
    for (const participantDetails &oRecord : mapRoom)
        if (oRecord.mnState == nKind)
            ++nCount;
    return nCount;
}

QString CNUVMaster::GetUserList(int nKind) const
{
    // Builds one text with "#" after each name. Kinds 0 to 2 keep only records in that state, 4
    // adds the state to the name, and other kinds list everybody. With Ann in state 1 and Bob in
    // state 0, kind 1 gives "Ann#" and kind 4 gives "Ann_1#Bob_0#".
    QString strList;
    for (const participantDetails &oRecord : mpData->mmapParticipants) {
        if (nKind >= 0 && nKind <= 2) {
            if (oRecord.mnState == nKind)
                strList += oRecord.mstrUserName + QLatin1Char('#');
        } else if (nKind == 4) {
            strList += oRecord.mstrUserName + QLatin1Char('_') + QString::number(oRecord.mnState) + QLatin1Char('#');
        } else {
            strList += oRecord.mstrUserName + QLatin1Char('#');
        }
    }
    // Kind 3 has taken the branch that lists every name; the admin's name follows without a
    // closing "#", so the text is "Ann#Bob#" and then that name.
    if (nKind == 3)
        strList += mpData->GetAppAdminName();
    return strList;
}

QString CNUVMaster::GetJID(const QString &strUser) const
{
    // The map is keyed by JID, so a name has to be searched for by value. The loop runs to the
    // end: if two records share a name, the last key in map order wins. An empty result means that
    // no record has the name.
    QString strJid;
    for (auto it = mpData->mmapParticipants.constBegin(); it != mpData->mmapParticipants.constEnd(); ++it)
        if (it.value().mstrUserName == strUser)
            strJid = it.key();
    return strJid;
}

int CNUVMaster::DisplayStatusOfUser(const QString &strUser) const
{
    // Name to JID to record. The -1 for an unknown name keeps it apart from state 0, which a known
    // user can have.
    const QString strJid = GetJID(strUser);
    if (strJid.isEmpty())
        return -1;
    return mpData->mmapParticipants.value(strJid).mnState;
}

// ------------------------------------------------------------ pushes

void CNUVMaster::WriteUpdateNUVApiClient(const QString &strUser, const QString &strCommand,
                                         const QString &strDetail, int nValue)
{
    if (!mpApiClient)
        return;
    QString strText;
    // Builds the pushed text from command and detail. With four records, "PList" with "cnt" gives
    // "PList|UP|cnt|5"; "All" carries the user and nValue instead.
    if (strCommand == QLatin1String("PList")) {
        if (strDetail == QLatin1String("cnt"))
            strText = QStringLiteral("PList|UP|cnt|") + QString::number(mpData->mmapParticipants.size() + 1);
        else if (strDetail == QLatin1String("All"))
            strText = QStringLiteral("PList|UP|") + strUser + QLatin1Char('|') + QString::number(nValue);
    } else if (strCommand == QLatin1String("DisplayStatus")) {
        // The two detail words override nValue, so "Presenting" for Ann gives
        // "DisplayStatus|UP|Ann|1" whatever number was passed. Other details send nValue as it is.
        int nState = nValue;
        if (strDetail == QLatin1String("Presenting"))
            nState = 1;
        else if (strDetail == QLatin1String("NotPresenting"))
            nState = 0;
        strText = QStringLiteral("DisplayStatus|UP|") + strUser + QLatin1Char('|') + QString::number(nState);
    }
    CNUVFunc::WriteLog(QStringLiteral("WRIUP"), strText);
    mpApiClient->SendCommand(QStringLiteral("tessaloadmin"), QString(), QStringLiteral("Update"), strText,
                             QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                             QString(), QString());
}

// ------------------------------------------------------------ room unit actions

void CNUVMaster::StartStopScreenShare(const QString &strWord, bool bOn)
{
    mpData->mbViewing = bOn;
    if (mbGateway) {
        // Turning off stops the server whatever the version, while starting needs a version above
        // 13.
        if (!bOn)
            stopScreenServer();
        else if (mpData->GetT7Version() > 13)
            startScreenServer();
    }
    // keys() returns a copy, so the loop does not depend on the map staying unchanged while
    // messages go out.
    const QStringList lstJids = mpData->mmapParticipants.keys();
    for (const QString &strJid : lstJids)
        SendNuvMsg(strWord, QStringLiteral("Command"), strJid);
    if (mbGateway && mpMainWindow)
        if (QWidget *pFeatures = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("Feature_Window")))
            PartCall::invoke(pFeatures, "SetShareScreenButtonState");
}

// A capture input's notice switches its picture over, so it only goes out
// when the requested state differs from the shown one.
void CNUVMaster::onCaptureCard1CommandRecived(bool bOn)
{
    // The first input counts as shown in either form, picture-in-picture or card, so both checks
    // must be false before a request for "on" sends the notice.
    const bool bShown = CheckRunningPip() || CheckRunningCard();
    if (bOn != bShown)
        CommandForNotification(QStringLiteral("-ksbCaptureCard"), QStringLiteral("1"));
}

void CNUVMaster::onCaptureCard2CommandRecived(bool bOn)
{
    if (bOn != CheckRunningCardTwo())
        CommandForNotification(QStringLiteral("-ksbCaptureCard1"), QStringLiteral("1"));
}

// ------------------------------------------------------------ viewer link and bridge

void CNUVMaster::CommandForNotification(const QString &strKey, const QString &strValue)
{
    // The bridge has precedence once CreateNotificationBridge has made it. Without it, the post
    // center is created on first need and kept for later calls; if none could be created, the
    // notice is dropped.
    if (mpNotification) {
        mpNotification->SendNotification(strKey, strValue);
        return;
    }
    // Before the first login there is no bridge yet; where the build posts
    // notifications, posting needs nothing of it.
    if (!mpPostCenter)
        mpPostCenter = CNotificationCenter::create(mstrDataPath, this);
    if (mpPostCenter) {
        CNUVNotification::Post(mpPostCenter, strKey, strValue);
        CNUVFunc::WriteLog(QStringLiteral("WNSNE"), QStringLiteral("SNCV"));
    }
}

void CNUVMaster::CreateNotificationBridge()
{
    // A repeated call keeps the existing bridge, so it is neither replaced nor registered twice.
    if (mpNotification)
        return;
    mpNotification = new CNUVNotification(this);
    mpNotification->addNotification();
}

// At most one message a second reaches the viewer; the others are dropped.
void CNUVMaster::sendPostMsg(const QString &strText)
{
    if (mbMessagePosted)
        return;
    // The gate closes before the viewer link is checked, so a text that finds no viewer also uses
    // up its second.
    mbMessagePosted = true;
    QTimer::singleShot(1000, this, &CNUVMaster::SlotSetIsMessagePostState);
    CNUVFunc::WriteLog(QStringLiteral("CWSPM"), strText);
    if (!mpViewerClient)
        return;
    // The viewer gets three sends in a fixed order: message kind, length, text. The length is
    // QString's count of 16-bit units, not of bytes.
    mpViewerClient->SendCommand(CLinuxViewerClnt::knPostMessage);
    mpViewerClient->SendCommand(strText.size());
    mpViewerClient->SendCommand(strText);
}

void CNUVMaster::SlotSetIsMessagePostState()
{
    // Runs from the one-second timer started in sendPostMsg and lets the next text through.
    mbMessagePosted = false;
}
