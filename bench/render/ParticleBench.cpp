// Particles at 720 x 1280 on one core (run under taskset -c 0): a ParticleSystem keeping about
// 300 particles alive (300 a second, one second each) stepped and drawn once per frame, with
// white particles (the sprite's own colours), with coloured ones (the sprite as a shape), with
// unturned ones, and the simulation step alone, against a plain full-screen paint of one image in
// the same run; the program ends with every case's median in ms and as a ratio of the plain
// paint's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/support/MedianRatioReporter.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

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

std::shared_ptr<render::Sprite> dot() {
    auto t = render::Texture::create(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
            t->setPixel(x, y, Color{1, 0.95f, 0.8f, std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f)});
        }
    }
    t->apply();
    return render::Sprite::create(t);
}

// A full-screen canvas with one confetti-like emitter over the whole screen, on a 60 fps clock.
struct ParticleScene {
    ParticleScene(bool coloured, bool rotated) : scene("bench"), clock(1.0 / 60.0) {
        render::Screen::reset();
        Time::reset();
        Object& canvasObject = Object::create("Canvas", &scene.root());
        canvasObject.addComponent<ui::Canvas>();
        camera = &Object::create("Camera", &scene.root()).addComponent<render::Camera>();
        camera->root.reset(&canvasObject);
        Object& o = Object::create("Confetti", &canvasObject);
        o.setActive(false);
        o.rectTransform().setAnchoredPosition({0, 600});
        system = &o.addComponent<render::ParticleSystem>();
        system->sprite = dot();
        system->setMaxParticles(400);
        system->rateOverTime = 300;
        system->startLifetime = {1.0f, 1.0f};
        system->startSpeed = {300, 900};
        system->startSize = {12, 40};
        if (rotated) {
            system->startRotation = {0, 360};
            system->rotationSpeed = {-180, 180};
        }
        system->emitAngle = 270;
        system->spreadAngle = 35;
        system->gravity = 400;
        system->shapeSize = {700, 20};
        system->randomSeed = 5;
        if (coloured) {
            system->startColor = {Color{1, 0.3f, 0.3f}, Color{0.3f, 0.5f, 1}};
        }
        o.setActive(true);
        target = render::Texture::create(kWidth, kHeight);
        // Two seconds to fill the pool to its steady count.
        for (int i = 0; i < 120; ++i) {
            step();
        }
    }

    void step() {
        clock.advanceFrame();
        Time::beginFrame(clock);
        scene.update();
        scene.lateUpdate();
        scene.endFrame();
    }

    Scene scene;
    FixedStepClock clock;
    render::Camera* camera = nullptr;
    render::ParticleSystem* system = nullptr;
    std::shared_ptr<render::Texture> target;
};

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

void particleFrames(benchmark::State& state, bool coloured, bool draw, bool rotated = true) {
    ParticleScene p(coloured, rotated);
    long live = 0;
    for (auto _ : state) {
        p.step();
        if (draw) {
            p.camera->render(*p.target);
            benchmark::DoNotOptimize(p.target->data());
        }
        live += p.system->particleCount();
    }
    state.counters["particles"] =
        static_cast<double>(live) / static_cast<double>(std::max<long>(1, state.iterations()));
}

void BM_ThreeHundredParticlesFrame(benchmark::State& state) {
    particleFrames(state, false, true);
}
void BM_ThreeHundredColouredParticlesFrame(benchmark::State& state) {
    particleFrames(state, true, true);
}
// Axis-aligned quads (no rotation): what the spin costs.
void BM_ThreeHundredUnrotatedParticlesFrame(benchmark::State& state) {
    particleFrames(state, false, true, false);
}
void BM_ThreeHundredParticlesSimulationOnly(benchmark::State& state) {
    particleFrames(state, false, false);
}

BENCHMARK(BM_ReferencePlainPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ThreeHundredParticlesFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ThreeHundredColouredParticlesFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ThreeHundredUnrotatedParticlesFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ThreeHundredParticlesSimulationOnly)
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
