#pragma once

#include <cstdint>

namespace eng::media {

// The recorder's frame conversion: 8-bit BGRA (the renderer's pixels, read as 0xAARRGGBB words)
// to planar YUV 4:2:0 in BT.601 limited range, the matrix libswscale uses for these formats.
// Each chroma sample averages its 2 x 2 block. About three times faster than libswscale's
// bilinear path at 720 x 1280 on one core (bench_yuv), because it does no scaling.
class BgraToYuv420 {
  public:
    // Width and height must be even (odd sizes go through libswscale).
    static bool handles(int width, int height) { return width % 2 == 0 && height % 2 == 0; }

    static void convert(const std::uint8_t* bgra, int stride, int width, int height,
                        std::uint8_t* const planes[3], const int linesizes[3]);
};

}  // namespace eng::media
