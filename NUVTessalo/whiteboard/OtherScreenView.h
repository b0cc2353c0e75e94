#ifndef OTHERSCREENVIEW_H
#define OTHERSCREENVIEW_H

#include "BoardView.h"

class QCloseEvent;
class WhiteBoardView;

// The board on the second screen of a unit with two monitors: a top-level
// window of its own whose pages take the second screen's rectangle, so it
// works in desktop coordinates. Its edits are repeated on the primary page
// paired with the page it shows. Closing it closes the whole whiteboard.
class OtherScreenView : public BoardView
{
    Q_OBJECT
public:
    OtherScreenView(WhiteBoardController *pController, QWidget *pParent);
    ~OtherScreenView() override;

    void drawLineTo(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, int nZ) override;
    // Adds a segment to pScene, a primary page that the primary view does not
    // show, with that view's last-segment pointers and record.
    void drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, QGraphicsScene *pScene,
                               int nZ) override;
    BoardView *otherBoard() const override;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;
    void carryEraserPoints(QPointF &cFrom, QPointF &cTo) const override;
    void carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const override;

private:
    WhiteBoardView *primaryView() const;
    // The primary page whose partner is the page shown here (null when there
    // is none), and whether the primary view shows it.
    QGraphicsScene *partnerPage() const;
    bool partnerShown() const;
    void mirrorStroke(const QPoint &cFrom, const QPoint &cTo);
    void mirrorErase(const QPointF &cFrom, const QPointF &cTo);
    void endGesture();
    static void trace(const char *pszText);
};

#endif
