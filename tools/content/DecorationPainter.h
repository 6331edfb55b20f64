#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/content/RgbColor.h"
#include "tools/content/TileRenderer.h"

namespace zorvik::content {

// Full-screen decoration layers of a theme, drawn on transparent ground in a template's two
// colours: "bokeh" (out-of-focus lights), "hearts", "stars" (sparkles), "starfield" (a night sky),
// "confetti", "light_leak" (warm film light from the corners) and "rain" (drops on glass). Layers
// meant to lie over the photos keep the middle of the picture clear; the seed varies the scatter
// between templates.
class DecorationPainter {
  public:
    static CairoSurface paint(std::string_view style, const RgbColor& from, const RgbColor& to,
                              int width, int height, std::uint32_t seed);
    static bool isKnownStyle(std::string_view style);
    static std::string knownStyles();
};

}  // namespace zorvik::content
