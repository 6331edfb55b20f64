#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

// The arithmetic every beat motion shares. The interpolation factor is clamped to [0, 1], so a
// motion lands on its target once its timer reaches timeToBeat, except for rounding: a + (b - a)
// x 1 need not be b in floats (1 + (0.05 - 1) is 0.050000012). So values count as equal within
// a distance of 1e-5: vectors and colours by their squared distance (below 9.99999944e-11),
// floats by their difference, and a motion ends on the step after it reached its target.
namespace zorvik::beat {

inline constexpr float kEqualSquaredDistance = 9.99999944e-11f;

inline float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

inline eng::Vector3 lerp(eng::Vector3 a, eng::Vector3 b, float t) {
    const float u = clamp01(t);
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

inline eng::Color lerp(eng::Color a, eng::Color b, float t) {
    const float u = clamp01(t);
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
            a.a + (b.a - a.a) * u};
}

inline bool equal(eng::Vector3 a, eng::Vector3 b) {
    const eng::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < kEqualSquaredDistance;
}

inline bool equal(eng::Color a, eng::Color b) {
    const float dr = a.r - b.r;
    const float dg = a.g - b.g;
    const float db = a.b - b.b;
    const float da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < kEqualSquaredDistance;
}

inline constexpr float kEqualDistance = 1e-5f;

inline bool equal(float a, float b) {
    return std::fabs(a - b) < kEqualDistance;
}

}  // namespace zorvik::beat
