// Desktop control of a presenting participant. The room unit's side sends
// "GrantControl"; the participant grants at once (or asks a staff member who
// logged in with user name and password) and answers the room unit's admin
// with "GrantStart" / "GrantStop" / "GrantRejected", or "CollabGoing" while
// its mouse pad collaboration runs. A second "GrantControl" to a controlled
// desktop ends the control. The room unit marks the presenter's record.

#include "CNUVMaster.h"

#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CPartCall.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

QString tr(const char *pszText)
{
    return QCoreApplication::translate("CNUVMaster", pszText);
}

} // namespace

void CNUVMaster::onSlotGrantControllDisplay()
{
    const QString strAdmin = mpData->GetT7AdminJid();
    if (mpData->mbMousePad) {
        SendNuvMsg(QStringLiteral("CollabGoing"), QStringLiteral("Command"), strAdmin);
        return;
    }
    if (!mbPresenting)
        return;
    // A staff member with an account answers the prompt (AcptRegGrantControl).
    if (mpData->mstrGroupId == QLatin1String("4") && mnLoginType == 2 && !mpData->mbControlled) {
        if (mpMainWindow)
            EngineWindow::askToAllowControl(mpMainWindow);
        return;
    }
    AcptRegGrantControl(1);
}

void CNUVMaster::AcptRegGrantControl(int nAnswer)
{
    const QString strAdmin = mpData->GetT7AdminJid();
    if (nAnswer == 1 && !mpData->mbControlled) {
        mpData->mbControlled = true;
        CommandForNotification(QStringLiteral("-ksbcontrol_Wid"), QStringLiteral("1"));
        SendNuvMsg(QStringLiteral("GrantStart"), QStringLiteral("Command"), strAdmin);
    } else if (nAnswer == 1) {
        mpData->mbControlled = false;
        CommandForNotification(QStringLiteral("-ksbcontrol_Wid"), QStringLiteral("0"));
        SendNuvMsg(QStringLiteral("GrantStop"), QStringLiteral("Command"), strAdmin);
    } else if (nAnswer == 0) {
        mpData->mbControlled = false;
        SendNuvMsg(QStringLiteral("GrantRejected"), QStringLiteral("Command"), strAdmin);
    }
    const QString strCurrent = EngineWindow::currentView(mpMainWindow);
    if (strCurrent == QLatin1String("Feature_Window")) {
        if (QWidget *pFeatures = EngineWindow::sidePanel(mpMainWindow, strCurrent))
            PartCall::invoke(pFeatures, "SetFeatButtonState");
    }
}

// The room unit's side: only a known participant's record is touched; a
// "GrantStart" counts only while that participant presents.
void CNUVMaster::OnGrantStartStop(const QString &strWord, const QString &strBareJid)
{
    auto it = mpData->mmapParticipants.find(strBareJid);
    if (strWord == QLatin1String("GrantStart")) {
        if (it == mpData->mmapParticipants.end() || it->mnState != 1) {
            CNUVFunc::WriteLog(QStringLiteral("CWMGSX"), strBareJid);
            return;
        }
        it->mnControl = 1;
        emit UpdateParticipantTable(true);
        return;
    }
    if (strWord == QLatin1String("GrantStop") || strWord == QLatin1String("GrantRejected")) {
        if (it == mpData->mmapParticipants.end()) {
            CNUVFunc::WriteLog(QStringLiteral("CWMGSX"), strBareJid);
        } else {
            it->mnControl = 0;
            emit UpdateParticipantTable(true);
        }
        if (strWord == QLatin1String("GrantRejected") && mpMainWindow)
            EngineWindow::showNotice(mpMainWindow, tr("User has rejected your request.you can not take control"), 3);
        return;
    }
    if (mpMainWindow)
        EngineWindow::showNotice(mpMainWindow, tr("As participant in collabration mode.you can not take control"), 3);
}
