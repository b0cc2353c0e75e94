// What the engine does for the collaboration panels: the outside
// application list and the panels' refresh on a new feature list.
#include "CNUVMaster.h"

#include "CEngineWindow.h"
#include "CPartCall.h"
#include "CTpAppFeature.h"

void CNUVMaster::SlotInitTPtyAppFeture()
{
    if (!mpTpAppFeature)
        mpTpAppFeature = new CTpAppFeature(this, nullptr);
}

QStringList CNUVMaster::ThirdPartyAppNames() const
{
    return mpTpAppFeature ? mpTpAppFeature->mmapThirdPartyApp.keys() : QStringList();
}

// A participant's feature panel that has no buttons yet builds them from the
// new list; the participant list restates its labels and rows.
void CNUVMaster::SetFeatureListOnPanels()
{
    if (!mpMainWindow)
        return;
    if (QWidget *pFeatures = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("Feature_Window"))) {
        int nButtons = 0;
        PartCall::invokeReturning(pFeatures, "ButtonCount", Q_RETURN_ARG(int, nButtons));
        if (nButtons == 0)
            PartCall::invoke(pFeatures, "SetFeatures");
    }
    if (QWidget *pList = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("Participant_Window"))) {
        PartCall::invoke(pList, "SetParticiapntLabels");
        emit UpdateParticipantTable(true);
    }
}

void CNUVMaster::RefreshFeaturePanel()
{
    if (mpMainWindow)
        if (QWidget *pFeatures = EngineWindow::sidePanel(mpMainWindow, QStringLiteral("Feature_Window")))
            PartCall::invoke(pFeatures, "SetFeatButtonState");
}
