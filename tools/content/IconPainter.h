#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/content/TileRenderer.h"

namespace zorvik::content {

// The app's interface pictures, drawn as white vector strokes on a transparent square so the
// scene can tint them: "download" (an arrow into a tray), "open" (a play triangle), "back" (a
// left chevron) and "close" (a cross).
class IconPainter {
  public:
    static CairoSurface paint(std::string_view name, int size);
    static const std::vector<std::string>& names();
};

}  // namespace zorvik::content
