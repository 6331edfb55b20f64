#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/Color.h"
#include "engine/render/CairoHandles.h"

namespace eng::render {

class AlphaSpans;
class MipPyramid;

// A picture in memory: width x height pixels stored as a Cairo image surface in premultiplied
// ARGB32 (one native-endian 32-bit word per pixel, 0xAARRGGBB), rows top to bottom. Pixel
// coordinates therefore start at the top-left corner. Textures are shared assets; destroy()
// releases the pixels at once (the object stays, empty) where the app wants memory back without
// waiting for the last holder to let go.
class Texture {
  public:
    // A transparent texture; sizes below 1 are raised to 1.
    Texture(int width, int height);
    // Takes over an ARGB32 image surface.
    explicit Texture(CairoSurfacePtr surface);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> create(int width, int height);
    // A texture over pixels owned by someone else (a window surface in ARGB8888); the memory
    // must outlive the texture.
    static std::shared_ptr<Texture> wrapPixels(std::uint32_t* pixels, int width, int height,
                                               int strideBytes);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isDestroyed() const { return surface_ == nullptr; }
    void destroy();
    // Textures that hold pixels right now (neither destroyed nor released), so a screen that
    // promises to free what it made can be checked against the count before it opened.
    static std::int64_t liveCount();

    // Flags kept for the callers that set them; drawing does not depend on them (every texture
    // gets its halvings when it is drawn much smaller than it is, whatever mipmap says).
    bool readable = true;
    bool mipmap = false;

    // Unique per texture (never reused), and a counter that grows with every pixel change, so
    // that caches of derived images know when to recompute.
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

    // Straight (not premultiplied) colour of one pixel; clear outside the texture.
    Color getPixel(int x, int y) const;
    void setPixel(int x, int y, Color color);
    // Fills every pixel with one colour and publishes it (no apply() needed). setPixel() writes
    // like the raw access below: call apply() after a batch of them.
    void fill(Color color);

    // Raw access for codecs and filters. After writing, call apply().
    std::uint32_t* data();
    const std::uint32_t* data() const;
    // Words per row (may exceed width).
    int stridePixels() const;
    std::span<std::uint32_t> row(int y);
    std::span<const std::uint32_t> row(int y) const;

    // Publishes pixel changes to drawing and to caches of derived images.
    void apply();

    // Whether every pixel has full alpha (what a draw over it hides), as of the last apply();
    // worked out once per version.
    bool isOpaque() const;

    // The surface for drawing (null once destroyed).
    cairo_surface_t* surface() const { return surface_.get(); }

    // The halvings of the current pixels for drawing this texture small: made on first use (or
    // ahead by buildMips()) and again after the pixels change; null once destroyed. The pyramid
    // lives as long as the texture (or until destroy()); a caller keeps it only while drawing.
    std::shared_ptr<const MipPyramid> mips() const;
    // Makes the halvings now, for loaders that finish a texture off the main thread before
    // handing it over.
    void buildMips() const;

    // The runs of pixels with some alpha in each row, for draws that leave out the clear parts:
    // found on first use and again after the pixels change; null once destroyed.
    std::shared_ptr<const AlphaSpans> alphaSpans() const;

    // An independent copy of the pixels (an empty 1x1 texture when this one is destroyed).
    std::shared_ptr<Texture> clone() const;
    // A copy of a pixel rectangle (clipped to the texture; null when nothing remains).
    std::shared_ptr<Texture> copyRegion(int x, int y, int width, int height) const;

    static std::uint32_t packPremultiplied(Color straight);
    static Color unpackPremultiplied(std::uint32_t pixel);

  private:
    static std::uint64_t nextId();

    CairoSurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    mutable std::shared_ptr<const MipPyramid> mips_;
    mutable std::shared_ptr<const AlphaSpans> alphaSpans_;
    mutable std::uint64_t opaqueVersion_ = 0;  // the version isOpaque_ was worked out for
    mutable bool opaque_ = false;
};

}  // namespace eng::render
