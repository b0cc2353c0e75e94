#include "VlcMedia.h"

#include "VlcInstance.h"
#include "VlcRelay.h"

#include <vlc/vlc.h>

VlcMedia::VlcMedia(const QString &strLocation, bool bLocalFile, VlcInstance *pInstance)
    : QObject(pInstance), mstrLocation(strLocation), mpInstance(pInstance)
{
    if (!pInstance || !pInstance->core())
        return;
    if (!bLocalFile && strLocation.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive)) {
        mpRelay = new VlcRelay(strLocation, pInstance->rtspTimeout(), this);
        return;
    }
    const QByteArray baLocation = strLocation.toUtf8();
    setCore(bLocalFile ? libvlc_media_new_path(pInstance->core(), baLocation.constData())
                       : libvlc_media_new_location(pInstance->core(), baLocation.constData()));
}

VlcMedia::~VlcMedia()
{
    release();
    setCore(nullptr);
}

void VlcMedia::setCore(libvlc_media_t *pCore)
{
    if (mpCore)
        libvlc_media_release(mpCore);
    mpCore = pCore;
}

libvlc_media_t *VlcMedia::prepare()
{
    if (!mpRelay)
        return mpCore;
    // start() closes the pipe the old handle names, so that handle goes first; if the start then
    // fails, core() stays null.
    setCore(nullptr);
    const QString strAddress = mpRelay->start();
    if (strAddress.isEmpty() || !mpInstance || !mpInstance->core())
        return nullptr;
    setCore(libvlc_media_new_location(mpInstance->core(), strAddress.toUtf8().constData()));
    return mpCore;
}

void VlcMedia::release()
{
    if (mpRelay)
        mpRelay->stop();
}
