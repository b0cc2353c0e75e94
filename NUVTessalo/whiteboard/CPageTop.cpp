#include "CPageTop.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

double CPageTop::topValue(QGraphicsScene *pPage, bool *pbEmpty)
{
    auto it = mhashTops.find(pPage);
    if (it == mhashTops.end()) {
        Entry oEntry;
        // Handles of a selection frame are its children and stack inside it;
        // the topmost item is the first one of the page's own level.
        const QList<QGraphicsItem *> lstItems = pPage->items(Qt::DescendingOrder);
        for (QGraphicsItem *pItem : lstItems) {
            if (pItem->parentItem())
                continue;
            oEntry.mpItem = pItem;
            oEntry.mdZ = pItem->zValue();
            break;
        }
        it = mhashTops.insert(pPage, oEntry);
    }
    if (pbEmpty)
        *pbEmpty = it->mpItem == nullptr;
    return it->mdZ;
}

void CPageTop::noteRaised(QGraphicsItem *pItem)
{
    QGraphicsScene *pPage = pItem ? pItem->scene() : nullptr;
    if (!pPage || pItem->parentItem())
        return;
    auto it = mhashTops.find(pPage);
    // A page not scanned yet is scanned, with this item, when first asked.
    if (it == mhashTops.end())
        return;
    if (!it->mpItem || pItem->zValue() >= it->mdZ) {
        it->mpItem = pItem;
        it->mdZ = pItem->zValue();
    } else if (it->mpItem == pItem) {
        // The top item was lowered: another one may be on top now.
        mhashTops.erase(it);
    }
}

void CPageTop::noteLeaving(QGraphicsScene *pPage, QGraphicsItem *pItem)
{
    auto it = mhashTops.find(pPage);
    if (it != mhashTops.end() && it->mpItem == pItem)
        mhashTops.erase(it);
}

void CPageTop::forget(QGraphicsScene *pPage) { mhashTops.remove(pPage); }
