// The top bar's display buttons and the request prompts.
//
// The buttons keep their state in their accessible names ("PRESENT-OFF" /
// "PRESENT-ON", "pause" / "resume") and every decision reads it back. A
// participant's start goes through the display program's play state: the
// display button asks "getPlS", and the presentation starts only when the
// answer says no media plays on the room display.

#include "CMainWindow.h"

#include "CDisplayWindow.h"
#include "CMedia.h"
#include "CNUVAlertWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPartCall.h"

#include <QPropertyAnimation>
#include <QTimer>

namespace {

// Turns button clicks and engine signals into start, stop, pause and full-screen commands, and
// puts incoming requests to the user as prompts. A start takes two steps: OnSlotDisplayClicked
// sets mnPlsPurpose and asks for the play state, and onSlotPlsRecived starts the presentation once
// the answer arrives. A stop runs straight through OnSlotDisplayClicked. Prompts are not kept in a
// member; their slots find the window again from the button that was clicked. Accepting a share or
// display prompt takes the same path as a click on the display button.
const char *const kOff = "PRESENT-OFF";
const char *const kOn = "PRESENT-ON";

} // namespace

// The buttons and mpMaster must exist before this runs. Call it once: plain connections add up,
// and a second set would make one click on the pause button pause and resume again.
void CMainWindow::connectDisplayButtons()
{
    connect(mcpushbtnDisplay, &QToolButton::clicked, this, &CMainWindow::OnSlotDisplayMeClicked);
    connect(mbtnpause, &QPushButton::clicked, this, &CMainWindow::onSlotPauseClicked);
    connect(mbtnPushFull, &QPushButton::clicked, this, &CMainWindow::onSlotFullClicked);
    connect(mpMaster.data(), &CNUVMaster::PlsRecived, this, &CMainWindow::onSlotPlsRecived);
    connect(mpMaster.data(), &CNUVMaster::ShowHideFullScreen, this, &CMainWindow::OnSlotLoggedInShowHideFullScreen);
    connect(mpMaster.data(), &CNUVMaster::MediaStatusChange, this, &CMainWindow::onSlotMediaStatusChange);
}

// Changes only the look. The accessible name, which holds the real state, is left to the caller,
// so this can also restore the button after a start that was refused. With any other application
// name the text stays as it was.
void CMainWindow::setDisplayButtonOff()
{
    mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/PRESENT-OFF")));
    if (mstrGlbAppName == QLatin1String("Tessalo"))
        mcpushbtnDisplay->setText(tr("Display Me"));
    else if (mstrGlbAppName == QLatin1String("Oro"))
        mcpushbtnDisplay->setText(tr("Step-In"));
}

void CMainWindow::SetButtonEnbDis(bool bEnable)
{
    mcpushbtnDisplay->setEnabled(bEnable);
    mbtnpause->setEnabled(bEnable);
    mbtnPushFull->setEnabled(bEnable);
}

// Ends the short lock that follows a start (3000 ms) or a stop (600 ms), during which the three
// buttons ignore clicks.
void CMainWindow::SlotDisplayButtonState()
{
    SetButtonEnbDis(true);
}

// Runs five seconds after a start. If the presentation has ended by then, the audio channel is
// stopped.
void CMainWindow::SlotCheckForAudio()
{
    if (!mpMaster->mbPresenting)
        mpMaster->StopAudioChannel();
}

// ------------------------------------------------------------ display button

void CMainWindow::OnSlotDisplayMeClicked(bool)
{
    CNUVFunc::WriteLog(QStringLiteral("CMWDMC"), QStringLiteral("OSDMC"));
    CNUVMaster *pMaster = mpMaster.data();
    CNUVData *pData = pMaster->mpData.data();
    // A gateway client does not present from this button; the click only starts the whiteboard.
    if (pMaster->mbGateway) {
        pMaster->StartCommand(QStringLiteral("whiteboard"));
        return;
    }
    // Group "4" and login type 1 skip the pairing and request steps below and go straight to the
    // start or stop.
    if (pData->mstrGroupId == QLatin1String("4") || pMaster->mnLoginType == 1) {
        OnSlotDisplayClicked(true);
        return;
    }
    const bool bOff = mcpushbtnDisplay->accessibleName() == QLatin1String(kOff);
    // With a pairing in place the client grants the display to itself, using the same word that a
    // staff member's "Allow full screen" sends.
    if (bOff && !pData->GetPairingJid().isEmpty()) {
        pMaster->GrantDisplay(pData->mstrOwnJid, QStringLiteral("GDAllowedOne"));
        return;
    }
    // Group "9" has to ask first. The button takes the waiting icon but keeps the name
    // "PRESENT-OFF", so another click while waiting sends the request again. Purpose 0 is set now
    // so that a later play state answer is taken as a start.
    if (bOff && pData->mstrGroupId == QLatin1String("9")) {
        mnPlsPurpose = 0;
        setDisplayButtonOff();
        mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/PRESENT-Waiting")));
        pMaster->SendRequestForDisplay();
        return;
    }
    OnSlotDisplayClicked(true);
}

// Works as a toggle: the button's accessible name decides between start and stop, and the bool
// argument is ignored. Callers that want one particular outcome must know the current state.
void CMainWindow::OnSlotDisplayClicked(bool)
{
    CNUVMaster *pMaster = mpMaster.data();
    CNUVData *pData = pMaster->mpData.data();
    if (mcpushbtnDisplay->accessibleName() == QLatin1String(kOff)) {
        if (pData->mbViewing) {
            ShowErrorWindow(tr("Please Stop gateway view for display"), 3);
            return;
        }
        // Nothing on the button changes yet. Purpose 0 tells onSlotPlsRecived that the answer to
        // this question is meant to start the presentation.
        mnPlsPurpose = 0;
        pMaster->GetMediaPlayStatus();
        return;
    }
    // Locks the buttons for 600 ms so that a quick second click cannot ask for a new start while
    // the stop is under way.
    SetButtonEnbDis(false);
    QTimer::singleShot(600, this, &CMainWindow::SlotDisplayButtonState);
    // A stop ends a desktop control grant too; the feature panel's control
    // button follows.
    if (pData->mbControlled) {
        pData->mbControlled = false;
        PartCall::invoke(SidePanel(QStringLiteral("Feature_Window")), "SetFeatButtonState");
    }
    pMaster->StopDisplay(QString(), false);
    mbtnPushFull->hide();
    mbtnpause->hide();
    // The name must be "PRESENT-OFF" before onSlotPauseClicked runs. That method then only resets
    // the pause button; with "PRESENT-ON" it would take the call as a real click and send a pause
    // or resume command.
    mcpushbtnDisplay->setAccessibleName(QLatin1String(kOff));
    setDisplayButtonOff();
    onSlotPauseClicked();
}

// One answer serves three kinds of question, and mnPlsPurpose, set before asking, tells them
// apart: 0 starts the presentation, 1 updates the media panel and 2 switches to "PIPMode". Answers
// that arrive while logged out are dropped.
void CMainWindow::onSlotPlsRecived(int nState)
{
    CNUVMaster *pMaster = mpMaster.data();
    if (!pMaster->mbLoggedIn)
        return;
    // States 0 and 3 both count as free here, but purpose 1 tells them apart: 3 allows a start yet
    // disables the media panel's controls. The result is stored for every purpose, because
    // onSlotFullClicked reads it later.
    const bool bFree = nState == 0 || nState == 3;
    pMaster->mpData->mbMediaPlaying = !bFree;
    switch (mnPlsPurpose) {
    case 0:
        if (!bFree) {
            setDisplayButtonOff();
            ShowErrorWindow(tr("Please wait while media is playing on the Main Display."), 3);
            return;
        }
        // The window's own unit address wins; the engine's is used when it is empty. Success is
        // read from mbPresenting straight afterwards, so the button turns to "PRESENT-ON" only for
        // a presentation that really started.
        pMaster->StartDisplay(mstrUnitAddress.isEmpty() ? pMaster->mstrUnitAddress : mstrUnitAddress, false);
        if (!pMaster->mbPresenting) {
            // The presentation server did not start (the engine said so).
            setDisplayButtonOff();
            return;
        }
        mcpushbtnDisplay->setAccessibleName(QLatin1String(kOn));
        mcpushbtnDisplay->setIcon(QIcon(QStringLiteral(":/l/PRESENT-ON")));
        if (mstrGlbAppName == QLatin1String("Tessalo"))
            mcpushbtnDisplay->setText(tr("Stop Display"));
        else if (mstrGlbAppName == QLatin1String("Oro"))
            mcpushbtnDisplay->setText(tr("Step-Out"));
        // Full screen stays hidden at the start, until the engine's ShowHideFullScreen signal
        // brings the button up.
        mbtnPushFull->hide();
        mbtnpause->show();
        SetButtonEnbDis(false);
        QTimer::singleShot(3000, this, &CMainWindow::SlotDisplayButtonState);
        QTimer::singleShot(5000, this, &CMainWindow::SlotCheckForAudio);
        break;
    case 2:
        if (!bFree) {
            ShowErrorWindow(tr("Media is playing on Main Display."), 3);
            return;
        }
        if (pMaster->mbGateway)
            pMaster->CommandForNotification(QStringLiteral("-ksbPIPMode"), QStringLiteral("1"));
        else
            pMaster->SendOpenT7Command(QStringLiteral("PIPMode"));
        break;
    case 1:
        // The media panel's controls: free (0) enables them; media on a
        // unit with more screens (3) or on this one disables them.
        if (QWidget *pMedia = SidePanel(QStringLiteral("Multimedia_Window")))
            PartCall::invoke(pMedia, "DsbEnbPlayPannel", Q_ARG(bool, nState == 0));
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ pause and full screen

void CMainWindow::onSlotPauseClicked()
{
    CNUVMaster *pMaster = mpMaster.data();
    // Without a presentation this only puts the button back to "pause" and sends nothing, which is
    // what the stop path relies on.
    if (mcpushbtnDisplay->accessibleName() != QLatin1String(kOn)) {
        mbtnpause->setAccessibleName(QStringLiteral("pause"));
        mbtnpause->setIcon(QIcon(QStringLiteral(":/l/pausedisp.png")));
        return;
    }
    // The name tells what the next click will do, not the current state: "pause" means that the
    // presentation is running, "resume" that it is paused.
    if (mbtnpause->accessibleName() == QLatin1String("pause")) {
        // Media of the media panel on the room display's first screen is
        // paused with the media player's own button.
        if (CMedia::PlayState() != 0 && pMaster->mpData->mnScreenNumber == 1) {
            ShowErrorWindow(tr("Please use media player button to pause media"), 3);
            return;
        }
        // The value "1" pauses and "0" resumes. Audio is stopped and restarted along with the
        // picture.
        pMaster->CommandForNotification(QStringLiteral("-ksbPause"), QStringLiteral("1"));
        mbtnpause->setAccessibleName(QStringLiteral("resume"));
        mbtnpause->setIcon(QIcon(QStringLiteral(":/l/resumedisp.png")));
        pMaster->StopAudioAtPause();
    } else {
        pMaster->CommandForNotification(QStringLiteral("-ksbPause"), QStringLiteral("0"));
        mbtnpause->setAccessibleName(QStringLiteral("pause"));
        mbtnpause->setIcon(QIcon(QStringLiteral(":/l/pausedisp.png")));
        pMaster->StartAudioAtResume();
    }
}

void CMainWindow::onSlotFullClicked()
{
    CNUVMaster *pMaster = mpMaster.data();
    if (mcpushbtnDisplay->accessibleName() != QLatin1String(kOn))
        return;
    if (pMaster->mpData->mbMediaPlaying && pMaster->mpData->mnScreenNumber == 1) {
        ShowErrorWindow(tr("Please wait while media is playing on Main Display."), 3);
        return;
    }
    // A paused presentation is resumed first, and the full-screen command follows 200 ms later.
    // This path does not pass through onSlotPauseClicked, so SendFullCommand has to restart the
    // audio itself.
    if (mbtnpause->accessibleName() == QLatin1String("resume")) {
        pMaster->CommandForNotification(QStringLiteral("-ksbPause"), QStringLiteral("0"));
        mbtnpause->setAccessibleName(QStringLiteral("pause"));
        mbtnpause->setIcon(QIcon(QStringLiteral(":/l/pausedisp.png")));
        QTimer::singleShot(200, this, &CMainWindow::SendFullCommand);
        return;
    }
    pMaster->CommandForNotification(QStringLiteral("-ksbfullScreen"), QStringLiteral("1"));
}

void CMainWindow::SendFullCommand()
{
    mpMaster->CommandForNotification(QStringLiteral("-ksbfullScreen"), QStringLiteral("1"));
    mpMaster->StartAudioAtResume();
}

void CMainWindow::OnSlotLoggedInShowHideFullScreen(bool bHide)
{
    // The signal says whether to hide the button, hence the negation.
    mbtnPushFull->setVisible(!bHide);
}

void CMainWindow::onSlotMediaStatusChange(int nStatus)
{
    // Only the media panel's play controls follow this; the engine emits it
    // while that panel exists.
    QWidget *pMedia = SidePanel(QStringLiteral("Multimedia_Window"));
    // Status 0 enables the controls and 1 disables them; other values leave them as they are.
    if (pMedia && (nStatus == 0 || nStatus == 1))
        PartCall::invoke(pMedia, "DsbEnbPlayPannel", Q_ARG(bool, nStatus == 0));
}

// ------------------------------------------------------------ share-screen and display prompts

void CMainWindow::RequestforShareScreen(const QString &)
{
    CNUVAlertWindow *pAlert = new CNUVAlertWindow(this, tr("Accept"), tr("Reject"),
                                                  tr("Incoming Share Screen request from main display"),
                                                  true, true, true, nullptr);
    pAlert->setObjectName(QStringLiteral("ShareScreenRequest"));
    connect(pAlert->mcpushbtnFirst, &QPushButton::clicked, this, &CMainWindow::SlotAcceptRequest);
    connect(pAlert->mcpushbtnSecond, &QPushButton::clicked, this, &CMainWindow::SlotRejectRequest);
    // Closing the prompt with its own close button counts as a rejection.
    connect(pAlert->mpushBtnClsAlrtView, &QPushButton::clicked, this, &CMainWindow::SlotRejectRequest);
    // The alert is the timer's context object, so the call is dropped if the alert is deleted
    // before the 30 seconds are up. A timeout closes the prompt without running the accept or
    // reject slot.
    QTimer::singleShot(30000, Qt::PreciseTimer, pAlert, &CNUVAlertWindow::CloseWindow);
}

// The alert that holds the button that was clicked.
static CNUVAlertWindow *alertOf(QObject *pSender)
{
    // Climbs from the button through its parents, so the button may sit at any depth inside the
    // alert. The result is null when the slot was not triggered by a widget in an alert, which is
    // why callers test it.
    QWidget *pWidget = qobject_cast<QWidget *>(pSender);
    while (pWidget && !qobject_cast<CNUVAlertWindow *>(pWidget))
        pWidget = pWidget->parentWidget();
    return qobject_cast<CNUVAlertWindow *>(pWidget);
}

void CMainWindow::SlotAcceptRequest()
{
    CNUVAlertWindow *pAlert = alertOf(sender());
    OnSlotDisplayClicked(true);
    // The viewer is opened right away, while the presentation asked for in the line before still
    // waits for the play state answer.
    mpMaster->onSlotStartViewer(mpMaster->mpData->GetT7AdminJid());
    if (pAlert)
        pAlert->CloseWindow();
}

// Only closes the prompt; the engine is not told, unlike in SlotRejectDisplayRequest.
void CMainWindow::SlotRejectRequest()
{
    if (CNUVAlertWindow *pAlert = alertOf(sender()))
        pAlert->CloseWindow();
}

void CMainWindow::RequestForAllowDisplay()
{
    CNUVAlertWindow *pAlert = new CNUVAlertWindow(
        this, tr("Accept"), tr("Reject"),
        tr("Display Screen request is coming from main display. Do you want to allow?"), true, true, nullptr);
    pAlert->setObjectName(QStringLiteral("DisplayRequest"));
    connect(pAlert->mcpushbtnFirst, &QPushButton::clicked, this, &CMainWindow::SlotAcceptDisplayRequest);
    connect(pAlert->mcpushbtnSecond, &QPushButton::clicked, this, &CMainWindow::SlotRejectDisplayRequest);
    connect(pAlert->mpushBtnClsAlrtView, &QPushButton::clicked, this, &CMainWindow::SlotRejectDisplayRequest);
    // After 15 seconds the prompt closes by itself, and RejectedDisplayRequest is not called for
    // it.
    QTimer::singleShot(15000, Qt::PreciseTimer, pAlert, &CNUVAlertWindow::CloseWindow);
}

void CMainWindow::SlotAcceptDisplayRequest()
{
    CNUVAlertWindow *pAlert = alertOf(sender());
    OnSlotDisplayClicked(true);
    if (pAlert)
        pAlert->CloseWindow();
}

void CMainWindow::SlotRejectDisplayRequest()
{
    CNUVAlertWindow *pAlert = alertOf(sender());
    mpMaster->RejectedDisplayRequest();
    if (pAlert)
        pAlert->CloseWindow();
}

// A staff member who logged in with an account is asked before the room
// unit takes control of the desktop; an unanswered prompt sends nothing.
void CMainWindow::RequestForAllowControl()
{
    CNUVAlertWindow *pAlert = new CNUVAlertWindow(
        this, tr("Accept"), tr("Reject"),
        tr("Control Screen request is coming from main display. Do you want to allow?"), true, true, nullptr);
    pAlert->setObjectName(QStringLiteral("ControlRequest"));
    connect(pAlert->mcpushbtnFirst, &QPushButton::clicked, this, &CMainWindow::SlotAcceptControlRequest);
    connect(pAlert->mcpushbtnSecond, &QPushButton::clicked, this, &CMainWindow::SlotRejectControlRequest);
    connect(pAlert->mpushBtnClsAlrtView, &QPushButton::clicked, this, &CMainWindow::SlotRejectControlRequest);
    QTimer::singleShot(15000, Qt::PreciseTimer, pAlert, &CNUVAlertWindow::CloseWindow);
}

void CMainWindow::SlotAcceptControlRequest()
{
    CNUVAlertWindow *pAlert = alertOf(sender());
    // The argument carries the answer: 1 grants control, 0 refuses it.
    mpMaster->AcptRegGrantControl(1);
    if (pAlert)
        pAlert->CloseWindow();
}

void CMainWindow::SlotRejectControlRequest()
{
    CNUVAlertWindow *pAlert = alertOf(sender());
    mpMaster->AcptRegGrantControl(0);
    if (pAlert)
        pAlert->CloseWindow();
}

// ------------------------------------------------------------ allow window (staff)

void CMainWindow::RequestforAllowScreen(const QString &strUser, const QString &strName, bool bSelected, int nMode)
{
    const QString strMessage = bSelected ? tr("Selected User: ") + strName : strName + tr(" is requesting for display");
    CDisplayWindow *pWindow = nullptr;
    // The mode equals the number of buttons offered. The second button changes its meaning with
    // it: in mode 2 it allows automatic position, in mode 3 full screen on the second display.
    // Connections must therefore follow the labels, not the button's place.
    switch (nMode) {
    case 1:
        pWindow = new CDisplayWindow(this, strMessage, tr("Allow full screen"), nullptr);
        connect(pWindow->mbtnFirst, &QPushButton::clicked, this, &CMainWindow::SlotAllowOnFull);
        break;
    case 2:
        pWindow = new CDisplayWindow(this, strMessage, tr("Allow full screen"), tr("Allow (Auto Position)"), nullptr);
        connect(pWindow->mbtnFirst, &QPushButton::clicked, this, &CMainWindow::SlotAllowOnFull);
        connect(pWindow->mbtnSecond, &QPushButton::clicked, this, &CMainWindow::SlotAllowShare);
        break;
    case 3:
        pWindow = new CDisplayWindow(this, strMessage, tr("Allow full screen on first display"),
                                     tr("Allow full screen on second display"), tr("Allow (Auto Position)"), nullptr);
        connect(pWindow->mbtnFirst, &QPushButton::clicked, this, &CMainWindow::SlotAllowOnFull);
        connect(pWindow->mbtnSecond, &QPushButton::clicked, this, &CMainWindow::SlotAllowOnFullTwo);
        connect(pWindow->mbtnThird, &QPushButton::clicked, this, &CMainWindow::SlotAllowShare);
        break;
    default:
        // Leaves before any window exists, so the pointer is never null at the assignment below.
        return;
    }
    // Kept on the window itself, so several open requests each answer for their own user.
    pWindow->mstrRequestUser = strUser;
}

// Must be called directly from a slot, because sender() is only valid while a signal is being
// handled. It finds the window through the clicked button and does nothing if there is none.
void CMainWindow::answerAllowWindow(const char *pszWord)
{
    QWidget *pWidget = qobject_cast<QWidget *>(sender());
    CDisplayWindow *pWindow = pWidget ? qobject_cast<CDisplayWindow *>(pWidget->window()) : nullptr;
    if (!pWindow)
        return;
    // The grant is sent before the window closes, since the user's name is stored in that window.
    mpMaster->GrantDisplay(pWindow->mstrRequestUser, QLatin1String(pszWord));
    pWindow->CloseWindow();
}

// These three slots differ only in the word they send: first display, second display or automatic
// position.
void CMainWindow::SlotAllowOnFull() { answerAllowWindow("GDAllowedOne"); }
void CMainWindow::SlotAllowOnFullTwo() { answerAllowWindow("GDAllowedTwo"); }
void CMainWindow::SlotAllowShare() { answerAllowWindow("GDAllowedShare"); }
