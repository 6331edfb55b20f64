// Turned pictures and particles are composed by the engine's own sampler instead of Cairo's
// clip-and-transform path; they must look like what Cairo draws: the same bilinear sampling of
// the same halving inside, an antialiased outline at most a pixel apart.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Affine2D.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/MipPyramid.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

constexpr int kSize = 240;

// A photo-like picture with detail in both directions and a hard stripe.
std::shared_ptr<Texture> detailedPicture(int w, int h) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(w);
            const float fy = static_cast<float>(y) / static_cast<float>(h);
            const bool stripe = (x / 8) % 5 == 0;
            t->setPixel(x, y,
                        stripe ? Color{1, 1, 1, 1}
                               : Color{0.5f + 0.5f * std::sin(fx * 17), fy,
                                       0.5f + 0.5f * std::cos(fy * 11), 1});
        }
    }
    t->apply();
    return t;
}

std::shared_ptr<Texture> softDot(int size) {
    auto t = Texture::create(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d =
                std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            t->setPixel(x, y, Color{1, 0.9f, 0.7f, std::clamp((1.0f - d) * 2.0f, 0.0f, 1.0f)});
        }
    }
    t->apply();
    return t;
}

std::shared_ptr<Texture> greyBackdrop() {
    auto t = Texture::create(kSize, kSize);
    t->fill(Color{0.2f, 0.25f, 0.3f, 1});
    return t;
}

// Target pixels, y up, origin in the middle.
const Affine2D kWorldToDevice =
    Affine2D::translation({kSize / 2.0f, kSize / 2.0f}) * Affine2D::scaling({1, -1});

cairo_matrix_t toCairo(const Affine2D& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return cm;
}

// Cairo's own drawing of a texture's uv region over a local rect: clip to the rect, paint the
// texture through its pattern matrix with a bilinear filter.
void cairoDraw(cairo_t* cr, const Affine2D& localToDevice, const Texture& texture, Rect local,
               Rect uv, float alpha) {
    cairo_save(cr);
    const cairo_matrix_t m = toCairo(localToDevice);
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
    double mean = 0;      // mean absolute channel difference, 0..255
    double badShare = 0;  // share of pixels with a channel more than 24 apart
    int drawnPixels = 0;  // pixels that differ from the backdrop in the reference
};

Difference compare(const Texture& drawn, const Texture& reference, const Texture& backdrop) {
    Difference d;
    long long sum = 0;
    int bad = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t a = drawn.row(y)[x];
            const std::uint32_t b = reference.row(y)[x];
            d.drawnPixels += b != backdrop.row(y)[x] ? 1 : 0;
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                          static_cast<int>((b >> shift) & 0xFF));
                sum += diff;
                worst = std::max(worst, diff);
            }
            bad += worst > 24 ? 1 : 0;
        }
    }
    d.mean = static_cast<double>(sum) / (kSize * kSize * 4.0);
    d.badShare = d.drawnPixels > 0 ? static_cast<double>(bad) / d.drawnPixels : 0;
    return d;
}

struct TurnedCase {
    const char* name;
    float degrees;
    float size;  // drawn width in pixels of a 4:3 picture
    float alpha;
    Color tint;
    Rect uv;
    int pictureWidth = 640;  // of a 4:3 picture
    bool framed = false;     // a photo frame: the picture's middle is clear
};

TEST(TurnedDrawTest, ATurnedPictureLooksLikeCairosDrawingOfTheSameHalving) {
    const Rect whole{{0, 0}, {1, 1}};
    const TurnedCase cases[] = {
        {"slightly turned, drawn at its size", 6, 160, 1, Color::white(), whole},
        {"turned and reduced to a halving", -20, 100, 1, Color::white(), whole},
        {"a quarter turn and a bit", 97, 150, 1, Color::white(), whole},
        {"translucent", 30, 140, 0.5f, Color::white(), whole},
        {"tinted", 12, 150, 1, Color{1, 0.5f, 0.25f}, whole},
        {"a crop of the picture", -8, 150, 1, Color::white(), {{0.2f, 0.1f}, {0.8f, 0.7f}}},
        // A photo decoded smaller than it is drawn: its texels are larger than a pixel.
        {"turned and magnified", 3, 200, 1, Color::white(), whole, 112},
        {"turned, magnified and translucent", -35, 180, 0.6f, Color::white(), whole, 60},
        // Its clear middle is skipped, not composed; what shows through must be the backdrop.
        {"a turned frame", 4, 200, 1, Color::white(), whole, 112, true},
        {"a turned, reduced frame", -25, 150, 0.8f, Color::white(), whole, 640, true},
    };
    for (const TurnedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = detailedPicture(c.pictureWidth, c.pictureWidth * 3 / 4);
        if (c.framed) {
            const int w = picture->width();
            const int h = picture->height();
            for (int y = h / 6; y < h - h / 6; ++y) {
                for (int x = w / 6; x < w - w / 6; ++x) {
                    picture->setPixel(x, y, {0, 0, 0, 0});
                }
            }
            picture->apply();
        }
        const Rect local{{-c.size / 2, -c.size * 0.375f}, {c.size / 2, c.size * 0.375f}};
        const Affine2D localToWorld =
            Affine2D::translation({3.3f, -2.6f}) * Affine2D::rotationDegrees(c.degrees);
        const auto backdrop = greyBackdrop();
        auto drawn = backdrop->clone();
        int level = 0;
        {
            CairoContextPtr cr(cairo_create(drawn->surface()));
            Painter painter(cr.get(), kWorldToDevice);
            painter.setLocalToWorld(localToWorld);
            level = painter.mipLevelFor(*picture, local, c.uv);
            painter.drawTexture(*picture, local, c.uv, c.tint.withAlpha(c.alpha));
        }
        drawn->apply();
        // The reference: Cairo sampling the same halving, tinted the same way.
        const Texture& levelPicture = level == 0 ? *picture : picture->mips()->level(level);
        auto tinted = levelPicture.clone();
        for (int y = 0; y < tinted->height(); ++y) {
            for (int x = 0; x < tinted->width(); ++x) {
                const Color p = tinted->getPixel(x, y);
                tinted->setPixel(x, y, {p.r * c.tint.r, p.g * c.tint.g, p.b * c.tint.b, p.a});
            }
        }
        tinted->apply();
        auto reference = backdrop->clone();
        {
            CairoContextPtr cr(cairo_create(reference->surface()));
            cairoDraw(cr.get(), kWorldToDevice * localToWorld, *tinted, local, c.uv, c.alpha);
        }
        reference->apply();
        const Difference d = compare(*drawn, *reference, *backdrop);
        EXPECT_GT(d.drawnPixels, 4000);
        EXPECT_LT(d.mean, 1.0) << "mean channel difference";
        // Only the outline may differ visibly (it is antialiased a little differently).
        EXPECT_LT(d.badShare, 0.02) << "share of visibly different pixels";
    }
}

TEST(TurnedDrawTest, ParticlesLookLikeCairosMaskedQuads) {
    const auto dot = softDot(32);
    std::vector<TexturedQuad> quads;
    for (int i = 0; i < 40; ++i) {
        const auto fi = static_cast<float>(i);
        const float size = 12.0f + static_cast<float>(i % 5) * 6.0f;
        const Color colour =
            i % 3 == 0 ? Color::white()
                       : Color{0.3f + 0.02f * fi, 0.8f, 1.0f - 0.02f * fi, 0.4f + 0.015f * fi};
        quads.push_back({Affine2D::translation({90 * std::sin(fi * 0.7f), 90 * std::cos(fi)}) *
                             Affine2D::rotationDegrees(fi * 23) * Affine2D::scaling({size, size}),
                         colour,
                         {{0, 0}, {1, 1}}});
    }
    const auto backdrop = greyBackdrop();
    auto drawn = backdrop->clone();
    {
        CairoContextPtr cr(cairo_create(drawn->surface()));
        Painter painter(cr.get(), kWorldToDevice);
        painter.drawQuads(dot.get(), quads);
    }
    drawn->apply();
    auto reference = backdrop->clone();
    {
        CairoContextPtr cr(cairo_create(reference->surface()));
        const Rect unit{{-0.5f, -0.5f}, {0.5f, 0.5f}};
        for (const TexturedQuad& q : quads) {
            const bool white = q.color.r == 1 && q.color.g == 1 && q.color.b == 1;
            if (white) {
                cairoDraw(cr.get(), kWorldToDevice * q.transform, *dot, unit, q.uv, q.color.a);
                continue;
            }
            // A coloured particle is its colour in the sprite's shape.
            auto shape = dot->clone();
            for (int y = 0; y < shape->height(); ++y) {
                for (int x = 0; x < shape->width(); ++x) {
                    const float a = dot->getPixel(x, y).a;
                    shape->setPixel(x, y, q.color.withAlpha(a));
                }
            }
            shape->apply();
            cairoDraw(cr.get(), kWorldToDevice * q.transform, *shape, unit, q.uv, q.color.a);
        }
    }
    reference->apply();
    const Difference d = compare(*drawn, *reference, *backdrop);
    EXPECT_GT(d.drawnPixels, 2000);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.badShare, 0.03);
}

}  // namespace
}  // namespace eng::render
