/*
 * Optionally opens the drawer a while after start, behind the loading panel. Start launches a
 * routine that shows the panel, waits, calls Initialize and then takes the panel down; Initialize
 * can also be called by itself through the registry.
 */
#include "app/screens/MainController.h"

#include "app/catalogue/LoadingPanel.h"
#include "app/screens/NavDrawerController.h"
#include "engine/core/Registry.h"

namespace zorvik::NavigationDrawer::Controller {

void MainController::Start() {
    if (openDrawerOnStart) {
        startRoutine("openDrawerAfterLoading", openDrawerAfterLoading());
    }
}

eng::Routine MainController::openDrawerAfterLoading() {
    using Loading::LoadingPanel;
    if (LoadingPanel* loading = LoadingPanel::Instance()) {
        loading->LoadingStart(Loading::ELoading::LoadData);
    }
    co_await eng::seconds(kOpenDelaySeconds);
    Initialize();
    // Looked up again rather than kept across the wait, since the panel may have gone in the
    // meantime.
    if (LoadingPanel* loading = LoadingPanel::Instance()) {
        loading->LoadingStop();
    }
}

void MainController::Initialize() {
    // Without a drawer controller assigned this does nothing, and the loading panel is still
    // stopped afterwards.
    if (_navDrawerController) {
        _navDrawerController->InitNavDrawer();
    }
}

void MainController::registerType() {
    eng::Registry::instance()
        .add<MainController>("MainController")
        .field("_navDrawerController", &MainController::_navDrawerController)
        .field("openDrawerOnStart", &MainController::openDrawerOnStart)
        .method("Initialize", &MainController::Initialize);
}

}  // namespace zorvik::NavigationDrawer::Controller
