#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zorvik::NavigationDrawer::Controller {

class NavDrawerController;

// Start-up hook of the drawer. With openDrawerOnStart it shows the loading panel, waits two
// seconds and pulls the drawer out; the main scene leaves that off, because a drawer that
// slides over the catalogue by itself hides what the user opened the app for.
class MainController : public eng::Component {
  public:
    static constexpr float kOpenDelaySeconds = 2.0f;

    eng::Ref<NavDrawerController> _navDrawerController;
    bool openDrawerOnStart = false;

    void Start() override;
    void Initialize();

    static void registerType();

  private:
    eng::Routine openDrawerAfterLoading();
};

}  // namespace zorvik::NavigationDrawer::Controller
