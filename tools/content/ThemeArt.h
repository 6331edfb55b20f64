#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tools/content/RgbColor.h"
#include "tools/content/TileRenderer.h"

namespace zorvik::content {

// One picture of a theme bundle that the build draws instead of taking it from the theme
// folder. Written in a template's theme source as
//   {"file": "bokeh.png", "kind": "decoration", "style": "bokeh", "size": [720, 1280], "seed": 3}
// kind "decoration" (DecorationPainter styles), "frame" (FramePainter styles) or "placeholder"
// (no style); "seed" is optional (decorations only vary by it).
class ThemeArt {
  public:
    enum class Kind { decoration, frame, placeholder };

    // Throws ContentError naming sourceFile and the JSON place for a bad entry.
    static ThemeArt parse(const nlohmann::json& entry, const std::filesystem::path& sourceFile,
                          const std::string& where);

    // Everything that shapes the picture's bytes apart from the colours: the cache key's base.
    std::string identity() const;
    CairoSurface paint(const RgbColor& from, const RgbColor& to) const;

    std::string file;
    Kind kind = Kind::decoration;
    std::string style;
    int width = 0;
    int height = 0;
    std::uint32_t seed = 1;
};

}  // namespace zorvik::content
