// A rounded-rectangle mask drawn without a layer must give the picture of the masked layer: the
// content inside, the backdrop outside and in the cut corners, the antialiased arcs and
// fractional edges blended by the shape's coverage, whatever is drawn inside (translucent
// pictures, layers of their own).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Affine2D.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 200;

std::shared_ptr<Texture> gradient(int w, int h, float alpha) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            t->setPixel(x, y,
                        Color{static_cast<float>(x) / static_cast<float>(w),
                              static_cast<float>(y) / static_cast<float>(h), 0.6f, alpha});
        }
    }
    t->apply();
    return t;
}

std::shared_ptr<Texture> backdrop() {
    auto t = Texture::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            t->setPixel(x, y,
                        (x / 10 + y / 10) % 2 == 0 ? Color{0.9f, 0.2f, 0.1f, 1}
                                                   : Color{0.1f, 0.3f, 0.9f, 1});
        }
    }
    t->apply();
    return t;
}

struct Case {
    const char* name;
    Rect mask;  // target pixels, y down
    float radius;
    float contentAlpha;  // of the picture drawn inside
    bool nestedLayer;    // the content draws through a layer of its own
};

// Draws the content: a picture reaching past the mask on every side, and a second, smaller
// translucent one, optionally inside a plain layer of its own.
void drawContent(Painter& painter, const Texture& picture, const Case& c) {
    const Rect all{{-20, -20}, {kWidth + 20.0f, kHeight + 20.0f}};
    painter.drawTexture(picture, all, {{0, 0}, {1, 1}}, Color{1, 1, 1, c.contentAlpha});
    if (c.nestedLayer) {
        painter.pushLayer({{30, 40}, {130, 160}});
        painter.beginMaskShape();
        painter.fillRect({{30, 40}, {130, 160}}, Color::white(), 12);
        painter.endMaskShape();
    }
    painter.fillRect({{0, 0}, {90, 110}}, Color{0.2f, 0.9f, 0.3f, 0.5f});
    if (c.nestedLayer) {
        painter.popLayerMasked();
    }
}

std::shared_ptr<Texture> render(const Case& c, bool layer) {
    auto target = backdrop();
    const auto picture = gradient(64, 48, 1.0f);
    {
        CairoContextPtr cr(cairo_create(target->surface()));
        Painter painter(cr.get(), Affine2D{});
        if (layer) {
            painter.pushLayer(c.mask);
            painter.beginMaskShape();
            painter.fillRect(c.mask, Color::white(), c.radius);
            painter.endMaskShape();
        } else {
            EXPECT_TRUE(painter.pushRoundedRectMask(c.mask, c.radius));
        }
        drawContent(painter, *picture, c);
        if (layer) {
            painter.popLayerMasked();
        } else {
            painter.popRoundedRectMask();
        }
    }
    target->apply();
    return target;
}

int largestChannelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

TEST(RoundedMaskTest, GivesThePictureOfTheMaskedLayer) {
    const Case cases[] = {
        {"the whole target, opaque content", {{0, 0}, {kWidth, kHeight}}, 20, 1.0f, false},
        {"fractional edges", {{10.4f, 12.7f}, {140.2f, 181.5f}}, 16, 1.0f, false},
        {"translucent content", {{8, 8}, {150, 190}}, 30, 0.6f, false},
        {"a layer inside", {{5, 5}, {155, 195}}, 25, 1.0f, true},
        {"a radius beyond half the side", {{20, 20}, {100, 180}}, 70, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = render(c, true);
        const auto drawn = render(c, false);
        const auto untouched = backdrop();
        int worst = 0;
        int changed = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                worst = std::max(worst,
                                 largestChannelDifference(drawn->row(y)[x], expected->row(y)[x]));
                changed += expected->row(y)[x] != untouched->row(y)[x] ? 1 : 0;
            }
        }
        EXPECT_GT(changed, kWidth * kHeight / 3);  // the case draws something
        EXPECT_LE(worst, 2);                       // rounding only
        // Outside the mask and in a cut corner the backdrop stays as it was.
        EXPECT_EQ(drawn->row(1)[1], untouched->row(1)[1]) << c.name;
        const int right = static_cast<int>(c.mask.max.x) + 1;
        if (right < kWidth) {
            EXPECT_EQ(drawn->row(kHeight / 2)[right], untouched->row(kHeight / 2)[right]);
        }
    }
}

TEST(RoundedMaskTest, ATurnedMaskIsLeftToALayer) {
    auto target = backdrop();
    CairoContextPtr cr(cairo_create(target->surface()));
    Painter turned(cr.get(), Affine2D::rotationDegrees(17.0f));
    EXPECT_FALSE(turned.pushRoundedRectMask({{0, 0}, {50, 50}}, 10));
}

}  // namespace
}  // namespace eng::render
