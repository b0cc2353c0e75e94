/*
 * Builds a primary board page that keeps its view's pointer.
 */
#include "WhiteBoardScene.h"

#include "WhiteBoardView.h"

WhiteBoardScene::WhiteBoardScene(WhiteBoardView *pView, QObject *pParent) : BoardScene(pView, pParent), mpView(pView)
{
}

WhiteBoardScene::~WhiteBoardScene() = default;
