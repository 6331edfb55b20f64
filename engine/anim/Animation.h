#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Component.h"

namespace eng {

class AnimationBindings;

// Plays named clips on its object without a state machine. Each clip has an AnimationState named
// like the clip. Sampled in the same pass as Animator, on game time; a clip that does not loop
// stops on its last frame and its state stops playing. Only properties the clips animate are
// written. Main thread only.
class Animation : public Component, public AnimationSystem::Animated {
  public:
    Animation();
    ~Animation() override;

    // The clip Play() plays; also one of `clips`.
    std::shared_ptr<AnimationClip> clip;
    std::vector<std::shared_ptr<AnimationClip>> clips;
    // Plays `clip` when the component is first enabled.
    bool playAutomatically = true;

    // Plays `clip` / the named clip and stops every other. A clip that is already playing goes
    // on without rewinding; a stopped one starts from 0. False when there is no such clip.
    bool Play();
    bool Play(std::string_view name);
    // Stops every clip / the named one and rewinds it to 0 (the pose stays as last sampled).
    void Stop();
    void Stop(std::string_view name);
    void Rewind(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;

    // The state of a clip by name; null when there is none.
    AnimationState* state(std::string_view name);
    const AnimationState* state(std::string_view name) const;
    AnimationState* operator[](std::string_view name) { return state(name); }
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    // Adds a clip under a name (its own name when empty) and binds it.
    void AddClip(std::shared_ptr<AnimationClip> newClip, std::string name = {});

    // One step of the animation pass; the scene's frame calls it (tests may too).
    void advance(float deltaTime) override;
    Component& component() override { return *this; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void bind();

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::unique_ptr<AnimationBindings> bindings_;
    bool bound_ = false;
    bool autoPlayed_ = false;
};

}  // namespace eng
