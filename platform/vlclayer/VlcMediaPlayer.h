#ifndef VLCMEDIAPLAYER_H
#define VLCMEDIAPLAYER_H

#include <QHash>
#include <QObject>
#include <QMetaType>
#include <QPointer>

#include <atomic>

#include "Vlc.h"
#include "VlcMedia.h"

struct libvlc_media_player_t;
struct libvlc_media_t;
struct libvlc_event_t;
class VlcInstance;
class VlcVideoDelegate;

// libvlc's media handle travels in signals as an opaque pointer.
Q_DECLARE_OPAQUE_POINTER(libvlc_media_t *)
Q_DECLARE_METATYPE(libvlc_media_t *)

// One libvlc media player. libvlc reports on threads of its own; every report
// is queued to the thread that owns this object, so the signals always arrive
// there, in the order libvlc gave them.
//
// state() is kept from those reports rather than polled: after an open error
// libvlc's polled state reads Ended, not Error. Reports that belong to a media
// that has since been replaced or stopped are dropped (each open and stop
// starts a new generation), so a late "end" of the old item cannot skip the
// new one.
class VlcMediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit VlcMediaPlayer(VlcInstance *pInstance);
    ~VlcMediaPlayer() override;

    libvlc_media_player_t *core() const { return mpCore; }
    void setVideoWidget(VlcVideoDelegate *pWidget);

    // Makes pMedia the current media and plays it (mediaChanged follows).
    void open(VlcMedia *pMedia);
    VlcMedia *currentMedia() const { return mpMedia.data(); }
    // The location of a media handle whose mediaChanged() is still on its
    // way ("" when there is none): a relayed item gets a new handle on every
    // play, and its report must still name the rtsp:// location.
    QString pendingLocation(libvlc_media_t *pMedia) const { return mhPending.value(pMedia); }

    void play();
    void pause();
    void resume();
    void stop();

    Vlc::State state() const { return meState; }
    float position() const;
    void setPosition(float fPosition);

signals:
    void mediaChanged(libvlc_media_t *pMedia);
    void stateChanged();
    void positionChanged(const float &fPosition);
    // The current item is over (after stateChanged to Ended): the list player
    // goes on with the next one.
    void end();

private slots:
    void onEvent(int nType, float fValue, quint64 nGeneration);

private:
    static void libvlcCallback(const libvlc_event_t *pEvent, void *pData);
    void setState(Vlc::State eState);
    void onRelayFinished();

    VlcInstance *mpInstance;
    libvlc_media_player_t *mpCore = nullptr;
    VlcVideoDelegate *mpVideo = nullptr;
    QPointer<VlcMedia> mpMedia;
    Vlc::State meState = Vlc::Idle;
    bool mbReachedPlaying = false;
    bool mbStarted = false;
    QHash<libvlc_media_t *, QString> mhPending;
    std::atomic<quint64> mnGeneration{0};
};

#endif
