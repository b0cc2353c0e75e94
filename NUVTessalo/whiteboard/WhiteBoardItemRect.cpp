#include "WhiteBoardItemRect.h"

#include <QGraphicsSceneMouseEvent>
#include <QPen>

#include "OtherScreenView.h"
#include "WhiteBoardController.h"
#include "WhiteBoardView.h"

WhiteBoardItemRect::WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage,
                                       WhiteBoardView *pView)
    : mpImage(pImage), mpView(pView)
{
    setUp(dX, dY, nWidth, nHeight, pView->mpController, 15);
}

WhiteBoardItemRect::WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage,
                                       OtherScreenView *pView)
    : mpImage(pImage), mpOtherView(pView)
{
    setUp(dX, dY, nWidth, nHeight, pView->mpController, 15);
}

WhiteBoardItemRect::WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText,
                                       WhiteBoardView *pView)
    : mpText(pText), mpView(pView)
{
    setUp(dX, dY, nWidth, nHeight, pView->mpController, 5);
}

WhiteBoardItemRect::WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText,
                                       OtherScreenView *pView)
    : mpText(pText), mpOtherView(pView)
{
    setUp(dX, dY, nWidth, nHeight, pView->mpController, 5);
}

WhiteBoardItemRect::~WhiteBoardItemRect() = default;

void WhiteBoardItemRect::setUp(double dX, double dY, int nWidth, int nHeight, WhiteBoardController *pController,
                               int nPenWidth)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setAcceptDrops(true);
    if (pController) {
        mcPrimaryScreen = pController->mrectPrimary;
        mcSecondScreen = pController->mSecondaryRect;
    }
    setPen(QPen(QColor(255, 204, 204), nPenWidth));
    setBrush(Qt::NoBrush);
    mdX = dX;
    mdY = dY;
    mnWidth = nWidth;
    mnHeight = nHeight;
    setRect(int(dX), int(dY), nWidth, nHeight);
    setVisible(true);
}

void WhiteBoardItemRect::mousePressEvent(QGraphicsSceneMouseEvent *) { mbMoving = true; }

void WhiteBoardItemRect::mouseMoveEvent(QGraphicsSceneMouseEvent *) {}

void WhiteBoardItemRect::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    mnHandleIndex = -1;
    mbMoving = false;
    mbClosed = false;
    mbCornerResize = mbTopResize = mbBottomResize = mbLeftResize = mbRightResize = false;
}
