#include "roomscreens.h"

#include "crandromcode.h"

#include <QCoreApplication>
#include <QGuiApplication>

// The windows themselves come with the room screens; until then the object
// keeps the texts it would show, so the rest of the program runs unchanged.

CRoomScreens::CRoomScreens(CRandromCode *pOwner)
    : QObject(pOwner)
    , mpOwner(pOwner)
{
}

CRoomScreens::~CRoomScreens() = default;

void CRoomScreens::showRoomCode(const QString &strCode)
{
    mstrCodeOnlyText = QCoreApplication::translate("CRandromCode", "Code: ") + strCode;
}

void CRoomScreens::ShowCode(int mode)
{
    Q_UNUSED(mode);
}

void CRoomScreens::hideAll(int mode)
{
    iShowingAll = (mode == 1) ? 0 : 1;
}

bool CRoomScreens::hasSecondScreen() const
{
    return QGuiApplication::screens().size() > 1;
}
