#include "engine/media/BgraToYuv420.h"

#include <cstddef>
#include <cstring>

namespace eng::media {
namespace {

// BT.709's luma weights; the limited range puts black at 16 and white at 235 (219 steps), and
// chroma at 128 +/- 112 (224 steps).
constexpr double kRed = 0.2126;
constexpr double kBlue = 0.0722;
constexpr double kGreen = 1.0 - kRed - kBlue;
constexpr double kLumaScale = 219.0 / 255.0;
constexpr double kChromaScale = 224.0 / 255.0;

// Coefficients in 16-bit fixed point. Chroma is computed from the sum of a 2 x 2 block, so its
// coefficients carry two more bits of scale.
constexpr int kShift = 16;
constexpr int kChromaShift = kShift + 2;

constexpr int fixedPoint(double value, int shift) {
    const double scaled = value * static_cast<double>(1 << shift);
    return static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

constexpr int kYr = fixedPoint(kRed * kLumaScale, kShift);
constexpr int kYg = fixedPoint(kGreen * kLumaScale, kShift);
constexpr int kYb = fixedPoint(kBlue * kLumaScale, kShift);

// Cb = (B - Y) / (2 (1 - Kb)) and Cr = (R - Y) / (2 (1 - Kr)), scaled to 224 steps. The green
// weight is what makes each row sum to zero, so every grey has exactly neutral chroma.
constexpr int kUr = fixedPoint(-kRed / (2 * (1 - kBlue)) * kChromaScale, kShift);
constexpr int kUb = fixedPoint(0.5 * kChromaScale, kShift);
constexpr int kUg = -kUr - kUb;
constexpr int kVr = kUb;
constexpr int kVb = fixedPoint(-kBlue / (2 * (1 - kRed)) * kChromaScale, kShift);
constexpr int kVg = -kVr - kVb;

std::uint32_t pixelAt(const std::uint8_t* row, int x) {
    std::uint32_t p;
    std::memcpy(&p, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof p);
    return p;
}

std::uint8_t luma(std::uint32_t p) {
    const int r = static_cast<int>((p >> 16) & 0xFF);
    const int g = static_cast<int>((p >> 8) & 0xFF);
    const int b = static_cast<int>(p & 0xFF);
    return static_cast<std::uint8_t>(
        ((kYr * r + kYg * g + kYb * b + (1 << (kShift - 1))) >> kShift) + 16);
}

int channelSum(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, int shift) {
    return static_cast<int>(((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) +
                            ((d >> shift) & 0xFF));
}

std::uint8_t chroma(int cr, int cg, int cb, int red, int green, int blue) {
    // Arithmetic shift of a negative sum rounds towards minus infinity; with the half added first
    // this is rounding to nearest.
    return static_cast<std::uint8_t>(
        ((cr * red + cg * green + cb * blue + (1 << (kChromaShift - 1))) >> kChromaShift) + 128);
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
        u[x] = chroma(kUr, kUg, kUb, red, green, blue);
        v[x] = chroma(kVr, kVg, kVb, red, green, blue);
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
