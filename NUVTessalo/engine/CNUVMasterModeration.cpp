// Display moderation. The room unit's own client decides who may present:
// a participant asks with "GrantDisplayMe", every staff member in the room
// (group 4, master accounts excepted) is asked with a request word that says
// how the requester may be placed, and a staff member's grant makes room on
// the display before the participant is told "Present". With no staff member
// in the room the participant presents at once.
//
// Participant side: the requests and answers go to the room unit's admin JID,
// and only while that JID is in the participant map.

#include "CNUVMaster.h"

#include "CEngineTrace.h"

#include "CLinuxViewerClnt.h"
#include "CLogin.h"
#include "CEngineWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CPlayRecord.h"

#include <QProcess>
#include <QTimer>
#include <QXmppUtils.h>

namespace {

const int knStaffGroup = 4;
const int knPresenting = 1;
const int knWaiting = 2;

QString command() { return QStringLiteral("Command"); }

} // namespace

// ------------------------------------------------------------ counts

// Presenters in key order, capped at two.
int CNUVMaster::CheckNoForPatDisplaying() const
{
    int nCount = 0;
    for (const participantDetails &oRecord : mpData->mmapParticipants) {
        if (oRecord.mnState == knPresenting && nCount < 2)
            ++nCount;
        else if (nCount == 2)
            return nCount;
    }
    return nCount;
}

// How a staff member may place a requester: 0 the display is free, 1 full
// screen only, 2 full screen or beside the others, 3 first or second display
// or beside the others. Every flag file is read afresh.
int CNUVMaster::CheckForAllowType() const
{
    const int nPresenters = CheckNoForPatDisplaying();
    const bool bCard1 = CheckRunningCard();
    const bool bCard2 = CheckRunningCardTwo();
    const bool bPip = CheckRunningPip();
    const bool bMedia = mpData->mbMediaPlaying;
    const int nScreens = mpData->mnLocalScreens;
    const bool bMediaMode = mpData->mbMediaMode;

    if (nPresenters == 0 && !bCard1 && !bCard2 && !bPip && !bMedia)
        return 0;
    if (nScreens == 1 || (nScreens == 2 && bMediaMode)) {
        if (nPresenters == 0 && !bCard2 && bPip)
            return 0;
        if (nPresenters >= 1 || bCard2)
            return 2;
        if (!bCard1)
            return 1;
        if (bPip)
            return 1;
        return 2;
    }
    if (nScreens != 2)
        return 1;
    if (bMedia)
        return 3;
    if (!bCard1 && !bCard2 && !bPip && nPresenters <= 1)
        return 0;
    if (bPip && !bCard2 && nPresenters == 0)
        return 0;
    if (bCard1 && !bPip && !bCard2 && nPresenters == 0)
        return 0;
    if (bCard1 && !bPip)
        return 3;
    if (!bCard2)
        return 3;
    if (nPresenters != 0)
        return 3;
    return 0;
}

// ------------------------------------------------------------ gateway side

void CNUVMaster::ProcessRequestFromParticipant(const QString &strRequester)
{
    engineTrace("ProcessRequestFromParticipant", strRequester);
    if (!mpLogin)
        return;
    const auto itRequester = mpData->mmapParticipants.constFind(strRequester);
    if (itRequester != mpData->mmapParticipants.constEnd() && itRequester->mnState == knWaiting)
        mpLogin->NUVSendMessage(QStringLiteral("GDARequestState"), command(), strRequester);

    int nAsked = 0;
    // A copy: the sends below may deliver presence while we walk.
    const QMap<QString, participantDetails> mapRoom = mpData->mmapParticipants;
    for (const participantDetails &oRecord : mapRoom) {
        if (oRecord.mnGroupId != knStaffGroup || mpData->IsThisAppMaster(oRecord.mstrUserName))
            continue;
        const int nType = CheckForAllowType();
        QString strWord = QStringLiteral("GDARequestFull");
        if (nType == 2)
            strWord = QStringLiteral("GDARequestShare");
        else if (nType == 3)
            strWord = QStringLiteral("GDARequestShareTwo");
        mpLogin->NUVSendMessage(strRequester, strWord, oRecord.mstrBareJid);
        ++nAsked;
    }
    if (nAsked > 0)
        mpLogin->NUVSendMessage(QStringLiteral("GDARequestProcess"), command(), strRequester);
    else
        mpLogin->NUVSendMessage(QStringLiteral("Present"), command(), strRequester);
}

QByteArray CNUVMaster::MediaStopRecord() const
{
    return CPlayRecord(mpData->mstrLanguage, 12, QStringLiteral("1"), mpData->mstrUserName, mpData->mstrOwnAddress,
                       {QString()})
        .bytes();
}

// Room for a full-screen grant on the first (1) or second (2) screen.
void CNUVMaster::SendStopAtGrantDisplayFull(int nMode)
{
    engineTrace("SendStopAtGrantDisplayFull", QString::number(nMode));
    mnCaptureStopCode = -1;
    int nStopScreen = nMode == 2 ? 2 : 1;
    if (mpData->mbMediaMode) {
        nStopScreen = 2;
    } else {
        if (mpData->mnLocalScreens == 2 && !mpData->mbMediaPlaying) {
            const int nPresenters = CheckNoForPatDisplaying();
            const bool bCard1 = CheckRunningCard();
            const bool bCard2 = CheckRunningCardTwo();
            const bool bPip = CheckRunningPip();
            const bool bRoom = (nPresenters == 1 && !bCard1 && !bCard2)
                || (nPresenters == 0 && bCard1 && !bCard2 && !bPip)
                || (nPresenters == 0 && bCard2 && !bCard1)
                || (nPresenters <= 1 && bPip && !bCard1 && !bCard2)
                || (nPresenters == 0 && bPip && bCard2);
            if (bRoom)
                return;
        }
        if (mpData->mbMediaPlaying && nMode == 1)
            SendCommand(MediaStopRecord());
    }

    const QString strWord = nStopScreen == 1 ? QStringLiteral("PresentStopOne") : QStringLiteral("PresentStopTwo");
    if (mpLogin) {
        const QMap<QString, participantDetails> mapRoom = mpData->mmapParticipants;
        for (const participantDetails &oRecord : mapRoom)
            if (oRecord.mnState == knPresenting)
                mpLogin->NUVSendMessage(strWord, command(), oRecord.mstrBareJid);
    }
    mnCaptureStopCode = nStopScreen == 1 ? CLinuxViewerClnt::knStopPresentOne : CLinuxViewerClnt::knStopPresentTwo;
    // The capture inputs make room too, a moment after the presenters were
    // told (the code is read when each shot fires).
    if (mnUnitValue == 1 || mnUnitValue == 2)
        QTimer::singleShot(100, this, &CNUVMaster::onSlotStopCapture1);
    if (mnUnitValue == 2)
        QTimer::singleShot(200, this, &CNUVMaster::onSlotStopCapture2);
}

// Picture-in-picture keeps capture input 1 on the display.
void CNUVMaster::onSlotStopCapture1()
{
    if (mpViewerClient && mnCaptureStopCode != -1 && !CheckRunningPip())
        mpViewerClient->SendCommand(mnCaptureStopCode);
}

void CNUVMaster::onSlotStopCapture2()
{
    if (mpViewerClient && mnCaptureStopCode != -1)
        mpViewerClient->SendCommand(mnCaptureStopCode);
}

void CNUVMaster::ProcessRequestFromStaff(const QString &strParticipant, const QString &strStaff)
{
    engineTrace("ProcessRequestFromStaff", strParticipant + QLatin1Char(' ') + strStaff);
    if (!mpLogin)
        return;
    const participantDetails oRecord = mpData->mmapParticipants.value(strParticipant);
    if (oRecord.mnGroupId == knStaffGroup) {
        mpLogin->NUVSendMessage(QStringLiteral("GrantDisplayNotAllowed"), command(), strStaff);
        return;
    }
    if (oRecord.mnState == knPresenting) {
        mpLogin->NUVSendMessage(QStringLiteral("PresentStop"), command(), strParticipant);
        return;
    }
    switch (CheckForAllowType()) {
    case 0:
        mpLogin->NUVSendMessage(QStringLiteral("Present"), command(), strParticipant);
        break;
    case 1:
        mpLogin->NUVSendMessage(strParticipant, QStringLiteral("GDAGrantFull"), strStaff);
        break;
    case 2:
        mpLogin->NUVSendMessage(strParticipant, QStringLiteral("GDAGrantShare"), strStaff);
        break;
    case 3:
        mpLogin->NUVSendMessage(strParticipant, QStringLiteral("GDAGrantShareTwo"), strStaff);
        break;
    default:
        break;
    }
}

void CNUVMaster::CheckDisplayCountOnGateway(bool bForced)
{
    engineTrace("CheckDisplayCountOnGateway", engineTraceFlag(bForced));
    const int nCount = CheckNoForPatDisplaying();
    CNUVFunc::WriteLog(QStringLiteral("CWMCDC"), QString::number(nCount));
    const bool bLoggedInView = EngineWindow::loggedInViewShown(mpMainWindow);
    if (mbGateway && nCount >= 1 && bLoggedInView) {
        CNUVFunc::WriteLog(QStringLiteral("CWMCDC"), QStringLiteral("C>0"));
        EngineWindow::animateOnDisplay(mpMainWindow);
        EngineWindow::raiseGatewayLater(mpMainWindow, 3000);
    }
    if (bForced && bLoggedInView) {
        CNUVFunc::WriteLog(QStringLiteral("CWMCDC"), QStringLiteral("VT"));
        EngineWindow::animateOnDisplay(mpMainWindow);
    }
}

void CNUVMaster::CloseAllDisplayAtSwitch()
{
    if (!mpLogin)
        return;
    const QMap<QString, participantDetails> mapRoom = mpData->mmapParticipants;
    for (const participantDetails &oRecord : mapRoom)
        if (oRecord.mnState == knPresenting)
            mpLogin->NUVSendMessage(QStringLiteral("PresentStop"), command(), oRecord.mstrBareJid);
}

void CNUVMaster::SetFullButtonsOnDisplay()
{
    if (mnDisplayCount > 1) {
        if (mbPresenting)
            emit ShowHideFullScreen(false);
    } else {
        emit ShowHideFullScreen(true);
    }
}

// ------------------------------------------------------------ participant and staff side

void CNUVMaster::GrantDisplay(const QString &strBody, const QString &strSubject)
{
    const QString strAdmin = mpData->GetT7AdminJid();
    if (!mpLogin || strAdmin.isEmpty() || !mpData->mmapParticipants.contains(strAdmin))
        return;
    mpLogin->NUVSendMessage(strBody, strSubject, strAdmin);
}

void CNUVMaster::SendOpenT7Command(const QString &strBody)
{
    GrantDisplay(strBody, command());
}

void CNUVMaster::SendRequestForDisplay()
{
    SendOpenT7Command(QStringLiteral("GrantDisplayMe"));
}

void CNUVMaster::RejectedDisplayRequest()
{
    SendOpenT7Command(QStringLiteral("PresentRejected"));
}

void CNUVMaster::SendWaitingStatus()
{
    engineTrace("SendWaitingStatus");
    if (mpData->mmapOwnDetails.isEmpty() || !mpLogin)
        return;
    if (mpData->mmapOwnDetails.first().mnState == 0)
        mpLogin->SendNewPresence(QStringLiteral("Waiting|") + mpData->mstrGroupId, 1);
}

void CNUVMaster::ShowWindowForAllow(const QString &strBareJid, const QString &strUser, bool bGrant, int nType)
{
    engineTrace("ShowWindowForAllow", strBareJid + QLatin1Char(' ') + strUser + QLatin1Char(' ') + engineTraceFlag(bGrant)
                                          + QLatin1Char(' ') + QString::number(nType));
    if (mpMainWindow)
        EngineWindow::askToAllowScreen(mpMainWindow, strBareJid, strUser, bGrant, nType);
}

void CNUVMaster::ShowMessageDisplayUnAvail(const QString &strText)
{
    engineTrace("ShowMessageDisplayUnAvail", strText);
    if (mpMainWindow)
        EngineWindow::showNotice(mpMainWindow, strText, 3);
}

void CNUVMaster::RequestRejected(const QString &strUser)
{
    engineTrace("RequestRejected", strUser);
    if (mpMainWindow)
        EngineWindow::showNotice(mpMainWindow, strUser + tr(" is rejected display request."), 3);
}

void CNUVMaster::RequestForDisplay()
{
    engineTrace("RequestForDisplay");
    if (mpMainWindow)
        EngineWindow::askToAllowDisplay(mpMainWindow);
}

// "Present" (0, false), "PresentStop" (0, true), "PresentStopOne" (1, true),
// "PresentStopTwo" (2, true). A presenter decides itself whether it is on the
// screen named.
void CNUVMaster::onSlotShowStopYourDisplay(int nWhich, bool bStop)
{
    engineTrace("onSlotShowStopYourDisplay", QString::number(nWhich) + QLatin1Char(' ') + engineTraceFlag(bStop));
    if (mbGateway || !mpMainWindow)
        return;
    if (nWhich == 0 && !bStop && !mbPresenting) {
        EngineWindow::toggleDisplay(mpMainWindow);
        EngineWindow::showNotice(mpMainWindow, tr("Your presentation has been started on main display."), 3);
    } else if (nWhich == 0 && !bStop && mbPresenting
               && (!mpPresentationProcess || mpPresentationProcess->state() == QProcess::NotRunning)) {
        // The room unit grants the display again once its viewer is back
        // after a restart, which ended the stream: it starts anew.
        StartDisplay(mstrPresentingTo, true);
    } else if (nWhich == 0 && bStop) {
        EngineWindow::toggleDisplay(mpMainWindow);
    } else if (mpData->mnScreenNumber == nWhich && bStop) {
        EngineWindow::toggleDisplay(mpMainWindow);
        EngineWindow::showNotice(mpMainWindow, tr("Moderator has stopped your display"), 3);
    }
    // A user of login form 2 shares media with the presentation: a stop
    // ends that too.
    if (bStop && mnLoginType == 2)
        stopMediaPanel();
}
