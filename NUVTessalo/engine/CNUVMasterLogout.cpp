// Logout (the room session ends, the program stays at its login form) and
// close-down (the program ends).

#include "CNUVMaster.h"

#include "CLogin.h"
#include "CEngineWindow.h"
#include "CNUVFunc.h"
#include "CPartCall.h"

#include <QProcess>
#include <QTcpSocket>
#include <QXmppClient.h>
#include <QXmppTransferManager.h>

// Ends an outside program the client started, by its name: the copies of
// this client only (EndProgram), so a participant's logout leaves the room
// unit's viewer and relay running when both run on one machine.
void CNUVMaster::killByName(const QString &strProgram)
{
    EndProgram(nullptr, strProgram);
}

// The media panel stops what it plays or has paused.
void CNUVMaster::stopMediaPanel()
{
    QWidget *pMedia = mpMainWindow ? EngineWindow::sidePanel(mpMainWindow, QStringLiteral("Multimedia_Window")) : nullptr;
    if (!pMedia)
        return;
    bool bPlayState = false;
    PartCall::invokeReturning(pMedia, "HasPlayState", Q_RETURN_ARG(bool, bPlayState));
    if (bPlayState)
        PartCall::invoke(pMedia, "StopMedia");
}

void CNUVMaster::onSlotErrorGenratedRecived(QString strText, int nMode)
{
    EngineWindow::showNotice(mpMainWindow, strText, 3);
    SendPresenceAtlogOut(nMode);
    ScheduleRelogin();
}

// Replaced by another login of the account, or dropped without an error
// text: the session ends as an error ends it.
void CNUVMaster::onSlotSessionLost()
{
    CNUVFunc::WriteLog(QStringLiteral("CNMSL"), mpData->mstrOwnJid);
    if (!mbGateway)
        return;
    SendPresenceAtlogOut(0);
    ScheduleRelogin();
}

// The room unit's own client moderates the room and must not wait at its
// login form: a session that ended without a logout, or a login attempt of
// it that failed, is followed by a new attempt after 2 s, then after twice
// the pause before (at most 30 s), until a login succeeds (loginSuccess
// stops the timer). An attempt that gets no answer at all (the display
// program silent) counts as failed after a minute.
void CNUVMaster::ScheduleRelogin()
{
    if (!mbGateway || (mcReloginTimer.isActive() && !mbReloginAttempt))
        return;
    mbReloginAttempt = false;
    const int nPause = qMin(2000 << qMin(mnReloginTries, 4), 30000);
    ++mnReloginTries;
    mcReloginTimer.start(nPause);
}

void CNUVMaster::SlotRelogin()
{
    if (mbLoggedIn)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CNMRL"), QString::number(mnReloginTries));
    mbReloginAttempt = true;
    mcReloginTimer.start(60000);
    EngineWindow::autoLogin(mpMainWindow, -1, 1);
}

void CNUVMaster::SendPresenceAtlogOut(int nMode)
{
    mbCaptureCard = false;
    mbMirroring = false;
    mnLastCardChecked = -1;
    mpData->ClearPairing();
    slstFeatures.clear();
    // No registered session (a second logout, or a refused login).
    if (mstrRegResult == QLatin1String("0"))
        return;
    mstrRegResult = QStringLiteral("0");
    CloseCheckCardStateTimer();
    mpData->mstrStreamingIpConf.clear();
    mpData->mstrStreamingIp.clear();
    mnDisplayCount = 0;
    stopMediaPanel();
    if (mpMainWindow) {
        if (QWidget *pCall = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("Skype_Window")))
            PartCall::invoke(pCall, "CloseSocket");
        if (QWidget *pPad = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("MousePad")))
            PartCall::invoke(pPad, "DisconnectFrmServer");
    }
    mpData->mbMediaPlaying = false;
    mpData->mbTouch = false;
    if (mpData->mbMousePad) {
        EngineWindow::setFloatingWindowOpen(mpMainWindow, false);
        PartCall::invoke(this, "SrtStpMouseServer", Q_ARG(QString, QStringLiteral("STOP")));
        mpData->mbMousePad = false;
    }
    // Collaboration started from the feature panel: its capture never
    // outlives the session, nor does a pointer link kept for the mouse pad.
    CloseMouseClient();
    endStreamServer();
    if (mbAudioChannel)
        StopAudioChannel();
    endAudioReceivers();
    mbLoggedIn = false;
    if (mbPresenting) {
        mpData->mnScreenNumber = -1;
        EngineWindow::toggleDisplay(mpMainWindow);
        EngineWindow::togglePause(mpMainWindow);
    }
    mstrRoomCode.clear();
    mstrViewerJid.clear();
    mpData->mstrRoomCode.clear();
    mpData->mmapParticipants.clear();
    // Nobody of the room or the group reaches the unit's call bridge now.
    PublishRoomPeers();
    mpData->mbViewing = false;
    mpData->mbControlled = false;
    SendCommand(QByteArrayLiteral("stopM|") + mstrUserName.toLatin1() + '|' + mpData->mstrOwnAddress.toLatin1());
    if (mpRegSocket) {
        mpRegSocket->disconnect(this);
        mpRegSocket->close();
        mpRegSocket->deleteLater();
        mpRegSocket = nullptr;
    }
    EngineWindow::closeWhiteBoard(mpMainWindow);
    EngineWindow::closePairFileWindow(mpMainWindow);
    if (nMode == 1 && mpLogin && mpLogin->client() && mpLogin->client()->isConnected()) {
        // The session sends presence only while logged in; this last one is
        // the exception.
        mbLoggedIn = true;
        mpLogin->SendNewPresence(QStringLiteral("NotPresenting|") + mpData->mstrGroupId, 0);
        mbLoggedIn = false;
        if (mpLogin->transferManager())
            mpLogin->client()->removeExtension(mpLogin->transferManager());
        mpLogin->client()->disconnectFromServer();
    }
    EngineWindow::animateLogout(mpMainWindow);
}

void CNUVMaster::CloseAllProcess()
{
    stopMediaPanel();
    if (mbPresenting) {
        StopAudioChannel();
        mbPresenting = false;
        mpData->mbPresenting = false;
        EndProgram(mpPresentationProcess, QStringLiteral("NUVPresentationServer"));
        StopBandwidthChecking();
    }
    if (mpData->mbMousePad || mpMouseClient)
        SrtStpMouseServer(QStringLiteral("STOP"));
    CloseMouseClient();
    stopScreenServer();
    endStreamServer();
    endAudioReceivers();
    if (mpWifiProcess) {
        mpWifiProcess->terminate();
        mpWifiProcess = nullptr;
    }
}

// The room unit's viewer is started once with the unit and serves every
// session; only a participant's viewer belongs to its client.
void CNUVMaster::endStreamServer()
{
    if (!mbGateway) {
        killByName(QStringLiteral("Stream"));
        EndProgram(mpViewerProcess, QStringLiteral("NUVViewer"));
    }
    if (mpStreamProcess) {
        if (mpStreamProcess->state() != QProcess::NotRunning) {
            mpStreamProcess->terminate();
            if (!mpStreamProcess->waitForFinished(1000)) {
                mpStreamProcess->kill();
                mpStreamProcess->waitForFinished(1000);
            }
        }
        mpStreamProcess->deleteLater();
        mpStreamProcess = nullptr;
    }
}

void CNUVMaster::ReleaseSessionChildren()
{
    const QObjectList lstChildren = children();
    for (QObject *pChild : lstChildren)
        pChild->deleteLater();
    mpWifiProcess = nullptr;
    mpStreamProcess = nullptr;
    mpLaunchProcess = nullptr;
    mpAutoHideTimer = nullptr;
    mpCardTimer1 = nullptr;
    mpCardTimer2 = nullptr;
    mpAudioSender = nullptr;
    mpPresentationProcess = nullptr;
    mmapReceivers.clear();
}
