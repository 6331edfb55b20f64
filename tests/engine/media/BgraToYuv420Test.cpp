// The recorder's own BGRA to YUV 4:2:0 conversion writes BT.709 limited range: the standard's
// own values for black, white, grey and the primaries, and what libswscale gives for the same
// frame set to BT.709, within rounding: luma on edges, flat colour and noise alike, chroma on
// flat colour and gradients.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/media/BgraToYuv420.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

struct Planes {
    Planes(int width, int height)
        : y(static_cast<std::size_t>(width * height)),
          u(static_cast<std::size_t>(width * height / 4)),
          v(static_cast<std::size_t>(width * height / 4)),
          data{y.data(), u.data(), v.data()},
          linesize{width, width / 2, width / 2} {}
    std::vector<std::uint8_t> y, u, v;
    std::uint8_t* data[3];
    int linesize[3];
};

struct Difference {
    double mean = 0;
    int worst = 0;
};

// Over the first `columns` of every row of a plane `width` samples wide.
Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                   int width, int columns) {
    Difference d;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (static_cast<int>(i % static_cast<std::size_t>(width)) >= columns) {
            continue;
        }
        const int diff = std::abs(a[i] - b[i]);
        d.mean += diff;
        d.worst = std::max(d.worst, diff);
        ++count;
    }
    d.mean /= count;
    return d;
}

TEST(BgraToYuv420, FlatColoursGetTheLimitedRangeValuesOfTheStandard) {
    struct Case {
        const char* name;
        std::uint8_t r, g, b;
        int y, cb, cr;
    };
    // BT.709 in 8 bits: luma 16..235, chroma 16..240 around 128.
    const Case cases[] = {
        {"black", 0, 0, 0, 16, 128, 128},       {"white", 255, 255, 255, 235, 128, 128},
        {"grey", 128, 128, 128, 126, 128, 128}, {"red", 255, 0, 0, 63, 102, 240},
        {"green", 0, 255, 0, 173, 42, 26},      {"blue", 0, 0, 255, 32, 240, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bgra;
        for (int i = 0; i < 4; ++i) {
            bgra.insert(bgra.end(), {c.b, c.g, c.r, 255});
        }
        Planes planes(2, 2);
        eng::media::BgraToYuv420::convert(bgra.data(), 8, 2, 2, planes.data, planes.linesize);
        for (const std::uint8_t y : planes.y) {
            EXPECT_EQ(y, c.y);
        }
        EXPECT_EQ(planes.u[0], c.cb);
        EXPECT_EQ(planes.v[0], c.cr);
    }
}

TEST(BgraToYuv420, MatchesLibswscaleWithinRounding) {
    constexpr int kWidth = 96;
    constexpr int kHeight = 64;
    std::vector<std::uint8_t> bgra(kWidth * kHeight * 4);
    std::mt19937 random(7);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &bgra[static_cast<std::size_t>((y * kWidth + x) * 4)];
            if (x < kWidth / 3) {  // flat red with a sharp edge into the gradient
                p[0] = 20, p[1] = 30, p[2] = 230;
            } else if (x < 2 * kWidth / 3) {
                p[0] = static_cast<std::uint8_t>(x * 2), p[1] = static_cast<std::uint8_t>(y * 3),
                p[2] = static_cast<std::uint8_t>(255 - x);
            } else {
                p[0] = static_cast<std::uint8_t>(random()),
                p[1] = static_cast<std::uint8_t>(random()),
                p[2] = static_cast<std::uint8_t>(random());
            }
            p[3] = 255;
        }
    }
    Planes ours(kWidth, kHeight);
    eng::media::BgraToYuv420::convert(bgra.data(), kWidth * 4, kWidth, kHeight, ours.data,
                                      ours.linesize);

    Planes reference(kWidth, kHeight);
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* source[1] = {bgra.data()};
    const int stride[1] = {kWidth * 4};
    sws_scale(sws, source, stride, 0, kHeight, reference.data, reference.linesize);
    sws_freeContext(sws);

    // Luma everywhere; chroma where the picture is flat or smooth, since on pixel noise the two
    // place their 2 x 2 averages differently (ours centred, libswscale's filter is wider).
    const Difference y = compare(ours.y, reference.y, kWidth, kWidth);
    const Difference u = compare(ours.u, reference.u, kWidth / 2, kWidth / 3);
    const Difference v = compare(ours.v, reference.v, kWidth / 2, kWidth / 3);
    EXPECT_LT(y.mean, 0.6);
    EXPECT_LE(y.worst, 2);
    EXPECT_LT(u.mean, 1.0);
    EXPECT_LE(u.worst, 3);
    EXPECT_LT(v.mean, 1.0);
    EXPECT_LE(v.worst, 3);
}

}  // namespace
