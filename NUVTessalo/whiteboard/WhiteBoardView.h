#ifndef WHITEBOARDVIEW_H
#define WHITEBOARDVIEW_H

#include "BoardView.h"

class OtherScreenView;

// The drawing surface on the primary screen, central widget of the
// whiteboard window. Each edit is repeated on the page paired with the shown
// one on the second screen: through the second view when it shows that page,
// else into the page directly.
class WhiteBoardView : public BoardView
{
    Q_OBJECT
public:
    WhiteBoardView(WhiteBoardController *pController, QWidget *pParent);
    ~WhiteBoardView() override;

    void drawLineTo(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, int nZ) override;
    void drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, QGraphicsScene *pScene,
                               int nZ) override;
    BoardView *otherBoard() const override;
    QGraphicsScene *partnerPage() const override;
    bool partnerShown() const override;
    bool mirrors() const override;
    int partnerX(int nX) const override;
    QRect ownScreen() const override;
    bool isPrimary() const override { return true; }
    void SetTextOnView() override;
    // Public: each view hands presses and moves on to the other one.
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

protected:
    void carryEraserPoints(QPointF &cFrom, QPointF &cTo) const override;
    void carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const override;
    double ownWrapWidth(int nX) const override;
    double copyWrapWidth(int nX) const override;
    int pictureX(int nX, bool bUnseen) const override;
    WhiteBoardItemRect *newFrame(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage) override;
    WhiteBoardItemRect *newFrame(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText) override;

private:
    OtherScreenView *secondView() const;
    QPoint pressPoint(const QMouseEvent *pEvent) const;
    void releaseRubberBand(QMouseEvent *pEvent);
    void releaseClick(QMouseEvent *pEvent);
    void endGesture();
};

#endif
