#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// A disabled animator (or one with speed 0) keeps its pose and its time.
//
// The clips are bound to objects when the animator first runs and again after setController;
// from then on a frame allocates nothing. Main thread only.
class Animator : public Component {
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
    void advance(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct LayerState;
    struct Playback;

    void bind();
    void resetLayers();
    void startTransition(int layerIndex, int toState, float duration, float normalizedOffset);
    void advanceLayer(int layerIndex, float deltaTime);
    bool takeTransition(int layerIndex);
    bool conditionsHold(const AnimatorTransition& transition) const;
    void consumeTriggers(const AnimatorTransition& transition);
    void sampleLayers();
    float stateLength(const LayerState& layer, int state) const;
    bool stateLoops(int layerIndex, int state) const;
    AnimatorStateInfo stateInfo(int layerIndex, int state, double time) const;
    int parameterIndex(std::string_view name, AnimatorParameterType type) const;

    std::shared_ptr<AnimatorController> controller_;
    std::unique_ptr<AnimationBindings> bindings_;
    std::vector<LayerState> layers_;
    std::vector<float> parameterValues_;
    bool bound_ = false;
};

}  // namespace eng
