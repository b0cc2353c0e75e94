#ifndef NUVPLAYVIDEO_H
#define NUVPLAYVIDEO_H

#include <QAbstractSocket>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QWidget>

#include "driver.h"
#include "ui_frmStreamPlay.h"
#include "ui_nuvplayvideo.h"

#include "Vlc.h"
#include "VlcInstance.h"
#include "VlcMedia.h"
#include "VlcMediaList.h"
#include "VlcMediaListPlayer.h"
#include "VlcMediaPlayer.h"

class QDesktopWidget;
class CMediaPlayer;
struct libvlc_media_t;

// The full-screen window in which the room display plays media: the files
// participants share from their media panels (relayed to the unit over FTP)
// and presentation streams (RTSP) the control server asks for. Play records
// arrive through ProcessCommand() with the connection they came on; the
// central object relays the media player's position, state and item changes
// to the clients (and reads the members marked below).
//
// Around the video it keeps the requester (the connection of the last
// accepted play, watched so that its play stops when it goes away), the
// "Starting in : " countdown of a stream, a watchdog that stops a file play
// whose position stalls, the media flag file of units with two screens, and
// the transport bar.
//
// The central object listens to positionChanged() and stateChanged(), which
// relay the media player's own signals after the player has handled them,
// and reads mediaPlayerState() (numbered as libvlc numbers states).
class CHeapTrim;

class NUVPlayVideo : public QWidget
{
    Q_OBJECT
public:
    explicit NUVPlayVideo(QWidget *pParent = nullptr);
    ~NUVPlayVideo() override;

    // strSender empty: the record comes from the unit's own programs and may
    // name any location. Otherwise it is the address of the presenter that
    // sent it: a file play must name that presenter's own file relay, and a
    // stream play (the unit's own streaming server) is refused.
    void ProcessCommand(QString cmd, QTcpSocket *iTcpSocket, const QString &strSender = QString());

    void PuseVideo();
    void ResumeVideo();
    void StopVideo();
    void NextVideo();
    void PrevVideo();
    void RewindVideo();
    void ForwardVideo();
    void setVideoPosition();

    bool isMediaPlaying();
    bool isMediaPaused();
    int mediaPlayerState() const;
    void SetStreamingIP();
    void VideoPlayerParser();
    void writeLog(QString cDebugMessage);

    bool eventFilter(QObject *obj, QEvent *event) override;

    // Whether a location is one a participant's file relay makes
    // ("ftp://", its address, ":9954/", the file name).
    static bool isRelayLocation(const QString &strLocation);
    // The host of a relay location ("" when it is none), brackets removed.
    static QString relayHost(const QString &strLocation);
    // Whether a File text of a stream request is a plain stream name.
    static bool isStreamName(const QString &strName);

    CServerCommandsXML mcCServerCommandsXML;
    // The requester; cleared when its connection goes away, so that nothing
    // is written to it any more. The central object writes positions to it.
    QPointer<QTcpSocket> iSocketPlayer;
    VlcInstance *_nuvPI;
    VlcMedia *_nuvM;
    QString _nuvLastMedia;
    QString _currentMediaPlay;
    VlcMediaListPlayer *_nuvMLP;
    VlcMediaList *_nuvML;
    QString scpCmd;
    float bCurrentPlayListPoistion;
    float fLastPosition;
    QDesktopWidget *mydeskCheck;
    QWidget *qtStreamPlayerTimer;
    bool myboolPlayeStreaming;
    bool bStopMediaCalled;
    CMediaPlayer *vcpMediaPlayer;
    Ui_NUVPlayVideo ui;
    Ui_frmStreamPlay uishowStreamTimeronly;
    qint32 iStreamCounter;
    QString mcStrServerIP;
    qint32 iNetworkErrorCounter;
    bool boolisCommandCame;
    bool vbShuldPlayerVisible;
    CHeapTrim *mpTrim;

signals:
    void sAlredyPlaying();
    void sMediaName(QString);
    void positionChanged(const float &position);
    void stateChanged();

public slots:
    void changePlayerState();
    void playerMediaChanged(libvlc_media_t *_nuvCurrentM);
    void SlotShowStreamTimer();
    void SlotCheckNetworkOnTop();
    void SlotSetUpdateGateway();
    void mySocketerror();
    void mySocketerror(QAbstractSocket::SocketError error);
    void mySocketStateChanged(QAbstractSocket::SocketState state);
    void SlotRaiseMediaPlayer();

private:
    void bindRequester(QTcpSocket *pSocket);
    void releaseRequester();
    void writeToRequester(const QByteArray &baText);
    void refuse(QTcpSocket *pSocket, const QString &strWhy);
    void writeMediaFlag();
    Vlc::State playerState() const;

    // Each play starts its own countdown and watchdog; a tick of an earlier
    // play's chain ends it instead of running a second chain beside it.
    quint32 mnCountdownChain = 0;
    quint32 mnWatchdogChain = 0;
};

#endif
