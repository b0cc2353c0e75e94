/*
 * Draws the frame around one selected picture or text and turns mouse events on it into closing,
 * resizing or dragging, repeated on the matching item of the other board where one is found. A
 * press decides what the drag will do: it closes the item, sets one resize flag with a fixed
 * point, or starts a move. Moves act on that choice and the release clears it. None of the three
 * mouse handlers calls the base class, so Qt's built-in item dragging plays no part. Changes go
 * through owner(), which hides whether the frame sits on a WhiteBoardView or an OtherScreenView.
 */
#include "WhiteBoardItemRect.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSvgItem>
#include <QGraphicsTextItem>
#include <QPen>
#include <QToolButton>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "OtherScreenView.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardView.h"

// Each constructor sets one item pointer and one view pointer in its initialiser list, because
// setUp() picks the handles by mpImage. pView is dereferenced at once and must not be null.
// Pictures get a pen 15 wide, texts one of 5.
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

// Both views are reached through their common base. The result is null only when neither pointer
// is set.
BoardView *WhiteBoardItemRect::owner() const
{
    return mpView ? static_cast<BoardView *>(mpView) : static_cast<BoardView *>(mpOtherView);
}

void WhiteBoardItemRect::setUp(double dX, double dY, int nWidth, int nHeight, WhiteBoardController *pController,
                               int nPenWidth)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setAcceptDrops(true);
    // Without a controller both rectangles stay null and contain no point, so picture drags and
    // the closing of texts are then ignored.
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
    // The place on the page goes into the rectangle, cut to whole units (10.9 becomes 10), while
    // the item's own position stays at the origin. Scene and frame coordinates therefore agree
    // until the frame is moved.
    setRect(int(dX), int(dY), nWidth, nHeight);
    setVisible(true);
    if (mpImage) {
        createSvgItems();
        setPositionOfSvgItems();
    } else {
        // A text frame has only the close handle and leaves mlstHandles empty. The press handler
        // and setPositionOfSvgItems() use the list's size to tell the two kinds of frame apart.
        mpCloseHandle = new QGraphicsSvgItem(QStringLiteral(":/l/close.svg"), this);
        const QRectF cRect = rect();
        const QSizeF cSize = mpCloseHandle->boundingRect().size();
        mpCloseHandle->setPos(cRect.x() - cSize.width() + 10, cRect.y() - cSize.height() + 10);
    }
}

void WhiteBoardItemRect::createSvgItems()
{
    // As children of the frame the handles are placed in its coordinates, move with it and are
    // deleted with it.
    mpCloseHandle = new QGraphicsSvgItem(QStringLiteral(":/l/close.svg"), this);
    mpResizeHandle = new QGraphicsSvgItem(QStringLiteral(":/l/resize.svg"), this);
    mpTopHandle = new QGraphicsSvgItem(QStringLiteral(":/l/resizeTop.svg"), this);
    mpBottomHandle = new QGraphicsSvgItem(QStringLiteral(":/l/resizeBottom.svg"), this);
    mpLeftHandle = new QGraphicsSvgItem(QStringLiteral(":/l/resizeLeft.svg"), this);
    mpRightHandle = new QGraphicsSvgItem(QStringLiteral(":/l/resizeRight.svg"), this);
    // The order is fixed: mousePressEvent() uses these indexes, 0 for close, 1 for the corner,
    // then top, bottom, left and right.
    mlstHandles = {mpCloseHandle, mpResizeHandle, mpTopHandle, mpBottomHandle, mpLeftHandle, mpRightHandle};
}

void WhiteBoardItemRect::setPositionOfSvgItems()
{
    if (mlstHandles.size() != 6)
        return;
    const QRectF r = rect();
    auto size = [](QGraphicsSvgItem *pHandle) { return pHandle->boundingRect().size(); };
    // Handles overlap the border by fixed amounts. With a frame at (100, 100) sized 200 x 100 and
    // handles of 20 x 20, close goes to (90, 90) and the corner handle to (285, 185), so that one
    // sticks out by 5. This has to run again after each change of the rectangle.
    QSizeF b = size(mpCloseHandle);
    mpCloseHandle->setPos(r.x() - b.width() + 10, r.y() - b.height() + 10);
    b = size(mpResizeHandle);
    mpResizeHandle->setPos(r.x() + r.width() - b.width() + 5, r.y() + r.height() - b.height() + 5);
    b = size(mpTopHandle);
    mpTopHandle->setPos(r.x() + r.width() / 2 - b.width() / 2, r.y() - 5);
    b = size(mpBottomHandle);
    mpBottomHandle->setPos(r.x() + r.width() / 2 - b.width() / 2, r.y() + r.height() - b.height() + 5);
    b = size(mpLeftHandle);
    mpLeftHandle->setPos(r.x() - 5, r.y() + r.height() / 2 - b.height() / 2);
    b = size(mpRightHandle);
    mpRightHandle->setPos(r.x() + r.width() - b.width() + 5, r.y() + r.height() / 2 - b.height() / 2);
}

void WhiteBoardItemRect::SetPixmapName()
{
    BoardView *pOwner = owner();
    // An unknown picture gives an empty path. resizeRect() loads the source from this path, so it
    // is set on the press, before the first move.
    mstrFilePath = pOwner && mpImage ? pOwner->mmapImageToFile.value(mpImage) : QString();
}

// Picks the corner that stays put during a resize: top left for the corner, bottom and right
// handles, bottom left for the top handle, top right for the left handle. The resize flag must be
// set before the call; with none set the old point stays.
void WhiteBoardItemRect::findFixedPoint()
{
    // In page coordinates: a frame that was moved keeps its rectangle in
    // its own.
    const QRectF cBounds = sceneBoundingRect();
    if (mbCornerResize || mbBottomResize || mbRightResize) {
        mdFixedX = cBounds.left();
        mdFixedY = cBounds.top();
    } else if (mbTopResize) {
        mdFixedX = cBounds.left();
        mdFixedY = cBounds.bottom();
    } else if (mbLeftResize) {
        mdFixedX = cBounds.right();
        mdFixedY = cBounds.top();
    }
}

bool WhiteBoardItemRect::ChkRectInPrimaryScreen()
{
    WhiteBoardController *pController = owner()->mpController;
    // The mode is read from the button's tooltip, so this test depends on that exact wording;
    // changing or translating the tooltip changes the result.
    if (pController->mcBtnSwitchMode
        && pController->mcBtnSwitchMode->toolTip() == QLatin1String("Switch to Multiple Screen Mode"))
        return true;
    const QWidget *pWindow = pController->mpMainWidget;
    const int nWidth = Screens::geometryAt(pWindow ? pWindow->geometry().center() : QPoint()).width();
    // With a width of 1920 a pointer at x = 1920 still counts as inside and one at 1921 does not.
    return QCursor::pos().x() <= nWidth;
}

bool WhiteBoardItemRect::onHandle(QGraphicsSvgItem *pHandle, int nIndex, const QPointF &cAt) const
{
    if (!pHandle)
        return false;
    // A handle already recognised as the item under the press is accepted without a geometry test.
    // Text frames pass -1, which skips this shortcut and leaves only the rectangle test.
    if (mnHandleIndex == nIndex && nIndex >= 0)
        return true;
    return QRectF(pHandle->pos(), pHandle->boundingRect().size()).contains(cAt);
}

void WhiteBoardItemRect::mousePressEvent(QGraphicsSceneMouseEvent *pEvent)
{
    // mpItemUnderPress has to be set before this runs. An item that is not one of the listed
    // handles gives index -1.
    if (QGraphicsSvgItem *pHandle = dynamic_cast<QGraphicsSvgItem *>(mpItemUnderPress))
        mnHandleIndex = mlstHandles.indexOf(pHandle);
    // The handles' rectangles are in the frame's coordinates, so the press
    // is taken there too: a moved frame answers where it is drawn.
    const QPointF cAt = mapFromScene(pEvent->scenePos());
    if (mpImage && mlstHandles.size() == 6) {
        // The resize handles are tried before the close handle, so where their areas overlap,
        // resizing wins.
        static const int s_aOrder[] = {1, 2, 3, 4, 5};
        for (int k : s_aOrder) {
            if (!onHandle(mlstHandles.at(k), k, cAt))
                continue;
            SetPixmapName();
            const QRectF cBounds = sceneBoundingRect();
            if (k == 1) {
                mdX = cBounds.left();
                mdY = cBounds.top();
                mbCornerResize = true;
            } else if (k == 2 || k == 3) {
                // Dragging the top or bottom edge keeps the width and dragging a side keeps the
                // height, so the unchanged measure is stored here for the moves.
                mdWidth = cBounds.width();
                (k == 2 ? mbTopResize : mbBottomResize) = true;
            } else {
                mdHeight = cBounds.height();
                (k == 4 ? mbLeftResize : mbRightResize) = true;
            }
            // Must follow the flags set above, since they select the fixed corner.
            findFixedPoint();
            return;
        }
        if (onHandle(mpCloseHandle, 0, cAt)) {
            closePicture();
            return;
        }
    } else if (mpText && onHandle(mpCloseHandle, -1, cAt)) {
        closeText(pEvent->screenPos());
        return;
    }
    startMove(pEvent);
}

// Takes the picture and this frame off the page, then looks for the picture's copy on the other
// board and does the same there. The page, path and name are read first, as the later steps need
// them after the removal. mpView is also read after the frame is taken off, so takeOffPage() must
// leave this object alive.
void WhiteBoardItemRect::closePicture()
{
    BoardView *pOwner = owner();
    WhiteBoardController *pController = pOwner->mpController;
    mstrFilePath = pOwner->mmapImageToFile.value(mpImage);
    mbClosed = true;
    QGraphicsScene *pPage = scene();
    const QString strName = pOwner->imageName(mpImage);
    pOwner->takeOffPage(pPage, mpImage);
    pOwner->keepClosed(pPage, mpImage);
    pOwner->takeOffPage(pPage, this);
    pOwner->mmapPageToImageNames.remove(pPage, strName);
    pOwner->mpSelectedImage = nullptr;
    // Neither board may go on pointing at a picture that has left its page, so the pressed item is
    // dropped here and, for the copy, at the end.
    if (pOwner->mpPressedItem == mpImage)
        pOwner->mpPressedItem = nullptr;
    BoardView *pOther = pOwner->otherBoard();
    if (!pOther || WhiteBoardController::screenCount() < 2)
        return;
    QGraphicsScene *pTarget = nullptr;
    WhiteBoardItems *pCopy = nullptr;
    if (mpView) {
        pTarget = pController->mmapSceneToOtherScene.value(pPage, nullptr);
        if (!pOther->isVisible() || !pTarget)
            return;
        // If the other board is showing the partner page, the copy is found by file path among the
        // pictures on that page; otherwise it is looked up by name.
        if (pTarget == pOther->scene()) {
            for (auto it = pOther->mmapImageToFile.cbegin(); it != pOther->mmapImageToFile.cend() && !pCopy; ++it)
                if (it.value() == mstrFilePath && it.key()->scene() == pTarget)
                    pCopy = it.key();
        } else {
            pCopy = pOther->mmapNameToImage.value(strName, nullptr);
        }
    } else {
        if (!pOther->scene() || !pController->mmapSceneToOtherScene.contains(pOther->scene()))
            return;
        pTarget = pOwner->partnerShown() ? pOther->scene() : pOwner->partnerPage();
        pCopy = pOther->mmapNameToImage.value(strName, nullptr);
    }
    // A lookup by name can return a picture from another page, so the copy is only removed if it
    // is on the target page.
    if (!pTarget || !pCopy || pCopy->scene() != pTarget)
        return;
    const QString strCopyName = pOther->imageName(pCopy);
    pOther->takeOffPage(pTarget, pCopy);
    pOther->keepClosed(pTarget, pCopy);
    pOther->mmapPageToImageNames.remove(pTarget, strCopyName);
    if (pOther->mpSelectedImage == pCopy)
        pOther->mpSelectedImage = nullptr;
    if (pOther->mpPressedItem == pCopy)
        pOther->mpPressedItem = nullptr;
}

void WhiteBoardItemRect::closeText(const QPointF &cScreenPos)
{
    // A press outside both known screens leaves the text open.
    const QPoint cScreen = cScreenPos.toPoint();
    if (!mcPrimaryScreen.contains(cScreen) && !mcSecondScreen.contains(cScreen))
        return;
    BoardView *pOwner = owner();
    mbClosed = true;
    QGraphicsScene *pPage = scene();
    // The position is noted before the text is removed, because the copy on the partner page is
    // found by where the text stood.
    const QPoint cPlaced(int(mpText->x()), int(mpText->y()));
    QGraphicsTextItem *pText = mpText;
    pOwner->takeOffPage(pPage, this);
    pOwner->takeOffText(pPage, pText);
    BoardView *pOther = pOwner->otherBoard();
    QGraphicsScene *pPartner = pOwner->partnerPage();
    if (!pOther || !pPartner || WhiteBoardController::screenCount() < 2 || (mpView && !pOther->isVisible()))
        return;
    if (QGraphicsTextItem *pCopy =
            BoardView::textAt(pPartner, QPoint(pOwner->partnerX(cPlaced.x()), cPlaced.y())))
        pOther->takeOffText(pPartner, pCopy);
}

void WhiteBoardItemRect::startMove(QGraphicsSceneMouseEvent *pEvent)
{
    mbMoving = true;
    BoardView *pOwner = owner();
    BoardView *pOther = pOwner->otherBoard();
    // Prepares the other board for the moves that follow: it gets the same current point and, as
    // its pressed item, whatever lies at the matching place on the partner page, which may be
    // nothing.
    if (QGraphicsScene *pPartner = pOther ? pOwner->partnerPage() : nullptr) {
        pOther->mpfCurrentPoint = pOwner->mpfCurrentPoint;
        const QPoint cAt = pEvent->scenePos().toPoint();
        pOther->mpPressedItem = pPartner->itemAt(QPointF(pOwner->partnerX(cAt.x()), cAt.y()), QTransform());
        pOther->mbTextEditing = false;
    }
    // For texts the fixed point is not a corner but the last pointer position, from which
    // moveText() works out each step.
    if (mpText) {
        mdFixedX = pEvent->scenePos().x();
        mdFixedY = pEvent->scenePos().y();
        qDebug() << "Fixed Point:" << QPointF(mdFixedX, mdFixedY);
    }
}

void WhiteBoardItemRect::mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent)
{
    const QPointF P = pEvent->scenePos();
    const double fx = mdFixedX, fy = mdFixedY;
    // The corner drag ignores pointers left of or above the fixed corner, so the frame keeps its
    // last size there.
    if (mbCornerResize) {
        if (P.x() > fx && P.y() > fy)
            resizeRect(fx, fy, int(P.x() - fx), int(P.y() - fy));
        return;
    }
    // The bottom edge stays at fy. With fy = 300 a pointer at y = 250 gives a top of 250 and a
    // height of 50; at or below 300 the height becomes 0. The left handle works the same way
    // across.
    if (mbTopResize) {
        if (P.y() < fy)
            resizeRect(fx, P.y(), int(mdWidth), int(fy - P.y()));
        else
            resizeRect(fx, fy, int(mdWidth), 0);
        return;
    }
    if (mbBottomResize) {
        resizeRect(fx, fy, int(mdWidth), int(qAbs(P.y() - fy)));
        return;
    }
    if (mbLeftResize) {
        if (P.x() < fx)
            resizeRect(P.x(), fy, int(fx - P.x()), int(mdHeight));
        else
            resizeRect(fx, fy, 0, int(mdHeight));
        return;
    }
    if (mbRightResize) {
        resizeRect(fx, fy, int(qAbs(P.x() - fx)), int(mdHeight));
        return;
    }
    if (!mbMoving)
        return;
    if (mpText) {
        moveText(P);
        return;
    }
    if (!mpImage)
        return;
    const QPoint cScreen = pEvent->screenPos();
    BoardView *pOwner = owner();
    // Pictures follow the pointer on the primary screen, and on the second one only in wide mode.
    const bool bOnPrimary = mcPrimaryScreen.contains(cScreen);
    const bool bWideOnSecond = mcSecondScreen.contains(cScreen) && pOwner->wideMode();
    if (!bOnPrimary && !bWideOnSecond)
        return;
    // The views move pictures by pointer positions in their own
    // coordinates.
    const QPoint cAt = pOwner->mapFromScene(QPointF(qRound(P.x()), qRound(P.y())));
    pOwner->moveSelectedRect(cAt);
    BoardView *pOther = pOwner->otherBoard();
    if (pOther && pOwner->partnerPage())
        pOther->moveSelectedImg(cAt);
}

void WhiteBoardItemRect::moveText(const QPointF &cAt)
{
    BoardView *pOwner = owner();
    // mdWidth and mdHeight hold the step here, not a size. From (100, 50) to (108, 47) the step is
    // (8, -3); text, frame and copy all move by it, and (108, 47) becomes the start of the next
    // step.
    mdWidth = cAt.x() - mdFixedX;
    mdHeight = cAt.y() - mdFixedY;
    // Taken before the move, since the copy still stands at the place matching the old position.
    const QPoint cWas(int(mpText->x()), int(mpText->y()));
    mpText->moveBy(mdWidth, mdHeight);
    moveBy(mdWidth, mdHeight);
    pOwner->mmapTextToPos.insert(mpText, mpText->pos().toPoint());
    mdFixedX = cAt.x();
    mdFixedY = cAt.y();
    BoardView *pOther = pOwner->otherBoard();
    QGraphicsScene *pPartner = pOther ? pOwner->partnerPage() : nullptr;
    // Without a partner page textAt() is handed a null scene and has to return no text, because
    // pOther may be null inside the block.
    if (QGraphicsTextItem *pCopy = BoardView::textAt(pPartner, QPoint(pOwner->partnerX(cWas.x()), cWas.y()))) {
        pCopy->moveBy(mdWidth, mdHeight);
        pOther->mmapTextToPos.insert(pCopy, pCopy->pos().toPoint());
    }
}

void WhiteBoardItemRect::resizeRect(double dX, double dY, int nWidth, int nHeight)
{
    if (mpView && !ChkRectInPrimaryScreen())
        return;
    // The frame changes first, as the picture's position and the handles below are taken from its
    // new rectangle.
    SetRectAfterResize(dX, dY, nWidth, nHeight);
    if (!mpImage)
        return;
    // The picture is read once per drag, not at every step.
    if (!mbSourceRead) {
        mcSource = QImage(owner()->mpController->mcPictureCopies.readable(mstrFilePath));
        mbSourceRead = true;
    }
    // Each step scales from the source image, not from the last result, so shrinking and enlarging
    // within one drag does not add up losses. A zero size or an unreadable file shows an empty
    // pixmap.
    mcScaledPixmap = mcSource.isNull() || nWidth <= 0 || nHeight <= 0
        ? QPixmap()
        : QPixmap::fromImage(mcSource.scaled(nWidth, nHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    mpImage->setPixmap(mcScaledPixmap);
    mpImage->setFlag(QGraphicsItem::ItemIsMovable);
    mpImage->setFlag(QGraphicsItem::ItemIsSelectable);
    mpImage->setPos(mapToScene(rect().topLeft()));
    setPositionOfSvgItems();
}

void WhiteBoardItemRect::SetRectAfterResize(double dX, double dY, int nWidth, int nHeight)
{
    // The arguments are page coordinates but the rectangle is in the frame's own. For a frame
    // moved by 30 to the right, page x = 100 becomes 70.
    setRect(QRectF(mapFromScene(QPointF(dX, dY)), QSizeF(nWidth, nHeight)));
    BoardView *pOwner = owner();
    BoardView *pOther = pOwner->otherBoard();
    if (WhiteBoardController::screenCount() < 2 || !pOther || !pOther->isVisible() || !pOwner->partnerPage()
        || !mpImage)
        return;
    // The copy and its source are looked up once and kept until the release; if no copy is found,
    // the next step tries again.
    if (!mpCopy) {
        mpCopy = pOther->mmapNameToImage.value(pOwner->imageName(mpImage), nullptr);
        if (!mpCopy)
            return;
        PictureCopies &oCopies = pOwner->mpController->mcPictureCopies;
        mcCopySource = QImage(oCopies.readable(pOther->mmapImageToFile.value(mpCopy)));
    }
    mpCopy->setPixmap(mcCopySource.isNull() || nWidth <= 0 || nHeight <= 0
                          ? QPixmap()
                          : QPixmap::fromImage(mcCopySource.scaled(nWidth, nHeight, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation)));
    // partnerX() is given a whole number, so the fraction is added back afterwards: 100.75 becomes
    // partnerX(100) + 0.75.
    mpCopy->setPos(pOwner->partnerX(int(dX)) + (dX - int(dX)), dY);
}

void WhiteBoardItemRect::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    // Must be reset, or onHandle() would take the old handle as hit on the next press, wherever
    // that press lands.
    mnHandleIndex = -1;
    mbMoving = false;
    mbClosed = false;
    mbCornerResize = mbTopResize = mbBottomResize = mbLeftResize = mbRightResize = false;
    // The next drag reads the pictures again.
    mbSourceRead = false;
    mcSource = QImage();
    mcCopySource = QImage();
    mpCopy = nullptr;
}
