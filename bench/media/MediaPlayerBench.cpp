// Playing a 720 x 1280 H.264 file (10 s, 30 fps, a key frame every 3 s), next to a reference
// measured in the same run (run under taskset: one core for the decode budget, two for seeks):
//   decode + convert + present every frame through MediaPlayer on the fixed-step clock
//     vs  the ffmpeg command decoding the same file to nowhere with as many threads as the
//         player's decoder takes on the cores it may use
//   seek to a time and show its frame (key frame before it, decoded forward), per seek over
//   five times, three of them just before a key frame (the most decoding); and a forward scrub
//   inside a key interval (each seek decodes on from the one before)
//     vs  the ffmpeg command seeking accurately to the same times and decoding one frame (this
//         includes its start-up and opening the file, so it is an upper reference)
// The program ends with each case's median as a ratio of the ffmpeg decode's. frames_per_second
// counts video frames shown (or decoded); main_thread_ms_per_frame is the CPU time the main
// thread spends per shown frame (taking the frame from the worker and converting it into the
// texture).

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/support/MedianRatioReporter.h"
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

// What the player's decoder takes: one thread on one core, else one more than the usable cores,
// at most four.
int decoderThreads() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) {
        return 1;
    }
    const int count = CPU_COUNT(&cores);
    return count <= 1 ? 1 : std::min(count + 1, 4);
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

void FfmpegCommandDecode720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    const std::string command = "ffmpeg -loglevel error -threads " +
                                std::to_string(decoderThreads()) + " -i " + video + " -f null -";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FfmpegCommandDecode720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times just before the next key frame cost the most: nearly 3 s decoded forward.
constexpr double kSeekTargetsMs[] = {8966.0, 2966.0, 5966.0, 1500.0, 7400.0};
constexpr const char* kSeekTargetsText[] = {"8.966", "2.966", "5.966", "1.5", "7.4"};
constexpr int kSeeks = static_cast<int>(std::size(kSeekTargetsMs));

double msPerSeek(const benchmark::State& state, std::chrono::steady_clock::time_point started) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    return ms / (static_cast<double>(state.iterations()) * kSeeks);
}

void PlayerSeekAndShow720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    eng::testing::FrameDriver driver(1.0 / 30.0);
    auto& player =
        eng::Object::create("Player", &driver.scene().root()).addComponent<MediaPlayer>();
    player.open(video, false);
    while (!player.isReady()) {
        frame(driver);
    }
    const auto started = std::chrono::steady_clock::now();
    double slowestMs = 0;
    for (auto _ : state) {
        for (const double target : kSeekTargetsMs) {
            const auto seekStarted = std::chrono::steady_clock::now();
            player.seek(target);
            frame(driver);
            slowestMs = std::max(slowestMs, std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - seekStarted)
                                                .count());
        }
    }
    state.counters["ms_per_seek"] = msPerSeek(state, started);
    state.counters["slowest_seek_ms"] = slowestMs;
}
BENCHMARK(PlayerSeekAndShow720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// A slider dragged forward while paused: a seek every 200 ms of the file, from just after one
// key frame to just before the next, so each seek decodes on from the one before.
void PlayerScrubForward720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    eng::testing::FrameDriver driver(1.0 / 30.0);
    auto& player =
        eng::Object::create("Player", &driver.scene().root()).addComponent<MediaPlayer>();
    player.open(video, false);
    while (!player.isReady()) {
        frame(driver);
    }
    constexpr int kSteps = 13;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            player.seek(3100.0 + 200.0 * step);
            frame(driver);
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    state.counters["ms_per_seek"] = ms / (static_cast<double>(state.iterations()) * kSteps);
}
BENCHMARK(PlayerScrubForward720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

void FfmpegCommandSeekAndDecodeOne720x1280(benchmark::State& state) {
    const std::string& video = portraitVideo();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const char* target : kSeekTargetsText) {
            const std::string command = "ffmpeg -loglevel error -threads " +
                                        std::to_string(decoderThreads()) + " -ss " + target +
                                        " -i " + video + " -frames:v 1 -f null -";
            benchmark::DoNotOptimize(std::system(command.c_str()));
        }
    }
    state.counters["ms_per_seek"] = msPerSeek(state, started);
}
BENCHMARK(FfmpegCommandSeekAndDecodeOne720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::printf("decoder threads: %d\n", decoderThreads());
    zorvik::bench::MedianRatioReporter reporter("FfmpegCommandDecode720x1280");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    const auto seek = reporter.time("PlayerSeekAndShow720x1280");
    const auto ffmpegSeek = reporter.time("FfmpegCommandSeekAndDecodeOne720x1280");
    if (seek && ffmpegSeek && *ffmpegSeek > 0) {
        std::printf("  player seek / ffmpeg command seek          %8.2f x\n", *seek / *ffmpegSeek);
    }
    return 0;
}
