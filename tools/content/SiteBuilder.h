#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/ContentSource.h"
#include "tools/content/PreviewSettings.h"

namespace zorvik::content {

// Writes the server tree for loaded sources: the catalogues (the home and music contents in the
// encrypted envelope with every value encrypted, the rest plain), template and music archives
// with their description file, song and lyrics, theme bundles, thumbnails and icons, and the
// true beat times of every song, and the templates' preview videos. Songs, pictures and previews
// come from the build cache when what shapes them is unchanged.
class SiteBuilder {
  public:
    struct Report {
        std::size_t songsEncoded = 0;
        std::size_t songsReused = 0;
        std::size_t picturesDrawn = 0;   // theme art drawn in this build
        std::size_t picturesReused = 0;  // theme art taken from the cache
        std::size_t videosMade = 0;      // background videos encoded in this build
        std::size_t previewsRendered = 0;
        std::size_t previewsReused = 0;
        std::size_t filesChanged = 0;
        std::size_t filesRemoved = 0;
        std::vector<std::string> notes;
    };

    // Without an app in `previews` the site has no preview videos (the build says so).
    SiteBuilder(std::filesystem::path out, std::filesystem::path cache,
                PreviewSettings previews = {});

    // Throws ContentError or std::runtime_error naming the file at fault.
    Report build(const ContentSource& source);

    // Where a built song's beat times are: out / beat-times / "<song file name>.json".
    static std::filesystem::path beatTimesFile(const std::string& songName);

  private:
    std::filesystem::path out_;
    std::filesystem::path cache_;
    PreviewSettings previews_;
};

}  // namespace zorvik::content
