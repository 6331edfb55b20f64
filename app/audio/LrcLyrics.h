#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

// Lyrics in LRC form, where each "[mm:ss.xx]" stamp marks the moment its line begins, read into
// the app's lyrics lines, where each time is the moment a line ends and the next begins. Used by
// the app for a song's own LRC file and by the content build, so both read LRC the same way.
//
// A line that begins with "[" but whose bracket never closes, and a stamp earlier than the one
// before it, are bad lines: they are kept out and reported with their line numbers; the good
// lines stay. Tags ("[ar:...]", "[offset:...]") and untimed text are not lyrics and are skipped.
class LrcLyrics {
  public:
    struct Line {
        std::string text;
        double endTime = 0;  // seconds from the start of the song
    };
    struct BadLine {
        int lineNumber = 0;  // from 1
        std::string reason;
    };
    struct Result {
        std::vector<Line> lines;
        std::vector<BadLine> badLines;
    };

    // songEnd closes the last line when the file has no final empty stamp. An empty first line
    // fills the time before the first stamp (the app shows line 0 from 0 s).
    static Result parse(std::string_view text, double songEnd);

    // "mm:ss", "mm:ss.x", "mm:ss.xx" or "mm:ss.xxx" -> seconds.
    static bool parseStamp(std::string_view stamp, double& seconds);
    // A plain decimal number of seconds with a point as separator, blanks around it allowed.
    static bool parseSeconds(std::string_view text, double& seconds);

    // The app's lyrics file for these lines: {"_LyricalContent": [{"Lyrics", "LyricsTime"}]},
    // times rounded to milliseconds.
    static std::string toJson(const std::vector<Line>& lines);
};

}  // namespace zorvik
