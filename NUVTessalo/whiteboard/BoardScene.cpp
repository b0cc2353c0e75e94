/*
 * Routes mouse events on a board page to the view's selection frame. The press looks up and
 * remembers the item under the pointer, and moves and releases then reach the frame only while
 * that item is remembered. Where the press hit nothing, the frame is taken off the page and
 * dropped.
 */
#include "BoardScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QTransform>

#include "BoardView.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"

BoardScene::BoardScene(BoardView *pBoard, QObject *pParent) : QGraphicsScene(pParent), mpBoard(pBoard) {}

BoardScene::~BoardScene() = default;

void BoardScene::forgetItem(QGraphicsItem *pItem)
{
    // A press can land on a handle, which is a child of the frame, so an item that goes also
    // clears a remembered direct child of its own.
    if (mpPressedItem && (mpPressedItem == pItem || mpPressedItem->parentItem() == pItem))
        mpPressedItem = nullptr;
}

void BoardScene::mousePressEvent(QGraphicsSceneMouseEvent *pEvent)
{
    tracePress();
    mpPressedItem = itemAt(pEvent->scenePos(), QTransform());
    WhiteBoardItemRect *pFrame = mpBoard->mpFrame;
    if (!pFrame)
        return;
    if (mpPressedItem) {
        pFrame->mpItemUnderPress = mpPressedItem;
        pFrame->mousePressEvent(pEvent);
        return;
    }
    pFrame->mbMoving = false;
    if (pFrame->scene() == this) {
        // The record is told while the frame is still on this page.
        mpBoard->mpController->mcPageTop.noteLeaving(this, pFrame);
        removeItem(pFrame);
    }
    mpBoard->dropFrame();
}

void BoardScene::mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent)
{
    WhiteBoardItemRect *pFrame = mpBoard->mpFrame;
    if (!pFrame)
        return;
    if (mpPressedItem) {
        traceMove(mpPressedItem);
        pFrame->mouseMoveEvent(pEvent);
        return;
    }
    if (pFrame->scene() == this) {
        mpBoard->mpController->mcPageTop.noteLeaving(this, pFrame);
        removeItem(pFrame);
    }
}

void BoardScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent)
{
    traceRelease();
    WhiteBoardItemRect *pFrame = mpBoard->mpFrame;
    if (!pFrame)
        return;
    if (mpPressedItem) {
        pFrame->mouseReleaseEvent(pEvent);
        return;
    }
    mpBoard->dropFrame();
}
