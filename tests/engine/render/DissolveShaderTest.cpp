/*
 * Runs the dissolve shader over flat grey textures and sorts the resulting pixels into removed,
 * glowing and unchanged, so the removed share can be compared with the cutoff. The helper builds a
 * fresh material for each call and works on the caller's texture in place, so a texture must be
 * refilled before it is used again. The last test looks at the noise itself, whose even spread
 * lets a cutoff stand for a share of the picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/DissolveShader.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace {

using eng::Color;
using eng::render::DissolveShader;
using eng::render::Material;
using eng::render::Texture;

constexpr int kSide = 256;

// The three need not add up to the picture: a faintly tinted pixel between glow and grey fits none
// of them.
struct Counts {
    int gone = 0;
    int glowing = 0;  // much redder than the grey picture
    int intact = 0;   // the picture's own grey
};

Counts dissolve(float cutoff, Texture& pixels, Color tint = Color::white()) {
    Material material{std::string(DissolveShader::kName)};
    material.setFloat("_Cutoff", cutoff);
    material.setColor("_Tint", tint);
    // Pure red on a grey with equal channels, so glow shows as r rising above g.
    material.setColor("_Boarder", Color(1, 0, 0, 1));
    eng::render::ShaderInput input{pixels, nullptr, material, 1.0f};
    material.shader()->process(input);
    Counts counts;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const Color c = pixels.getPixel(x, y);
            // Alpha is tested first, so a removed pixel counts as gone whatever colour it still
            // carries.
            if (c.a == 0.0f) {
                ++counts.gone;
            } else if (c.r > c.g + 0.2f) {
                ++counts.glowing;
            } else if (std::abs(c.r - 0.5f) < 0.01f && std::abs(c.g - 0.5f) < 0.01f) {
                ++counts.intact;
            }
        }
    }
    return counts;
}

TEST(DissolveShader, TheCutoffRemovesItsShareOfThePictureBehindAGlowingEdge) {
    struct Case {
        float cutoff;
        double goneShare;
        bool edge;
        bool intactLeft;  // the picture reaches beyond the edge band
    };
    for (const Case c :
         {Case{0.0f, 0.0, false, true}, Case{0.25f, 0.25, true, true}, Case{0.5f, 0.5, true, true},
          Case{0.95f, 0.95, true, false}, Case{1.0f, 1.0, false, false}}) {
        SCOPED_TRACE(c.cutoff);
        Texture pixels(kSide, kSide);
        pixels.fill(Color(0.5f, 0.5f, 0.5f, 1.0f));
        const Counts counts = dissolve(c.cutoff, pixels);
        const double total = kSide * kSide;
        // The tolerance of 0.01 allows about 655 of the 65536 pixels either way.
        EXPECT_NEAR(counts.gone / total, c.goneShare, 0.01);
        if (c.edge) {
            EXPECT_GT(counts.glowing, 0) << "a band above the cutoff glows";
        } else {
            EXPECT_EQ(counts.glowing, 0);
        }
        // A false intactLeft makes no claim; it does not demand that the count be zero.
        if (c.intactLeft) {
            EXPECT_GT(counts.intact, 0) << "far above the cutoff the picture is untouched";
        }
    }
}

TEST(DissolveShader, AtCutoffZeroWithAWhiteTintNothingChangesAndTheTintMultiplies) {
    Material material{std::string(DissolveShader::kName)};
    EXPECT_TRUE(material.shader()->isPassThrough(material));
    material.setFloat("_Cutoff", 0.1f);
    EXPECT_FALSE(material.shader()->isPassThrough(material));

    Texture pixels(16, 16);
    pixels.fill(Color(0.5f, 0.5f, 0.5f, 1.0f));
    // Only the tint's alpha differs from white, so alpha halves to 0.5 while red keeps its 0.5.
    const Counts counts = dissolve(0.0f, pixels, Color(1.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_EQ(counts.gone, 0);
    EXPECT_NEAR(pixels.getPixel(3, 3).a, 0.5f, 0.01f);
    EXPECT_NEAR(pixels.getPixel(3, 3).r, 0.5f, 0.02f);
}

TEST(DissolveShader, TheNoiseIsMadeOnceAndSpreadEvenly) {
    const auto first = DissolveShader::noise();
    EXPECT_EQ(first.data(), DissolveShader::noise().data());
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kSide * kSide));
    int below = 0;
    for (const float n : first) {
        ASSERT_GE(n, 0.0f);
        // With 1 itself excluded, a cutoff of 1 lies above every value.
        ASSERT_LT(n, 1.0f);
        below += n < 0.1f ? 1 : 0;
    }
    EXPECT_NEAR(below / static_cast<double>(first.size()), 0.1, 0.001);
}

}  // namespace
