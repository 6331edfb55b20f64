#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace eng::media {

// Runs a callback at the end of every frame, after the frame has been rendered: where a camera
// input reads what its cameras show. Made by CameraInput; not a scene component.
class CameraCapture : public Component {
  public:
    std::function<void()> onEndOfFrame;

    void Start() override;

  private:
    Routine captureEveryFrame();
};

}  // namespace eng::media
