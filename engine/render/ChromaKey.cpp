#include "engine/render/ChromaKey.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"

namespace eng::render {

namespace {

// BT.601 chroma of a colour in 0..1, and back. Themes' thresholds are distances in this plane.
constexpr float kCbR = -0.168736f, kCbG = -0.331264f, kCbB = 0.5f;
constexpr float kCrR = 0.5f, kCrG = -0.418688f, kCrB = -0.081312f;
constexpr float kYR = 0.299f, kYG = 0.587f, kYB = 0.114f;
constexpr float kRCr = 1.402f, kGCb = -0.344136f, kGCr = -0.714136f, kBCb = 1.772f;

// How far beyond the soft edge the key's colour is still taken out of a pixel: the fringe of an
// antialiased edge mixes a little of the key into colours well away from it.
constexpr float kSpillReach = 0.15f;

float smoothstep(float edge0, float edge1, float x) {
    // A zero-width edge is a hard step; written without branches, so that rows vectorise.
    const float width = std::max(edge1 - edge0, 1e-6f);
    const float t = std::clamp((x - edge0) / width, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

ChromaKey::ChromaKey(Color key, float threshold, float smoothness)
    : key_(key),
      threshold_(threshold),
      smoothness_(std::max(0.0f, smoothness)),
      keyCb_(kCbR * key.r + kCbG * key.g + kCbB * key.b),
      keyCr_(kCrR * key.r + kCrG * key.g + kCrB * key.b) {
    const float length = std::hypot(keyCb_, keyCr_);
    if (length > 1e-4f) {
        spillCb_ = keyCb_ / length;
        spillCr_ = keyCr_ / length;
    }
}

ChromaKey ChromaKey::fromMaterial(const Material& material, Color fallbackKey) {
    return {material.hasColor("_KeyColor") ? material.getColor("_KeyColor") : fallbackKey,
            material.getFloat("_Threshold", 0.25f), material.getFloat("_Smoothness", 0.1f)};
}

bool ChromaKey::operator==(const ChromaKey& other) const {
    return key_ == other.key_ && threshold_ == other.threshold_ && smoothness_ == other.smoothness_;
}

float ChromaKey::coverage(float r, float g, float b) const {
    const float cb = kCbR * r + kCbG * g + kCbB * b - keyCb_;
    const float cr = kCrR * r + kCrG * g + kCrB * b - keyCr_;
    return smoothstep(threshold_, threshold_ + smoothness_, std::sqrt(cb * cb + cr * cr));
}

void ChromaKey::apply(std::uint32_t* pixels, int width, int height, int stridePixels) const {
    for (int y = 0; y < height; ++y) {
        applyRow(pixels + static_cast<std::ptrdiff_t>(y) * stridePixels, width);
    }
}

void ChromaKey::applyRow(std::uint32_t* __restrict row, int width) const {
    const float edge = threshold_ + smoothness_;
    const float spillEdge = edge + smoothness_ + kSpillReach;
    // One pass of straight arithmetic per pixel, no branches: the compiler runs it on several
    // pixels at once.
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        const float a = static_cast<float>(p >> 24);
        // Premultiplied: the colour is the channels over alpha (a clear pixel stays clear).
        const float unit = 1.0f / std::max(a, 1.0f);
        const float r = static_cast<float>((p >> 16) & 0xFF) * unit;
        const float g = static_cast<float>((p >> 8) & 0xFF) * unit;
        const float b = static_cast<float>(p & 0xFF) * unit;
        const float luma = kYR * r + kYG * g + kYB * b;
        float cb = kCbR * r + kCbG * g + kCbB * b;
        float cr = kCrR * r + kCrG * g + kCrB * b;
        const float dcb = cb - keyCb_;
        const float dcr = cr - keyCr_;
        const float distance = std::sqrt(dcb * dcb + dcr * dcr);
        const float keep = smoothstep(threshold_, edge, distance);
        // Spill: the part of the chroma that points the key's way, taken out near the key.
        const float towardsKey = std::max(0.0f, cb * spillCb_ + cr * spillCr_);
        const float spill = towardsKey * (1.0f - smoothstep(threshold_, spillEdge, distance));
        cb -= spill * spillCb_;
        cr -= spill * spillCr_;
        const float outR = std::clamp(luma + kRCr * cr, 0.0f, 1.0f);
        const float outG = std::clamp(luma + kGCb * cb + kGCr * cr, 0.0f, 1.0f);
        const float outB = std::clamp(luma + kBCb * cb, 0.0f, 1.0f);
        const float outA = a * keep;  // 0..255
        const auto channel = [&](float c) { return static_cast<std::uint32_t>(c * outA + 0.5f); };
        row[x] = (static_cast<std::uint32_t>(outA + 0.5f) << 24) | (channel(outR) << 16) |
                 (channel(outG) << 8) | channel(outB);
    }
}

}  // namespace eng::render
