#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/ContentSource.h"

namespace zorvik::content {

// Writes the server tree for loaded sources: the catalogues (the home and music contents in the
// encrypted envelope with every value encrypted, the rest plain), template and music archives
// with their description file, song and lyrics, theme bundles, thumbnails and icons, and the
// true beat times of every song. Songs come from the song cache when their recipe is unchanged.
class SiteBuilder {
  public:
    struct Report {
        std::size_t songsEncoded = 0;
        std::size_t songsReused = 0;
        std::size_t picturesDrawn = 0;   // theme art drawn in this build
        std::size_t picturesReused = 0;  // theme art taken from the cache
        std::size_t filesChanged = 0;
        std::size_t filesRemoved = 0;
        std::vector<std::string> notes;
    };

    SiteBuilder(std::filesystem::path out, std::filesystem::path cache);

    // Throws ContentError or std::runtime_error naming the file at fault.
    Report build(const ContentSource& source);

    // Where a built song's beat times are: out / beat-times / "<song file name>.json".
    static std::filesystem::path beatTimesFile(const std::string& songName);

  private:
    std::filesystem::path out_;
    std::filesystem::path cache_;
};

}  // namespace zorvik::content
