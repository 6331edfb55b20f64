#include "tools/content/LyricsFile.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/audio/LrcLyrics.h"
#include "tools/content/ContentError.h"

namespace zorvik::content {

namespace {

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ContentError(file, "cannot open the lyrics file");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool parseSeconds(std::string_view text, double& seconds) {
    return LrcLyrics::parseSeconds(text, seconds);
}

}  // namespace

LyricsFile LyricsFile::read(const std::filesystem::path& file, double songEnd) {
    const std::string text = readText(file);
    if (file.extension() == ".lrc") {
        return parseLrc(text, file, songEnd);
    }
    return parseJson(text, file);
}

void LyricsFile::append(std::string text, double endTime, const std::filesystem::path& file,
                        const std::string& where) {
    if (endTime < 0) {
        throw ContentError(file, fmt::format("{}: the time {} is negative", where, endTime));
    }
    if (!lines_.empty() && endTime < lines_.back().endTime) {
        throw ContentError(file, fmt::format("{}: lyrics times decrease ({} after {})", where,
                                             endTime, lines_.back().endTime));
    }
    lines_.push_back({std::move(text), endTime});
}

LyricsFile LyricsFile::parseJson(std::string_view text, const std::filesystem::path& file) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw ContentError(file, std::string("not valid JSON: ") + error.what());
    }
    if (!json.is_object() || !json.contains("_LyricalContent") ||
        !json["_LyricalContent"].is_array()) {
        throw ContentError(file, "expected an object with the array \"_LyricalContent\"");
    }
    LyricsFile lyrics;
    std::size_t index = 0;
    for (const nlohmann::json& entry : json["_LyricalContent"]) {
        const std::string where = fmt::format("_LyricalContent[{}]", index++);
        if (!entry.is_object() || !entry.contains("Lyrics") || !entry["Lyrics"].is_string() ||
            !entry.contains("LyricsTime")) {
            throw ContentError(file, where + ": needs a string \"Lyrics\" and a \"LyricsTime\"");
        }
        const nlohmann::json& time = entry["LyricsTime"];
        double seconds = 0;
        if (time.is_number()) {
            seconds = time.get<double>();
        } else if (!time.is_string() || !parseSeconds(time.get<std::string>(), seconds)) {
            throw ContentError(file, where + ": \"LyricsTime\" is not a decimal number of seconds");
        }
        lyrics.append(entry["Lyrics"].get<std::string>(), seconds, file, where);
    }
    return lyrics;
}

LyricsFile LyricsFile::parseLrc(std::string_view text, const std::filesystem::path& file,
                                double songEnd) {
    // The app's reader, strict here: a catalogue's lyrics file with a bad line is refused.
    const LrcLyrics::Result parsed = LrcLyrics::parse(text, songEnd);
    if (!parsed.badLines.empty()) {
        const LrcLyrics::BadLine& bad = parsed.badLines.front();
        throw ContentError(file, fmt::format("line {}: {}", bad.lineNumber, bad.reason));
    }
    LyricsFile lyrics;
    for (std::size_t i = 0; i < parsed.lines.size(); ++i) {
        lyrics.append(parsed.lines[i].text, parsed.lines[i].endTime, file,
                      fmt::format("line {}", i + 1));
    }
    return lyrics;
}

std::string LyricsFile::toJson() const {
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const Line& line : lines_) {
        // Rounded to milliseconds so the file reads as authored.
        const double rounded = std::round(line.endTime * 1000.0) / 1000.0;
        lines.push_back({{"Lyrics", line.text}, {"LyricsTime", rounded}});
    }
    return nlohmann::ordered_json{{"_LyricalContent", lines}}.dump(2) + "\n";
}

}  // namespace zorvik::content
