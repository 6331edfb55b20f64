// Playing a 720 x 1280 H.264 video full screen in the real window (SDL on a virtual X server, the
// window at its default 405 x 720): the main thread's CPU time per frame while the player plays
// it, against the same window showing a full-screen 720 x 1280 picture that changes every frame
// by a plain copy of prepared pixels (what any new picture a frame costs the window: drawing it
// scaled into the frame and handing the frame to SDL) in the same run. A case's time is the main
// thread's CPU time per drawn frame; the program ends with each case's median as a ratio of the
// reference's. Run it under taskset (one core).

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/MedianRatioReporter.h"
#include "engine/core/Object.h"
#include "engine/host/WindowHost.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/support/FrameDriver.h"

namespace {

using eng::media::MediaPlayer;
using eng::media::MediaPlayerEvent;

constexpr int kFrames = 240;

const std::string& portraitVideo() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "zorvik-bench-window-720x1280.mp4").string();
        const std::string command =
            "ffmpeg -loglevel error -y -f lavfi -i \"testsrc2=s=720x1280:r=30:d=10\" -c:v libx264 "
            "-preset veryfast -crf 23 -pix_fmt yuv420p -g 90 -movflags +faststart " +
            file;
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A scene with one full-screen picture on a canvas, shown by the real window.
struct WindowScene {
    WindowScene() {
        auto& canvas = eng::Object::create("Canvas", &driver.scene().root());
        canvas.addComponent<eng::ui::Canvas>();
        auto& picture = eng::Object::create("Picture", &canvas);
        picture.rectTransform().setAnchors({0, 0}, {1, 1});
        picture.rectTransform().setSizeDelta({});
        image = &picture.addComponent<eng::ui::RawImage>();
        host = std::make_unique<eng::host::WindowHost>(eng::host::WindowHost::Options{},
                                                       eng::host::FrameHooks{});
    }
    // One window frame; returns the main thread's CPU seconds for it.
    double frame() {
        const double before = threadCpuSeconds();
        host->runOneFrame();
        return threadCpuSeconds() - before;
    }

    eng::testing::FrameDriver driver;
    eng::ui::RawImage* image = nullptr;
    std::unique_ptr<eng::host::WindowHost> host;
};

void averageCounters(benchmark::State& state) {
    for (auto& [name, counter] : state.counters) {
        counter.value /= static_cast<double>(state.iterations());
    }
}

// The time of a case is the main thread's CPU time per drawn frame (a frame that showed a new
// picture; the window skips frames in which nothing changed); per window frame as a counter.
void finishIteration(benchmark::State& state, const WindowScene& window, double cpuSeconds,
                     std::int64_t drawnBefore) {
    const auto drawn = window.host->framesDrawn() - drawnBefore;
    state.SetIterationTime(cpuSeconds / static_cast<double>(std::max<std::int64_t>(drawn, 1)));
    state.counters["main_thread_ms_per_window_frame"] += 1000.0 * cpuSeconds / kFrames;
    state.counters["drawn_frames"] += static_cast<double>(drawn);
}

void WindowPlayingVideo720x1280(benchmark::State& state) {
    if (portraitVideo().empty()) {
        state.SkipWithError("the ffmpeg command could not make the video");
        return;
    }
    WindowScene window;
    auto& player =
        eng::Object::create("Player", &window.driver.scene().root()).addComponent<MediaPlayer>();
    bool finished = false;
    player.addListener([&](MediaPlayer&, MediaPlayerEvent event, const std::string&) {
        finished = finished || event == MediaPlayerEvent::FinishedPlaying;
    });
    player.open(portraitVideo());
    while (!player.isPlaying()) {
        window.frame();
    }
    window.image->texture = player.currentTexture();
    for (int i = 0; i < 10; ++i) {
        window.frame();
    }
    for (auto _ : state) {
        const std::int64_t drawnBefore = window.host->framesDrawn();
        double cpu = 0;
        for (int i = 0; i < kFrames; ++i) {
            if (finished) {
                finished = false;
                player.play();  // from the start again
            }
            cpu += window.frame();
        }
        finishIteration(state, window, cpu, drawnBefore);
    }
    averageCounters(state);
}
BENCHMARK(WindowPlayingVideo720x1280)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void WindowChangingPicture720x1280(benchmark::State& state) {
    WindowScene window;
    auto shown = eng::render::Texture::create(720, 1280);
    std::shared_ptr<eng::render::Texture> prepared[2] = {eng::render::Texture::create(720, 1280),
                                                         eng::render::Texture::create(720, 1280)};
    prepared[0]->fill({0.8f, 0.2f, 0.1f, 1});
    prepared[1]->fill({0.1f, 0.3f, 0.9f, 1});
    window.image->texture = shown;
    const std::size_t bytes = static_cast<std::size_t>(shown->stridePixels()) * 4 * 1280;
    for (auto _ : state) {
        const std::int64_t drawnBefore = window.host->framesDrawn();
        double cpu = 0;
        for (int i = 0; i < kFrames; ++i) {
            const double before = threadCpuSeconds();
            std::memcpy(shown->data(), prepared[i % 2]->data(), bytes);
            shown->apply();
            cpu += threadCpuSeconds() - before + window.frame();
        }
        finishIteration(state, window, cpu, drawnBefore);
    }
    averageCounters(state);
}
BENCHMARK(WindowChangingPicture720x1280)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::filesystem::path xvfb = zorvik::e2e::findInPath("Xvfb");
    if (xvfb.empty()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 1;
    }
    zorvik::e2e::VirtualDisplay display(xvfb, std::filesystem::temp_directory_path(), 170);
    if (display.display().empty()) {
        std::fprintf(stderr, "no virtual display could be started\n");
        return 1;
    }
    ::setenv("DISPLAY", display.display().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    zorvik::bench::MedianRatioReporter reporter("WindowChangingPicture720x1280");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    return 0;
}
