#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorClipInfo.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/core/Component.h"

namespace eng {

class AnimationBindings;

// Runs an AnimatorController on its object: every frame, between Update and LateUpdate and on game
// time scaled by `speed`, each layer advances its state (and the state it cross-fades to), takes
// the transitions whose conditions hold, fires the clip events it passed and writes the animated
// properties. Only properties that the controller's clips animate are written; a property that
// the playing state does not animate gets the value it had when the animator bound its clips.
// A disabled animator (or one with speed 0) keeps its pose and its time; an animator disabled
// right after Play first shows the pose of the state it was switched to.
//
// The clips are bound to objects when the animator first runs and again after setController;
// from then on a frame allocates nothing. Main thread only.
class Animator : public Component, public AnimationSystem::Animated {
  public:
    Animator();
    ~Animator() override;

    // Multiplies every state's speed (0 freezes the pose, 1 plays at authored speed).
    float speed = 1.0f;

    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    // Replaces the controller; every layer starts in its default state, parameters at their
    // defaults. Throws std::runtime_error when a clip targets a path under this object that does
    // not exist, or when the first layer has no clip.
    void setController(std::shared_ptr<AnimatorController> controller);
    // The controller, for its clip list: runtimeAnimatorController()->animationClips().
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const {
        return controller_;
    }

    // Switches a layer to a state at once (ending any cross-fade). layer -1: the first layer that
    // has the state. normalizedTime -infinity: a state that is already playing goes on from
    // where it is, any other starts at 0. An unknown state logs a warning and changes nothing.
    void Play(const std::string& stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    // Like Play, over `duration` seconds of cross-fade from the current pose.
    void CrossFade(const std::string& stateName, float duration, int layer = -1,
                   float normalizedTime = -std::numeric_limits<float>::infinity());

    // Parameters by name; an unknown name or a parameter of another type logs a warning. A
    // trigger stays set until a transition uses it or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // The clips the layer plays now with their weights (two while it cross-fades). Empty for a
    // layer that does not exist.
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being faded to; an empty name when the layer is not in a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // One step of the animation pass; the scene's frame calls it (tests may too).
    void advance(float deltaTime) override;
    Component& component() override { return *this; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Playback {
        int state = -1;
        double time = 0.0;      // seconds played in the state, at its speed
        double previous = 0.0;  // time before this frame's step, for events
    };
    struct LayerState {
        Playback current;
        Playback next;  // the state faded to while fading
        bool fading = false;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        float weight = 1.0f;
        std::vector<int> slots;        // properties this layer's clips animate
        std::vector<int> clipOfState;  // bound clip per state, -1 for none
    };
    struct EventSpan {
        const AnimationClip* clip = nullptr;
        double from = 0.0;
        double to = 0.0;
        WrapMode mode = WrapMode::Once;
    };

    void bind();
    void resetLayers();
    int layerOf(const std::string& stateName, int layer) const;
    void enter(LayerState& layer, Playback& playback, int state, float normalizedTime);
    void stepLayer(int layerIndex, float deltaTime);
    bool takeTransition(int layerIndex);
    bool exitTimePassed(int layerIndex, const AnimatorTransition& transition) const;
    bool conditionsHold(const AnimatorTransition& transition) const;
    void consumeTriggers(const AnimatorTransition& transition);
    void start(int layerIndex, int toState, float duration, float normalizedOffset);
    void sample();
    void fireEvents();
    float length(int layerIndex, int state) const;
    bool loops(int layerIndex, int state) const;
    WrapMode wrapOf(int layerIndex, int state) const;
    AnimatorStateInfo info(int layerIndex, const Playback& playback) const;
    int parameter(std::string_view name, AnimatorParameterType type) const;
    bool validLayer(int layer) const;

    std::shared_ptr<AnimatorController> controller_;
    std::unique_ptr<AnimationBindings> bindings_;
    std::vector<LayerState> layers_;
    std::vector<float> parameterValues_;
    std::vector<EventSpan> eventSpans_;
    bool bound_ = false;
    bool bindFailed_ = false;
    bool playedSinceSample_ = false;  // a Play that no frame has shown yet
};

}  // namespace eng
