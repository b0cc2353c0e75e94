#ifndef STROKESEGMENT_H
#define STROKESEGMENT_H

#include <QGraphicsPolygonItem>

// One segment of a pen stroke: a two-point polygon item (of the polygon
// item's type) that paints as a line, so that a segment whose two points are
// equal (a click without movement) shows as a dot of the pen's width; a
// plain polygon item paints such a polygon as nothing.
class StrokeSegment : public QGraphicsPolygonItem
{
public:
    explicit StrokeSegment(const QPolygonF &cPoints) : QGraphicsPolygonItem(cPoints) {}
    QRectF boundingRect() const override;
    void paint(QPainter *pPainter, const QStyleOptionGraphicsItem *pOption, QWidget *pWidget) override;
};

#endif
