// Starting and stopping the editor's preview in the real main scene: every start plays song,
// lyrics and theme animation from the beginning, the transition player is touched only when a
// transition is chosen, and the song watcher reacts once per stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/audio/DefaultAudio.h"
#include "app/audio/LyricalSync.h"
#include "app/editor/FetchServerData.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {

// Each helper looks its object up again on every call and dereferences it without a check, so the
// scene must be loaded and the names must exist. A failed lookup would crash instead of failing an
// expectation.
class PreviewPlayback : public EditorTest {
  protected:
    std::string lineShown() {
        return theme()->find("Lyrics/Line0")->getComponent<eng::ui::Text>()->text;
    }
    float themeTime() {
        return controller().videoAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    }
    DefaultAudio& watcher() {
        return *driver().scene().root().findDeep("DefaultAudio")->getComponent<DefaultAudio>();
    }
};

TEST_F(PreviewPlayback, PlayingTwiceRestartsEverythingFromTheBeginningBothTimes) {
    ThemeRecipe recipe;
    recipe.entranceClips = {"Lyric0"};
    recipe.textGroups = 1;
    ASSERT_TRUE(openWith(recipe, 20.0, {{"first", 2.0}, {"second", 4.0}, {"third", 6.0}}));
    // The second press starts from whatever state the first restart left behind, so a reset that
    // works only once is caught as well.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press + 1));
        // The number beside each line is when it ends, so "first" shows until 2 s and "second"
        // from 2 s to 4 s. Three seconds after a start therefore falls on "second".
        seconds(3.0);
        ASSERT_EQ(lineShown(), "second");
        // Both asserts are preconditions: if the lyrics and the theme had not moved on, the checks
        // after the press would pass without any restart.
        ASSERT_GT(themeTime(), 0.05f);
        controller().playMusicPlayer();
        // One frame carries the restart through to the text and the animator. That frame also
        // plays a little, so the limits below are small numbers and not zero.
        driver().frame();
        EXPECT_EQ(lineShown(), "first");
        EXPECT_LT(themeTime(), 0.01f);
        EXPECT_TRUE(controller().video_audioSource->isPlaying());
        EXPECT_LT(controller().video_audioSource->time(), 0.1f);
        EXPECT_FALSE(controller().playBtn->activeSelf());
    }
}

TEST_F(PreviewPlayback, StoppingFreezesTheThemeShowsThePlayButtonAndTellsTheListeners) {
    ASSERT_TRUE(openWith({}, 20.0, {{"first", 2.0}}));
    std::vector<bool> heard;
    const auto token =
        FetchServerData::SongPaused.subscribe([&](bool paused) { heard.push_back(paused); });
    seconds(1.0);
    controller().stopAllVideoActivity();
    // Read straight after the stop, before another frame runs. The exact comparison below holds
    // only if the theme does not advance at all during the next second.
    const float frozen = themeTime();
    seconds(1.0);
    EXPECT_TRUE(controller().playBtn->activeSelf());
    EXPECT_FALSE(controller().video_audioSource->isPlaying());
    EXPECT_FALSE(controller().videoAnimator->enabled());
    EXPECT_EQ(themeTime(), frozen);
    ASSERT_FALSE(heard.empty());
    // Only the first notice after the stop and the last one after the start are pinned down, so
    // further notices in between do not fail the test.
    EXPECT_TRUE(heard.front());
    heard.clear();
    controller().playMusicPlayer();
    ASSERT_FALSE(heard.empty());
    EXPECT_FALSE(heard.back());
    FetchServerData::SongPaused.unsubscribe(token);
}

TEST_F(PreviewPlayback, WithNoTransitionChosenTheTransitionPlayerIsLeftAlone) {
    ASSERT_TRUE(openWith({}, 20.0, {{"first", 2.0}}));
    eng::Animation& transitions = *controller().mainAnimator;
    auto slide =
        eng::AnimationClip::fromText(R"({"name": "Slide", "length": 3})", "slide.anim.json");
    transitions.clips.push_back(slide);
    transitions.AddClip(slide);
    // Switched off by hand, so that if it is found enabled later, playMusicPlayer must have done
    // it. The clip is already added at this point, which leaves the chosen name as the only
    // difference between the two starts.
    transitions.setEnabled(false);
    controller().currentTransitionName.clear();
    controller().playMusicPlayer();
    EXPECT_FALSE(transitions.enabled());
    EXPECT_FALSE(transitions.isPlaying());

    controller().currentTransitionName = "Slide";
    controller().playMusicPlayer();
    EXPECT_TRUE(transitions.enabled());
    EXPECT_TRUE(transitions.IsPlaying("Slide"));
}

TEST_F(PreviewPlayback, TheSongWatcherReactsOnceBeforeTheSongStartsAndOncePerStop) {
    // The watcher is read before openWith, so the fixture must already have loaded the main scene.
    EXPECT_TRUE(watcher().isPaused) << "nothing plays yet: the watcher has reacted once";
    ASSERT_TRUE(openWith({}, 20.0, {{"first", 2.0}}));
    driver().frame();
    EXPECT_FALSE(watcher().isPaused) << "the preview start sets it waiting again";

    // Each "paused" notice, and whether the preview had been stopped (its play control shown)
    // when it came: the watcher gives its own notice first, then stops the preview, whose stop
    // gives the second.
    std::vector<bool> stoppedAtNotice;
    const auto token = FetchServerData::SongPaused.subscribe([&](bool paused) {
        if (paused) {
            stoppedAtNotice.push_back(controller().playBtn->activeSelf());
        }
    });
    // The source is stopped directly and not through stopAllVideoActivity, so the play control can
    // appear only if the watcher notices the silence itself.
    controller().video_audioSource->Stop();  // as the song's end does
    seconds(1.0);
    EXPECT_TRUE(watcher().isPaused);
    EXPECT_TRUE(controller().playBtn->activeSelf()) << "the watcher stopped the preview";
    EXPECT_EQ(stoppedAtNotice, (std::vector<bool>{false, true}));
    // The song stays stopped for this second; a watcher that reacted on every silent frame would
    // keep adding entries.
    seconds(1.0);
    EXPECT_EQ(stoppedAtNotice.size(), 2u) << "one reaction per stop";
    FetchServerData::SongPaused.unsubscribe(token);
}

TEST_F(PreviewPlayback, AReplacementSongLoadsByItsFullPathAndAFailedOneKeepsTheSongPlaying) {
    ASSERT_TRUE(openWith({}, 20.0, {{"first", 2.0}}));
    const auto playingSong = controller().videoAudioClip;
    // No file of this name was written, so the load must fail. The routine is started under a name
    // because the wait below asks for it by that name.
    controller().startRoutine("GetNewAudioClip",
                              controller().GetNewAudioClip(templateFolder("t") + "missing.wav"));
    ASSERT_TRUE(runUntil([this] { return !controller().isRoutineRunning("GetNewAudioClip"); }));
    EXPECT_EQ(controller().videoAudioClip, playingSong);
    EXPECT_TRUE(playing()) << "a failed replacement leaves the template open";

    // The new song lasts 7 s, so the length checked at the end shows that this very file was
    // decoded, beyond the clip merely being a different one.
    writeFile(templateFolder("t") + "other.wav", toneWav(7.0));
    controller().startRoutine("GetNewAudioClip",
                              controller().GetNewAudioClip(templateFolder("t") + "other.wav"));
    ASSERT_TRUE(runUntil([this] { return !controller().isRoutineRunning("GetNewAudioClip"); }));
    ASSERT_NE(controller().videoAudioClip, playingSong);
    EXPECT_NEAR(controller().videoAudioClip->length(), 7.0f, 0.01f);
}

}  // namespace
}  // namespace zorvik::testing
