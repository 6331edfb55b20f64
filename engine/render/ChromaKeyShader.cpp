#include "engine/render/ChromaKeyShader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace eng::render {

namespace {

struct Chroma {
    float cb;
    float cr;
};

// BT.601 chroma of a colour in 0..1.
Chroma chromaOf(float r, float g, float b) {
    return {-0.168736f * r - 0.331264f * g + 0.5f * b, 0.5f * r - 0.418688f * g - 0.081312f * b};
}

float smoothstep(float edge0, float edge1, float x) {
    if (edge1 <= edge0) {
        return x < edge0 ? 0.0f : 1.0f;
    }
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float ChromaKeyShader::coverage(float r, float g, float b, Color key, float threshold,
                                float smoothness) {
    const Chroma pixel = chromaOf(r, g, b);
    const Chroma keyed = chromaOf(key.r, key.g, key.b);
    const float distance = std::hypot(pixel.cb - keyed.cb, pixel.cr - keyed.cr);
    return smoothstep(threshold, threshold + std::max(0.0f, smoothness), distance);
}

void ChromaKeyShader::process(ShaderInput& input) const {
    const Color key = input.material.getColor("_KeyColor", Color(0, 1, 0, 1));
    const float threshold = input.material.getFloat("_Threshold", 0.25f);
    const float smoothness = input.material.getFloat("_Smoothness", 0.1f);
    Texture& pixels = input.pixels;
    for (int y = 0; y < pixels.height(); ++y) {
        for (std::uint32_t& p : pixels.row(y)) {
            const std::uint32_t a = p >> 24;
            if (a == 0) {
                continue;
            }
            // Premultiplied: the colour is the channels over alpha.
            const float scale = 1.0f / static_cast<float>(a);
            const float r = static_cast<float>((p >> 16) & 0xFF) * scale;
            const float g = static_cast<float>((p >> 8) & 0xFF) * scale;
            const float b = static_cast<float>(p & 0xFF) * scale;
            const float keep = coverage(r, g, b, key, threshold, smoothness);
            if (keep >= 1.0f) {
                continue;
            }
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                const auto channel = static_cast<float>((p >> (8 * c)) & 0xFF);
                out |= static_cast<std::uint32_t>(std::lround(channel * keep)) << (8 * c);
            }
            p = out;
        }
    }
    pixels.apply();
}

}  // namespace eng::render
