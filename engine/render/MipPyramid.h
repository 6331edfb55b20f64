#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace eng::render {

class Texture;

// The halvings of a texture: level 1 is half the size of the texture (rounded down, at least one
// pixel), each further level half of the one before, down to 1 x 1. Each pixel is the average of
// the premultiplied pixels it covers (a box filter), so a picture drawn far smaller than it is can
// be sampled bilinearly from the level nearest its drawn size without shimmer or a costly
// resample. Level 0 is the texture itself and is not copied; together the levels add at most a
// third of the texture's memory.
class MipPyramid {
  public:
    // Builds every level from the texture's current pixels (safe on a loading thread while no
    // one else writes the texture).
    explicit MipPyramid(const Texture& source);

    // Levels below the texture (0 for a 1 x 1 texture).
    int levelCount() const { return static_cast<int>(levels_.size()); }
    // Level 1 .. levelCount().
    const Texture& level(int index) const;
    std::int64_t byteSize() const;
    // The texture version the levels were made from.
    std::uint64_t sourceVersion() const { return sourceVersion_; }

    // Size of a level of a width x height texture.
    static int levelExtent(int extent, int level);
    // The smallest level that still has at least neededWidth x neededHeight pixels (0 when even the
    // texture itself has fewer), limited to the levels a width x height texture has.
    static int levelFor(int width, int height, double neededWidth, double neededHeight);

  private:
    std::vector<std::unique_ptr<Texture>> levels_;
    std::uint64_t sourceVersion_ = 0;
};

}  // namespace eng::render
