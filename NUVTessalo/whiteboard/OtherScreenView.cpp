#include "OtherScreenView.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

#include "CNUVFunc.h"
#include "CWBMainWidget.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardView.h"

OtherScreenView::OtherScreenView(WhiteBoardController *pController, QWidget *pParent) : BoardView(pController, pParent)
{
}

OtherScreenView::~OtherScreenView() = default;

void OtherScreenView::trace(const char *pszText)
{
    CNUVFunc::WriteLog(QStringLiteral("OSSV"), QLatin1String(pszText));
}

WhiteBoardView *OtherScreenView::primaryView() const { return mpController->mpView; }

BoardView *OtherScreenView::otherBoard() const { return mpController->mpView; }

QGraphicsScene *OtherScreenView::partnerPage() const
{
    const auto &mapPairs = mpController->mmapSceneToOtherScene;
    for (auto it = mapPairs.cbegin(); it != mapPairs.cend(); ++it)
        if (it.value() == scene())
            return it.key();
    return nullptr;
}

bool OtherScreenView::partnerShown() const
{
    WhiteBoardView *pPrimary = primaryView();
    return pPrimary && pPrimary->scene() && scene()
        && mpController->mmapSceneToOtherScene.value(pPrimary->scene(), nullptr) == scene();
}

void OtherScreenView::drawLineTo(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, int nZ)
{
    QPoint cA = cFrom, cB = cTo;
    carry(&BoardView::carryToSecond, this, cA, cB);
    const int nColour = colourIndex(cPen);
    QGraphicsScene *pPage = scene();
    if (nColour < 0 || !pPage)
        return;
    // Here the new segment takes the value, counting itself among the page's
    // items.
    QGraphicsPolygonItem *pSegment = addSegment(this, pPage, nColour, cA, cB, cPen);
    raise(pSegment, nZ != 0 ? nZ : valueAbove(pPage));
    mmapPageToStrokes.insert(pPage, pSegment);
}

void OtherScreenView::drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen,
                                            QGraphicsScene *pScene, int nZ)
{
    WhiteBoardView *pPrimary = primaryView();
    if (!pScene || !pPrimary)
        return;
    QPoint cA = cFrom, cB = cTo;
    carry(&BoardView::carryOntoPrimary, this, cA, cB);
    const int nColour = colourIndex(cPen);
    if (nColour < 0)
        return;
    raise(pPrimary->mpStrokeItems[nColour], nZ != 0 ? nZ : valueAbove(pScene));
    QGraphicsPolygonItem *pSegment = addSegment(pPrimary, pScene, nColour, cA, cB, cPen);
    pPrimary->mmapPageToStrokes.insert(pScene, pSegment);
}

void OtherScreenView::carryEraserPoints(QPointF &cFrom, QPointF &cTo) const { carryToSecond(cFrom, cTo); }

void OtherScreenView::carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const { carryToSecond(cFrom, cTo); }

void OtherScreenView::mirrorStroke(const QPoint &cFrom, const QPoint &cTo)
{
    if (partnerShown())
        primaryView()->drawLineTo(cFrom, cTo, mcPen, 0);
    else
        drawLineToUnseenScene(cFrom, cTo, mcPen, partnerPage(), 0);
}

void OtherScreenView::mirrorErase(const QPointF &cFrom, const QPointF &cTo)
{
    if (partnerShown())
        primaryView()->eraserLineTo(cFrom, cTo);
    else if (primaryView())
        primaryView()->eraserLineToUnseenScene(cFrom, cTo, partnerPage());
}

void OtherScreenView::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    trace("MPE");
    mpfCurrentPoint = pEvent->pos();
    WhiteBoardView *pPrimary = primaryView();
    if (pPrimary && partnerShown())
        pPrimary->mpfCurrentPoint = mpfCurrentPoint;
    mbButtonDown = true;
    if (pEvent->button() != Qt::LeftButton)
        return;
    if (pPrimary) {
        if (pPrimary->mlstFrames.size() == 1 && pPrimary->mlstFrames.first()->isVisible())
            pPrimary->mlstFrames.first()->hide();
        pPrimary->mbFrameActive = false;
    }
    if (mbPenMode) {
        trace("MPP");
        mcPen.setCapStyle(Qt::RoundCap);
        mcPen.setJoinStyle(Qt::RoundJoin);
        QPoint cPoint = pEvent->globalPos();
        const int nLeft = secondLeft();
        if (nLeft < 0 && cPoint.x() == nLeft)
            cPoint = QPoint(nLeft + 5, pEvent->globalPos().y());
        mpfLastPoint = mpfCurrentPoint = cPoint;
        mbArrowMode = false;
        drawLineTo(cPoint, cPoint, mcPen, 0);
        mpController->mbSaved = false;
        if (pPrimary)
            pPrimary->mbArrowMode = false;
        mirrorStroke(cPoint, cPoint);
        return;
    }
    if (mbEraserMode) {
        trace("MPER");
        setCursor(QCursor(QPixmap(QStringLiteral(":/l/transparentcircle.png")), -1, -1));
        mpfLastPoint = mpfCurrentPoint = mapToScene(pEvent->pos());
        eraserLineTo(mpfCurrentPoint, mpfLastPoint);
        mirrorErase(mpfCurrentPoint, mpfLastPoint);
        return;
    }
    if (mbArrowMode && mbFrameActive) {
        trace("MPEIRD");
        mpPressedItem = nullptr;
        QGraphicsView::mousePressEvent(pEvent);
    }
}

void OtherScreenView::mouseMoveEvent(QMouseEvent *pEvent)
{
    mbStrokeMoved = true;
    const int nLeft = secondLeft();
    const int nGlobalX = pEvent->globalPos().x();
    if (nLeft < 0) {
        if (nGlobalX >= 0 && !(mbArrowMode && !mpController->mbPenMode))
            return;
    } else {
        if (nGlobalX < nLeft && !mbArrowMode)
            return;
        if (mpController->mSecondaryRect.contains(pEvent->globalPos()) && !mbButtonDown)
            return;
    }
    if (mpController->mpMainWidget && mpController->mpMainWidget->x() < 0
        && sceneRect().width() == mpController->mSecondaryRect.width() && cursorOnPrimary())
        return;
    if (!mbButtonDown || !mbStrokeMoved)
        return;
    if (mbPenMode) {
        if (nLeft < 0 && nGlobalX == nLeft)
            return;
        mpfCurrentPoint = mpfLastPoint;
        mpfLastPoint = pEvent->globalPos();
        drawLineTo(whole(mpfCurrentPoint), whole(mpfLastPoint), mcPen, 0);
        mirrorStroke(whole(mpfCurrentPoint), whole(mpfLastPoint));
        return;
    }
    if (mbEraserMode) {
        trace("MMIERR");
        mpfCurrentPoint = mpfLastPoint;
        mpfLastPoint = mapToScene(pEvent->pos());
        eraserLineTo(mpfCurrentPoint, mpfLastPoint);
        mirrorErase(mpfCurrentPoint, mpfLastPoint);
        return;
    }
    if (mbArrowMode && mbFrameActive) {
        trace("MMRD");
        mbFrameDragged = true;
        QGraphicsView::mouseMoveEvent(pEvent);
    }
}

void OtherScreenView::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    qDebug() << "In mouse release of OtherScreenView" << (mbStrokeMoved ? "true" : "false");
    if (!mbStrokeMoved) {
        endGesture();
        return;
    }
    if (mbPenMode) {
        trace("MRPS");
        mbArrowMode = true;
        endGesture();
        return;
    }
    if (mbEraserMode) {
        trace("MRES");
        setCursor(QCursor(QPixmap(QStringLiteral(":/l/eraser.png")), -1, -1));
        endGesture();
        return;
    }
    endGesture();
}

void OtherScreenView::endGesture()
{
    if (!partnerShown())
        mpController->enableButton(mpController->mcBtnRetrieve,
                                   holdsItemsInside(scene(), QRectF(mpController->mSecondaryRect)));
    mbStrokeMoved = mbButtonDown = false;
    if (WhiteBoardView *pPrimary = primaryView())
        pPrimary->mbStrokeMoved = pPrimary->mbButtonDown = false;
}

// Whoever closes this window (the window manager, a key) closes the board.
void OtherScreenView::closeEvent(QCloseEvent *pEvent)
{
    pEvent->accept();
    mpController->CloseAllWidgetsOnCloseClick();
}
