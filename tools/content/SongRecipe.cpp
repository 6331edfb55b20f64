#include "tools/content/SongRecipe.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "tools/content/ContentError.h"

namespace zorvik::content {

namespace {

constexpr std::array<std::string_view, 3> kDrumStyles{"backbeat", "four_on_floor", "half_time"};

int noteOfKey(const std::string& key, const std::filesystem::path& file) {
    static const std::array<std::pair<std::string_view, int>, 17> kNames{{{"C", 0},
                                                                          {"C#", 1},
                                                                          {"Db", 1},
                                                                          {"D", 2},
                                                                          {"D#", 3},
                                                                          {"Eb", 3},
                                                                          {"E", 4},
                                                                          {"F", 5},
                                                                          {"F#", 6},
                                                                          {"Gb", 6},
                                                                          {"G", 7},
                                                                          {"G#", 8},
                                                                          {"Ab", 8},
                                                                          {"A", 9},
                                                                          {"A#", 10},
                                                                          {"Bb", 10},
                                                                          {"B", 11}}};
    for (const auto& [name, pitch] : kNames) {
        if (key == name) {
            return 48 + pitch;  // the octave from C3
        }
    }
    throw ContentError(file, fmt::format("song: unknown key \"{}\" (C, C#, Db ... B)", key));
}

std::string keyName(int rootNote) {
    static const std::array<std::string_view, 12> kNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                         "F#", "G",  "G#", "A",  "A#", "B"};
    return std::string(kNames[static_cast<std::size_t>(rootNote % 12)]);
}

}  // namespace

SongRecipe SongRecipe::fromJson(const nlohmann::json& json, const std::filesystem::path& file) {
    if (!json.is_object()) {
        throw ContentError(file, "song: expected an object (bpm, bars, key, mode, progression)");
    }
    SongRecipe recipe;
    try {
        recipe.bpm = json.value("bpm", recipe.bpm);
        recipe.bars = json.value("bars", recipe.bars);
        recipe.rootNote = noteOfKey(json.value("key", std::string("C")), file);
        const std::string mode = json.value("mode", std::string("major"));
        if (mode != "major" && mode != "minor") {
            throw ContentError(file, "song: \"mode\" must be \"major\" or \"minor\"");
        }
        recipe.minor = mode == "minor";
        if (json.contains("progression")) {
            recipe.progression = json.at("progression").get<std::vector<int>>();
        }
        recipe.drums = json.value("drums", recipe.drums);
        recipe.seed = json.value("seed", recipe.seed);
        if (json.contains("loudness")) {
            recipe.loudness = json.at("loudness").get<double>();
        }
        recipe.channels = json.value("channels", recipe.channels);
    } catch (const nlohmann::json::exception& error) {
        throw ContentError(file, std::string("song: a value has the wrong type: ") + error.what());
    }
    if (!(recipe.bpm >= 40 && recipe.bpm <= 240)) {
        throw ContentError(file, fmt::format("song: bpm {} is outside 40-240", recipe.bpm));
    }
    if (recipe.bars < 1 || recipe.durationSeconds() > kMaxSeconds) {
        throw ContentError(file, fmt::format("song: {} bars at {} bpm is not 1 bar to {} s",
                                             recipe.bars, recipe.bpm, kMaxSeconds));
    }
    if (recipe.loudness && !(*recipe.loudness >= -30.0 && *recipe.loudness <= -6.0)) {
        throw ContentError(
            file, fmt::format("song: loudness {} LUFS is outside -30 to -6", *recipe.loudness));
    }
    if (recipe.channels != 1 && recipe.channels != 2) {
        throw ContentError(file, fmt::format("song: channels {} is not 1 or 2", recipe.channels));
    }
    if (recipe.progression.empty()) {
        throw ContentError(file, "song: \"progression\" is empty");
    }
    for (const int degree : recipe.progression) {
        if (degree < 1 || degree > 7) {
            throw ContentError(file, fmt::format("song: scale degree {} is not 1-7", degree));
        }
    }
    bool knownStyle = false;
    for (const std::string_view style : kDrumStyles) {
        knownStyle = knownStyle || recipe.drums == style;
    }
    if (!knownStyle) {
        throw ContentError(file, fmt::format("song: drums \"{}\" is not backbeat, four_on_floor "
                                             "or half_time",
                                             recipe.drums));
    }
    return recipe;
}

nlohmann::json SongRecipe::toJson() const {
    nlohmann::json json = {{"bpm", bpm},
                           {"bars", bars},
                           {"beatsPerBar", beatsPerBar},
                           {"key", keyName(rootNote)},
                           {"mode", minor ? "minor" : "major"},
                           {"progression", progression},
                           {"drums", drums},
                           {"seed", seed}};
    // Only when given, so songs made before these options keep their cache keys.
    if (loudness) {
        json["loudness"] = *loudness;
    }
    if (channels != 2) {
        json["channels"] = channels;
    }
    return json;
}

}  // namespace zorvik::content
