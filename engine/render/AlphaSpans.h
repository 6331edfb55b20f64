#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace eng::render {

class Texture;

// Where a picture has any coverage: for each row, the runs of pixels whose alpha is not zero,
// left to right. A frame or a decoration layer is mostly clear; a draw that knows the runs
// composes only the target pixels that the runs can reach instead of the whole outline.
class AlphaSpans {
  public:
    struct Run {
        int begin = 0, end = 0;  // pixels begin .. end - 1
    };

    explicit AlphaSpans(const Texture& source);

    int height() const { return static_cast<int>(rowStarts_.size()) - 1; }
    // Row y's runs (y in 0 .. height() - 1).
    std::span<const Run> row(int y) const {
        const auto from = static_cast<std::size_t>(rowStarts_[static_cast<std::size_t>(y)]);
        const auto to = static_cast<std::size_t>(rowStarts_[static_cast<std::size_t>(y) + 1]);
        return std::span<const Run>(runs_).subspan(from, to - from);
    }
    // The texture version the runs were found in.
    std::uint64_t sourceVersion() const { return sourceVersion_; }

  private:
    std::vector<Run> runs_;
    std::vector<std::uint32_t> rowStarts_;
    std::uint64_t sourceVersion_ = 0;
};

}  // namespace eng::render
