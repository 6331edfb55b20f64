#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <random>

#include "tools/content/RgbColor.h"
#include "tools/content/TileRenderer.h"

namespace zorvik::content {

// A transparent ARGB32 drawing surface with its Cairo context and the shapes the theme art is
// made of. Randomness comes from a seeded generator, so a picture is the same on every build.
class ArtCanvas {
  public:
    ArtCanvas(int width, int height, std::uint32_t seed);

    cairo_t* cr() const { return cr_.get(); }
    double width() const { return width_; }
    double height() const { return height_; }
    // Uniform in [low, high).
    double random(double low, double high);
    // Hands the finished picture over; the canvas is not used afterwards.
    CairoSurface release();

    void setColor(const RgbColor& color, double alpha = 1) const;
    void roundedRectangle(double x, double y, double w, double h, double radius) const;
    void star(double cx, double cy, double outer, double inner, int points) const;
    void heart(double cx, double cy, double size) const;
    // A soft round glow: colour at the centre fading to nothing at the radius.
    void glow(double cx, double cy, double radius, const RgbColor& color, double alpha) const;
    // A disc with a faint brighter rim, as out-of-focus lights look.
    void bokehDisc(double cx, double cy, double radius, const RgbColor& color, double alpha) const;
    void linearFill(double x0, double y0, double x1, double y1, const RgbColor& from,
                    double fromAlpha, const RgbColor& to, double toAlpha) const;
    // Source that is clear at both ends of the line and color at its middle.
    void bandFill(double x0, double y0, double x1, double y1, const RgbColor& color,
                  double alpha) const;

  private:
    struct ContextDeleter {
        void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    };

    CairoSurface surface_;
    std::unique_ptr<cairo_t, ContextDeleter> cr_;
    double width_;
    double height_;
    std::mt19937 random_;
};

}  // namespace zorvik::content
