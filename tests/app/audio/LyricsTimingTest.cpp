// The lyrics player of a theme placed in the real editor: line durations and playback speeds
// from the file's end times, groups and entrance triggers taken in turn, restarts, an inactive
// player, and the file's formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/audio/LyricalSync.h"
#include "app/editor/FetchServerData.h"
#include "engine/anim/Animator.h"
#include "engine/anim/TextAnimation.h"
#include "engine/ui/Text.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {

class LyricsTiming : public EditorTest {
  protected:
    LyricalSync& player() { return *theme()->getComponent<LyricalSync>(); }
    std::string group(int g) {
        return theme()
            ->find("Lyrics/Line" + std::to_string(g))
            ->getComponent<eng::ui::Text>()
            ->text;
    }
    std::string entrance() { return player().anim->GetCurrentAnimatorStateInfo(0).name; }
};

TEST_F(LyricsTiming, EndTimesGiveEachLineItsDurationAndTheAnimationItsSpeed) {
    ASSERT_TRUE(openWith({}, 20.0, {{"zero", 4.0}, {"one", "6.5"}, {"two", 9.0}}));
    struct Expect {
        double at;
        std::string text;
        float duration;
        float speed;
    };
    ASSERT_EQ(player().totalTheme, 3);
    const std::vector<Expect> expected = {
        {1.0, "zero", 4.0f, 0.25f}, {5.0, "one", 2.5f, 0.4f}, {7.5, "two", 2.5f, 0.4f}};
    double now = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(player().lyricals[i].lyrical, expected[i].text);
        EXPECT_NEAR(player().lyricals[i].lyricalTime, expected[i].duration, 1e-5f);
        seconds(expected[i].at - now);
        now = expected[i].at;
        EXPECT_NEAR(player().anim->speed, expected[i].speed, 1e-5f);
        EXPECT_EQ(group(static_cast<int>(i)), expected[i].text);
    }
    seconds(5.0);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(group(2), "two") << "the last line stays after the routine ends";
}

TEST_F(LyricsTiming, ThreeEntranceAnimationsTakeTurnsOverFiveLines) {
    ASSERT_TRUE(
        openWith({}, 20.0, {{"l0", 1.0}, {"l1", 2.0}, {"l2", 3.0}, {"l3", 4.0}, {"l4", 5.0}}));
    EXPECT_EQ(player().TotalLyricAnim, 3);
    EXPECT_EQ(player().animationClips,
              (std::vector<std::string>{"Lyric0", "Lyric1", "Lyric2", "FinalOut"}));
    const std::vector<int> groups = {0, 1, 2, 0, 1};
    for (int line = 0; line < 5; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        if (line > 0) {
            seconds(1.0);
        }
        driver().frames(2);
        const int g = groups[static_cast<std::size_t>(line)];
        EXPECT_EQ(group(g), "l" + std::to_string(line));
        EXPECT_EQ(entrance(), "Lyric" + std::to_string(g));
    }
}

TEST_F(LyricsTiming, WithoutEntranceAnimationsEveryLineUsesTheFirstGroupAndClip) {
    ThemeRecipe recipe;
    recipe.entranceClips = {"Intro"};
    recipe.textGroups = 2;
    ASSERT_TRUE(openWith(recipe, 20.0, {{"l0", 1.0}, {"l1", 2.0}, {"l2", 3.0}}));
    EXPECT_EQ(player().TotalLyricAnim, 0);
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        if (line > 0) {
            seconds(1.0);
        }
        driver().frames(2);
        EXPECT_EQ(group(0), "l" + std::to_string(line));
        EXPECT_EQ(group(1), "(Line1)");
        EXPECT_EQ(entrance(), "Intro");
        EXPECT_EQ(player().textCounter, 0);
    }
}

TEST_F(LyricsTiming, RestartingDuringTheFourthLineStartsAgainAtTheFirstLineAndGroup) {
    ASSERT_TRUE(
        openWith({}, 20.0, {{"l0", 1.0}, {"l1", 2.0}, {"l2", 3.0}, {"l3", 4.0}, {"l4", 5.0}}));
    seconds(3.5);
    ASSERT_EQ(group(0), "l3");
    ASSERT_EQ(player().textCounter, 0);
    ASSERT_EQ(entrance(), "Lyric0");
    controller().playMusicPlayer();
    driver().frames(2);
    EXPECT_EQ(group(0), "l0");
    EXPECT_EQ(entrance(), "Lyric0");
    seconds(1.0);
    EXPECT_EQ(group(1), "l1") << "the next line goes to the next group again";
}

TEST_F(LyricsTiming, StoppingSwitchesToFinalOutAndHaltsTheLines) {
    ASSERT_TRUE(openWith({}, 20.0, {{"l0", 1.0}, {"l1", 2.0}}));
    controller().stopAllVideoActivity();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(entrance(), "FinalOut");
    EXPECT_FALSE(player().anim->enabled());
    EXPECT_EQ(player().textCounter, 0);
    seconds(1.5);
    EXPECT_EQ(group(1), "(Line1)") << "no line follows once stopped";
}

TEST_F(LyricsTiming, LettersAppearAgainWithEveryLineAndStopWithTheLyrics) {
    ThemeRecipe recipe;
    recipe.entranceClips = {"Lyric0"};
    recipe.textGroups = 1;
    recipe.letterAnimation = true;
    ASSERT_TRUE(openWith(recipe, 20.0, {{"a long first line", 2.0}, {"a long second line", 4.0}}));
    auto& letters = *theme()->find("Lyrics/Line0")->getComponent<eng::TextAnimation>();
    EXPECT_TRUE(letters.isPlaying());
    seconds(1.9);
    EXPECT_FALSE(letters.isPlaying()) << "every letter of the first line has appeared";
    seconds(0.2);
    EXPECT_TRUE(letters.isPlaying()) << "the second line appears letter by letter";
    EXPECT_EQ(group(0), "a long second line");
    controller().stopAllVideoActivity();
    EXPECT_FALSE(letters.isPlaying());
}

TEST_F(LyricsTiming, AnInactivePlayerStartsNothing) {
    ASSERT_TRUE(openWith({}, 20.0, {{"l0", 1.0}, {"l1", 2.0}}));
    controller().stopAllVideoActivity();
    theme()->setActive(false);
    player().playLyrics();
    EXPECT_FALSE(player().isPlaying());
    theme()->setActive(true);
    driver().frames(2);
    EXPECT_FALSE(player().isPlaying());
}

TEST_F(LyricsTiming, AFileWithoutLinesPlaysNothingAndReportsSuccess) {
    writeTemplate("t", toneWav(5.0), R"({"other": 1})");
    writeTheme("t_theme", {});
    ASSERT_TRUE(open("t", "t_theme"));
    EXPECT_TRUE(controller().isDone1);
    EXPECT_TRUE(controller()._lyrics);
    EXPECT_EQ(player().totalTheme, 0);
    driver().frames(2);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(group(0), "(Line0)");
}

}  // namespace
}  // namespace zorvik::testing
