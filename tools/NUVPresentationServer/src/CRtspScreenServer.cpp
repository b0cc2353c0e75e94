#include "CRtspScreenServer.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <cstring>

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

G_DEFINE_TYPE(TessaloMounts, tessalo_mounts, GST_TYPE_RTSP_MOUNT_POINTS)

static const char kScreenPath[] = "/screen.sdp";

static gchar *tessalo_mounts_make_path(GstRTSPMountPoints *pMounts, const GstRTSPUrl *pUrl)
{
    gchar *pPath = GST_RTSP_MOUNT_POINTS_CLASS(tessalo_mounts_parent_class)->make_path(pMounts, pUrl);
    if (!pPath)
        return nullptr;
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
    stop();
}

bool CRtspScreenServer::start(quint16 nPort, int nFrameRate, QString &strError)
{
    GError *pError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &pError)) {
        strError = QStringLiteral("GStreamer does not start: %1").arg(QString::fromUtf8(pError ? pError->message : "?"));
        g_clear_error(&pError);
        return false;
    }
    for (const char *pElement : {"ximagesrc", "videoconvert", "x264enc", "rtph264pay"}) {
        GstElementFactory *pFactory = gst_element_factory_find(pElement);
        if (!pFactory) {
            strError = QStringLiteral("the GStreamer element %1 is not installed").arg(QLatin1String(pElement));
            return false;
        }
        gst_object_unref(pFactory);
    }

    mpContext = g_main_context_new();
    mpLoop = g_main_loop_new(mpContext, FALSE);
    mpServer = gst_rtsp_server_new();
    gst_rtsp_server_set_service(mpServer, QByteArray::number(nPort).constData());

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
    gst_rtsp_media_factory_set_launch(pFactory, baLaunch.constData());
    gst_rtsp_media_factory_set_shared(pFactory, TRUE);
    gst_rtsp_mount_points_add_factory(pMounts, kScreenPath, pFactory);
    g_object_unref(pMounts);

    if (gst_rtsp_server_attach(mpServer, mpContext) == 0) {
        strError = QStringLiteral("port %1 is not free").arg(nPort);
        g_object_unref(mpServer);
        mpServer = nullptr;
        g_main_loop_unref(mpLoop);
        mpLoop = nullptr;
        g_main_context_unref(mpContext);
        mpContext = nullptr;
        return false;
    }
    GMainLoop *pLoop = mpLoop;
    mcThread = std::thread([pLoop]() { g_main_loop_run(pLoop); });
    return true;
}

void CRtspScreenServer::stop()
{
    if (!mpLoop)
        return;
    g_main_loop_quit(mpLoop);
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
