#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::testing {

// A theme as the tests write it into a bundle: a root object named like the bundle whose
// animator plays the theme clip on its first layer, a lyrics player on the root, and a "Lyrics"
// child with the text groups and an animator of its own for the entrance animations and
// "FinalOut". Optionally overlay colours.
struct ThemeRecipe {
    float themeClipLength = 20.0f;
    // The lyrics animator's clips before "FinalOut", in the controller's order; each is also a
    // trigger that starts its state.
    std::vector<std::string> entranceClips = {"Lyric0", "Lyric1", "Lyric2"};
    int textGroups = 3;
    bool withLyrics = true;
    bool withAnimator = true;
    // The theme animator's first layer plays no clip.
    bool firstLayerWithoutClip = false;
    // Present: an OverlayColorSet with these beat colours.
    std::optional<std::vector<std::string>> overlayColours;
    std::string restColour = "#11223380";
    // The lyric texts appear letter by letter.
    bool letterAnimation = false;
};

inline nlohmann::json emptyClip(const std::string& name) {
    return {{"name", name}, {"length", 1.0}, {"curves", nlohmann::json::array()}};
}

// The theme animator: the backdrop's colour runs from dark to light over the clip.
inline std::string themeController(const ThemeRecipe& recipe) {
    nlohmann::json theme = {{"name", "Theme"}, {"length", recipe.themeClipLength}};
    theme["curves"] = nlohmann::json::array();
    theme["curves"].push_back({{"path", "Backdrop"},
                               {"type", "Image"},
                               {"property", "color.r"},
                               {"keys", {{0, 0.1}, {recipe.themeClipLength, 0.9}}}});
    nlohmann::json state = {{"name", "Theme"}};
    state["clip"] = recipe.firstLayerWithoutClip ? nlohmann::json() : nlohmann::json("Theme");
    nlohmann::json layer = {{"name", "Base"}, {"defaultState", "Theme"}};
    layer["states"] = nlohmann::json::array({state});
    nlohmann::json controller = {{"name", "TestTheme"}};
    controller["clips"] = nlohmann::json::array({theme});
    controller["layers"] = nlohmann::json::array({layer});
    return controller.dump();
}

// The lyrics animator: every entrance clip is started by the trigger of its name.
inline std::string lyricsController(const ThemeRecipe& recipe) {
    nlohmann::json clips = nlohmann::json::array();
    nlohmann::json parameters = nlohmann::json::array();
    nlohmann::json states = nlohmann::json::array();
    nlohmann::json idle = {{"name", "Idle"}};
    idle["clip"] = nullptr;
    states.push_back(idle);
    nlohmann::json transitions = nlohmann::json::array();
    for (const std::string& name : recipe.entranceClips) {
        clips.push_back(emptyClip(name));
        parameters.push_back({{"name", name}, {"type", "trigger"}});
        states.push_back({{"name", name}, {"clip", name}});
        nlohmann::json condition = {{"parameter", name}};
        nlohmann::json transition = {{"from", "any"}, {"to", name}};
        transition["conditions"] = nlohmann::json::array({condition});
        transitions.push_back(transition);
    }
    clips.push_back(emptyClip("FinalOut"));
    states.push_back({{"name", "FinalOut"}, {"clip", "FinalOut"}});
    // The first layer must play a clip: the lyrics layer starts on "FinalOut".
    nlohmann::json layer = {{"name", "Lyrics"}, {"defaultState", "FinalOut"}};
    layer["states"] = states;
    layer["transitions"] = transitions;
    nlohmann::json controller = {{"name", "TestLyrics"}};
    controller["parameters"] = parameters;
    controller["clips"] = clips;
    controller["layers"] = nlohmann::json::array({layer});
    return controller.dump();
}

inline std::string themePrefab(const std::string& name, const ThemeRecipe& recipe) {
    const nlohmann::json full = {
        {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"offsetMin", {0, 0}}, {"offsetMax", {0, 0}}};
    nlohmann::json backdrop = {{"name", "Backdrop"}, {"rect", full}};
    backdrop["components"] =
        nlohmann::json::array({{{"type", "Image"}, {"fields", {{"color", "#203040"}}}}});
    nlohmann::json lines = nlohmann::json::array();
    nlohmann::json groups = nlohmann::json::array();
    for (int g = 0; g < recipe.textGroups; ++g) {
        const std::string line = "Line" + std::to_string(g);
        nlohmann::json text = {{"name", line}, {"rect", full}};
        text["components"] = nlohmann::json::array(
            {{{"type", "Text"}, {"fields", {{"text", "(" + line + ")"}, {"fontSize", 30}}}}});
        if (recipe.letterAnimation) {
            text["components"].push_back(
                {{"type", "TextAnimation"},
                 {"fields", {{"effect", "SlideUp"}, {"duration", 0.3}, {"stagger", 0.05}}}});
        }
        lines.push_back(text);
        groups.push_back(
            {{"texts", nlohmann::json::array({"@/" + name + "/Lyrics/" + line + "#Text"})}});
    }
    nlohmann::json lyrics = {{"name", "Lyrics"}, {"rect", full}};
    lyrics["components"] = nlohmann::json::array(
        {{{"type", "Animator"}, {"fields", {{"controller", "lyrics.controller.json"}}}}});
    lyrics["children"] = lines;

    nlohmann::json components = nlohmann::json::array();
    if (recipe.withAnimator) {
        components.push_back(
            {{"type", "Animator"}, {"fields", {{"controller", "theme.controller.json"}}}});
    }
    if (recipe.withLyrics) {
        nlohmann::json fields = {{"lyricsTxt", groups}, {"anim", "@/" + name + "/Lyrics#Animator"}};
        components.push_back({{"type", "LyricalSync"}, {"fields", fields}});
    }
    if (recipe.overlayColours) {
        nlohmann::json fields = {{"beatColors", *recipe.overlayColours},
                                 {"restColor", recipe.restColour},
                                 {"animators", nlohmann::json::array()}};
        components.push_back({{"type", "OverlayColorSet"}, {"fields", fields}});
    }
    nlohmann::json prefab = {{"name", name}, {"rect", full}};
    prefab["components"] = components;
    prefab["children"] = nlohmann::json::array({backdrop, lyrics});
    return prefab.dump();
}

// The bundle's entries for a theme.
inline std::vector<std::pair<std::string, std::string>> themeEntries(const std::string& name,
                                                                     const ThemeRecipe& recipe) {
    return {{"prefab.json", themePrefab(name, recipe)},
            {"theme.controller.json", themeController(recipe)},
            {"lyrics.controller.json", lyricsController(recipe)}};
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
