#pragma once

#include <cstdint>

#include "engine/render/AffineBlit.h"

namespace eng::render {

class AlphaSpans;

// Composes a premultiplied ARGB32 picture, scaled and moved but not turned, over a premultiplied
// ARGB32 target: what Cairo draws for a rectangle filled with a bilinear, edge-padded surface
// pattern, at a fraction of its cost. The sampling is separable (each target row mixes two
// picture rows once, then each pixel two columns by a weight worked out once per column), and
// only the target pixels that the picture's non-clear runs can reach are composed, so the clear
// middle of a frame or the empty sky of a decoration layer costs next to nothing.
class ScaledBlit {
  public:
    using Pixels = AffineBlit::Pixels;
    using ConstPixels = AffineBlit::ConstPixels;
    using Box = AffineBlit::Box;

    // Target pixel centre x + 0.5 samples picture coordinate u = scaleX * (x + 0.5) + offsetX
    // (texel i covers i .. i + 1), likewise for y; both scales positive.
    struct Placement {
        double scaleX = 1, offsetX = 0, scaleY = 1, offsetY = 0;
    };
    // The target rectangle the picture fills; pixels it covers in part are blended by the part.
    struct Outline {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // OVER at a constant alpha 0..1 inside clip. spans are the picture's (see AlphaSpans);
    // opaque says that every picture pixel has full alpha, so covered pixels are written
    // without reading the target.
    static void over(Pixels target, Box clip, ConstPixels picture, const AlphaSpans& spans,
                     bool opaque, const Placement& placement, const Outline& outline, float alpha);
};

}  // namespace eng::render
