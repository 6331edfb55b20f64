#include "app/audio/LyricalSync.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/anim/TextAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"

namespace zorvik {
namespace {

constexpr const char* kLinesRoutine = "playLines";
// A line of no duration (two equal times) still needs a finite playback speed.
constexpr float kInstantLineSpeed = 1000.0f;

// A line's end time: a JSON number, or a plain decimal number written as a string.
std::optional<double> secondsOf(const nlohmann::json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string& text = value.get_ref<const std::string&>();
    double seconds = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(seconds)) {
        return std::nullopt;
    }
    return seconds;
}

// The lines of a lyrics file; throws std::runtime_error saying what is wrong.
std::vector<lyricalData_1> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open the file");
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        throw std::runtime_error("cannot read the file");
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw std::runtime_error(std::string("not valid JSON: ") + error.what());
    }
    std::vector<lyricalData_1> lines;
    if (!document.is_object() || !document.contains("_LyricalContent")) {
        return lines;
    }
    const nlohmann::json& content = document["_LyricalContent"];
    if (!content.is_array()) {
        throw std::runtime_error("/_LyricalContent is not a list");
    }
    double previous = 0.0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const std::string where = "/_LyricalContent/" + std::to_string(i);
        const nlohmann::json& entry = content[i];
        if (!entry.is_object() || !entry.contains("Lyrics") || !entry["Lyrics"].is_string()) {
            throw std::runtime_error(where + "/Lyrics is not a text");
        }
        const std::optional<double> time =
            entry.contains("LyricsTime") ? secondsOf(entry["LyricsTime"]) : std::nullopt;
        if (!time) {
            throw std::runtime_error(where + "/LyricsTime is not a number");
        }
        lines.push_back({entry["Lyrics"].get<std::string>(), static_cast<float>(*time - previous)});
        previous = *time;
    }
    return lines;
}

}  // namespace

void LyricalSync::Start() {
    if (!clipsCollected_) {
        collectClips();
    }
}

void LyricalSync::collectClips() {
    clipsCollected_ = true;
    animationClips.clear();
    TotalLyricAnim = 0;
    if (!anim || !anim->runtimeAnimatorController()) {
        return;
    }
    for (const auto& clip : anim->runtimeAnimatorController()->animationClips()) {
        if (!clip) {
            continue;
        }
        animationClips.push_back(clip->name());
        if (clip->name().find("Lyric") != std::string::npos) {
            ++TotalLyricAnim;
        }
    }
}

void LyricalSync::setDetailsButtons(const std::string& path, const Callback& callback) {
    lyricals.clear();
    totalTheme = 0;
    bool loaded = true;
    try {
        lyricals = readLines(path);
    } catch (const std::runtime_error& error) {
        // The template plays on without lyrics; the caller learns it through the callback.
        eng::Log::warning("lyrics " + path + " not loaded: " + error.what());
        lyricals.clear();
        loaded = false;
    }
    totalTheme = static_cast<int>(lyricals.size());
    if (callback) {
        callback(loaded);
    }
}

void LyricalSync::playLyrics() {
    stopRoutine(kLinesRoutine);
    // The preview may start in the frame the theme was placed, before this component's Start.
    if (!clipsCollected_) {
        collectClips();
    }
    if (anim) {
        anim->setEnabled(true);
    }
    textCounter = 0;
    if (gameObject().activeInHierarchy()) {
        startRoutine(kLinesRoutine, playLines());
    }
}

void LyricalSync::playLyricsFrom(float seconds) {
    if (seconds <= 0.0f) {
        playLyrics();
        return;
    }
    stopRoutine(kLinesRoutine);
    if (!clipsCollected_) {
        collectClips();
    }
    if (anim) {
        anim->setEnabled(true);
    }
    const int count = std::min(totalTheme, static_cast<int>(lyricals.size()));
    float lineEnd = 0.0f;
    int first = 0;
    for (; first < count; ++first) {
        lineEnd += lyricals[static_cast<std::size_t>(first)].lyricalTime;
        if (lineEnd > seconds) {
            break;
        }
    }
    // Each line takes the next group and entrance, as if the lines before had played.
    textCounter = TotalLyricAnim > 0 ? first % TotalLyricAnim : 0;
    if (first < count && gameObject().activeInHierarchy()) {
        startRoutine(kLinesRoutine, playLinesFrom(first, lineEnd - seconds));
    }
}

eng::Routine LyricalSync::playLinesFrom(int first, float firstSeconds) {
    const int count = std::min(totalTheme, static_cast<int>(lyricals.size()));
    for (int i = first; i < count; ++i) {
        const lyricalData_1 line = lyricals[static_cast<std::size_t>(i)];
        showLine(line);
        co_await eng::seconds(i == first ? firstSeconds : line.lyricalTime);
        textCounter += 1;
        if (textCounter >= TotalLyricAnim) {
            textCounter = 0;
        }
    }
}

bool LyricalSync::isPlaying() const {
    return isRoutineRunning(kLinesRoutine);
}

eng::Routine LyricalSync::playLines() {
    for (int i = 0; i < totalTheme && i < static_cast<int>(lyricals.size()); ++i) {
        const lyricalData_1 line = lyricals[static_cast<std::size_t>(i)];
        showLine(line);
        co_await eng::seconds(line.lyricalTime);
        textCounter += 1;
        if (textCounter >= TotalLyricAnim) {
            textCounter = 0;
        }
    }
}

void LyricalSync::showLine(const lyricalData_1& line) {
    if (anim) {
        anim->speed = line.lyricalTime > 0.0f ? 1.0f / line.lyricalTime : kInstantLineSpeed;
    }
    const auto group = static_cast<std::size_t>(textCounter);
    if (group < lyricsTxt.size()) {
        for (const eng::Ref<eng::ui::Text>& text : lyricsTxt[group].texts) {
            if (!text) {
                continue;
            }
            if (auto* letters = text->getComponent<eng::TextAnimation>()) {
                letters->Restart();
            }
            text->setText(line.lyrical);
        }
    }
    if (anim && group < animationClips.size()) {
        anim->SetTrigger(animationClips[group]);
    }
}

void LyricalSync::stopTextAnimations() {
    for (const textList& group : lyricsTxt) {
        for (const eng::Ref<eng::ui::Text>& text : group.texts) {
            if (auto* letters = text ? text->getComponent<eng::TextAnimation>() : nullptr) {
                letters->Stop();
            }
        }
    }
}

void LyricalSync::stopLyrics() {
    stopTextAnimations();
    if (anim) {
        anim->Play("FinalOut");
        anim->setEnabled(false);
    }
    textCounter = 0;
    stopRoutine(kLinesRoutine);
}

void LyricalSync::OnDisable() {
    stopRoutine(kLinesRoutine);
}

void LyricalSync::registerType() {
    eng::Registry::instance()
        .add<LyricalSync>("LyricalSync")
        .field("lyricsTxt", &LyricalSync::lyricsTxt)
        .field("anim", &LyricalSync::anim)
        .method("playLyrics", &LyricalSync::playLyrics)
        .method("stopLyrics", &LyricalSync::stopLyrics);
}

}  // namespace zorvik
