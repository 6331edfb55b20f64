#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

namespace zorvik::NavigationDrawer::UI {

// The row of stars on the rating panel: a tap on a star chooses that many, lit up to it, and
// the panel's rate control works once a star is chosen. Each time the panel opens, none is.
class RatingStars : public eng::Component {
  public:
    // ---- set by the scene ---------------------------------------------------------------------
    // First star first; each star's button calls choose with its number (1 for the first).
    std::vector<eng::Ref<eng::ui::Text>> stars;
    eng::Ref<eng::ui::Button> rateButton;
    eng::Color litColor = eng::Color::fromBytes(0xF2, 0xB7, 0x05);
    eng::Color unlitColor = eng::Color::fromBytes(0xCA, 0xC4, 0xD0);

    void OnEnable() override;

    // count stars lit (0 to the number of stars; out-of-range counts are clamped).
    void choose(int count);
    int chosen() const { return chosen_; }

    static void registerType();

  private:
    int chosen_ = 0;
};

}  // namespace zorvik::NavigationDrawer::UI
