/*
 * Lends a media player the X11 window of a black widget; the player asks for it through request(),
 * while setMediaPlayer() only records whom to tell on destruction.
 */
#include "VlcWidgetVideo.h"

#include "VlcMediaPlayer.h"

#include <QGuiApplication>
#include <QPalette>

VlcWidgetVideo::VlcWidgetVideo(QWidget *pParent)
    : QWidget(pParent)
{
    QPalette oPalette = palette();
    oPalette.setColor(QPalette::Window, Qt::black);
    setPalette(oPalette);
    setAutoFillBackground(true);
    // libvlc paints into this window from its own thread: Qt must not
    // paint over it.
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

VlcWidgetVideo::~VlcWidgetVideo()
{
    // The player keeps a plain pointer to this widget and must drop it before the window goes.
    if (mpPlayer)
        mpPlayer->setVideoWidget(nullptr);
}

void VlcWidgetVideo::setMediaPlayer(VlcMediaPlayer *pPlayer)
{
    mpPlayer = pPlayer;
}

quintptr VlcWidgetVideo::request()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    setAttribute(Qt::WA_NativeWindow);
    return quintptr(winId());
}
