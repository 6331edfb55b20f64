#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace eng {

enum class AnimatorParameterType { Trigger, Bool, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    // Starting value of a bool (0 or 1) or float parameter.
    float defaultValue = 0.0f;
};

// One test a transition makes on a parameter. Triggers and bools use If / IfNot; floats compare.
struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less };
    int parameter = -1;  // index into parameters()
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimatorState {
    std::string name;
    std::string clipName;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1.0f;
    // Whether the state repeats its clip; unset: the clip's own wrap mode decides.
    std::optional<bool> loop;
};

// A move from one state (or from any state) to another, taken when every condition holds and,
// with an exit time, when the source state's normalized time passes exitTime (each pass, for a
// looping state). Over `duration` seconds the two states cross-fade.
struct AnimatorTransition {
    static constexpr int anyState = -1;
    int from = anyState;  // state index in the layer, or anyState
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // normalized time of the source state
    float duration = 0.0f;          // seconds of cross-fade
    float offset = 0.0f;            // normalized time the destination starts at
    // A transition from any state may also restart the state that is playing.
    bool canTransitionToSelf = false;
};

// A layer's states and transitions. Layers above the first override the layers below on the
// properties their clips animate, by their weight.
struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    // Index of the state with this name, or -1.
    int findState(std::string_view stateName) const;
};

// The state machine an Animator runs: parameters, layers of states with their clips, and the
// transitions between them. A shared asset, written as in docs/animation-format.md. Its clips are
// written inside the controller file or named as clip files of the same prefab or bundle; named
// ones are filled in by resolveClips before the controller is used (the prefab loader does this
// when it sets an Animator's controller field).
class AnimatorController {
  public:
    // Reads a controller; errors read "<file>: <JSON path>: <reason>" (std::runtime_error).
    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& json,
                                                        const std::string& file);
    static std::shared_ptr<AnimatorController> fromText(std::string_view text,
                                                        const std::string& file);

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }
    // Index of the parameter with this name, or -1.
    int findParameter(std::string_view parameterName) const;

    // Every clip of the controller, in the order the file lists them.
    const std::vector<std::shared_ptr<AnimationClip>>& animationClips() const { return clips_; }

    // Whether clips named as files still wait for resolveClips.
    bool needsClips() const;
    // Fills in the clips named as files through `load` (asset name -> clip; null when there is
    // none) and links every state to its clip. Throws std::runtime_error naming the controller
    // file, the JSON path and the missing clip. Calling it again does nothing.
    void resolveClips(
        const std::function<std::shared_ptr<AnimationClip>(const std::string& asset)>& load);

  private:
    void linkStates();

    std::string name_;
    std::string source_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    // Clips named as files: the slot in clips_, the asset name and where it is written.
    struct PendingClip {
        std::size_t slot;
        std::string asset;
        std::string jsonPath;
    };
    std::vector<PendingClip> pending_;
    // Where each state's clip name is written, for errors while linking.
    std::vector<std::vector<std::string>> stateClipPaths_;
};

}  // namespace eng
