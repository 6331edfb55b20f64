#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/render/TextureDrawCache.h"

namespace eng::render {
namespace {

// A big still picture's screen-sized copy is made over several frames, a band of rows each; the
// whole copy must come out seamless: every row painted, and the vertical gradient of the source
// kept in order across the bands' edges.
TEST(TextureDrawCacheTest, BigCopiesAreMadeInBandsWithoutSeams) {
    const int size = 2400;
    auto source = Texture::create(size, size);
    for (int y = 0; y < size; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(size - 1);
        const std::uint32_t pixel = Texture::packPremultiplied({v, 0.2f, 1.0f - v, 1.0f});
        for (std::uint32_t& p : source->row(y)) {
            p = pixel;
        }
    }
    source->apply();
    TextureDrawCache cache;
    const Rect all{{0, 0}, {1, 1}};
    int calls = 0;
    const Texture* copy = nullptr;
    while (copy == nullptr && calls < 100) {
        copy = cache.scaled(*source, all, 720, 720);
        ++calls;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(calls, 7) << "settles over six frames, then takes more than one frame to make";
    float previous = -1.0f;
    for (int y = 0; y < copy->height(); ++y) {
        const Color c = copy->getPixel(360, y);
        ASSERT_NEAR(c.a, 1.0f, 0.01f) << "row " << y << " was never painted";
        ASSERT_GE(c.r, previous - 0.01f) << "row " << y;
        previous = c.r;
    }
    EXPECT_NEAR(copy->getPixel(360, 0).r, 0.0f, 0.02f);
    EXPECT_NEAR(copy->getPixel(360, 719).r, 1.0f, 0.02f);
    EXPECT_EQ(cache.scaled(*source, all, 720, 720), copy) << "kept while the picture stays";
}

}  // namespace
}  // namespace eng::render
