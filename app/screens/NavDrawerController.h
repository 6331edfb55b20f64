#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Button;
}  // namespace eng::ui

namespace zorvik::NavigationDrawer::UI {
class NavDrawerPanel;
}  // namespace zorvik::NavigationDrawer::UI

namespace zorvik::NavigationDrawer::Controller {

class NavDrawerPanelController;

// Wires the drawer's five panel items to the panel controller and answers the Back key while
// the drawer or one of its panels is up.
class NavDrawerController : public eng::Component {
  public:
    static inline eng::Ref<NavDrawerController> _instance;

    eng::Ref<NavDrawerPanelController> _navDrawerPanelController;
    eng::Ref<UI::NavDrawerPanel> _navDrawerPanel;
    eng::Ref<eng::ui::Button> _btnProfile;
    eng::Ref<eng::ui::Button> _btnRating;
    eng::Ref<eng::ui::Button> _btnHelp;
    eng::Ref<eng::ui::Button> _btnAbout;
    eng::Ref<eng::ui::Button> _btnTerms;

    void InitNavDrawer();
    void CloseAllPanel();

    // Back closes the panel that is shown, else the drawer when it is out; true when it did.
    bool onBackKey();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void registerType();
};

}  // namespace zorvik::NavigationDrawer::Controller
