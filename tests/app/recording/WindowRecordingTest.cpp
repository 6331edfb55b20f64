// The save button in the real window under a virtual X server: the recording steps the scene on
// the fixed step with offline audio while the window shows the recording screen, and the file
// is as long as the song.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ZORVIK_TEST_LSAN 1
#endif
#endif

#include "app/recording/WindowExport.h"
#include "engine/host/WindowHost.h"
#include "tests/app/recording/RecordingFixture.h"
#include "tests/e2e/VirtualDisplay.h"

namespace zorvik::testing {
namespace {

// How much longer than the picture the sound of a real-time recording may run: a sanitized build
// on a busy machine mixes a few of the device's blocks after the song before the stop step runs.
#ifdef ZORVIK_TEST_LSAN
constexpr double kLateBlocksSeconds = 0.35;
#else
constexpr double kLateBlocksSeconds = 0.0;
#endif

class WindowRecordingTest : public RecordingTest {
  public:
    void SetUp() override {
        const fs::path xvfb = e2e::findInPath("Xvfb");
        if (xvfb.empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        display_ = std::make_unique<e2e::VirtualDisplay>(xvfb, fs::temp_directory_path(), 140);
#ifdef ZORVIK_TEST_LSAN
        // The X and sound libraries that SDL loads keep allocations for the whole process and
        // are unloaded before the leak check could name them. The app's own code is checked for
        // leaks by the headless recording tests, which run the same recording path.
        __lsan_disable();
#endif
        ASSERT_FALSE(display_->display().empty());
        ::setenv("DISPLAY", display_->display().c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        RecordingTest::SetUp();
    }
    void TearDown() override {
        WindowExport::uninstall();
        if (display_) {
            RecordingTest::TearDown();
        }
#ifdef ZORVIK_TEST_LSAN
        if (display_) {
            __lsan_enable();
        }
#endif
    }
    std::unique_ptr<eng::host::ScriptHost> makeHost(eng::host::FrameHooks hooks) override {
        eng::audio::AudioEngine::startDevice();
        auto host = std::make_unique<eng::host::WindowHost>(eng::host::WindowHost::Options{},
                                                            std::move(hooks));
        window_ = host.get();
        if (fastExport_) {
            WindowExport::install(*host);
        }
        return host;
    }

  protected:
    std::unique_ptr<e2e::VirtualDisplay> display_;
    eng::host::WindowHost* window_ = nullptr;
    bool fastExport_ = true;
};

// --realtime-recording: the sound device and the wall clock stay, with the live preview.
class RealtimeWindowRecordingTest : public WindowRecordingTest {
  public:
    RealtimeWindowRecordingTest() { fastExport_ = false; }
};

TEST_F(RealtimeWindowRecordingTest, TheWindowRecordsTheSongInRealTime) {
    ASSERT_TRUE(openTemplate());
    pickPhotoIntoFirstSlot(eng::Color{1.0f, 0.0f, 0.0f, 1.0f});
    tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
    ASSERT_TRUE(controller().isStartRecord);
    EXPECT_FALSE(window_->fixedStepFrames());
    EXPECT_FALSE(eng::audio::AudioEngine::isOffline());
    ASSERT_TRUE(runUntil([this] { return shown("Canvas/createdVideoPreviewScreen"); }, 60));
    ASSERT_EQ(publicVideos().size(), 1u);
    const auto info = nlohmann::json::parse(
        run("ffprobe -v error -show_streams -of json " + quoted(publicVideos().front())), nullptr,
        false);
    ASSERT_FALSE(info.is_discarded());
    ASSERT_EQ(info["streams"].size(), 2u);
    double videoSeconds = 0.0;
    double audioSeconds = 0.0;
    for (const auto& stream : info["streams"]) {
        (stream["codec_type"] == "video" ? videoSeconds : audioSeconds) =
            std::stod(stream["duration"].get<std::string>());
    }
    // The sound is the whole song. The picture runs on the wall clock until the device has
    // played the song out; SDL's dummy device paces itself by sleeping and falls behind on a
    // busy machine, so the picture is at least as long, not exactly as long. The sound may also
    // carry the device's blocks mixed after the song ended and before the stop step ran (each
    // 21 ms at 48 kHz), and the encoder's 1024 samples of priming: a few blocks, and up to a
    // third of a second's worth when a sanitized build shares two cores with a make. A frame
    // is stamped with the wall-clock time it was drawn at, so when the machine stalls the
    // window near the end, the last frame before the stop can come a few frames early.
    EXPECT_GE(audioSeconds, kSongSeconds - 0.15);
    EXPECT_LE(audioSeconds, kSongSeconds + 0.5);
    EXPECT_GE(videoSeconds, kSongSeconds - 0.15);
    // The window draws far more often than 30 times a second: the frames that fall on a place
    // of the frame grid already taken are left out, so the picture keeps the sound's length,
    // within a frame and the device's block in flight at the stop (1024 samples).
    EXPECT_NEAR(videoSeconds, audioSeconds, 1.0 / 30 + 1024.0 / 48000 + kLateBlocksSeconds)
        << "video " << videoSeconds << " s";
}

TEST_F(WindowRecordingTest, TheWindowRecordsTheSongsLengthAtTheFixedStep) {
    ASSERT_TRUE(openTemplate());
    pickPhotoIntoFirstSlot(eng::Color{1.0f, 0.0f, 0.0f, 1.0f});
    tap("Canvas/videoEditingScreen/videoEditing/Header/saveBtn");
    ASSERT_TRUE(controller().isStartRecord);
    EXPECT_TRUE(window_->fixedStepFrames());
    EXPECT_TRUE(eng::audio::AudioEngine::isOffline());
    const std::int64_t drawnBefore = window_->framesDrawn();
    const auto started = std::chrono::steady_clock::now();
    int framesRun = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            ++framesRun;
            return !controller().isStartRecord;
        },
        120));
    // A few repaints a second of real time (one each quarter second), not one a frame; a slow
    // machine that takes longer than that for a frame repaints every frame.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto drawn = window_->framesDrawn() - drawnBefore;
    EXPECT_LE(drawn, static_cast<std::int64_t>(seconds / 0.25) + 2)
        << framesRun << " frames in " << seconds << " s";
    if (seconds < framesRun * 0.25 / 4) {
        EXPECT_LT(drawn, framesRun / 2) << framesRun << " frames in " << seconds << " s";
    }
    EXPECT_FALSE(window_->fixedStepFrames());
    EXPECT_FALSE(eng::audio::AudioEngine::isOffline());
    ASSERT_TRUE(runUntil([this] { return shown("Canvas/createdVideoPreviewScreen"); }));
    ASSERT_EQ(publicVideos().size(), 1u);
    const fs::path video = publicVideos().front();
    const auto info = nlohmann::json::parse(
        run("ffprobe -v error -show_streams -show_format -of json " + quoted(video)), nullptr,
        false);
    ASSERT_FALSE(info.is_discarded());
    ASSERT_EQ(info["streams"].size(), 2u);
    for (const auto& stream : info["streams"]) {
        EXPECT_NEAR(std::stod(stream["duration"].get<std::string>()), kSongSeconds,
                    1.0 / 30.0 + 0.03)
            << stream["codec_type"];
        if (stream["codec_type"] == "video") {
            EXPECT_EQ(stream["width"], 720);
            EXPECT_EQ(stream["height"], 1280);
            EXPECT_EQ(stream["nb_frames"], "60");
        }
    }
}

}  // namespace
}  // namespace zorvik::testing
