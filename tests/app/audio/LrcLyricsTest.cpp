// The one LRC reader of the app and the content build: stamps become line ends, and bad lines
// are kept out with their line numbers while the good ones stay.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/audio/LrcLyrics.h"

namespace zorvik {
namespace {

using Lines = std::vector<std::pair<std::string, double>>;
using Bad = std::vector<std::pair<int, std::string>>;

TEST(LrcLyrics, GoodLinesStayAndBadOnesAreReportedByLineNumber) {
    struct Case {
        const char* what;
        const char* lrc;
        double songEnd;
        Lines lines;
        Bad bad;
    };
    // A stamp starts its own text and ends the text before it. In the first case "one" runs from
    // 2.5 to 5, the gap before it becomes an empty line ending at 2.5, and the empty stamp at 62
    // ends "three", so the song end of 90 goes unused. A rejected line has no effect on timing:
    // with the stamp at 2 unclosed, "one" lasts until 3. Tags and untimed text are neither lines
    // nor errors.
    const std::vector<Case> cases{
        {"a gap before the first line, tags, CRLF and a final empty stamp",
         "[ti:Song]\r\n[00:02.50]one\r\n[00:05]two\r\n[01:00.25]three\r\n[01:02.00]\r\n",
         90,
         {{"", 2.5}, {"one", 5.0}, {"two", 60.25}, {"three", 62.0}},
         {}},
        {"the last line ends with the song",
         "[00:00.00]one\n[00:03.10]two\n",
         8,
         {{"one", 3.1}, {"two", 8.0}},
         {}},
        {"an unclosed bracket",
         "[00:01.00]one\n[00:02.00 two\n[00:03.00]three\n",
         5,
         {{"", 1.0}, {"one", 3.0}, {"three", 5.0}},
         {{2, "unclosed '['"}}},
        {"a stamp going back in time",
         "[00:04.00]one\n[00:02.00]back\n[00:06.00]two\n",
         9,
         {{"", 4.0}, {"one", 6.0}, {"two", 9.0}},
         {{2, "lyrics times decrease"}}},
        {"untimed text and nothing else", "just words\n[ar:someone]\n", 4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LrcLyrics::Result result = LrcLyrics::parse(c.lrc, c.songEnd);
        Lines lines;
        for (const auto& line : result.lines) {
            lines.emplace_back(line.text, line.endTime);
        }
        Bad bad;
        for (const auto& line : result.badLines) {
            bad.emplace_back(line.lineNumber, line.reason);
        }
        // Times are compared exactly, so 00:03.10 must parse to the same double as the literal
        // 3.1.
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(bad, c.bad);
    }
}

// Times are written with three decimals, so 4.12345 becomes 4.123. The empty line is kept as an
// entry, and accented text must survive the round trip.
TEST(LrcLyrics, WritesTheAppsLyricsFile) {
    const auto json =
        nlohmann::json::parse(LrcLyrics::toJson({{"", 1.0}, {"Été, mon amour", 4.12345}}));
    ASSERT_EQ(json["_LyricalContent"].size(), 2u);
    EXPECT_EQ(json["_LyricalContent"][1]["Lyrics"], "Été, mon amour");
    EXPECT_DOUBLE_EQ(json["_LyricalContent"][1]["LyricsTime"].get<double>(), 4.123);
}

}  // namespace
}  // namespace zorvik
