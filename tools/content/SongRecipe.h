#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::content {

// How to synthesise one song: tempo, length in bars, key and a chord progression, drum pattern
// and a seed for the small random variations (fills, bass rhythm). Written in a content source
// as
//   {"bpm": 96, "bars": 8, "key": "A", "mode": "minor", "progression": [1, 6, 3, 7],
//    "drums": "backbeat", "seed": 7}
// "progression" lists scale degrees (1-7), one chord per bar, repeated over the song. Optional:
// "loudness" (integrated LUFS the master is brought to, -30 to -6; without it the song is only
// peak-normalised) and "channels" (1 for a mono song, 2 by default).
struct SongRecipe {
    double bpm = 100;
    int bars = 8;
    int beatsPerBar = 4;
    int rootNote = 57;  // MIDI note of the key in the bass octave's upper neighbour (A3 = 57)
    bool minor = false;
    std::vector<int> progression{1, 5, 6, 4};
    std::string drums = "backbeat";  // "backbeat", "four_on_floor" or "half_time"
    std::uint32_t seed = 1;
    std::optional<double> loudness;
    int channels = 2;

    static constexpr double kMaxSeconds = 120.0;

    double beatSeconds() const { return 60.0 / bpm; }
    int totalBeats() const { return bars * beatsPerBar; }
    double durationSeconds() const { return totalBeats() * beatSeconds(); }

    // Reads and checks a recipe; throws ContentError naming `file` and the key at fault.
    static SongRecipe fromJson(const nlohmann::json& json, const std::filesystem::path& file);
    // Canonical form, the input of the build cache key.
    nlohmann::json toJson() const;
};

}  // namespace zorvik::content
