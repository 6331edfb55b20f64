/*
 * Connects the drawer's buttons to the panels they open and passes open, close and Back requests
 * on to the drawer and the panel controller. Awake publishes a shared instance, Start adds the
 * button listeners, and OnDestroy withdraws the instance. Unassigned references are tolerated
 * throughout, so a scene may leave out a button or a panel.
 */
#include "app/screens/NavDrawerController.h"

#include "app/screens/NavDrawerPanel.h"
#include "app/screens/NavDrawerPanelController.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"

namespace zorvik::NavigationDrawer::Controller {

void NavDrawerController::Awake() {
    // The first controller to wake stays the shared instance; a later one does not replace it.
    if (!_instance) {
        _instance = this;
    }
}

void NavDrawerController::OnDestroy() {
    // Only the published controller clears the reference, so destroying a duplicate leaves the
    // first one reachable.
    if (_instance.get() == this) {
        _instance.reset();
    }
}

void NavDrawerController::Start() {
    using Open = void (NavDrawerPanelController::*)();
    // Each listener carries a pointer to the member function to call, which lets one lambda serve
    // all the buttons.
    const auto wire = [this](const eng::Ref<eng::ui::Button>& button, Open open) {
        if (button) {
            button->onClick.addListener([this, open] {
                // Checked at the click rather than at wiring time, so a panel controller that has
                // gone by then is skipped.
                if (_navDrawerPanelController) {
                    (_navDrawerPanelController.get()->*open)();
                }
            });
        }
    };
    wire(_btnProfile, &NavDrawerPanelController::OpenProfilePanel);
    wire(_btnRating, &NavDrawerPanelController::OpenRatingPanel);
    wire(_btnHelp, &NavDrawerPanelController::OpenHelpPanel);
    wire(_btnAbout, &NavDrawerPanelController::OpenAboutPanel);
    wire(_btnTerms, &NavDrawerPanelController::OpenTermsPanel);
}

void NavDrawerController::InitNavDrawer() {
    if (_navDrawerPanel) {
        _navDrawerPanel->Open();
    }
}

void NavDrawerController::CloseAllPanel() {
    if (_navDrawerPanelController) {
        _navDrawerPanelController->CloseAllPanel();
    }
}

// One press undoes one layer: with a panel over the drawer, the first press closes the panel and
// the second the drawer. A drawer already sliding shut does not count as out, so a further press
// returns false and is left to the caller.
bool NavDrawerController::onBackKey() {
    if (_navDrawerPanelController && _navDrawerPanelController->closeShownPanel()) {
        return true;
    }
    if (_navDrawerPanel && _navDrawerPanel->isOut()) {
        _navDrawerPanel->Close();
        return true;
    }
    return false;
}

void NavDrawerController::registerType() {
    eng::Registry::instance()
        .add<NavDrawerController>("NavDrawerController")
        .field("_navDrawerPanelController", &NavDrawerController::_navDrawerPanelController)
        .field("_navDrawerPanel", &NavDrawerController::_navDrawerPanel)
        .field("_btnProfile", &NavDrawerController::_btnProfile)
        .field("_btnRating", &NavDrawerController::_btnRating)
        .field("_btnHelp", &NavDrawerController::_btnHelp)
        .field("_btnAbout", &NavDrawerController::_btnAbout)
        .field("_btnTerms", &NavDrawerController::_btnTerms)
        .method("InitNavDrawer", &NavDrawerController::InitNavDrawer)
        .method("CloseAllPanel", &NavDrawerController::CloseAllPanel);
}

}  // namespace zorvik::NavigationDrawer::Controller
