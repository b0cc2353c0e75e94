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
    void drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, QGraphicsScene *pScene,
                               int nZ) override;
    BoardView *otherBoard() const override;
    QGraphicsScene *partnerPage() const override;
    bool partnerShown() const override;
    bool mirrors() const override;
    int partnerX(int nX) const override;
    QRect ownScreen() const override;
    bool isPrimary() const override { return false; }
    void SetTextOnView() override;
    // Public: each view hands presses and moves on to the other one.
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    void carryEraserPoints(QPointF &cFrom, QPointF &cTo) const override;
    void carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const override;
    double ownWrapWidth(int nX) const override;
    double copyWrapWidth(int nX) const override;
    int pictureX(int nX, bool bUnseen) const override;
    WhiteBoardItemRect *newFrame(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage) override;
    WhiteBoardItemRect *newFrame(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText) override;

private:
    WhiteBoardView *primaryView() const;
    void releaseRubberBand(QMouseEvent *pEvent);
    void releaseClick(QMouseEvent *pEvent);
    void endGesture();
    static void trace(const char *pszText, const QString &strCode = QStringLiteral("OSSV"));
    void traceStep(const char *pszText, const QString &strCode) const override;
};

#endif
