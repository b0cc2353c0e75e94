#include "WBBoardView.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsPolygonItem>
#include <QIcon>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmap>

#include "BoardView.h"
#include "CScreens.h"
#include "ToolBar.h"
#include "WBDesktopAnnotationController.h"

namespace {
// The canvas's distance between two segments, which it keeps to its views.
struct CanvasGeometry : BoardView
{
    using BoardView::segmentDistance;
};
} // namespace

WBCoreGraphicsScene::WBCoreGraphicsScene(QObject *pParent) : QGraphicsScene(pParent) {}

void WBCoreGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *) {}
void WBCoreGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *) {}

WBBoardView::WBBoardView(WBDesktopAnnotationController *pOwner, QWidget *pParent)
    : QGraphicsView(pParent), mpDesktopAnnotation(pOwner)
{
    init();
    mpRed = new QColor(255, 0, 0, 255);
    mpGreen = new QColor(0, 255, 0, 255);
    mpBlue = new QColor(0, 0, 255, 255);
    mpYellow = new QColor(255, 255, 0, 255);
}

WBBoardView::~WBBoardView()
{
    delete mpRed;
    delete mpGreen;
    delete mpBlue;
    delete mpYellow;
}

void WBBoardView::init()
{
    setWindowTitle(QStringLiteral("WhiteBoard"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    setWindowFlags(Qt::FramelessWindowHint);
    setFrameStyle(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    setOptimizationFlag(QGraphicsView::IndirectPainting);
    setCacheMode(QGraphicsView::CacheBackground);
    unsetCursor();
    mpScene = new WBCoreGraphicsScene(nullptr);
    const QRect cDesktop = Screens::desktop();
    setSceneRect(1, 1, cDesktop.width(), cDesktop.height());
    // The scene keeps the view's rectangle: one that follows its items would
    // rebuild its index at every eraser step over a full overlay.
    mpScene->setSceneRect(sceneRect());
    setScene(mpScene);
    mbPenMode = mbMoved = mbPressed = mbEraserMode = false;
}

void WBBoardView::setPenForDrawing(const QPen &cPen)
{
    mPen = cPen;
    mbPenMode = true;
    mbEraserMode = false;
}

void WBBoardView::setEraserSize(double)
{
    mbEraserMode = true;
    mbPenMode = false;
}

void WBBoardView::setGraphicsPathItem(QGraphicsScene *pScene)
{
    QGraphicsPolygonItem **appItems[] = {&mpRedItem, &mpBlueItem, &mpGreenItem, &mpYellowItem};
    for (QGraphicsPolygonItem **ppItem : appItems) {
        *ppItem = pScene->addPolygon(QPolygonF());
        (*ppItem)->setPen(Qt::NoPen);
    }
}

QPolygonF WBBoardView::lineToPolygon(const QLineF &cLine, const double &dWidth)
{
    return BoardView::lineToPolygon(cLine, dWidth);
}

QGraphicsPolygonItem **WBBoardView::workingItemFor(const QPen &cPen)
{
    const QString strName = cPen.color().name();
    if (strName == mpRed->name())
        return &mpRedItem;
    if (strName == mpBlue->name())
        return &mpBlueItem;
    if (strName == mpGreen->name())
        return &mpGreenItem;
    if (strName == mpYellow->name())
        return &mpYellowItem;
    return nullptr;
}

// Each segment keeps the pen it was drawn with: a width chosen later applies
// to the segments drawn after it, never to the colour's earlier stroke.
void WBBoardView::drawLineTo(const QPointF &cFrom, const QPointF &cTo, const QPen &cPen)
{
    QGraphicsPolygonItem **ppItem = workingItemFor(cPen);
    if (!ppItem)
        return;
    QGraphicsPolygonItem *pSegment = mpScene->addPolygon(QPolygonF() << cFrom << cTo);
    pSegment->setPen(cPen);
    *ppItem = pSegment;
}

void WBBoardView::eraserLineTo(const QPointF &cFrom, const QPointF &cTo)
{
    const double dWidth = mpDesktopAnnotation ? mpDesktopAnnotation->mdEraserSize : 45.0;
    QPainterPath cEraser;
    cEraser.addPolygon(lineToPolygon(QLineF(cFrom, cTo), dWidth));
    cEraser.closeSubpath();
    const QList<QGraphicsItem *> lstCandidates =
        mpScene->items(cEraser.boundingRect(), Qt::IntersectsItemBoundingRect);
    struct Marked
    {
        QGraphicsPolygonItem *pItem;
        QList<QPolygonF> lstPieces;
    };
    QList<Marked> lstMarked;
    for (QGraphicsItem *pItem : lstCandidates) {
        if (pItem->type() != QGraphicsPolygonItem::Type)
            continue;
        auto *pPolygon = static_cast<QGraphicsPolygonItem *>(pItem);
        if (pPolygon->polygon().isEmpty())
            continue;
        const QPolygonF cPoints = pPolygon->sceneTransform().map(pPolygon->polygon());
        if (cPoints.size() <= 2) {
            // A segment has no area, and a level or upright one an empty
            // bounding rectangle, which the path tests never meet: it is
            // touched when it comes within half the band's width of the
            // eraser's movement, which is what the band covers.
            if (CanvasGeometry::segmentDistance(cPoints.first(), cPoints.last(), cFrom, cTo) <= dWidth / 2.0)
                lstMarked.append(Marked{pPolygon, QList<QPolygonF>()});
            continue;
        }
        QPainterPath cPath;
        cPath.addPolygon(cPoints);
        if (cEraser.contains(cPath)) {
            lstMarked.append(Marked{pPolygon, QList<QPolygonF>()});
        } else if (cEraser.intersects(cPath)) {
            // A stroke segment has no area and leaves no pieces; a polygon
            // with an area keeps what lies outside the band.
            QList<QPolygonF> lstPieces;
            const QTransform cBack = pPolygon->sceneTransform().inverted();
            for (const QPolygonF &cPiece : cPath.subtracted(cEraser).simplified().toFillPolygons())
                if (cPiece.size() > 2)
                    lstPieces.append(cBack.map(cPiece));
            lstMarked.append(Marked{pPolygon, lstPieces});
        }
    }
    for (const Marked &oMarked : qAsConst(lstMarked)) {
        for (const QPolygonF &cPiece : oMarked.lstPieces) {
            auto *pNew = new QGraphicsPolygonItem(cPiece, oMarked.pItem->parentItem());
            if (!pNew->scene())
                mpScene->addItem(pNew);
        }
        QGraphicsPolygonItem **appItems[] = {&mpRedItem, &mpBlueItem, &mpGreenItem, &mpYellowItem};
        for (QGraphicsPolygonItem **ppItem : appItems)
            if (*ppItem == oMarked.pItem)
                *ppItem = nullptr;
        mpScene->removeItem(oMarked.pItem);
        delete oMarked.pItem;
    }
}

void WBBoardView::setEraserCursor(const QString &strPicture)
{
    const QPixmap cPicture(strPicture);
    setCursor(QCursor(cPicture, cPicture.width() / 2, cPicture.height() / 2));
}

void WBBoardView::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    if (mpDesktopAnnotation) {
        if (mpDesktopAnnotation->mpPenOptions && mpDesktopAnnotation->mpPenOptions->isVisible())
            mpDesktopAnnotation->mpPenOptions->close();
        if (mpDesktopAnnotation->mpEraserOptions && mpDesktopAnnotation->mpEraserOptions->isVisible())
            mpDesktopAnnotation->mpEraserOptions->close();
    }
    if (pEvent->button() != Qt::LeftButton)
        return;
    mbPressed = true;
    if (mpDesktopAnnotation && mpDesktopAnnotation->mpDockBar)
        mpDesktopAnnotation->mpDockBar->raise();
    const QPointF cAt = mapToScene(pEvent->pos());
    if (mbPenMode) {
        mPen.setCapStyle(Qt::RoundCap);
        mPen.setJoinStyle(Qt::RoundJoin);
        mLastPoint = mCurrentPoint = cAt;
        drawLineTo(mCurrentPoint, mCurrentPoint, mPen);
    } else if (mbEraserMode) {
        const double dSize = mpDesktopAnnotation ? mpDesktopAnnotation->mdEraserSize : 0.0;
        if (qFuzzyCompare(dSize, 45.0))
            setEraserCursor(QStringLiteral(":/l/transparentcircle.png"));
        else if (qFuzzyCompare(dSize, 30.0))
            setEraserCursor(QStringLiteral(":/l/mediumtransparentcircle.png"));
        else if (qFuzzyCompare(dSize, 15.0))
            setEraserCursor(QStringLiteral(":/l/smalltransparentcircle.png"));
        mLastPoint = mCurrentPoint = cAt;
        eraserLineTo(mCurrentPoint, mCurrentPoint);
    }
}

void WBBoardView::mouseMoveEvent(QMouseEvent *pEvent)
{
    mbMoved = true;
    if (!mbPressed)
        return;
    if (mbPenMode) {
        mLastPoint = mCurrentPoint;
        mCurrentPoint = mapToScene(pEvent->pos());
        drawLineTo(mLastPoint, mCurrentPoint, mPen);
    } else if (mbEraserMode) {
        mLastPoint = mCurrentPoint;
        mCurrentPoint = mapToScene(pEvent->pos());
        eraserLineTo(mLastPoint, mCurrentPoint);
    }
}

void WBBoardView::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    if (mbMoved) {
        if (mbPenMode && mpDesktopAnnotation)
            mpDesktopAnnotation->mbOverlayClear = false;
        else if (mbEraserMode)
            setEraserCursor(QStringLiteral(":/l/eraser.png"));
    }
    const QList<QGraphicsItem *> lstItems = items(viewport()->rect(), Qt::ContainsItemShape);
    if (mpDesktopAnnotation) {
        if (lstItems.isEmpty()) {
            mpDesktopAnnotation->mbOverlayClear = true;
        } else if (lstItems.size() == 1) {
            QGraphicsItem *pItem = lstItems.first();
            if (pItem->type() == QGraphicsPolygonItem::Type && qFuzzyIsNull(pItem->zValue())) {
                // A lone dot is a click, not a drawing: it goes again.
                mpDesktopAnnotation->mbOverlayClear = true;
                const QPolygonF cPoints = static_cast<QGraphicsPolygonItem *>(pItem)->polygon();
                if (!cPoints.isEmpty()) {
                    const QPointF cAt(cPoints.first().toPoint());
                    eraserLineTo(cAt, cAt);
                }
            }
        } else {
            mpDesktopAnnotation->mbOverlayClear = false;
        }
        if (mpDesktopAnnotation->mpDockBar)
            mpDesktopAnnotation->mpDockBar->raise();
    }
    mbMoved = false;
    mbPressed = false;
    if (lstItems.size() > 1 && mpDesktopAnnotation)
        mpDesktopAnnotation->mbDrawingShown = true;
}

void WBBoardView::drawBackground(QPainter *pPainter, const QRectF &cRect)
{
    if (testAttribute(Qt::WA_TranslucentBackground))
        QGraphicsView::drawBackground(pPainter, cRect);
}
