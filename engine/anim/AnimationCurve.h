#pragma once

#include <vector>

namespace eng {

// How a curve moves from one key to the next.
enum class Interpolation {
    Constant,  // holds the key's value until the next key
    Linear,    // straight line to the next key
    Cubic,     // Hermite spline through both keys with their tangents (slopes per second)
};

// One key of a curve: a time in seconds, a value, and the slopes that the cubic segments on either
// side of it leave and arrive with. `interpolation` is that of the segment that starts here.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    Interpolation interpolation = Interpolation::Linear;
};

// A keyframed float curve. Keys are kept in time order; before the first key the curve holds the
// first value and after the last key the last value. Evaluation does not allocate.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (equal times keep their order, so two keys at
    // one time make a step).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    // Time of the last key (0 without keys).
    float duration() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    float evaluate(float time) const;

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace eng
