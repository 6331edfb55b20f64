// The visualiser and the burn at 720 x 1280 on one core (run under taskset -c 0): a ring of 256
// bars (each an image with a capped child) whose scales follow a playing song's spectrum, updated
// and drawn once per frame; the update alone with its allocations per frame; a full-screen photo
// drawn through the dissolve material half burnt; against a plain full-screen paint of one image
// in the same run. The program ends with every case's median in ms and as a ratio of the plain
// paint's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/audio/logoVisual.h"
#include "bench/home/AllocationCounter.h"
#include "bench/support/MedianRatioReporter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Camera.h"
#include "engine/render/DissolveShader.h"
#include "engine/render/Material.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace {

using namespace eng;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

std::shared_ptr<render::Texture> gradient(int w, int h) {
    auto t = render::Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            t->setPixel(x, y, {static_cast<float>(x) / w, static_cast<float>(y) / h, 0.5f, 1});
        }
    }
    t->apply();
    return t;
}

// A chord with a bass note, so the low bars move.
std::shared_ptr<audio::AudioClip> chord(double seconds) {
    const int rate = 48000;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate) * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (const double hz : {55.0, 220.0, 277.2, 329.6, 1760.0}) {
            v += 0.15 * std::sin(2.0 * std::numbers::pi * hz * t);
        }
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(v);
    }
    return audio::AudioClip::create("chord", std::move(samples), 2, rate);
}

struct Stage {
    explicit Stage(const std::string& canvasChildren) : scene("bench"), clock(1.0 / 60.0) {
        zorvik::registerAppTypes();
        render::Screen::reset();
        Time::reset();
        audio::AudioEngine::startOffline(60);
        const std::string prefab = R"({"name": "Canvas", "components": [{"type": "Canvas"}],
            "children": [)" + canvasChildren +
                                   "]}";
        canvas = &Prefab::fromString(prefab, "visualiser bench").instantiate(&scene.root());
        camera = &Object::create("Camera", &scene.root()).addComponent<render::Camera>();
        camera->root.reset(canvas);
        auto& music = Object::create("Music", &scene.root()).addComponent<audio::AudioSource>();
        music.setClip(chord(600.0));
        music.Play();
        target = render::Texture::create(kWidth, kHeight);
        for (int i = 0; i < 10; ++i) {
            step();
        }
    }
    ~Stage() {
        audio::AudioEngine::shutdown();
        Time::reset();
    }
    void step() {
        clock.advanceFrame();
        Time::beginFrame(clock);
        scene.runFrame({});
        audio::AudioEngine::renderFrame();
    }

    Scene scene;
    FixedStepClock clock;
    Object* canvas = nullptr;
    render::Camera* camera = nullptr;
    std::shared_ptr<render::Texture> target;
};

constexpr const char* kRing = R"({"name": "Visual", "components": [{"type": "logoVisual",
    "fields": {"bar": "@/Canvas/Visual/Bar", "barParent": "@/Canvas/Visual/Bars", "sclaingY": 12,
      "gradient": [{"time": 0, "color": "#FFD200"}, {"time": 1, "color": "#F7971E"}]}}],
    "children": [
      {"name": "Bar", "active": false, "rect": {"pivot": [0.5, 0], "sizeDelta": [24, 40]},
       "components": [{"type": "Image"}],
       "children": [{"name": "Cap", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                     "pivot": [0.5, 1], "sizeDelta": [0, 6]}, "components": [{"type": "Image"}]}]},
      {"name": "Bars"}]})";

void BM_ReferencePlainPaint(benchmark::State& state) {
    auto image = gradient(kWidth, kHeight);
    auto target = render::Texture::create(kWidth, kHeight);
    render::CairoContextPtr cr(cairo_create(target->surface()));
    for (auto _ : state) {
        cairo_set_source_surface(cr.get(), image->surface(), 0, 0);
        cairo_paint(cr.get());
        cairo_surface_flush(target->surface());
        benchmark::DoNotOptimize(target->data());
    }
}

void BM_RingOf256BarsFrame(benchmark::State& state) {
    Stage stage(kRing);
    for (auto _ : state) {
        stage.step();
        stage.camera->render(*stage.target);
        benchmark::DoNotOptimize(stage.target->data());
    }
}

// The visualiser's own work: the spectrum read and 256 scales set, with the allocations it makes.
void BM_RingOf256BarsUpdateOnly(benchmark::State& state) {
    Stage stage(kRing);
    auto* visual = stage.scene.findByPath("/Canvas/Visual")->getComponent<zorvik::logoVisual>();
    const long long before = zorvik::bench::AllocationCounter::count();
    for (auto _ : state) {
        visual->AnalyzeSound();
        visual->UpdateVisual();
        benchmark::DoNotOptimize(visual->spectrum.data());
    }
    state.counters["allocations/frame"] =
        static_cast<double>(zorvik::bench::AllocationCounter::count() - before) /
        static_cast<double>(state.iterations());
}

void BM_FullScreenBurnFrame(benchmark::State& state) {
    Stage stage(R"({"name": "Photo", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                    "sizeDelta": [0, 0]}, "components": [{"type": "Image"}]})");
    auto* image = stage.scene.findByPath("/Canvas/Photo")->getComponent<ui::Image>();
    image->sprite = render::Sprite::create(gradient(kWidth, kHeight));
    image->material =
        std::make_shared<render::Material>(std::string(render::DissolveShader::kName));
    float cutoff = 0.4f;
    for (auto _ : state) {
        // A moving cutoff, as in a burn: nothing can be reused from the frame before.
        cutoff = cutoff > 0.6f ? 0.4f : cutoff + 0.01f;
        image->material->setFloat("_Cutoff", cutoff);
        stage.step();
        stage.camera->render(*stage.target);
        benchmark::DoNotOptimize(stage.target->data());
    }
}

// The dissolve pass alone over a full-screen element's pixels.
void BM_FullScreenDissolvePassOnly(benchmark::State& state) {
    auto pixels = gradient(kWidth, kHeight);
    auto source = gradient(kWidth, kHeight);
    render::Material material{std::string(render::DissolveShader::kName)};
    material.setFloat("_Cutoff", 0.5f);
    for (auto _ : state) {
        std::copy_n(source->data(), static_cast<std::size_t>(kWidth) * kHeight, pixels->data());
        render::ShaderInput input{*pixels, nullptr, material, 1.0f};
        material.shader()->process(input);
        benchmark::DoNotOptimize(pixels->data());
    }
}

void BM_FullScreenPhotoFrame(benchmark::State& state) {
    Stage stage(R"({"name": "Photo", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                    "sizeDelta": [0, 0]}, "components": [{"type": "Image"}]})");
    auto* image = stage.scene.findByPath("/Canvas/Photo")->getComponent<ui::Image>();
    image->sprite = render::Sprite::create(gradient(kWidth, kHeight));
    for (auto _ : state) {
        stage.step();
        stage.camera->render(*stage.target);
        benchmark::DoNotOptimize(stage.target->data());
    }
}

BENCHMARK(BM_ReferencePlainPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RingOf256BarsFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RingOf256BarsUpdateOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FullScreenPhotoFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FullScreenDissolvePassOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FullScreenBurnFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    zorvik::bench::MedianRatioReporter reporter("BM_ReferencePlainPaint");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    return 0;
}
