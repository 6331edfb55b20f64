#pragma once

#include <string_view>

#include "engine/core/Color.h"
#include "engine/render/Shader.h"

namespace eng::render {

// Keys out a colour of what is drawn through it (ChromaKey): pixels whose chroma lies near
// "_KeyColor" become transparent, with a soft edge. Parameters: "_KeyColor" (default pure green),
// "_Threshold" (chroma distance, 0..~0.7, below which a pixel is fully keyed; default 0.25) and
// "_Smoothness" (width of the edge above the threshold over which the pixel fades back in;
// default 0.1). A keyed video is better keyed once per decoded picture by its player
// (MediaPlayer::setPictureKey) than on every draw.
class ChromaKeyShader final : public Shader {
  public:
    static constexpr std::string_view kName = "Video/ChromaKey";

    std::string_view name() const override { return kName; }
    bool isPassThrough(const Material&) const override { return false; }
    void process(ShaderInput& input) const override;

    // How much of a pixel of colour (r, g, b) in 0..1 stays (1: all, 0: keyed out).
    static float coverage(float r, float g, float b, Color key, float threshold, float smoothness);
};

}  // namespace eng::render
