#pragma once

#include <cstdint>

#include "engine/core/Color.h"

namespace eng::render {

class Material;

// Keys a colour out of premultiplied BGRA pixels: pixels whose chroma lies near the key colour
// become transparent, with a soft edge, and the key colour that bled into the pixels around it
// (the fringe a green screen leaves on antialiased edges) is taken out of their colour.
//
// The distance is taken in the CbCr plane, so shading of the key colour (a darker or brighter
// green) keys alike. threshold: the chroma distance (0..~0.7) below which a pixel is fully keyed;
// smoothness: the width of the edge above it over which the pixel fades back in.
class ChromaKey {
  public:
    ChromaKey(Color key, float threshold, float smoothness);
    // "_KeyColor" (fallback when the material has none), "_Threshold" (0.25), "_Smoothness" (0.1).
    static ChromaKey fromMaterial(const Material& material, Color fallbackKey = {0, 1, 0, 1});

    // How much of a pixel of colour (r, g, b) in 0..1 stays (1: all, 0: keyed out).
    float coverage(float r, float g, float b) const;

    // Keys rows of premultiplied 0xAARRGGBB pixels in place; the result is premultiplied too.
    void apply(std::uint32_t* pixels, int width, int height, int stridePixels) const;

    Color key() const { return key_; }
    float threshold() const { return threshold_; }
    float smoothness() const { return smoothness_; }
    bool operator==(const ChromaKey& other) const;

  private:
    void applyRow(std::uint32_t* row, int width) const;

    Color key_;
    float threshold_;
    float smoothness_;
    float keyCb_;
    float keyCr_;
    // The key's chroma direction (unit length; zero for a grey key, which has none to remove).
    float spillCb_ = 0;
    float spillCr_ = 0;
};

}  // namespace eng::render
