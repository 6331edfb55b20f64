// Sampling 500 bound curves per frame: the animation pass's cost, a whole frame with it against
// the same frame with the animator switched off, and heap allocations per frame after warm-up
// (counted by replacing the global operator new; C libraries' malloc is not counted).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "bench/home/AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RegisterTypes.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RegisterTypes.h"

namespace {

using namespace eng;

constexpr int kObjects = 100;
constexpr int kCurvesPerObject = 5;  // 500 curves

// Receives the clip's events, as a theme's photo groups would.
class Beats : public Component {
  public:
    int count = 0;
    void Tick() { ++count; }
};

// A theme of 100 images, each moved, scaled, turned and faded by a 4 s looping clip of cubic
// keys, with an event every half second.
std::string controllerJson() {
    std::string curves;
    const char* properties[kCurvesPerObject] = {"anchoredPosition.x", "anchoredPosition.y",
                                                "localScale.x", "rotation", "color.a"};
    for (int i = 0; i < kObjects; ++i) {
        for (int p = 0; p < kCurvesPerObject; ++p) {
            const std::string type = p == 4 ? "Image" : "RectTransform";
            if (!curves.empty()) {
                curves += ",";
            }
            curves += R"({"path": "Item)" + std::to_string(i) + R"(", "type": ")" + type +
                      R"(", "property": ")" + properties[p] +
                      R"(", "interpolation": "cubic", "keys": [[0, 0, 0, 1], [1, 0.5, 1, 1],
                         [2, 1, 0, 0], [3, 0.25, -1, -1], [4, 0, 0, 0]]})";
        }
    }
    std::string events;
    for (int e = 0; e < 8; ++e) {
        events += std::string(e == 0 ? "" : ",") + R"({"time": )" + std::to_string(e * 0.5) +
                  R"(, "method": "Tick"})";
    }
    return R"({"clips": [{"name": "Theme", "length": 4, "wrapMode": "loop", "curves": [)" + curves +
           R"(], "events": [)" + events + R"(]}],
           "layers": [{"states": [{"name": "Theme", "clip": "Theme"}]}]})";
}

struct Rig {
    Rig() : scene("bench"), clock(1.0 / 30.0) {
        ui::registerTypes();
        anim::registerTypes();
        Registry::instance().add<Beats>("Beats").method("Tick", &Beats::Tick);
        Time::reset();
        Object& theme = Object::create("Theme", &scene.root());
        theme.addComponent<Beats>();
        for (int i = 0; i < kObjects; ++i) {
            Object::create("Item" + std::to_string(i), &theme).addComponent<ui::Image>();
        }
        animator = &theme.addComponent<Animator>();
        animator->setController(AnimatorController::fromText(controllerJson(), "bench"));
        for (int i = 0; i < 60; ++i) {  // warm-up: binding, first Start, capacities
            frame();
        }
    }
    void frame() {
        clock.advanceFrame();
        Time::beginFrame(clock);
        scene.runFrame(nullptr);
    }

    Scene scene;
    FixedStepClock clock;
    Animator* animator = nullptr;
};

Rig& rig() {
    static Rig r;
    return r;
}

void runFrames(benchmark::State& state, bool animated) {
    Rig& r = rig();
    r.animator->setEnabled(animated);
    r.frame();
    const long long before = zorvik::bench::AllocationCounter::count();
    for (auto _ : state) {
        r.frame();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(zorvik::bench::AllocationCounter::count() - before) /
        static_cast<double>(state.iterations());
    state.counters["curves"] = animated ? kObjects * kCurvesPerObject : 0;
}

void BM_PlainFrame(benchmark::State& state) {
    runFrames(state, false);
}
void BM_AnimatedFrame(benchmark::State& state) {
    runFrames(state, true);
}

// The animation pass alone: 500 curves sampled and written, events dispatched.
void BM_AnimationPass(benchmark::State& state) {
    Rig& r = rig();
    r.animator->setEnabled(true);
    r.frame();
    const long long before = zorvik::bench::AllocationCounter::count();
    for (auto _ : state) {
        r.clock.advanceFrame();
        Time::beginFrame(r.clock);
        r.scene.animate();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(zorvik::bench::AllocationCounter::count() - before) /
        static_cast<double>(state.iterations());
}

BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationPass)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                cpuTime[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpuTime;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plain = reporter.cpuTime.find("BM_PlainFrame");
    const auto animated = reporter.cpuTime.find("BM_AnimatedFrame");
    const auto pass = reporter.cpuTime.find("BM_AnimationPass");
    if (plain != reporter.cpuTime.end() && animated != reporter.cpuTime.end() &&
        pass != reporter.cpuTime.end()) {
        std::printf("animation pass: %.4f ms per frame for %d curves (target 0.2 ms)\n",
                    pass->second, kObjects * kCurvesPerObject);
        std::printf("animated / plain frame time ratio: %.3f\n", animated->second / plain->second);
    }
    benchmark::Shutdown();
    return 0;
}
