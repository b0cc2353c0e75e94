/*
 * Supplies the second screen's board page with log lines for press, move and release; the mouse
 * handling itself is left to BoardScene.
 */
#include "OtherScreenScene.h"

#include <QGraphicsRectItem>

#include "CNUVFunc.h"
#include "OtherScreenView.h"
#include "WhiteBoardItems.h"

OtherScreenScene::OtherScreenScene(OtherScreenView *pView, QObject *pParent)
    : BoardScene(pView, pParent), mpView(pView)
{
}

OtherScreenScene::~OtherScreenScene() = default;

void OtherScreenScene::tracePress() { CNUVFunc::WriteLog(QStringLiteral("OSS"), QStringLiteral("MP")); }

// pPressed must not be null, since its type decides whether a second line follows the first; other
// item types get one line.
void OtherScreenScene::traceMove(QGraphicsItem *pPressed)
{
    CNUVFunc::WriteLog(QStringLiteral("OSSMM"), QStringLiteral("MMPSEL"));
    if (pPressed->type() == WhiteBoardItems::Type)
        CNUVFunc::WriteLog(QStringLiteral("OSSMM"), QStringLiteral("MMPSEL"));
    else if (pPressed->type() == QGraphicsRectItem::Type)
        CNUVFunc::WriteLog(QStringLiteral("OSSMM"), QStringLiteral("MMRSEL"));
}

void OtherScreenScene::traceRelease() { CNUVFunc::WriteLog(QStringLiteral("OSSMR"), QStringLiteral("MRE")); }
