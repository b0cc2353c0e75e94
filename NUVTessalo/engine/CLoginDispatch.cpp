// The two receiving ends of the XMPP session: the command dispatcher for
// every message and the participant tracker for every presence change.
//
// Command messages come in two forms:
//   subject "Command", body = the word           (command form)
//   subject = the word, body = the value it carries (subject form)
// Words are compared exactly (case-sensitive, whole text). Each table is
// walked in order; the first row whose word matches and whose recipient or
// sender condition holds runs, and dispatch ends. A command-form message that
// no row takes is dropped; a subject-form message that no row takes is chat.
//
// Besides the conditions on the accounts, each word names who may send it,
// because anyone in the room can address a message to anyone:
//   Unit   words only the room unit's own client sends (its admin account);
//   Staff  words a staff member sends or the room unit itself. Only the room
//          unit's own client knows who is staff: it takes each member's group
//          from its own records (CNUVMaster::UnitGroupOf), never from the
//          group a presence announces. A participant's client takes these
//          words from the room unit alone, which checks the staff member's
//          grant and passes it on;
//   Known  words that update the sender's own participant record;
//   Pairing the pairing group's words (its list, its files): on the room unit
//          only while it is paired and only from the master's session it
//          paired through (CNUVData::mstrPairingSession), not from another
//          login of the master account;
//   Anyone the rest.
// A word from a sender it is not meant for is logged ("CLMRX") and dropped,
// never passed on as chat.
//
// Presence status: state word, "|", group id ("Presenting|4"); a status
// without "|" is only the state word. See OnSlotPresenceChanged.

#include "CLogin.h"

#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>

#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

namespace {

enum class Condition { None, ToAdmin, FromAdmin, ToMaster, FromMaster, FromUnitMaster };
enum class Sender { Anyone, Known, Staff, Unit, Pairing };

// What the dispatcher derives from one message.
struct Incoming
{
    QString strBody;
    QString strSubject;
    QString strFrom;        // with resource
    QString strFromBare;
    QString strFromUser;
    QString strFromDomain;
    QString strToUser;
    QString strToBare;
    QString strHost;        // the unit address this session logged in to
};

using Handler = void (*)(CLogin *, CNUVMaster *, const Incoming &);

struct Row
{
    const char *pszWord;
    Condition eCondition;
    Sender eSender;
    Handler pHandler;
};

QString tr(const char *pszText)
{
    return QCoreApplication::translate("CLogin", pszText);
}

bool conditionHolds(const CNUVData *pData, Condition eCondition, const Incoming &oIn)
{
    switch (eCondition) {
    case Condition::None: return true;
    case Condition::ToAdmin: return pData->IsThisAppAdmin(oIn.strToUser);
    case Condition::FromAdmin: return pData->IsThisAppAdmin(oIn.strFromUser);
    case Condition::ToMaster: return pData->IsThisAppMaster(oIn.strToUser);
    case Condition::FromMaster: return pData->IsThisAppMaster(oIn.strFromUser);
    // Pairing words count only from the master account of this unit's own
    // server (master name at the unit address), not from any account of
    // that user name.
    case Condition::FromUnitMaster:
        return pData->IsThisAppMaster(oIn.strFromUser) && !oIn.strHost.isEmpty()
            && oIn.strFromDomain == oIn.strHost;
    }
    return false;
}

// The unit's admin account on the unit's own server (the server stamps the
// sender, so the domain tells our server's accounts from any other), and of
// that account only the unit's own current session (CNUVData::
// mstrUnitSessionJid): another login with the same name is not the unit.
bool fromUnit(const CNUVData *pData, const Incoming &oIn)
{
    return pData->IsThisAppAdmin(oIn.strFromUser) && !oIn.strHost.isEmpty()
        && !CNUVFunc::NUVCompareString(oIn.strFromDomain, oIn.strHost)
        && CLogin::sameSession(oIn.strFrom, pData->mstrUnitSessionJid);
}

bool senderAllowed(const CNUVData *pData, Sender eSender, const Incoming &oIn)
{
    switch (eSender) {
    case Sender::Anyone:
        return true;
    case Sender::Unit:
        return fromUnit(pData, oIn);
    case Sender::Staff: {
        if (fromUnit(pData, oIn))
            return true;
        if (!pData->mpMaster || !pData->mpMaster->mbGateway)
            return false;
        const auto it = pData->mmapParticipants.constFind(oIn.strFromBare);
        return it != pData->mmapParticipants.constEnd() && it->mnGroupId == 4;
    }
    case Sender::Known:
        return !oIn.strFromBare.isEmpty() && pData->mmapParticipants.contains(oIn.strFromBare);
    case Sender::Pairing:
        if (!pData->mpMaster || !pData->mpMaster->mbGateway)
            return true;
        return !pData->mstrPairingJid.isEmpty() && CLogin::sameSession(oIn.strFrom, pData->mstrPairingSession);
    }
    return false;
}

// Whether another member than strExcept views the room display from that
// address (members behind one address share it).
bool addressViewedByOther(const CNUVData *pData, const QString &strAddress, const QString &strExcept)
{
    for (const participantDetails &oRecord : pData->mmapParticipants)
        if (oRecord.mstrBareJid != strExcept && oRecord.mnDisplay == 1 && oRecord.mstrIp == strAddress)
            return true;
    return false;
}

// A member stops viewing: its address is let in no more (unless another
// member views from it) and the unit stops showing its screen there.
void endViewing(CNUVMaster *pMaster, const participantDetails &oRecord)
{
    if (oRecord.mnDisplay != 1 || oRecord.mstrIp.isEmpty())
        return;
    if (!addressViewedByOther(pMaster->mpData.data(), oRecord.mstrIp, oRecord.mstrBareJid))
        pMaster->AdmitScreenViewer(oRecord.mstrIp, false);
    pMaster->StopDisplayfromGateway(oRecord.mstrIp);
}

// Subjects "CommandIp" / "CloseDisplay": the sender's address for viewing
// its screen goes into its record. The room display is shown only at the
// address the member registered from with the display program (the login
// table), one address per member, until it stops viewing or leaves; an
// address a member names for anybody else is refused.
void displayAddressStep(CNUVMaster *pMaster, const Incoming &oIn, int nDisplay)
{
    CNUVData *pData = pMaster->mpData.data();
    participantDetails oRecord = pData->mmapParticipants.value(oIn.strFromBare);
    if (nDisplay == 1) {
        const QString strAddress = QHostAddress(oIn.strBody.trimmed()).toString();
        if (!pMaster->mbGateway || !pMaster->IsMemberAddress(oRecord.mstrUserName, oIn.strBody)) {
            CNUVFunc::WriteLog(QStringLiteral("CLMRX"), QStringLiteral("CommandIp ") + oIn.strFromBare
                                   + QStringLiteral(" not its address"));
            return;
        }
        // A new address of the same member replaces the one it had.
        if (oRecord.mstrIp != strAddress)
            endViewing(pMaster, oRecord);
        oRecord.mstrIp = strAddress;
        oRecord.mnDisplay = 1;
        pData->mmapParticipants.insert(oRecord.mstrBareJid, oRecord);
        pMaster->ShowNameForViewDisplay(oRecord.mstrUserName);
        pMaster->ParticipantAdded(true, false, oRecord.mstrBareJid);
        if (pData->GetT7Version() <= 13)
            pMaster->StartDisplay(strAddress, true);
        else
            pMaster->AdmitScreenViewer(strAddress, true);
        return;
    }
    // "CloseDisplay" ends what the member's own "CommandIp" started, at the
    // address it was started for.
    if (oRecord.mnDisplay != 1 || oRecord.mstrIp.isEmpty()) {
        CNUVFunc::WriteLog(QStringLiteral("CLMRX"), QStringLiteral("CloseDisplay ") + oIn.strFromBare
                               + QStringLiteral(" not viewing"));
        return;
    }
    const participantDetails oViewing = oRecord;
    oRecord.mnDisplay = 0;
    pData->mmapParticipants.insert(oRecord.mstrBareJid, oRecord);
    pMaster->ParticipantAdded(true, false, oRecord.mstrBareJid);
    endViewing(pMaster, oViewing);
}

// Subjects "GDAllowedOne" (nStopMode 1), "GDAllowedTwo" (2), "GDAllowedShare"
// (0): a staff member allowed the participant named in the body. For a full
// screen the current presenters of that screen are asked to stop first and
// get 2 s to do so before the participant is told to present; the pause is
// a timer, so the stop requests are on their way meanwhile.
void allowedPresenterStep(CLogin *pLogin, CNUVMaster *pMaster, const Incoming &oIn, int nStopMode)
{
    const QString strJid = oIn.strBody;
    if (!pMaster->mpData->mmapParticipants.contains(strJid))
        return;
    if (nStopMode == 0) {
        pLogin->NUVSendMessage(QStringLiteral("Present"), QStringLiteral("Command"), strJid);
        return;
    }
    pMaster->SendStopAtGrantDisplayFull(nStopMode);
    QTimer::singleShot(2000, Qt::PreciseTimer, pLogin, [pLogin, strJid]() {
        pLogin->NUVSendMessage(QStringLiteral("Present"), QStringLiteral("Command"), strJid);
    });
}

// Command form: subject "Command", body = word.
const Row s_aCommandRows[] = {
    {"Present", Condition::None, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &) { emit p->ShowStopYourDisplay(0, false); }},
    {"PresentStop", Condition::None, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &) { emit p->ShowStopYourDisplay(0, true); }},
    {"PresentStopOne", Condition::None, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &) { emit p->ShowStopYourDisplay(1, true); }},
    {"PresentStopTwo", Condition::None, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &) { emit p->ShowStopYourDisplay(2, true); }},
    {"PresentRejected", Condition::None, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->RequestRejected(i.strFromUser); }},
    {"PresentRequest", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->RequestForDisplay(); }},
    {"CaptureCard", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) {
         m->CommandForNotification(QStringLiteral("-ksbCaptureCard"), QStringLiteral("1"));
         m->CheckDisplayCountOnGateway(true);
     }},
    {"CaptureCard1", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) {
         m->CommandForNotification(QStringLiteral("-ksbCaptureCard1"), QStringLiteral("1"));
         m->CheckDisplayCountOnGateway(true);
     }},
    {"PIPMode", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) {
         m->CommandForNotification(QStringLiteral("-ksbPIPMode"), QStringLiteral("1"));
     }},
    {"Share", Condition::None, Sender::Staff,
     [](CLogin *p, CNUVMaster *, const Incoming &i) { emit p->StartViewer(i.strFromBare); }},
    {"Stop", Condition::None, Sender::Staff,
     [](CLogin *p, CNUVMaster *, const Incoming &i) { emit p->StopViewer(i.strFromBare); }},
    {"GrantControl", Condition::None, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &) { emit p->GrantControllDisplay(); }},
    {"GrantStart", Condition::None, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnGrantStartStop(i.strBody, i.strFromBare); }},
    {"GrantStop", Condition::None, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnGrantStartStop(i.strBody, i.strFromBare); }},
    {"GrantRejected", Condition::None, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnGrantStartStop(i.strBody, i.strFromBare); }},
    {"GrantDisplayMe", Condition::None, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ProcessRequestFromParticipant(i.strFromBare); }},
    {"GrantDisplayIsBusy", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &) {
         m->ShowMessageDisplayUnAvail(tr("Display is busy please try after some time."));
     }},
    {"GrantDisplayNotAllowed", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &) {
         m->ShowMessageDisplayUnAvail(tr("User is a staff and hence can't be allowed to present."));
     }},
    {"GDARequestState", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &) {
         m->ShowMessageDisplayUnAvail(tr("You are already in requesting state. Please wait for your turn."));
     }},
    {"GDARequestProcess", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->SendWaitingStatus(); }},
    {"OpenWb", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->StartCommand(QStringLiteral("whiteboard")); }},
    {"Openlync", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->StartCommand(QStringLiteral("lync")); }},
    {"FullScreenIpad", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->sendPostMsg(i.strFromUser); }},
    {"CollabGoing", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnGrantStartStop(i.strBody, i.strFromBare); }},
    // The master's confirmation of a pairing: nothing to do here.
    {"PassCodePass", Condition::ToMaster, Sender::Anyone, [](CLogin *, CNUVMaster *, const Incoming &) {}},
    {"PassCodeCloseMaster", Condition::FromMaster, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->OnPairingCloseRecive(QString(), QString(), false); }},
    {"PassCodeClose", Condition::FromMaster, Sender::Anyone, [](CLogin *, CNUVMaster *, const Incoming &) {}},
    {"ManualPair", Condition::FromMaster, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnManualPairMessageArived(i.strFromBare); }},
    {"GetStreamingIp", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->onGetStreamingIpRecived(i.strFromBare); }},
    {"GetStreamingIpConf", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->onGetStreamingIpConfRecived(i.strFromBare); }},
    {"CaptureCard1On", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->onCaptureCard1CommandRecived(true); }},
    {"CaptureCard1Off", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->onCaptureCard1CommandRecived(false); }},
    {"CaptureCard2On", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->onCaptureCard2CommandRecived(true); }},
    {"CaptureCard2Off", Condition::ToAdmin, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->onCaptureCard2CommandRecived(false); }},
    {"ShutDown", Condition::ToAdmin, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->ShutDownSystem(); }},
    {"Restart", Condition::ToAdmin, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &) { m->RestartSystem(); }},
    {"GetClntFeature", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->SendClientFeature(i.strFromBare); }},
};

QString userOf(const QString &strBareJid)
{
    return QXmppUtils::jidToUser(strBareJid);
}

// Subject form: subject = word, body = value.
const Row s_aSubjectRows[] = {
    {"GrantDisplay", Condition::None, Sender::Staff,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ProcessRequestFromStaff(i.strBody, i.strFromBare); }},
    {"GDAllowedOne", Condition::None, Sender::Staff,
     [](CLogin *p, CNUVMaster *m, const Incoming &i) { allowedPresenterStep(p, m, i, 1); }},
    {"GDAllowedTwo", Condition::None, Sender::Staff,
     [](CLogin *p, CNUVMaster *m, const Incoming &i) { allowedPresenterStep(p, m, i, 2); }},
    {"GDAllowedShare", Condition::None, Sender::Staff,
     [](CLogin *p, CNUVMaster *m, const Incoming &i) { allowedPresenterStep(p, m, i, 0); }},
    {"GDARequestShare", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ShowWindowForAllow(i.strBody, userOf(i.strBody), false, 2); }},
    {"GDARequestShareTwo", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ShowWindowForAllow(i.strBody, userOf(i.strBody), false, 3); }},
    {"GDARequestFull", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ShowWindowForAllow(i.strBody, userOf(i.strBody), false, 1); }},
    {"GDAGrantShare", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ShowWindowForAllow(i.strBody, userOf(i.strBody), true, 2); }},
    {"GDAGrantShareTwo", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ShowWindowForAllow(i.strBody, userOf(i.strBody), true, 3); }},
    {"GDAGrantFull", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ShowWindowForAllow(i.strBody, userOf(i.strBody), true, 1); }},
    {"SetFeature", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->SetFeatureList(i.strBody); }},
    {"CommandIp", Condition::None, Sender::Known,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { displayAddressStep(m, i, 1); }},
    {"CommandPort", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->StartAudioChannel(i.strBody); }},
    {"CloseDisplay", Condition::None, Sender::Known,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { displayAddressStep(m, i, 0); }},
    {"FILECANCEL", Condition::None, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->CancelFileRecived(i.strBody, i.strFrom); }},
    {"FTCommad", Condition::None, Sender::Anyone,
     [](CLogin *p, CNUVMaster *, const Incoming &i) {
         if (i.strBody == QLatin1String("FTAccepted"))
             emit p->FileAccepReject(true);
         else if (i.strBody == QLatin1String("FTRejected"))
             emit p->FileAccepReject(false);
         else
             emit p->FileRequestArrived(i.strFrom, i.strBody);
     }},
    {"OPENURL", Condition::None, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &i) { emit p->OpenfilePath(i.strBody); }},
    {"openOnly", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnCloudWord(i.strBody, i.strSubject, i.strFromBare); }},
    {"openAll", Condition::ToAdmin, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnCloudWord(i.strBody, i.strSubject, i.strFromBare); }},
    {"FileRefused", Condition::None, Sender::Unit,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->FileRefusedRecived(i.strBody); }},
    {"PairOpenAll", Condition::FromUnitMaster, Sender::Pairing,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnPairUrlRecived(i.strBody, i.strSubject); }},
    {"PairOpenOnly", Condition::FromUnitMaster, Sender::Pairing,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnPairUrlRecived(i.strBody, i.strSubject); }},
    {"PairOpenSelected", Condition::FromUnitMaster, Sender::Pairing,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnPairUrlRecived(i.strBody, i.strSubject); }},
    {"PairOpenSelectedAll", Condition::FromUnitMaster, Sender::Pairing,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->OnPairUrlRecived(i.strBody, i.strSubject); }},
    {"PassCode", Condition::FromUnitMaster, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) {
         m->RecivePassCode(i.strBody, i.strFromBare, i.strFromDomain, i.strFrom);
     }},
    {"AutoPassCode", Condition::FromUnitMaster, Sender::Anyone,
     [](CLogin *, CNUVMaster *m, const Incoming &i) {
         m->ReciveAutoPassCode(i.strBody, i.strFromBare, i.strFromDomain, i.strFrom);
     }},
    {"UserList", Condition::FromUnitMaster, Sender::Pairing,
     [](CLogin *, CNUVMaster *m, const Incoming &i) { m->ReciveUserList(i.strBody, i.strFromBare); }},
    {"SetStreamingIpConf", Condition::FromAdmin, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &i) { emit p->SetStreamingIpConfRecived(i.strBody, i.strHost); }},
    {"SetStreamingIp", Condition::FromAdmin, Sender::Unit,
     [](CLogin *p, CNUVMaster *, const Incoming &i) { emit p->SetStreamingIpRecived(i.strBody, i.strHost); }},
};

// Walks one table; returns true when a row took the message (ran, or was
// refused because of its sender).
template <size_t N>
bool dispatch(const Row (&aRows)[N], const QString &strWord, CLogin *pLogin, CNUVMaster *pMaster,
              const Incoming &oIn)
{
    const CNUVData *pData = pMaster->mpData.data();
    for (const Row &oRow : aRows) {
        if (strWord != QLatin1String(oRow.pszWord) || !conditionHolds(pData, oRow.eCondition, oIn))
            continue;
        if (!senderAllowed(pData, oRow.eSender, oIn)) {
            CNUVFunc::WriteLog(QStringLiteral("CLMRX"), strWord + QLatin1Char(' ') + oIn.strFromBare);
            return true;
        }
        oRow.pHandler(pLogin, pMaster, oIn);
        return true;
    }
    return false;
}

} // namespace

void CLogin::onSlotMessagerecived(const QXmppMessage &oMessage)
{
    CNUVFunc::WriteLog(QStringLiteral("CLMR"), QStringLiteral("SMR"));
    Incoming oIn;
    oIn.strBody = oMessage.body();
    oIn.strSubject = oMessage.subject();
    oIn.strFrom = oMessage.from();
    oIn.strFromBare = QXmppUtils::jidToBareJid(oIn.strFrom);
    oIn.strFromUser = QXmppUtils::jidToUser(oIn.strFrom);
    oIn.strFromDomain = QXmppUtils::jidToDomain(oIn.strFrom);
    oIn.strToUser = QXmppUtils::jidToUser(oMessage.to());
    oIn.strToBare = QXmppUtils::jidToBareJid(oMessage.to());
    oIn.strHost = mstrHost;

    // The room unit hears only the members it lists (admitted by the
    // display program) and the unit's own accounts; anything else is
    // logged and dropped, chat included. One who has left may still
    // withdraw a file it offered (FILECANCEL touches the sender's own offers
    // only).
    if (mpMaster->mbGateway && !mpMaster->mpData->mmapParticipants.contains(oIn.strFromBare)
        && !mpMaster->mpData->IsThisAppAdmin(oIn.strFromUser) && !mpMaster->mpData->IsThisAppMaster(oIn.strFromUser)
        && oIn.strSubject != QLatin1String("FILECANCEL")) {
        CNUVFunc::WriteLog(QStringLiteral("CLMRX"), QStringLiteral("not a member ") + oIn.strFromBare);
        return;
    }

    if (oIn.strSubject == QLatin1String("Command")) {
        dispatch(s_aCommandRows, oIn.strBody, this, mpMaster, oIn);
        return;
    }
    if (dispatch(s_aSubjectRows, oIn.strSubject, this, mpMaster, oIn))
        return;
    emit ChatMessageArrived(oIn.strToBare, oIn.strFromBare, oIn.strBody);
}

// ------------------------------------------------------------ presence

namespace {

bool isTablet(const QString &strResource)
{
    return strResource == QLatin1String("Tablet") || strResource == QLatin1String("iPad");
}

// True while the account has an available session other than the one with
// that resource.
bool hasOtherAvailableResource(QXmppRosterManager *pRoster, const QString &strBareJid, const QString &strResource)
{
    const QMap<QString, QXmppPresence> mapPresences = pRoster->getAllPresencesForBareJid(strBareJid);
    for (auto it = mapPresences.constBegin(); it != mapPresences.constEnd(); ++it)
        if (it.key() != strResource && it.value().type() == QXmppPresence::Available)
            return true;
    return false;
}

} // namespace

// One presence change reported by the roster. Every client keeps the map of
// the other accounts of the room (keyed by bare JID), its own record, and the
// JIDs of the unit's admin and master accounts; the room unit's own client
// also writes the usage log and tells the audio, display and control-server
// parts what changed.
void CLogin::OnSlotPresenceChanged(const QString &strBareJid, const QString &strResource)
{
    CNUVFunc::WriteLog(QStringLiteral("CLSPC"), QStringLiteral("SPPC"));
    if (!mpRoster)
        return;
    CNUVData *pData = mpMaster->mpData.data();
    const bool bUnit = mpMaster->mbGateway;
    const QXmppPresence oPresence = mpRoster->getPresence(strBareJid, strResource);
    const QString strUser = QXmppUtils::jidToUser(strBareJid);

    // Server components and other account-less addresses are not
    // participants: no record, no usage row.
    if (strUser.isEmpty()) {
        CNUVFunc::WriteLog(QStringLiteral("CLSPCX"), strBareJid);
        return;
    }

    const QStringList lstParts = oPresence.statusText().split(QLatin1Char('|'), Qt::KeepEmptyParts);
    const QString strWord = lstParts.value(0);
    const bool bWithGroup = lstParts.size() >= 2;
    const int nTextGroup = bWithGroup ? lstParts.at(1).toInt() : 0;

    // A participant takes the admin account's session that announced itself
    // last as the unit's, on the unit's own server only, until it leaves.
    const QString strFullJid = strBareJid + QLatin1Char('/') + strResource;
    if (!bUnit && pData->IsThisAppAdmin(strUser)) {
        if (oPresence.type() == QXmppPresence::Available
            && !CNUVFunc::NUVCompareString(QXmppUtils::jidToDomain(strBareJid), mstrHost))
            pData->mstrUnitSessionJid = strFullJid;
        else if (oPresence.type() == QXmppPresence::Unavailable
                 && CLogin::sameSession(strFullJid, pData->mstrUnitSessionJid))
            pData->mstrUnitSessionJid.clear();
    }

    if (oPresence.type() == QXmppPresence::Unavailable) {
        const auto it = pData->mmapParticipants.constFind(strBareJid);
        if (it == pData->mmapParticipants.constEnd()) {
            // Nobody we knew left (our own second resource, or an account
            // whose arrival we never saw): nothing to log or to release.
            CNUVFunc::WriteLog(QStringLiteral("CLSPCU"), strBareJid);
        } else if (it->mstrResource != strResource && hasOtherAvailableResource(mpRoster, strBareJid, strResource)) {
            // An earlier session of a member that has logged in again (a
            // laptop that lost the network) ended late: the member stays.
            CNUVFunc::WriteLog(QStringLiteral("CLSPCO"), strFullJid);
        } else {
            const participantDetails oRecord = it.value();
            if (oRecord.mnState == 1) {
                mpMaster->ForceShutdownUserDisplay(strUser, strBareJid);
                if (bUnit) {
                    mpMaster->WriteProjectorLog(oRecord.mstrUserName, QStringLiteral("NotPresenting"), QString(),
                                                oRecord.mnGroupId, 1);
                    mpMaster->WriteUpdateNUVApiClient(oRecord.mstrUserName, QStringLiteral("DisplayStatus"),
                                                      QStringLiteral("NotPresenting"), 1);
                }
            }
            if (bUnit && pData->IsThisAppMaster(oRecord.mstrUserName))
                mpMaster->CloseCheckCardStateTimer();
            // Its screen is shown at its address no more.
            if (bUnit)
                endViewing(mpMaster, oRecord);
            pData->mmapParticipants.remove(strBareJid);
            pData->msetGrantedJids.remove(strBareJid);
            pData->mhPresenterAddress.remove(strBareJid);
            mpMaster->SetIdToRemove(strBareJid);
            mpMaster->ParticipantAdded(false, false, strBareJid);
            if (bUnit) {
                mpMaster->WriteProjectorLog(oRecord.mstrUserName, QString(), QStringLiteral("LoggedOut"),
                                            oRecord.mnGroupId, 1);
                mpMaster->WriteUpdateNUVApiClient(oRecord.mstrUserName, QStringLiteral("PList"), QStringLiteral("cnt"), 1);
                mpMaster->WriteUpdateNUVApiClient(oRecord.mstrUserName, QStringLiteral("PList"), QStringLiteral("All"), 0);
                if (!isTablet(strResource))
                    mpMaster->CheckForAudioChannelToStart(false, strBareJid);
            }
            if (pData->IsThisAppMaster(oRecord.mstrUserName))
                pData->SetT7MasterJid(QString());
            else if (pData->IsThisAppAdmin(oRecord.mstrUserName))
                pData->SetT7AdminJid(QString());
        }
    } else if (oPresence.type() == QXmppPresence::Available) {
        if (!CNUVFunc::NUVCompareString(strBareJid, pData->mstrOwnJid)) {
            // Our own presence (the echo of our status, or another resource).
            participantDetails oOwn;
            if (strWord == QLatin1String("Presenting"))
                oOwn.mnState = 1;
            else if (strWord == QLatin1String("Waiting") && bWithGroup)
                oOwn.mnState = 2;
            oOwn.mnControl = 0;
            oOwn.mstrBareJid = pData->mstrOwnJid;
            oOwn.mstrUserName = QXmppUtils::jidToUser(oOwn.mstrBareJid);
            if (pData->IsThisAppMaster(oOwn.mstrUserName))
                pData->SetT7MasterJid(oOwn.mstrBareJid);
            else if (pData->IsThisAppAdmin(oOwn.mstrUserName))
                pData->SetT7AdminJid(oOwn.mstrBareJid);
            oOwn.mnGroupId = pData->mstrGroupId.toInt();
            oOwn.mstrResource = strResource;
            pData->mmapOwnDetails.insert(pData->mstrOwnJid, oOwn);
        } else {
            const bool bKnown = pData->mmapParticipants.contains(strBareJid);
            // The room unit lists only accounts the display program admitted
            // into the room; another login (an old account, a name without a
            // fresh handshake) stays out of the room, unheard.
            if (bUnit && !bKnown && !mpMaster->IsAdmittedMember(strUser)) {
                CNUVFunc::WriteLog(QStringLiteral("CLSPCN"), strBareJid);
                return;
            }
            participantDetails oRecord = pData->mmapParticipants.value(strBareJid);
            oRecord.mstrBareJid = strBareJid;
            oRecord.mstrUserName = strUser;
            CNUVFunc::WriteLog(QStringLiteral("CLSPCM"), QStringLiteral("AVA"));
            bool bAdminSeen = false;
            if (pData->IsThisAppMaster(strUser)) {
                pData->SetT7MasterJid(strBareJid);
            } else if (pData->IsThisAppAdmin(strUser)) {
                pData->SetT7AdminJid(strBareJid);
                bAdminSeen = true;
            }
            // The room unit knows its members' groups from its own records;
            // the group a presence announces is what the member says of itself.
            if (bUnit) {
                if (!bKnown)
                    oRecord.mnGroupId = mpMaster->UnitGroupOf(strUser);
                if (bWithGroup && nTextGroup != oRecord.mnGroupId)
                    CNUVFunc::WriteLog(QStringLiteral("CLSPCG"),
                                       strBareJid + QLatin1Char(' ') + QString::number(nTextGroup));
            } else if (bWithGroup) {
                oRecord.mnGroupId = nTextGroup;
            }
            if (strWord == QLatin1String("Presenting")) {
                if (bUnit && !isTablet(strResource))
                    mpMaster->CheckForAudioChannelToStart(true, strBareJid);
                oRecord.mnState = 1;
            } else if (strWord == QLatin1String("NotPresenting")) {
                // A grant lasts until its presentation ends.
                if (oRecord.mnState == 1)
                    pData->msetGrantedJids.remove(strBareJid);
                oRecord.mnState = 0;
                if (bWithGroup)
                    oRecord.mnControl = 0;
                if (bUnit && !isTablet(strResource))
                    mpMaster->CheckForAudioChannelToStart(false, strBareJid);
            } else if (strWord == QLatin1String("Waiting") && bWithGroup) {
                oRecord.mnState = 2;
                oRecord.mnControl = 0;
            }
            oRecord.mstrResource = strResource;
            pData->mmapParticipants.insert(oRecord.mstrBareJid, oRecord);
            // The feature buttons follow the room unit; the record is in the
            // map first, because messages to the admin go out only while it is.
            if (bAdminSeen)
                mpMaster->GetFeatureList();

            if (bUnit) {
                if (oRecord.mnState == 1)
                    mpMaster->CheckDisplayCountOnGateway(false);
                if (pData->IsThisAppMaster(strUser))
                    mpMaster->CheckForCaprureCardStates();
            }
            mpMaster->ParticipantAdded(true, true, strBareJid);
            if (bUnit) {
                if (bKnown && strWord != QLatin1String("Waiting")) {
                    mpMaster->WriteProjectorLog(oRecord.mstrUserName, strWord, QString(), oRecord.mnGroupId, 1);
                    mpMaster->WriteUpdateNUVApiClient(oRecord.mstrUserName, QStringLiteral("DisplayStatus"), strWord, 1);
                    if (strWord == QLatin1String("NotPresenting"))
                        mpMaster->ForceShutdownUserDisplay(oRecord.mstrUserName, strBareJid);
                } else if (!bKnown) {
                    mpMaster->WriteProjectorLog(oRecord.mstrUserName, QString(), QStringLiteral("LoggedIn"),
                                                oRecord.mnGroupId, 1);
                    mpMaster->WriteUpdateNUVApiClient(oRecord.mstrUserName, QStringLiteral("PList"), QStringLiteral("cnt"), 1);
                    mpMaster->WriteUpdateNUVApiClient(oRecord.mstrUserName, QStringLiteral("PList"), QStringLiteral("All"), 1);
                }
            }
        }
    }

    if (bUnit) {
        mpMaster->SendMessageToNUVPlayer();
        mpMaster->SetGatewayDisplaySetting();
    }
}
