// A template's theme bundle placed in the editor's preview of the real main scene: the theme
// animation stretched to the song, the overlay's colours and its enable rule, a theme without a
// lyrics player, lyrics that cannot be read, and the release of photo groups while recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/audio/AudioSyncColor.h"
#include "app/audio/LyricalSync.h"
#include "app/catalogue/ThemeBundleData.h"
#include "app/editor/FetchServerData.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {

using ThemeBundles = EditorTest;

struct SpeedCase {
    float clipSeconds;
    double songSeconds;
    float speed;
};

TEST_F(ThemeBundles, TheThemeAnimationIsStretchedToLastAsLongAsTheSong) {
    for (const SpeedCase& c : {SpeedCase{30.0f, 20.0, 1.5f}, SpeedCase{20.0f, 20.0, 1.0f},
                               SpeedCase{10.0f, 20.0, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.clipSeconds) + " s clip, " + std::to_string(c.songSeconds) +
                     " s song");
        ThemeRecipe recipe;
        recipe.themeClipLength = c.clipSeconds;
        ASSERT_TRUE(openWith(recipe, c.songSeconds, {{"line", 2.0}}));
        ASSERT_TRUE(controller().videoAnimator);
        EXPECT_EQ(controller().videoAnimator.get(), theme()->getComponent<eng::Animator>());
        EXPECT_EQ(controller().m_ClipName, "Theme");
        EXPECT_NEAR(controller().videoAnimator->speed, c.speed, 1e-4f);
        controller().backBtnClickToEditScreen();
        driver().frames(2);
    }
}

TEST_F(ThemeBundles, TheThemeTakesTheHoldersPlaceAtScaleOne) {
    ASSERT_TRUE(openWith({}, 5.0, {{"line", 2.0}}));
    const eng::Object* placed = theme();
    EXPECT_EQ(placed->parent(), controller().themeBundleParent.get());
    EXPECT_EQ(placed->rectTransform().localScale(), (eng::Vector3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(placed->rectTransform().rect().size(),
              controller().themeBundleParent->rectTransform().rect().size());
}

struct OverlayCase {
    const char* name;
    std::optional<std::vector<std::string>> beatColours;
    bool enabled;
    eng::Color rest;
    std::size_t colourCount;
};

TEST_F(ThemeBundles, TheOverlayTakesTheThemesColoursAndIsOnOnlyWithBeatColours) {
    const eng::Color themeRest{0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x80 / 255.0f};
    for (const OverlayCase& c :
         {OverlayCase{"two beat colours", std::vector<std::string>{"#FF0000", "#00FF00"}, true,
                      themeRest, 2},
          OverlayCase{"no beat colours", std::vector<std::string>{}, false, eng::Color::black(), 0},
          OverlayCase{"two beat colours again", std::vector<std::string>{"#FF0000", "#00FF00"},
                      true, themeRest, 2},
          // The next theme carries no colour set at all: the last one's must not stay on.
          OverlayCase{"no colour set after a coloured theme", std::nullopt, false,
                      eng::Color::black(), 0}}) {
        SCOPED_TRACE(c.name);
        ThemeRecipe recipe;
        recipe.overlayColours = c.beatColours;
        ASSERT_TRUE(openWith(recipe, 5.0, {{"line", 2.0}}));
        const AudioSyncColor& overlay = *controller().overlayBg;
        EXPECT_EQ(overlay.enabled(), c.enabled);
        EXPECT_EQ(overlay.restColor, c.rest);
        EXPECT_EQ(overlay.beatColors.size(), c.colourCount);
        if (!c.enabled) {
            // Nothing of a pulse left over the preview either.
            EXPECT_EQ(overlay.getComponent<eng::ui::Image>()->color.a, 0.0f);
        }
        driver().frames(10);  // beats may colour the overlay before the editor is left
        controller().backBtnClickToEditScreen();
        driver().frames(2);
    }
}

TEST_F(ThemeBundles, AThemeWithoutALyricsPlayerStillGetsItsAnimationAndPlays) {
    ThemeRecipe recipe;
    recipe.withLyrics = false;
    writeTemplate("t", toneWav(5.0), "");
    writeTheme("t_theme", recipe);
    ASSERT_TRUE(open("t", "t_theme"));
    EXPECT_FALSE(controller()._lyrics);
    EXPECT_TRUE(controller().videoAnimator);
    EXPECT_EQ(controller().m_ClipName, "Theme");
    EXPECT_TRUE(playing());
}

struct BadLyricsCase {
    const char* name;
    std::string file;  // empty: no lyrics file at all
};

TEST_F(ThemeBundles, LyricsThatCannotBeReadLeaveTheTemplatePlayingWithoutThem) {
    for (const BadLyricsCase& c :
         {BadLyricsCase{"missing", ""}, BadLyricsCase{"not JSON", "{\"_LyricalContent\": ["},
          BadLyricsCase{"time not a number", lyricsFile({{"one", 2.0}, {"two", "three seconds"}})},
          BadLyricsCase{"time with a comma", lyricsFile({{"one", "2,5"}})}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(templateFolder("t"));
        writeTemplate("t", toneWav(5.0), c.file);
        writeTheme("t_theme", {});
        ASSERT_TRUE(open("t", "t_theme"));
        EXPECT_TRUE(playing());
        EXPECT_FALSE(controller().isDone1);
        EXPECT_FALSE(controller()._lyrics) << "the preview plays without lyrics";
        LyricalSync* player = theme()->getComponent<LyricalSync>();
        EXPECT_TRUE(player->lyricals.empty());
        EXPECT_EQ(theme()->find("Lyrics/Line0")->getComponent<eng::ui::Text>()->text, "(Line0)");
        EXPECT_EQ(
            std::count(toasts().begin(), toasts().end(), "This template could not be opened."), 0);
        controller().backBtnClickToEditScreen();
        driver().frames(2);
    }
}

TEST_F(ThemeBundles, PhotoGroupsAreReleasedInOrderOnceEachAndOnlyWhileRecording) {
    ASSERT_TRUE(openWith({}, 5.0, {{"line", 2.0}}));
    ThemeBundleData& data = theme()->addComponent<ThemeBundleData>();
    std::vector<eng::Object*> photos;
    for (const char* name : {"Lyrics/Line0", "Lyrics/Line1", "Lyrics/Line2"}) {
        photos.push_back(theme()->find(name));
    }
    auto& image0 = photos[0]->addComponent<eng::ui::Image>();
    auto& image1 = photos[1]->addComponent<eng::ui::Image>();
    auto& image2 = photos[2]->addComponent<eng::ui::Image>();
    data.selectImgsList = {{{&image0, &image1}}, {{&image2}}};

    data.removeTexture();
    EXPECT_EQ(data.counter, 0) << "not recording";
    driver().frame();
    EXPECT_NE(theme()->find("Lyrics/Line0"), nullptr);

    controller().isStartRecord = true;
    data.removeTexture();
    driver().frame();
    EXPECT_EQ(data.counter, 1);
    EXPECT_FALSE(photos[0]->activeInHierarchy());
    EXPECT_FALSE(photos[1]->activeInHierarchy());
    EXPECT_TRUE(photos[2]->activeInHierarchy());
    data.removeTexture();
    data.removeTexture();
    driver().frame();
    EXPECT_EQ(data.counter, 2) << "a release past the last group does nothing";
    EXPECT_FALSE(photos[2]->activeInHierarchy());
    // A recording that made no video gives every place back, and counts from the start again.
    data.restoreReleased();
    EXPECT_EQ(data.counter, 0);
    for (const eng::Object* photo : photos) {
        EXPECT_TRUE(photo->activeInHierarchy()) << photo->name();
    }
    controller().isStartRecord = false;
}

}  // namespace
}  // namespace zorvik::testing
