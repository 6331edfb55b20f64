// Picking a 24-megapixel photo while frames run: the photo (a 6000 x 4000 JPEG made here) is
// loaded with ImageFileLoader at full size and shown full screen at 720 x 1280, frames being
// drawn all the while, as the crop screen does. Reported against a plain frame of the same
// scene in the same run: the longest frame while it loads and for the frames after it arrives
// (the first draws and the settled copy), and the resident memory after the photo is released
// against before it was loaded.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/support/MedianRatioReporter.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFileLoader.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using namespace eng;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
// Frames drawn after the photo arrives: the first draws from its halvings and the one that makes
// the settled screen-sized copy.
constexpr int kFramesAfterArrival = 12;

// What the photo case measured, for the summary at the end.
double gLongestFrameMs = 0.0;
long gRssGrowthBytes = 0;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A camera-like picture: smooth gradients with fine noise, so the JPEG is as big as a real one.
const std::filesystem::path& photoFile() {
    static const std::filesystem::path file = [] {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(kPhotoWidth) * kPhotoHeight * 3);
        unsigned seed = 12345;
        for (int y = 0; y < kPhotoHeight; ++y) {
            for (int x = 0; x < kPhotoWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 16) % 24) - 12;
                unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kPhotoWidth + x) * 3];
                p[0] =
                    static_cast<unsigned char>(std::clamp(x * 255 / kPhotoWidth + noise, 0, 255));
                p[1] =
                    static_cast<unsigned char>(std::clamp(y * 255 / kPhotoHeight + noise, 0, 255));
                p[2] = static_cast<unsigned char>(
                    std::clamp(128 + static_cast<int>(100 * std::sin(x * 0.01)) + noise, 0, 255));
            }
        }
        tjhandle handle = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(handle, rgb.data(), kPhotoWidth, kPhotoWidth * 3, kPhotoHeight, TJPF_RGB, &jpeg,
                    &size, TJSAMP_420, 92, 0);
        const auto path = std::filesystem::temp_directory_path() /
                          ("zorvik-bench-24mp-" + std::to_string(getpid()) + ".jpg");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(jpeg), size);
        tjFree(jpeg);
        tjDestroy(handle);
        std::printf("24 MP test photo: %s, %.1f MiB\n", path.c_str(), size / 1048576.0);
        return path;
    }();
    return file;
}

// The crop screen's shape: a background, the photo covering the screen, a caption over it.
struct CropLikeScene {
    CropLikeScene() : scene("bench"), clock(1.0 / 60.0) {
        render::Screen::setSize(kWidth, kHeight);
        Object& canvasObject = Object::create("Canvas", &scene.root());
        canvasObject.addComponent<ui::Canvas>();
        auto& background = Object::create("Background", &canvasObject).addComponent<ui::Image>();
        stretch(background.gameObject());
        background.color = Color::fromBytes(0x20, 0x1E, 0x2A);
        photo = &Object::create("Photo", &canvasObject).addComponent<ui::Image>();
        stretch(photo->gameObject());
        photo->cropToFill = true;
        auto& caption = Object::create("Hint", &canvasObject).addComponent<ui::Text>();
        caption.text = "Drag to move, pinch to zoom";
        caption.fontSize = 28;
        caption.rectTransform().setSizeDelta({600, 60});
        camera = &Object::create("Camera", &scene.root()).addComponent<render::Camera>();
        camera->root.reset(&canvasObject);
        target = render::Texture::create(kWidth, kHeight);
    }
    static void stretch(Object& o) {
        o.rectTransform().setAnchors({0, 0}, {1, 1});
        o.rectTransform().setSizeDelta({});
    }
    // One frame as the host runs it; returns how long it took.
    double frame() {
        const auto start = Clock::now();
        clock.advanceFrame();
        Time::beginFrame(clock);
        scene.update();
        scene.stepRoutines(RoutinePhase::Frame);
        scene.lateUpdate();
        camera->render(*target);
        scene.endFrame();
        benchmark::DoNotOptimize(target->data());
        return milliseconds(Clock::now() - start);
    }

    Scene scene;
    FixedStepClock clock;
    ui::Image* photo = nullptr;
    render::Camera* camera = nullptr;
    std::shared_ptr<render::Texture> target;
};

// Loads the photo while frames run, shows it, releases it; returns the longest frame.
double loadShowAndRelease(CropLikeScene& s) {
    render::DecodeOptions options;
    options.readable = false;
    options.mipmap = true;
    auto loader = render::ImageFileLoader::load(photoFile(), options);
    double longest = 0.0;
    while (!loader->isDone()) {
        longest = std::max(longest, s.frame());
    }
    {
        const auto start = Clock::now();
        s.photo->setTexture(loader->texture());  // the frame that receives the photo
        longest = std::max(longest, milliseconds(Clock::now() - start) + s.frame());
    }
    for (int i = 0; i < kFramesAfterArrival; ++i) {
        longest = std::max(longest, s.frame());
    }
    // Replaced or deleted: the app destroys the texture at once and the image shows none.
    std::shared_ptr<render::Texture> texture = loader->texture();
    loader.reset();
    s.photo->setTexture(nullptr);
    texture->destroy();
    texture.reset();
    s.frame();
    return longest;
}

void BM_PlainFrame(benchmark::State& state) {
    CropLikeScene s;
    auto screenSized = render::Texture::create(1080, 1920);
    screenSized->fill(Color::fromBytes(0x40, 0x80, 0xC0));
    s.photo->setTexture(screenSized);
    for (int i = 0; i < 10; ++i) {
        s.frame();  // settled
    }
    for (auto _ : state) {
        s.frame();
    }
}

void BM_Pick24MegapixelPhoto(benchmark::State& state) {
    CropLikeScene s;
    s.frame();
    photoFile();
    loadShowAndRelease(s);  // warms the decode workers and the allocator's arenas
    const long before = residentBytes();
    double longest = 0.0;
    long worstGrowth = 0;
    for (auto _ : state) {
        longest = std::max(longest, loadShowAndRelease(s));
        worstGrowth = std::max(worstGrowth, residentBytes() - before);
    }
    gLongestFrameMs = longest;
    gRssGrowthBytes = worstGrowth;
    state.counters["longest_frame_ms"] = longest;
    state.counters["rss_growth_KiB"] = static_cast<double>(worstGrowth) / 1024.0;
}

BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Pick24MegapixelPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    zorvik::bench::MedianRatioReporter reporter("BM_PlainFrame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    if (const auto plain = reporter.time("BM_PlainFrame"); plain && *plain > 0) {
        std::printf(
            "  longest frame while a 24 MP photo loads %8.2f ms = %.2f x a plain frame "
            "(budget 25 ms)\n",
            gLongestFrameMs, gLongestFrameMs / *plain);
    }
    std::printf(
        "  resident memory after releasing it        %+8.1f KiB against before (limit "
        "1024 KiB)\n",
        static_cast<double>(gRssGrowthBytes) / 1024.0);
    std::filesystem::remove(photoFile());
    return 0;
}
