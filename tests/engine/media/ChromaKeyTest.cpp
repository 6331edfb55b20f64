// The chroma-key material of keyed background videos, drawn through the renderer's material
// path: the key colour and its shades vanish, other colours stay, the edge is soft.
#include <gtest/gtest.h>

#include <cairo.h>

#include "engine/media/registerMediaComponents.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/ChromaKey.h"
#include "engine/render/ChromaKeyShader.h"
#include "engine/render/Material.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

// A 100 x 100 red backdrop with a frame of four colour bands drawn over it through material.
std::shared_ptr<Texture> keyedOverRed(const Material& material, const Color bands[4]) {
    auto frame = Texture::create(100, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            frame->setPixel(x, y, {1, 0, 0, 1});
        }
    }
    frame->apply();
    CairoContextPtr cr(cairo_create(frame->surface()));
    Painter painter(cr.get(), Affine2D{1, 0, 0, -1, 0, 100});
    const Rect all{{0, 0}, {100, 100}};
    painter.drawThroughMaterial(material, all, [&](Painter& p) {
        for (int i = 0; i < 4; ++i) {
            p.fillRect({{25.0f * i, 0}, {25.0f * (i + 1), 100}}, bands[i]);
        }
    });
    cr.reset();
    frame->apply();
    return frame;
}

TEST(ChromaKey, TheKeyColourAndItsShadesShowWhatLiesBehindOtherColoursStay) {
    media::registerMediaComponents();
    Material material{std::string(ChromaKeyShader::kName)};
    ASSERT_EQ(material.shaderName(), ChromaKeyShader::kName) << "registered with the media types";
    material.setColor("_KeyColor", {0, 1, 0, 1});
    const Color bands[4] = {{0, 1, 0, 1}, {0, 0.6f, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    const auto frame = keyedOverRed(material, bands);
    const auto at = [&](int band) { return frame->getPixel(25 * band + 12, 50); };
    EXPECT_NEAR(at(0).r, 1, 0.02) << "pure key: the red backdrop shows";
    EXPECT_NEAR(at(0).g, 0, 0.02);
    EXPECT_NEAR(at(1).r, 1, 0.02) << "a darker green keys too";
    EXPECT_NEAR(at(2).b, 1, 0.02) << "blue stays";
    EXPECT_NEAR(at(2).r, 0, 0.02);
    EXPECT_NEAR(at(3).g, 1, 0.02) << "white stays";
}

TEST(ChromaKey, CoverageRisesSmoothlyFromTheThresholdOverTheSmoothness) {
    const Color green{0, 1, 0, 1};
    struct Case {
        Color pixel;
        float threshold, smoothness;
        float low, high;  // expected coverage range
    };
    const Case cases[] = {
        {{0, 1, 0}, 0.25f, 0.1f, 0.0f, 0.0f},
        {{1, 0, 1}, 0.25f, 0.1f, 1.0f, 1.0f},
        // Half-way green and grey: between threshold and threshold + smoothness.
        {{0.35f, 0.8f, 0.35f}, 0.1f, 0.3f, 0.05f, 0.95f},
        // No smoothness: a hard edge.
        {{0.35f, 0.8f, 0.35f}, 0.1f, 0.0f, 1.0f, 1.0f},
        {{0.35f, 0.8f, 0.35f}, 0.4f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float k = ChromaKeyShader::coverage(c.pixel.r, c.pixel.g, c.pixel.b, green,
                                                  c.threshold, c.smoothness);
        EXPECT_GE(k, c.low - 1e-4f) << c.pixel.r << "," << c.pixel.g << " t=" << c.threshold;
        EXPECT_LE(k, c.high + 1e-4f) << c.pixel.r << "," << c.pixel.g << " t=" << c.threshold;
    }
}

// Keying a decoded picture in place: what the player does once per picture. Colours away from
// the key come out as they went in (premultiplied, whatever their alpha), the key and its shades
// become clear, and an antialiased edge that mixed the key into a colour keeps that colour, part
// transparent, without the key's green in it.
TEST(ChromaKey, KeysThePictureInPlaceAndTakesTheKeysFringeOutOfItsEdges) {
    const ChromaKey key({0, 1, 0, 1}, 0.25f, 0.1f);
    struct Case {
        const char* what;
        Color in;  // straight
        float lowAlpha, highAlpha;
        bool unchanged;  // the pixel must come out as it went in
    };
    const Case cases[] = {
        {"the key", {0, 1, 0, 1}, 0, 0, false},
        {"a darker key", {0, 0.6f, 0, 1}, 0, 0, false},
        {"magenta", {1, 0, 1, 1}, 1, 1, true},
        {"white", {1, 1, 1, 1}, 1, 1, true},
        {"a half-clear orange", {1, 0.5f, 0.1f, 0.5f}, 0.5f, 0.5f, true},
        {"a clear pixel", {0, 0, 0, 0}, 0, 0, true},
        {"an edge of magenta and the key", {0.5f, 0.5f, 0.5f, 1}, 0.05f, 1, false},
        {"an edge of white and the key", {0.6f, 1, 0.6f, 1}, 0.05f, 0.95f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t pixels[2] = {Texture::packPremultiplied(c.in), 0};
        const std::uint32_t before = pixels[0];
        key.apply(pixels, 1, 1, 2);
        EXPECT_EQ(pixels[1], 0u) << "nothing outside the row is written";
        const std::uint32_t a = pixels[0] >> 24;
        for (int shift = 0; shift < 24; shift += 8) {
            EXPECT_LE((pixels[0] >> shift) & 0xFF, a) << "premultiplied";
        }
        const Color out = Texture::unpackPremultiplied(pixels[0]);
        EXPECT_GE(out.a, c.lowAlpha - 0.01f);
        EXPECT_LE(out.a, c.highAlpha + 0.01f);
        if (c.unchanged) {
            for (int shift = 0; shift < 32; shift += 8) {
                EXPECT_NEAR(static_cast<int>((pixels[0] >> shift) & 0xFF),
                            static_cast<int>((before >> shift) & 0xFF), 1);
            }
        } else if (out.a > 0.05f) {
            // The edges above stand 0.4 to 0.5 greener than their other colour.
            EXPECT_LE(out.g, std::max(out.r, out.b) + 0.05f) << "no green fringe";
        }
    }
}

}  // namespace
}  // namespace eng::render
