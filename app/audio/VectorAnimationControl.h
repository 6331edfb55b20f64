#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
}  // namespace eng

namespace zorvik {

// A set of a theme's animations that play and halt with the preview.
class VectorAnimationControl : public eng::Component {
  public:
    // The first one created.
    static inline eng::Ref<VectorAnimationControl> _instance;

    std::vector<eng::Ref<eng::Animator>> otherAnimator;

    // Every animator at speed 1 and enabled.
    void playAnimation();
    // Every animator at speed 0 (they stay enabled, holding their pose).
    void stopAnimation();

    void Awake() override;

    static void registerType();
};

}  // namespace zorvik
