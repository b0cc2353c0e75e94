#ifndef CRTSPSCREENSERVER_H
#define CRTSPSCREENSERVER_H

#include <QString>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GstRTSPServer GstRTSPServer;

// Serves the X display over RTSP (H.264 over RTP, interleaved in the RTSP
// connection) at any address of the form "rtsp://<host>:<port>/<name>.sdp":
// the display program asks for the stream under a name of the requester's
// choosing (the source unit's address), and every such name gives the same
// picture. Runs its own GLib main loop on a thread of its own, so it does not
// depend on the Qt event dispatcher.
//
// It listens on no port itself: CRtspGate accepts the viewers, and hands
// each connection it lets through over as a connected socket whose every
// write is a whole request (the GStreamer server's reader loses a request
// whose line ends arrive apart).
class CRtspScreenServer
{
public:
    CRtspScreenServer();
    ~CRtspScreenServer();

    // False (with strError set) when GStreamer or its elements are missing.
    bool start(int nFrameRate, QString &strError);
    void stop();

    // Serves the RTSP connection on the descriptor, which this takes over;
    // strIp and nPort are the viewer's. False when the server is not running
    // (the descriptor is closed then).
    bool serve(int nFd, const QString &strIp, quint16 nPort);

private:
    GMainContext *mpContext = nullptr;
    GMainLoop *mpLoop = nullptr;
    GstRTSPServer *mpServer = nullptr;
    std::thread mcThread;
};

#endif
