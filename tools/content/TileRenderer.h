#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tools/content/RgbColor.h"

using cairo_surface_t = struct _cairo_surface;

namespace zorvik::content {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const;
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// Draws the catalogue's pictures with Cairo and Pango: theme tiles (a diagonal gradient in the
// theme's two colours, soft light, the name set in bold type near the bottom), template
// thumbnails (the same light and colours with drifting bokeh, no type: the app sets the name
// beside the picture and crops it to each place it shows it), category icons (a rounded square
// in the category colours with a simple white vector glyph) and theme backdrops (a plain
// vertical gradient).
class TileRenderer {
  public:
    static CairoSurface thumbnail(const RgbColor& from, const RgbColor& to, int width, int height);
    static CairoSurface tile(std::string_view title, const RgbColor& from, const RgbColor& to,
                             int width, int height);
    static CairoSurface icon(std::string_view glyph, const RgbColor& from, const RgbColor& to,
                             int size);
    static CairoSurface backdrop(const RgbColor& top, const RgbColor& bottom, int width,
                                 int height);

    // Glyph names icon() draws.
    static bool isKnownGlyph(std::string_view glyph);
    static std::string knownGlyphs();
};

}  // namespace zorvik::content
