/*
 * Turns mouse presses, moves and releases on the primary screen's board into pen strokes, erasing,
 * text entries, picture frames and item moves, and repeats them on the second screen's board where
 * there is one. A press tests the modes in the order pen, eraser, text, rubber band, arrow, and
 * the move and release handlers test the same flags. Pages, their pairing with the second board's
 * pages and the saved state live in the controller, which both boards share. Most releases end in
 * endGesture, which scans the pages and sets the Save and Send buttons. The small coordinate
 * helpers account for a second screen to the left or right of the primary one.
 */
#include "WhiteBoardView.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QDebug>
#include <QGraphicsTextItem>
#include <QPixmap>
#include <QRubberBand>
#include <QToolButton>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "OtherScreenView.h"
#include "ToolBar.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"

WhiteBoardView::WhiteBoardView(WhiteBoardController *pController, QWidget *pParent) : BoardView(pController, pParent)
{
    setWindowTitle(tr("WhiteBoard"));
}

// The floating bar and the two pop-ups go with the board, hidden or not.
WhiteBoardView::~WhiteBoardView()
{
    // Each window is tested too, as the pop-ups need not have been made. close() hides them and
    // deletes only those set to delete on close.
    if (!mpController)
        return;
    if (mpController->mpToolBar)
        mpController->mpToolBar->close();
    if (mpController->mpPenOptions)
        mpController->mpPenOptions->close();
    if (mpController->mpEraserOptions)
        mpController->mpEraserOptions->close();
}

// May be null, and callers check it or call mirrors() first. The controller itself must be set.
OtherScreenView *WhiteBoardView::secondView() const { return mpController->mpOtherScreenView; }

BoardView *WhiteBoardView::otherBoard() const { return mpController->mpOtherScreenView; }

// Does not say whether the second board is visible; callers that depend on that ask isVisible() as
// well, which is then free of a null pointer.
bool WhiteBoardView::mirrors() const { return WhiteBoardController::screenCount() > 1 && secondView(); }

QRect WhiteBoardView::ownScreen() const { return mpController->mrectPrimary; }

// Only positive x values are moved; zero and negative ones come back unchanged. With secondLeft()
// at -1920, 100 becomes -1820 and 0 stays 0.
int WhiteBoardView::partnerX(int nX) const { return nX > 0 ? nX + secondLeft() : nX; }

QGraphicsScene *WhiteBoardView::partnerPage() const
{
    // Gives null for a page without a partner, which callers test before they mirror anything.
    return mpController->mmapSceneToOtherScene.value(scene(), nullptr);
}

bool WhiteBoardView::partnerShown() const
{
    OtherScreenView *pSecond = secondView();
    if (!pSecond || !pSecond->scene())
        return false;
    // The map runs from this board's pages to the second board's, so the search goes by value: it
    // finds the page the second board shows and asks whether its partner is the page shown here.
    for (auto it = mpController->mmapSceneToOtherScene.cbegin(); it != mpController->mmapSceneToOtherScene.cend();
         ++it)
        if (it.value() == pSecond->scene())
            return it.key() == scene();
    return false;
}

QPoint WhiteBoardView::pressPoint(const QMouseEvent *pEvent) const
{
    // With the second screen on the left the board works from global positions, otherwise from
    // positions within the widget. Code that handles a press should use this point and not pos()
    // directly.
    return secondLeft() < 0 ? pEvent->globalPos() : pEvent->pos();
}

void WhiteBoardView::drawLineTo(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, int nZ)
{
    // Works on copies, since the points may be carried over to other coordinates while the caller
    // still uses its own for mirrorStroke.
    QPoint cA = cFrom, cB = cTo;
    if (secondView() && secondView()->isVisible())
        carry(&BoardView::carryFromSecondShown, this, cA, cB);
    // A pen colour that has no index, or a view without a page, draws nothing. An nZ of 0 means
    // that the value is chosen from what already lies on the page.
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
    const int nScreenWidth = Screens::geometry(0).width();
    const double dWidth = sceneRect().width();
    // On a screen 1920 wide this accepts pages of 1920 or 1919; wider pages are drawn on but not
    // recorded here.
    if (dWidth == nScreenWidth || dWidth == nScreenWidth - 1)
        mmapPageToStrokes.insert(pPage, pSegment);
}

void WhiteBoardView::drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen,
                                           QGraphicsScene *pScene, int nZ)
{
    drawOnPartner(secondView(), &BoardView::carryToSecond, cFrom, cTo, cPen, pScene, nZ);
}

void WhiteBoardView::carryEraserPoints(QPointF &cFrom, QPointF &cTo) const
{
    // The same condition as in drawLineTo, so that the eraser hits the place where the pen has
    // drawn. Otherwise the points are left as they are.
    if (secondView() && secondView()->isVisible())
        carryFromSecondShown(cFrom, cTo);
}

void WhiteBoardView::carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const
{
    // Needs the second board to exist but not to be visible, unlike carryEraserPoints.
    if (secondView())
        carryOntoPrimary(cFrom, cTo);
}

double WhiteBoardView::ownWrapWidth(int nX) const
{
    const int nWindow = windowWidth();
    // Keeps the text inside the window: with a width of 1920 and x at 100 the wrap width is 1815.
    // Any other window width gives -1, which for a text item means no wrapping.
    if (nWindow == mpController->mrectPrimary.width() || nWindow == mpController->mrectDesktop.width())
        return nWindow - 1 - nX - 4;
    return -1;
}

double WhiteBoardView::copyWrapWidth(int nX) const
{
    const int nWindow = windowWidth();
    // With the second screen on the left, x is negative and the text must end before 0: -300 gives
    // 295. On the right the desktop's edge is the limit: a 3840-pixel desktop starting at 0 and x
    // at 2020 give 3839 - 2020 - 4 = 1815.
    if (secondLeft() < 0)
        return nX < 0 && nWindow == mpController->mrectPrimary.width() ? -nX - 5 : -1;
    const QRect &cDesktop = mpController->mrectDesktop;
    return nWindow == mpController->mSecondaryRect.width() ? (cDesktop.right() - cDesktop.left()) - nX - 4 : -1;
}

int WhiteBoardView::pictureX(int nX, bool bUnseen) const
{
    // Mirrors a negative x to the positive side, -300 to 300, for a left-hand second screen. A
    // picture on the visible page in wide mode keeps its sign.
    if (secondLeft() < 0 && (bUnseen || !wideMode()))
        return qAbs(nX);
    return nX;
}

WhiteBoardItemRect *WhiteBoardView::newFrame(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage)
{
    return new WhiteBoardItemRect(dX, dY, nWidth, nHeight, pImage, this);
}

WhiteBoardItemRect *WhiteBoardView::newFrame(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText)
{
    return new WhiteBoardItemRect(dX, dY, nWidth, nHeight, pText, this);
}

void WhiteBoardView::SetTextOnView()
{
    if (!mpTextItem)
        return;
    QGraphicsScene *pPage = scene();
    // Must be read before the entry is taken off the page below.
    const QString strText = mpTextItem->toPlainText();
    // The entry (an empty one as well) makes way: an edited text keeps no
    // second item or record.
    takeOffText(pPage, mpTextItem);
    if (strText.isEmpty() || !pPage)
        return;
    qDebug() << "topLeftCrnrForEditedText in SetTextOnView" << QPoint(mnTextX, mnTextY);
    placeText(this, pPage, strText, QPoint(mnTextX, mnTextY), ownWrapWidth(mnTextX));
    // The own copy was placed with the old mnTextX, so this must stay after placeText: the result
    // of mirrorText replaces that value.
    if (WhiteBoardController::screenCount() > 1)
        mnTextX = mirrorText(strText, mnTextX, mnTextY);
    mpTextItem = nullptr;
}

void WhiteBoardView::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    mpfCurrentPoint = pEvent->pos();
    const QRect cScreen0 = Screens::geometry(0);
    // right() - left() is one less than the width, so this holds for screens up to 1024 pixels
    // wide. There a press on the board closes open option pop-ups.
    if (cScreen0.right() - cScreen0.left() <= 1023)
        mpController->hideOptionPopups();
    OtherScreenView *pSecond = secondView();
    // mirrors() comes first because it also guarantees that pSecond is not null.
    const bool bSecondShown = mirrors() && pSecond->isVisible();
    if (bSecondShown && partnerShown())
        pSecond->mpfCurrentPoint = mpfCurrentPoint;
    // Set before the test for the left button, so a middle button counts as held down as well.
    mbButtonDown = true;
    if (pEvent->button() != Qt::LeftButton)
        return;
    if (bSecondShown)
        pSecond->leaveFrame();
    if (mbPenMode) {
        mcPen.setCapStyle(Qt::RoundCap);
        mcPen.setJoinStyle(Qt::RoundJoin);
        const QPoint cPoint = pressPoint(pEvent);
        mpfLastPoint = mpfCurrentPoint = cPoint;
        // A segment of no length leaves a dot at once. If nothing else is on the page and the
        // mouse does not move, endGesture takes it off again.
        drawLineTo(cPoint, cPoint, mcPen, 0);
        mpController->mbSaved = false;
        mbArrowMode = false;
        if (mirrors() && partnerPage())
            pSecond->mbArrowMode = false;
        mirrorStroke(cPoint, cPoint);
        return;
    }
    if (mbEraserMode) {
        startErasing(pEvent);
        return;
    }
    if (mbTextArmed && mbTextEditing) {
        mpfCurrentPoint = pressPoint(pEvent);
        openTextEntry(mpfCurrentPoint);
        return;
    }
    if (!mbArrowMode) {
        // A press while a band is already open changes neither the band nor the stored picture
        // position.
        if (!mbRubberBandActive) {
            mcPressPoint = pressPoint(pEvent);
            startRubberBand(pEvent->pos());
            // Kept in the controller because the file dialog opened on release belongs to it.
            mpController->mnImgX = mcPressPoint.x();
            mpController->mnImgY = mcPressPoint.y();
        }
        return;
    }
    pressInArrowMode(pEvent);
}

void WhiteBoardView::mouseMoveEvent(QMouseEvent *pEvent)
{
    // Set before the early returns below, so even an ignored move makes the release count as more
    // than a plain click.
    mbStrokeMoved = true;
    if (secondView() && mpController->mcBtnSend && mpController->mcBtnSend->isVisible()) {
        if (pEvent->globalPos().x() <= 0)
            return;
        // While Send is visible, moves over the second screen are ignored, except in arrow mode,
        // where an item may be dragged across.
        if (mpController->mSecondaryRect.contains(QCursor::pos()) && !mbArrowMode)
            return;
    }
    if (!mbButtonDown || !mbStrokeMoved)
        return;
    if (mbPenMode) {
        strokeTo(pEvent);
        return;
    }
    if (mbEraserMode) {
        eraseTo(pEvent);
        return;
    }
    if (!mbArrowMode) {
        // With a text open, a move ends the press, so later moves do nothing until the next one.
        // Otherwise the band follows the mouse; normalized() allows dragging up or to the left.
        if (mbTextEditing)
            mbButtonDown = false;
        else if (mbRubberBandActive && mpRubberBand)
            mpRubberBand->setGeometry(QRect(mcRubberOrigin, pEvent->pos()).normalized());
        return;
    }
    moveInArrowMode(pEvent);
}

void WhiteBoardView::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    // A press without movement ends here in every mode, so it opens no picture dialog and does not
    // place an open text.
    if (!mbStrokeMoved) {
        endGesture();
        return;
    }
    if (mbPenMode) {
        // Pen mode itself stays on, and since a press tests it before the arrow flag, the next
        // press draws again.
        mbArrowMode = true;
        endGesture();
        return;
    }
    if (mbEraserMode) {
        setCursor(QCursor(QPixmap(QStringLiteral(":/l/eraser.png")), -1, -1));
        // Erasing may have emptied the page, and then there is nothing left to save or send.
        if (!holdsItemsInside(scene(), mmapPageToArea.value(scene()))) {
            mpController->enableSave(false);
            mpController->enableButton(mpController->mcBtnSend, false);
        }
        endGesture();
        return;
    }
    if (mbTextEditing) {
        // A press while a text is open may have started a rubber band; it
        // goes with the entry.
        if (mbRubberBandActive)
            endRubberBand();
        // The text is placed first, then the arrow tool is chosen, then the gesture closes. An
        // empty entry stays open for typing, and the gesture is not ended.
        if (mpTextItem && !mpTextItem->toPlainText().isEmpty()) {
            SetTextOnView();
            mpController->SlotArrow();
            endGesture();
        } else {
            mbButtonDown = false;
        }
        return;
    }
    if (!mbArrowMode) {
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

void WhiteBoardView::releaseRubberBand(QMouseEvent *pEvent)
{
    takeBandRectangle(pEvent, secondLeft() < 0 ? pEvent->globalPos() : pEvent->pos());
    const int nImgX = mpController->mnImgX;
    const CWBMainWidget *pWindow = mpController->mpMainWidget;
    // Applies when a one-screen-wide window lies left of the primary screen and the band was drawn
    // across x 0. The width is cut so that the picture ends 5 pixels before that border: from -300
    // it becomes 295.
    if (pWindow && pWindow->x() < 0 && pWindow->width() == Screens::geometry(0).width()
        && nImgX < 0 && pEvent->globalPos().x() >= 0)
        mpController->mnImgWidth = -5 - nImgX;
    mpController->OpenFileDialogForImg();
}

void WhiteBoardView::releaseClick(QMouseEvent *pEvent)
{
    // True means that the release was dealt with on an item; otherwise the selection is cleared on
    // this board and on a visible second one.
    if (releaseOnItem(pEvent, primaryWidth())) {
        endGesture();
        return;
    }
    mpSelectedImage = nullptr;
    mpPressedItem = nullptr;
    mbStrokeMoved = mbButtonDown = false;
    // Provisional: endGesture, called last, turns Save on again if a page still holds content.
    mpController->enableSave(false);
    mpController->enableButton(mpController->mcBtnSend, true);
    if (OtherScreenView *pSecond = mirrors() ? secondView() : nullptr) {
        if (pSecond->isVisible()) {
            pSecond->mpPressedItem = nullptr;
            pSecond->mbStrokeMoved = pSecond->mbButtonDown = false;
        }
    }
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
        // Only items lying wholly inside the page's recorded area count; one that reaches over its
        // edge is not found.
        const QRectF cArea = QRectF(mmapPageToArea.value(pPage).toRect());
        const QList<QGraphicsItem *> lstInside = pPage->items(cArea, Qt::ContainsItemShape);
        if (lstInside.isEmpty()) {
            mpController->mbSaved = true;
            mpController->enableSave(false);
            continue;
        }
        QGraphicsItem *pOnly = lstInside.size() == 1 ? lstInside.first() : nullptr;
        // Value 0 marks the newest segment of its colour, since drawLineTo raises the one before
        // it. A longer stroke has several segments and so does not match.
        if (pOnly && pOnly->type() == QGraphicsPolygonItem::Type && pOnly->zValue() == 0) {
            mpController->mbSaved = true;
            const QPolygonF cPoints = static_cast<QGraphicsPolygonItem *>(pOnly)->polygon();
            const QPointF cAt = cPoints.isEmpty() ? QPointF() : QPointF(whole(cPoints.first()));
            // The point is in the page's own coordinates already: no carrying.
            eraseOn(pPage, cAt, cAt);
            mpController->enableSave(false);
            continue;
        }
        mpController->mbSaved = false;
        mpController->enableButton(mpController->mcBtnSaveNotes, true);
        // The first page with content settles the matter. Going on would let a later empty page
        // set the state back to saved.
        break;
    }
    OtherScreenView *pSecond = secondView();
    if (!mirrors())
        return;
    if (pSecond->isVisible())
        pSecond->mbStrokeMoved = pSecond->mbButtonDown = false;
    // Send follows the content of the shown page, but is turned off again below when the visible
    // second board already shows that page's partner. The order of the two calls matters.
    mpController->enableButton(mpController->mcBtnSend, holdsItemsInside(scene(), mmapPageToArea.value(scene())));
    if (pSecond->isVisible() && partnerShown())
        mpController->enableButton(mpController->mcBtnSend, false);
}
