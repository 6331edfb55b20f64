// The part of a crop that a photo place shows when it fills its own shape with the crop's middle.
#include "app/editor/CropGuide.h"

#include <gtest/gtest.h>

namespace zorvik {
namespace {

struct Case {
    const char* what;
    float frameAspect;
    float placeAspect;
    eng::Rect shown;  // in the frame's unit square, y up
};

TEST(CropGuide, ShownAreaIsTheMiddleOfTheFrameInThePlacesShape) {
    const Case cases[] = {
        {"a wider place shows a band of the height",
         9.0f / 16.0f,
         9.0f / 8.0f,
         {{0, 0.25f}, {1, 0.75f}}},
        {"a taller place shows a band of the width", 1.0f, 0.5f, {{0.25f, 0}, {0.75f, 1}}},
        {"a place of the frame's shape shows all of it", 0.75f, 0.75f, {{0, 0}, {1, 1}}},
        {"an empty place is taken as the whole frame", 0.75f, 0.0f, {{0, 0}, {1, 1}}},
        {"an empty frame shows all of itself", 0.0f, 2.0f, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const eng::Rect got = CropGuide::shownArea(c.frameAspect, c.placeAspect);
        EXPECT_NEAR(got.min.x, c.shown.min.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.min.y, c.shown.min.y, 1e-5f) << c.what;
        EXPECT_NEAR(got.max.x, c.shown.max.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.max.y, c.shown.max.y, 1e-5f) << c.what;
    }
}

}  // namespace
}  // namespace zorvik
