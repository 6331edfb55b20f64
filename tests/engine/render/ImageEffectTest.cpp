#include <gtest/gtest.h>

#include "engine/render/ImageEffectProcessor.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <cstdlib>

namespace eng::render {
namespace {

std::shared_ptr<Texture> photo() {
    auto t = Texture::create(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            t->setPixel(x, y, {x / 63.0f, 0.2f, y / 63.0f, 1.0f});
        }
    }
    t->apply();
    return t;
}

TEST(ImageEffectTest, ModesChangePixelsAsNamed) {
    auto source = photo();
    const Color original = source->getPixel(40, 20);
    struct Case {
        const char* name;
        ImageEffectSettings settings;
        Color expected;
    };
    ImageEffectSettings gray;
    gray.effectMode = EffectMode::Grayscale;
    const float l = 0.299f * original.r + 0.587f * original.g + 0.114f * original.b;
    ImageEffectSettings negative;
    negative.effectMode = EffectMode::Negative;
    ImageEffectSettings halfGray = gray;
    halfGray.effectFactor = 0.5f;
    ImageEffectSettings fill;
    fill.colorMode = ColorMode::Fill;
    fill.effectColor = {1, 0.5f, 0};
    fill.colorFactor = 1.0f;
    ImageEffectSettings multiply = fill;
    multiply.colorMode = ColorMode::Multiply;
    const Case cases[] = {
        {"grayscale", gray, {l, l, l}},
        {"half grayscale",
         halfGray,
         {(original.r + l) / 2, (original.g + l) / 2, (original.b + l) / 2}},
        {"negative", negative, {1 - original.r, 1 - original.g, 1 - original.b}},
        {"colour fill", fill, {1, 0.5f, 0}},
        {"colour multiply", multiply, {original.r, original.g * 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageEffectProcessor processor;
        const Color got = processor.process(source, c.settings)->getPixel(40, 20);
        EXPECT_NEAR(got.r, c.expected.r, 0.02);
        EXPECT_NEAR(got.g, c.expected.g, 0.02);
        EXPECT_NEAR(got.b, c.expected.b, 0.02);
    }
}

TEST(ImageEffectTest, AFactorChangeCostsOneBlendNotAFilterPass) {
    auto source = photo();
    ImageEffectProcessor processor;
    ImageEffectSettings s;
    s.effectMode = EffectMode::Sepia;
    s.blurMode = BlurMode::Detailed;
    processor.process(source, s);
    EXPECT_EQ(processor.preparations(), 1);
    EXPECT_EQ(processor.blends(), 1);
    for (float f : {0.0f, 0.3f, 0.6f, 1.0f}) {
        s.effectFactor = f;
        processor.process(source, s);
        processor.process(source, s);  // unchanged: nothing to do
    }
    EXPECT_EQ(processor.preparations(), 1);
    EXPECT_EQ(processor.blends(), 5);  // one per change of factor, none for repeats

    s.effectMode = EffectMode::Grayscale;  // a new mode is prepared once more
    processor.process(source, s);
    source->setPixel(0, 0, Color::black());
    source->apply();  // so are new pixels
    processor.process(source, s);
    EXPECT_EQ(processor.preparations(), 3);
}

TEST(ImageEffectTest, NothingToDoReturnsTheSourceItself) {
    auto source = photo();
    ImageEffectProcessor processor;
    ImageEffectSettings s;
    s.effectMode = EffectMode::Grayscale;
    s.effectFactor = 0.0f;
    EXPECT_EQ(processor.process(source, s), source);
    EXPECT_EQ(processor.preparations(), 0);
}

TEST(ImageEffectTest, TransparentPixelsStayTransparent) {
    auto source = Texture::create(4, 4);  // all clear
    ImageEffectProcessor processor;
    ImageEffectSettings s;
    s.colorMode = ColorMode::Add;
    s.effectColor = Color::white();
    s.colorFactor = 1.0f;
    s.effectMode = EffectMode::Negative;
    EXPECT_EQ(processor.process(source, s)->getPixel(1, 1).a, 0.0f);
}

}  // namespace
}  // namespace eng::render

namespace eng::render {
namespace {

struct Rgb {
    int r, g, b;
};

// A 2 x 2 picture of one opaque colour.
std::shared_ptr<Texture> solid(Rgb c) {
    auto t = Texture::create(2, 2);
    t->fill(Color::fromBytes(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                             static_cast<std::uint8_t>(c.b)));
    t->apply();
    return t;
}

::testing::AssertionResult bytesNear(const Texture& t, int x, int y, Rgb want, int tolerance = 1) {
    const Color c = t.getPixel(x, y);
    const Rgb got{static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)),
                  static_cast<int>(std::lround(c.b * 255))};
    if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
        std::abs(got.b - want.b) > tolerance) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
               << "), expected (" << want.r << ", " << want.g << ", " << want.b << ")";
    }
    return ::testing::AssertionSuccess();
}

ImageEffectSettings tone(EffectMode mode, float factor) {
    ImageEffectSettings s;
    s.effectMode = mode;
    s.effectFactor = factor;
    return s;
}

ImageEffectSettings colour(ColorMode mode, Color c, float factor) {
    ImageEffectSettings s;
    s.colorMode = mode;
    s.effectColor = c;
    s.colorFactor = factor;
    return s;
}

// Every tone and colour mode on the pixel (200, 100, 50), at full and half strength. Grayscale is
// the Rec. 601 luma 0.299 R + 0.587 G + 0.114 B; sepia the usual matrix (R' = .393 R + .769 G +
// .189 B, G' = .349 R + .686 G + .168 B, B' = .272 R + .534 G + .131 B); negative 255 - v;
// multiply v * c; fill c; add v + c and subtract v - c, clipped to 0..255; a factor f mixes
// original + (effect - original) * f.
TEST(ImageEffectModesTest, EveryModeGivesItsDefinitionAtEachFactor) {
    const Color c{0.2f, 0.4f, 0.6f};
    struct Case {
        const char* name;
        ImageEffectSettings settings;
        Rgb expected;
    };
    const Case cases[] = {
        {"grayscale", tone(EffectMode::Grayscale, 1), {124, 124, 124}},
        {"grayscale half", tone(EffectMode::Grayscale, 0.5f), {162, 112, 87}},
        {"sepia", tone(EffectMode::Sepia, 1), {165, 147, 114}},
        {"sepia half", tone(EffectMode::Sepia, 0.5f), {182, 123, 82}},
        {"negative", tone(EffectMode::Negative, 1), {55, 155, 205}},
        {"negative half", tone(EffectMode::Negative, 0.5f), {128, 128, 128}},
        {"tone at factor 0 is the original", tone(EffectMode::Sepia, 0), {200, 100, 50}},
        {"multiply", colour(ColorMode::Multiply, {0.5f, 1, 0.2f}, 1), {100, 100, 10}},
        {"fill", colour(ColorMode::Fill, c, 1), {51, 102, 153}},
        {"fill half", colour(ColorMode::Fill, c, 0.5f), {126, 101, 102}},
        {"add", colour(ColorMode::Add, c, 1), {251, 202, 203}},
        {"add clips at white", colour(ColorMode::Add, {0.5f, 0.5f, 0.5f}, 1), {255, 228, 178}},
        {"subtract clips at black", colour(ColorMode::Subtract, c, 1), {149, 0, 0}},
        {"subtract half", colour(ColorMode::Subtract, c, 0.5f), {175, 49, 0}},
        {"colour at factor 0 is the original", colour(ColorMode::Fill, c, 0), {200, 100, 50}},
    };
    const auto source = solid({200, 100, 50});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ImageEffectProcessor processor;
        const auto out = processor.process(source, k.settings);
        EXPECT_TRUE(bytesNear(*out, 1, 1, k.expected));
    }
}

TEST(ImageEffectModesTest, PixelateFillsEachBlockWithItsAverage) {
    // 4 x 4: blocks of 2 x 2 (the smallest block) each get the mean of their four pixels.
    auto source = Texture::create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const auto v = static_cast<std::uint8_t>(40 * x + 10 * y);
            source->setPixel(x, y, Color::fromBytes(v, 0, 0));
        }
    }
    source->apply();
    ImageEffectProcessor full;
    const auto out = full.process(source, tone(EffectMode::Pixelate, 1));
    // Block (0,0): 0, 40, 10, 50 -> 25; block (2,0): 80, 120, 90, 130 -> 105;
    // block (0,2): 20, 60, 30, 70 -> 45; block (2,2): 100, 140, 110, 150 -> 125.
    const struct {
        int x, y, r;
    } expected[] = {{0, 0, 25}, {1, 1, 25}, {3, 0, 105}, {0, 3, 45}, {2, 2, 125}, {3, 3, 125}};
    for (const auto& e : expected) {
        EXPECT_TRUE(bytesNear(*out, e.x, e.y, {e.r, 0, 0}));
    }
    ImageEffectProcessor half;
    // Half way between pixel (3, 3) = 150 and its block's 125.
    EXPECT_TRUE(
        bytesNear(*half.process(source, tone(EffectMode::Pixelate, 0.5f)), 3, 3, {138, 0, 0}));
}

TEST(ImageEffectModesTest, BlurModesSpreadAnEdgeOneTwoAndThreeBoxPasses) {
    // Black left half, white right half of a 16 x 16 picture: the smallest box (3 pixels wide)
    // once (fast), twice (medium) or three times (detailed). Pixel 7 is the last black one.
    auto source = Texture::create(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            source->setPixel(x, y, x < 8 ? Color::black() : Color::white());
        }
    }
    source->apply();
    struct Case {
        BlurMode mode;
        int at6, at7;
    };
    // One pass: 7 -> (0 + 0 + 255) / 3 = 85, 6 stays 0. Two: 6 -> (0 + 0 + 85) / 3 = 28, 7 ->
    // (0 + 85 + 170) / 3 = 85. Three: 6 -> (0 + 28 + 85) / 3 = 38, 7 -> (28 + 85 + 170) / 3 = 94.
    const Case cases[] = {
        {BlurMode::Fast, 0, 85}, {BlurMode::Medium, 28, 85}, {BlurMode::Detailed, 38, 94}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ImageEffectSettings s;
        s.blurMode = c.mode;
        ImageEffectProcessor processor;
        const auto out = processor.process(source, s);
        EXPECT_TRUE(bytesNear(*out, 6, 8, {c.at6, c.at6, c.at6}));
        EXPECT_TRUE(bytesNear(*out, 7, 8, {c.at7, c.at7, c.at7}));
        EXPECT_TRUE(bytesNear(*out, 0, 8, {0, 0, 0}));
        EXPECT_TRUE(bytesNear(*out, 15, 8, {255, 255, 255}));
    }
}

TEST(ImageEffectCacheTest, PreparationsAreKeptPerTextureAndMode) {
    auto a = solid({200, 100, 50});
    auto b = solid({10, 20, 30});
    ImageEffectProcessor processor;
    ImageEffectSettings gray = tone(EffectMode::Grayscale, 1);
    ImageEffectSettings sepia = tone(EffectMode::Sepia, 1);
    // An image that shows two photos in turn, and a preview that switches between two modes.
    for (int round = 0; round < 5; ++round) {
        EXPECT_TRUE(bytesNear(*processor.process(a, gray), 0, 0, {124, 124, 124}));
        EXPECT_TRUE(bytesNear(*processor.process(b, gray), 0, 0, {18, 18, 18}));
        EXPECT_TRUE(bytesNear(*processor.process(a, sepia), 0, 0, {165, 147, 114}));
    }
    EXPECT_EQ(processor.preparations(), 3);
    EXPECT_EQ(processor.keptPreparations(), 3);

    // Beat after beat the factor changes: one blend each, never a filter pass.
    for (float f : {0.0f, 1.0f, 0.0f, 1.0f, 0.4f}) {
        gray.effectFactor = f;
        processor.process(b, gray);
    }
    EXPECT_EQ(processor.preparations(), 3);

    // A photo deleted (no one holds it any more) frees its preparations at the next call.
    a.reset();
    processor.process(b, gray);
    EXPECT_EQ(processor.keptPreparations(), 1);
    // A destroyed texture likewise.
    b->destroy();
    auto c = solid({1, 2, 3});
    processor.process(c, gray);
    EXPECT_EQ(processor.keptPreparations(), 1);
    EXPECT_EQ(processor.preparations(), 4);
}

}  // namespace
}  // namespace eng::render
