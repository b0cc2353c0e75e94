#ifndef VLCMEDIA_H
#define VLCMEDIA_H

#include <QObject>
#include <QString>

struct libvlc_media_t;
class VlcInstance;
class VlcRelay;

// One media location. currentLocation() is the location as it was given; for
// an rtsp:// location it stays that text while libvlc reads the relay's pipe
// (see VlcRelay).
class VlcMedia : public QObject
{
    Q_OBJECT
public:
    VlcMedia(const QString &strLocation, bool bLocalFile, VlcInstance *pInstance);
    ~VlcMedia() override;

    QString currentLocation() const { return mstrLocation; }
    bool isRelayed() const { return mpRelay != nullptr; }
    VlcRelay *relay() const { return mpRelay; }

    // The libvlc media to hand to a media player for the next play. For a
    // relayed location this starts the relay and makes a fresh media for its
    // address; nullptr when there is nothing libvlc could open.
    libvlc_media_t *prepare();
    // The libvlc media last prepared (or made at construction); may be null.
    libvlc_media_t *core() const { return mpCore; }
    // Ends the relay, if any (the item is no longer played).
    void release();

private:
    void setCore(libvlc_media_t *pCore);

    QString mstrLocation;
    VlcInstance *mpInstance;
    VlcRelay *mpRelay = nullptr;
    libvlc_media_t *mpCore = nullptr;
};

#endif
