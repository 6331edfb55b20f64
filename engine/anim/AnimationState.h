#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"

namespace eng {

// One named clip of an Animation component and where its playback stands. time and speed may be
// set freely; setting time moves the playback without firing the events in between.
class AnimationState {
  public:
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip);

    const std::string& name() const { return name_; }
    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    float length() const { return clip_ ? clip_->length() : 0.0f; }

    // Seconds played (keeps counting past the length; the wrap mode maps it into the clip).
    float time = 0.0f;
    float speed = 1.0f;
    float weight = 1.0f;
    WrapMode wrapMode = WrapMode::Once;
    // Playing: time advances and the clip is sampled.
    bool enabled = false;

    float normalizedTime() const { return length() > 0.0f ? time / length() : 0.0f; }
    void setNormalizedTime(float value) { time = value * length(); }

  private:
    friend class Animation;

    std::string name_;
    std::shared_ptr<AnimationClip> clip_;
    float sampledTime_ = 0.0f;  // time at the last sample, to find the events passed since
};

}  // namespace eng
