// The video players of the real main scene against files made by ffmpeg: the created-video
// player (time text, seek slider, end, replay, share, back) and the home screen's template
// preview (loading overlay, control panel fades, end of playback, files that cannot be played).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "app/foundation/Const.h"
#include "app/recording/PlaybackTimeText.h"
#include "app/recording/PreviewVideoPlayer.h"
#include "app/recording/VideoCreation.h"
#include "app/recording/VideoPreviewScreen.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Input.h"
#include "engine/ui/Key.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/app/recording/RecordingSceneFixture.h"
#include "tests/app/recording/TestVideos.h"

namespace {

namespace fs = std::filesystem;
using zorvik::testing::makeTestVideo;
using zorvik::testing::writeBytes;

// Drives the two video players of the scene with short clips and checks what they show and how
// they answer taps, keys and the end of a file. The fixture finds scene objects by path, so these
// strings must match the scene's own spelling. A test makes a clip with madeVideo, opens it
// through playCreated or startPreview, waits with runUntilReal for a state the player reaches in
// its own time, then counts frames of the 1/30 s clock to check timing. The created-video player
// keeps its own isPlay beside the media player's state, and several tests check the two
// separately.
constexpr const char* kPlayer = "/Canvas/createdVideoPreviewScreen/PreviewCretion";
constexpr const char* kPreview = "/Canvas/VideoPreviewScreen";
constexpr const char* kPanel = "/Canvas/VideoPreviewScreen/previewControlScreen";

TEST(PlaybackTimeText, PositionsReadAsMinutesAndSeconds) {
    // Times are rounded to the nearest second, not cut off: 59499 ms stays 0:59 while 59500 ms
    // becomes 1:00. Minutes run on past the hour, so 3600000 ms is 60:00, and a negative or NaN
    // position reads as zero.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},     {5000, "0:05"},  {65000, "1:05"},    {125000, "2:05"}, {150000, "2:30"},
        {59499, "0:59"}, {59500, "1:00"}, {3600000, "60:00"}, {-20, "0:00"},    {NAN, "0:00"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(zorvik::minutesAndSeconds(ms), text) << ms;
    }
}

// The helpers look their component up again on each call and keep no pointer of their own, so a
// test can use them before and after a screen is switched on or off.
class VideoPlayback : public zorvik::testing::RecordingSceneFixture {
  protected:
    VideoPlayback() : RecordingSceneFixture("playback") {}

    std::string madeVideo(const std::string& name, int seconds) {
        const std::string path = (env_.scratch() / name).string();
        // An ASSERT cannot be used in a function that returns a value, so a failed ffmpeg run is
        // only recorded here and the path is returned all the same.
        EXPECT_TRUE(makeTestVideo(path, seconds)) << "ffmpeg could not make " << path;
        return path;
    }

    // ---- the created-video player
    zorvik::PreviewVideoPlayer& player() const {
        return component<zorvik::PreviewVideoPlayer>(kPlayer);
    }
    eng::media::MediaPlayer& media() const { return *player()._mediaPlayer; }
    eng::ui::Slider& slider() const {
        return component<eng::ui::Slider>(std::string(kPlayer) + "/BottomBar/SeekSlider");
    }
    std::string timeText() const {
        return component<eng::ui::Text>(std::string(kPlayer) + "/BottomBar/currentTimer").text;
    }
    // The screen is made active before its VideoCreation is asked to play. On return the media
    // player is playing, but a failed ASSERT leaves only this helper and the calling test goes on.
    void playCreated(const std::string& file) {
        object("/Canvas/createdVideoPreviewScreen").setActive(true);
        component<zorvik::VideoCreation>("/Canvas/createdVideoPreviewScreen")
            .directPreview(file, true);
        ASSERT_TRUE(shown(kPlayer));
        ASSERT_TRUE(runUntilReal([&] { return media().isPlaying(); }));
    }

    // ---- the template preview
    zorvik::VideoPreviewScreen& preview() const { return *zorvik::VideoPreviewScreen::_instance; }
    eng::media::MediaPlayer& previewMedia() const { return *preview().mediaPlayer; }
    float panelAlpha() const { return component<eng::ui::CanvasGroup>(kPanel).alpha; }
    std::string panelText(const char* name) const {
        return component<eng::ui::Text>(std::string(kPanel) + "/BottomBar/" + name).text;
    }
    // Path of the clip that the toggle test makes at its start and opens in the created-video
    // player once it is done with the template preview.
    std::string playCreatedLater_;
    // Puts up the loading overlay, then names the file, then sets the player up. It does not wait:
    // the caller waits for the overlay to go, or for the message that the file cannot be played.
    void startPreview(const std::string& file) {
        preview().showLoading();
        preview().setVideoPath(file);
        preview().setupVideoPlayer();
    }
};

TEST_F(VideoPlayback, TheTimeTextAndSliderFollowPlaybackOnlyWhileThePlayerIsMeantToPlay) {
    playCreated(madeVideo("three.mp4", 3));
    // 31 frames are about 1033 ms, which reads as 0:01 and puts the slider near 0.34 of the three
    // seconds.
    driver_->frames(31);  // a little over a second on the 1/30 s clock
    EXPECT_EQ(timeText(), "0:01 / 0:03");
    EXPECT_NEAR(slider().value(), media().currentTimeMs() / media().durationMs(), 1e-3);
    EXPECT_TRUE(media().isPlaying()) << "the slider's own updates are not seeks";

    // Only the flag is cleared and the media player runs on. Another 30 frames are a whole second,
    // so a text or slider that still followed the media would have moved.
    player().isPlay = false;
    const std::string frozen = timeText();
    const float frozenValue = slider().value();
    driver_->frames(30);
    EXPECT_TRUE(media().isPlaying());
    EXPECT_EQ(timeText(), frozen);
    EXPECT_EQ(slider().value(), frozenValue);
}

TEST_F(VideoPlayback, TheSeekSliderPausesWhileHeldAndResumesOnlyWhatWasPlaying) {
    playCreated(madeVideo("three.mp4", 3));
    driver_->frames(3);

    // Held while playing: paused for the drag, seeks to where it is dragged, plays on release.
    slider().onPointerDown.invoke();
    EXPECT_FALSE(media().isPlaying());
    slider().setValue(0.5f);
    // The slider's value is a fraction of the duration: 0.5 of 3000 ms is 1500 ms, and 0.8 further
    // down is 2400 ms.
    EXPECT_NEAR(media().currentTimeMs(), 1500, 1);
    slider().onPointerUp.invoke();
    EXPECT_TRUE(media().isPlaying());

    // Dragged while paused: seeks, stays paused.
    media().pause();
    slider().onPointerDown.invoke();
    slider().setValue(0.8f);
    slider().onPointerUp.invoke();
    EXPECT_NEAR(media().currentTimeMs(), 2400, 1);
    EXPECT_FALSE(media().isPlaying());

    // Released without a press while playing: nothing starts.
    slider().onPointerUp.invoke();
    // The player is still paused from the second drag when this lone release arrives.
    EXPECT_FALSE(media().isPlaying());
}

TEST_F(VideoPlayback, TheEndShowsThePlayButtonWhichPlaysAgainFromTheStart) {
    playCreated(madeVideo("one.mp4", 1));
    const std::string playBtn = std::string(kPlayer) + "/playBtn";
    EXPECT_FALSE(shown(playBtn));
    ASSERT_TRUE(runUntilReal([&] { return shown(playBtn); }));
    EXPECT_FALSE(player().isPlay);
    EXPECT_FALSE(media().isPlaying());

    click(playBtn);
    driver_->frame();
    EXPECT_TRUE(media().isPlaying());
    // The clip is a second long, so a position under 200 ms shows that playback began again and
    // did not carry on from the end.
    EXPECT_LT(media().currentTimeMs(), 200);
    EXPECT_FALSE(shown(playBtn));
    EXPECT_TRUE(player().isPlay);
}

TEST_F(VideoPlayback, SharingStopsThePlayerAndBackClosesTheFile) {
    const std::string file = madeVideo("two.mp4", 2);
    playCreated(file);
    click(std::string(kPlayer) + "/TopBar/ShareButton");
    EXPECT_FALSE(media().isPlaying());
    EXPECT_TRUE(shown(std::string(kPlayer) + "/playBtn"));
    // The player stops within the click itself, but the share is looked for only after a frame has
    // run.
    driver_->frame();
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_EQ(shares()[0].file, std::optional<fs::path>(file));
    EXPECT_EQ(shares()[0].text, "Get free Zorvik App: " + zorvik::Const::storeLink);

    click(std::string(kPlayer) + "/TopBar/BackButton");
    driver_->frame();
    EXPECT_FALSE(shown(kPlayer));
    // Back must let go of the file as well as hide the screen: the media player has no path and is
    // no longer ready.
    EXPECT_TRUE(media().path().empty());
    EXPECT_FALSE(media().isReady());
    EXPECT_FALSE(player().isPlay);
}

TEST_F(VideoPlayback, ThePreviewShowsItsPanelOnTheFirstPictureAndFadesItAfterTwoAndAHalfSeconds) {
    startPreview(madeVideo("preview.mp4", 6));
    EXPECT_TRUE(preview().isLoadingShown()) << "until the first picture";
    ASSERT_TRUE(runUntilReal([&] { return !preview().isLoadingShown(); }));
    EXPECT_NE(previewMedia().currentTexture(), nullptr);
    EXPECT_TRUE(shown(std::string(kPreview) + "/mediaPlayerScreen"));
    // The first picture shows the panel; it stays whole for 2.5 s, then fades (its clip takes
    // half a second). A frame of the fixed 1/30 s clock either side of the moment is allowed.
    driver_->frames(72);  // 2.4 s
    EXPECT_FLOAT_EQ(panelAlpha(), 1.0f) << "faded before 2.5 s";
    EXPECT_EQ(panelText("endTime"), "0:06");
    driver_->frames(9);  // 2.7 s
    // The fade runs from 2.5 s to 3.0 s, so at 2.7 s the alpha must lie between the two ends. A
    // panel switched off at once would fail the lower bound.
    EXPECT_LT(panelAlpha(), 0.9f) << "still whole after 2.5 s";
    EXPECT_GT(panelAlpha(), 0.1f);
    driver_->frames(12);  // 3.1 s
    EXPECT_LE(panelAlpha(), 0.1f);
    const std::string frozen = panelText("startTime");
    // 40 frames are about 1.3 s, enough for a text that is still updated to change its seconds.
    // The six-second clip is not over yet, at about 4.4 s.
    driver_->frames(40);
    EXPECT_EQ(panelText("startTime"), frozen) << "a faded panel is not updated";

    // A tap on the picture while the panel is gone reaches the picture, not the unseen pause
    // button: it pauses and brings the panel back, which again stays 2.5 s.
    click(std::string(kPreview) + "/mediaPlayerScreen");
    EXPECT_FALSE(previewMedia().isPlaying());
    driver_->frames(10);
    EXPECT_GT(panelAlpha(), 0.1f);
    // The text catches up once the panel is back, having stood still while the clip played on.
    EXPECT_NE(panelText("startTime"), frozen);
    EXPECT_TRUE(shown(std::string(kPanel) + "/playBtn"));
    // With the 10 frames above this makes 72 since the tap, or 2.4 s, just short of the moment the
    // fade may begin.
    driver_->frames(62);  // 2.4 s after the tap
    EXPECT_FLOAT_EQ(panelAlpha(), 1.0f);
}

// A tap on the picture and Space both pause a playing preview and play a paused one on.
TEST_F(VideoPlayback, TapAndSpaceTogglePauseInBothPlayers) {
    startPreview(madeVideo("preview.mp4", 5));
    ASSERT_TRUE(runUntilReal([&] { return !preview().isLoadingShown(); }));
    playCreatedLater_ = madeVideo("three.mp4", 3);
    struct Toggle {
        const char* what;
        std::function<void()> act;
    };
    // A whole key press in one call: the key goes down, a frame lets the scene see it, and the
    // input moves on to its next frame before the key comes up. Each call should thus toggle once.
    const auto space = [this] {
        eng::ui::Input::keyDown(eng::ui::Key::Space);
        driver_->frame();
        eng::ui::Input::beginFrame();
        eng::ui::Input::keyUp(eng::ui::Key::Space);
    };
    for (const Toggle& toggle :
         {Toggle{"a tap", [this] { click(std::string(kPreview) + "/mediaPlayerScreen"); }},
          Toggle{"Space", space}}) {
        SCOPED_TRACE(std::string("template preview, ") + toggle.what);
        // Each way of toggling is used twice, to pause and to play on, so the next one starts
        // again from a playing video.
        ASSERT_TRUE(previewMedia().isPlaying());
        toggle.act();
        EXPECT_FALSE(previewMedia().isPlaying());
        EXPECT_TRUE(shown(std::string(kPanel) + "/playBtn"));
        driver_->frames(3);
        toggle.act();
        EXPECT_TRUE(previewMedia().isPlaying());
        EXPECT_TRUE(shown(std::string(kPanel) + "/pauseBtn"));
        driver_->frames(3);
    }
    // The preview is left before the created video opens, so the taps and key presses that follow
    // meet one open player.
    preview().onbackBtnClick();

    playCreated(playCreatedLater_);
    for (const Toggle& toggle :
         {Toggle{"a tap", [this] { click(kPlayer); }}, Toggle{"Space", space}}) {
        SCOPED_TRACE(std::string("created video, ") + toggle.what);
        ASSERT_TRUE(media().isPlaying());
        toggle.act();
        EXPECT_FALSE(media().isPlaying());
        EXPECT_TRUE(shown(std::string(kPlayer) + "/playBtn"));
        const double pausedAt = media().currentTimeMs();
        driver_->frames(3);
        toggle.act();
        driver_->frame();
        EXPECT_TRUE(media().isPlaying());
        // Unlike the replay after the end, resuming from a pause must keep the position.
        EXPECT_GE(media().currentTimeMs(), pausedAt) << "plays on, not from the start";
        EXPECT_FALSE(shown(std::string(kPlayer) + "/playBtn"));
        driver_->frames(3);
    }
}

// The created video's bars fade 2.5 s after the last tap while it plays, let taps through to the
// picture once gone, and come back for good when it pauses; the picture sits between them, so
// they never cover its lyrics.
TEST_F(VideoPlayback, TheCreatedVideosBarsFadeWhilePlayingAndSitClearOfThePicture) {
    playCreated(madeVideo("five.mp4", 5));
    const auto bars = [this] {
        return component<eng::ui::CanvasGroup>(std::string(kPlayer) + "/BottomBar").alpha;
    };
    driver_->frames(72);  // 2.4 s
    EXPECT_FLOAT_EQ(bars(), 1.0f);
    // 96 frames in all are 3.2 s, past the 2.5 s wait and the half-second fade.
    driver_->frames(24);  // 3.2 s
    EXPECT_LE(bars(), 0.1f);
    // Alpha only hides a bar; its buttons would still catch taps unless the group also stops
    // blocking raycasts.
    EXPECT_FALSE(component<eng::ui::CanvasGroup>(std::string(kPlayer) + "/TopBar").blocksRaycasts)
        << "the unseen share button would take the tap";
    click(kPlayer);
    EXPECT_FALSE(media().isPlaying());
    EXPECT_FLOAT_EQ(bars(), 1.0f);
    // Four seconds, longer than the wait and the fade together, so a fade timer still running
    // during the pause would show.
    driver_->frames(120);
    EXPECT_FLOAT_EQ(bars(), 1.0f) << "paused, the controls stay";

    // 720 x 1280 of the design: the video's frame fits between the 140 px top bar and the
    // 150 px bottom bar.
    const auto& video = object(std::string(kPlayer) + "/Video");
    const eng::Rect area = video.rectTransform().rect();
    // 1280 - 140 - 150 leaves 990 px of height for the picture.
    EXPECT_FLOAT_EQ(area.height(), 1280.0f - 140.0f - 150.0f);
    const auto* picture = video.getComponent<eng::ui::RawImage>();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->texture);
    const eng::Rect drawn = picture->drawRect();
    // The drawn rectangle must have the texture's ratio of width to height, so the picture is
    // fitted into the area and not stretched to fill it.
    EXPECT_NEAR(drawn.width() / drawn.height(),
                static_cast<float>(picture->texture->width()) / picture->texture->height(), 0.01f)
        << "the picture keeps its shape";
    EXPECT_LE(drawn.height(), area.height() + 0.5f);
}

TEST_F(VideoPlayback, ThePreviewsEndBringsBackThePlayButtonAndBackLetsGoOfTheFile) {
    // The scene's preview loops by default, and a looping clip would not stop at its end to bring
    // the play button back.
    preview().loop = false;
    startPreview(madeVideo("preview.mp4", 1));
    const std::string play = std::string(kPanel) + "/playBtn";
    const std::string pause = std::string(kPanel) + "/pauseBtn";
    ASSERT_TRUE(runUntilReal([&] { return !preview().isLoadingShown(); }));
    EXPECT_TRUE(shown(pause));
    EXPECT_FALSE(shown(play));
    ASSERT_TRUE(runUntilReal([&] { return shown(play); }));
    EXPECT_FALSE(shown(pause));

    click(std::string(kPanel) + "/TopBar/BackButton");
    EXPECT_FALSE(shown(std::string(kPreview) + "/mediaPlayerScreen"));
    EXPECT_TRUE(preview().videoPath().empty());

    // The Back key (Escape) leaves a preview as its back control does, with no exit question.
    startPreview(madeVideo("again.mp4", 2));
    ASSERT_TRUE(runUntilReal([&] { return !preview().isLoadingShown(); }));
    eng::ui::Input::keyDown(eng::ui::Key::Escape);
    driver_->frame();
    eng::ui::Input::beginFrame();
    eng::ui::Input::keyUp(eng::ui::Key::Escape);
    // A second frame gives an exit question that opens late the chance to appear before it is
    // checked for.
    driver_->frame();
    eng::ui::Input::beginFrame();
    EXPECT_FALSE(shown("/Canvas/exitPopup"));
    EXPECT_FALSE(shown(std::string(kPreview) + "/mediaPlayerScreen"));
    EXPECT_TRUE(preview().videoPath().empty());
}

TEST_F(VideoPlayback, TheTemplatePreviewLoops) {
    ASSERT_TRUE(preview().loop) << "the scene's preview loops";
    startPreview(madeVideo("preview.mp4", 1));
    ASSERT_TRUE(runUntilReal([&] { return !preview().isLoadingShown(); }));
    double latest = 0.0;
    ASSERT_TRUE(runUntilReal([&] {
        const double now = previewMedia().currentTimeMs();
        // A loop shows as a clear fall below the highest position seen. With 950 ms reached, a
        // reading of 40 ms counts, as 340 is less than 950; a reading of 900 ms does not, so small
        // steps back are ignored.
        const bool wrapped = now + 300.0 < latest;
        latest = std::max(latest, now);
        return wrapped;
    }));
    // Rules out a jump back from the middle of the one-second clip, which would also have looked
    // like a loop.
    EXPECT_GT(latest, 800.0) << "it reached its end first";
    driver_->frames(3);
    EXPECT_TRUE(previewMedia().isPlaying());
    EXPECT_FALSE(shown(std::string(kPanel) + "/playBtn"));
}

// "Use this template" leaves the preview and does what the tile's button does, once.
TEST_F(VideoPlayback, UseThisTemplateLeavesThePreviewAndRunsTheTilesAction) {
    int used = 0;
    preview().showLoading();
    // The action is handed over before a file is set, so the button has to work independently of
    // loading. The lambda holds a reference to the local counter, which outlives its use here.
    preview().offerTemplate([&used] { ++used; });
    const std::string button = std::string(kPreview) + "/useTemplateBtn";
    EXPECT_TRUE(shown(button)) << "offered while the preview loads";
    preview().setVideoPath(madeVideo("preview.mp4", 3));
    preview().setupVideoPlayer();
    ASSERT_TRUE(runUntilReal([&] { return !preview().isLoadingShown(); }));
    EXPECT_TRUE(shown(button));
    click(button);
    EXPECT_EQ(used, 1);
    EXPECT_FALSE(preview().isShown());
    EXPECT_TRUE(preview().videoPath().empty());
    EXPECT_FALSE(shown(button));

    // A preview left with Back offers nothing any more.
    preview().offerTemplate([&used] { ++used; });
    click(std::string(kPanel) + "/TopBar/BackButton");
    // The button is hidden by now, so the handler is called directly. The count staying at 1 shows
    // that Back dropped the action itself and not just its button.
    preview().useThisTemplate();
    EXPECT_EQ(used, 1);
}

TEST_F(VideoPlayback, APreviewThatCannotBePlayedSaysSoOnTheLoadingScreen) {
    const std::string audioOnly = (env_.scratch() / "tone.mp4").string();
    // A sound track with no picture: ffmpeg can make and read such a file, yet there is no first
    // frame to take the loading screen away.
    ASSERT_EQ(std::system(("ffmpeg -y -v error -f lavfi -i \"sine=frequency=440:duration=1\" "
                           "-c:a aac \"" +
                           audioOnly + "\" >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string whole = madeVideo("whole.mp4", 2);
    const std::string cut = (env_.scratch() / "cut.mp4").string();
    {
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Keeps the first third of the bytes, so the file begins like a proper video and then
        // breaks off.
        writeBytes(cut, bytes.substr(0, bytes.size() / 3));
    }
    const std::string garbage = (env_.scratch() / "garbage.mp4").string();
    writeBytes(garbage, std::string(20'000, 'v'));
    const std::string notAnswer =
        std::string(kPreview) + "/previewLoadingScreen/PreviewNotAvailableText";

    for (const std::string& file : {garbage, audioOnly, cut}) {
        SCOPED_TRACE(file);
        startPreview(file);
        ASSERT_TRUE(runUntilReal([&] { return shown(notAnswer); }));
        EXPECT_TRUE(preview().isLoadingShown()) << "with its way back";
        EXPECT_FALSE(previewMedia().lastError().empty());
        // The message must name the file. The same media player is used for all three, so an error
        // left over from the one before would not pass.
        EXPECT_NE(previewMedia().lastError().find(file), std::string::npos)
            << previewMedia().lastError();
        // The loading screen's button is clicked, the preview's own handler is then called, and a
        // frame runs, so the next file starts from a preview that has been left.
        click(std::string(kPreview) + "/previewLoadingScreen/BackButton");
        preview().onbackBtnClick();
        driver_->frame();
    }
}

}  // namespace
