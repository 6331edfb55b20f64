/*
 * Turns JSON text or an already parsed JSON value into an AnimationClip, throwing at the first
 * fault. fromText parses and hands over to fromJson, which reads the clip's own settings, then the
 * curves through readCurve and readKey, then the events through readEvent, and builds the clip
 * last. A JSON path is passed down and extended at each level, so an error names the exact
 * element. The default interpolation travels the same way, from clip to curve to key, and the
 * innermost setting wins.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/anim/AnimationJsonReader.h"
#include "engine/anim/StableOrder.h"

namespace eng {

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrapMode,
                             std::vector<CurveBinding> curves, std::vector<AnimationEvent> events)
    : name_(std::move(name)),
      length_(length),
      wrapMode_(wrapMode),
      curves_(std::move(curves)),
      events_(std::move(events)) {
    // A file may list events in any order, while events() promises time order. Sorting here rather
    // than in fromJson keeps that promise for clips built in code as well.
    sortByTime(events_);
}

namespace {

using Json = nlohmann::json;

// The match is exact, so "Linear" is refused. fail does not return, which is why nothing follows
// it.
Interpolation interpolationOf(const AnimationJsonReader& reader, const std::string& text,
                              const std::string& path) {
    if (text == "constant") {
        return Interpolation::Constant;
    }
    if (text == "linear") {
        return Interpolation::Linear;
    }
    if (text == "cubic") {
        return Interpolation::Cubic;
    }
    reader.fail(path,
                "interpolation \"" + text + "\" is not \"constant\", \"linear\" or \"cubic\"");
}

// Called when the file states a mode; without one fromJson keeps Once.
WrapMode wrapModeOf(const AnimationJsonReader& reader, const std::string& text,
                    const std::string& path) {
    if (text == "once") {
        return WrapMode::Once;
    }
    if (text == "loop") {
        return WrapMode::Loop;
    }
    if (text == "pingPong") {
        return WrapMode::PingPong;
    }
    reader.fail(path, "wrap mode \"" + text + "\" is not \"once\", \"loop\" or \"pingPong\"");
}

// Accepts both written forms of a key. [0.5, 10] gives time 0.5, value 10, zero tangents and the
// fallback interpolation. The array form has no place for a mode, so such a key takes that of its
// curve or clip.
Keyframe readKey(const AnimationJsonReader& reader, const Json& json, const std::string& path,
                 Interpolation fallback) {
    Keyframe key;
    key.interpolation = fallback;
    if (json.is_array()) {
        if (json.size() != 2 && json.size() != 4) {
            reader.fail(path, "a key is [time, value] or [time, value, inTangent, outTangent]");
        }
        key.time = reader.number(json[0], path + "/0");
        key.value = reader.number(json[1], path + "/1");
        if (json.size() == 4) {
            key.inTangent = reader.number(json[2], path + "/2");
            key.outTangent = reader.number(json[3], path + "/3");
        }
        return key;
    }
    reader.expectObject(json, path, {"t", "v", "in", "out", "interpolation"});
    const auto time = reader.optionalNumber(json, "t", path);
    const auto value = reader.optionalNumber(json, "v", path);
    // A null member counts as absent, so {"t": null, "v": 1} fails just like a key without "t".
    if (!time || !value) {
        reader.fail(path, "a key needs \"t\" and \"v\"");
    }
    key.time = *time;
    key.value = *value;
    key.inTangent = reader.optionalNumber(json, "in", path).value_or(0.0f);
    key.outTangent = reader.optionalNumber(json, "out", path).value_or(0.0f);
    if (auto mode = reader.optionalString(json, "interpolation", path)) {
        key.interpolation = interpolationOf(reader, *mode, path + "/interpolation");
    }
    return key;
}

CurveBinding readCurve(const AnimationJsonReader& reader, const Json& json, const std::string& path,
                       Interpolation fallback) {
    reader.expectObject(json, path, {"path", "type", "property", "interpolation", "keys"});
    CurveBinding binding;
    binding.jsonPath = path;
    binding.path = reader.optionalString(json, "path", path).value_or("");
    binding.type = reader.string(json, "type", path);
    binding.property = reader.string(json, "property", path);
    // fallback is a by-value parameter, so overwriting it changes the default for this curve's
    // keys and not for the curves read after it.
    if (auto mode = reader.optionalString(json, "interpolation", path)) {
        fallback = interpolationOf(reader, *mode, path + "/interpolation");
    }
    const Json& keys = reader.array(json, "keys", path, true);
    // The reader refuses a missing list and this test an empty one, so a curve that comes from a
    // file has a first and a last key.
    if (keys.empty()) {
        reader.fail(path + "/keys", "a curve needs at least one key");
    }
    std::vector<Keyframe> frames;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        frames.push_back(readKey(reader, keys[i], path + "/keys/" + std::to_string(i), fallback));
        // Tested before AnimationCurve sorts the keys, while i is still the key's position in the
        // file.
        if (frames.back().time < 0.0f) {
            reader.fail(path + "/keys/" + std::to_string(i), "a key's time is negative");
        }
    }
    binding.curve = AnimationCurve(std::move(frames));
    return binding;
}

AnimationEvent readEvent(const AnimationJsonReader& reader, const Json& json,
                         const std::string& path) {
    reader.expectObject(json, path, {"time", "method", "string", "float", "int"});
    AnimationEvent event;
    const auto time = reader.optionalNumber(json, "time", path);
    if (!time) {
        reader.fail(path + "/time", "missing");
    }
    event.time = *time;
    event.method = reader.string(json, "method", path);
    // Counts the argument keys found, because each one overwrites event.argument and a second
    // would silently win. With none of them the argument keeps its default.
    int arguments = 0;
    if (auto text = reader.optionalString(json, "string", path)) {
        event.argument = *text;
        ++arguments;
    }
    if (auto value = reader.optionalNumber(json, "float", path)) {
        event.argument = *value;
        ++arguments;
    }
    // number() is not used here because it returns a float, which cannot hold each int exactly:
    // 16777217 would become 16777216. The JSON library treats 3.0 as floating point, so "int"
    // refuses it, while "float" accepts a plain 3.
    if (const Json* value = reader.member(json, "int")) {
        if (!value->is_number_integer()) {
            reader.fail(path + "/int", "expected an integer, found " + value->dump());
        }
        event.argument = value->get<int>();
        ++arguments;
    }
    if (arguments > 1) {
        reader.fail(path, "an event takes one argument: \"string\", \"float\" or \"int\"");
    }
    return event;
}

}  // namespace

// jsonPath is the clip's place inside a larger document. With "/clips/2" a fault in the first
// curve is reported under /clips/2/curves/0, with the empty default under /curves/0.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& json,
                                                       const std::string& file,
                                                       const std::string& jsonPath) {
    const AnimationJsonReader reader(file);
    const std::string& path = jsonPath;
    reader.expectObject(json, path,
                        {"name", "length", "wrapMode", "interpolation", "curves", "events"});
    const std::string name = reader.string(json, "name", path);
    Interpolation interpolation = Interpolation::Linear;
    if (auto mode = reader.optionalString(json, "interpolation", path)) {
        interpolation = interpolationOf(reader, *mode, path + "/interpolation");
    }
    WrapMode wrap = WrapMode::Once;
    if (auto mode = reader.optionalString(json, "wrapMode", path)) {
        wrap = wrapModeOf(reader, *mode, path + "/wrapMode");
    }
    std::vector<CurveBinding> curves;
    const Json& curveList = reader.array(json, "curves", path, false);
    // Latest key or event time seen, which becomes the length when the file gives none. Curves
    // ending at 1 and 2.5 with an event at 3 make a length of 3; a clip without curves and events
    // gets 0.
    float lastTime = 0.0f;
    for (std::size_t i = 0; i < curveList.size(); ++i) {
        curves.push_back(
            readCurve(reader, curveList[i], path + "/curves/" + std::to_string(i), interpolation));
        lastTime = std::max(lastTime, curves.back().curve.duration());
    }
    std::vector<AnimationEvent> events;
    const Json& eventList = reader.array(json, "events", path, false);
    for (std::size_t i = 0; i < eventList.size(); ++i) {
        events.push_back(readEvent(reader, eventList[i], path + "/events/" + std::to_string(i)));
        if (events.back().time < 0.0f) {
            reader.fail(path + "/events/" + std::to_string(i) + "/time", "negative");
        }
        lastTime = std::max(lastTime, events.back().time);
    }
    float length = lastTime;
    // A given length replaces the computed one, even a shorter one. Keys past it are accepted, but
    // an event past it is an error.
    if (auto given = reader.optionalNumber(json, "length", path)) {
        if (*given < 0.0f) {
            reader.fail(path + "/length", "negative");
        }
        length = *given;
        for (std::size_t i = 0; i < events.size(); ++i) {  // still in written order here
            if (events[i].time > length) {
                reader.fail(path + "/events/" + std::to_string(i) + "/time",
                            "after the clip's length");
            }
        }
    }
    auto clip =
        std::make_shared<AnimationClip>(name, length, wrap, std::move(curves), std::move(events));
    clip->setSource(file);
    return clip;
}

// The parsed document is a temporary that lives until fromJson returns. That is long enough, as
// the clip copies what it needs and keeps no reference into the JSON.
std::shared_ptr<AnimationClip> AnimationClip::fromText(std::string_view text,
                                                       const std::string& file) {
    return fromJson(AnimationJsonReader::parse(text, file), file);
}

}  // namespace eng
