#include "engine/render/DissolveShader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace eng::render {

namespace {

constexpr int kSize = DissolveShader::kNoiseSize;

float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise on a lattice of `cells` per side that wraps around the tile.
void addOctave(std::vector<float>& out, int cells, float weight, std::minstd_rand& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> lattice(static_cast<std::size_t>(cells * cells));
    for (float& v : lattice) {
        v = unit(random);
    }
    auto at = [&](int x, int y) {
        return lattice[static_cast<std::size_t>((y % cells) * cells + (x % cells))];
    };
    const float cell = static_cast<float>(kSize) / static_cast<float>(cells);
    for (int y = 0; y < kSize; ++y) {
        const float fy = static_cast<float>(y) / cell;
        const int y0 = static_cast<int>(fy);
        const float ty = smooth(fy - static_cast<float>(y0));
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x) / cell;
            const int x0 = static_cast<int>(fx);
            const float tx = smooth(fx - static_cast<float>(x0));
            const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
            const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
            out[static_cast<std::size_t>(y * kSize + x)] += weight * (top + (bottom - top) * ty);
        }
    }
}

// A few octaves of value noise, then each value replaced by its rank, so the values are spread
// evenly over 0..1 and the burn eats the picture at an even pace.
std::vector<float> makeNoise() {
    std::vector<float> sum(static_cast<std::size_t>(kSize * kSize), 0.0f);
    std::minstd_rand random(0xb0a4du);  // the same pattern in every run and every export
    addOctave(sum, 8, 0.55f, random);
    addOctave(sum, 16, 0.3f, random);
    addOctave(sum, 64, 0.15f, random);
    std::vector<std::uint32_t> order(sum.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return sum[a] < sum[b] || (sum[a] == sum[b] && a < b);
    });
    std::vector<float> ranked(sum.size());
    const auto count = static_cast<float>(sum.size());
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        ranked[order[rank]] = static_cast<float>(rank) / count;
    }
    return ranked;
}

std::uint32_t channel(std::uint32_t p, int c) {
    return (p >> (8 * c)) & 0xFFu;
}

std::uint32_t toByte(float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

std::span<const float> DissolveShader::noise() {
    static const std::vector<float> pattern = makeNoise();
    return pattern;
}

bool DissolveShader::isPassThrough(const Material& material) const {
    const Color tint = material.getColor("_Tint", Color::white());
    return material.getFloat("_Cutoff", 0.0f) <= 0.0f && tint == Color::white();
}

void DissolveShader::process(ShaderInput& input) const {
    const Material& m = input.material;
    const float cutoff = m.getFloat("_Cutoff", 0.0f);
    const float edge = std::max(1e-3f, m.getFloat("_EdgeWidth", 0.1f));
    const Color tint = m.getColor("_Tint", Color::white());
    const Color border = m.getColor("_Boarder", Color(1, 0, 0, 1));
    // Premultiplied: every channel scales by the tint's alpha, colours also by its colour.
    const float tintScale[4] = {tint.b * tint.a, tint.g * tint.a, tint.r * tint.a, tint.a};
    const float borderColor[3] = {border.b, border.g, border.r};
    const bool untinted = tint == Color::white();
    const float edgeTop = cutoff > 0.0f ? cutoff + edge : 0.0f;
    const std::span<const float> pattern = noise();
    const float unitsPerPixel = 1.0f / std::max(1e-3f, input.pixelsPerUnit);
    Texture& pixels = input.pixels;
    // The pattern's column under each pixel column, worked out once per pass; the table only
    // grows, so passes after the first allocate nothing.
    thread_local std::vector<std::uint16_t> columns;
    columns.resize(std::max(columns.size(), static_cast<std::size_t>(pixels.width())));
    for (int x = 0; x < pixels.width(); ++x) {
        columns[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(
            static_cast<int>(static_cast<float>(x) * unitsPerPixel) % kSize);
    }
    for (int y = 0; y < pixels.height(); ++y) {
        const int ny = static_cast<int>(static_cast<float>(y) * unitsPerPixel) % kSize;
        const float* noiseRow = pattern.data() + static_cast<std::ptrdiff_t>(ny) * kSize;
        const std::uint16_t* column = columns.data();
        for (std::uint32_t& p : pixels.row(y)) {
            const float n = noiseRow[*column++];
            if (p == 0) {
                continue;
            }
            if (n < cutoff) {
                p = 0;
                continue;
            }
            if (untinted && n >= edgeTop) {
                continue;  // well clear of the burn: the picture as it is
            }
            const float alpha = static_cast<float>(channel(p, 3)) * tintScale[3];
            // Within the band above the cutoff the picture fades into the glowing edge.
            const float glow = cutoff > 0.0f ? std::max(0.0f, 1.0f - (n - cutoff) / edge) : 0.0f;
            std::uint32_t out = toByte(alpha) << 24;
            for (int c = 0; c < 3; ++c) {
                const float picture = static_cast<float>(channel(p, c)) * tintScale[c];
                const float edgeColor = borderColor[c] * alpha;
                out |= toByte(picture + (edgeColor - picture) * glow) << (8 * c);
            }
            p = out;
        }
    }
    pixels.apply();
}

}  // namespace eng::render
