// The editor's preview of the heaviest sample template (Disco Fever: six photo places with their
// frames, the decoration layer, three lyrics groups with per-character entrances, the beat
// overlay) in the real main scene at 720 x 1280, on one core (run under taskset -c 0):
//  - a whole frame in steady playback around a lyrics line change, with the heap allocations
//    per frame as a counter, against a plain full-screen paint of one image in the same run;
//  - opening the downloaded template to its first played frame, song decode and theme bundle
//    included (the first open of the run is its first iteration).
//  - applying a magic effect and a lyrics theme with the six sample photos in: the longest frame;
//  - the steady preview frame with the photos, the magic effect and the lyrics theme.
// The program ends with every case's median as a ratio of the plain paint's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/editor/EditorRig.h"
#include "bench/home/AllocationCounter.h"
#include "bench/support/MedianRatioReporter.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Texture.h"

namespace zorvik::bench {
namespace {

constexpr const char* kHeaviestTemplate = "disco_fever";
// Its second line starts at 4.8 s: the measured frames see the first line out and the second
// come in, character by character.
constexpr double kSteadyFrom = 4.3;
constexpr int kFramesPerRepetition = 60;
// The heaviest sample magic effect (photos, two decoration layers, confetti, overlay, caption)
// and a lyrics theme.
constexpr const char* kHeaviestMagic = "confetti_pop_magic";
constexpr const char* kLyricsTheme = "typewriter_lyrics";

// Made by the first case that needs it and ended in main, before the program's statics go.
std::unique_ptr<EditorRig> editorRig;

EditorRig& rig() {
    if (!editorRig) {
        editorRig = std::make_unique<EditorRig>(kHeaviestTemplate);
    }
    return *editorRig;
}

std::shared_ptr<eng::render::Texture> photo(int w, int h) {
    auto t = eng::render::Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(w);
            const float fy = static_cast<float>(y) / static_cast<float>(h);
            t->setPixel(x, y,
                        {0.5f + 0.5f * std::sin(fx * 6), fy, 0.5f + 0.5f * std::cos(fy * 4), 1});
        }
    }
    t->apply();
    return t;
}

void BM_ReferencePlainPaint(benchmark::State& state) {
    auto image = photo(EditorRig::kWidth, EditorRig::kHeight);
    auto target = eng::render::Texture::create(EditorRig::kWidth, EditorRig::kHeight);
    eng::render::CairoContextPtr cr(cairo_create(target->surface()));
    for (auto _ : state) {
        cairo_set_source_surface(cr.get(), image->surface(), 0, 0);
        cairo_paint(cr.get());
        cairo_surface_flush(target->surface());
        benchmark::DoNotOptimize(target->data());
    }
}

void BM_OpenTemplateToFirstPlayedFrame(benchmark::State& state) {
    EditorRig& editor = rig();
    for (auto _ : state) {
        editor.open();
        state.PauseTiming();
        editor.leave();
        state.ResumeTiming();
    }
}

void BM_EditorPreviewFrame(benchmark::State& state) {
    EditorRig& editor = rig();
    if (!editor.playing()) {
        editor.open();
    }
    editor.restart();
    editor.advance(kSteadyFrom);
    const long long before = AllocationCounter::count();
    for (auto _ : state) {
        editor.frame();
    }
    const long long allocations = AllocationCounter::count() - before;
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["song_s"] = editor.songTime();
    if (!editor.playing()) {
        state.SkipWithError("the preview stopped playing");
    }
}

// With the six sample photos in, a magic effect goes in place of the theme and a lyrics theme into
// its layer, each as its button applies one that is on the device: the iteration's time is the
// longest single frame from the tap until a second after it plays.
void BM_ApplyEffectLongestFrame(benchmark::State& state, const std::string& bundle, bool isLyrics) {
    EditorRig& editor = rig();
    if (!editor.playing()) {
        editor.open();
    }
    editor.fillPhotos(EditorRig::samplePhotos());
    for (auto _ : state) {
        state.SetIterationTime(editor.applyEffect(bundle, isLyrics));
    }
    if (!editor.playing()) {
        state.SkipWithError("the preview stopped playing");
    }
}

// The preview frame of BM_EditorPreviewFrame with the photos in, a magic effect with confetti in
// place of the theme and a lyrics theme over it.
void BM_EditorPreviewFrameWithMagicAndLyricsTheme(benchmark::State& state) {
    EditorRig& editor = rig();
    if (!editor.playing()) {
        editor.open();
    }
    editor.fillPhotos(EditorRig::samplePhotos());
    editor.applyEffect(kHeaviestMagic, false);
    editor.applyEffect(kLyricsTheme, true);
    editor.restart();
    editor.advance(kSteadyFrom);
    for (auto _ : state) {
        editor.frame();
    }
    state.counters["song_s"] = editor.songTime();
    if (!editor.playing()) {
        state.SkipWithError("the preview stopped playing");
    }
}

BENCHMARK(BM_ReferencePlainPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenTemplateToFirstPlayedFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);
BENCHMARK(BM_EditorPreviewFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFramesPerRepetition)
    ->Repetitions(9)
    ->ReportAggregatesOnly(false);
BENCHMARK_CAPTURE(BM_ApplyEffectLongestFrame, magic, kHeaviestMagic, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK_CAPTURE(BM_ApplyEffectLongestFrame, lyrics, kLyricsTheme, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(BM_EditorPreviewFrameWithMagicAndLyricsTheme)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFramesPerRepetition)
    ->Repetitions(9)
    ->ReportAggregatesOnly(false);

}  // namespace
}  // namespace zorvik::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    zorvik::bench::MedianRatioReporter reporter("BM_ReferencePlainPaint");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    zorvik::bench::editorRig.reset();
    reporter.printRatios();
    return 0;
}
