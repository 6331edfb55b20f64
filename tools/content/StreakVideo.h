#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tools/content/RgbColor.h"

namespace zorvik::content {

// A theme's background video that the build makes: light streaks in the template's two colours
// sweeping over a flat key colour, which the app's chroma key turns transparent, so the streaks
// move over the theme. Written in a template's theme source as
//   "video": {"file": "light_streaks.mp4", "size": [360, 640], "seconds": 24, "seed": 5}
// The streaks are drawn opaque (only their anti-aliased edges mix with the key colour), so no
// half-keyed glow tints the theme. Encoded as H.264 in MP4 at 30 frames per second, with a
// silent sound track (the recorder's writer always writes one).
class StreakVideo {
  public:
    static constexpr int kFramesPerSecond = 30;

    // Throws ContentError naming sourceFile and the JSON place for a bad entry.
    static StreakVideo parse(const nlohmann::json& entry, const std::filesystem::path& sourceFile,
                             const std::string& where);

    // Everything that shapes the file's bytes: the cache key.
    std::string identity(const RgbColor& key, const RgbColor& from, const RgbColor& to) const;
    // Draws and encodes the video into file (written under a temporary name, then renamed).
    // Throws std::runtime_error naming the file when the encoder fails.
    void encode(const std::filesystem::path& file, const RgbColor& key, const RgbColor& from,
                const RgbColor& to) const;

    std::string file;
    int width = 0;
    int height = 0;
    double seconds = 0;
    std::uint32_t seed = 1;
};

}  // namespace zorvik::content
