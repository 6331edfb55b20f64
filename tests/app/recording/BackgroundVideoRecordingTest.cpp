// A theme that carries its own background video, recorded through the real main scene: the
// video starts with the template, and the recording ends with whichever of the song and the
// video ends first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/editor/FetchServerData.h"
#include "app/recording/MediaPlayerControler.h"
#include "engine/core/Object.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/RawImage.h"
#include "tests/app/recording/RecordingFixture.h"
#include "tests/app/recording/TestVideos.h"

namespace zorvik::testing {
namespace {

constexpr const char* kBundle = "v_theme";
constexpr const char* kVideoEntry = "background.mp4";

class BackgroundVideoRecording : public RecordingTest {
  protected:
    // The test theme with a background video object over its backdrop, made as the sample
    // themes make theirs: player, keyed image, chroma-key bridge and controller.
    std::vector<std::pair<std::string, std::string>> themeWithVideo(int videoSeconds) {
        auto entries = themeEntries(kBundle, ThemeRecipe{});
        nlohmann::json prefab = nlohmann::json::parse(entries.front().second);
        const std::string path = std::string("@/") + kBundle + "/BackgroundVideo";
        nlohmann::json video = {
            {"name", "BackgroundVideo"},
            {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
            {"components",
             {{{"type", "MediaPlayer"}},
              {{"type", "RawImage"}, {"fields", {{"raycastTarget", false}}}},
              {{"type", "ChromaKeyBridge"},
               {"fields",
                {{"keyController", path + "#RawImage"}, {"mediaPlayer", path + "#MediaPlayer"}}}},
              {{"type", "MediaPlayerControler"},
               {"fields", {{"mediaPlayer", path + "#MediaPlayer"}, {"video", kVideoEntry}}}}}}};
        prefab["children"].insert(prefab["children"].begin() + 1, video);
        entries.front().second = prefab.dump();
        const fs::path file = fs::path(root()) / ("made-" + std::to_string(videoSeconds) + ".mp4");
        EXPECT_TRUE(makeTestVideo(file, videoSeconds, true));
        std::ifstream in(file, std::ios::binary);
        entries.emplace_back(kVideoEntry, std::string(std::istreambuf_iterator<char>(in), {}));
        return entries;
    }

    // Opens a downloaded template whose song lasts songSeconds and whose theme's video lasts
    // videoSeconds, and waits until it plays.
    bool openWithVideo(double songSeconds, int videoSeconds) {
        const std::string folder = root() + "/00HomeData_Video/v/";
        writeTemplateFolder(folder, songSeconds, 0.5);
        writeFile(root() + "/magic/" + kBundle, zipWith(themeWithVideo(videoSeconds)));
        controller().setVideoData(folder, "v.jpg", kBundle, "0");
        return runUntilOpened([this] { return playing() && player() && player()->isPlaying(); });
    }
    // Frames until the condition holds, as the app's host runs them: no frame while a video is
    // still being opened (the player opens on a worker in real time).
    bool runUntilOpened(const std::function<bool()>& condition, int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            if (eng::media::MediaPlayer::openingCount() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            frame();
        }
        return true;
    }
    eng::media::MediaPlayer* player() {
        eng::Object* theme = controller().currentThemeBundleObject.get();
        eng::Object* video = theme != nullptr ? theme->find("BackgroundVideo") : nullptr;
        return video != nullptr ? video->getComponent<eng::media::MediaPlayer>() : nullptr;
    }
};

TEST_F(BackgroundVideoRecording, TheVideoStartsAndStopsWithTheTemplate) {
    ASSERT_TRUE(openWithVideo(3.0, 4));
    EXPECT_EQ(controller().themeVideos().size(), 1u);
    frames(30);
    // The keyed image shows the player's picture as soon as there is one.
    const auto* keyed = player()->gameObject().getComponent<eng::ui::RawImage>();
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(keyed->texture, nullptr);
    EXPECT_EQ(keyed->texture, player()->currentTexture());
    const double playedMs = player()->currentTimeMs();
    EXPECT_GT(playedMs, 500.0);

    controller().stopAllVideoActivity();
    frames(5);
    EXPECT_FALSE(player()->isPlaying()) << "stops with the template";

    controller().playMusicPlayer();
    ASSERT_TRUE(runUntilOpened([this] { return player()->isPlaying(); }, 10));
    EXPECT_LT(player()->currentTimeMs(), playedMs) << "starts again from its beginning";
}

// Recordings of a 3 s song with a 1 s video and of a 1 s song with a 3 s video are both 1 s.
TEST_F(BackgroundVideoRecording, ARecordingEndsWithTheSongOrTheVideoWhicheverEndsFirst) {
    struct Case {
        const char* what;
        double songSeconds;
        int videoSeconds;
    };
    for (const Case& c :
         {Case{"the video ends first", 3.0, 1}, Case{"the song ends first", 1.0, 3}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openWithVideo(c.songSeconds, c.videoSeconds));
        pickPhotoIntoFirstSlot({1, 0, 0, 1});
        const auto before = publicVideos();
        ASSERT_TRUE(recordOnce());
        std::vector<fs::path> added;
        for (const fs::path& video : publicVideos()) {
            if (std::find(before.begin(), before.end(), video) == before.end()) {
                added.push_back(video);
            }
        }
        ASSERT_EQ(added.size(), 1u);
        const nlohmann::json info = nlohmann::json::parse(
            run("ffprobe -v error -show_format -of json " + quoted(added.front())), nullptr, false);
        ASSERT_FALSE(info.is_discarded());
        EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), 1.0, 0.15);
        // Back to the home screen for the next case.
        eng::ui::Input::keyDown(eng::ui::Key::Escape);
        frame();
        eng::ui::Input::keyUp(eng::ui::Key::Escape);
        frame();
    }
}

}  // namespace
}  // namespace zorvik::testing
