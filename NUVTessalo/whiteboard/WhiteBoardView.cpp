#include "WhiteBoardView.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

#include "OtherScreenView.h"
#include "ToolBar.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"

WhiteBoardView::WhiteBoardView(WhiteBoardController *pController, QWidget *pParent) : BoardView(pController, pParent)
{
    setWindowTitle(tr("WhiteBoard"));
}

// The floating bar and the two pop-ups go with the board, hidden or not.
WhiteBoardView::~WhiteBoardView()
{
    if (!mpController)
        return;
    if (mpController->mpToolBar)
        mpController->mpToolBar->close();
    if (mpController->mpPenOptions)
        mpController->mpPenOptions->close();
    if (mpController->mpEraserOptions)
        mpController->mpEraserOptions->close();
}

OtherScreenView *WhiteBoardView::secondView() const { return mpController->mpOtherScreenView; }

BoardView *WhiteBoardView::otherBoard() const { return mpController->mpOtherScreenView; }

bool WhiteBoardView::twoScreens() const { return WhiteBoardController::screenCount() > 1 && secondView(); }

QGraphicsScene *WhiteBoardView::partnerPage() const
{
    return mpController->mmapSceneToOtherScene.value(scene(), nullptr);
}

bool WhiteBoardView::partnerShown() const
{
    OtherScreenView *pSecond = secondView();
    if (!pSecond || !pSecond->scene())
        return false;
    for (auto it = mpController->mmapSceneToOtherScene.cbegin(); it != mpController->mmapSceneToOtherScene.cend();
         ++it)
        if (it.value() == pSecond->scene())
            return it.key() == scene();
    return false;
}

QPoint WhiteBoardView::pressPoint(const QMouseEvent *pEvent) const
{
    return secondLeft() < 0 ? pEvent->globalPos() : pEvent->pos();
}

void WhiteBoardView::drawLineTo(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, int nZ)
{
    QPoint cA = cFrom, cB = cTo;
    if (secondView() && secondView()->isVisible())
        carry(&BoardView::carryFromSecondShown, this, cA, cB);
    const int nColour = colourIndex(cPen);
    QGraphicsScene *pPage = scene();
    if (nColour < 0 || !pPage)
        return;
    // The previous segment of this colour takes the value; the new one lies
    // at 0 until the next segment of its colour comes.
    raise(mpStrokeItems[nColour], nZ != 0 ? nZ : valueAbove(pPage));
    QGraphicsPolygonItem *pSegment = addSegment(this, pPage, nColour, cA, cB, cPen);
    // Pages of the normal size (one screen wide, or one unit narrower) keep
    // their segments on record.
    const int nScreenWidth = QApplication::desktop()->screenGeometry(0).width();
    const double dWidth = sceneRect().width();
    if (dWidth == nScreenWidth || dWidth == nScreenWidth - 1)
        mmapPageToStrokes.insert(pPage, pSegment);
}

void WhiteBoardView::drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen,
                                           QGraphicsScene *pScene, int nZ)
{
    OtherScreenView *pSecond = secondView();
    if (!pScene || !pSecond)
        return;
    QPoint cA = cFrom, cB = cTo;
    carry(&BoardView::carryToSecond, this, cA, cB);
    const int nColour = colourIndex(cPen);
    if (nColour < 0)
        return;
    raise(pSecond->mpStrokeItems[nColour], nZ != 0 ? nZ : valueAbove(pScene));
    QGraphicsPolygonItem *pSegment = addSegment(pSecond, pScene, nColour, cA, cB, cPen);
    pSecond->mmapPageToStrokes.insert(pScene, pSegment);
}

void WhiteBoardView::carryEraserPoints(QPointF &cFrom, QPointF &cTo) const
{
    if (secondView() && secondView()->isVisible())
        carryFromSecondShown(cFrom, cTo);
}

void WhiteBoardView::carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const
{
    if (secondView())
        carryOntoPrimary(cFrom, cTo);
}

void WhiteBoardView::mirrorStroke(const QPoint &cFrom, const QPoint &cTo)
{
    if (!twoScreens() || !partnerPage())
        return;
    if (partnerShown())
        secondView()->drawLineTo(cFrom, cTo, mcPen, 0);
    else
        drawLineToUnseenScene(cFrom, cTo, mcPen, partnerPage(), 0);
}

void WhiteBoardView::mirrorErase(const QPointF &cFrom, const QPointF &cTo)
{
    if (!twoScreens() || !partnerPage())
        return;
    if (partnerShown())
        secondView()->eraserLineTo(cFrom, cTo);
    else
        secondView()->eraserLineToUnseenScene(cFrom, cTo, partnerPage());
}

void WhiteBoardView::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    mpfCurrentPoint = pEvent->pos();
    const QRect cScreen0 = QApplication::desktop()->screenGeometry(0);
    if (cScreen0.right() - cScreen0.left() <= 1023)
        mpController->hideOptionPopups();
    OtherScreenView *pSecond = secondView();
    const bool bSecondShown = twoScreens() && pSecond->isVisible();
    if (bSecondShown && partnerShown())
        pSecond->mpfCurrentPoint = mpfCurrentPoint;
    mbButtonDown = true;
    if (pEvent->button() != Qt::LeftButton)
        return;
    if (bSecondShown) {
        if (pSecond->mlstFrames.size() == 1 && pSecond->mlstFrames.first()->isVisible())
            pSecond->mlstFrames.first()->hide();
        pSecond->mbFrameActive = false;
    }
    if (mbPenMode) {
        mcPen.setCapStyle(Qt::RoundCap);
        mcPen.setJoinStyle(Qt::RoundJoin);
        const QPoint cPoint = pressPoint(pEvent);
        mpfLastPoint = mpfCurrentPoint = cPoint;
        drawLineTo(cPoint, cPoint, mcPen, 0);
        mpController->mbSaved = false;
        mbArrowMode = false;
        if (twoScreens() && partnerPage())
            pSecond->mbArrowMode = false;
        mirrorStroke(cPoint, cPoint);
        return;
    }
    if (mbEraserMode) {
        setCursor(QCursor(QPixmap(QStringLiteral(":/l/transparentcircle.png")), -1, -1));
        mpfLastPoint = mpfCurrentPoint = mapToScene(pEvent->pos());
        eraserLineTo(mpfCurrentPoint, mpfLastPoint);
        mirrorErase(mpfCurrentPoint, mpfLastPoint);
        return;
    }
    if (mbArrowMode && mbFrameActive) {
        // The page scene hands the press to the frame, or ends the frame when
        // nothing lies under the pointer.
        mpPressedItem = nullptr;
        QGraphicsView::mousePressEvent(pEvent);
    }
}

void WhiteBoardView::mouseMoveEvent(QMouseEvent *pEvent)
{
    mbStrokeMoved = true;
    if (secondView() && mpController->mcBtnSend && mpController->mcBtnSend->isVisible()) {
        if (pEvent->globalPos().x() <= 0)
            return;
        if (mpController->mSecondaryRect.contains(QCursor::pos()) && !mbArrowMode)
            return;
    }
    if (!mbButtonDown || !mbStrokeMoved)
        return;
    if (mbPenMode) {
        mpfCurrentPoint = mpfLastPoint;
        mpfLastPoint = pEvent->globalPos();
        drawLineTo(whole(mpfCurrentPoint), whole(mpfLastPoint), mcPen, 0);
        mirrorStroke(whole(mpfCurrentPoint), whole(mpfLastPoint));
        return;
    }
    if (mbEraserMode) {
        mpfCurrentPoint = mpfLastPoint;
        mpfLastPoint = mapToScene(pEvent->pos());
        eraserLineTo(mpfCurrentPoint, mpfLastPoint);
        mirrorErase(mpfCurrentPoint, mpfLastPoint);
        return;
    }
    if (mbArrowMode && mbFrameActive) {
        mbFrameDragged = true;
        QGraphicsView::mouseMoveEvent(pEvent);
    }
}

void WhiteBoardView::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    if (!mbStrokeMoved) {
        endGesture();
        return;
    }
    if (mbPenMode) {
        mbArrowMode = true;
        endGesture();
        return;
    }
    if (mbEraserMode) {
        setCursor(QCursor(QPixmap(QStringLiteral(":/l/eraser.png")), -1, -1));
        if (!holdsItemsInside(scene(), mmapPageToArea.value(scene()))) {
            mpController->enableButton(mpController->mcBtnSaveNotes, false);
            mpController->enableButton(mpController->mcBtnSend, false);
        }
        endGesture();
        return;
    }
    if (mbArrowMode && mbFrameActive)
        QGraphicsView::mouseReleaseEvent(pEvent);
    endGesture();
}

// After every gesture: the pages are scanned for anything left to save. A
// page whose only content is the lone newest segment of a stroke (a click
// without movement) counts as empty, and that dot is taken off.
void WhiteBoardView::endGesture()
{
    mbStrokeMoved = mbButtonDown = false;
    mpController->mbUpdateThumbnail = true;
    for (auto it = mpController->mmapPages.cbegin(); it != mpController->mmapPages.cend(); ++it) {
        QGraphicsScene *pPage = it.value();
        if (!pPage)
            continue;
        const QRectF cArea = QRectF(mmapPageToArea.value(pPage).toRect());
        const QList<QGraphicsItem *> lstInside = pPage->items(cArea, Qt::ContainsItemShape);
        if (lstInside.isEmpty()) {
            mpController->mbSaved = true;
            mpController->enableButton(mpController->mcBtnSaveNotes, false);
            continue;
        }
        QGraphicsItem *pOnly = lstInside.size() == 1 ? lstInside.first() : nullptr;
        if (pOnly && pOnly->type() == QGraphicsPolygonItem::Type && pOnly->zValue() == 0) {
            mpController->mbSaved = true;
            const QPolygonF cPoints = static_cast<QGraphicsPolygonItem *>(pOnly)->polygon();
            const QPointF cAt = cPoints.isEmpty() ? QPointF() : QPointF(whole(cPoints.first()));
            // The point is in the page's own coordinates already: no carrying.
            eraseOn(pPage, cAt, cAt);
            mpController->enableButton(mpController->mcBtnSaveNotes, false);
            continue;
        }
        mpController->mbSaved = false;
        mpController->enableButton(mpController->mcBtnSaveNotes, true);
        break;
    }
    OtherScreenView *pSecond = secondView();
    if (!twoScreens())
        return;
    if (pSecond->isVisible())
        pSecond->mbStrokeMoved = pSecond->mbButtonDown = false;
    mpController->enableButton(mpController->mcBtnSend, holdsItemsInside(scene(), mmapPageToArea.value(scene())));
    if (pSecond->isVisible() && partnerShown())
        mpController->enableButton(mpController->mcBtnSend, false);
}
