#ifndef STROKESEGMENT_H
#define STROKESEGMENT_H

#include <QGraphicsPolygonItem>
#include <QHash>
#include <QList>
#include <QMap>

class QGraphicsScene;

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

// The pen segments a view drew, by page, newest first: the views add one at
// every pointer event and the eraser takes them out one by one, so a page
// of tens of thousands of segments is never walked for one of them.
class StrokeRecord
{
public:
    void insert(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment);
    // The page's segments, the newest first.
    QList<QGraphicsPolygonItem *> values(QGraphicsScene *pPage) const;
    int count(QGraphicsScene *pPage) const;
    int size() const { return mnSize; }
    bool isEmpty() const { return mnSize == 0; }
    bool contains(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment) const;
    // When the segment was entered, against the page's others (a larger
    // value is newer); -1 for a segment not on record.
    qint64 age(QGraphicsScene *pPage, const QGraphicsPolygonItem *pSegment) const;
    // Takes out every segment of the page, or one; the number taken out.
    int remove(QGraphicsScene *pPage);
    int remove(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment);

private:
    struct Page
    {
        QMap<quint64, QGraphicsPolygonItem *> mapByAge;
        QHash<QGraphicsPolygonItem *, quint64> hashAge;
    };
    QHash<QGraphicsScene *, Page> mhashPages;
    quint64 mnNext = 0;
    int mnSize = 0;
};

#endif
