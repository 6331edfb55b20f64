#pragma once

#include <string>
#include <vector>

namespace zorvik {

// What `zorvik make` was asked to do, as given on its command line.
struct MakeOptions {
    std::string templateName;
    std::vector<std::string> photos;  // in slot order, first slot first
    std::string name;                 // the name caption; empty: the template's own
    std::string song;                 // another song; empty: the template's own
    std::string out;                  // where the MP4 goes as well; empty: only the video folder
    std::string server;
    std::string dataDir;
    std::string videosDir;
    int fps = 30;
    bool quiet = false;

    // A template has six photo slots.
    static constexpr int kMaxPhotos = 6;
};

}  // namespace zorvik
