#pragma once

#include <memory>

#include "engine/anim/AnimationClip.h"

namespace eng {

// A clip an animator layer is playing and the weight it has in the layer's pose (below 1 while it
// cross-fades with another).
struct AnimatorClipInfo {
    std::shared_ptr<AnimationClip> clip;
    float weight = 0.0f;
};

}  // namespace eng
