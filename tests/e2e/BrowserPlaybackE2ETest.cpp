// The MP4s we write play in a real browser: headless Chromium loads a file from our recorder in a
// <video>, plays it to its end and knows its size. Skips when Chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessBrowser.h"
#include "engine/media/MediaEvents.h"
#include "engine/media/Mp4Recorder.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kFps = 30;
constexpr int kSampleRate = 48000;

class BrowserPlaybackE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (HeadlessBrowser::program().empty()) {
            GTEST_SKIP() << "Chromium is not installed; ZORVIK_BROWSER_TEST=1 scripts/install-deps "
                            "installs it (CI does)";
        }
        dir = fs::temp_directory_path() / ("zorvik-browser-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !HasFailure()) {
            // Chromium's helper processes may still be dropping files of its profile as they
            // exit; what is left behind is only a temporary folder, not a failure of the test.
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }

    // Two seconds of the recorder's own output at the app's size: frames that change colour and
    // a tone.
    fs::path record(double seconds) {
        std::string finished;
        std::string failed;
        eng::media::Mp4RecorderSettings settings;
        settings.outputPath = (dir / "recorded.mp4").string();
        settings.workFolder = (dir / "cache").string();
        settings.width = kWidth;
        settings.height = kHeight;
        settings.framesPerSecond = kFps;
        settings.sampleRate = kSampleRate;
        settings.onComplete = [&](const std::string& path) { finished = path; };
        settings.onFailure = [&](const std::string& reason) { failed = reason; };
        eng::media::Mp4Recorder recorder(settings);
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
        const int frames = static_cast<int>(seconds * kFps);
        const int samplesPerFrame = kSampleRate / kFps;
        std::vector<float> samples(static_cast<std::size_t>(samplesPerFrame) * 2);
        for (int i = 0; i < frames; ++i) {
            for (std::size_t p = 0; p < frame.size(); p += 4) {
                frame[p] = static_cast<std::uint8_t>(i * 4);  // B
                frame[p + 1] = 80;
                frame[p + 2] = static_cast<std::uint8_t>(255 - i * 4);
                frame[p + 3] = 255;
            }
            for (int s = 0; s < samplesPerFrame; ++s) {
                const double t = static_cast<double>(i * samplesPerFrame + s) / kSampleRate;
                const auto v = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440 * t));
                samples[2 * s] = samples[2 * s + 1] = v;
            }
            const double at = static_cast<double>(i) / kFps;
            recorder.commitSamples(samples, at);
            recorder.commitFrame(frame.data(), kWidth * 4, at);
        }
        recorder.dispose();
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (finished.empty() && failed.empty() && std::chrono::steady_clock::now() < deadline) {
            eng::media::MediaEvents::poll();
            std::this_thread::sleep_for(5ms);
        }
        eng::media::MediaEvents::shutdown();
        EXPECT_EQ(failed, "");
        EXPECT_FALSE(finished.empty()) << "the recorder did not finish within 60 s";
        return finished;
    }

    fs::path dir;
};

TEST_F(BrowserPlaybackE2E, ARecordedMp4PlaysToItsEndWithItsSize) {
    const fs::path video = record(2.0);
    ASSERT_FALSE(video.empty());
    const auto playback = HeadlessBrowser::play(video, dir / "browser", 60s);
    ASSERT_TRUE(playback.ended) << playback.error;
    EXPECT_EQ(playback.videoWidth, kWidth);
    EXPECT_EQ(playback.videoHeight, kHeight);
    EXPECT_NEAR(playback.duration, 2.0, 0.1);
    // It played through, not jumped to the end.
    EXPECT_GE(playback.playedSeconds, 0.9 * playback.duration);
}

// The check above could pass on anything if the page reported "ended" regardless.
TEST_F(BrowserPlaybackE2E, AFileThatIsNoVideoReportsAnErrorAndNoEnd) {
    std::ofstream(dir / "junk.mp4") << std::string(4096, 'x');
    const auto playback = HeadlessBrowser::play(dir / "junk.mp4", dir / "browser", 60s);
    EXPECT_FALSE(playback.ended);
    EXPECT_NE(playback.error.find("error"), std::string::npos) << playback.error;
}

}  // namespace
}  // namespace zorvik::e2e
