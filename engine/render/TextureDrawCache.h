#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/render/CairoHandles.h"

namespace eng::render {

class Texture;

// Derived copies of one element's texture, kept by the element between frames: a tinted copy
// (Cairo cannot multiply a picture by a colour while drawing it) and a copy pre-scaled to the
// size it has on the target, so a picture that keeps its on-screen size is a plain copy per
// frame instead of a filtered resample. A scaled copy is made only once the same size was asked
// for six frames in a row (the picture stopped moving), so animated scaling does not rebuild it
// every frame; until then the painter draws the moving picture from the texture's halvings
// (MipPyramid) with a bilinear filter. A big picture's copy is made over a few frames, a band of
// rows each, and used once whole. The cache keeps only such derived copies, never the source.
class TextureDrawCache {
  public:
    // The texture multiplied by tint's colour (alpha is applied while drawing).
    const Texture& tinted(const Texture& source, Color tint);
    // The same for the halving a moving picture is drawn from, kept apart so that a picture that
    // starts and stops moving does not tint its full size again each time.
    const Texture& tintedLevel(const Texture& level, Color tint);

    // A copy of source's uv region scaled to width x height pixels, or null while the size is
    // not yet stable (or too large to keep).
    const Texture* scaled(const Texture& source, Rect uv, int width, int height);

    // The alpha of a texture as an 8-bit mask surface (what compositing through a mask reads
    // fastest), kept while the texture does not change.
    cairo_surface_t* alphaMask(const Texture& source);

    void clear();

  private:
    struct TintKey {
        std::uint64_t id = 0, version = 0;
        Color tint;
        bool operator==(const TintKey&) const = default;
    };
    struct ScaleKey {
        std::uint64_t id = 0, version = 0;
        Rect uv;
        int width = 0, height = 0;
        bool operator==(const ScaleKey&) const = default;
    };

    struct TintSlot {
        TintKey key;
        std::shared_ptr<Texture> texture;
    };
    static const Texture& tint(TintSlot& slot, const Texture& source, Color tint);
    // Resamples the next band of rows of scaled_ (a copy in progress).
    void scaleNextRows(const Texture& source, Rect uv);

    TintSlot tinted_;
    TintSlot tintedLevel_;
    ScaleKey scaleKey_;
    ScaleKey lastRequest_;
    int settledFrames_ = 0;
    std::shared_ptr<Texture> scaled_;
    int rowsDone_ = 0;  // rows of scaled_ made so far; the copy is used once it is whole
    std::uint64_t alphaId_ = 0, alphaVersion_ = 0;
    CairoSurfacePtr alpha_;
};

}  // namespace eng::render
