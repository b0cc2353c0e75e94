#ifndef WBBOARDVIEW_H
#define WBBOARDVIEW_H

#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

class QGraphicsPolygonItem;
class WBDesktopAnnotationController;

// The scene of the desktop annotation overlay. It takes no presses or moves,
// so nothing on the overlay is ever selected or dragged.
class WBCoreGraphicsScene : public QGraphicsScene
{
public:
    explicit WBCoreGraphicsScene(QObject *pParent);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent) override;
};

// The transparent drawing surface that lies over the whole desktop while the
// whiteboard is in desktop annotation mode. Left-button drags become pen
// strokes, one two-point polygon item per pointer step; the eraser takes out
// every segment its band touches. After each release it tells its owner
// whether anything is left on the overlay to save.
class WBBoardView : public QGraphicsView
{
    Q_OBJECT
public:
    WBBoardView(WBDesktopAnnotationController *pOwner, QWidget *pParent);

    WBCoreGraphicsScene *mpScene = nullptr;
    WBDesktopAnnotationController *mpDesktopAnnotation = nullptr;
    QPointF mCurrentPoint;
    QPointF mLastPoint;
    bool mbPenMode = false;
    bool mbMoved = false;
    bool mbPressed = false;
    bool mbEraserMode = false;
    QPen mPen;
    // Per pen colour, the item of that colour's latest segment.
    QGraphicsPolygonItem *mpRedItem = nullptr;
    QGraphicsPolygonItem *mpBlueItem = nullptr;
    QGraphicsPolygonItem *mpGreenItem = nullptr;
    QGraphicsPolygonItem *mpYellowItem = nullptr;
    QColor *mpRed = nullptr;
    QColor *mpGreen = nullptr;
    QColor *mpBlue = nullptr;
    QColor *mpYellow = nullptr;

    ~WBBoardView() override;

    void init();
    void setPenForDrawing(const QPen &cPen);
    void setEraserSize(double dSize);
    void setGraphicsPathItem(QGraphicsScene *pScene);
    void drawLineTo(const QPointF &cFrom, const QPointF &cTo, const QPen &cPen);
    void eraserLineTo(const QPointF &cFrom, const QPointF &cTo);
    static QPolygonF lineToPolygon(const QLineF &cLine, const double &dWidth);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void drawBackground(QPainter *pPainter, const QRectF &cRect) override;

private:
    // The working item of the pen's colour, or null when the pen draws
    // nothing (a colour other than the four).
    QGraphicsPolygonItem **workingItemFor(const QPen &cPen);
    void setEraserCursor(const QString &strPicture);
};

#endif
