/*
 * Handles the pointer on the second screen's board and repeats its work on the primary view.
 * Press, move and release test the mode flags in the same order, pen first, then eraser, text or
 * picture band, and last the arrow, so an earlier mode wins when several are set. Small overrides
 * give the base class this screen's rectangle, partner page, wrap widths and coordinate shifts.
 * The button and move flags carry a gesture from press to release and are cleared on both views,
 * because the two share one gesture.
 */
#include "OtherScreenView.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QPixmap>
#include <QRubberBand>
#include <QToolButton>

#include "CNUVFunc.h"
#include "CWBMainWidget.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardView.h"

OtherScreenView::OtherScreenView(WhiteBoardController *pController, QWidget *pParent) : BoardView(pController, pParent)
{
}

OtherScreenView::~OtherScreenView() = default;

void OtherScreenView::trace(const char *pszText, const QString &strCode)
{
    CNUVFunc::WriteLog(strCode, QLatin1String(pszText));
}

void OtherScreenView::traceStep(const char *pszText, const QString &strCode) const
{
    // An empty code selects the one trace() uses when called without any.
    if (strCode.isEmpty())
        trace(pszText);
    else
        trace(pszText, strCode);
}

WhiteBoardView *OtherScreenView::primaryView() const { return mpController->mpView; }

BoardView *OtherScreenView::otherBoard() const { return mpController->mpView; }

bool OtherScreenView::mirrors() const { return primaryView() != nullptr; }

QRect OtherScreenView::ownScreen() const { return mpController->mSecondaryRect; }

// With primaryWidth() 1920 and the second screen on the left, x -1820 becomes 100, while 0 and
// above stay. With it on the right, x 2020 becomes 100, while 0 and below stay.
int OtherScreenView::partnerX(int nX) const
{
    if (secondLeft() < 0 && nX < 0)
        return nX + primaryWidth();
    if (secondLeft() >= 0 && nX > 0)
        return nX - primaryWidth();
    return nX;
}

// The map leads from a primary page to its second page, so the way back is a search by value. A
// page without a pair gives null.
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
    // The scene() test matters: without it, a missing pair and a view without a page would both be
    // null and compare as equal.
    return pPrimary && pPrimary->scene() && scene()
        && mpController->mmapSceneToOtherScene.value(pPrimary->scene(), nullptr) == scene();
}

void OtherScreenView::drawLineTo(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, int nZ)
{
    // Copies, because carry() changes the points it is given.
    QPoint cA = cFrom, cB = cTo;
    carry(&BoardView::carryToSecond, this, cA, cB);
    const int nColour = colourIndex(cPen);
    QGraphicsScene *pPage = scene();
    if (nColour < 0 || !pPage)
        return;
    // Here the new segment takes the value, counting itself among the page's
    // items.
    QGraphicsPolygonItem *pSegment = addSegment(this, pPage, nColour, cA, cB, cPen);
    // An nZ of 0 means that the caller gave no value, so 0 itself cannot be asked for.
    // valueAbove() has to run after addSegment() here.
    raise(pSegment, nZ != 0 ? nZ : valueAbove(pPage));
    mmapPageToStrokes.insert(pPage, pSegment);
}

void OtherScreenView::drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen,
                                            QGraphicsScene *pScene, int nZ)
{
    drawOnPartner(primaryView(), &BoardView::carryOntoPrimary, cFrom, cTo, cPen, pScene, nZ);
}

void OtherScreenView::carryEraserPoints(QPointF &cFrom, QPointF &cTo) const { carryToSecond(cFrom, cTo); }

void OtherScreenView::carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const { carryToSecond(cFrom, cTo); }

// Room from nX to the far edge of the second screen, or -1 for no width. On the right of a 3840
// wide desktop, x 2000 gives 3839 - 2000 - 4 = 1835. On the left, x -1000 gives 995, ending 5
// pixels before the primary screen.
double OtherScreenView::ownWrapWidth(int nX) const
{
    const int nWindow = windowWidth();
    if (nWindow != mpController->mrectPrimary.width())
        return -1;
    const QRect &cDesktop = mpController->mrectDesktop;
    if (secondLeft() >= 0)
        return (cDesktop.right() - cDesktop.left()) - nX - 4;
    return nX < 0 ? -nX - 5 : -1;
}

// The same for the copy on the primary screen: with a 1920 wide window, x 100 gives 1919 - 100 - 4
// = 1815.
double OtherScreenView::copyWrapWidth(int nX) const
{
    const int nWindow = windowWidth();
    return nWindow == mpController->mrectPrimary.width() ? (nWindow - 1) - nX - 4 : -1;
}

// Moves an x that lies on the primary screen over to the second one. With a primary width of 1920
// and the second screen on the right, 100 becomes 2020 and 1920 stays; with the second screen's
// left at -1920, 100 becomes -1820. The flag makes no difference here.
int OtherScreenView::pictureX(int nX, bool) const
{
    const QRect &cPrimary = mpController->mrectPrimary;
    const int nRight = cPrimary.right() - cPrimary.left();
    if (secondLeft() >= 0 && nX <= nRight)
        return nX + nRight + 1;
    if (secondLeft() < 0 && nX > 0)
        return nX + secondLeft();
    return nX;
}

WhiteBoardItemRect *OtherScreenView::newFrame(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage)
{
    return new WhiteBoardItemRect(dX, dY, nWidth, nHeight, pImage, this);
}

WhiteBoardItemRect *OtherScreenView::newFrame(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText)
{
    return new WhiteBoardItemRect(dX, dY, nWidth, nHeight, pText, this);
}

// An empty entry leaves the page as on the primary view; the release that
// opened an entry leaves it open (it finishes only one with text).
void OtherScreenView::SetTextOnView()
{
    if (!mpTextItem)
        return;
    // Read before takeOffText() gets the item.
    const QString strText = mpTextItem->toPlainText();
    QGraphicsScene *pPage = scene();
    takeOffText(pPage, mpTextItem);
    if (strText.isEmpty() || !pPage)
        return;
    // This view's text has to be placed first, because mirrorText() returns an x that replaces
    // mnTextX.
    placeText(this, pPage, strText, QPoint(mnTextX, mnTextY), ownWrapWidth(mnTextX));
    mnTextX = mirrorText(strText, mnTextX, mnTextY);
    // Cleared before SlotArrow(), so that nothing it calls finds an entry still open.
    mpTextItem = nullptr;
    mpController->SlotArrow();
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
    if (pPrimary)
        pPrimary->leaveFrame();
    if (mbPenMode) {
        trace("MPP");
        mcPen.setCapStyle(Qt::RoundCap);
        mcPen.setJoinStyle(Qt::RoundJoin);
        QPoint cPoint = pEvent->globalPos();
        const int nLeft = secondLeft();
        // A press on the screen's very first column starts 5 pixels further in, for example at
        // -1915 instead of -1920. The move handler skips that column for the pen too.
        if (nLeft < 0 && cPoint.x() == nLeft)
            cPoint = QPoint(nLeft + 5, pEvent->globalPos().y());
        mpfLastPoint = mpfCurrentPoint = cPoint;
        // While this is false, mouseMoveEvent() drops points beyond this screen's edge, so a
        // stroke stops there. The release after a move sets it again.
        mbArrowMode = false;
        // A segment from the point to itself, so a press without a move draws too.
        drawLineTo(cPoint, cPoint, mcPen, 0);
        mpController->mbSaved = false;
        if (pPrimary)
            pPrimary->mbArrowMode = false;
        mirrorStroke(cPoint, cPoint);
        return;
    }
    if (mbEraserMode) {
        trace("MPER");
        startErasing(pEvent);
        return;
    }
    if (mbTextArmed && mbTextEditing) {
        trace("MPET");
        mpfCurrentPoint = pEvent->globalPos();
        openTextEntry(pEvent->globalPos());
        return;
    }
    if (!mbArrowMode) {
        trace("MPEIM");
        // A press while a band is still up keeps the first press point and the controller's
        // picture position.
        if (!mbRubberBandActive) {
            mcPressPoint = pEvent->pos();
            startRubberBand(pEvent->pos());
            mpController->mnImgX = mcPressPoint.x();
            mpController->mnImgY = mcPressPoint.y();
        }
        return;
    }
    pressInArrowMode(pEvent);
}

void OtherScreenView::mouseMoveEvent(QMouseEvent *pEvent)
{
    // Set ahead of the early returns below, so a move that is dropped still counts as one when the
    // button is released.
    mbStrokeMoved = true;
    const int nLeft = secondLeft();
    const int nGlobalX = pEvent->globalPos().x();
    if (nLeft < 0) {
        // With the second screen on the left, its points are negative, so x 0 and above is the
        // primary screen. Such moves pass in arrow mode with the controller's pen off, which lets
        // an item be dragged across.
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
        strokeTo(pEvent);
        return;
    }
    if (mbEraserMode) {
        trace("MMIERR");
        eraseTo(pEvent);
        return;
    }
    if (!mbArrowMode) {
        trace("MMIMGD!");
        if (mbTextEditing)
            mbButtonDown = false;
        else if (mbRubberBandActive && mpRubberBand)
            mpRubberBand->setGeometry(QRect(mcRubberOrigin, pEvent->pos()).normalized());
        return;
    }
    moveInArrowMode(pEvent);
}

void OtherScreenView::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    qDebug() << "In mouse release of OtherScreenView" << (mbStrokeMoved ? "true" : "false");
    // With no move recorded the release ends here in whatever mode, so a text entry opened by a
    // plain click stays open.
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
        // A hot spot of -1, -1 puts it at the picture's centre.
        setCursor(QCursor(QPixmap(QStringLiteral(":/l/eraser.png")), -1, -1));
        endGesture();
        return;
    }
    if (mbTextEditing) {
        trace("MRET");
        if (mbRubberBandActive)
            endRubberBand();
        if (mpTextItem) {
            qDebug() << "In mouse release before SetTextOnView";
            if (!mpTextItem->toPlainText().isEmpty())
                SetTextOnView();
            endGesture();
        } else {
            mbButtonDown = false;
        }
        return;
    }
    if (!mbArrowMode) {
        trace("MRIMGD!");
        releaseRubberBand(pEvent);
        endGesture();
        return;
    }
    if (mbFrameActive) {
        releaseFrame(pEvent);
        endGesture();
        return;
    }
    releaseClick(pEvent);
}

void OtherScreenView::releaseRubberBand(QMouseEvent *pEvent)
{
    const QPoint cAt = pEvent->pos();
    // The band's rectangle is taken before the dialog for choosing the picture opens.
    takeBandRectangle(pEvent, cAt);
    CNUVFunc::WriteLog(QStringLiteral("OSSV"), QString::number(cAt.x()) + QStringLiteral("-----")
                                                   + QString::number(cAt.y()) + QString::number(mcPressPoint.x()));
    CNUVFunc::WriteLog(QStringLiteral("OSSVXR"), QString::number(mpController->mnImgX) + QStringLiteral("-----")
                                                     + QString::number(mpController->mnImgY));
    mpController->OpenFileDialogForImgOnAnotherScreen();
}

void OtherScreenView::releaseClick(QMouseEvent *pEvent)
{
    if (releaseOnItem(pEvent, mpController->mrectDesktop.width())) {
        endGesture();
        return;
    }
    // No item took the release, so the pressed item is forgotten on both views and the next
    // gesture starts clean.
    mpSelectedImage = nullptr;
    mpPressedItem = nullptr;
    mbStrokeMoved = mbButtonDown = false;
    if (WhiteBoardView *pPrimary = primaryView()) {
        pPrimary->mpPressedItem = nullptr;
        pPrimary->mbStrokeMoved = pPrimary->mbButtonDown = false;
    }
}

// Ends a gesture for both views. The retrieve button is set from this page's items when the
// primary view does not show the paired page; otherwise it is left as it is.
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
