/*
 * Keeps media in play order through guarded pointers, so an entry whose media was deleted
 * elsewhere reads as null from at() instead of dangling.
 */
#include "VlcMediaList.h"

#include "VlcInstance.h"
#include "VlcMedia.h"

VlcMediaList::VlcMediaList(VlcInstance *pInstance)
    : QObject(pInstance)
{
}

VlcMediaList::~VlcMediaList() = default;

void VlcMediaList::addMedia(VlcMedia *pMedia)
{
    if (!pMedia)
        return;
    mlstMedia.append(pMedia);
    emit changed();
}

VlcMedia *VlcMediaList::at(int nIndex) const
{
    if (nIndex < 0 || nIndex >= mlstMedia.size())
        return nullptr;
    return mlstMedia.at(nIndex).data();
}

void VlcMediaList::removeMedia(int nIndex)
{
    if (nIndex < 0 || nIndex >= mlstMedia.size())
        return;
    QPointer<VlcMedia> pMedia = mlstMedia.takeAt(nIndex);
    // The same media may be listed twice: with A, B, A, removing index 0 still finds A at index 1,
    // so it is neither released nor deleted yet.
    if (pMedia && indexOf(pMedia) < 0) {
        pMedia->release();
        pMedia->deleteLater();
    }
    emit changed();
}

int VlcMediaList::indexOf(const VlcMedia *pMedia) const
{
    for (int n = 0; n < mlstMedia.size(); ++n) {
        if (mlstMedia.at(n).data() == pMedia)
            return n;
    }
    return -1;
}
