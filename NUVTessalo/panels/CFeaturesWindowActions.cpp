// What the feature buttons do: collaboration, desktop control, resize mode,
// viewing the main display, the unit's screen share, picture in picture and
// the capture inputs; the panels, launchers, files for the unit and power.
//
// Toggles share one busy flag, cleared 200 ms after the action that set it,
// as the only guard against double clicks.
#include "CFeaturesWindow.h"

#include "CLogin.h"
#include "CMainWindow.h"
#include "CMouseClient.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPartCall.h"
#include "CPrefrences.h"
#include "DropData.h"
#include "CSettingAuthentication.h"
#include "CTransAlertWindow.h"
#include "CUnitConfig.h"
#include "PanelSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Length in milliseconds of the pause after a toggle. A second click that arrives 150 ms after the
// first is dropped by the slots that test mButtonBusy, while one after 250 ms is taken.
const int knBusyMs = 200;

} // namespace

// Sets the flag and starts the one-shot timer that clears it. The timer is bound to this window,
// so Qt drops the pending call if the window is destroyed first.
void CFeaturesWindow::setBusy()
{
    mButtonBusy = true;
    QTimer::singleShot(knBusyMs, this, &CFeaturesWindow::SlotSetButtonValue);
}

// Without a main window the text is dropped silently, so callers need not test pmMainWindow before
// reporting a refusal.
void CFeaturesWindow::notice(const QString &strText, int nSeconds)
{
    if (pmMainWindow)
        pmMainWindow->ShowErrorWindow(strText, nSeconds);
}

// ------------------------------------------------------------ collaboration

void CFeaturesWindow::SlotCollabClicked(bool)
{
    // The button to redraw comes from sender(), so the slot works only when a tool button's signal
    // runs it. A direct call with no sending button returns here.
    CNUVMaster *pMaster = master();
    QToolButton *pButton = qobject_cast<QToolButton *>(sender());
    if (!pMaster || !pButton)
        return;
    // A participant's computer must let the program capture its input;
    // each refused click gets its own notice and changes nothing else.
    if (!pMaster->mbGateway && !CMouseClient::AccessibilityEnabled()) {
        CTransAlertWindow *pNotice = new CTransAlertWindow(pmMainWindow, nullptr);
        pNotice->show();
        return;
    }
    CNUVData *pData = pMaster->mpData.data();
    // Collaboration and desktop control exclude each other: this slot refuses while mbControlled
    // is set, and SlotGrantControllClicked refuses while mbCollaboration is set. Keep both tests
    // when changing either one.
    if (pData->mbControlled) {
        notice(tr("Please stop control of your desktop to start collabration"), 3);
        return;
    }
    if (mButtonBusy)
        return;
    const int nVersion = pData->GetT7Version();
    const int nPad = pMaster->mpPrefrences ? pMaster->mpPrefrences->GetMousePadVal() : 0;
    // Some version and preference pairs open the mouse pad instead of toggling. Version 16 goes
    // there whatever nPad is, 14 and 15 only when nPad is not 0, and 13 not at all. The return
    // comes before any state change, so the button, the map and mbCollaboration stay as they were.
    if (nVersion > 15 || (nVersion > 13 && nPad != 0)) {
        pmMainWindow->OnMousePadClicked(true);
        return;
    }
    // The accessible name holds the button's state and names the action the next click will take.
    // STARTCOLLAB means idle, and any other name falls through to the stop part below.
    if (pButton->accessibleName() == QLatin1String("STARTCOLLAB")) {
        CNUVFunc::WriteLog(QStringLiteral("FWSCCS"), QStringLiteral("Start"));
        setBusy();
        PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/stopcollaboration.png"));
        pData->mbCollaboration = true;
        PartCall::invoke(pMaster, "SrtStpMouseServer", Q_ARG(QString, QStringLiteral("START")));
        pButton->setAccessibleName(QStringLiteral("STOPCOLLAB"));
        // The map key has to follow the accessible name. clickCollabWhenIdle looks the button up
        // under STARTCOLLAB, so once the session runs the entry must be found only under
        // STOPCOLLAB.
        mFeatureButtonMap.remove(QStringLiteral("STARTCOLLAB"));
        mFeatureButtonMap.insert(QStringLiteral("STOPCOLLAB"), pButton);
        pButton->setText(tr("Stop Collaboration"));
        pmMainWindow->OpenCloseFlotWindow(1);
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("FWSCCS"), QStringLiteral("stop"));
    // The stop part mirrors the start part step by step: server word, flag, icon, accessible name,
    // map key, text and float window. A step added to one part needs its counterpart in the other.
    PartCall::invoke(pMaster, "SrtStpMouseServer", Q_ARG(QString, QStringLiteral("STOP")));
    pData->mbCollaboration = false;
    PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/startcollaboration.png"));
    pButton->setAccessibleName(QStringLiteral("STARTCOLLAB"));
    mFeatureButtonMap.remove(QStringLiteral("STOPCOLLAB"));
    mFeatureButtonMap.insert(QStringLiteral("STARTCOLLAB"), pButton);
    pButton->setText(tr("Start Collaboration"));
    pmMainWindow->OpenCloseFlotWindow(0);
}

// Starts collaboration on behalf of another action. It goes through click() instead of calling the
// slot, because SlotCollabClicked needs sender() to be the button. All the refusals of that slot
// therefore still apply, and a session that is already running is left alone.
void CFeaturesWindow::clickCollabWhenIdle()
{
    CNUVMaster *pMaster = master();
    if (pMaster && !pMaster->mpData->mbCollaboration)
        if (QToolButton *pButton = mFeatureButtonMap.value(QStringLiteral("STARTCOLLAB")))
            pButton->click();
}

// ------------------------------------------------------------ desktop control

void CFeaturesWindow::SlotGrantControllClicked(bool)
{
    CNUVMaster *pMaster = master();
    QToolButton *pButton = qobject_cast<QToolButton *>(sender());
    if (!pMaster)
        return;
    CNUVData *pData = pMaster->mpData.data();
    // Control is given only while this client presents, does not collaborate and is not paused.
    // Each refusal shows its own notice and returns before the icon, the flag or the unit is
    // touched.
    if (!pMaster->mbPresenting) {
        notice(tr("Present on Main Display first if you want your device to be controlled"), 3);
        return;
    }
    if (pData->mbCollaboration) {
        notice(tr("Please stop collabaration to give control of your desktop."), 3);
        return;
    }
    // The pause button's accessible name is the action it offers next, so "resume" means the
    // display is paused now.
    if (pmMainWindow->mbtnpause->accessibleName() == QLatin1String("resume")) {
        notice(tr("Please resume your display to give control of your desktop."), 3);
        return;
    }
    if (mButtonBusy)
        return;
    // One value drives the icon, the flag, the notification and the message, so they cannot
    // disagree. With mbControlled false, bOn is true: the icon becomes the disable picture, the
    // notification carries "1" and the unit's client receives GrantStart. The next click gives the
    // normal picture, "0" and GrantStop.
    const bool bOn = !pData->mbControlled;
    PanelSupport::setButtonIcon(pButton, bOn ? QStringLiteral(":/l/displaycontroldisable.png")
                                             : QStringLiteral(":/l/displaycontrol.png"));
    pData->mbControlled = bOn;
    pMaster->CommandForNotification(QStringLiteral("-ksbcontrol_Wid"), bOn ? QStringLiteral("1") : QStringLiteral("0"));
    if (pMaster->mpLogin)
        pMaster->mpLogin->NUVSendMessage(bOn ? QStringLiteral("GrantStart") : QStringLiteral("GrantStop"),
                                         QStringLiteral("Command"), pData->GetT7AdminJid());
    setBusy();
}

// ------------------------------------------------------------ resize mode

void CFeaturesWindow::SlotTouchControllClicked(bool)
{
    CNUVMaster *pMaster = master();
    QToolButton *pButton = qobject_cast<QToolButton *>(sender());
    if (!pMaster)
        return;
    CNUVData *pData = pMaster->mpData.data();
    // Turning the mode on needs no question. Turning it off disconnects the displays, so only that
    // direction asks first, and a declined question leaves the icon, the flag and the displays
    // unchanged.
    if (!pData->mbTouch) {
        PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/touch-disable.png"));
        pData->mbTouch = true;
        pMaster->CommandForNotification(QStringLiteral("-ksbtouch"), QStringLiteral("1"));
        setBusy();
        return;
    }
    if (!PanelSupport::confirm(tr("Do you want to stop free flow resize mode, it will disconnect all the connected "
                                  "displays at this point?"))) {
        // "CC" is logged when the user declines and "YC" when the user agrees. The power and
        // reboot slots write the same two words.
        CNUVFunc::WriteLog(QStringLiteral("FWSSPOS"), QStringLiteral("CC"));
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("FWSSPOS"), QStringLiteral("YC"));
    PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/touch.png"));
    pData->mbTouch = false;
    // The receiver toggles: the value is the same in both directions.
    pMaster->CommandForNotification(QStringLiteral("-ksbtouch"), QStringLiteral("1"));
    // Carries out what the question announced, so it must stay behind the confirmation and out of
    // the branch that turns the mode on.
    pMaster->CloseAllDisplayAtSwitch();
    setBusy();
}

// ------------------------------------------------------------ main display

void CFeaturesWindow::SlotRemoteDesktop(bool)
{
    CNUVMaster *pMaster = master();
    QToolButton *pButton = qobject_cast<QToolButton *>(sender());
    if (!pMaster || mButtonBusy)
        return;
    CNUVData *pData = pMaster->mpData.data();
    // A client cannot show its own display and view the main one together, so presenting blocks
    // the view, and playing or paused media blocks it below.
    if (pMaster->mbPresenting) {
        notice(tr("To view Main Display please STOP your Display first."), 3);
        return;
    }
    // The media panel knows whether this client's media plays or is paused.
    bool bMedia = false;
    // bMedia starts as false and the panel is asked only if it exists. Without a Multimedia_Window
    // panel, media does not stop the view.
    if (QWidget *pMedia = pmMainWindow->SidePanel(QStringLiteral("Multimedia_Window")))
        PartCall::invokeReturning(pMedia, "HasPlayState", Q_RETURN_ARG(bool, bMedia));
    if (bMedia) {
        notice(tr("STOP MEDIA PLAYBACK first to View Main Display please."), 3);
        return;
    }
    // While the main display is already being viewed, the same button ends the view. This branch
    // returns before the viewer is started again.
    if (pData->mbViewing) {
        pMaster->SetGatewayViewState(false);
        setBusy();
        return;
    }
    const QString strAdmin = pData->GetT7AdminJid();
    // The viewer is opened on the unit's own client, and only while that client is in the
    // participant map.
    if (pData->mmapParticipants.contains(strAdmin))
        pMaster->onSlotStartViewer(strAdmin);
    if (pButton) {
        PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/REMOTEDESKTOP_active.png"));
        const QPixmap cImage(QStringLiteral(":/l/REMOTEDESKTOP_active.png"));
        // A null pixmap has size 0 x 0, and using it would shrink the icon to nothing. If the
        // picture cannot be loaded, the old icon size stays.
        if (!cImage.isNull())
            pButton->setIconSize(cImage.size());
    }
    setBusy();
}

void CFeaturesWindow::SlotScreenShare(bool)
{
    CNUVMaster *pMaster = master();
    QToolButton *pButton = qobject_cast<QToolButton *>(sender());
    // Only the room unit's own client shares its screen this way. On a participant's client the
    // click ends here.
    if (!pMaster || !pMaster->mbGateway || !pButton || mButtonBusy)
        return;
    // As with collaboration, the accessible name holds the state: SCREENSHARE offers the start and
    // STOPSHARE the stop. Only the name changes here, and the entry in mFeatureButtonMap keeps its
    // key.
    if (pButton->accessibleName() == QLatin1String("SCREENSHARE") && !pMaster->mpData->mbViewing) {
        setBusy();
        pMaster->StartStopScreenShare(QStringLiteral("Share"), true);
        PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/SCREENSHARE_active.png"));
        pButton->setAccessibleName(QStringLiteral("STOPSHARE"));
        notice(tr("Screen share has been started to all users."), 1);
        return;
    }
    pMaster->StartStopScreenShare(QStringLiteral("Stop"), false);
    PanelSupport::setButtonIcon(pButton, QStringLiteral(":/l/SCREENSHARE.png"));
    pButton->setAccessibleName(QStringLiteral("SCREENSHARE"));
}

void CFeaturesWindow::SlotPIPModeState(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster || mButtonBusy)
        return;
    setBusy();
    // The main window finishes on the display program's answer.
    pmMainWindow->mnPlsPurpose = 2;
    // The answer to this request is handled with mnPlsPurpose, so the purpose has to be set before
    // the question is sent.
    pMaster->GetMediaPlayStatus();
}

void CFeaturesWindow::SlotOpenCaptureCard(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    // The unit's own client notifies the display program directly, while a participant's client
    // asks the unit to open the input. The command word is the notification word without its
    // "-ksb" prefix.
    if (pMaster->mbGateway)
        pMaster->CommandForNotification(QStringLiteral("-ksbCaptureCard"), QStringLiteral("1"));
    else
        pMaster->SendOpenT7Command(QStringLiteral("CaptureCard"));
}

void CFeaturesWindow::SlotOpenCaptureCard1(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    // Same two routes as SlotOpenCaptureCard. Only the digit at the end of both words selects the
    // other input; the value "1" beside the notification word is the same for both.
    if (pMaster->mbGateway)
        pMaster->CommandForNotification(QStringLiteral("-ksbCaptureCard1"), QStringLiteral("1"));
    else
        pMaster->SendOpenT7Command(QStringLiteral("CaptureCard1"));
}

// ------------------------------------------------------------ panels

void CFeaturesWindow::SlotChat(bool bChecked)
{
    // The count stays 0 when there is no chat panel. Then, as with a panel without partners, the
    // participant list opens so that the user can pick somebody first. That route passes true
    // whatever bChecked is.
    int nPartners = 0;
    if (QWidget *pChat = pmMainWindow->SidePanel(QStringLiteral("Chat_Window")))
        PartCall::invokeReturning(pChat, "PartnerCount", Q_RETURN_ARG(int, nPartners));
    if (nPartners > 0)
        pmMainWindow->OnChatClicked(bChecked);
    else
        pmMainWindow->OnSlotParticipantClicked(true);
}

void CFeaturesWindow::SlotFileTransfer(bool bChecked)
{
    // Follows the same rule as SlotChat, with transfer groups in place of partners: no panel or no
    // group leads to the participant list.
    int nGroups = 0;
    if (QWidget *pTransfer = pmMainWindow->SidePanel(QStringLiteral("FileTransfer_Window")))
        PartCall::invokeReturning(pTransfer, "TransferGroupCount", Q_RETURN_ARG(int, nGroups));
    if (nGroups > 0)
        pmMainWindow->OnFileTranferClicked(bChecked);
    else
        pmMainWindow->OnSlotParticipantClicked(true);
}

void CFeaturesWindow::SlotMultimedia(bool bChecked)
{
    pmMainWindow->OnMultimediaClicked(bChecked);
}

void CFeaturesWindow::SlotShowIcons(bool bChecked)
{
    pmMainWindow->OnThirdPartyClicked(bChecked);
}

void CFeaturesWindow::SlotWhiteBoard(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    pMaster->SendOpenT7Command(QStringLiteral("OpenWb"));
    notice(tr("Whiteboard activity has started on ") + brand(), 3);
    // The pointer session is started only after the command and the notice. It can still be
    // refused, for example while this desktop is controlled, and the whiteboard command has been
    // sent even then.
    clickCollabWhenIdle();
}

void CFeaturesWindow::SlotCloudConnect(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    CNUVData *pData = pMaster->mpData.data();
    // The unit's client has the shared files at hand and opens their folder, so the mode word and
    // the file dialog below concern participants only.
    if (pMaster->mbGateway) {
        CNUVFunc::WriteLog(QStringLiteral("CFWSCCS"), pData->mstrSharePath);
        pmMainWindow->OpenTeslDir(pData->GetT7AdminJid(), 1);
        return;
    }
    // The mode word travels with every file as its description. OS type 1 takes "openAll" without
    // asking; otherwise the main window supplies the word, and a blank one ends the action before
    // the file dialog opens.
    const QString strMode = pData->GetOsType() == 1 ? QStringLiteral("openAll")
                                                    : pmMainWindow->CheckForDesForFileTransfer();
    if (strMode.trimmed().isEmpty())
        return;
    const QStringList lstFiles = QFileDialog::getOpenFileNames(this, tr("Select files to open"), QString(), QString());
    // A cancelled dialog returns an empty list, so nothing is sent, but the mode word is still
    // logged.
    if (!lstFiles.isEmpty())
        SendCollabFile(strMode, lstFiles);
    CNUVFunc::WriteLog(QStringLiteral("CFWSCCE"), strMode);
}

// ------------------------------------------------------------ launchers

void CFeaturesWindow::startMeeting(const QString &strKey, const QString &strDefault)
{
    if (CNUVMaster *pMaster = master())
        pMaster->StartCommand(QStringLiteral("ie ") + CUnitConfig::stringValue(strKey, strDefault));
}

void CFeaturesWindow::gotoMeeting(bool)
{
    startMeeting(QStringLiteral("client/gotomeeting_url"), QStringLiteral("https://global.gotomeeting.com/join"));
}

void CFeaturesWindow::SlotGotoWebex(bool)
{
    startMeeting(QStringLiteral("client/webex_url"), QStringLiteral("https://www.webex.com/join-meeting"));
}

void CFeaturesWindow::SlotSkype(bool bChecked)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    if (pMaster->mbGateway)
        pMaster->StartCommand(QStringLiteral("skype"));
    else
        pmMainWindow->OnSkypeClicked(bChecked);
}

void CFeaturesWindow::SlotLoadBrowser(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    // An installed browser application takes over; only the file counts.
    if (QFile::exists(pMaster->mpData->mstrConfigPath + QStringLiteral("/browserapp.txt")))
        return;
    pMaster->StartCommand(QStringLiteral("ie"));
}

void CFeaturesWindow::SlotGotoLync(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    // On the unit the program starts locally and nothing more is needed. A participant asks the
    // unit to start it, sees the notice and then gets collaboration started, so that the mouse can
    // reach the main display.
    if (pMaster->mbGateway) {
        pMaster->StartCommand(QStringLiteral("lync"));
        return;
    }
    pMaster->SendOpenT7Command(QStringLiteral("Openlync"));
    notice(tr("MS LYNC started on ") + brand() + tr(" .To control feature jump MOUSE on Main Display."), 3);
    clickCollabWhenIdle();
}

// ------------------------------------------------------------ settings and power

// The unit's settings program and power commands run only on the room
// unit's own client; a participant's client asks and writes its trace line.
void CFeaturesWindow::SlotSettings(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    if (!pMaster->mbGateway) {
        pmMainWindow->OnSystemPrefClicked(true);
        return;
    }
    // The count is tested first, so the question appears only if it is above 0. With nobody
    // counted, the settings open at once.
    if (pMaster->CountNoOfUsers(1) > 0
        && !PanelSupport::confirm(tr("Some one is presenting, opening settings at this point may pause the "
                                     "presentation and may close the session of that user, Do you want to continue?"))) {
        CNUVFunc::WriteLog(QStringLiteral("FWSSPOS"), QStringLiteral("CC"));
        return;
    }
    PanelSupport::startProgram(CSettingAuthentication::SettingsProgramPath(), QStringList(), "FWSSET");
    CSettingAuthentication::StartKeyboardScript();
}

void CFeaturesWindow::SlotPowerOff(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    if (!PanelSupport::confirm(tr("Do you want to POWER OFF the system?"))) {
        CNUVFunc::WriteLog(QStringLiteral("FWSSPOS"), QStringLiteral("CC"));
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("FWSSPOS"), QStringLiteral("YC"));
    // The question and the log line come before this test on every client; only the command itself
    // is limited to the unit.
    if (pMaster->mbGateway)
        PanelSupport::startProgram(CUnitConfig::programPath(QStringLiteral("shutdown"), QStringLiteral("/sbin/shutdown")),
                                   QStringList() << QStringLiteral("now"), "FWSSPOC");
}

void CFeaturesWindow::SlotReboot(bool)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    if (!PanelSupport::confirm(tr("Do you want to REBOOT the system?"))) {
        CNUVFunc::WriteLog(QStringLiteral("FWSSRS"), QStringLiteral("CC"));
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("FWSSRS"), QStringLiteral("YC"));
    // The "-r" argument makes the shutdown program restart the machine. Without it the call would
    // be the same as the one in SlotPowerOff.
    if (pMaster->mbGateway)
        PanelSupport::startProgram(CUnitConfig::programPath(QStringLiteral("shutdown"), QStringLiteral("/sbin/shutdown")),
                                   QStringList() << QStringLiteral("-r") << QStringLiteral("now"), "FWSSRC");
}

void CFeaturesWindow::SlotDeviceControl(bool) {}

// ------------------------------------------------------------ files for the unit

void CFeaturesWindow::SendCollabFile(const QString &strDescription, const QStringList &lstFiles)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    // The files go to the unit's own client. If it is not in the participant map, the whole list
    // is dropped without a notice, so a caller cannot tell from here whether anything was sent.
    const QString strAdmin = pMaster->mpData->GetT7AdminJid();
    if (!pMaster->mpData->mmapParticipants.contains(strAdmin))
        return;
    for (const QString &strFile : lstFiles)
        PanelSupport::fileToSend(pmMainWindow, strAdmin, strFile, strDescription);
}

void CFeaturesWindow::dragEnterEvent(QDragEnterEvent *pEvent)
{
    // Every drag is accepted on entry, whatever it carries and wherever it enters. Without this Qt
    // would not deliver the drop; dropEvent then decides by the position.
    pEvent->acceptProposedAction();
}

// Files and links dropped on the "CLOUD" button go to the room unit's own
// client: files by transfer, links as messages, with the mode word the user
// chose (or "openAll" on a room of OS type 1).
void CFeaturesWindow::dropEvent(QDropEvent *pEvent)
{
    QToolButton *pCloud = mFeatureButtonMap.value(QStringLiteral("CLOUD"));
    CNUVMaster *pMaster = master();
    if (!pCloud || !pMaster) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    // The button may sit inside nested widgets, so its corner is mapped to this window, the
    // coordinates pos() uses. A 64 x 64 button mapped to (40, 200) covers x 40 to 103 and y 200 to
    // 263: a drop at (50, 210) counts and one at (104, 210) does not.
    const QRect cCloud(pCloud->mapTo(this, QPoint(0, 0)), pCloud->size());
    if (!cCloud.contains(pEvent->pos()))
        return;
    CNUVFunc::WriteLog(QStringLiteral("FWSDROPS"), QStringLiteral("Success"));
    CNUVData *pData = pMaster->mpData.data();
    const QString strMode = pData->GetOsType() == 1 ? QStringLiteral("openAll")
                                                    : pmMainWindow->CheckForDesForFileTransfer();
    if (strMode.trimmed().isEmpty())
        return;
    const QList<QUrl> lstUrls = DroppedUrls(pEvent, QStringLiteral("FWSDROPS"));
    CNUVFunc::WriteLog(QStringLiteral("FWSDROPS"), QStringLiteral("DE"));
    const QString strAdmin = pData->GetT7AdminJid();
    QStringList lstFiles;
    // Links are sent one by one inside the loop, while files are collected and sent together after
    // it. If two files and a link are dropped, the link goes out first, whatever their order.
    for (const QUrl &oUrl : lstUrls) {
        if (oUrl.scheme() == QLatin1String("file")) {
            CNUVFunc::WriteLog(QStringLiteral("FWSDROPS"), QStringLiteral("DE"));
            lstFiles << oUrl.path();
            continue;
        }
        // Each link needs the unit's client in the room and a login object. Files need no test
        // here because SendCollabFile makes its own.
        if (pData->mmapParticipants.contains(strAdmin) && pMaster->mpLogin)
            pMaster->mpLogin->NUVSendMessage(oUrl.toString(), strMode, strAdmin);
        CNUVFunc::WriteLog(QStringLiteral("FWSDROPS"), QStringLiteral("TTP"));
    }
    if (!lstFiles.isEmpty())
        SendCollabFile(strMode, lstFiles);
}
