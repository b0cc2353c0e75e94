/*
 * Runs a GStreamer RTSP server on a GLib loop in its own thread and feeds it connections accepted
 * elsewhere. start() checks the elements, builds the server with its single mount and starts the
 * thread; serve() passes a descriptor to that loop, where handOver() gives it to the server;
 * stop() ends the thread before releasing what it used. The custom mount points rewrite each
 * requested ".sdp" path to the one that is mounted.
 */
#include "CRtspScreenServer.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

// Mount points that map every "<name>.sdp" path (and the stream paths below
// it, "<name>.sdp/stream=0") to the one mounted screen.
typedef struct
{
    GstRTSPMountPoints parent;
} TessaloMounts;
typedef struct
{
    GstRTSPMountPointsClass parent_class;
} TessaloMountsClass;

// Generates tessalo_mounts_get_type() and tessalo_mounts_parent_class, and requires the class_init
// and init functions below under exactly these names.
G_DEFINE_TYPE(TessaloMounts, tessalo_mounts, GST_TYPE_RTSP_MOUNT_POINTS)

static const char kScreenPath[] = "/screen.sdp";

// Changes "/room.sdp/stream=0" into "/screen.sdp/stream=0", keeping what follows the name so that
// the stream is still found. The caller frees the returned string, so the parent's string is
// released when it is replaced.
static gchar *tessalo_mounts_make_path(GstRTSPMountPoints *pMounts, const GstRTSPUrl *pUrl)
{
    gchar *pPath = GST_RTSP_MOUNT_POINTS_CLASS(tessalo_mounts_parent_class)->make_path(pMounts, pUrl);
    if (!pPath)
        return nullptr;
    // The search goes on past a ".sdp" inside a longer word: "/a.sdpx/b.sdp" matches at the second
    // one. A path without a match is returned unchanged.
    for (const char *p = std::strstr(pPath, ".sdp"); p; p = std::strstr(p + 1, ".sdp")) {
        const char cAfter = p[4];
        if (cAfter == '\0' || cAfter == '/') {
            gchar *pMapped = g_strconcat(kScreenPath, p + 4, nullptr);
            g_free(pPath);
            return pMapped;
        }
    }
    return pPath;
}

static void tessalo_mounts_class_init(TessaloMountsClass *pClass)
{
    GST_RTSP_MOUNT_POINTS_CLASS(pClass)->make_path = tessalo_mounts_make_path;
}

static void tessalo_mounts_init(TessaloMounts *)
{
}

CRtspScreenServer::CRtspScreenServer() = default;

CRtspScreenServer::~CRtspScreenServer()
{
    // A std::thread that is still joinable when destroyed terminates the process, so it is joined
    // first.
    stop();
}

bool CRtspScreenServer::start(int nFrameRate, QString &strError)
{
    GError *pError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &pError)) {
        strError = QStringLiteral("GStreamer does not start: %1").arg(QString::fromUtf8(pError ? pError->message : "?"));
        g_clear_error(&pError);
        return false;
    }
    // Checked now because the factory builds the pipeline only when a viewer asks for it; a
    // missing element would otherwise show up only then.
    for (const char *pElement : {"ximagesrc", "videoconvert", "x264enc", "rtph264pay"}) {
        GstElementFactory *pFactory = gst_element_factory_find(pElement);
        if (!pFactory) {
            strError = QStringLiteral("the GStreamer element %1 is not installed").arg(QLatin1String(pElement));
            return false;
        }
        gst_object_unref(pFactory);
    }

    // A context of its own keeps the server's sources apart from GLib's default context.
    mpContext = g_main_context_new();
    mpLoop = g_main_loop_new(mpContext, FALSE);
    mpServer = gst_rtsp_server_new();
    // The viewers' connections are served on this loop (see serve()).
    GstRTSPThreadPool *pPool = gst_rtsp_server_get_thread_pool(mpServer);
    gst_rtsp_thread_pool_set_max_threads(pPool, 0);
    g_object_unref(pPool);

    GstRTSPMountPoints *pMounts = GST_RTSP_MOUNT_POINTS(g_object_new(tessalo_mounts_get_type(), nullptr));
    gst_rtsp_server_set_mount_points(mpServer, pMounts);
    GstRTSPMediaFactory *pFactory = gst_rtsp_media_factory_new();
    // ximagesrc reads $DISPLAY. One shared pipeline for every viewer.
    const QByteArray baLaunch =
        QByteArrayLiteral("( ximagesrc use-damage=false show-pointer=true ! video/x-raw,framerate=") +
        QByteArray::number(nFrameRate) +
        QByteArrayLiteral("/1 ! videoconvert ! video/x-raw,format=I420 ! "
                          "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=30 ! "
                          "rtph264pay name=pay0 pt=96 config-interval=1 )");
    // The name pay0 is how the factory finds the first stream. As viewers join a running pipeline,
    // key-int-max bounds the wait for a key frame to 30 frames, and config-interval repeats the
    // decoder parameters every second.
    gst_rtsp_media_factory_set_launch(pFactory, baLaunch.constData());
    gst_rtsp_media_factory_set_shared(pFactory, TRUE);
    // Only the viewer's own connection carries the picture: no UDP ports,
    // and nothing goes to an address a request names.
    gst_rtsp_media_factory_set_protocols(pFactory, GST_RTSP_LOWER_TRANS_TCP);
    // The mount points take over pFactory, so it is not released here; the server holds its own
    // reference to pMounts, so ours is dropped.
    gst_rtsp_mount_points_add_factory(pMounts, kScreenPath, pFactory);
    g_object_unref(pMounts);

    GMainLoop *pLoop = mpLoop;
    mcThread = std::thread([pLoop]() { g_main_loop_run(pLoop); });
    return true;
}

namespace {

// Carries one connection to the loop. The reference on pServer keeps the server alive until
// handOver() has run and releases it.
struct SHandOver
{
    GstRTSPServer *pServer;
    int nFd;
    QByteArray baIp;
    quint16 nPort;
};

// On the server's loop: the connection's client is attached to the loop
// that runs this (the thread pool has no threads of its own).
gboolean handOver(gpointer pData)
{
    SHandOver *pHandOver = static_cast<SHandOver *>(pData);
    GError *pError = nullptr;
    // On success the GSocket owns the descriptor and is passed on to the server; on failure the
    // descriptor is still ours and has to be closed here.
    GSocket *pSocket = g_socket_new_from_fd(pHandOver->nFd, &pError);
    if (!pSocket) {
        std::fprintf(stderr, "NUVPresentationServer: rtsp connection of %s not served: %s\n",
                     pHandOver->baIp.constData(), pError ? pError->message : "?");
        g_clear_error(&pError);
        ::close(pHandOver->nFd);
    } else if (!gst_rtsp_server_transfer_connection(pHandOver->pServer, pSocket, pHandOver->baIp.constData(),
                                                    pHandOver->nPort, nullptr)) {
        std::fprintf(stderr, "NUVPresentationServer: rtsp connection of %s not served\n", pHandOver->baIp.constData());
    }
    std::fflush(stderr);
    g_object_unref(pHandOver->pServer);
    delete pHandOver;
    // Run once for each connection.
    return G_SOURCE_REMOVE;
}

} // namespace

// True means only that the connection was handed to the loop; a failure in handOver() is reported
// on stderr and not to the caller.
bool CRtspScreenServer::serve(int nFd, const QString &strIp, quint16 nPort)
{
    if (!mpServer) {
        ::close(nFd);
        return false;
    }
    SHandOver *pHandOver = new SHandOver{GST_RTSP_SERVER(g_object_ref(mpServer)), nFd, strIp.toLatin1(), nPort};
    g_main_context_invoke(mpContext, handOver, pHandOver);
    return true;
}

void CRtspScreenServer::stop()
{
    // Nothing to do when start() failed before creating the loop, or on a second call.
    if (!mpLoop)
        return;
    g_main_loop_quit(mpLoop);
    // The thread uses the loop and the server until it returns, so they are released only after
    // the join.
    if (mcThread.joinable())
        mcThread.join();
    if (mpServer)
        g_object_unref(mpServer);
    mpServer = nullptr;
    g_main_loop_unref(mpLoop);
    mpLoop = nullptr;
    g_main_context_unref(mpContext);
    mpContext = nullptr;
}
