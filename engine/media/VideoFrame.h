#pragma once

#include <cstdint>
#include <vector>

namespace eng::media {

// One decoded picture, converted to premultiplied BGRA (opaque video: alpha 255), rows packed.
struct VideoFrame {
    double startMs = 0;  // presentation time from the start of the file
    double endMs = 0;    // when the next frame is due
    int width = 0;
    int height = 0;
    std::uint64_t generation = 0;  // the seek this frame belongs to
    std::vector<std::uint8_t> bgra;
};

}  // namespace eng::media
