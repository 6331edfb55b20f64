/*
 * Turns stamped lyrics text into lines with end times, and writes such lines as JSON. Parsing
 * takes two passes: the first collects each accepted stamp with its text, and the second gives
 * every line the next line's start as its end. The stamp readers return false on malformed input
 * instead of throwing, which is how a tag is told from a time.
 */
#include "app/audio/LrcLyrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zorvik {

bool LrcLyrics::parseSeconds(std::string_view text, double& seconds) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    // The end check refuses text left over after the number, so "12x" fails although 12 was read.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(seconds);
}

bool LrcLyrics::parseStamp(std::string_view stamp, double& seconds) {
    const auto colon = stamp.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    int minutes = 0;
    const auto [end, error] = std::from_chars(stamp.data(), stamp.data() + colon, minutes);
    if (error != std::errc() || end != stamp.data() + colon || minutes < 0) {
        return false;
    }
    double rest = 0;
    // Seconds must stay below 60: "01:05.5" gives 65.5, while "01:75" is refused.
    if (!parseSeconds(stamp.substr(colon + 1), rest) || rest < 0 || rest >= 60) {
        return false;
    }
    seconds = minutes * 60.0 + rest;
    return true;
}

LrcLyrics::Result LrcLyrics::parse(std::string_view text, double songEnd) {
    struct Stamped {
        double start;
        std::string text;
    };
    Result result;
    std::vector<Stamped> stamped;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() != '[') {
            continue;
        }
        const auto close = line.find(']');
        if (close == std::string::npos) {
            result.badLines.push_back({lineNumber, "unclosed '['"});
            continue;
        }
        double start = 0;
        if (!parseStamp(std::string_view(line).substr(1, close - 1), start)) {
            continue;  // a tag such as [ar:...] or [offset:...]
        }
        // Equal stamps pass and give a line of no duration. The comparison is with the last
        // accepted stamp, so a refused line does not shift the limit.
        if (!stamped.empty() && start < stamped.back().start) {
            result.badLines.push_back({lineNumber, "lyrics times decrease"});
            continue;
        }
        stamped.push_back({start, line.substr(close + 1)});
    }
    if (!stamped.empty() && stamped.front().start > 0) {
        result.lines.push_back({"", stamped.front().start});
    }
    // Stamps 5 "A", 8 "B" and an empty 10 become ("", 5), ("A", 8), ("B", 10): the stamp at 10
    // closes B and adds no line.
    for (std::size_t i = 0; i < stamped.size(); ++i) {
        const bool last = i + 1 == stamped.size();
        if (last && stamped[i].text.empty()) {
            break;  // a final empty stamp only marks where the previous line ends
        }
        // The maximum keeps the last line from ending before it starts when songEnd is smaller
        // than its stamp.
        const double end = last ? std::max(songEnd, stamped[i].start) : stamped[i + 1].start;
        result.lines.push_back({stamped[i].text, end});
    }
    return result;
}

std::string LrcLyrics::toJson(const std::vector<Line>& lines) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Line& line : lines) {
        const double rounded = std::round(line.endTime * 1000.0) / 1000.0;
        list.push_back({{"Lyrics", line.text}, {"LyricsTime", rounded}});
    }
    return nlohmann::ordered_json{{"_LyricalContent", list}}.dump(2) + "\n";
}

}  // namespace zorvik
