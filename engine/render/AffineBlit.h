#pragma once

#include <cstdint>

namespace eng::render {

class AlphaSpans;

// Composes a premultiplied ARGB32 picture over a premultiplied ARGB32 target through an affine
// map with bilinear sampling, for pictures drawn turned. Cairo's general path for a turned
// picture (a clip mask, then a per-pixel transformed fetch) costs several times this.
//
// Two outlines: Sampled counts the picture as transparent outside its region, so its outline comes
// out antialiased by the sampling itself (one texel wide), which suits a picture sampled from the
// halving nearest above its drawn size and a particle whose sprite fades out anyway. Covered
// extends the region's edge texels outwards and antialiases the outline by how much of each
// target pixel it covers (one target pixel wide), as a filled outline does: for a magnified
// picture, whose texels are larger than a pixel.
class AffineBlit {
  public:
    struct Pixels {
        std::uint32_t* data = nullptr;
        int width = 0, height = 0, stridePixels = 0;
    };
    struct ConstPixels {
        const std::uint32_t* data = nullptr;
        int width = 0, height = 0, stridePixels = 0;
    };
    // Target pixel centres to picture texel coordinates (texel (i, j) covers i..i+1, j..j+1):
    // u = xx * x + xy * y + x0, v = yx * x + yy * y + y0, as in a cairo_matrix_t.
    struct Map {
        double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
    };
    // The part of the target written and the texel region of the picture that is drawn.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    enum class Outline { Sampled, Covered };

    // OVER with a constant alpha 0..1 (1: opaque draw). A shape colour (premultiplied, opaque;
    // 0: none) replaces the picture's colours, the picture giving only the shape (its alpha).
    // With the picture's spans, the parts of the inside whose texels are all clear are skipped.
    static void over(Pixels target, Box clip, ConstPixels picture, Box region, const Map& map,
                     float alpha, std::uint32_t shapeColour = 0, Outline outline = Outline::Sampled,
                     const AlphaSpans* spans = nullptr);
};

}  // namespace eng::render
