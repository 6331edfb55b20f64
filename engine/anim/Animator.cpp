/*
 * Plays an AnimatorController's states on an object. For each layer of the controller a LayerState
 * holds the playing state, the state being faded to and the fade's progress. AnimationSystem calls
 * advance, which binds on first use, steps times and transitions, writes the blended pose and
 * fires events last. layers_ runs parallel to the controller's layers and parameterValues_ to its
 * parameters, so one index serves both; setController rebuilds them together. Play, CrossFade and
 * the parameter setters change this state between steps.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/anim/AnimationBindings.h"
#include "engine/anim/ClipTiming.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace eng {

namespace {

// Turns seconds into passes through the clip: 1.5 seconds of a 2-second clip is 0.75. A length of
// 0 cannot be divided by, so such a state counts as finished as soon as its time is above 0.
double normalized(double time, float length) {
    return length > 0.0f ? time / length : (time > 0.0 ? 1.0 : 0.0);
}

// Needs a controller with at least one layer, as front() on an empty list is undefined.
bool firstLayerHasClip(const AnimatorController& controller) {
    const auto& states = controller.layers().front().states;
    return std::any_of(states.begin(), states.end(),
                       [](const AnimatorState& state) { return state.clip != nullptr; });
}

}  // namespace

Animator::Animator() = default;

// leave does nothing for a component that is not in the list, so calling it from OnDisable,
// OnDestroy and here is harmless. It keeps the system from holding a pointer to a destroyed
// animator.
Animator::~Animator() {
    AnimationSystem::leave(*this);
}

// The checks come before any member changes, so when one throws, the previous controller and its
// playback stay as they were. A null controller skips them and leaves the animator idle.
void Animator::setController(std::shared_ptr<AnimatorController> controller) {
    if (controller) {
        if (controller->needsClips()) {
            throw std::runtime_error(controller->source() +
                                     ": the controller names clip files that were not loaded");
        }
        if (!firstLayerHasClip(*controller)) {
            throw std::runtime_error(controller->source() +
                                     ": /layers/0: the controller's first "
                                     "layer has no clip");
        }
        for (const auto& clip : controller->animationClips()) {
            AnimationBindings::check(gameObject(), *clip);
        }
    }
    controller_ = std::move(controller);
    // These bindings belong to the old controller's clips. Clearing the flags makes the next
    // advance bind again, also after an earlier failure.
    bindings_.reset();
    bound_ = false;
    bindFailed_ = false;
    resetLayers();
}

// Puts each layer in its default state and each parameter at its default value. Without a
// controller layers_ stays empty, so validLayer refuses any index; methods that test it first can
// then use controller_ without a null check.
void Animator::resetLayers() {
    layers_.clear();
    parameterValues_.clear();
    eventSpans_.clear();
    if (!controller_) {
        return;
    }
    for (const AnimatorLayer& layer : controller_->layers()) {
        LayerState state;
        state.weight = layer.weight;
        state.current.state = layer.defaultState;
        layers_.push_back(std::move(state));
    }
    for (const AnimatorParameter& p : controller_->parameters()) {
        parameterValues_.push_back(p.defaultValue);
    }
    // A step records at most two spans per layer, one for the current state and one for the state
    // being faded to. With the room reserved here, stepLayer adds them without allocating.
    eventSpans_.reserve(layers_.size() * 2);
}

// Runs late, on the first advance, and marks itself done at once so that a failure is logged one
// time and not again each frame.
void Animator::bind() {
    bound_ = true;
    if (!controller_) {
        return;
    }
    std::vector<const AnimationClip*> clips;
    for (const auto& clip : controller_->animationClips()) {
        clips.push_back(clip.get());
    }
    try {
        bindings_ = std::make_unique<AnimationBindings>(gameObject(), clips);
    } catch (const std::exception& e) {
        // The hierarchy changed since the controller was checked; keep the object as it is.
        bindFailed_ = true;
        Log::error("Animator on \"" + gameObject().name() + "\": " + e.what());
        return;
    }
    // Translates each layer's states into clip indices of the bindings and gathers the slots that
    // those clips drive. A slot shared by several clips is listed once: {0, 1} and {1, 2} give {0,
    // 1, 2}. A state without a bound clip keeps a negative index, so that clipOfState still lines
    // up with the states.
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        LayerState& layer = layers_[l];
        layer.clipOfState.clear();
        layer.slots.clear();
        for (const AnimatorState& state : controller_->layers()[l].states) {
            const int clip = bindings_->indexOf(state.clip.get());
            layer.clipOfState.push_back(clip);
            if (clip < 0) {
                continue;
            }
            for (int slot : bindings_->slotsOf(clip)) {
                if (std::find(layer.slots.begin(), layer.slots.end(), slot) == layer.slots.end()) {
                    layer.slots.push_back(slot);
                }
            }
        }
    }
}

bool Animator::validLayer(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size());
}

int Animator::layerCount() const {
    return static_cast<int>(layers_.size());
}

float Animator::GetLayerWeight(int layer) const {
    return validLayer(layer) ? layers_[static_cast<std::size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (validLayer(layer)) {
        layers_[static_cast<std::size_t>(layer)].weight = weight;
    }
}

// Gives 0 for no state and for a state without a clip. layerIndex is not checked and must be
// valid.
float Animator::length(int layerIndex, int state) const {
    if (state < 0) {
        return 0.0f;
    }
    const auto& s = controller_->layers()[static_cast<std::size_t>(layerIndex)]
                        .states[static_cast<std::size_t>(state)];
    return s.clip ? s.clip->length() : 0.0f;
}

// The state's optional loop setting overrides the clip's wrap mode. Unset leaves the clip's mode,
// false forces Once, and true forces looping but keeps PingPong if the clip has it. Needs a valid
// state, unlike length.
WrapMode Animator::wrapOf(int layerIndex, int state) const {
    const auto& s = controller_->layers()[static_cast<std::size_t>(layerIndex)]
                        .states[static_cast<std::size_t>(state)];
    const WrapMode clipMode = s.clip ? s.clip->wrapMode() : WrapMode::Once;
    if (!s.loop) {
        return clipMode;
    }
    if (*s.loop) {
        return clipMode == WrapMode::PingPong ? WrapMode::PingPong : WrapMode::Loop;
    }
    return WrapMode::Once;
}

bool Animator::loops(int layerIndex, int state) const {
    return wrapOf(layerIndex, state) != WrapMode::Once;
}

// A layer of 0 or more is the only one searched. A negative layer searches them all, and the first
// that has the state wins. Returns -1 when the state is not found.
int Animator::layerOf(const std::string& stateName, int layer) const {
    if (!controller_) {
        return -1;
    }
    if (layer >= 0) {
        return validLayer(layer) &&
                       controller_->layers()[static_cast<std::size_t>(layer)].findState(
                           stateName) >= 0
                   ? layer
                   : -1;
    }
    for (std::size_t l = 0; l < controller_->layers().size(); ++l) {
        if (controller_->layers()[l].findState(stateName) >= 0) {
            return static_cast<int>(l);
        }
    }
    return -1;
}

// layer must be an element of layers_, because its index is worked out from its address. An offset
// of 0.5 in a 2-second clip becomes 1.0 second. Setting previous to the same time keeps the jump
// itself from counting as played time, which would fire events or pass an exit time.
void Animator::enter(LayerState& layer, Playback& playback, int state, float normalizedTime) {
    const int layerIndex = static_cast<int>(&layer - layers_.data());
    playback.state = state;
    playback.time = static_cast<double>(normalizedTime) * length(layerIndex, state);
    playback.previous = playback.time;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    const int l = layerOf(stateName, layer);
    if (l < 0) {
        Log::warning("Animator on \"" + gameObject().name() + "\": no state \"" + stateName + "\"");
        return;
    }
    LayerState& state = layers_[static_cast<std::size_t>(l)];
    const int index = controller_->layers()[static_cast<std::size_t>(l)].findState(stateName);
    // Negative infinity means "keep the time if this state is already playing".
    const bool keepTime = std::isinf(normalizedTime) && normalizedTime < 0.0f;
    // If the state is the target of the running fade, its playback becomes current with its time
    // intact. If it is already current, nothing moves. Otherwise it is entered, at 0 when no time
    // was given.
    if (keepTime && state.fading && state.next.state == index) {
        state.current = state.next;
    } else if (!(keepTime && state.current.state == index)) {
        enter(state, state.current, index, keepTime ? 0.0f : normalizedTime);
    }
    state.fading = false;
    // Tells OnDisable that the pose on the object is older than the state just chosen.
    playedSinceSample_ = true;
}

void Animator::CrossFade(const std::string& stateName, float duration, int layer,
                         float normalizedTime) {
    const int l = layerOf(stateName, layer);
    if (l < 0) {
        Log::warning("Animator on \"" + gameObject().name() + "\": no state \"" + stateName + "\"");
        return;
    }
    const int index = controller_->layers()[static_cast<std::size_t>(l)].findState(stateName);
    const bool keepTime = std::isinf(normalizedTime) && normalizedTime < 0.0f;
    // Here negative infinity just means 0: a state that is already playing starts over, where Play
    // would let it run on. A duration of 0 or less switches at once.
    start(l, index, duration, keepTime ? 0.0f : normalizedTime);
}

// A parameter of another type is treated like a missing one: a warning and -1. The setters then do
// nothing, and the getters return false or 0.
int Animator::parameter(std::string_view name, AnimatorParameterType type) const {
    const int index = controller_ ? controller_->findParameter(name) : -1;
    if (index < 0 || controller_->parameters()[static_cast<std::size_t>(index)].type != type) {
        Log::warning("Animator on \"" + gameObject().name() + "\": no parameter \"" +
                     std::string(name) + "\" of that type");
        return -1;
    }
    return index;
}

void Animator::SetTrigger(std::string_view name) {
    const int p = parameter(name, AnimatorParameterType::Trigger);
    if (p >= 0) {
        // Bools and triggers share the float storage as 0 and 1. A trigger stays set until a
        // transition that tests it is taken, ResetTrigger is called or the controller is replaced.
        parameterValues_[static_cast<std::size_t>(p)] = 1.0f;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    const int p = parameter(name, AnimatorParameterType::Trigger);
    if (p >= 0) {
        parameterValues_[static_cast<std::size_t>(p)] = 0.0f;
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    const int p = parameter(name, AnimatorParameterType::Bool);
    if (p >= 0) {
        parameterValues_[static_cast<std::size_t>(p)] = value ? 1.0f : 0.0f;
    }
}

void Animator::SetFloat(std::string_view name, float value) {
    const int p = parameter(name, AnimatorParameterType::Float);
    if (p >= 0) {
        parameterValues_[static_cast<std::size_t>(p)] = value;
    }
}

bool Animator::GetBool(std::string_view name) const {
    const int p = parameter(name, AnimatorParameterType::Bool);
    return p >= 0 && parameterValues_[static_cast<std::size_t>(p)] != 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    const int p = parameter(name, AnimatorParameterType::Float);
    return p >= 0 ? parameterValues_[static_cast<std::size_t>(p)] : 0.0f;
}

AnimatorStateInfo Animator::info(int layerIndex, const Playback& playback) const {
    AnimatorStateInfo result;
    if (playback.state < 0) {
        return result;
    }
    const auto& state = controller_->layers()[static_cast<std::size_t>(layerIndex)]
                            .states[static_cast<std::size_t>(playback.state)];
    result.name = state.name;
    result.length = length(layerIndex, playback.state);
    // Not wrapped, so it keeps counting: 5 seconds into a 2-second loop reads 2.5, two full passes
    // and a half.
    result.normalizedTime = static_cast<float>(normalized(playback.time, result.length));
    result.speed = state.speed;
    result.loop = loops(layerIndex, playback.state);
    return result;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!validLayer(layer)) {
        return {};
    }
    return info(layer, layers_[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!validLayer(layer) || !layers_[static_cast<std::size_t>(layer)].fading) {
        return {};
    }
    return info(layer, layers_[static_cast<std::size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return validLayer(layer) && layers_[static_cast<std::size_t>(layer)].fading;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    std::vector<AnimatorClipInfo> clips;
    if (!validLayer(layer)) {
        return clips;
    }
    const LayerState& state = layers_[static_cast<std::size_t>(layer)];
    const auto& states = controller_->layers()[static_cast<std::size_t>(layer)].states;
    // With 0.1 of a 0.4-second fade elapsed, fade is 0.25, so the current clip reports 0.75 and
    // the next 0.25. The layer's own weight is not included.
    const float fade = state.fading && state.fadeDuration > 0.0f
                           ? std::clamp(state.fadeElapsed / state.fadeDuration, 0.0f, 1.0f)
                           : 0.0f;
    if (state.current.state >= 0) {
        if (const auto& clip = states[static_cast<std::size_t>(state.current.state)].clip) {
            clips.push_back({clip, state.fading ? 1.0f - fade : 1.0f});
        }
    }
    if (state.fading && state.next.state >= 0) {
        if (const auto& clip = states[static_cast<std::size_t>(state.next.state)].clip) {
            clips.push_back({clip, fade});
        }
    }
    return clips;
}

// Shared by CrossFade and the transitions. Without a duration the target replaces the current
// state and ends a running fade. Otherwise it becomes next, and the fade counts from 0.
void Animator::start(int layerIndex, int toState, float duration, float normalizedOffset) {
    LayerState& layer = layers_[static_cast<std::size_t>(layerIndex)];
    if (duration <= 0.0f) {
        enter(layer, layer.current, toState, normalizedOffset);
        layer.fading = false;
        return;
    }
    if (layer.fading) {
        // An interrupting transition fades from the state that was being faded to.
        layer.current = layer.next;
    }
    enter(layer, layer.next, toState, normalizedOffset);
    layer.fading = true;
    layer.fadeElapsed = 0.0f;
    layer.fadeDuration = duration;
}

// The conditions are joined by "and", so a transition without any holds at once and is limited by
// its exit time alone.
bool Animator::conditionsHold(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& c : transition.conditions) {
        const float value = parameterValues_[static_cast<std::size_t>(c.parameter)];
        switch (c.mode) {
            case AnimatorCondition::Mode::If:
                if (value == 0.0f) {
                    return false;
                }
                break;
            case AnimatorCondition::Mode::IfNot:
                if (value != 0.0f) {
                    return false;
                }
                break;
            case AnimatorCondition::Mode::Greater:
                // Written as a negated comparison so that a NaN parameter fails both Greater and
                // Less.
                if (!(value > c.threshold)) {
                    return false;
                }
                break;
            case AnimatorCondition::Mode::Less:
                if (!(value < c.threshold)) {
                    return false;
                }
                break;
        }
    }
    return true;
}

// Runs only for the transition being taken. Parameters belong to the whole animator and layers
// step in order, so a trigger used up by layer 0 is no longer set when layer 1 steps.
void Animator::consumeTriggers(const AnimatorTransition& transition) {
    for (const AnimatorCondition& c : transition.conditions) {
        if (controller_->parameters()[static_cast<std::size_t>(c.parameter)].type ==
            AnimatorParameterType::Trigger) {
            parameterValues_[static_cast<std::size_t>(c.parameter)] = 0.0f;
        }
    }
}

// Measures the current state, also during a fade, over the stretch from previous to time that the
// last step played.
bool Animator::exitTimePassed(int layerIndex, const AnimatorTransition& transition) const {
    if (!transition.exitTime) {
        return true;
    }
    const LayerState& layer = layers_[static_cast<std::size_t>(layerIndex)];
    const float len = length(layerIndex, layer.current.state);
    const double before = normalized(layer.current.previous, len);
    const double now = normalized(layer.current.time, len);
    const double exit = *transition.exitTime;
    // These cases compare the total time, so once passed the test stays true. For a loop, an exit
    // time of 1.5 means from the middle of the second pass on.
    if (!loops(layerIndex, layer.current.state) || exit >= 1.0) {
        return now >= exit;
    }
    // A looping state passes its exit time once per loop.
    const double passed = std::floor(now - exit) - std::floor(before - exit);
    // With an exit time of 0.25, a step from 1.2 to 1.3 gives floor(1.05) - floor(0.95) = 1 and
    // passes. A step from 1.1 to 1.2 gives 0 - 0 and does not.
    return passed >= 1.0;
}

// Takes at most one transition per call, and within each group the first in the controller's order
// that holds.
bool Animator::takeTransition(int layerIndex) {
    LayerState& layer = layers_[static_cast<std::size_t>(layerIndex)];
    const auto& transitions =
        controller_->layers()[static_cast<std::size_t>(layerIndex)].transitions;
    // Transitions from any state first; they may interrupt a cross-fade.
    for (const AnimatorTransition& t : transitions) {
        if (t.from != AnimatorTransition::anyState) {
            continue;
        }
        // During a fade the state being entered counts as playing. Otherwise a condition that
        // stays true would start the same fade anew on each step.
        const int playing = layer.fading ? layer.next.state : layer.current.state;
        if (t.to == playing && !t.canTransitionToSelf) {
            continue;
        }
        if (conditionsHold(t) && (!t.exitTime || exitTimePassed(layerIndex, t))) {
            consumeTriggers(t);
            start(layerIndex, t.to, t.duration, t.offset);
            return true;
        }
    }
    // Transitions from a particular state wait until the fade has ended and its target is current.
    if (layer.fading) {
        return false;
    }
    for (const AnimatorTransition& t : transitions) {
        if (t.from != layer.current.state) {
            continue;
        }
        if (conditionsHold(t) && exitTimePassed(layerIndex, t)) {
            consumeTriggers(t);
            start(layerIndex, t.to, t.duration, t.offset);
            return true;
        }
    }
    return false;
}

// The order matters: times move first, then the spans for events are recorded, then a finished
// fade is closed, then transitions are tested. A state reached here shows its start offset in this
// frame and first advances in the next.
void Animator::stepLayer(int layerIndex, float deltaTime) {
    LayerState& layer = layers_[static_cast<std::size_t>(layerIndex)];
    const auto& states = controller_->layers()[static_cast<std::size_t>(layerIndex)].states;
    const auto stepPlayback = [&](Playback& playback) {
        // Set even without a state, so that previous to time is exactly this step's stretch.
        playback.previous = playback.time;
        if (playback.state >= 0) {
            playback.time += static_cast<double>(deltaTime) *
                             states[static_cast<std::size_t>(playback.state)].speed;
        }
    };
    stepPlayback(layer.current);
    if (layer.fading) {
        stepPlayback(layer.next);
        layer.fadeElapsed += deltaTime;
    }
    const auto keepSpan = [&](const Playback& playback) {
        // Time that stands still or runs backwards, as with a negative speed, records no span and
        // so fires no events.
        if (playback.state < 0 || playback.time <= playback.previous) {
            return;
        }
        const auto& clip = states[static_cast<std::size_t>(playback.state)].clip;
        if (clip && !clip->events().empty() && eventSpans_.size() < eventSpans_.capacity()) {
            eventSpans_.push_back(
                {clip.get(), playback.previous, playback.time, wrapOf(layerIndex, playback.state)});
        }
    };
    // Recorded before the fade is closed below, so the outgoing state's last stretch still fires
    // its events.
    keepSpan(layer.current);
    if (layer.fading) {
        keepSpan(layer.next);
    }
    // The target keeps its time as it becomes current. takeTransition then already sees it, so a
    // transition out of it can start in this same step.
    if (layer.fading && layer.fadeElapsed >= layer.fadeDuration) {
        layer.current = layer.next;
        layer.fading = false;
    }
    takeTransition(layerIndex);
}

// Rebuilds the whole pose from the layers' present times without advancing anything, so OnDisable
// can call it too. Needs bindings_ to exist.
void Animator::sample() {
    bindings_->beginPose();
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        LayerState& layer = layers_[l];
        bindings_->beginLayer();
        const int li = static_cast<int>(l);
        const auto addPlayback = [&](const Playback& playback, float weight) {
            if (playback.state < 0) {
                return;
            }
            const int clip = layer.clipOfState[static_cast<std::size_t>(playback.state)];
            if (clip < 0) {
                return;
            }
            const float local = ClipTiming::localTime(playback.time, length(li, playback.state),
                                                      wrapOf(li, playback.state));
            bindings_->add(clip, local, weight);
        };
        if (layer.fading) {
            // Matches the weights of GetCurrentAnimatorClipInfo: at a fade of 0.25 the current
            // state adds 0.75 and the next 0.25.
            const float fade = layer.fadeDuration > 0.0f
                                   ? std::clamp(layer.fadeElapsed / layer.fadeDuration, 0.0f, 1.0f)
                                   : 1.0f;
            addPlayback(layer.current, 1.0f - fade);
            addPlayback(layer.next, fade);
        } else {
            addPlayback(layer.current, 1.0f);
        }
        // The first layer is the base and is merged at full weight whatever SetLayerWeight has
        // stored for it.
        bindings_->mergeLayer(&layer.slots, l == 0 ? 1.0f : layer.weight, true);
    }
    bindings_->write();
}

void Animator::fireEvents() {
    // Handlers may change this animator (Play, SetTrigger) or destroy its object; the spans were
    // taken before any of them ran.
    Object& target = gameObject();
    for (std::size_t i = 0; i < eventSpans_.size(); ++i) {
        // Copied because a handler may call setController, which clears eventSpans_. The loop
        // reads the size again each time and then ends.
        const EventSpan span = eventSpans_[i];
        ClipTiming::fireEvents(target, *span.clip, span.from, span.to, span.mode);
        // After a handler has destroyed the object or this animator, the remaining spans are
        // dropped.
        if (!target.isAlive() || !isAlive()) {
            return;
        }
    }
}

// One frame of the animator. Events come last, so handlers find this frame's pose already written,
// and a Play made by one of them shows in the next sample.
void Animator::advance(float deltaTime) {
    if (!controller_ || layers_.empty()) {
        return;
    }
    if (!bound_) {
        bind();
    }
    // After a failed bind playback stands still until setController is called again.
    if (bindFailed_) {
        return;
    }
    // Scales fades as well as clip times, so at speed 2 a 0.4-second fade takes 0.2 seconds. Each
    // state's own speed is applied on top in stepLayer, to its time only.
    const float step = deltaTime * speed;
    playedSinceSample_ = false;
    eventSpans_.clear();
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        stepLayer(static_cast<int>(l), step);
    }
    sample();
    fireEvents();
}

void Animator::Awake() {}

// Playback times are not reset here, so an animator that is enabled again goes on from where it
// stopped.
void Animator::OnEnable() {
    AnimationSystem::join(*this);
}

void Animator::OnDisable() {
    AnimationSystem::leave(*this);
    // Without bindings no step has bound the clips yet, so there is nothing to sample with. The
    // pose is written, but no time passes and no events fire.
    if (playedSinceSample_ && !enabled() && bindings_ && !bindFailed_) {
        // Switched to a state and off in one go: the frozen pose is that state's, not the last.
        playedSinceSample_ = false;
        sample();
    }
}

void Animator::OnDestroy() {
    AnimationSystem::leave(*this);
}

}  // namespace eng
