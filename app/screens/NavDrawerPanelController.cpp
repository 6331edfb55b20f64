/*
 * Shows and hides the drawer's five panels. Each panel's Open method goes through open to
 * OpenWindow, whose routine waits, activates the panel's object and then hands over to its Popup,
 * if it has one, for the backdrop and animation. Closing also goes through the Popup, which fades
 * and hides itself. No record is kept of which panel is open: both closing methods read that from
 * the panels' active state, walking them in opposite orders.
 */
#include "app/screens/NavDrawerPanelController.h"

#include <array>

#include "app/screens/AboutPanel.h"
#include "app/screens/HelpPanel.h"
#include "app/screens/Popup.h"
#include "app/screens/ProfilePanel.h"
#include "app/screens/RatingPanel.h"
#include "app/screens/TermsPanel.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::Controller {

namespace {

bool shownAndEnabled(const eng::Component* panel) {
    // An empty reference arrives here as null and counts as not shown, so the closing loops pass
    // over a panel that was never set.
    return panel != nullptr && panel->isActiveAndEnabled();
}

}  // namespace

// The template is defined in this file, so only calls made here can instantiate it; a caller in
// another source file would not link.
template <typename Panel>
void NavDrawerPanelController::open(const eng::Ref<Panel>& panel) {
    if (!panel) {
        eng::Log::warning("the drawer's panel controller has no such panel to open");
        return;
    }
    OpenWindow(panel->gameObject());
}

void NavDrawerPanelController::OpenProfilePanel() {
    open(_profilePanel);
}
void NavDrawerPanelController::OpenRatingPanel() {
    open(_ratingPanel);
}
void NavDrawerPanelController::OpenHelpPanel() {
    open(_helpPanel);
}
void NavDrawerPanelController::OpenAboutPanel() {
    open(_aboutPanel);
}
void NavDrawerPanelController::OpenTermsPanel() {
    open(_termsPanel);
}

void NavDrawerPanelController::OpenWindow(eng::Object& popup) {
    startRoutine("OpenWindow", openAfterDelay(eng::Ref<eng::Object>(&popup)));
}

// The reference is taken by value so that the suspended routine holds its own copy. It is tested
// after the wait because the popup may have been destroyed in the meantime.
eng::Routine NavDrawerPanelController::openAfterDelay(eng::Ref<eng::Object> popup) {
    co_await eng::seconds(kOpenDelaySeconds);
    if (!popup) {
        co_return;
    }
    popup->rectTransform().setLocalScale(eng::Vector3::one());
    popup->setActive(true);
    // Open comes after activation and works whether or not OnEnable has already made a backdrop:
    // it keeps one that is there and adds one that is missing.
    if (auto* window = popup->getComponent<UI::Popup>()) {
        window->Open();
    }
}

void NavDrawerPanelController::CloseAllPanel() {
    const std::array<eng::Component*, 5> inOrder = {_profilePanel.get(), _ratingPanel.get(),
                                                    _helpPanel.get(), _termsPanel.get(),
                                                    _aboutPanel.get()};
    for (eng::Component* panel : inOrder) {
        if (shownAndEnabled(panel)) {
            // A panel already fading out is not skipped here; its fade starts over from the
            // opacity it has reached.
            CloseWindow(panel->gameObject());
        }
    }
}

void NavDrawerPanelController::CloseWindow(eng::Object& popup) {
    if (auto* window = popup.getComponent<UI::Popup>()) {
        window->CloseWindow();
    } else {
        // Without a Popup there is no fade to wait for, so the object is hidden at once.
        popup.setActive(false);
    }
}

void NavDrawerPanelController::SetActiveBtnMenu(bool value) {
    if (_btnMenu) {
        _btnMenu->setActive(value);
    }
}

bool NavDrawerPanelController::closeShownPanel() {
    const std::array<eng::Component*, 5> inOrder = {_aboutPanel.get(), _termsPanel.get(),
                                                    _helpPanel.get(), _ratingPanel.get(),
                                                    _profilePanel.get()};
    for (eng::Component* panel : inOrder) {
        if (!shownAndEnabled(panel)) {
            continue;
        }
        auto* window = panel->gameObject().getComponent<UI::Popup>();
        // A closing panel stays active until its fade ends. With About and Terms both shown, one
        // call closes About, and a second call during that fade passes over it and closes Terms
        // instead of spending the key press on About again.
        if (window != nullptr && window->isClosing()) {
            continue;
        }
        CloseWindow(panel->gameObject());
        return true;
    }
    return false;
}

// OpenWindow, CloseWindow and closeShownPanel are not registered, so they are reached from C++ and
// not by name.
void NavDrawerPanelController::registerType() {
    eng::Registry::instance()
        .add<NavDrawerPanelController>("NavDrawerPanelController")
        .field("_profilePanel", &NavDrawerPanelController::_profilePanel)
        .field("_ratingPanel", &NavDrawerPanelController::_ratingPanel)
        .field("_aboutPanel", &NavDrawerPanelController::_aboutPanel)
        .field("_termsPanel", &NavDrawerPanelController::_termsPanel)
        .field("_helpPanel", &NavDrawerPanelController::_helpPanel)
        .field("_btnMenu", &NavDrawerPanelController::_btnMenu)
        .method("OpenProfilePanel", &NavDrawerPanelController::OpenProfilePanel)
        .method("OpenRatingPanel", &NavDrawerPanelController::OpenRatingPanel)
        .method("OpenHelpPanel", &NavDrawerPanelController::OpenHelpPanel)
        .method("OpenAboutPanel", &NavDrawerPanelController::OpenAboutPanel)
        .method("OpenTermsPanel", &NavDrawerPanelController::OpenTermsPanel)
        .method("CloseAllPanel", &NavDrawerPanelController::CloseAllPanel)
        .method("SetActiveBtnMenu", &NavDrawerPanelController::SetActiveBtnMenu);
}

}  // namespace zorvik::NavigationDrawer::Controller
