#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace eng::media {

// The recorder's frame conversion: 8-bit BGRA (the renderer's pixels, read as 0xAARRGGBB words)
// to planar YUV 4:2:0 in BT.709 limited range, the standard for HD video and the one the stream
// is tagged with, so players and browsers turn it back into the colours that were drawn. Each
// chroma sample averages its 2 x 2 block. About three times faster than libswscale's bilinear
// path at 720 x 1280 on one core (bench_yuv), because it does no scaling.
class BgraToYuv420 {
  public:
    // The colour description the converted frames carry.
    static constexpr AVColorSpace kColorSpace = AVCOL_SPC_BT709;
    static constexpr AVColorPrimaries kPrimaries = AVCOL_PRI_BT709;
    static constexpr AVColorTransferCharacteristic kTransfer = AVCOL_TRC_BT709;
    static constexpr AVColorRange kRange = AVCOL_RANGE_MPEG;

    // Width and height must be even (odd sizes go through libswscale).
    static bool handles(int width, int height) { return width % 2 == 0 && height % 2 == 0; }

    static void convert(const std::uint8_t* bgra, int stride, int width, int height,
                        std::uint8_t* const planes[3], const int linesizes[3]);
};

}  // namespace eng::media
