#ifndef VLCMEDIALISTPLAYER_H
#define VLCMEDIALISTPLAYER_H

#include <QObject>
#include <QPointer>
#include <QString>

struct libvlc_media_t;
class VlcInstance;
class VlcMediaList;
class VlcMediaPlayer;

// Plays a media list item after item on its own media player. The list
// logic is ours rather than libvlc's list player, so that a relayed item
// (RTSP) can start and end its relay child when it becomes or stops being the
// current item, and so that every item change is reported on the owner's
// thread in order with the player's states.
class VlcMediaListPlayer : public QObject
{
    Q_OBJECT
public:
    explicit VlcMediaListPlayer(VlcInstance *pInstance);
    ~VlcMediaListPlayer() override;

    VlcMediaPlayer *mediaPlayer() const { return mpPlayer; }
    void setMediaList(VlcMediaList *pList);
    VlcMediaList *currentMediaList() const { return mpList.data(); }
    int currentIndex() const { return mnIndex; }

    // Starts the list from its first item (nothing on an empty list).
    void play();
    void stop();
    // Next and previous item; nothing past either end of the list.
    void next();
    void previous();

    // The location of a media handle that mediaChanged() reported, in the
    // form VlcMedia::currentLocation() gives (for a relayed item, its
    // rtsp:// text), or libvlc's location when it is no item of the list.
    QString getMediaUrl(libvlc_media_t *pMedia) const;

private slots:
    void onEnd();

private:
    void playItem(int nIndex);

    VlcMediaPlayer *mpPlayer;
    QPointer<VlcMediaList> mpList;
    int mnIndex = -1;
};

#endif
