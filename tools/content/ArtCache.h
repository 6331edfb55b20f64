#pragma once

#include <filesystem>
#include <string>

#include "tools/content/RgbColor.h"
#include "tools/content/ThemeArt.h"

namespace zorvik::content {

// Drawn theme pictures kept between builds as PNG bytes, named by a hash of the picture's
// identity and colours; the content build runs in every build, and drawing and encoding the
// pictures is its slowest step after the songs. A file is written under a temporary name and
// renamed when complete, so a cut build leaves no half picture to be reused.
class ArtCache {
  public:
    explicit ArtCache(std::filesystem::path folder);

    // The PNG bytes of art in these colours, drawn now when not cached yet.
    std::string png(const ThemeArt& art, const RgbColor& from, const RgbColor& to);

    int drawn() const { return drawn_; }
    int reused() const { return reused_; }

  private:
    std::filesystem::path folder_;
    int drawn_ = 0;
    int reused_ = 0;
};

}  // namespace zorvik::content
