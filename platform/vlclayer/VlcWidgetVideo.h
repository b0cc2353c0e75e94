#ifndef VLCWIDGETVIDEO_H
#define VLCWIDGETVIDEO_H

#include <QPointer>
#include <QWidget>

#include "VlcVideoDelegate.h"

class VlcMediaPlayer;

// The widget the video is drawn into: libvlc gets its native X11 window
// (libvlc_media_player_set_xwindow). Pointer and key input stay with Qt.
class VlcWidgetVideo : public QWidget, public VlcVideoDelegate
{
    Q_OBJECT
public:
    explicit VlcWidgetVideo(QWidget *pParent = nullptr);
    ~VlcWidgetVideo() override;

    void setMediaPlayer(VlcMediaPlayer *pPlayer);
    quintptr request() override;

private:
    QPointer<VlcMediaPlayer> mpPlayer;
};

#endif
