#pragma once

#include <string>
#include <vector>

#include "app/audio/LrcLyrics.h"

namespace zorvik {

// A song from this computer made ready for the editor: checked by decoding it, copied into the
// data folder (so the edit survives the file moving), its lyrics read from an LRC file of the
// same name beside it (or the one given) into the app's lyrics file, and its title taken from
// its tags or its file name. A song longer than kLongSongSeconds plays an excerpt of
// kExcerptSeconds, by default from its loudest stretch. Runs on any thread: it blocks for the
// decode and the copy.
class LocalSong {
  public:
    static constexpr double kLongSongSeconds = 60.0;
    static constexpr double kExcerptSeconds = 30.0;
    static constexpr const char* kSongsFolder = "/00LocalSongs/";

    struct Imported {
        bool ok = false;
        std::string error;       // for the log: the file and the reason
        std::string songPath;    // the copy in the data folder
        std::string lyricsPath;  // the app's lyrics file beside it ("" without lyrics)
        std::string title;
        double length = 0.0;
        // Where the song plays from; -1 plays it whole (a song no longer than kLongSongSeconds).
        double start = -1.0;
        // The song's outline, kOutlineColumns peaks from start to end relative to its loudest
        // (0 to 1), for the start strip.
        std::vector<float> outline;
        // The LRC lines as read (times from the song's start), so the lyrics can follow another
        // start.
        std::vector<LrcLyrics::Line> lyricsLines;
        bool hasLyrics = false;
    };
    static constexpr int kOutlineColumns = 240;

    // lyrics: an LRC file to use instead of the one beside the song ("": look beside it).
    // start: seconds into a long song to play from (< 0: its loudest stretch).
    static Imported import(const std::string& file, const std::string& root,
                           const std::string& lyrics = "", double start = -1.0);

    // Writes the song's lyrics file for an excerpt from start (< 0: the whole song) beside the
    // copy; false with error set when it cannot be written.
    static bool writeLyrics(Imported& song, double start);

    // Imports running now, on any thread: the headless host waits for them as it waits for
    // decodes, so a scripted run takes the same frames every time.
    static int importingCount();

    // The extensions taken, lower case: MP3, M4A/AAC, OGG/Opus, FLAC, WAV.
    static bool isSongFile(const std::string& file);
};

}  // namespace zorvik
