// Pairing of the room unit with a master account (run outside the client).
//
//   master -> unit   subject "PassCode", body the code: the pairing dialog
//                    asks the user in the room to type it
//   unit -> master   "PassCodePass" once the typed code matched
//   master -> unit   subject "AutoPassCode" (paired before) or command
//                    "ManualPair": a Yes/Cancel box; Yes pairs at once or
//                    answers "ManualPairAccept", Cancel answers "PassCodeClose"
//   master -> unit   subject "UserList": the master's gateways
//   master -> participant  "UserList" as well: the room is paired while the
//                    list names units (the pair button and question show)
//   master -> unit   "PairOpen..." subjects: a file to open
//
// The dispatcher passes these on only from a master account, and on the room
// unit the group's list and files only from the master's session the unit
// paired through, while it is paired. The pass code is a secret of the
// pairing and is never written to the trace log.

#include "CNUVMaster.h"

#include "CAlertBox.h"
#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CPairShareName.h"
#include "CPairUserListParser.h"
#include "CPartCall.h"
#include "CRoomPeers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QString tr(const char *pszText)
{
    return QCoreApplication::translate("CNUVMaster", pszText);
}

bool anyonePresenting(const CNUVData *pData)
{
    for (const participantDetails &oRecord : pData->mmapParticipants)
        if (oRecord.mnState == 1)
            return true;
    return false;
}

// The modal "pair again?" box; true on Yes.
bool askPairAgain()
{
    QMessageBox oBox(QMessageBox::Information, QString(), QString(), QMessageBox::NoButton);
    AlertBox::prepare(oBox, tr("ALERT"), tr("You were paired with Master Server in the past. Do you want to pair again?"),
                      AlertBox::Placed | AlertBox::Picture | AlertBox::AddOnTop);
    AlertBox::setButtons(oBox, {{QMessageBox::Yes, tr("Yes")}, {QMessageBox::Cancel, tr("Cancel")}},
                         QMessageBox::Yes);
    return oBox.exec() == QMessageBox::Yes;
}

} // namespace

void CNUVMaster::RecivePassCode(const QString &strCode, const QString &strBareJid, const QString &strDomain,
                                const QString &strSession)
{
    if (!mpData->mstrPassCode.isEmpty() || strCode.isEmpty()) {
        CNUVFunc::WriteLog(QStringLiteral("CWMRPCX"), strBareJid);
        return;
    }
    mpData->SetPassCode(strCode);
    mpData->mstrPassCodeSession = strSession;
    EngineWindow::openPairingWindow(mpMainWindow, strBareJid, strDomain, false);
}

bool CNUVMaster::IsPaired() const
{
    return mbGateway && !mpData->mstrPairingJid.isEmpty();
}

void CNUVMaster::PublishRoomPeers(bool bAlways)
{
    if (!mbGateway)
        return;
    QStringList lstUnits;
    if (IsPaired())
        for (const QString &strAddress : mpData->mmapLocations.keys())
            if (strAddress != mpData->mstrUnitAddress)
                lstUnits << strAddress;
    lstUnits.sort();
    // The members' addresses are looked up when the room's members change
    // (presence changes of the same members do not count).
    QStringList lstJids;
    if (mbLoggedIn)
        for (const participantDetails &oRecord : qAsConst(mpData->mmapParticipants))
            if (!mpData->IsThisAppAdmin(oRecord.mstrUserName) && !mpData->IsThisAppMaster(oRecord.mstrUserName))
                lstJids << oRecord.mstrBareJid;
    const QString strUnits = lstUnits.join(QLatin1Char(' '));
    if (!bAlways && lstJids == mlstRoomMembers && mstrRoomPeers.startsWith(strUnits + QLatin1Char('|')))
        return;
    QStringList lstMembers;
    for (const QString &strJid : qAsConst(lstJids)) {
        const QString strAddress = RegisteredAddress(mpData->mmapParticipants.value(strJid), false);
        if (!strAddress.isEmpty() && !lstMembers.contains(strAddress))
            lstMembers << strAddress;
    }
    lstMembers.sort();
    mlstRoomMembers = lstJids;
    const QString strPeers = strUnits + QLatin1Char('|') + lstMembers.join(QLatin1Char(' '));
    if (!bAlways && strPeers == mstrRoomPeers)
        return;
    if (!RoomPeers::write(lstUnits, lstMembers)) {
        CNUVFunc::WriteLog(QStringLiteral("CWMPRPX"), RoomPeers::path());
        qWarning("Tessalo: %s cannot be written: the call bridge does not learn who is in the room",
                 qPrintable(RoomPeers::path()));
        mstrRoomPeers.clear();
        mlstRoomMembers.clear();
        return;
    }
    mstrRoomPeers = strPeers;
}

// Without a stored code nothing can match, not even an empty text.
bool CNUVMaster::VlDatePassCode(const QString &strCode) const
{
    return !mpData->mstrPassCode.isEmpty() && strCode == mpData->mstrPassCode;
}

void CNUVMaster::SendPassCode(const QString &strPeer, const QString &, const QString &, bool)
{
    mpData->SetPairingJid(strPeer);
    // The session that sent the code is the one the unit pairs through.
    mpData->mstrPairingSession = mpData->mstrPassCodeSession;
    SendNuvMsg(QStringLiteral("PassCodePass"), QStringLiteral("Command"), strPeer);
    EngineWindow::setPairingDetails(mpMainWindow, 1);
}

void CNUVMaster::ReciveAutoPassCode(const QString &strCode, const QString &strBareJid, const QString &,
                                    const QString &strSession)
{
    const bool bYes = askPairAgain();
    if (!bYes) {
        if (mpData->mmapParticipants.contains(strBareJid))
            SendNuvMsg(QStringLiteral("PassCodeClose"), QStringLiteral("Command"), strBareJid);
        return;
    }
    if (!mpData->mstrPassCode.isEmpty() || strCode.isEmpty())
        return;
    mpData->SetPassCode(strCode);
    mpData->SetPairingJid(strBareJid);
    mpData->mstrPassCodeSession = strSession;
    mpData->mstrPairingSession = strSession;
    SendNuvMsg(QStringLiteral("PassCodePass"), QStringLiteral("Command"), strBareJid);
    EngineWindow::setPairingDetails(mpMainWindow, 1);
}

void CNUVMaster::OnManualPairMessageArived(const QString &strBareJid)
{
    const bool bYes = askPairAgain();
    if (!mpData->mmapParticipants.contains(strBareJid))
        return;
    SendNuvMsg(bYes ? QStringLiteral("ManualPairAccept") : QStringLiteral("PassCodeClose"), QStringLiteral("Command"),
               strBareJid);
}

void CNUVMaster::OnPairingCloseRecive(const QString &, const QString &, bool)
{
    mpData->ClearPairing();
    PublishRoomPeers();
    EngineWindow::setPairingDetails(mpMainWindow, 0);
}

// Entries of earlier lists stay; a later entry for an address replaces the
// earlier one.
void CNUVMaster::ReciveUserList(const QString &strDocument, const QString &strFromBare)
{
    CPairUserListParser oParser;
    oParser.xmlToParse(strDocument);
    // A participant's list is the whole group of its room's unit.
    if (!mbGateway)
        mpData->mmapLocations.clear();
    for (const CPairUserListParser::PairUserListInfo &oInfo : CPairUserListParser::sPairUserListInfoVector) {
        // A list cut short (or written with space between the elements)
        // leaves an entry without address: no unit can be reached by it.
        if (oInfo.mcstrLocationIp.trimmed().isEmpty()) {
            CNUVFunc::WriteLog(QStringLiteral("CWRULX"), QStringLiteral("NO ADDRESS"));
            continue;
        }
        LocationDetails oLocation;
        oLocation.mstrAddress = oInfo.mcstrLocationIp;
        oLocation.mstrLocationName = oInfo.mcstrLocationName;
        mpData->mmapLocations.insert(oInfo.mcstrLocationIp, oLocation);
    }
    if (!mbGateway && !strFromBare.isEmpty()) {
        const bool bPaired = !mpData->mmapLocations.isEmpty();
        if (bPaired != !mpData->GetPairingJid().isEmpty()) {
            CNUVFunc::WriteLog(QStringLiteral("CWRULP"), bPaired ? QStringLiteral("PAIRED") : QStringLiteral("ALONE"));
            mpData->SetPairingJid(bPaired ? strFromBare : QString());
            EngineWindow::setPairingDetails(mpMainWindow, bPaired ? 1 : 0);
        }
    }
    PublishRoomPeers();
    emit PairUserListRecived(true);
}

// A file the master offers. On the room unit a file that lies on this unit
// is opened from the share folder; its path comes from the master's text, so
// it must resolve to a file inside the share folder.
void CNUVMaster::OnPairUrlRecived(const QString &strAddress, const QString &strWord)
{
    // Files of a pairing group reach only a room unit of that group; a
    // participant is never paired itself and takes what the master of its
    // own unit relays.
    if (mbGateway && mpData->mstrPairingJid.isEmpty()) {
        CNUVFunc::WriteLog(QStringLiteral("CWPURX"), QStringLiteral("NOT PAIRED"));
        return;
    }
    if (!mbGateway) {
        EngineWindow::showPairAddress(mpMainWindow, strAddress);
        return;
    }
    const QUrl oUrl(strAddress);
    const bool bHere = oUrl.host() == mpData->mstrUnitAddress
        && (strWord == QLatin1String("PairOpenOnly") || strWord == QLatin1String("PairOpenSelected"));
    if (!bHere) {
        EngineWindow::showPairAddress(mpMainWindow, strAddress);
        return;
    }
    if (anyonePresenting(mpData.data())) {
        if (mpMainWindow)
            EngineWindow::showNotice(mpMainWindow, tr("File is ready for collabration"), 3);
        return;
    }
    // Its copy in the share folder has the name without the share's value.
    const QString strPath = ShareFilePath(PairShareName::withoutValue(oUrl.path(QUrl::FullyDecoded).mid(1)));
    if (strPath.isEmpty()) {
        CNUVFunc::WriteLog(QStringLiteral("CWPURX"), QStringLiteral("OUTSIDE"));
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("CWPUR"), strPath);
    QDesktopServices::openUrl(QUrl::fromLocalFile(strPath));
}
