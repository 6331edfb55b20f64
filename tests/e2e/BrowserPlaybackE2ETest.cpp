// The MP4s we write play in a real browser: headless Chromium loads a file from our recorder in a
// <video>, plays it to its end and knows its size. Skips when Chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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

    using Painter = std::function<void(int frame, std::vector<std::uint8_t>& bgra)>;

    // Frames that change colour.
    static void sweep(int frame, std::vector<std::uint8_t>& bgra) {
        for (std::size_t p = 0; p < bgra.size(); p += 4) {
            bgra[p] = static_cast<std::uint8_t>(frame * 4);  // B
            bgra[p + 1] = 80;
            bgra[p + 2] = static_cast<std::uint8_t>(255 - frame * 4);
            bgra[p + 3] = 255;
        }
    }

    // The recorder's own output at the app's size: the painter's frames and a tone.
    fs::path record(double seconds, const Painter& paint = sweep) {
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
            paint(i, frame);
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

// What a browser shows is what was drawn: a chart of strong reds, pinks, a teal, skin tones,
// greens and greys comes back from the page's canvas within 3 levels, which holds only when the
// stream's numbers are made with the matrix and range its tags name (read with the other
// matrix, the first red comes back 13 levels too red). Chromium's software decoder rounds
// BT.709's blue-from-Cb factor of 2.112 to 2.0, so blue moves by a ninth of the Cb offset
// whatever the file; the chart keeps that offset within 20 levels.
TEST_F(BrowserPlaybackE2E, AColourChartComesBackFromTheBrowserWithinThreeLevels) {
    using Rgb = HeadlessBrowser::Rgb;
    constexpr int kColumns = 3;
    constexpr int kRows = 4;
    const std::vector<Rgb> chart = {{200, 30, 30},   {200, 60, 80},   {250, 160, 170},
                                    {60, 180, 150},  {224, 172, 140}, {120, 80, 60},
                                    {160, 120, 100}, {90, 140, 90},   {90, 90, 120},
                                    {245, 245, 245}, {128, 128, 128}, {24, 24, 24}};
    constexpr int kPatchWidth = kWidth / kColumns;
    constexpr int kPatchHeight = kHeight / kRows;
    const auto paintChart = [&](int, std::vector<std::uint8_t>& bgra) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgb& c =
                    chart[static_cast<std::size_t>(y / kPatchHeight * kColumns + x / kPatchWidth)];
                std::uint8_t* p = &bgra[static_cast<std::size_t>(y * kWidth + x) * 4];
                p[0] = static_cast<std::uint8_t>(c[2]);
                p[1] = static_cast<std::uint8_t>(c[1]);
                p[2] = static_cast<std::uint8_t>(c[0]);
                p[3] = 255;
            }
        }
    };
    const fs::path video = record(1.0, paintChart);
    ASSERT_FALSE(video.empty());
    std::vector<HeadlessBrowser::Point> centres;
    for (std::size_t i = 0; i < chart.size(); ++i) {
        centres.push_back({static_cast<int>(i % kColumns) * kPatchWidth + kPatchWidth / 2,
                           static_cast<int>(i / kColumns) * kPatchHeight + kPatchHeight / 2});
    }
    const auto seen = HeadlessBrowser::colours(video, 0.5, centres, dir / "browser", 60s);
    ASSERT_EQ(seen.colours.size(), chart.size()) << seen.error;
    for (std::size_t i = 0; i < chart.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(seen.colours[i][c], chart[i][c], 3)
                << "patch " << i << " (" << chart[i][0] << ", " << chart[i][1] << ", "
                << chart[i][2] << ") came back as (" << seen.colours[i][0] << ", "
                << seen.colours[i][1] << ", " << seen.colours[i][2] << ")";
        }
    }
}

}  // namespace
}  // namespace zorvik::e2e
