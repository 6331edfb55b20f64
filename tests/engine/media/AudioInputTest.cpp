// What the listener hears reaches the recording, on the recording's clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "engine/media/AudioInput.h"
#include "engine/media/FrameClock.h"
#include "engine/media/MediaEvents.h"
#include "engine/media/Mp4Recorder.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/engine/media/DecodedMp4.h"

namespace {
namespace fs = std::filesystem;
using eng::media::MediaEvents;

double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

class AudioInputTest : public audio_test::OfflineAudio {};

TEST_F(AudioInputTest, TheHeardSongIsRecordedInStepWithTheFrames) {
    audio_test::TempDir folder;
    start(30);
    // One second of a 440 Hz tone at amplitude 0.5, then the recording runs on in silence.
    auto& song = source("song", audio_test::stereoClip("tone", 48000, [](int i) {
                            const auto v = static_cast<float>(
                                0.5 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
                            return std::pair{v, v};
                        }));
    eng::media::FrameClock clock(30);
    std::string finished;
    eng::media::Mp4RecorderSettings settings;
    settings.outputPath = (folder / "out.mp4").string();
    settings.workFolder = (folder / "cache").string();
    settings.width = 64;
    settings.height = 64;
    settings.preset = "ultrafast";
    settings.onComplete = [&](const std::string& path) { finished = path; };
    settings.onFailure = [&](const std::string& reason) { ADD_FAILURE() << reason; };
    auto recorder = std::make_unique<eng::media::Mp4Recorder>(settings);
    auto input = std::make_unique<eng::media::AudioInput>(*recorder, clock, *listener_);
    song.Play();
    const std::vector<std::uint8_t> black(64 * 64 * 4, 0);
    for (int i = 0; i < 45; ++i) {
        frame();
        recorder->commitFrame(black.data(), 64 * 4, clock.now());
        clock.tick();
    }
    input->dispose();
    recorder->dispose();
    media_test::pollUntil([&] { return !finished.empty(); });
    ASSERT_FALSE(finished.empty());
    MediaEvents::shutdown();

    const auto [rate, left] = media_test::decodeAudio(finished);
    ASSERT_EQ(rate, 48000);
    // 45 frames of sound (1.5 s), give or take the encoder's priming and last block.
    EXPECT_NEAR(static_cast<double>(left.size()) / rate, 1.5, 0.05);
    const double toneLevel = rms(left, 4800, 43200);  // inside the tone, clear of its edges
    EXPECT_NEAR(20 * std::log10(toneLevel / (0.5 / std::sqrt(2.0))), 0.0, 1.0)
        << "level within 1 dB";
    EXPECT_LT(rms(left, 52800, 69600), 0.01) << "silence after the song ended";
}

}  // namespace
