/*
 * Sorts a curve's keys once, at construction, and evaluates the curve by binary search over that
 * order. Each evaluation finds the two keys around the time and blends them by the mode of the
 * earlier one.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>

#include "engine/anim/StableOrder.h"

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    sortByTime(keys_);
}

namespace {

// Needs b later than a, since it divides by the span. At t = 0.5 with zero tangents it gives the
// midpoint of the two values; an outgoing slope of 1 over a span of 2 adds 0.125 * 2 = 0.25.
float hermite(const Keyframe& a, const Keyframe& b, float time) {
    const float span = b.time - a.time;
    const float t = (time - a.time) / span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1;
    const float h10 = t3 - 2 * t2 + t;
    const float h01 = -2 * t3 + 3 * t2;
    const float h11 = t3 - t2;
    // Tangents are slopes per second; the unit-interval basis wants them per segment.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    if (time <= keys_.front().time) {
        return keys_.front().value;
    }
    // Past these two tests time lies strictly between the first and last key, so the search below
    // yields neither begin nor end, and both next and next - 1 can be dereferenced.
    if (time >= keys_.back().time) {
        return keys_.back().value;
    }
    // The segment [a, b) that holds time: b is the first key later than time.
    const auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time,
                         [](float value, const Keyframe& key) { return value < key.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (b.time <= a.time) {
        return b.value;
    }
    switch (a.interpolation) {
        case Interpolation::Constant:
            return a.value;
        case Interpolation::Linear:
            // From key (1, 10) to key (3, 20), time 1.5 gives 10 + 10 * 0.5 / 2 = 12.5.
            return a.value + (b.value - a.value) * (time - a.time) / (b.time - a.time);
        case Interpolation::Cubic:
            return hermite(a, b, time);
    }
    return a.value;
}

}  // namespace eng
