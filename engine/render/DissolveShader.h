#pragma once

#include <span>
#include <string_view>

#include "engine/render/Shader.h"

namespace eng::render {

// Burns an element away along a noise pattern. "_Cutoff" (0 = intact, 1 = gone) removes every
// pixel whose noise lies below it; the band of noise just above it ("_EdgeWidth", default 0.1)
// glows in "_Boarder" (default red), fading into the picture; "_Tint" (default white) multiplies
// what is left. The noise is one tileable pattern laid over the element in reference units, made
// once, and evenly spread over 0..1, so a cutoff of c removes about c of the picture.
class DissolveShader final : public Shader {
  public:
    static constexpr std::string_view kName = "UI/Dissolve";
    static constexpr int kNoiseSize = 256;

    std::string_view name() const override { return kName; }
    bool isPassThrough(const Material& material) const override;
    void process(ShaderInput& input) const override;

    // The pattern, row by row (kNoiseSize x kNoiseSize values in 0..1).
    static std::span<const float> noise();
};

}  // namespace eng::render
