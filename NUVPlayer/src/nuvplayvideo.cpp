#include "nuvplayvideo.h"

#include "CPlayerLog.h"
#include "Global/PlayerCodes.h"
#include "MediaPlayer.h"

// The playing itself comes with the stream player; until then a Play record
// is read and traced, and the player reports that nothing plays.

NUVPlayVideo::NUVPlayVideo(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NUVPlayVideo"));
    setWindowTitle(QStringLiteral("NUVPlayVideo"));
    mnState = eStateIdle;
}

NUVPlayVideo::~NUVPlayVideo() = default;

void NUVPlayVideo::ProcessCommand(QString cmd, QTcpSocket *iTcpSocket)
{
    Q_UNUSED(iTcpSocket);
    const QByteArray baCmd = cmd.trimmed().toUtf8();
    if (!mcCServerCommandsXML.ProcessCommand(baCmd.constData()))
        writeLog(QStringLiteral("play record not read"));
}

bool NUVPlayVideo::isMediaPlaying()
{
    return mnState != eStateIdle && mnState != eStateStopped;
}

bool NUVPlayVideo::isMediaPaused()
{
    return mnState == eStatePaused;
}

void NUVPlayVideo::StopVideo()
{
    myboolPlayeStreaming = false;
    bStopMediaCalled = true;
    bCurrentPlayListPoistion = 0.0f;
}

int NUVPlayVideo::mediaPlayerState() const
{
    return mnState;
}

void NUVPlayVideo::SlotRaiseMediaPlayer()
{
    raise();
}

void NUVPlayVideo::writeLog(QString cDebugMessage)
{
    CPlayerLog::write(cDebugMessage, false);
}
