#ifndef WHITEBOARDITEMS_H
#define WHITEBOARDITEMS_H

#include <QGraphicsPixmapItem>

class QWidget;

// A picture on a board page: drawn smoothly, never with Qt's selection
// outline, and taking no part in mouse handling (the board views move it).
class WhiteBoardItems : public QGraphicsPixmapItem
{
public:
    explicit WhiteBoardItems(QWidget *pParent = nullptr);
    ~WhiteBoardItems() override;

    QRectF boundingRect() const override;
    void paint(QPainter *pPainter, const QStyleOptionGraphicsItem *pOption, QWidget *pWidget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent) override;
};

#endif
