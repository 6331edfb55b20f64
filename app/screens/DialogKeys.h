#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Button;
}  // namespace eng::ui

namespace zorvik {

// The keyboard's answers to a popup of the scene: Enter presses its confirm button, Escape its
// cancel button (either may be absent: a popup that Back must leave open has no cancel). The
// editor controller asks the topmost shown popup, so one key answers one popup.
class DialogKeys : public eng::Component {
  public:
    eng::Ref<eng::ui::Button> confirmButton;
    eng::Ref<eng::ui::Button> cancelButton;

    // Presses the button of the popup shown last; false when no shown popup has one.
    static bool confirmTopmost();
    static bool cancelTopmost();

    void OnEnable() override;
    void OnDisable() override;

    static void registerType();

  private:
    static std::vector<DialogKeys*>& shown();
    static bool pressTopmost(eng::Ref<eng::ui::Button> DialogKeys::*which);
};

}  // namespace zorvik
