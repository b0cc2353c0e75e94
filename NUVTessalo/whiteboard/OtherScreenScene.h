#ifndef OTHERSCREENSCENE_H
#define OTHERSCREENSCENE_H

#include "BoardScene.h"

class OtherScreenView;

// A page of the second screen's board; it traces its mouse events.
class OtherScreenScene : public BoardScene
{
public:
    OtherScreenScene(OtherScreenView *pView, QObject *pParent);
    ~OtherScreenScene() override;

    OtherScreenView *mpView;

protected:
    void tracePress() override;
    void traceMove(QGraphicsItem *pPressed) override;
    void traceRelease() override;
};

#endif
