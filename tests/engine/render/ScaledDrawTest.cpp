// Pictures drawn scaled but not turned are composed by the engine's own separable sampler, which
// leaves out what a picture's clear runs cannot reach; they must look like Cairo's fill of the
// same rectangle with the same bilinear, edge-padded pattern.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Affine2D.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/MipPyramid.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

constexpr int kSize = 240;

// An opaque photo-like picture: smooth colour with a hard stripe every 40 pixels.
std::shared_ptr<Texture> photo(int w, int h) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(w);
            const float fy = static_cast<float>(y) / static_cast<float>(h);
            t->setPixel(x, y,
                        (x / 8) % 5 == 0 ? Color{1, 1, 1, 1}
                                         : Color{0.5f + 0.5f * std::sin(fx * 17), fy,
                                                 0.5f + 0.5f * std::cos(fy * 11), 1});
        }
    }
    t->apply();
    return t;
}

// A frame: a soft-edged translucent border around a clear middle, with a few dots inside.
std::shared_ptr<Texture> frame(int w, int h) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            float a = edge < 10 ? 1.0f : edge < 16 ? (16 - edge) / 6.0f : 0.0f;
            if ((x - w / 2) * (x - w / 2) + (y - h / 3) * (y - h / 3) < 36) {
                a = 0.6f;
            }
            t->setPixel(x, y, Color{0.9f, 0.3f + 0.4f * static_cast<float>(y) / h, 0.8f, a});
        }
    }
    t->apply();
    return t;
}

std::shared_ptr<Texture> backdrop() {
    auto t = Texture::create(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            t->setPixel(x, y, Color{0.2f, 0.25f + 0.002f * x, 0.3f + 0.002f * y, 1});
        }
    }
    t->apply();
    return t;
}

// Target pixels, y up, origin in the middle.
const Affine2D kWorldToDevice =
    Affine2D::translation({kSize / 2.0f, kSize / 2.0f}) * Affine2D::scaling({1, -1});

// Cairo's drawing of a texture's uv region over a local rect: fill the rect with the texture
// through its pattern matrix, bilinear and padded at its edges, at the alpha.
void cairoDraw(cairo_t* cr, const Affine2D& localToDevice, const Texture& texture, Rect local,
               Rect uv, float alpha) {
    cairo_save(cr);
    cairo_matrix_t m;
    cairo_matrix_init(&m, localToDevice.a, localToDevice.b, localToDevice.c, localToDevice.d,
                      localToDevice.tx, localToDevice.ty);
    cairo_set_matrix(cr, &m);
    cairo_rectangle(cr, local.min.x, local.min.y, local.width(), local.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, texture.surface(), 0, 0);
    const double sx = uv.width() * texture.width() / local.width();
    const double sy = uv.height() * texture.height() / local.height();
    cairo_matrix_t pm;
    cairo_matrix_init(&pm, sx, 0, 0, -sy, uv.min.x * texture.width() - local.min.x * sx,
                      (1.0 - uv.max.y) * texture.height() + local.max.y * sy);
    cairo_pattern_set_matrix(cairo_get_source(cr), &pm);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

struct Difference {
    int worst = 0;        // largest channel difference, 0..255
    double mean = 0;      // mean absolute channel difference over the target
    int drawnPixels = 0;  // pixels the reference changed
};

Difference compare(const Texture& drawn, const Texture& reference, const Texture& before) {
    Difference d;
    long long sum = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t a = drawn.row(y)[x];
            const std::uint32_t b = reference.row(y)[x];
            d.drawnPixels += b != before.row(y)[x] ? 1 : 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                          static_cast<int>((b >> shift) & 0xFF));
                sum += diff;
                d.worst = std::max(d.worst, diff);
            }
        }
    }
    d.mean = static_cast<double>(sum) / (kSize * kSize * 4.0);
    return d;
}

struct ScaledCase {
    const char* name;
    bool framePicture;  // the frame instead of the photo
    Vector2 size;       // drawn size in pixels
    Vector2 centre;     // drawn centre, pixels from the target's middle
    float alpha;
    Rect uv;
};

TEST(ScaledDrawTest, AScaledPictureLooksLikeCairosBilinearFill) {
    const Rect whole{{0, 0}, {1, 1}};
    const ScaledCase cases[] = {
        {"photo at its size on whole pixels", false, {160, 120}, {0, 0}, 1, whole},
        {"photo at its size, a fraction of a pixel off",
         false,
         {160, 120},
         {0.3f, -0.6f},
         1,
         whole},
        {"photo blown up, edges between pixels", false, {301.5f, 226.3f}, {3.3f, -2.6f}, 1, whole},
        {"photo reduced to its halving", false, {90, 67.5f}, {-20.4f, 31.2f}, 1, whole},
        {"photo larger than the target", false, {420, 315}, {-12.7f, 8.1f}, 1, whole},
        {"translucent photo", false, {200.7f, 150.2f}, {1.4f, 0.2f}, 0.55f, whole},
        {"a crop of the photo", false, {180, 200}, {0.5f, 0.25f}, 1, {{0.2f, 0.1f}, {0.8f, 0.7f}}},
        {"a thin sliver", false, {1.6f, 150}, {10.3f, 0}, 1, whole},
        {"frame blown up", true, {330.4f, 250.9f}, {-4.2f, 7.7f}, 1, whole},
        {"frame at its size, moved by a fraction", true, {160, 120}, {0, 0.37f}, 1, whole},
        {"translucent frame reduced", true, {117.3f, 88.8f}, {25.1f, -30.6f}, 0.73f, whole},
    };
    const auto photoPicture = photo(160, 120);
    const auto framePicture = frame(160, 120);
    const auto before = backdrop();
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture& picture = c.framePicture ? *framePicture : *photoPicture;
        const Rect local{c.centre - c.size * 0.5f, c.centre + c.size * 0.5f};
        auto drawn = before->clone();
        int level = 0;
        {
            CairoContextPtr cr(cairo_create(drawn->surface()));
            Painter painter(cr.get(), kWorldToDevice);
            painter.setLocalToWorld(Affine2D::identity());
            level = painter.mipLevelFor(picture, local, c.uv);
            painter.drawTexture(picture, local, c.uv, Color::white().withAlpha(c.alpha));
        }
        drawn->apply();
        const Texture& levelPicture = level == 0 ? picture : picture.mips()->level(level);
        auto reference = before->clone();
        {
            CairoContextPtr cr(cairo_create(reference->surface()));
            cairoDraw(cr.get(), kWorldToDevice, levelPicture, local, c.uv, c.alpha);
        }
        reference->apply();
        const Difference d = compare(*drawn, *reference, *before);
        EXPECT_GT(d.drawnPixels, 100);
        // Rounding of the weights and the outline's coverage: a level or two at most.
        EXPECT_LE(d.worst, 3) << "largest channel difference";
        EXPECT_LT(d.mean, 0.05) << "mean channel difference";
    }
}

// A draw clipped to a box (what the occlusion plan and masks do) composes only inside it, and a
// draw into a layer (a group surface with its own device offset) lands where Cairo puts it.
TEST(ScaledDrawTest, ClipsAndLayersAreHonoured) {
    const auto picture = frame(160, 120);
    const auto before = backdrop();
    const Rect local{{-100.3f, -70.6f}, {110.2f, 80.9f}};
    const Rect clip{{-110, -30}, {-20, 50}};
    for (const bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "in a layer" : "clipped");
        auto drawn = before->clone();
        {
            CairoContextPtr cr(cairo_create(drawn->surface()));
            Painter painter(cr.get(), kWorldToDevice);
            painter.setLocalToWorld(Affine2D::identity());
            painter.save();
            painter.clipRect(clip);
            if (layered) {
                painter.pushLayer(clip);
                painter.beginMaskShape();
                painter.fillRect(clip, Color::white());
                painter.endMaskShape();
            }
            painter.drawTexture(*picture, local, {{0, 0}, {1, 1}}, Color::white());
            if (layered) {
                painter.popLayerMasked();
            }
            painter.restore();
        }
        drawn->apply();
        auto reference = before->clone();
        {
            CairoContextPtr cr(cairo_create(reference->surface()));
            cairo_rectangle(cr.get(), kSize / 2.0 - 110, kSize / 2.0 - 50, 90, 80);
            cairo_clip(cr.get());
            cairoDraw(cr.get(), kWorldToDevice, *picture, local, {{0, 0}, {1, 1}}, 1);
        }
        reference->apply();
        const Difference d = compare(*drawn, *reference, *before);
        EXPECT_GT(d.drawnPixels, 500);
        EXPECT_LE(d.worst, 3);
        EXPECT_LT(d.mean, 0.05);
    }
}

// A picture whose pixels change is drawn from its new pixels, clear runs included.
TEST(ScaledDrawTest, ChangedPixelsAreDrawnAfterApply) {
    auto picture = Texture::create(40, 30);
    picture->fill(Color{0, 0, 0, 0});
    const Rect local{{-50, -40}, {50, 40}};
    const auto draw = [&] {
        auto target = Texture::create(kSize, kSize);
        target->fill(Color{0, 0, 1, 1});
        {
            CairoContextPtr cr(cairo_create(target->surface()));
            Painter painter(cr.get(), kWorldToDevice);
            painter.drawTexture(*picture, local, {{0, 0}, {1, 1}}, Color::white());
        }
        target->apply();
        return target->getPixel(kSize / 2, kSize / 2);
    };
    EXPECT_FLOAT_EQ(draw().b, 1.0f);  // all clear: the target shows through
    picture->fill(Color{1, 0, 0, 1});
    const Color red = draw();
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    EXPECT_FLOAT_EQ(red.b, 0.0f);
}

}  // namespace
}  // namespace eng::render
