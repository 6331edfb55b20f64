/*
 * Keeps the star colours and the rate button in step with one chosen count. Every change goes
 * through choose, including the reset to zero when enabled.
 */
#include "app/screens/RatingStars.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace zorvik::NavigationDrawer::UI {

void RatingStars::OnEnable() {
    choose(0);
}

void RatingStars::choose(int count) {
    // With five stars, choose(3) lights indexes 0 to 2, and choose(9) is cut to 5 and lights them
    // all.
    chosen_ = std::clamp(count, 0, static_cast<int>(stars.size()));
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (stars[i]) {
            stars[i]->color = static_cast<int>(i) < chosen_ ? litColor : unlitColor;
        }
    }
    if (rateButton) {
        rateButton->interactable = chosen_ > 0;
    }
}

void RatingStars::registerType() {
    eng::Registry::instance()
        .add<RatingStars>("RatingStars")
        .field("stars", &RatingStars::stars)
        .field("rateButton", &RatingStars::rateButton)
        .field("litColor", &RatingStars::litColor)
        .field("unlitColor", &RatingStars::unlitColor)
        .method("choose", &RatingStars::choose);
}

}  // namespace zorvik::NavigationDrawer::UI
