#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/render/CairoHandles.h"
#include "engine/render/MipPyramid.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureDrawCache.h"

namespace eng::render {
namespace {

std::shared_ptr<Texture> grayRamp(int w, int h) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float v = static_cast<float>(10 * x + 50 * y) / 255.0f;
            t->setPixel(x, y, {v, v, v, 1.0f});
        }
    }
    t->apply();
    return t;
}

int byteOf(float v) {
    return static_cast<int>(std::lround(v * 255.0f));
}

TEST(MipPyramid, HalvesByAveragingPremultipliedPixelsFoldingOddEdges) {
    // 5 x 3: level 1 is 2 x 1 (the odd column and row fold into the last pixel), level 2 is 1 x 1.
    auto ramp = grayRamp(5, 3);
    const auto mips = ramp->mips();
    ASSERT_EQ(mips->levelCount(), 2);
    EXPECT_EQ(mips->level(1).width(), 2);
    EXPECT_EQ(mips->level(1).height(), 1);
    EXPECT_EQ(mips->level(2).width(), 1);
    // Columns 0-1 over rows 0-2: 10 * 0.5 + 50 * 1; columns 2-4: 10 * 3 + 50.
    EXPECT_EQ(byteOf(mips->level(1).getPixel(0, 0).r), 55);
    EXPECT_EQ(byteOf(mips->level(1).getPixel(1, 0).r), 80);
    EXPECT_EQ(byteOf(mips->level(2).getPixel(0, 0).r), 68);

    // One opaque red pixel among three clear ones: a quarter of the coverage, still pure red
    // (averaging straight colours would darken it to a quarter red).
    auto corner = Texture::create(2, 2);
    corner->setPixel(0, 0, {1, 0, 0, 1});
    corner->apply();
    const Color averaged = corner->mips()->level(1).getPixel(0, 0);
    EXPECT_EQ(byteOf(averaged.a), 64);
    EXPECT_NEAR(averaged.r, 1.0f, 0.01f);
    EXPECT_NEAR(averaged.g, 0.0f, 0.01f);
}

TEST(MipPyramid, CostsAtMostAThirdMoreAndGoesWithItsTexture) {
    auto photo = grayRamp(1080, 1920);
    const std::int64_t base = 1080LL * 1920LL * 4LL;
    std::weak_ptr<const MipPyramid> watched = photo->mips();
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(watched.lock()->levelCount(), 10);  // 540 x 960 down to 1 x 1
    EXPECT_LE(watched.lock()->byteSize() * 3, base);

    // The same pyramid serves until the pixels change; then new pixels give new levels.
    EXPECT_EQ(photo->mips().get(), watched.lock().get());
    photo->fill(Color::white());
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(byteOf(photo->mips()->level(1).getPixel(3, 3).r), 255);

    watched = photo->mips();
    photo->destroy();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(photo->mips(), nullptr);

    auto other = grayRamp(64, 64);
    watched = other->mips();
    other.reset();
    EXPECT_TRUE(watched.expired());
}

// Local units = texture pixels; worldToDevice scales them to target pixels (y flipped).
Affine2D onTarget(float sx, float sy, int targetHeight) {
    return Affine2D::translation({0.0f, static_cast<float>(targetHeight)}) *
           Affine2D::scaling({sx, -sy});
}

TEST(MipPyramid, MovingPictureSamplesTheSmallestLevelStillCoveringItsDrawnSize) {
    // Levels of 1080 x 1920: 540x960, 270x480, 135x240, 67x120, 33x60, 16x30, 8x15, 4x7, 2x3, 1x1.
    auto photo = Texture::create(1080, 1920);
    const Rect local{{0, 0}, {1080, 1920}};
    const Rect whole{{0, 0}, {1, 1}};
    struct Case {
        const char* what;
        Affine2D transform;
        Rect uv;
        int level;
    };
    const Case cases[] = {
        {"drawn 1:1", onTarget(1, 1, 1920), whole, 0},
        {"enlarged 1188 x 2112", onTarget(1.1f, 1.1f, 1920), whole, 0},
        {"720 x 1280 needs more than level 1", onTarget(2 / 3.0f, 2 / 3.0f, 1920), whole, 0},
        {"exactly 540 x 960", onTarget(0.5f, 0.5f, 1920), whole, 1},
        {"just under 540 x 960", onTarget(0.499f, 0.499f, 1920), whole, 1},
        {"270 x 480", onTarget(0.25f, 0.25f, 1920), whole, 2},
        {"100 x 178", onTarget(100 / 1080.0f, 100 / 1080.0f, 1920), whole, 3},
        {"1 x 2", onTarget(1 / 1080.0f, 2 / 1920.0f, 1920), whole, 9},
        {"squeezed in height only", onTarget(1, 0.25f, 1920), whole, 0},
        {"turned a quarter, 540 x 960", Affine2D::rotationDegrees(90) * onTarget(0.5f, 0.5f, 0),
         whole, 1},
        {"left half drawn 270 wide", onTarget(0.5f, 0.5f, 1920), {{0, 0}, {0.5f, 1}}, 0},
        {"left half drawn 135 wide", onTarget(0.25f, 0.25f, 1920), {{0, 0}, {0.5f, 1}}, 1},
    };
    for (const Case& c : cases) {
        Painter painter(c.transform);
        EXPECT_EQ(painter.mipLevelFor(*photo, local, c.uv), c.level) << c.what;
    }
}

// Fine detail (stripes two and three pixels wide) over a gradient: what aliases when a
// reduction samples too few source pixels.
std::shared_ptr<Texture> detailed(int size) {
    auto t = Texture::create(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool stripe = ((x / 2) + (y / 3)) % 2 == 0;
            const float g = static_cast<float>(x) / static_cast<float>(size);
            t->setPixel(x, y, stripe ? Color{g, 0.9f, 0.2f, 1} : Color{0.1f, 0.1f, 1 - g, 1});
        }
    }
    t->apply();
    return t;
}

// What the high-quality path makes of the whole texture at width x width pixels.
std::shared_ptr<Texture> reference(const Texture& source, int width) {
    auto out = Texture::create(width, width);
    CairoContextPtr cr(cairo_create(out->surface()));
    const double s = static_cast<double>(width) / source.width();
    cairo_scale(cr.get(), s, s);
    cairo_set_source_surface(cr.get(), source.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cr.get());
    cr.reset();
    out->apply();
    return out;
}

double meanChannelDifference(const Texture& a, const Texture& b, int width) {
    double sum = 0;
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = a.row(y)[static_cast<std::size_t>(x)];
            const std::uint32_t q = b.row(y)[static_cast<std::size_t>(x)];
            for (int shift = 0; shift < 24; shift += 8) {
                sum += std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                static_cast<int>((q >> shift) & 0xFF));
            }
        }
    }
    return sum / (3.0 * width * width);
}

TEST(MipPyramid, MovingPictureIsCloseToTheHighQualityReductionAndSettlesOnIt) {
    auto source = detailed(1024);
    const Rect local{{0, 0}, {1024, 1024}};
    const Rect whole{{0, 0}, {1, 1}};
    auto target = Texture::create(300, 300);
    TextureDrawCache cache;
    auto drawAt = [&](int width) {
        target->fill(Color::black());
        CairoContextPtr cr(cairo_create(target->surface()));
        const float s = static_cast<float>(width) / 1024.0f;
        Painter painter(cr.get(), onTarget(s, s, width));
        painter.drawTexture(*source, local, whole, Color::white(), &cache);
        cr.reset();
        target->apply();
    };
    // A picture shrinking frame by frame: each size is new, so none is pre-scaled.
    drawAt(276);
    drawAt(261);
    drawAt(250);
    const double moving = meanChannelDifference(*target, *reference(*source, 250), 250);

    // Sampling the full texture bilinearly at a fourth of its size, as a plain moving draw
    // would, misses most stripes: the comparison tells the two apart.
    auto naive = Texture::create(250, 250);
    {
        CairoContextPtr cr(cairo_create(naive->surface()));
        cairo_scale(cr.get(), 250.0 / 1024.0, 250.0 / 1024.0);
        cairo_set_source_surface(cr.get(), source->surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr.get());
    }
    naive->apply();
    const double aliased = meanChannelDifference(*naive, *reference(*source, 250), 250);

    // In 0..255 per channel: about half a step from the reference, against tens of steps.
    EXPECT_LT(moving, 2.0);
    EXPECT_GT(aliased, 10.0);

    // Once the size held for six frames the picture is still: it shows the high-quality copy
    // (made from the halving just above its size), not the bilinear sampling of the frames before.
    // At 130 pixels that halving (256) is reduced almost by two, where the filters differ.
    const auto highQuality = reference(source->mips()->level(2), 130);
    for (int frame = 1; frame <= 6; ++frame) {
        drawAt(130);
        const double fromCopy = meanChannelDifference(*target, *highQuality, 130);
        if (frame < 6) {
            EXPECT_GT(fromCopy, 0.0) << "frame " << frame << " at this size still moves";
        } else {
            EXPECT_EQ(fromCopy, 0.0) << "frame " << frame << " at this size";
        }
    }
}

}  // namespace
}  // namespace eng::render
