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

// One picture row resampled to the target's columns: per column its two taps mixed by the
// column's weight, four 16-bit channels (at most 255 * 128), zero where the row's runs do not
// reach; and the column ranges that they reach. A target row mixes two of these, and the next
// target row mostly needs the same picture rows again.
struct ResampledRow {
    int row = -1;
    std::vector<std::uint16_t> values;
    std::vector<Run> reach;
};

// Per-thread working memory, kept between draws so that a warmed-up frame allocates nothing.
struct Scratch {
    std::vector<int> leftTap;           // per column: its left tap, -1 .. picture width - 1
    std::vector<std::int16_t> weights;  // per column: 128 - w four times, then w four times
    ResampledRow rows[2];
    std::vector<std::uint32_t> samples;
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

// Resamples picture row `pixels` to columns from .. to - 1: the two taps of each column mixed
// by its weight; taps beyond the picture repeat its edge texel.
void resampleColumns(const std::uint32_t* pixels, int pictureWidth, const int* leftTap,
                     const std::int16_t* weights, int from, int to, std::uint16_t* out) {
    const auto edge = [&](int k) {
        const std::uint32_t p = pixels[std::clamp(leftTap[k], 0, pictureWidth - 1)];
        for (int ch = 0; ch < 4; ++ch) {
            out[k * 4 + ch] = static_cast<std::uint16_t>(((p >> (8 * ch)) & 0xFF) * kWeightOne);
        }
    };
    int k = from;
#if defined(__SSE2__)
    // Columns that sit exactly on texels (a picture drawn at its size, moved by whole pixels in
    // x): four at a time, the left tap at its full weight.
    const auto onTexels = [&](int at) {
        return leftTap[at + 3] == leftTap[at] + 3 && leftTap[at] >= 0 &&
               leftTap[at] + 4 <= pictureWidth && weights[at * 8 + 4] == 0 &&
               weights[(at + 3) * 8 + 4] == 0;
    };
    while (k + 4 <= to && onTexels(k)) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + leftTap[k]));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * 4),
                         _mm_slli_epi16(_mm_unpacklo_epi8(p, zero), kWeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * 4 + 8),
                         _mm_slli_epi16(_mm_unpackhi_epi8(p, zero), kWeightBits));
        k += 4;
    }
#endif
    for (; k < to; ++k) {
        const int i = leftTap[k];
        if (i < 0 || i + 1 >= pictureWidth) {
            edge(k);
            continue;
        }
#if defined(__SSE2__)
        const __m128i taps = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + i)), _mm_setzero_si128());
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k * 8));
        const __m128i products = _mm_mullo_epi16(taps, w);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k * 4),
                         _mm_add_epi16(products, _mm_srli_si128(products, 8)));
#else
        const std::uint32_t l = pixels[i], r = pixels[i + 1];
        for (int ch = 0; ch < 4; ++ch) {
            out[k * 4 + ch] = static_cast<std::uint16_t>(
                ((l >> (8 * ch)) & 0xFF) * static_cast<std::uint32_t>(weights[k * 8]) +
                ((r >> (8 * ch)) & 0xFF) * static_cast<std::uint32_t>(weights[k * 8 + 4]));
        }
#endif
    }
}

// Samples of columns from .. to - 1 mixing two resampled rows by weight wy (0..128); 14 bits of
// weight are shifted out, and a full alpha stays full.
void mixRows(const std::uint16_t* top, const std::uint16_t* bottom, int wy, int from, int to,
             std::uint32_t* out) {
    int k = from;
#if defined(__SSE2__)
    const __m128i w = _mm_set_epi16(static_cast<short>(wy), static_cast<short>(kWeightOne - wy),
                                    static_cast<short>(wy), static_cast<short>(kWeightOne - wy),
                                    static_cast<short>(wy), static_cast<short>(kWeightOne - wy),
                                    static_cast<short>(wy), static_cast<short>(kWeightOne - wy));
    const auto twoPixels = [&](int at, __m128i& first, __m128i& second) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + at * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + at * 4));
        first = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w), 2 * kWeightBits);
        second = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w), 2 * kWeightBits);
    };
    for (; k + 4 <= to; k += 4) {
        __m128i p0, p1, p2, p3;
        twoPixels(k, p0, p1);
        twoPixels(k + 2, p2, p3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
    }
#endif
    for (; k < to; ++k) {
        std::uint32_t p = 0;
        for (int ch = 0; ch < 4; ++ch) {
            const std::uint32_t v = (top[k * 4 + ch] * static_cast<std::uint32_t>(kWeightOne - wy) +
                                     bottom[k * 4 + ch] * static_cast<std::uint32_t>(wy)) >>
                                    (2 * kWeightBits);
            p |= v << (8 * ch);
        }
        out[k] = p;
    }
}

// The same for a target row that reads one picture row only.
void copyRow(const std::uint16_t* only, int from, int to, std::uint32_t* out) {
    int k = from;
#if defined(__SSE2__)
    for (; k + 4 <= to; k += 4) {
        const __m128i a = _mm_srli_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(only + k * 4)), kWeightBits);
        const __m128i b = _mm_srli_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(only + k * 4 + 8)), kWeightBits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
    }
#endif
    for (; k < to; ++k) {
        std::uint32_t p = 0;
        for (int ch = 0; ch < 4; ++ch) {
            p |= static_cast<std::uint32_t>(only[k * 4 + ch] >> kWeightBits) << (8 * ch);
        }
        out[k] = p;
    }
}

// The columns whose taps touch one of the runs (a column reads texels max(tap, 0) and
// min(tap + 1, width - 1)), merged where they meet.
void reachOf(std::span<const Run> runs, const std::vector<int>& leftTap, std::vector<Run>& out) {
    out.clear();
    for (const Run& run : runs) {
        const auto from = std::lower_bound(leftTap.begin(), leftTap.end(), run.begin - 1);
        const auto to = std::upper_bound(from, leftTap.end(), run.end - 1);
        if (from == to) {
            continue;
        }
        const Run reached{static_cast<int>(from - leftTap.begin()),
                          static_cast<int>(to - leftTap.begin())};
        if (!out.empty() && reached.begin <= out.back().end) {
            out.back().end = std::max(out.back().end, reached.end);
        } else {
            out.push_back(reached);
        }
    }
}

// Picture row `row` resampled into slot, unless it holds it already.
const ResampledRow& resampled(ResampledRow& slot, int row, const AffineBlit::ConstPixels& picture,
                              const AlphaSpans& spans, const Scratch& s, int width) {
    if (slot.row == row) {
        return slot;
    }
    slot.row = row;
    slot.values.resize(static_cast<std::size_t>(width) * 4 + 8);
    reachOf(spans.row(row), s.leftTap, slot.reach);
    const std::uint32_t* pixels =
        picture.data + static_cast<std::ptrdiff_t>(row) * picture.stridePixels;
    // Columns out of reach read as clear (a target row mixing this row with the next one may
    // compose them).
    int cleared = 0;
    const auto clearTo = [&](int end) {
        std::fill(slot.values.begin() + cleared * 4, slot.values.begin() + end * 4, 0);
    };
    for (const Run& r : slot.reach) {
        clearTo(r.begin);
        resampleColumns(pixels, picture.width, s.leftTap.data(), s.weights.data(), r.begin, r.end,
                        slot.values.data());
        cleared = r.end;
    }
    clearTo(width + 2);
    return slot;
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
    s.samples.resize(static_cast<std::size_t>(width));
    // Per column: its left tap (clamped so that both taps padded to the picture's edge give the
    // same texel) and the weights of both.
    for (int x = x0; x < x1; ++x) {
        const std::int64_t u = fixedTexel(placement.scaleX, placement.offsetX, x);
        const auto i =
            static_cast<int>(std::clamp<std::int64_t>(u >> kFraction, -1, picture.width - 1));
        const auto w =
            static_cast<std::int16_t>((u >> (kFraction - kWeightBits)) & (kWeightOne - 1));
        const auto k = static_cast<std::size_t>(x - x0);
        s.leftTap[k] = i;
        for (std::size_t ch = 0; ch < 4; ++ch) {
            s.weights[k * 8 + ch] = static_cast<std::int16_t>(kWeightOne - w);
            s.weights[k * 8 + 4 + ch] = w;
        }
    }
    s.rows[0].row = s.rows[1].row = -1;  // the picture or the columns may have changed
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
        const bool oneRow = wy == 0 || r0 == r1;
        // Keep whichever slot holds a row this target row needs.
        const int topSlot = s.rows[1].row == r0 ? 1 : 0;
        const ResampledRow& top = resampled(s.rows[topSlot], r0, picture, spans, s, width);
        const ResampledRow* bottom =
            oneRow ? nullptr : &resampled(s.rows[1 - topSlot], r1, picture, spans, s, width);
        if (bottom == nullptr) {
            s.columns.assign(top.reach.begin(), top.reach.end());
        } else {
            unite(top.reach, bottom->reach, s.columns);
        }
        std::uint32_t* out =
            target.data + static_cast<std::ptrdiff_t>(y) * target.stridePixels + x0;
        // Samples of columns from .. to - 1 into out (indexed by column).
        const auto sample = [&](int from, int to, std::uint32_t* into) {
            if (bottom == nullptr) {
                copyRow(top.values.data(), from, to, into);
            } else {
                mixRows(top.values.data(), bottom->values.data(), wy, from, to, into);
            }
        };
        std::uint32_t* samples = s.samples.data();
        for (const Run& c : s.columns) {
            // The outline's edge columns at their coverage, the rest at the row's.
            int from = c.begin, to = c.end;
            if (from == 0 && firstCover < 1.0) {
                sample(0, 1, samples);
                compose(out, samples, 1, toByte(rowAlpha * firstCover), false);
                ++from;
            }
            if (to == width && to > from && lastCover < 1.0) {
                sample(to - 1, to, samples);
                compose(out + to - 1, samples + to - 1, 1, toByte(rowAlpha * lastCover), false);
                --to;
            }
            if (to <= from) {
                continue;
            }
            if (inner == 255 && opaque) {
                sample(from, to, out);  // covered whole by an opaque picture: samples are pixels
            } else {
                sample(from, to, samples);
                compose(out + from, samples + from, to - from, inner, opaque);
            }
        }
    }
}

}  // namespace eng::render
