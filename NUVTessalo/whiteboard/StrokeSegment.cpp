/*
 * Paints single pen segments and records, page by page, the order in which they were entered. Each
 * page has two maps that mirror each other, age to segment and segment to age, so both the ordered
 * walk and the look-up of one segment stay quick; a change must reach both maps and the total.
 * Ages come from one counter shared by all pages and are not reused. The record does not own the
 * items: taking one out neither deletes it nor removes it from its scene.
 */
#include "StrokeSegment.h"

#include <QPainter>

void StrokeSegment::paint(QPainter *pPainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPolygonF cPoints = polygon();
    if (cPoints.isEmpty())
        return;
    if (cPoints.size() == 2 && cPoints.first() == cPoints.last()) {
        // The painter draws no zero-length line: the cap is drawn as the
        // disc it is.
        const double dRadius = pen().widthF() / 2.0;
        // An outline would widen the disc by half the pen's width; filled alone, a pen of width 10
        // gives a radius of 5.
        pPainter->setPen(Qt::NoPen);
        pPainter->setBrush(pen().brush());
        pPainter->drawEllipse(cPoints.first(), dRadius, dRadius);
        return;
    }
    pPainter->setPen(pen());
    pPainter->setBrush(Qt::NoBrush);
    if (cPoints.size() == 2)
        pPainter->drawLine(cPoints.first(), cPoints.last());
    else
        pPainter->drawPolygon(cPoints);
}

// A dot has an empty polygon rectangle; its painted area is the pen's.
QRectF StrokeSegment::boundingRect() const
{
    // A dot at (50, 50) with a pen of width 8 gets the square from 45 to 55: half the width plus a
    // margin of 1.
    const double dHalf = pen().widthF() / 2.0 + 1.0;
    return polygon().boundingRect().adjusted(-dHalf, -dHalf, dHalf, dHalf);
}

void StrokeRecord::insert(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment)
{
    Page &oPage = mhashPages[pPage];
    // Entered again, a segment counts as new.
    auto it = oPage.hashAge.find(pSegment);
    if (it != oPage.hashAge.end()) {
        // Without this the old age would stay behind and values() would list the segment twice.
        oPage.mapByAge.remove(it.value());
        --mnSize;
    }
    const quint64 nAge = mnNext++;
    oPage.mapByAge.insert(nAge, pSegment);
    oPage.hashAge.insert(pSegment, nAge);
    ++mnSize;
}

QList<QGraphicsPolygonItem *> StrokeRecord::values(QGraphicsScene *pPage) const
{
    QList<QGraphicsPolygonItem *> lstSegments;
    const auto itPage = mhashPages.constFind(pPage);
    if (itPage == mhashPages.constEnd())
        return lstSegments;
    lstSegments.reserve(itPage->mapByAge.size());
    // Walks back from the end, stepping before reading: ages 3, 5, 9 come out as 9, 5, 3.
    for (auto it = itPage->mapByAge.constEnd(); it != itPage->mapByAge.constBegin();)
        lstSegments.append(*--it);
    return lstSegments;
}

int StrokeRecord::count(QGraphicsScene *pPage) const
{
    // constFind() adds no entry for an unknown page, as operator[] would.
    const auto itPage = mhashPages.constFind(pPage);
    return itPage == mhashPages.constEnd() ? 0 : itPage->mapByAge.size();
}

bool StrokeRecord::contains(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment) const
{
    const auto itPage = mhashPages.constFind(pPage);
    return itPage != mhashPages.constEnd() && itPage->hashAge.contains(pSegment);
}

qint64 StrokeRecord::age(QGraphicsScene *pPage, const QGraphicsPolygonItem *pSegment) const
{
    const auto itPage = mhashPages.constFind(pPage);
    if (itPage == mhashPages.constEnd())
        return -1;
    const auto it = itPage->hashAge.constFind(const_cast<QGraphicsPolygonItem *>(pSegment));
    return it == itPage->hashAge.constEnd() ? -1 : qint64(it.value());
}

int StrokeRecord::remove(QGraphicsScene *pPage)
{
    const auto itPage = mhashPages.find(pPage);
    if (itPage == mhashPages.end())
        return 0;
    const int nTaken = itPage->mapByAge.size();
    mnSize -= nTaken;
    mhashPages.erase(itPage);
    return nTaken;
}

int StrokeRecord::remove(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment)
{
    const auto itPage = mhashPages.find(pPage);
    if (itPage == mhashPages.end())
        return 0;
    const auto it = itPage->hashAge.find(pSegment);
    if (it == itPage->hashAge.end())
        return 0;
    // The age is read from the iterator before the erase below makes it invalid.
    itPage->mapByAge.remove(it.value());
    itPage->hashAge.erase(it);
    --mnSize;
    // A page leaves with its last segment, so no scene pointer is kept for an empty page.
    if (itPage->hashAge.isEmpty())
        mhashPages.erase(itPage);
    return 1;
}
