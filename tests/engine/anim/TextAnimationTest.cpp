#include <gtest/gtest.h>

#include "engine/anim/RegisterTypes.h"
#include "engine/anim/TextAnimation.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestScene.h"

namespace eng {
namespace {

// Bright pixels in a band of the frame: how much of the white text shows there.
int inkIn(const render::Texture& frame, int x0, int x1, int y0, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ink += frame.getPixel(x, y).r > 0.5f ? 1 : 0;
        }
    }
    return ink;
}

struct TextScene {
    TextScene() {
        ui::Text& label = object.addComponent<ui::Text>();
        label.text = "WWWWWWWW";
        label.fontSize = 60.0f;
        label.color = Color::white();
        text = &label;
    }
    ui::testing::UiTestScene ui;
    Object& object = ui.place("Line", 0, 100, 720, 120);
    ui::Text* text = nullptr;
};

// Characters appear left to right; the text is shaped once however many frames it animates.
TEST(TextAnimation, CharactersAppearInTurnWithoutShapingAgain) {
    TextScene s;
    auto plain = s.ui.render();
    const int fullLeft = inkIn(*plain, 0, 180, 100, 220);
    const int fullRight = inkIn(*plain, 180, 720, 100, 220);
    ASSERT_GT(fullLeft, 100);
    ASSERT_GT(fullRight, 100);

    TextAnimation& appear = s.object.addComponent<TextAnimation>();
    appear.effect = TextAnimation::Effect::Fade;
    appear.duration = 0.2f;
    appear.stagger = 0.2f;
    appear.Restart();
    EXPECT_EQ(inkIn(*s.ui.render(), 0, 720, 100, 220), 0) << "nothing shows at the start";
    const int layouts = s.text->layout().layoutCount();

    for (int i = 0; i < 12; ++i) {  // 0.4 s: the first characters are in, the last ones are not
        s.ui.frame();
        s.ui.render();
    }
    auto middle = s.ui.render();
    EXPECT_GT(inkIn(*middle, 0, 180, 100, 220), fullLeft / 2);
    EXPECT_EQ(inkIn(*middle, 360, 720, 100, 220), 0);
    EXPECT_TRUE(appear.isPlaying());

    for (int i = 0; i < 60; ++i) {  // past 7 * 0.2 + 0.2 s
        s.ui.frame();
    }
    EXPECT_FALSE(appear.isPlaying());
    auto done = s.ui.render();
    EXPECT_EQ(inkIn(*done, 0, 180, 100, 220), fullLeft);
    EXPECT_EQ(inkIn(*done, 180, 720, 100, 220), fullRight);
    EXPECT_EQ(s.text->layout().layoutCount(), layouts);
}

// A window finds out what changed with a pass that draws nothing (no Cairo context): that pass
// takes a text coming in character by character, and its signature moves with the characters
// and stands still once they are all in.
TEST(TextAnimation, AComparisonPassSeesTheCharactersComeIn) {
    TextScene s;
    TextAnimation& appear = s.object.addComponent<TextAnimation>();
    appear.effect = TextAnimation::Effect::ScaleIn;
    appear.duration = 0.2f;
    appear.stagger = 0.1f;
    appear.Restart();
    auto signature = [&s] { return render::Renderer::signature(*s.ui.canvasObject, Affine2D{}); };
    std::uint64_t last = signature();
    for (int i = 0; i < 6; ++i) {
        s.ui.frame();
        const std::uint64_t now = signature();
        EXPECT_NE(now, last) << "frame " << i << " of the entrance";
        last = now;
    }
    for (int i = 0; i < 60; ++i) {
        s.ui.frame();
    }
    ASSERT_FALSE(appear.isPlaying());
    last = signature();
    s.ui.frame();
    EXPECT_EQ(signature(), last) << "nothing moves once every character is in";
}

TEST(TextAnimation, StopShowsEverythingAndRestartHidesItAgain) {
    TextScene s;
    TextAnimation& appear = s.object.addComponent<TextAnimation>();
    appear.effect = TextAnimation::Effect::SlideUp;
    EXPECT_TRUE(appear.isPlaying()) << "plays when enabled";
    appear.Stop();
    EXPECT_GT(inkIn(*s.ui.render(), 0, 720, 100, 220), 200);
    appear.Restart();
    EXPECT_EQ(inkIn(*s.ui.render(), 0, 720, 100, 220), 0);
}

TEST(TextAnimation, EffectsShapeEachCharactersLook) {
    struct Case {
        TextAnimation::Effect effect;
        float elapsed;  // game seconds since Restart (frames of 1/30 s)
        int index;
        float alpha, scale, offsetY;
    };
    // duration 0.3, stagger 0.1: character 1 starts at 0.1 s.
    const Case cases[] = {
        {TextAnimation::Effect::Typewriter, 0.0f, 1, 0.0f, 1.0f, 0.0f},
        {TextAnimation::Effect::Typewriter, 0.1f, 1, 1.0f, 1.0f, 0.0f},
        {TextAnimation::Effect::Fade, 0.1f, 1, 0.0f, 1.0f, 0.0f},
        {TextAnimation::Effect::Fade, 0.4f, 1, 1.0f, 1.0f, 0.0f},
        {TextAnimation::Effect::ScaleIn, 0.4f, 1, 1.0f, 1.0f, 0.0f},
        {TextAnimation::Effect::ScaleIn, 0.1f, 1, 0.0f, 0.0f, 0.0f},
        {TextAnimation::Effect::SlideUp, 0.1f, 1, 0.0f, 1.0f, -24.0f},
        {TextAnimation::Effect::SlideUp, 0.4f, 1, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        TextScene s;
        TextAnimation& appear = s.object.addComponent<TextAnimation>();
        appear.effect = c.effect;
        appear.duration = 0.3f;
        appear.stagger = 0.1f;
        appear.Restart();
        for (int i = 0; i < static_cast<int>(c.elapsed * 30.0f + 0.5f); ++i) {
            s.ui.frame();
        }
        const render::CharacterLook look = appear.look(c.index, 8);
        EXPECT_NEAR(look.alpha, c.alpha, 1e-3f);
        EXPECT_NEAR(look.scale, c.scale, 1e-3f);
        EXPECT_NEAR(look.offset.y, c.offsetY, 1e-3f);
    }
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// A window draws only frames in which something changed: each frame of an entrance is one of
// those, though the text itself stays the same; once every character is in, nothing changes.
TEST(TextAnimation, EachFrameOfAnEntranceAsksForADrawAndTheEndDoesNot) {
    TextScene s;
    TextAnimation& appear = s.object.addComponent<TextAnimation>();
    appear.duration = 0.1f;
    appear.stagger = 0.0f;
    appear.Restart();
    for (int i = 0; i < 2; ++i) {
        RenderInvalidation::clear();
        s.ui.frame();
        EXPECT_TRUE(RenderInvalidation::isRaised()) << "frame " << i;
    }
    for (int i = 0; i < 10; ++i) {
        s.ui.frame();
    }
    ASSERT_FALSE(appear.isPlaying());
    RenderInvalidation::clear();
    s.ui.frame();
    EXPECT_FALSE(RenderInvalidation::isRaised());
}

}  // namespace
}  // namespace eng
