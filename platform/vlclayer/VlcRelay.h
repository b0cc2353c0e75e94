#ifndef VLCRELAY_H
#define VLCRELAY_H

#include <QObject>
#include <QProcess>
#include <QString>

// libvlc on this platform is built without RTSP access. An rtsp:// location
// is therefore fetched by an ffmpeg child, which copies the stream unchanged
// into MPEG-TS over loopback UDP; libvlc plays that UDP address. Everything
// the player reports (locations, item names) stays the original rtsp:// text.
//
// The child is started when its item becomes the current one and ended when
// the item is left, stopped or deleted. finished() tells the media player
// that the relay ended by itself (server gone, stream over, no such stream).
class VlcRelay : public QObject
{
    Q_OBJECT
public:
    VlcRelay(const QString &strSource, int nTimeoutSeconds, QObject *pParent = nullptr);
    ~VlcRelay() override;

    // Picks a free loopback port, starts the child and returns the address
    // libvlc should open ("udp://@127.0.0.1:<port>"), or "" when the child
    // cannot be started.
    QString start();
    void stop();
    bool isRunning() const;
    QString source() const { return mstrSource; }

signals:
    void finished();

private:
    void onFinished(QProcess *pProcess);
    static quint16 freeUdpPort();

    QString mstrSource;
    int mnTimeoutSeconds;
    QProcess *mpProcess = nullptr;
    bool mbStopping = false;
};

#endif
