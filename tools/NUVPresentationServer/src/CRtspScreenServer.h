#ifndef CRTSPSCREENSERVER_H
#define CRTSPSCREENSERVER_H

#include <QString>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GstRTSPServer GstRTSPServer;

// Serves the X display over RTSP (H.264 over RTP) at any address of the form
// "rtsp://<host>:<port>/<name>.sdp": the display program asks for the stream
// under a name of the requester's choosing (the source unit's address), and
// every such name gives the same picture. Runs its own GLib main loop on a
// thread of its own, so it does not depend on the Qt event dispatcher.
class CRtspScreenServer
{
public:
    CRtspScreenServer();
    ~CRtspScreenServer();

    // False (with strError set) when GStreamer or the port is not available.
    bool start(quint16 nPort, int nFrameRate, QString &strError);
    void stop();

private:
    GMainContext *mpContext = nullptr;
    GMainLoop *mpLoop = nullptr;
    GstRTSPServer *mpServer = nullptr;
    std::thread mcThread;
};

#endif
