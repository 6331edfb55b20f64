#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimationEvent.h"

namespace eng {

// What a clip does after its length: stop on its last frame, start again, or run back and forth.
enum class WrapMode { Once, Loop, PingPong };

// One animated property: the object at `path` below the animated object ("" is the animated object
// itself, "Frame/Heart" a grandchild), the component type by its registered name ("RectTransform",
// "GameObject" for the active flag, "CanvasGroup", "Image", "Text", ...) and the property
// ("anchoredPosition.x", "localScale.y", "color.a", "alpha", "fillAmount", "active",
// "material._Cutoff", or the name of any float field the type registers). See
// docs/animation-format.md for the full list.
struct CurveBinding {
    std::string path;
    std::string type;
    std::string property;
    AnimationCurve curve;
    // Where the curve sits in its file, for errors found when it is bound to objects.
    std::string jsonPath;
};

// A named set of keyframed curves and events with a length and a wrap mode. A shared asset: one
// clip serves every animator and animation that names it.
class AnimationClip {
  public:
    AnimationClip() = default;
    AnimationClip(std::string name, float length, WrapMode wrapMode,
                  std::vector<CurveBinding> curves, std::vector<AnimationEvent> events);

    // Reads a clip written as in docs/animation-format.md. `file` names the source in errors,
    // which read "<file>: <JSON path>: <reason>" (std::runtime_error).
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& json,
                                                   const std::string& file,
                                                   const std::string& jsonPath = "");
    static std::shared_ptr<AnimationClip> fromText(std::string_view text, const std::string& file);

    const std::string& name() const { return name_; }
    // Seconds of one pass through the clip.
    float length() const { return length_; }
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
    const std::vector<CurveBinding>& curves() const { return curves_; }
    // In time order.
    const std::vector<AnimationEvent>& events() const { return events_; }
    // Where the clip came from ("intro.anim.json"), for messages.
    const std::string& source() const { return source_; }
    void setSource(std::string source) { source_ = std::move(source); }

  private:
    std::string name_;
    float length_ = 0.0f;
    WrapMode wrapMode_ = WrapMode::Once;
    std::vector<CurveBinding> curves_;
    std::vector<AnimationEvent> events_;
    std::string source_;
};

}  // namespace eng
