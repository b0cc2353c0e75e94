#ifndef BOARDSCENE_H
#define BOARDSCENE_H

#include <QGraphicsScene>

class BoardView;
class QGraphicsSceneMouseEvent;

// A whiteboard page. It keeps Qt's own item interaction out of the board:
// presses, moves and releases go only to the view's selection frame, never
// to the items on the page, so nothing is selected or dragged by Qt. A press
// on empty page space ends the frame.
class BoardScene : public QGraphicsScene
{
public:
    BoardScene(BoardView *pBoard, QObject *pParent);
    ~BoardScene() override;

    QGraphicsItem *mpPressedItem = nullptr;

    // pItem leaves the page for good (erased).
    void forgetItem(QGraphicsItem *pItem);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent) override;
    // Trace points of the second screen's pages; the primary pages write none.
    virtual void tracePress() {}
    virtual void traceMove(QGraphicsItem *) {}
    virtual void traceRelease() {}

private:
    BoardView *mpBoard;
};

#endif
