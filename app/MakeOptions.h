#pragma once

#include <string>
#include <vector>

namespace zorvik {

// What `zorvik make` was asked to do, as given on its command line.
struct MakeOptions {
    std::string templateName;
    std::vector<std::string> photos;  // in slot order, first slot first
    std::string name;                 // the name caption; empty: the template's own
    std::string song;                 // a song file of this computer; empty: the template's own
    double songStart = -1.0;          // where a long song plays from; < 0: its loudest stretch
    std::string lyrics;               // an LRC file for the song; empty: the one beside it
    std::string magic;                // a magic effect to apply; empty: none
    std::string lyricsTheme;          // a lyrics theme to apply; empty: none
    std::string out;                  // where the MP4 goes as well; empty: only the video folder
    std::string server;
    std::string dataDir;
    std::string videosDir;
    int fps = 30;
    // Stop the recording after this many seconds of song (0: the whole song), for short clips
    // such as the catalogue's template previews.
    double seconds = 0;
    // Frame size of the video; 0 x 0: the recording screen's own (720 x 1280).
    int width = 0;
    int height = 0;
    bool quiet = false;

    // Longer than any song a template has: a bound that a typo cannot pass.
    static constexpr double kMaxSeconds = 3600;
    // A template has six photo slots.
    static constexpr int kMaxPhotos = 6;
};

}  // namespace zorvik
