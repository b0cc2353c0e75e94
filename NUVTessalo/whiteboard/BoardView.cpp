#include "BoardView.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QSet>
#include <QSizeGrip>
#include <QtMath>

#include "BoardScene.h"
#include "StrokeSegment.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"

BoardView::BoardView(WhiteBoardController *pController, QWidget *pParent) : QGraphicsView(pParent)
{
    init();
    mpController = pController;
    mcPenColours[0] = QColor(255, 0, 0);
    mcPenColours[1] = QColor(0, 255, 0);
    mcPenColours[2] = QColor(0, 0, 255);
    mcPenColours[3] = QColor(255, 255, 0);
    mcPenColours[4] = QColor(0, 0, 0);
    mpSizeGrip = new QSizeGrip(this);
}

BoardView::~BoardView() = default;

void BoardView::init()
{
    setWindowFlags(Qt::FramelessWindowHint);
    setFrameStyle(0);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setAcceptDrops(true);
    setOptimizationFlag(QGraphicsView::IndirectPainting, true);
    setCacheMode(QGraphicsView::CacheBackground);
    unsetCursor();
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    mcFont.setFamily(QStringLiteral("Verdana"));
    mcFont.setPointSize(10);
    mpTextItem = nullptr;
    initialisePenForDrawing();
    mbPenMode = mbStrokeMoved = mbButtonDown = mbEraserMode = false;
    mbSelectorMode = mbTextArmed = mbTextEditing = mbImageMode = false;
}

// The page's background brush is white (the controller keeps it so); without
// the translucent attribute the view paints no background at all.
void BoardView::drawBackground(QPainter *pPainter, const QRectF &cRect)
{
    if (testAttribute(Qt::WA_TranslucentBackground))
        QGraphicsView::drawBackground(pPainter, cRect);
}

void BoardView::initialisePenForDrawing()
{
    for (int i = 0; i < knColours; ++i) {
        // The new placeholders replace the old ones in the pointers first, so
        // no pointer is left on a deleted placeholder.
        auto pFresh = std::make_unique<QGraphicsPolygonItem>();
        mpStrokeItems[i] = pFresh.get();
        mcPlaceholders[i] = std::move(pFresh);
    }
}

void BoardView::setPenForDrawing(const QPen &cPen)
{
    mcPen = cPen;
    mbPenMode = true;
    mbEraserMode = false;
    mbSelectorMode = false;
}

void BoardView::setEraserSize(double dSize)
{
    mdEraserSize = dSize;
    mbEraserMode = true;
    mbPenMode = false;
    mbSelectorMode = false;
}

// The capsule about a line: two straight sides at half the width, closed by
// half circles about both end points; a point gives a full circle.
QPolygonF BoardView::lineToPolygon(const QLineF &cLine, const double &dWidth)
{
    const double dAngle = cLine.angle();
    const double dTheta = (90.0 - dAngle) * M_PI / 180.0;
    const double dC = qCos(dTheta);
    const double dS = qSin(dTheta);
    const double dH = 0.5 * dWidth;
    const double dX1 = cLine.x1(), dY1 = cLine.y1(), dX2 = cLine.x2(), dY2 = cLine.y2();
    QPainterPath cPath;
    cPath.moveTo(dX1 - dH * dC, dY1 - dH * dS);
    cPath.lineTo(dX2 - dH * dC, dY2 - dH * dS);
    cPath.arcTo(QRectF(dX2 - dH, dY2 - dH, dWidth, dWidth), dAngle + 90.0, -180.0);
    cPath.lineTo(dX1 + dH * dC, dY1 + dH * dS);
    cPath.arcTo(QRectF(dX1 - dH, dY1 - dH, dWidth, dWidth), dAngle - 90.0, -180.0);
    cPath.closeSubpath();
    return cPath.toFillPolygon(QTransform());
}

int BoardView::colourIndex(const QPen &cPen) const
{
    const QColor cColour = cPen.color();
    if (cColour.alpha() != 255)
        return -1;
    const QString strName = cColour.name();
    for (int i = 0; i < knColours; ++i)
        if (mcPenColours[i].name() == strName)
            return i;
    return -1;
}

double BoardView::valueAbove(QGraphicsScene *pPage) const
{
    bool bEmpty = true;
    const double dTop = mpController->mcPageTop.topValue(pPage, &bEmpty);
    return bEmpty ? 1.0 : dTop + 1.0;
}

void BoardView::raise(QGraphicsItem *pItem, double dZ) const
{
    pItem->setZValue(dZ);
    mpController->mcPageTop.noteRaised(pItem);
}

QGraphicsPolygonItem *BoardView::addSegment(BoardView *pOwner, QGraphicsScene *pPage, int nColour,
                                            const QPoint &cFrom, const QPoint &cTo, const QPen &cPen)
{
    QPolygonF cLine;
    cLine << QPointF(cFrom) << QPointF(cTo);
    auto *pSegment = new StrokeSegment(cLine);
    pSegment->setPen(QPen());
    pSegment->setBrush(QBrush());
    pPage->addItem(pSegment);
    pSegment->setPen(cPen);
    mpController->mcPageTop.noteRaised(pSegment);
    pOwner->mpStrokeItems[nColour] = pSegment;
    return pSegment;
}

void BoardView::eraserLineTo(const QPointF &cFrom, const QPointF &cTo)
{
    if (!scene())
        return;
    QPointF cA(int(cFrom.x()), int(cFrom.y()));
    QPointF cB(int(cTo.x()), int(cTo.y()));
    carryEraserPoints(cA, cB);
    eraseOn(scene(), cA, cB);
}

void BoardView::eraserLineToUnseenScene(const QPointF &cFrom, const QPointF &cTo, QGraphicsScene *pScene)
{
    if (!pScene)
        return;
    QPointF cA(int(cFrom.x()), int(cFrom.y()));
    QPointF cB(int(cTo.x()), int(cTo.y()));
    carryUnseenEraserPoints(cA, cB);
    eraseOn(pScene, cA, cB);
}

namespace {
double pointToSegment(const QPointF &cP, const QPointF &cA, const QPointF &cB)
{
    const QPointF cAB = cB - cA;
    const double dLength2 = QPointF::dotProduct(cAB, cAB);
    double dT = dLength2 > 0 ? QPointF::dotProduct(cP - cA, cAB) / dLength2 : 0.0;
    dT = qBound(0.0, dT, 1.0);
    const QPointF cD = cP - (cA + dT * cAB);
    return qSqrt(QPointF::dotProduct(cD, cD));
}

double cross(const QPointF &cA, const QPointF &cB, const QPointF &cC)
{
    return (cB.x() - cA.x()) * (cC.y() - cA.y()) - (cB.y() - cA.y()) * (cC.x() - cA.x());
}
} // namespace

// Shortest distance between the segments a-b and c-d (0 where they cross).
double BoardView::segmentDistance(const QPointF &cA, const QPointF &cB, const QPointF &cC, const QPointF &cD)
{
    const double d1 = cross(cC, cD, cA), d2 = cross(cC, cD, cB), d3 = cross(cA, cB, cC), d4 = cross(cA, cB, cD);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0.0;
    return qMin(qMin(pointToSegment(cA, cC, cD), pointToSegment(cB, cC, cD)),
                qMin(pointToSegment(cC, cA, cB), pointToSegment(cD, cA, cB)));
}

// Whole segments whose centre line meets the sweep leave the page; their pen
// width does not count. They are deleted once nothing of this view's screen
// refers to them any more.
void BoardView::eraseOn(QGraphicsScene *pPage, QPointF cFrom, QPointF cTo)
{
    const QPolygonF cSweep = lineToPolygon(QLineF(cFrom, cTo), kdEraseWidth);
    const QList<QGraphicsItem *> lstCandidates = pPage->items(cSweep.boundingRect(), Qt::IntersectsItemShape);
    QSet<QGraphicsPolygonItem *> lstTouched;
    for (QGraphicsItem *pItem : lstCandidates) {
        if (pItem->type() != QGraphicsPolygonItem::Type)
            continue;
        auto *pSegment = static_cast<QGraphicsPolygonItem *>(pItem);
        const QPolygonF cPoints = pSegment->sceneTransform().map(pSegment->polygon());
        if (cPoints.isEmpty())
            continue;
        // The sweep is the capsule about the movement: the centre line meets
        // it exactly when it comes within half the erase width of the
        // movement; the outline of lineToPolygon, flattened, differs from
        // that by a fraction of a unit. The test in closed form keeps a sweep
        // over a full page cheap.
        bool bTouched = false;
        for (int i = 0; i + 1 < cPoints.size() && !bTouched; ++i)
            bTouched = segmentDistance(cPoints.at(i), cPoints.at(i + 1), cFrom, cTo) <= kdEraseWidth / 2.0;
        if (cPoints.size() == 1)
            bTouched = segmentDistance(cPoints.first(), cPoints.first(), cFrom, cTo) <= kdEraseWidth / 2.0;
        if (bTouched)
            lstTouched.insert(pSegment);
    }
    if (lstTouched.isEmpty())
        return;
    // One pass over the page's record for all segments of this movement: a
    // full page holds tens of thousands of entries.
    for (auto it = mmapPageToStrokes.find(pPage); it != mmapPageToStrokes.end() && it.key() == pPage;)
        it = lstTouched.contains(it.value()) ? mmapPageToStrokes.erase(it) : std::next(it);
    for (QGraphicsPolygonItem *pSegment : qAsConst(lstTouched))
        takeOffSegment(pPage, pSegment, false);
}

void BoardView::takeOffSegment(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment, bool bInRecord)
{
    mpController->mcPageTop.noteLeaving(pPage, pSegment);
    if (pSegment->scene() == pPage)
        pPage->removeItem(pSegment);
    if (bInRecord)
        mmapPageToStrokes.remove(pPage, pSegment);
    for (int i = 0; i < knColours; ++i)
        if (mpStrokeItems[i] == pSegment)
            mpStrokeItems[i] = mcPlaceholders[i].get();
    if (mpPressedItem == pSegment)
        mpPressedItem = nullptr;
    if (auto *pBoardPage = dynamic_cast<BoardScene *>(pPage))
        pBoardPage->forgetItem(pSegment);
    delete pSegment;
}

void BoardView::dropFrame()
{
    QList<WhiteBoardItemRect *> lstFrames = mlstFrames;
    if (mpFrame && !lstFrames.contains(mpFrame))
        lstFrames.append(mpFrame);
    mlstFrames.clear();
    mpFrame = nullptr;
    mbFrameActive = false;
    for (WhiteBoardItemRect *pFrame : lstFrames) {
        if (pFrame->scene())
            mpController->mcPageTop.noteLeaving(pFrame->scene(), pFrame);
        delete pFrame;
    }
}

// A text's frame is shown a moment after the click that made it.
void BoardView::ShowRectOnTimer()
{
    qDebug() << "In ShowRectOnTimer";
    if (mpFrame) {
        qDebug() << "rect is not null";
        if (scene() && mpFrame->scene() != scene()) {
            scene()->addItem(mpFrame);
            mpController->mcPageTop.noteRaised(mpFrame);
        }
    } else {
        qDebug() << "Rect is null";
    }
}

int BoardView::primaryWidth() const { return mpController->mrectPrimary.width(); }

int BoardView::secondLeft() const { return mpController->mSecondaryRect.x(); }

bool BoardView::cursorOnPrimary() const { return mpController->mrectPrimary.contains(QCursor::pos()); }

void BoardView::carryFromSecondShown(QPointF &cA, QPointF &cB) const
{
    const int nWidth = primaryWidth();
    if (secondLeft() < 0) {
        if (cA.x() < 0)
            cA.rx() += nWidth;
        if (cB.x() < 0)
            cB.rx() += nWidth;
    } else if (cA.x() > nWidth) {
        cA.rx() -= nWidth;
        if (cB.x() > 0)
            cB.rx() -= nWidth;
    }
}

void BoardView::carryToSecond(QPointF &cA, QPointF &cB) const
{
    if (!cursorOnPrimary())
        return;
    const int nLeft = secondLeft();
    if (cA.x() > 0)
        cA.rx() += nLeft;
    if (cB.x() > 0)
        cB.rx() += nLeft;
}

void BoardView::carryOntoPrimary(QPointF &cA, QPointF &cB) const
{
    const int nWidth = primaryWidth();
    if (secondLeft() < 0) {
        if (cA.x() < 0)
            cA.rx() += nWidth;
        if (cB.x() < 0)
            cB.rx() += nWidth;
    } else {
        if (cA.x() > 0)
            cA.rx() -= nWidth;
        if (cB.x() > 0)
            cB.rx() -= nWidth;
    }
}

void BoardView::carry(void (BoardView::*pRule)(QPointF &, QPointF &) const, const BoardView *pView, QPoint &cA,
                      QPoint &cB)
{
    QPointF cFA(cA), cFB(cB);
    (pView->*pRule)(cFA, cFB);
    cA = cFA.toPoint();
    cB = cFB.toPoint();
}

bool BoardView::holdsItemsInside(QGraphicsScene *pPage, const QRectF &cArea)
{
    return pPage && !pPage->items(QRectF(cArea.toRect()), Qt::ContainsItemShape).isEmpty();
}
