#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/RgbColor.h"
#include "tools/content/ThemeArt.h"

namespace zorvik::content {

// Drawn theme pictures kept between builds as PNG bytes, named by a hash of the picture's
// identity and colours; the content build runs in every build, and drawing and encoding the
// pictures is its slowest step after the songs. A file is written under a temporary name and
// renamed when complete, so a cut build leaves no half picture to be reused.
class ArtCache {
  public:
    struct Job {
        const ThemeArt* art;
        RgbColor from;
        RgbColor to;
    };

    explicit ArtCache(std::filesystem::path folder);

    // Draws every picture of jobs that is not cached yet, on several threads.
    void prepare(const std::vector<Job>& jobs);
    // The PNG bytes of art in these colours, drawn now when not cached yet.
    std::string png(const ThemeArt& art, const RgbColor& from, const RgbColor& to);

    int drawn() const { return drawn_; }

  private:
    std::filesystem::path fileOf(const ThemeArt& art, const RgbColor& from,
                                 const RgbColor& to) const;
    std::string draw(const ThemeArt& art, const RgbColor& from, const RgbColor& to,
                     const std::filesystem::path& file) const;

    std::filesystem::path folder_;
    int drawn_ = 0;
};

}  // namespace zorvik::content
