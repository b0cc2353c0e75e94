#ifndef CVLCVIDEO_H
#define CVLCVIDEO_H

#include <QObject>
#include <QString>
#include <memory>

class CStreamBuffer;
struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_event_t;

// One libvlc player drawing into one native window: either a stream whose
// bytes come from a CStreamBuffer (a presentation) or a location (a capture
// input, "v4l2:///dev/video0"). libvlc's events arrive on its own threads
// and are passed on to the GUI thread as signals.
class CVlcVideo : public QObject
{
    Q_OBJECT
public:
    explicit CVlcVideo(QObject *pParent = nullptr);
    ~CVlcVideo() override;

    bool playStream(const std::shared_ptr<CStreamBuffer> &pBuffer, quint32 nWindow);
    bool playLocation(const QString &strLocation, quint32 nWindow);
    void stop();

    // The process-wide libvlc instance, or null when libvlc does not start.
    static libvlc_instance_t *instance();

signals:
    void pictureShown();
    void failed();
    void ended();

private:
    bool play(struct libvlc_media_t *pMedia, quint32 nWindow);
    static void onEvent(const libvlc_event_t *pEvent, void *pData);

    libvlc_media_player_t *mpPlayer = nullptr;
    std::shared_ptr<CStreamBuffer> mpBuffer;
};

#endif
