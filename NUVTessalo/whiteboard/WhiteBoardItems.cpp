#include "WhiteBoardItems.h"

#include <QPainter>

WhiteBoardItems::WhiteBoardItems(QWidget *)
{
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges
             | QGraphicsItem::ItemStacksBehindParent);
    setAcceptDrops(true);
}

// The picture's own rectangle: the selection outline, for which a
// selectable pixmap item reserves half a pixel about it, is never drawn, and
// every drag would record a picture one pixel larger.
QRectF WhiteBoardItems::boundingRect() const
{
    const QPixmap cPicture = pixmap();
    if (cPicture.isNull())
        return QRectF();
    return QRectF(offset(), QSizeF(cPicture.size()) / cPicture.devicePixelRatio());
}

WhiteBoardItems::~WhiteBoardItems() = default;

void WhiteBoardItems::paint(QPainter *pPainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    pPainter->setRenderHint(QPainter::SmoothPixmapTransform);
    pPainter->drawPixmap(offset(), pixmap());
}

void WhiteBoardItems::mousePressEvent(QGraphicsSceneMouseEvent *) {}
void WhiteBoardItems::mouseMoveEvent(QGraphicsSceneMouseEvent *) {}
void WhiteBoardItems::mouseReleaseEvent(QGraphicsSceneMouseEvent *) {}
