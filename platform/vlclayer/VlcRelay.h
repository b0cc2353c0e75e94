#ifndef VLCRELAY_H
#define VLCRELAY_H

#include <QObject>
#include <QProcess>
#include <QString>

// libvlc on this platform is built without RTSP access. An rtsp:// location
// is therefore fetched by an ffmpeg child, which copies the stream unchanged
// into MPEG-TS on a pipe; libvlc reads the pipe's other end ("fd://<n>").
// A pipe loses nothing: a player that reads late holds the relay back
// (ffmpeg buffers the stream's own packets meanwhile), where loopback UDP
// dropped what its socket could not hold, and a picture then waited for the
// next key frame that arrived whole (under load, none did for many seconds).
// Everything the player reports (locations, item names) stays the original
// rtsp:// text.
//
// The child is started when its item becomes the current one and ended when
// the item is left, stopped or deleted; the pipe's end that libvlc reads is
// closed with it, so libvlc must have stopped reading it before stop().
// finished() tells the media player that the relay ended by itself (server
// gone, stream over, no such stream); libvlc then reads the end of the
// stream.
class VlcRelay : public QObject
{
    Q_OBJECT
public:
    VlcRelay(const QString &strSource, int nTimeoutSeconds, QObject *pParent = nullptr);
    ~VlcRelay() override;

    // Makes the pipe, starts the child and returns the location libvlc
    // should open ("fd://<n>"), or "" when the pipe cannot be made.
    QString start();
    void stop();
    bool isRunning() const;
    QString source() const { return mstrSource; }

signals:
    void finished();

private:
    void onFinished(QProcess *pProcess);
    void closeOutput();

    QString mstrSource;
    int mnTimeoutSeconds;
    QProcess *mpProcess = nullptr;
    int mnOutput = -1;   // the pipe's end libvlc reads
    bool mbStopping = false;
};

#endif
