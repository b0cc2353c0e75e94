#ifndef WHITEBOARDSCENE_H
#define WHITEBOARDSCENE_H

#include "BoardScene.h"

class WhiteBoardView;

// A page of the primary board.
class WhiteBoardScene : public BoardScene
{
public:
    WhiteBoardScene(WhiteBoardView *pView, QObject *pParent);
    ~WhiteBoardScene() override;

    WhiteBoardView *mpView;
};

#endif
