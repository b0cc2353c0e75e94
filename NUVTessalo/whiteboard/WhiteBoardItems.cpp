#include "WhiteBoardItems.h"

#include <QPainter>

WhiteBoardItems::WhiteBoardItems(QWidget *)
{
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges
             | QGraphicsItem::ItemStacksBehindParent);
    setAcceptDrops(true);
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
