#pragma once

#include "engine/core/Component.h"

namespace zorvik {

// The recording area: at start-up its rect stretches over its parent and then reaches 380 units
// further left and right and 675 further down and up, the margin the render camera's frame
// is composed in.
class RecordingAreaLayout : public eng::Component {
  public:
    void Start() override;

    static void registerType();
};

}  // namespace zorvik
