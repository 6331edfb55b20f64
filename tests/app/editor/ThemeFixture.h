#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::testing {

// A theme as the tests write it into a bundle: a root object named like the bundle with an
// animator (a theme clip on its first layer, entrance animations and "FinalOut" on a second),
// a lyrics player over text groups, and optionally overlay colours.
struct ThemeSpec {
    float themeClipLength = 20.0f;
    // Names of the clips before the theme clip, in the controller's order; each is also a
    // trigger that starts its state on the lyrics layer.
    std::vector<std::string> entranceClips = {"Lyric0", "Lyric1", "Lyric2"};
    int textGroups = 3;
    bool withLyrics = true;
    bool withAnimator = true;
    // The first layer plays no clip.
    bool firstLayerWithoutClip = false;
    // Present: an OverlayColorSet with these beat colours.
    std::optional<std::vector<std::string>> overlayColours;
    std::string restColour = "#11223380";
};

inline std::string themeController(const ThemeSpec& spec) {
    nlohmann::json clips = nlohmann::json::array();
    nlohmann::json parameters = nlohmann::json::array();
    nlohmann::json lyricStates = {{{"name", "Idle"}, {"clip", nullptr}}};
    nlohmann::json transitions = nlohmann::json::array();
    for (const std::string& name : spec.entranceClips) {
        clips.push_back({{"name", name}, {"length", 1.0}, {"curves", nlohmann::json::array()}});
        parameters.push_back({{"name", name}, {"type", "trigger"}});
        lyricStates.push_back({{"name", name}, {"clip", name}});
        transitions.push_back(
            {{"from", "any"}, {"to", name}, {"conditions", {{{"parameter", name}}}}});
    }
    clips.push_back({{"name", "Theme"},
                     {"length", spec.themeClipLength},
                     {"curves",
                      {{{"path", "Backdrop"},
                        {"type", "Image"},
                        {"property", "color.r"},
                        {"keys", {{0, 0.1}, {spec.themeClipLength, 0.9}}}}}}});
    clips.push_back({{"name", "FinalOut"}, {"length", 1.0}, {"curves", nlohmann::json::array()}});
    lyricStates.push_back({{"name", "FinalOut"}, {"clip", "FinalOut"}});
    const nlohmann::json firstState = {
        {"name", "Theme"}, {"clip", spec.firstLayerWithoutClip ? nlohmann::json() : "Theme"}};
    return nlohmann::json{{"name", "TestTheme"},
                          {"parameters", parameters},
                          {"clips", clips},
                          {"layers",
                           {{{"name", "Base"}, {"defaultState", "Theme"}, {"states", {firstState}}},
                            {{"name", "Lyrics"},
                             {"defaultState", "Idle"},
                             {"states", lyricStates},
                             {"transitions", transitions}}}}}
        .dump();
}

inline std::string themePrefab(const std::string& name, const ThemeSpec& spec) {
    const nlohmann::json full = {
        {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"offsetMin", {0, 0}}, {"offsetMax", {0, 0}}};
    nlohmann::json children = {
        {{"name", "Backdrop"},
         {"rect", full},
         {"components", {{{"type", "Image"}, {"fields", {{"color", "#203040"}}}}}}}};
    nlohmann::json groups = nlohmann::json::array();
    for (int g = 0; g < spec.textGroups; ++g) {
        const std::string line = "Line" + std::to_string(g);
        children.push_back(
            {{"name", line},
             {"rect", full},
             {"components", {{{"type", "Text"}, {"fields", {{"text", "(" + line + ")"}}}}}}});
        groups.push_back({{"texts", {"@/" + name + "/" + line + "#Text"}}});
    }
    nlohmann::json components = nlohmann::json::array();
    if (spec.withAnimator) {
        components.push_back(
            {{"type", "Animator"}, {"fields", {{"controller", "theme.controller.json"}}}});
    }
    if (spec.withLyrics) {
        nlohmann::json fields = {{"lyricsTxt", groups}};
        if (spec.withAnimator) {
            fields["anim"] = "@/" + name + "#Animator";
        }
        components.push_back({{"type", "LyricalSync"}, {"fields", fields}});
    }
    if (spec.overlayColours) {
        components.push_back({
            {"type", "OverlayColorSet"}, {
                "fields", {
                    {"beatColors", *spec.overlayColours}, {"restColor", spec.restColour}, {
                        "animators", nlohmann::json::array()
                    }
                }
            }}
    });
}
return nlohmann::json{
    {"name", name}, {"rect", full}, {"components", components}, {"children", children}}
    .dump();
}

// A WAV file of a quiet tone, as the song of a template.
inline std::string toneWav(double seconds) {
    const int rate = 48000;
    const int channels = 2;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string bytes;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    auto put16 = [&](std::uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    const std::uint32_t dataBytes = frames * channels * 2;
    bytes += "RIFF";
    put32(36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(channels * 2);
    put16(16);
    bytes += "data";
    put32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample =
            static_cast<std::int16_t>(3000.0 * std::sin(i * 2.0 * M_PI * 220.0 / rate));
        for (int c = 0; c < channels; ++c) {
            put16(static_cast<std::uint16_t>(sample));
        }
    }
    return bytes;
}

inline std::string lyricsFile(const std::vector<std::pair<std::string, nlohmann::json>>& lines) {
    nlohmann::json content = nlohmann::json::array();
    for (const auto& [text, time] : lines) {
        content.push_back({{"Lyrics", text}, {"LyricsTime", time}});
    }
    return nlohmann::json{{"_LyricalContent", content}}.dump();
}

}  // namespace zorvik::testing
