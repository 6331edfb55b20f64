#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
}  // namespace eng

namespace zorvik {

// A theme's colours for the editor's beat overlay, and animations that pause with the song.
class OverlayColorSet : public eng::Component {
  public:
    std::vector<eng::Color> beatColors;
    eng::Color restColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<eng::Ref<eng::Animator>> animators;

    // true: the animators halt (speed 0); false: they play on (speed 1, enabled).
    void Enable(bool isPaused);

    void OnEnable() override;
    void OnDisable() override;

    static void registerType();

  private:
    eng::Event<bool>::Token songPausedToken_ = 0;
    bool listening_ = false;
};

}  // namespace zorvik
