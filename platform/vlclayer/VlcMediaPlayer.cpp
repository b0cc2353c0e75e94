#include "VlcMediaPlayer.h"

#include "VlcInstance.h"
#include "VlcMedia.h"
#include "VlcRelay.h"
#include "VlcVideoDelegate.h"

#include <vlc/vlc.h>

namespace {
const libvlc_event_type_t kEvents[] = {
    libvlc_MediaPlayerOpening,  libvlc_MediaPlayerBuffering,        libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,   libvlc_MediaPlayerEndReached,       libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerPositionChanged,
};
}

VlcMediaPlayer::VlcMediaPlayer(VlcInstance *pInstance)
    : QObject(pInstance), mpInstance(pInstance)
{
    if (!pInstance || !pInstance->core())
        return;
    mpCore = libvlc_media_player_new(pInstance->core());
    if (!mpCore)
        return;
    libvlc_event_manager_t *pManager = libvlc_media_player_event_manager(mpCore);
    for (libvlc_event_type_t eType : kEvents)
        libvlc_event_attach(pManager, eType, &VlcMediaPlayer::libvlcCallback, this);
}

VlcMediaPlayer::~VlcMediaPlayer()
{
    if (!mpCore)
        return;
    // libvlc first: a relay's pipe must not close under its reader.
    libvlc_media_player_stop(mpCore);
    if (mpMedia)
        mpMedia->release();
    // Detaching waits for a callback that is running; afterwards none comes.
    libvlc_event_manager_t *pManager = libvlc_media_player_event_manager(mpCore);
    for (libvlc_event_type_t eType : kEvents)
        libvlc_event_detach(pManager, eType, &VlcMediaPlayer::libvlcCallback, this);
    libvlc_media_player_release(mpCore);
}

void VlcMediaPlayer::libvlcCallback(const libvlc_event_t *pEvent, void *pData)
{
    // A libvlc thread: only copy the report and queue it.
    VlcMediaPlayer *pPlayer = static_cast<VlcMediaPlayer *>(pData);
    float fValue = 0.0f;
    if (pEvent->type == libvlc_MediaPlayerPositionChanged)
        fValue = pEvent->u.media_player_position_changed.new_position;
    QMetaObject::invokeMethod(pPlayer, "onEvent", Qt::QueuedConnection, Q_ARG(int, int(pEvent->type)),
                              Q_ARG(float, fValue), Q_ARG(quint64, pPlayer->mnGeneration.load()));
}

void VlcMediaPlayer::onEvent(int nType, float fValue, quint64 nGeneration)
{
    if (nGeneration != mnGeneration.load())
        return;
    switch (nType) {
    case libvlc_MediaPlayerOpening:
        setState(Vlc::Opening);
        break;
    case libvlc_MediaPlayerBuffering:
        // libvlc reports its cache filling all through a play; only the
        // first fill, before anything plays, is a state of its own.
        if (meState == Vlc::Opening)
            setState(Vlc::Buffering);
        break;
    case libvlc_MediaPlayerPlaying:
        mbReachedPlaying = true;
        setState(Vlc::Playing);
        break;
    case libvlc_MediaPlayerPaused:
        setState(Vlc::Paused);
        break;
    case libvlc_MediaPlayerEndReached:
        // A relay's stream ends when the relay does, which onRelayFinished
        // reports (once, as Ended or Error).
        if (mpMedia && mpMedia->relay())
            break;
        mbStarted = false;
        setState(Vlc::Ended);
        emit end();
        break;
    case libvlc_MediaPlayerEncounteredError:
        mbStarted = false;
        setState(Vlc::Error);
        break;
    case libvlc_MediaPlayerPositionChanged:
        emit positionChanged(fValue);
        break;
    default:
        break;
    }
}

void VlcMediaPlayer::setState(Vlc::State eState)
{
    if (eState == meState)
        return;
    meState = eState;
    emit stateChanged();
}

void VlcMediaPlayer::setVideoWidget(VlcVideoDelegate *pWidget)
{
    mpVideo = pWidget;
    if (!mpCore)
        return;
    const quintptr nWindow = pWidget ? pWidget->request() : 0;
    libvlc_media_player_set_xwindow(mpCore, uint32_t(nWindow));
    // The pointer and the keys belong to the program's own windows.
    libvlc_video_set_mouse_input(mpCore, 0);
    libvlc_video_set_key_input(mpCore, 0);
}

void VlcMediaPlayer::open(VlcMedia *pMedia)
{
    if (!mpCore)
        return;
    if (mpMedia) {
        if (mpMedia->relay()) {
            mpMedia->relay()->disconnect(this);
            // Its pipe closes with it: libvlc stops reading it first.
            libvlc_media_player_stop(mpCore);
        }
        mpMedia->release();
    }
    mpMedia = pMedia;
    mbReachedPlaying = false;
    libvlc_media_t *pCore = pMedia ? pMedia->prepare() : nullptr;
    libvlc_media_player_set_media(mpCore, pCore);
    // Reports of the media just replaced carry the old generation.
    ++mnGeneration;
    if (pMedia && pMedia->relay())
        connect(pMedia->relay(), &VlcRelay::finished, this, &VlcMediaPlayer::onRelayFinished);
    if (!pCore) {
        mbStarted = false;
        // Nothing libvlc could open (the relay could not be started).
        QMetaObject::invokeMethod(this, "onEvent", Qt::QueuedConnection,
                                  Q_ARG(int, int(libvlc_MediaPlayerEncounteredError)),
                                  Q_ARG(float, 0.0f), Q_ARG(quint64, mnGeneration.load()));
        return;
    }
    libvlc_media_retain(pCore);
    mhPending.insert(pCore, pMedia->currentLocation());
    QMetaObject::invokeMethod(this, [this, pCore]() {
        emit mediaChanged(pCore);
        mhPending.remove(pCore);
        libvlc_media_release(pCore);
    }, Qt::QueuedConnection);
    mbStarted = true;
    libvlc_media_player_play(mpCore);
}

void VlcMediaPlayer::play()
{
    if (!mpCore)
        return;
    if (mbStarted)
        libvlc_media_player_play(mpCore);
    else if (mpMedia)
        open(mpMedia);
}

void VlcMediaPlayer::pause()
{
    if (mpCore)
        libvlc_media_player_set_pause(mpCore, 1);
}

void VlcMediaPlayer::resume()
{
    if (mpCore)
        libvlc_media_player_set_pause(mpCore, 0);
}

void VlcMediaPlayer::stop()
{
    if (!mpCore)
        return;
    // libvlc first: a relay's pipe must not close under its reader.
    libvlc_media_player_stop(mpCore);
    if (mpMedia)
        mpMedia->release();
    ++mnGeneration;
    mbStarted = false;
    if (meState != Vlc::Idle && meState != Vlc::Stopped) {
        // Told on the next turn of the event loop, as libvlc's own reports
        // are, so that a listener that stops again is not re-entered.
        meState = Vlc::Stopped;
        QMetaObject::invokeMethod(this, [this]() { emit stateChanged(); }, Qt::QueuedConnection);
    }
}

float VlcMediaPlayer::position() const
{
    return mpCore ? libvlc_media_player_get_position(mpCore) : 0.0f;
}

void VlcMediaPlayer::setPosition(float fPosition)
{
    if (mpCore)
        libvlc_media_player_set_position(mpCore, fPosition);
}

void VlcMediaPlayer::onRelayFinished()
{
    VlcRelay *pRelay = qobject_cast<VlcRelay *>(sender());
    if (!mpMedia || !pRelay || mpMedia->relay() != pRelay)
        return;
    // libvlc has read the end of the pipe, or waits on it still.
    libvlc_media_player_stop(mpCore);
    ++mnGeneration;
    mbStarted = false;
    if (mbReachedPlaying) {
        setState(Vlc::Ended);
        emit end();
    } else {
        setState(Vlc::Error);
    }
}
