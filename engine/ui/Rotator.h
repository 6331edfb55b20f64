#pragma once

#include "engine/core/Component.h"

namespace eng::ui {

// Turns its object steadily about the screen axis, on real time so it keeps turning while the
// game clock is paused: the busy indicator of loading screens.
class Rotator : public Component {
  public:
    // Positive turns counter-clockwise, as rotation angles do (y up).
    float degreesPerSecond = -270.0f;

    void Update() override;
};

}  // namespace eng::ui
