#include "engine/render/AffineBlit.h"

#include "engine/render/AlphaSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::render {
namespace {

constexpr std::uint32_t kRedBlue = 0x00FF00FFu;

// x * f / 256 for both byte pairs of a pixel at once (f 0..256).
std::uint32_t scalePixel(std::uint32_t p, std::uint32_t f) {
    const std::uint32_t rb = ((p & kRedBlue) * f >> 8) & kRedBlue;
    const std::uint32_t ag = (((p >> 8) & kRedBlue) * f) & ~kRedBlue;
    return rb | ag;
}

constexpr int kFraction = 16;  // 16.16 fixed point texel coordinates
// Keeps the unchecked span clear of rounding at its ends.
constexpr double kEdge = 1.0 / 64;

// Bilinear mix of four premultiplied pixels by the 8-bit fractions fx, fy. The weights add up
// to 256, so each channel's weighted sum stays below 65536 and two channels share a word; the
// sum is rounded once, so an opaque picture stays exactly opaque.
std::uint32_t mix(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                  std::uint32_t fx, std::uint32_t fy) {
    const std::uint32_t w11 = (fx * fy + 128) >> 8;
    const std::uint32_t w10 = fx - w11;
    const std::uint32_t w01 = fy - w11;
    const std::uint32_t w00 = 256 - fx - fy + w11;
    const std::uint32_t rb = (p00 & kRedBlue) * w00 + (p10 & kRedBlue) * w10 +
                             (p01 & kRedBlue) * w01 + (p11 & kRedBlue) * w11 + 0x00800080u;
    const std::uint32_t ag = ((p00 >> 8) & kRedBlue) * w00 + ((p10 >> 8) & kRedBlue) * w10 +
                             ((p01 >> 8) & kRedBlue) * w01 + ((p11 >> 8) & kRedBlue) * w11 +
                             0x00800080u;
    return ((rb >> 8) & kRedBlue) | (ag & ~kRedBlue);
}

// s OVER d.
std::uint32_t blendPlain(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t sa = s >> 24;
    if (sa == 255) {
        return s;
    }
    if (s == 0) {
        return d;  // the transparent corners of a round particle
    }
    const std::uint32_t k = 255 - sa;
    std::uint32_t rb = (d & kRedBlue) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & kRedBlue)) >> 8) & kRedBlue;
    std::uint32_t ag = ((d >> 8) & kRedBlue) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & kRedBlue)) & ~kRedBlue;
    return s + (rb | ag);
}

// s (scaled by alpha in 1/256; its alpha standing for the shape colour when there is one)
// OVER d, with the rounding of an exact division by 255.
std::uint32_t blend(std::uint32_t d, std::uint32_t s, std::uint32_t alpha,
                    std::uint32_t shapeColour) {
    if (shapeColour != 0) {
        const std::uint32_t a = s >> 24;
        s = scalePixel(shapeColour, a + (a >> 7));
    }
    if (alpha < 256) {
        s = scalePixel(s, alpha);
    }
    return blendPlain(d, s);
}

#if defined(__SSE2__)
// The four taps as 16-bit channels side by side: a vertical mix of both columns, then a
// horizontal one, rounded once at the end; an opaque picture stays exactly opaque.
std::uint32_t sampleInside(const std::uint32_t* data, std::ptrdiff_t stride, std::int64_t u,
                           std::int64_t v) {
    const auto i = static_cast<std::ptrdiff_t>(u >> kFraction);
    const auto j = static_cast<std::ptrdiff_t>(v >> kFraction);
    const auto fx = static_cast<short>((u >> (kFraction - 8)) & 0xFF);
    const auto fy = static_cast<short>((v >> (kFraction - 8)) & 0xFF);
    const std::uint32_t* row0 = data + j * stride + i;
    const __m128i zero = _mm_setzero_si128();
    const __m128i top =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + stride)), zero);
    const __m128i columns = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - fy))),
                      _mm_mullo_epi16(bottom, _mm_set1_epi16(fy))),
        8);
    const auto left = static_cast<short>(256 - fx);
    const __m128i weighted =
        _mm_mullo_epi16(columns, _mm_set_epi16(fx, fx, fx, fx, left, left, left, left));
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), _mm_set1_epi16(128));
    const __m128i channels = _mm_srli_epi16(sum, 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(channels, channels)));
}
#else
std::uint32_t sampleInside(const std::uint32_t* data, std::ptrdiff_t stride, std::int64_t u,
                           std::int64_t v) {
    const auto i = static_cast<std::ptrdiff_t>(u >> kFraction);
    const auto j = static_cast<std::ptrdiff_t>(v >> kFraction);
    const auto fx = static_cast<std::uint32_t>((u >> (kFraction - 8)) & 0xFF);
    const auto fy = static_cast<std::uint32_t>((v >> (kFraction - 8)) & 0xFF);
    const std::uint32_t* row0 = data + j * stride + i;
    const std::uint32_t* row1 = row0 + stride;
    return mix(row0[0], row0[1], row1[0], row1[1], fx, fy);
}
#endif

// The inside of a row where every tap is in the region: an opaque, untinted draw (the common
// case, photos) is kept free of the per-pixel alpha and colour work.
template <bool kPlain>
void innerSpan(std::uint32_t* __restrict out, int from, int to, const std::uint32_t* data,
               std::ptrdiff_t stride, std::int64_t& u, std::int64_t& v, std::int64_t du,
               std::int64_t dv, std::uint32_t alpha, std::uint32_t shapeColour) {
    for (int x = from; x < to; ++x, u += du, v += dv) {
        const std::uint32_t s = sampleInside(data, stride, u, v);
        if constexpr (kPlain) {
            out[x] = blendPlain(out[x], s);
        } else {
            out[x] = blend(out[x], s, alpha, shapeColour);
        }
    }
}

// The same where taps may fall outside the region (they read as transparent).
std::uint32_t sampleChecked(const AffineBlit::ConstPixels& picture, const AffineBlit::Box& region,
                            std::int64_t u, std::int64_t v) {
    const auto i = static_cast<int>(u >> kFraction);
    const auto j = static_cast<int>(v >> kFraction);
    const auto fx = static_cast<std::uint32_t>((u >> (kFraction - 8)) & 0xFF);
    const auto fy = static_cast<std::uint32_t>((v >> (kFraction - 8)) & 0xFF);
    const bool i0In = i >= region.x0 && i < region.x1;
    const bool i1In = i + 1 >= region.x0 && i + 1 < region.x1;
    const bool j0In = j >= region.y0 && j < region.y1;
    const bool j1In = j + 1 >= region.y0 && j + 1 < region.y1;
    // Rows outside the region are never read; their pointers stay inside the picture.
    const auto rowAt = [&](int r) {
        return picture.data + static_cast<std::ptrdiff_t>(std::clamp(r, 0, picture.height - 1)) *
                                  picture.stridePixels;
    };
    const std::uint32_t* row0 = rowAt(j);
    const std::uint32_t* row1 = rowAt(j + 1);
    return mix(i0In && j0In ? row0[i] : 0, i1In && j0In ? row0[i + 1] : 0,
               i0In && j1In ? row1[i] : 0, i1In && j1In ? row1[i + 1] : 0, fx, fy);
}

// The same with the region's edge texels extended outwards (taps clamped into the region).
std::uint32_t samplePadded(const AffineBlit::ConstPixels& picture, const AffineBlit::Box& region,
                           std::int64_t u, std::int64_t v) {
    const auto i = static_cast<int>(u >> kFraction);
    const auto j = static_cast<int>(v >> kFraction);
    const bool belowU = u < (static_cast<std::int64_t>(region.x0) << kFraction);
    const bool belowV = v < (static_cast<std::int64_t>(region.y0) << kFraction);
    const auto fx = belowU ? 0u : static_cast<std::uint32_t>((u >> (kFraction - 8)) & 0xFF);
    const auto fy = belowV ? 0u : static_cast<std::uint32_t>((v >> (kFraction - 8)) & 0xFF);
    const int i0 = std::clamp(i, region.x0, region.x1 - 1);
    const int i1 = std::clamp(i + 1, region.x0, region.x1 - 1);
    const std::uint32_t* row0 =
        picture.data +
        static_cast<std::ptrdiff_t>(std::clamp(j, region.y0, region.y1 - 1)) * picture.stridePixels;
    const std::uint32_t* row1 =
        picture.data + static_cast<std::ptrdiff_t>(std::clamp(j + 1, region.y0, region.y1 - 1)) *
                           picture.stridePixels;
    return mix(row0[i0], row0[i1], row1[i0], row1[i1], fx, fy);
}

// How much of a target pixel the region's outline covers (0..256), from the texel coordinates
// of its centre and the texels one target pixel spans across each pair of edges.
std::uint32_t coverage(double u, double v, const AffineBlit::Box& region, double uPerPixel,
                       double vPerPixel) {
    const double acrossU = std::min(u - region.x0, region.x1 - u) / uPerPixel + 0.5;
    const double acrossV = std::min(v - region.y0, region.y1 - v) / vPerPixel + 0.5;
    const double covered = std::clamp(acrossU, 0.0, 1.0) * std::clamp(acrossV, 0.0, 1.0);
    return static_cast<std::uint32_t>(std::lround(covered * 256));
}

// Pixels of the inside composed, or found clear, at a time.
constexpr int kPiece = 16;

// Whether every texel that taps between (u0, v0) and (u1, v1) (sample positions relative to
// texel centres, 16.16) can read is clear: no run of any row they touch reaches their columns.
bool clearUnder(const AlphaSpans& spans, std::int64_t u0, std::int64_t u1, std::int64_t v0,
                std::int64_t v1) {
    const int i0 = static_cast<int>(std::min(u0, u1) >> kFraction);
    const int i1 = static_cast<int>(std::max(u0, u1) >> kFraction) + 1;
    const int j0 = std::max(0, static_cast<int>(std::min(v0, v1) >> kFraction));
    const int j1 =
        std::min(spans.height() - 1, static_cast<int>(std::max(v0, v1) >> kFraction) + 1);
    for (int j = j0; j <= j1; ++j) {
        for (const AlphaSpans::Run& run : spans.row(j)) {
            if (run.begin <= i1 && run.end > i0) {
                return false;
            }
        }
    }
    return true;
}

// Narrows the span lo..hi of x where start + step * x stays inside min..max.
void narrow(double start, double step, double min, double max, double& lo, double& hi) {
    if (std::abs(step) < 1e-12) {
        if (start < min || start > max) {
            lo = 1;
            hi = 0;
        }
        return;
    }
    double a = (min - start) / step;
    double b = (max - start) / step;
    if (a > b) {
        std::swap(a, b);
    }
    lo = std::max(lo, a);
    hi = std::min(hi, b);
}

// The target pixels that the region (and its soft outline) can reach, from the inverse map.
AffineBlit::Box reach(const AffineBlit::Box& region, const AffineBlit::Map& map) {
    const double det = map.xx * map.yy - map.xy * map.yx;
    if (std::abs(det) < 1e-12) {
        return {};
    }
    const double corners[4][2] = {{region.x0 - 1.0, region.y0 - 1.0},
                                  {region.x1 + 1.0, region.y0 - 1.0},
                                  {region.x0 - 1.0, region.y1 + 1.0},
                                  {region.x1 + 1.0, region.y1 + 1.0}};
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const auto& c : corners) {
        const double u = c[0] - map.x0, v = c[1] - map.y0;
        const double x = (map.yy * u - map.xy * v) / det;
        const double y = (-map.yx * u + map.xx * v) / det;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    return {toInt(std::floor(minX)), toInt(std::floor(minY)), toInt(std::ceil(maxX)) + 1,
            toInt(std::ceil(maxY)) + 1};
}

}  // namespace

void AffineBlit::over(Pixels target, Box clip, ConstPixels picture, Box region, const Map& map,
                      float alpha, std::uint32_t shapeColour, Outline outline,
                      const AlphaSpans* spans) {
    const bool covered = outline == Outline::Covered;
    // Texels one target pixel spans across the edges of constant u and of constant v.
    const double uPerPixel = std::max(std::hypot(map.xx, map.xy), 1e-9);
    const double vPerPixel = std::max(std::hypot(map.yx, map.yy), 1e-9);
    const Box reached = reach(region, map);
    clip.x0 = std::max(clip.x0, reached.x0);
    clip.y0 = std::max(clip.y0, reached.y0);
    clip.x1 = std::min(clip.x1, reached.x1);
    clip.y1 = std::min(clip.y1, reached.y1);
    clip.x0 = std::max(clip.x0, 0);
    clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, target.width);
    clip.y1 = std::min(clip.y1, target.height);
    region.x0 = std::max(region.x0, 0);
    region.y0 = std::max(region.y0, 0);
    region.x1 = std::min(region.x1, picture.width);
    region.y1 = std::min(region.y1, picture.height);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || region.x0 >= region.x1 ||
        region.y0 >= region.y1 || alpha <= 0.0f) {
        return;
    }
    const auto globalAlpha = static_cast<std::uint32_t>(std::lround(std::min(alpha, 1.0f) * 256));
    // Bilinear samples are taken around texel centres; a sample within half a texel outside the
    // region still picks up some of it (the soft outline), beyond that nothing. A covered
    // outline reaches half a target pixel beyond the region's edge.
    const double uReach = covered ? 0.5 * uPerPixel : 0.5;
    const double vReach = covered ? 0.5 * vPerPixel : 0.5;
    const double uMin = region.x0 - uReach, uMax = region.x1 + uReach;
    const double vMin = region.y0 - vReach, vMax = region.y1 + vReach;
    constexpr double kOne = 1 << kFraction;
    const auto du = static_cast<std::int64_t>(std::llround(map.xx * kOne));
    const auto dv = static_cast<std::int64_t>(std::llround(map.yx * kOne));
    const bool plain = globalAlpha >= 256 && shapeColour == 0;
    const std::uint32_t* const data = picture.data;
    const std::ptrdiff_t stride = picture.stridePixels;
    for (int y = clip.y0; y < clip.y1; ++y) {
        const double cy = y + 0.5;
        // Texel coordinates of pixel centre x + 0.5 of this row.
        const double uRow = map.xy * cy + map.x0 + map.xx * 0.5;
        const double vRow = map.yy * cy + map.y0 + map.yx * 0.5;
        double lo = clip.x0, hi = clip.x1 - 1;
        narrow(uRow, map.xx, uMin, uMax, lo, hi);
        narrow(vRow, map.yx, vMin, vMax, lo, hi);
        const int x0 = std::max(clip.x0, static_cast<int>(std::ceil(lo)));
        const int x1 = std::min(clip.x1, static_cast<int>(std::floor(hi)) + 1);
        if (x0 >= x1) {
            continue;
        }
        std::uint32_t* out = target.data + static_cast<std::ptrdiff_t>(y) * target.stridePixels;
        // Where all four taps fall inside the region no tap needs a bounds check.
        double innerLo = x0, innerHi = x1 - 1;
        narrow(uRow, map.xx, region.x0 + 0.5 + kEdge, region.x1 - 0.5 - kEdge, innerLo, innerHi);
        narrow(vRow, map.yx, region.y0 + 0.5 + kEdge, region.y1 - 0.5 - kEdge, innerLo, innerHi);
        if (covered) {  // and where the outline covers the whole pixel
            narrow(uRow, map.xx, region.x0 + 0.5 * uPerPixel + kEdge,
                   region.x1 - 0.5 * uPerPixel - kEdge, innerLo, innerHi);
            narrow(vRow, map.yx, region.y0 + 0.5 * vPerPixel + kEdge,
                   region.y1 - 0.5 * vPerPixel - kEdge, innerLo, innerHi);
        }
        const int inner0 = std::clamp(static_cast<int>(std::ceil(innerLo)), x0, x1);
        const int inner1 = std::clamp(static_cast<int>(std::floor(innerHi)) + 1, inner0, x1);
        // Sample positions relative to texel centres.
        const auto u0 = static_cast<std::int64_t>(std::llround((uRow + map.xx * x0 - 0.5) * kOne));
        const auto v0 = static_cast<std::int64_t>(std::llround((vRow + map.yx * x0 - 0.5) * kOne));
        std::int64_t u = u0, v = v0;
        // The pixels of the outline: sampled with checked taps, or padded and covered.
        const auto edge = [&](int x) {
            if (!covered) {
                out[x] =
                    blend(out[x], sampleChecked(picture, region, u, v), globalAlpha, shapeColour);
                return;
            }
            const std::uint32_t cover =
                coverage(uRow + map.xx * x, vRow + map.yx * x, region, uPerPixel, vPerPixel);
            out[x] = blend(out[x], samplePadded(picture, region, u, v),
                           (globalAlpha * cover + 128) >> 8, shapeColour);
        };
        for (int x = x0; x < inner0; ++x, u += du, v += dv) {
            edge(x);
        }
        // The inside in pieces; a piece whose taps all fall on clear texels leaves the target
        // as it is (the clear middle of a frame costs a look at its rows' runs).
        for (int from = inner0; from < inner1;) {
            const int to = std::min(inner1, from + kPiece);
            const std::int64_t uEnd = u + du * (to - 1 - from);
            const std::int64_t vEnd = v + dv * (to - 1 - from);
            if (spans != nullptr && clearUnder(*spans, u, uEnd, v, vEnd)) {
                u = uEnd + du;
                v = vEnd + dv;
            } else if (plain) {
                innerSpan<true>(out, from, to, data, stride, u, v, du, dv, globalAlpha,
                                shapeColour);
            } else {
                innerSpan<false>(out, from, to, data, stride, u, v, du, dv, globalAlpha,
                                 shapeColour);
            }
            from = to;
        }
        for (int x = inner1; x < x1; ++x, u += du, v += dv) {
            edge(x);
        }
    }
}

}  // namespace eng::render
