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
    // Adds a segment to pScene, a second-screen page that the second view
    // does not show, with that view's last-segment pointers and record.
    void drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, QGraphicsScene *pScene,
                               int nZ) override;
    BoardView *otherBoard() const override;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void carryEraserPoints(QPointF &cFrom, QPointF &cTo) const override;
    void carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const override;

private:
    OtherScreenView *secondView() const;
    bool twoScreens() const;
    // The page of the second screen paired with the page shown here (null
    // when there is none), and whether the second view shows it.
    QGraphicsScene *partnerPage() const;
    bool partnerShown() const;
    QPoint pressPoint(const QMouseEvent *pEvent) const;
    void mirrorStroke(const QPoint &cFrom, const QPoint &cTo);
    void mirrorErase(const QPointF &cFrom, const QPointF &cTo);
    void endGesture();
};

#endif
