#ifndef NUVPLAYVIDEO_H
#define NUVPLAYVIDEO_H

#include "driver.h"

#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QWidget>

class CMediaPlayer;

// The full-screen stream player. The central object Player uses it through
// exactly these members:
//  - ProcessCommand(text, socket) for every Play record, with the
//    connection it came on;
//  - isMediaPlaying() (state neither Idle nor Stopped), raise() and
//    SlotRaiseMediaPlayer() for "getPlS", "<HideAll>" and "<ShowAll>";
//  - StopVideo() when the media player reports an error;
//  - writeLog(text): the player's trace lines, without a line end;
//  - the signals positionChanged(float) and stateChanged(), relayed from the
//    media player after the player's own handling of them, with
//    mediaPlayerState() (numbered as MediaPlayerState) for the state;
//  - sAlredyPlaying() and sMediaName(QString);
//  - iSocketPlayer (the requester of the current play; guarded, since a
//    connection is deleted once its peer has gone), bCurrentPlayListPoistion,
//    bStopMediaCalled, myboolPlayeStreaming and the transport bar
//    vcpMediaPlayer (null until the first play).
class NUVPlayVideo : public QWidget
{
    Q_OBJECT
public:
    explicit NUVPlayVideo(QWidget *parent = nullptr);
    ~NUVPlayVideo() override;

    void ProcessCommand(QString cmd, QTcpSocket *iTcpSocket);
    bool isMediaPlaying();
    bool isMediaPaused();
    void StopVideo();
    int mediaPlayerState() const;
    void writeLog(QString cDebugMessage);

    CServerCommandsXML mcCServerCommandsXML;
    QPointer<QTcpSocket> iSocketPlayer;
    float bCurrentPlayListPoistion = 0.0f;
    bool myboolPlayeStreaming = false;
    bool bStopMediaCalled = false;
    CMediaPlayer *vcpMediaPlayer = nullptr;

public slots:
    void SlotRaiseMediaPlayer();

signals:
    void sAlredyPlaying();
    void sMediaName(QString name);
    void positionChanged(const float &position);
    void stateChanged();

private:
    int mnState = 0;
};

#endif
