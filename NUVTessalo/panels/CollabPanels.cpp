/*
 * Hands the main window four factories, each keyed by a panel name and building its panel from the
 * area widget and the window. Registering creates no panel; that happens when a factory is run.
 * The lambdas capture nothing, so they depend on no state here.
 */
#include "CollabPanels.h"

#include "CChatWindow.h"
#include "CFeaturesWindow.h"
#include "CMainWindow.h"
#include "CParticipantWindow.h"
#include "CThirdPartyApp.h"

namespace CollabPanels {

void registerAll()
{
    // The cast makes the lambda return a plain QWidget pointer, the same type for all four
    // factories, instead of the concrete panel class.
    CMainWindow::RegisterDefaultSidePanel(QStringLiteral("Feature_Window"), [](QWidget *pArea, CMainWindow *pWindow) {
        return static_cast<QWidget *>(new CFeaturesWindow(pArea, pWindow));
    });
    CMainWindow::RegisterDefaultSidePanel(QStringLiteral("Participant_Window"),
                                          [](QWidget *pArea, CMainWindow *pWindow) {
                                              return static_cast<QWidget *>(new CParticipantWindow(pArea, pWindow));
                                          });
    CMainWindow::RegisterDefaultSidePanel(QStringLiteral("Chat_Window"), [](QWidget *pArea, CMainWindow *pWindow) {
        return static_cast<QWidget *>(new CChatWindow(pArea, pWindow));
    });
    CMainWindow::RegisterDefaultSidePanel(QStringLiteral("ThirdPartyApp_Window"),
                                          [](QWidget *pArea, CMainWindow *pWindow) {
                                              return static_cast<QWidget *>(new CThirdPartyApp(pArea, pWindow));
                                          });
}

} // namespace CollabPanels
