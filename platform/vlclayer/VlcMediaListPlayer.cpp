/*
 * Walks a list by index and hands each chosen item to its own media player. play(), next(),
 * previous() and the queued onEnd() go through playItem(), which moves mnIndex only when the list
 * still has a media there. An index of -1 means no item is current.
 */
#include "VlcMediaListPlayer.h"

#include "VlcInstance.h"
#include "VlcMedia.h"
#include "VlcMediaList.h"
#include "VlcMediaPlayer.h"

#include <vlc/vlc.h>

VlcMediaListPlayer::VlcMediaListPlayer(VlcInstance *pInstance)
    : QObject(pInstance), mpPlayer(new VlcMediaPlayer(pInstance))
{
    // Queued: the owner's handlers of the Ended state (which may stop the
    // whole list) run before the list goes on.
    connect(mpPlayer, &VlcMediaPlayer::end, this, &VlcMediaListPlayer::onEnd, Qt::QueuedConnection);
}

VlcMediaListPlayer::~VlcMediaListPlayer()
{
    // The player's parent is the instance, so without this it would outlive the list player.
    delete mpPlayer;
}

void VlcMediaListPlayer::setMediaList(VlcMediaList *pList)
{
    mpList = pList;
}

void VlcMediaListPlayer::play()
{
    if (!mpList || mpList->count() == 0)
        return;
    playItem(0);
}

void VlcMediaListPlayer::stop()
{
    mpPlayer->stop();
    // From -1, next() starts at item 0, previous() does nothing and an onEnd() still queued
    // returns early.
    mnIndex = -1;
}

void VlcMediaListPlayer::next()
{
    if (!mpList || mnIndex + 1 >= mpList->count())
        return;
    playItem(mnIndex + 1);
}

void VlcMediaListPlayer::previous()
{
    // The list may have shrunk since: with mnIndex 5 and 3 items left, 4 is past the end and
    // nothing plays.
    if (!mpList || mnIndex - 1 < 0 || mnIndex - 1 >= mpList->count())
        return;
    playItem(mnIndex - 1);
}

void VlcMediaListPlayer::playItem(int nIndex)
{
    VlcMedia *pMedia = mpList ? mpList->at(nIndex) : nullptr;
    if (!pMedia)
        return;
    mnIndex = nIndex;
    mpPlayer->open(pMedia);
}

void VlcMediaListPlayer::onEnd()
{
    // Only go on when the item that ended is still the current one: a stop
    // or another item chosen meanwhile has the last word.
    if (mnIndex < 0 || mpPlayer->state() != Vlc::Ended || !mpList)
        return;
    if (mpList->at(mnIndex) != mpPlayer->currentMedia())
        return;
    if (mnIndex + 1 < mpList->count())
        playItem(mnIndex + 1);
}

QString VlcMediaListPlayer::getMediaUrl(libvlc_media_t *pMedia) const
{
    if (!pMedia)
        return QString();
    const QString strPending = mpPlayer->pendingLocation(pMedia);
    if (!strPending.isEmpty())
        return strPending;
    if (mpList) {
        for (int n = 0; n < mpList->count(); ++n) {
            VlcMedia *pItem = mpList->at(n);
            if (pItem && pItem->core() == pMedia)
                return pItem->currentLocation();
        }
    }
    VlcMedia *pCurrent = mpPlayer->currentMedia();
    if (pCurrent && pCurrent->core() == pMedia)
        return pCurrent->currentLocation();
    char *pMrl = libvlc_media_get_mrl(pMedia);
    const QString strMrl = pMrl ? QString::fromUtf8(pMrl) : QString();
    libvlc_free(pMrl);
    return strMrl;
}
