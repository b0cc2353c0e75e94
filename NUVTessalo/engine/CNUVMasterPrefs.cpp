// The engine's side of the client preferences: the auto-hide check.
#include "CNUVMaster.h"

#include "CEngineWindow.h"
#include "CPrefrences.h"

#include <QTimer>

// One timer for the repeating slide: switching auto hide on again (or
// changing the delay) restarts it instead of starting a second chain.
void CNUVMaster::CheckForAutoHideClient()
{
    if (!mpPrefrences || mpPrefrences->GetAutoHideVal() != 2)
        return;
    if (!mpAutoHideTimer) {
        mpAutoHideTimer = new QTimer(this);
        mpAutoHideTimer->setSingleShot(true);
        connect(mpAutoHideTimer, &QTimer::timeout, this, &CNUVMaster::SlotCheckForAutoHideClient);
    }
    mpAutoHideTimer->start(mpPrefrences->GetAutoHideTimeVal() * 1000);
}

void CNUVMaster::SlotCheckForAutoHideClient()
{
    if (!mpPrefrences || mpPrefrences->GetAutoHideVal() != 2)
        return;
    EngineWindow::animateOnDisplay(mpMainWindow);
    if (mpAutoHideTimer)
        mpAutoHideTimer->start(mpPrefrences->GetAutoHideTimeVal() * 1000);
}
