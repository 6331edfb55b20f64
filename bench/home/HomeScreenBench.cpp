// The home screen on a warm cache, with the app's main scene and the engine's renderer at
// 720 x 1280: building it (setButtons up to the first frame that shows the chosen list with its
// thumbnails) against a plain render of the same scene before it has lists, and a 500-row
// template list scrolling without pause against the same list standing still, with heap
// allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/MultipleCellTypesDemo.h"
#include "bench/home/AllocationCounter.h"
#include "bench/home/HomeSceneRig.h"
#include "bench/home/WarmHomeCache.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/RecycledListView.h"

namespace {

using zorvik::bench::AllocationCounter;
using zorvik::bench::HomeSceneRig;
using zorvik::bench::WarmHomeCache;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Frames a screen may take to show itself before the bench calls it broken.
constexpr int kFrameCap = 300;

// ---- building the home screen --------------------------------------------------------------

const WarmHomeCache& tenCategories() {
    static const WarmHomeCache cache(
        "build",
        {"New", "Love", "Party", "Chill", "Sad", "Friends", "Travel", "Retro", "Family", "Festive"},
        1000);
    return cache;
}

void BM_SetButtonsToFirstFrame(benchmark::State& state) {
    HomeSceneRig rig(tenCategories());
    const std::string shown = tenCategories().categories().front();  // "New" starts selected
    double built = 0.0;
    double setButtons = 0.0;
    double reference = 0.0;
    double homeFrame = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        rig.startScene();
        // Reference: one full-screen render of the same scene while it has no lists yet.
        const Clock::time_point plain = Clock::now();
        rig.render();
        reference += secondsSince(plain);

        const Clock::time_point start = Clock::now();
        rig.home().setButtons();
        setButtons += secondsSince(start);
        int n = 0;
        do {
            rig.frame();
            ++n;
        } while (!rig.listShown(shown) && n < kFrameCap);
        const double elapsed = secondsSince(start);
        state.SetIterationTime(elapsed);
        built += elapsed;
        frames += n;
        // For scale: a render of the finished home screen, which frames from now on cost.
        const Clock::time_point finished = Clock::now();
        rig.render();
        homeFrame += secondsSince(finished);
        if (n == kFrameCap) {
            state.SkipWithError("the home screen did not show its list");
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / iterations;
    state.counters["setButtons_ms"] = 1000.0 * setButtons / iterations;
    state.counters["first_frame_ms"] = 1000.0 * (built - setButtons) / iterations;
    state.counters["plain_frame_ms"] = 1000.0 * reference / iterations;
    state.counters["home_frame_ms"] = 1000.0 * homeFrame / iterations;
    state.counters["ratio_to_plain_frame"] = reference > 0.0 ? built / reference : 0.0;
}
BENCHMARK(BM_SetButtonsToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// ---- scrolling a long template list ---------------------------------------------------------

const WarmHomeCache& oneLongList() {
    static const WarmHomeCache cache("scroll", {"Love"}, 1000);  // two per row: 500 rows
    return cache;
}

class ScrollingList {
  public:
    explicit ScrollingList(float unitsPerFrame) : rig_(oneLongList()), speed_(unitsPerFrame) {
        rig_.startScene();
        rig_.home().setButtons();
        for (int n = 0; !rig_.listShown(category()) && n < kFrameCap; ++n) {
            rig_.frame();
        }
        list_ = &rig_.list(category());
    }

    static const std::string& category() { return oneLongList().categories().front(); }
    eng::ui::RecycledListView& list() { return *list_; }
    HomeSceneRig& rig() { return rig_; }

    // Moves the list on by the scroll speed (back to the top after the end), then runs a frame.
    void scrollOneFrame(bool render) {
        position_ += speed_;
        if (position_ > list_->contentLength() - static_cast<float>(HomeSceneRig::kHeight)) {
            position_ = 0.0f;
        }
        list_->setScrollPosition(position_);
        frame(render);
    }
    void frame(bool render) {
        if (render) {
            rig_.frame();
        } else {
            rig_.frameWithoutRender();
        }
    }
    float position() const { return position_; }

  private:
    HomeSceneRig rig_;
    eng::ui::RecycledListView* list_ = nullptr;
    float speed_;
    float position_ = 0.0f;
};

// Arguments: scroll speed in reference units per frame (40: a brisk drag, a row every nine
// frames; 160: a fling, about one row in two frames), and 1 to render each frame (0 runs the
// frame without its render, to tell the list's own work from the drawing).
void BM_ScrollTemplateList(benchmark::State& state) {
    // A little over whole units, so rows land between pixels as they do under a finger.
    ScrollingList s(static_cast<float>(state.range(0)) + 0.37f);
    const bool render = state.range(1) != 0;
    if (s.list().numberOfCells() != 500) {
        state.SkipWithError("the list does not have 500 rows");
        return;
    }
    for (int i = 0; i < 600; ++i) {  // warm-up: every recycled row bound several times over
        s.scrollOneFrame(render);
    }
    // Reference in the same run: the same list standing still. What a frame draws depends on how
    // much of which rows shows, so it stands at a dozen offsets across one row's height, ten
    // frames each after one that binds and draws what came into view.
    constexpr int kOffsets = 12;
    constexpr int kFramesPerOffset = 10;
    double stillSeconds = 0.0;
    long long stillAllocations = 0;
    const float base = s.position();
    for (int k = 0; k < kOffsets; ++k) {
        s.list().setScrollPosition(base + zorvik::MultipleCellTypesDemo::kTemplateRowSize *
                                              static_cast<float>(k) / kOffsets);
        s.frame(render);
        const long long allocationsBefore = AllocationCounter::count();
        const Clock::time_point still = Clock::now();
        for (int i = 0; i < kFramesPerOffset; ++i) {
            s.frame(render);
        }
        stillSeconds += secondsSince(still);
        stillAllocations += AllocationCounter::count() - allocationsBefore;
    }
    const double stillFrame = stillSeconds / (kOffsets * kFramesPerOffset);
    const double stillAllocationsPerFrame =
        static_cast<double>(stillAllocations) / (kOffsets * kFramesPerOffset);

    std::vector<double> frameSeconds;
    frameSeconds.reserve(static_cast<std::size_t>(state.max_iterations));
    const long long before = AllocationCounter::count();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        s.scrollOneFrame(render);
        frameSeconds.push_back(secondsSince(start));
    }
    const long long allocations = AllocationCounter::count() - before;
    const auto frames = static_cast<double>(frameSeconds.size());
    std::sort(frameSeconds.begin(), frameSeconds.end());
    double total = 0.0;
    for (double f : frameSeconds) {
        total += f;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["still_allocs_per_frame"] = stillAllocationsPerFrame;
    state.counters["still_frame_ms"] = 1000.0 * stillFrame;
    state.counters["ratio_to_still_frame"] = total / frames / stillFrame;
    state.counters["p99_frame_ms"] =
        1000.0 * frameSeconds[static_cast<std::size_t>(0.99 * (frames - 1))];
    state.counters["max_frame_ms"] = 1000.0 * frameSeconds.back();
}
BENCHMARK(BM_ScrollTemplateList)
    ->ArgsProduct({{40, 160}, {1, 0}})
    ->ArgNames({"units_per_frame", "render"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2000);

// What one newly bound template item costs the main thread before it is drawn: reading and
// decoding its cached thumbnail, as the row's image fetch does.
void BM_DecodeOneThumbnail(benchmark::State& state) {
    const std::string file =
        oneLongList().root() + "/00TestData/" + WarmHomeCache::thumbnailName(0);
    eng::render::DecodeOptions options;
    options.mipmap = false;
    for (auto _ : state) {
        eng::render::DecodeResult decoded = eng::render::ImageCodec::decodeFile(file, options);
        if (!decoded) {
            state.SkipWithError(decoded.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(decoded.texture);
    }
}
BENCHMARK(BM_DecodeOneThumbnail)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
