#pragma once

#include <string>
#include <string_view>

#include "tools/content/RgbColor.h"
#include "tools/content/TileRenderer.h"

namespace zorvik::content {

// Photo frames of a theme: a picture the size of the framed area with a clear window where the
// photo shows through. Styles: "rounded" (white rounded mat with a soft shadow), "polaroid"
// (instant-print card with a strip of tape), "film_strip" (dark film with sprocket holes), "neon"
// (a glowing tube in the template's colours) and "gilded" (a double gold line with corner
// stars). The window's insets are fixed per style in picture pixels, so a theme places its photo
// image inside the frame object with the same offsets (docs/content-authoring.md lists them).
class FramePainter {
  public:
    struct Insets {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
    };

    static CairoSurface paint(std::string_view style, const RgbColor& from, const RgbColor& to,
                              int width, int height);
    // The photo window of a style; throws std::invalid_argument for an unknown style.
    static Insets window(std::string_view style);
    static bool isKnownStyle(std::string_view style);
    static std::string knownStyles();
};

}  // namespace zorvik::content
