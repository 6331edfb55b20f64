// Playing a 720 x 1280 H.264 file (10 s, 30 fps, a key frame every 3 s), next to a reference
// measured in the same run:
//   decode + convert + present every frame through MediaPlayer on the fixed-step clock
//     vs  the ffmpeg command decoding the same file to nowhere on one thread
//   seek to a time and show its frame (key frame before it, decoded forward)
//     vs  the ffmpeg command seeking accurately to the same times and decoding one frame (this
//         includes its start-up and opening the file, so it is an upper reference)
// Compare the ratio of the first pair; frames_per_second counts video frames shown (or decoded),
// main_thread_ms_per_frame is the CPU time the main thread spends per shown frame (taking the
// frame from the worker and copying it into the texture).

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Object.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/Texture.h"
#include "tests/support/FrameDriver.h"

namespace {

using eng::media::MediaPlayer;
using eng::media::MediaPlayerEvent;

constexpr int kFrames = 300;

const std::string& portraitVideo() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "zorvik-bench-720x1280.mp4").string();
        const std::string command =
            "ffmpeg -loglevel error -y -f lavfi -i \"testsrc2=s=720x1280:r=30:d=10\" -c:v libx264 "
            "-preset veryfast -crf 23 -pix_fmt yuv420p -g 90 -keyint_min 90 -sc_threshold 0 "
            "-movflags +faststart " +
            file;
        if (std::system(command.c_str()) != 0) {
            return std::string();
        }
        return file;
    }();
    return path;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One frame as the headless host runs it: it waits for a file being opened.
void frame(eng::testing::FrameDriver& driver) {
    while (MediaPlayer::openingCount() > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    driver.frame();
}

void PlayerDecodeAndPresent720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    if (video.empty()) {
        state.SkipWithError("the ffmpeg command could not make the video");
        return;
    }
    eng::testing::FrameDriver driver(1.0 / 30.0);
    auto& player =
        eng::Object::create("Player", &driver.scene().root()).addComponent<MediaPlayer>();
    bool finished = false;
    player.addListener([&](MediaPlayer&, MediaPlayerEvent event, const std::string& error) {
        if (event == MediaPlayerEvent::FinishedPlaying) {
            finished = true;
        } else if (event == MediaPlayerEvent::Error) {
            state.SkipWithError(error.c_str());
            finished = true;
        }
    });
    double mainThreadSeconds = 0;
    for (auto _ : state) {
        finished = false;
        player.open(video);
        while (!finished) {
            const double before = threadCpuSeconds();
            frame(driver);
            mainThreadSeconds += threadCpuSeconds() - before;
        }
    }
    state.counters["main_thread_ms_per_frame"] =
        1000.0 * mainThreadSeconds / (static_cast<double>(state.iterations()) * kFrames);
    state.counters["frames_per_second"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PlayerDecodeAndPresent720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// The player's decoder runs 4 threads; the reference gets the same.
void FfmpegCommandDecode720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    const std::string command = "ffmpeg -loglevel error -threads " +
                                std::to_string(state.range(0)) + " -i " + video + " -f null -";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FfmpegCommandDecode720x1280)
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PlayerSeekAndShow720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    eng::testing::FrameDriver driver(1.0 / 30.0);
    auto& player =
        eng::Object::create("Player", &driver.scene().root()).addComponent<MediaPlayer>();
    player.open(video, false);
    while (!player.isReady()) {
        frame(driver);
    }
    // Times just before the next key frame cost the most: nearly 3 s decoded forward.
    const double targets[] = {8966.0, 2966.0, 5966.0, 1500.0, 7400.0};
    std::size_t next = 0;
    for (auto _ : state) {
        player.seek(targets[next++ % std::size(targets)]);
        frame(driver);
    }
}
BENCHMARK(PlayerSeekAndShow720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

void FfmpegCommandSeekAndDecodeOne720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    const char* targets[] = {"8.966", "2.966", "5.966", "1.5", "7.4"};
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string command = "ffmpeg -loglevel error -threads 4 -ss " +
                                    std::string(targets[next++ % std::size(targets)]) + " -i " +
                                    video + " -frames:v 1 -f null -";
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}
BENCHMARK(FfmpegCommandSeekAndDecodeOne720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
