/*
 * Builds an animator controller from JSON and connects its states to their clips. Reading runs in
 * a fixed order, parameters, then clips, then each layer's states and last its transitions,
 * because conditions and transitions are stored as indices into lists that must already be filled.
 * Mistakes in the data are reported with the JSON path where they were written. When all clips are
 * written inline, the states are linked before the controller is returned. When some are only
 * named as files, linking waits until resolveClips has loaded them.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimationJsonReader.h"

namespace eng {

// Linear search in file order. The reader also calls this on a half-built layer, so it sees only
// the states appended so far.
int AnimatorLayer::findState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns the first match, which fromJson relies on to detect duplicate names.
int AnimatorController::findParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == parameterName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {

using Json = nlohmann::json;

// Both kinds of default end up in one float: a bool becomes 1 or 0, a float is kept as it is, and
// a missing default gives 0.
AnimatorParameter readParameter(const AnimationJsonReader& reader, const Json& json,
                                const std::string& path) {
    reader.expectObject(json, path, {"name", "type", "default"});
    AnimatorParameter parameter;
    parameter.name = reader.string(json, "name", path);
    const std::string type = reader.string(json, "type", path);
    if (type == "trigger") {
        parameter.type = AnimatorParameterType::Trigger;
    } else if (type == "bool") {
        parameter.type = AnimatorParameterType::Bool;
        parameter.defaultValue = reader.optionalBool(json, "default", path).value_or(false) ? 1 : 0;
    } else if (type == "float") {
        parameter.type = AnimatorParameterType::Float;
        parameter.defaultValue = reader.optionalNumber(json, "default", path).value_or(0.0f);
    } else {
        reader.fail(path + "/type", "\"" + type + "\" is not \"trigger\", \"bool\" or \"float\"");
    }
    // "default" has to be in the accepted key list for bools and floats, so a trigger that carries
    // one is turned down separately here.
    if (parameter.type == AnimatorParameterType::Trigger && reader.member(json, "default")) {
        reader.fail(path + "/default", "a trigger has no default");
    }
    return parameter;
}

// Resolves the parameter name to its index, then lets that parameter's type decide which of the
// keys "is", "greater" and "less" may appear. The parameter list must be complete before this
// runs, and its order must not change afterwards.
AnimatorCondition readCondition(const AnimationJsonReader& reader, const Json& json,
                                const std::string& path,
                                const std::vector<AnimatorParameter>& parameters) {
    reader.expectObject(json, path, {"parameter", "is", "greater", "less"});
    const std::string name = reader.string(json, "parameter", path);
    AnimatorCondition condition;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            condition.parameter = static_cast<int>(i);
        }
    }
    // The index is still -1 when nothing matched. The cast below would turn that into a huge
    // subscript, so fail must not return.
    if (condition.parameter < 0) {
        reader.fail(path + "/parameter", "no parameter named \"" + name + "\"");
    }
    const auto type = parameters[static_cast<std::size_t>(condition.parameter)].type;
    const auto is = reader.optionalBool(json, "is", path);
    const auto greater = reader.optionalNumber(json, "greater", path);
    const auto less = reader.optionalNumber(json, "less", path);
    switch (type) {
        case AnimatorParameterType::Trigger:
            // These are optionals, so the test is whether a key is present, not what it holds:
            // even "is": false is refused on a trigger.
            if (is || greater || less) {
                reader.fail(path, "a trigger condition names only the trigger");
            }
            condition.mode = AnimatorCondition::Mode::If;
            break;
        case AnimatorParameterType::Bool:
            // !is means the key is missing. "is": false gets past this check and becomes IfNot
            // below.
            if (!is || greater || less) {
                reader.fail(path, "a bool condition needs \"is\": true or false");
            }
            condition.mode = *is ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
            break;
        case AnimatorParameterType::Float:
            // The two has_value results are equal when both keys are given or neither is, so
            // exactly one comparison gets through. A range such as above 0.2 and below 0.8 takes
            // two conditions in the transition.
            if (is || (greater.has_value() == less.has_value())) {
                reader.fail(path, "a float condition needs one of \"greater\" or \"less\"");
            }
            condition.mode =
                greater ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::Less;
            condition.threshold = greater ? *greater : *less;
            break;
    }
    return condition;
}

// Turns a state name into its index in the layer, reporting an unknown name at the given JSON
// path, so callers never store -1 by accident. That matters because -1 is also the value of
// anyState.
int stateIndex(const AnimationJsonReader& reader, const AnimatorLayer& layer,
               const std::string& name, const std::string& path) {
    const int index = layer.findState(name);
    if (index < 0) {
        reader.fail(path, "no state named \"" + name + "\" in layer \"" + layer.name + "\"");
    }
    return index;
}

// Needs a layer whose states have all been read, since both ends are stored as state indices.
AnimatorTransition readTransition(const AnimationJsonReader& reader, const Json& json,
                                  const std::string& path, const AnimatorLayer& layer,
                                  const std::vector<AnimatorParameter>& parameters) {
    reader.expectObject(
        json, path,
        {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
    AnimatorTransition transition;
    const std::string from = reader.string(json, "from", path);
    // "any" is compared before the state lookup, so as a source it always means every state, even
    // if the layer has a state with that name.
    transition.from = from == "any" ? AnimatorTransition::anyState
                                    : stateIndex(reader, layer, from, path + "/from");
    transition.to = stateIndex(reader, layer, reader.string(json, "to", path), path + "/to");
    const Json& conditions = reader.array(json, "conditions", path, false);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        transition.conditions.push_back(readCondition(
            reader, conditions[i], path + "/conditions/" + std::to_string(i), parameters));
    }
    transition.exitTime = reader.optionalNumber(json, "exitTime", path);
    if (transition.exitTime && *transition.exitTime < 0.0f) {
        reader.fail(path + "/exitTime", "negative");
    }
    // An empty condition list holds trivially, so without an exit time nothing would delay such a
    // transition.
    if (transition.conditions.empty() && !transition.exitTime) {
        reader.fail(path, "a transition needs conditions, an exit time or both");
    }
    transition.duration = reader.optionalNumber(json, "duration", path).value_or(0.0f);
    if (transition.duration < 0.0f) {
        reader.fail(path + "/duration", "negative");
    }
    transition.offset = reader.optionalNumber(json, "offset", path).value_or(0.0f);
    transition.canTransitionToSelf =
        reader.optionalBool(json, "canTransitionToSelf", path).value_or(false);
    return transition;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& json,
                                                                 const std::string& file) {
    const AnimationJsonReader reader(file);
    reader.expectObject(json, "", {"name", "parameters", "clips", "layers"});
    auto controller = std::make_shared<AnimatorController>();
    controller->source_ = file;
    controller->name_ = reader.optionalString(json, "name", "").value_or(file);

    const Json& parameters = reader.array(json, "parameters", "", false);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::string path = "/parameters/" + std::to_string(i);
        controller->parameters_.push_back(readParameter(reader, parameters[i], path));
        // The search returns the earliest match, so a unique name finds its own index. If entries
        // 0 and 2 share a name, the lookup for entry 2 returns 0 and the mismatch is reported.
        if (controller->findParameter(controller->parameters_.back().name) != static_cast<int>(i)) {
            reader.fail(path + "/name", "a second parameter with this name");
        }
    }

    const Json& clips = reader.array(json, "clips", "", false);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const std::string path = "/clips/" + std::to_string(i);
        if (clips[i].is_string()) {
            // A string entry names a clip file. Its slot in clips_ is held by a null pointer, so
            // the list keeps the file's order and resolveClips can fill in exactly that position.
            controller->pending_.push_back({i, clips[i].get<std::string>(), path});
            controller->clips_.push_back(nullptr);
        } else {
            controller->clips_.push_back(AnimationClip::fromJson(clips[i], file, path));
        }
    }

    const Json& layers = reader.array(json, "layers", "", true);
    if (layers.empty()) {
        reader.fail("/layers", "a controller needs at least one layer");
    }
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const std::string path = "/layers/" + std::to_string(l);
        reader.expectObject(layers[l], path,
                            {"name", "weight", "defaultState", "states", "transitions"});
        AnimatorLayer layer;
        layer.name =
            reader.optionalString(layers[l], "name", path).value_or("Layer " + std::to_string(l));
        layer.weight = reader.optionalNumber(layers[l], "weight", path).value_or(1.0f);
        std::vector<std::string> clipPaths;
        const Json& states = reader.array(layers[l], "states", path, true);
        if (states.empty()) {
            reader.fail(path + "/states", "a layer needs at least one state");
        }
        for (std::size_t s = 0; s < states.size(); ++s) {
            const std::string statePath = path + "/states/" + std::to_string(s);
            reader.expectObject(states[s], statePath, {"name", "clip", "speed", "loop"});
            AnimatorState state;
            state.name = reader.string(states[s], "name", statePath);
            // Checked before the state is appended, so any hit is an earlier state and not this
            // one.
            if (layer.findState(state.name) >= 0) {
                reader.fail(statePath + "/name", "a second state named \"" + state.name + "\"");
            }
            // An empty clip name marks a state without a clip, which linkStates passes over.
            state.clipName = reader.optionalString(states[s], "clip", statePath).value_or("");
            state.speed = reader.optionalNumber(states[s], "speed", statePath).value_or(1.0f);
            state.loop = reader.optionalBool(states[s], "loop", statePath);
            layer.states.push_back(std::move(state));
            clipPaths.push_back(statePath + "/clip");
        }
        // Looked up only after all states are read, so the default may be any of them. Without the
        // key the index stays 0, the first state.
        if (auto initial = reader.optionalString(layers[l], "defaultState", path)) {
            layer.defaultState = stateIndex(reader, layer, *initial, path + "/defaultState");
        }
        const Json& transitions = reader.array(layers[l], "transitions", path, false);
        for (std::size_t t = 0; t < transitions.size(); ++t) {
            layer.transitions.push_back(readTransition(reader, transitions[t],
                                                       path + "/transitions/" + std::to_string(t),
                                                       layer, controller->parameters_));
        }
        controller->layers_.push_back(std::move(layer));
        // Pushed in step with layers_, with one path per state, so that stateClipPaths_[l][s]
        // belongs to state s of layer l.
        controller->stateClipPaths_.push_back(std::move(clipPaths));
    }
    // With file clips pending, some slots are still null and their names unknown, so linking now
    // could report a clip as missing that is merely not loaded yet.
    if (controller->pending_.empty()) {
        controller->linkStates();
    }
    return controller;
}

std::shared_ptr<AnimatorController> AnimatorController::fromText(std::string_view text,
                                                                 const std::string& file) {
    return fromJson(AnimationJsonReader::parse(text, file), file);
}

bool AnimatorController::needsClips() const {
    return !pending_.empty();
}

// The pending list is cleared only after every load has succeeded. If one fails, needsClips stays
// true and another call loads all the pending clips again, overwriting slots already filled. Once
// everything is linked, a further call finds nothing pending and no state left to link.
void AnimatorController::resolveClips(
    const std::function<std::shared_ptr<AnimationClip>(const std::string& asset)>& load) {
    const AnimationJsonReader reader(source_);
    for (const PendingClip& pending : pending_) {
        std::shared_ptr<AnimationClip> clip;
        try {
            clip = load(pending.asset);
        } catch (const std::exception& e) {
            // Reports the loader's message again with the controller file and JSON path, so the
            // error points to the entry that asked for the clip.
            reader.fail(pending.jsonPath, e.what());
        }
        if (!clip) {
            reader.fail(pending.jsonPath, "no clip file named \"" + pending.asset + "\"");
        }
        clips_[pending.slot] = std::move(clip);
    }
    pending_.clear();
    linkStates();
}

// Matches on the clip's own name(), not on the asset name it was loaded by. If two clips share a
// name, the one listed first in the controller wins.
void AnimatorController::linkStates() {
    const AnimationJsonReader reader(source_);
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        for (std::size_t s = 0; s < layers_[l].states.size(); ++s) {
            AnimatorState& state = layers_[l].states[s];
            // States without a clip name keep a null clip, and states already linked are left
            // alone, which makes repeated calls harmless.
            if (state.clipName.empty() || state.clip) {
                continue;
            }
            for (const auto& clip : clips_) {
                if (clip && clip->name() == state.clipName) {
                    state.clip = clip;
                    break;
                }
            }
            if (!state.clip) {
                reader.fail(stateClipPaths_[l][s], "no clip named \"" + state.clipName + "\"");
            }
        }
    }
}

}  // namespace eng
