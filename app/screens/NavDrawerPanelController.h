#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zorvik::NavigationDrawer::UI {
class AboutPanel;
class HelpPanel;
class ProfilePanel;
class RatingPanel;
class TermsPanel;
}  // namespace zorvik::NavigationDrawer::UI

namespace zorvik::NavigationDrawer::Controller {

// Opens and closes the drawer's five panels. A panel opens a quarter of a second after its
// item is tapped, so the drawer has mostly slid away before the panel comes up over it.
class NavDrawerPanelController : public eng::Component {
  public:
    static constexpr float kOpenDelaySeconds = 0.25f;

    eng::Ref<UI::ProfilePanel> _profilePanel;
    eng::Ref<UI::RatingPanel> _ratingPanel;
    eng::Ref<UI::AboutPanel> _aboutPanel;
    eng::Ref<UI::TermsPanel> _termsPanel;
    eng::Ref<UI::HelpPanel> _helpPanel;
    eng::Ref<eng::Object> _btnMenu;

    void OpenProfilePanel();
    void OpenRatingPanel();
    void OpenHelpPanel();
    void OpenAboutPanel();
    void OpenTermsPanel();
    void OpenWindow(eng::Object& popup);
    void CloseAllPanel();
    void CloseWindow(eng::Object& popup);
    void SetActiveBtnMenu(bool value);

    // Closes the panel that is shown (the last in the closing order when several are) and says
    // whether there was one; the Back key asks this before anything else.
    bool closeShownPanel();

    static void registerType();

  private:
    eng::Routine openAfterDelay(eng::Ref<eng::Object> popup);
    template <typename Panel>
    void open(const eng::Ref<Panel>& panel);
};

}  // namespace zorvik::NavigationDrawer::Controller
