#pragma once

#include "tools/content/RgbColor.h"
#include "tools/content/TileRenderer.h"

namespace zorvik::content {

// What a photo image of a theme shows until the user picks a photo: a soft gradient in the
// template's colours with a little light, and a small white camera in the middle.
class PlaceholderPainter {
  public:
    static CairoSurface paint(const RgbColor& from, const RgbColor& to, int width, int height);
};

}  // namespace zorvik::content
