/*
 * Plays one stream or location through libvlc into a given X window. Both play methods build a
 * media object and hand it to play(), which makes the player and hooks up onEvent. For a stream,
 * libvlc's input thread pulls bytes from the CStreamBuffer through the callbacks, while events
 * come back as queued signals. stop() undoes all this in a fixed order, and the destructor relies
 * on it.
 */
#include "CVlcVideo.h"

#include "CStreamBuffer.h"

#include <QMetaObject>
#include <vlc/vlc.h>

#include <cstdint>

namespace {

// Media callbacks: opaque is the CStreamBuffer, kept alive by CVlcVideo
// until the player has stopped.
int openStream(void *pOpaque, void **ppData, uint64_t *pnSize)
{
    *ppData = pOpaque;
    *pnSize = UINT64_MAX; // a live stream: no size, no seeking
    return 0;
}

// Blocks in read() until there are bytes; its 0 after close() tells libvlc that the stream has
// ended.
ssize_t readStream(void *pData, unsigned char *pBuffer, size_t nLength)
{
    return ssize_t(static_cast<CStreamBuffer *>(pData)->read(reinterpret_cast<char *>(pBuffer), nLength));
}

void closeStream(void *)
{
}

} // namespace

// Made on the first call and shared by all players. A failure is kept as well: later calls return
// the same null pointer without another try.
libvlc_instance_t *CVlcVideo::instance()
{
    static libvlc_instance_t *s_pInstance = []() {
        const char *const apArgs[] = {"--no-xlib", "--quiet", "--no-video-title-show", "--no-audio",
                                      "--no-snapshot-preview", "--no-osd"};
        return libvlc_new(int(sizeof(apArgs) / sizeof(apArgs[0])), apArgs);
    }();
    return s_pInstance;
}

CVlcVideo::CVlcVideo(QObject *pParent) : QObject(pParent)
{
}

CVlcVideo::~CVlcVideo()
{
    stop();
}

bool CVlcVideo::playStream(const std::shared_ptr<CStreamBuffer> &pBuffer, quint32 nWindow)
{
    libvlc_instance_t *pVlc = instance();
    if (!pVlc)
        return false;
    // libvlc gets only the raw pointer, so this reference keeps the buffer alive until stop() has
    // ended the input thread.
    mpBuffer = pBuffer;
    libvlc_media_t *pMedia = libvlc_media_new_callbacks(pVlc, openStream, readStream, nullptr, closeStream,
                                                        pBuffer.get());
    if (!pMedia)
        return false;
    // The presentation server sends H.264 in MPEG-TS: no probing needed.
    libvlc_media_add_option(pMedia, ":demux=ts");
    return play(pMedia, nWindow);
}

bool CVlcVideo::playLocation(const QString &strLocation, quint32 nWindow)
{
    libvlc_instance_t *pVlc = instance();
    if (!pVlc)
        return false;
    libvlc_media_t *pMedia = libvlc_media_new_location(pVlc, strLocation.toUtf8().constData());
    if (!pMedia)
        return false;
    return play(pMedia, nWindow);
}

// Takes over the caller's reference to the media and releases it whether or not a player was made;
// the player holds its own. True means that playback was started, not that a picture shows: later
// errors arrive as the failed signal.
bool CVlcVideo::play(libvlc_media_t *pMedia, quint32 nWindow)
{
    stop();
    mpPlayer = libvlc_media_player_new_from_media(pMedia);
    libvlc_media_release(pMedia);
    if (!mpPlayer)
        return false;
    // Set before playing, or libvlc would open a window of its own. Mouse and key input are turned
    // off so that these events are left to the Qt window.
    libvlc_media_player_set_xwindow(mpPlayer, nWindow);
    libvlc_video_set_mouse_input(mpPlayer, false);
    libvlc_video_set_key_input(mpPlayer, false);
    libvlc_event_manager_t *pEvents = libvlc_media_player_event_manager(mpPlayer);
    libvlc_event_attach(pEvents, libvlc_MediaPlayerVout, onEvent, this);
    libvlc_event_attach(pEvents, libvlc_MediaPlayerEncounteredError, onEvent, this);
    libvlc_event_attach(pEvents, libvlc_MediaPlayerEndReached, onEvent, this);
    return libvlc_media_player_play(mpPlayer) == 0;
}

// Runs on a libvlc thread. The signals are queued to the object's own thread, where a slot may
// call stop(); stopping the player from inside its own callback could deadlock.
void CVlcVideo::onEvent(const libvlc_event_t *pEvent, void *pData)
{
    CVlcVideo *pSelf = static_cast<CVlcVideo *>(pData);
    switch (pEvent->type) {
    case libvlc_MediaPlayerVout:
        // The event also comes when the outputs go away, with a count of 0, and that is no
        // picture.
        if (pEvent->u.media_player_vout.new_count > 0)
            QMetaObject::invokeMethod(pSelf, "pictureShown", Qt::QueuedConnection);
        break;
    case libvlc_MediaPlayerEncounteredError:
        QMetaObject::invokeMethod(pSelf, "failed", Qt::QueuedConnection);
        break;
    case libvlc_MediaPlayerEndReached:
        QMetaObject::invokeMethod(pSelf, "ended", Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

// Does nothing without a player, so it may be called repeatedly.
void CVlcVideo::stop()
{
    if (!mpPlayer)
        return;
    // Detaching waits for a running callback, so none can reach this object
    // once it is gone.
    libvlc_event_manager_t *pEvents = libvlc_media_player_event_manager(mpPlayer);
    libvlc_event_detach(pEvents, libvlc_MediaPlayerVout, onEvent, this);
    libvlc_event_detach(pEvents, libvlc_MediaPlayerEncounteredError, onEvent, this);
    libvlc_event_detach(pEvents, libvlc_MediaPlayerEndReached, onEvent, this);
    // The input thread may sit in readStream: wake it with the end of the
    // stream before waiting for the player to stop.
    if (mpBuffer)
        mpBuffer->close();
    // Waits for the input thread to finish, so the buffer is let go only after this.
    libvlc_media_player_stop(mpPlayer);
    libvlc_media_player_release(mpPlayer);
    mpPlayer = nullptr;
    mpBuffer.reset();
}
