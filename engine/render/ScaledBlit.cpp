#include "engine/render/ScaledBlit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "engine/render/AlphaSpans.h"

namespace eng::render {
namespace {

// Bilinear weights in 7 bits, as pixman's: a vertical mix of two 8-bit channels then fits a
// signed 16-bit lane, and the horizontal mix of two of those a 32-bit one.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kFraction = 16;
constexpr double kFixedOne = 1 << kFraction;

using Run = AlphaSpans::Run;

// Per-thread working memory, kept between draws so that a warmed-up frame allocates nothing.
struct Scratch {
    std::vector<int> leftTap;           // per column: index into mixed of the left tap
    std::vector<std::int16_t> weights;  // per column: (128 - w, w) four times, one per channel
    std::vector<std::uint16_t> mixed;   // two picture rows mixed: four channels per texel
    std::vector<std::uint32_t> samples;
    std::vector<Run> rowRuns;
    std::vector<Run> columns;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// x * a / 255 for 0 <= x, a <= 255, rounded as pixman rounds.
std::uint32_t mulDiv255(std::uint32_t x, std::uint32_t a) {
    const std::uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

std::uint32_t scaled(std::uint32_t p, std::uint32_t a) {
    return mulDiv255(p & 0xFF, a) | mulDiv255((p >> 8) & 0xFF, a) << 8 |
           mulDiv255((p >> 16) & 0xFF, a) << 16 | mulDiv255(p >> 24, a) << 24;
}

// s OVER d, both premultiplied.
std::uint32_t overPixel(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t k = 255 - (s >> 24);
    return s + scaled(d, k);
}

// The union of two sorted lists of disjoint runs.
void unite(std::span<const Run> a, std::span<const Run> b, std::vector<Run>& out) {
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const bool takeA = j >= b.size() || (i < a.size() && a[i].begin <= b[j].begin);
        const Run r = takeA ? a[i++] : b[j++];
        if (!out.empty() && r.begin <= out.back().end) {
            out.back().end = std::max(out.back().end, r.end);
        } else {
            out.push_back(r);
        }
    }
}

// The vertical mix of picture rows row0 and row1 by weight wy (0..128), for mixed indices
// from .. to (inclusive); index t holds texel t - 1, clamped to the picture (edge padding).
void mixRows(const std::uint32_t* row0, const std::uint32_t* row1, int pictureWidth, int wy,
             int from, int to, std::uint16_t* mixed) {
    const auto mixOne = [&](int t) {
        const int c = std::clamp(t - 1, 0, pictureWidth - 1);
        const std::uint32_t p0 = row0[c], p1 = row1[c];
        for (int ch = 0; ch < 4; ++ch) {
            const std::uint32_t a = (p0 >> (8 * ch)) & 0xFF, b = (p1 >> (8 * ch)) & 0xFF;
            mixed[t * 4 + ch] =
                static_cast<std::uint16_t>(a * static_cast<std::uint32_t>(kWeightOne - wy) +
                                           b * static_cast<std::uint32_t>(wy));
        }
    };
    // Indices 1 .. pictureWidth are texels 0 .. pictureWidth - 1 in order.
    const int inner0 = std::max(from, 1);
    const int inner1 = std::min(to, pictureWidth);
    int t = from;
    for (; t < inner0 && t <= to; ++t) {
        mixOne(t);
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(static_cast<short>(kWeightOne - wy));
    const __m128i bottom = _mm_set1_epi16(static_cast<short>(wy));
    for (; t + 3 <= inner1; t += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + t - 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + t - 1));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), top),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), bottom));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), top),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), bottom));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + t * 4), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + t * 4 + 8), hi);
    }
#endif
    for (; t <= to; ++t) {
        mixOne(t);
    }
}

// Samples of target columns x0 .. x0 + count - 1 from the mixed row: two taps each, mixed by the
// column's weight; 14 bits of weight are shifted out, and a full alpha stays full.
void sampleColumns(const std::uint16_t* mixed, const int* leftTap, const std::int16_t* weights,
                   int count, std::uint32_t* out) {
    int i = 0;
#if defined(__SSE2__)
    const auto tap = [&](int k) {
        const __m128i pair =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + leftTap[k] * 4));
        const __m128i lanes = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k * 8));
        return _mm_srli_epi32(_mm_madd_epi16(lanes, w), 2 * kWeightBits);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_packs_epi32(tap(i), tap(i + 1));
        const __m128i b = _mm_packs_epi32(tap(i + 2), tap(i + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < count; ++i) {
        const std::uint16_t* left = mixed + leftTap[i] * 4;
        const std::int16_t* w = weights + i * 8;
        std::uint32_t p = 0;
        for (int ch = 0; ch < 4; ++ch) {
            const std::uint32_t v = (left[ch] * static_cast<std::uint32_t>(w[0]) +
                                     left[ch + 4] * static_cast<std::uint32_t>(w[1])) >>
                                    (2 * kWeightBits);
            p |= v << (8 * ch);
        }
        out[i] = p;
    }
}

// Samples at alpha a (0..255) OVER count target pixels.
void compose(std::uint32_t* out, const std::uint32_t* samples, int count, std::uint32_t a,
             bool opaque) {
    if (a == 0) {
        return;
    }
    if (a == 255 && opaque) {
        std::memcpy(out, samples, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(a));
    // x * y / 255 on 16-bit lanes holding 0..255 products' factors.
    const auto mul = [&](__m128i x, __m128i y) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), round);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const auto alphas = [](__m128i px) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)),
                                   _MM_SHUFFLE(3, 3, 3, 3));
    };
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xFFFF) {
            continue;  // clear samples leave the target as it is
        }
        __m128i sLo = _mm_unpacklo_epi8(s, zero);
        __m128i sHi = _mm_unpackhi_epi8(s, zero);
        if (a < 255) {
            sLo = mul(sLo, alpha);
            sHi = mul(sHi, alpha);
            s = _mm_packus_epi16(sLo, sHi);
        }
        const int opaqueAlphas = _mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi8(-1))) & 0x8888;
        if (opaqueAlphas == 0x8888) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i dLo = mul(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, alphas(sLo)));
        const __m128i dHi = mul(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, alphas(sHi)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_add_epi16(sLo, dLo), _mm_add_epi16(sHi, dHi)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t s = a < 255 ? scaled(samples[i], a) : samples[i];
        if (s != 0) {
            out[i] = (s >> 24) == 255 ? s : overPixel(out[i], s);
        }
    }
}

// How much of pixel p .. p + 1 the span lo .. hi covers.
double coverage(int p, double lo, double hi) {
    return std::clamp(std::min(p + 1.0, hi) - std::max(static_cast<double>(p), lo), 0.0, 1.0);
}

std::uint32_t toByte(double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The fixed-point picture coordinate of a target pixel centre, relative to texel centres.
std::int64_t fixedTexel(double scale, double offset, int pixel) {
    const double u = scale * (pixel + 0.5) + offset - 0.5;
    return static_cast<std::int64_t>(std::llround(std::clamp(u, -1e9, 1e9) * kFixedOne));
}

}  // namespace

void ScaledBlit::over(Pixels target, Box clip, ConstPixels picture, const AlphaSpans& spans,
                      bool opaque, const Placement& placement, const Outline& outline,
                      float alpha) {
    const auto toPixel = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    const int x0 = std::max({clip.x0, 0, toPixel(std::floor(outline.x0))});
    const int y0 = std::max({clip.y0, 0, toPixel(std::floor(outline.y0))});
    const int x1 = std::min({clip.x1, target.width, toPixel(std::ceil(outline.x1))});
    const int y1 = std::min({clip.y1, target.height, toPixel(std::ceil(outline.y1))});
    if (x0 >= x1 || y0 >= y1 || alpha <= 0.0f || picture.width <= 0 || picture.height <= 0 ||
        spans.height() != picture.height || placement.scaleX <= 0 || placement.scaleY <= 0) {
        return;
    }
    const int width = x1 - x0;
    Scratch& s = scratch();
    s.leftTap.resize(static_cast<std::size_t>(width));
    s.weights.resize(static_cast<std::size_t>(width) * 8);
    s.mixed.resize((static_cast<std::size_t>(picture.width) + 3) * 4);
    s.samples.resize(static_cast<std::size_t>(width));
    // Per column: its left tap (clamped so both taps stay on the picture, padding its edges)
    // and the weight of the right one.
    for (int x = x0; x < x1; ++x) {
        const std::int64_t u = fixedTexel(placement.scaleX, placement.offsetX, x);
        const auto i =
            static_cast<int>(std::clamp<std::int64_t>(u >> kFraction, -1, picture.width - 1));
        const auto w =
            static_cast<std::int16_t>((u >> (kFraction - kWeightBits)) & (kWeightOne - 1));
        const auto k = static_cast<std::size_t>(x - x0);
        s.leftTap[k] = i + 1;
        for (int ch = 0; ch < 4; ++ch) {
            s.weights[k * 8 + static_cast<std::size_t>(ch) * 2] =
                static_cast<std::int16_t>(kWeightOne - w);
            s.weights[k * 8 + static_cast<std::size_t>(ch) * 2 + 1] = w;
        }
    }
    // Coverage of the outline's edge columns; the columns between are covered whole.
    const double firstCover = coverage(x0, outline.x0, outline.x1);
    const double lastCover = coverage(x1 - 1, outline.x0, outline.x1);
    for (int y = y0; y < y1; ++y) {
        const double rowAlpha = alpha * coverage(y, outline.y0, outline.y1);
        const std::uint32_t inner = toByte(rowAlpha);
        if (inner == 0 && toByte(rowAlpha * std::max(firstCover, lastCover)) == 0) {
            continue;
        }
        const std::int64_t v = fixedTexel(placement.scaleY, placement.offsetY, y);
        const auto j =
            static_cast<int>(std::clamp<std::int64_t>(v >> kFraction, -1, picture.height - 1));
        const auto wy = static_cast<int>((v >> (kFraction - kWeightBits)) & (kWeightOne - 1));
        const int r0 = std::max(j, 0);
        const int r1 = std::min(j + 1, picture.height - 1);
        if (wy == 0 || r0 == r1) {
            const std::span<const Run> only = spans.row(r0);
            s.rowRuns.assign(only.begin(), only.end());
        } else {
            unite(spans.row(r0), spans.row(r1), s.rowRuns);
        }
        if (s.rowRuns.empty()) {
            continue;
        }
        // The target columns the runs reach: a column reads texels leftTap - 1 and leftTap.
        s.columns.clear();
        for (const Run& run : s.rowRuns) {
            const auto from = std::lower_bound(s.leftTap.begin(), s.leftTap.end(), run.begin);
            const auto to = std::upper_bound(from, s.leftTap.end(), run.end);
            if (from == to) {
                continue;
            }
            const Run reached{static_cast<int>(from - s.leftTap.begin()),
                              static_cast<int>(to - s.leftTap.begin())};
            if (!s.columns.empty() && reached.begin <= s.columns.back().end) {
                s.columns.back().end = std::max(s.columns.back().end, reached.end);
            } else {
                s.columns.push_back(reached);
            }
        }
        const std::uint32_t* row0 =
            picture.data + static_cast<std::ptrdiff_t>(r0) * picture.stridePixels;
        const std::uint32_t* row1 =
            picture.data + static_cast<std::ptrdiff_t>(r1) * picture.stridePixels;
        std::uint32_t* out =
            target.data + static_cast<std::ptrdiff_t>(y) * target.stridePixels + x0;
        for (const Run& c : s.columns) {
            const auto begin = static_cast<std::size_t>(c.begin);
            mixRows(row0, row1, picture.width, wy, s.leftTap[begin],
                    s.leftTap[static_cast<std::size_t>(c.end) - 1] + 1, s.mixed.data());
            sampleColumns(s.mixed.data(), s.leftTap.data() + begin, s.weights.data() + begin * 8,
                          c.end - c.begin, s.samples.data() + begin);
            // The outline's edge columns at their coverage, the rest at the row's.
            int from = c.begin, to = c.end;
            if (from == 0 && firstCover < 1.0) {
                compose(out, s.samples.data(), 1, toByte(rowAlpha * firstCover), false);
                ++from;
            }
            if (to == width && to > from && lastCover < 1.0) {
                compose(out + to - 1, s.samples.data() + to - 1, 1, toByte(rowAlpha * lastCover),
                        false);
                --to;
            }
            if (to > from) {
                compose(out + from, s.samples.data() + from, to - from, inner, opaque);
            }
        }
    }
}

}  // namespace eng::render
