#include "engine/media/BgraToYuv420.h"

#include <cstddef>
#include <cstring>

namespace eng::media {
namespace {

std::uint32_t pixelAt(const std::uint8_t* row, int x) {
    std::uint32_t p;
    std::memcpy(&p, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof p);
    return p;
}

std::uint8_t luma(std::uint32_t p) {
    const std::uint32_t r = (p >> 16) & 0xFF;
    const std::uint32_t g = (p >> 8) & 0xFF;
    const std::uint32_t b = p & 0xFF;
    return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

int channelSum(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, int shift) {
    return static_cast<int>(((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                            ((d >> shift) & 0xFF));
}

void convertRowPair(const std::uint8_t* r0, const std::uint8_t* r1, int width,
                    std::uint8_t* __restrict y0, std::uint8_t* __restrict y1,
                    std::uint8_t* __restrict u, std::uint8_t* __restrict v) {
    for (int x = 0; x < width; ++x) {
        y0[x] = luma(pixelAt(r0, x));
        y1[x] = luma(pixelAt(r1, x));
    }
    for (int x = 0; x < width / 2; ++x) {
        const std::uint32_t a = pixelAt(r0, 2 * x);
        const std::uint32_t b = pixelAt(r0, 2 * x + 1);
        const std::uint32_t c = pixelAt(r1, 2 * x);
        const std::uint32_t d = pixelAt(r1, 2 * x + 1);
        const int red = channelSum(a, b, c, d, 16);
        const int green = channelSum(a, b, c, d, 8);
        const int blue = channelSum(a, b, c, d, 0);
        u[x] = static_cast<std::uint8_t>(((-38 * red - 74 * green + 112 * blue + 512) >> 10) + 128);
        v[x] = static_cast<std::uint8_t>(((112 * red - 94 * green - 18 * blue + 512) >> 10) + 128);
    }
}

}  // namespace

void BgraToYuv420::convert(const std::uint8_t* bgra, int stride, int width, int height,
                           std::uint8_t* const planes[3], const int linesizes[3]) {
    for (int pair = 0; pair < height / 2; ++pair) {
        const int y = pair * 2;
        const std::uint8_t* r0 = bgra + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint8_t* y0 = planes[0] + static_cast<std::ptrdiff_t>(y) * linesizes[0];
        convertRowPair(r0, r0 + stride, width, y0, y0 + linesizes[0],
                       planes[1] + static_cast<std::ptrdiff_t>(pair) * linesizes[1],
                       planes[2] + static_cast<std::ptrdiff_t>(pair) * linesizes[2]);
    }
}

}  // namespace eng::media
