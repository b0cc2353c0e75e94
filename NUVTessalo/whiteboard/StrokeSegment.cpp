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
    const double dHalf = pen().widthF() / 2.0 + 1.0;
    return polygon().boundingRect().adjusted(-dHalf, -dHalf, dHalf, dHalf);
}
