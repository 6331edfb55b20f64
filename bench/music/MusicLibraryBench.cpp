// The music library in the app's main scene at 720 x 1280 on a warm cache (catalogue files of
// 1,000 songs): opening it (build and show, up to the first frame with the "Love" list's rows)
// against a plain render of the editor it opens over; the 1,000-song list scrolling without pause
// against the same list standing still, with heap allocations per frame after warm-up; and
// replacing the preview's song with a 4-minute MP3 (until the preview plays it) against decoding
// that MP3 on the calling thread, with the longest frame while it happens.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/MainScene.h"
#include "app/audio/AudioManager.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "bench/home/AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/host/FrameRenderer.h"
#include "engine/net/Network.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/RecycledListView.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zorvik::AudioManager;
using zorvik::FetchServerData;
using zorvik::bench::AllocationCounter;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kSongs = 1000;
// Limit on the frames spent waiting for the list, so a list that never appears cannot hang the
// program.
constexpr int kFrameCap = 300;

// The caller picks the pass: test_pass for the single fields of a song,
// homeContent_json_DecriptPass for the whole contents file. The vector is fixed, so equal input
// and pass give equal text.
std::string encrypt(const std::string& plain, const std::string& pass) {
    return zorvik::CryptoHelper::EncryptString(plain, zorvik::CryptoHelper::deriveKey(pass),
                                               zorvik::CryptoHelper::zeroVector());
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// function returns. Binary mode keeps them unchanged.
void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The main scene with the editor shown and the music catalogue of kSongs songs in the cache
// (every one in "Love"), held before the library is built: the network is never polled.
class MusicSceneRig {
  public:
    // Both server addresses point at a closed local port, so requests to them fail on this machine
    // and no outside server affects the timings. They are configured before startScene builds a
    // scene.
    MusicSceneRig() {
        const std::string nowhere =
            "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
        zorvik::Const::configure(nowhere, nowhere);
        eng::render::Screen::setSize(kWidth, kHeight);
        frame_ = eng::render::Texture::create(kWidth, kHeight);
    }
    // Members are destroyed in reverse order, which would free frame_ before driver_. The reset
    // ends the scene first, while the texture and the test environment still exist.
    ~MusicSceneRig() { driver_.reset(); }

    // Builds a fresh scene and leaves it with the editor showing. It must run before controller(),
    // library(), frame() or list() is used, and can be called again for another fresh scene.
    void startScene() {
        // Without this, make_unique would build the new scene while the old one was still alive,
        // and both would share the static instances.
        driver_.reset();
        driver_ = std::make_unique<eng::testing::FrameDriver>(1.0 / 60.0, zorvik::kMainSceneName,
                                                              zorvik::buildMainScene);
        frame();
        // Stopped so that the connection check does not run during the measured frames.
        controller().stopRoutine("checkInternetConnection");
        // An empty root_ marks the first start, so the catalogue is written once per rig and later
        // scenes find it already in the cache. The path is read after the first frame of the
        // scene.
        if (root_.empty()) {
            root_ = zorvik::Const::appDataStorePath;
            writeCatalogue();
        }
        eng::setActive(controller().mainScreen, false);
        eng::setActive(controller().loadingScreen, false);
        eng::setActive(controller().videoEditingScreen, true);
        // One frame with the new screen states, so that the switch to the editor is not part of
        // what a caller times next.
        frame();
    }
    static FetchServerData& controller() { return *FetchServerData::_instance; }
    static AudioManager& library() { return *AudioManager::_instance; }
    const std::string& root() const { return root_; }

    // Polls the network, then advances the scene by one step with render() as the drawing
    // callback.
    void frame() {
        eng::net::Network::poll();
        driver_->frame([this] { render(); });
    }
    // Draws the scene as it stands without advancing it, which makes it usable as the plain
    // reference.
    void render() { eng::host::FrameRenderer::render(*frame_); }

    // Needs the list object to exist; listShown() is the query that copes with its absence.
    eng::ui::RecycledListView& list() const {
        eng::Object* object = driver_->scene().root().findDeep("Love_ContentScroll");
        return *object->getComponent<eng::ui::RecycledListView>();
    }
    // A list that exists but is hidden, or has no row cells yet, does not count as shown.
    bool listShown() const {
        eng::Object* object = driver_->scene().root().findDeep("Love_ContentScroll");
        auto* view =
            object != nullptr ? object->getComponent<eng::ui::RecycledListView>() : nullptr;
        return view != nullptr && view->gameObject().activeInHierarchy() &&
               view->activeCellCount() > 0;
    }

  private:
    void writeCatalogue() const {
        // A brace list made up of string-keyed pairs becomes a JSON object, any other an array:
        // each category is an object, and the two together form an array. "Party" gets no songs.
        const nlohmann::json categories = {
            {"MUSIC_CATEGORY",
             {{{"name", "Love"}, {"image", "love.png"}}, {{"name", "Party"}, {"image", "p.png"}}}}};
        writeFile(root_ + "/00TestData/musiccategory.json", categories.dump());
        nlohmann::json records = nlohmann::json::array();
        for (int i = 0; i < kSongs; ++i) {
            const std::string title = "Song number " + std::to_string(i) + " of the long list";
            records.push_back(
                {{"name", encrypt(title, zorvik::Const::test_pass)},
                 {"zip", encrypt("song_" + std::to_string(i) + ".zip", zorvik::Const::test_pass)},
                 {"category", encrypt("Love", zorvik::Const::test_pass)}});
        }
        // The fields are already encrypted one by one; the whole document is then encrypted again
        // with a different pass. The category file above stays plain JSON.
        writeFile(root_ + "/00TestData/musiccontents.json",
                  encrypt(nlohmann::json{{"MUSIC_CONTENT", records}}.dump(),
                          zorvik::Const::homeContent_json_DecriptPass));
    }

    // Declared first, so it is set up before the other members and torn down after them.
    zorvik::testing::AppTestEnvironment env_{"bench-music"};
    std::unique_ptr<eng::testing::FrameDriver> driver_;
    std::shared_ptr<eng::render::Texture> frame_;
    std::string root_;
};

// Each iteration starts a new scene, so the library is built anew every time. Manual timing keeps
// the scene start and the reference render out of the reported time.
void BM_OpenLibraryToFirstFrame(benchmark::State& state) {
    MusicSceneRig rig;
    double opened = 0.0;
    double reference = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        rig.startScene();
        const Clock::time_point plain = Clock::now();
        rig.render();
        reference += secondsSince(plain);

        const Clock::time_point start = Clock::now();
        MusicSceneRig::library().setData();
        MusicSceneRig::library().openLibrary();
        int n = 0;
        // At least one frame is always run and timed, because the rows have to be drawn before the
        // library counts as open.
        do {
            rig.frame();
            ++n;
        } while (!rig.listShown() && n < kFrameCap);
        const double elapsed = secondsSince(start);
        state.SetIterationTime(elapsed);
        opened += elapsed;
        frames += n;
        // A wait that ran into the cap is reported as an error instead of passing as a
        // measurement.
        if (n == kFrameCap) {
            state.SkipWithError("the library did not show its list");
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / iterations;
    state.counters["plain_frame_ms"] = 1000.0 * reference / iterations;
    // Both sums cover the same iterations, so the count cancels out: 0.5 s of opening against 0.05
    // s of plain renders gives 10.
    state.counters["ratio_to_plain_frame"] = reference > 0.0 ? opened / reference : 0.0;
}
BENCHMARK(BM_OpenLibraryToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The phases depend on their order: open, warm up by scrolling, measure standing still, measure
// with the library closed, reopen, then time the scrolling.
void BM_ScrollSongList(benchmark::State& state) {
    MusicSceneRig rig;
    rig.startScene();
    MusicSceneRig::library().setData();
    MusicSceneRig::library().openLibrary();
    for (int n = 0; !rig.listShown() && n < kFrameCap; ++n) {
        rig.frame();
    }
    eng::ui::RecycledListView& list = rig.list();
    // The fraction makes positions fall between whole units: at 40 they run 40.37, 80.74, 121.11.
    const float speed = static_cast<float>(state.range(0)) + 0.37f;
    float position = 0.0f;
    auto scroll = [&] {
        position += speed;
        // Jumps back to the top once less than a screen height of content would remain, so
        // scrolling can go on for any number of frames.
        if (position > list.contentLength() - static_cast<float>(kHeight)) {
            position = 0.0f;
        }
        list.setScrollPosition(position);
        rig.frame();
    };
    // Warm-up: the whole list once (every row bound, every song's folder asked about once),
    // then a little more.
    const int warmUp = static_cast<int>(list.contentLength() / speed) + 600;
    // For a list 100,000 units long at 160.37 per frame, this is 623 + 600 = 1223 frames.
    for (int i = 0; i < warmUp; ++i) {
        scroll();
    }
    // Reference: the same list standing still, at offsets across one row.
    constexpr int kOffsets = 10;
    constexpr int kFramesPerOffset = 10;
    double stillSeconds = 0.0;
    long long stillAllocations = 0;
    // The offsets are 0, 10, up to 90 units past the last position. The frame right after each
    // move is left out, since it carries the cost of moving; the ten after it are counted.
    for (int k = 0; k < kOffsets; ++k) {
        list.setScrollPosition(position + 100.0f * static_cast<float>(k) / kOffsets);
        rig.frame();
        const long long allocationsBefore = AllocationCounter::count();
        const Clock::time_point still = Clock::now();
        for (int i = 0; i < kFramesPerOffset; ++i) {
            rig.frame();
        }
        stillSeconds += secondsSince(still);
        stillAllocations += AllocationCounter::count() - allocationsBefore;
    }
    const double stillFrame = stillSeconds / (kOffsets * kFramesPerOffset);
    // The editor under it with the library closed: what a frame of the scene allocates anyway.
    MusicSceneRig::library().closeLibrary();
    // Takes the cost of closing before counting starts.
    rig.frame();
    const long long closedBefore = AllocationCounter::count();
    for (int i = 0; i < 100; ++i) {
        rig.frame();
    }
    const double closedAllocations =
        static_cast<double>(AllocationCounter::count() - closedBefore) / 100.0;
    // Reopening causes work of its own, so ten frames pass before the scrolling is counted.
    MusicSceneRig::library().openLibrary();
    for (int i = 0; i < 10; ++i) {
        rig.frame();
    }
    std::vector<double> frameSeconds;
    const long long before = AllocationCounter::count();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        scroll();
        frameSeconds.push_back(secondsSince(start));
    }
    const long long allocations = AllocationCounter::count() - before;
    const auto frames = static_cast<double>(frameSeconds.size());
    std::sort(frameSeconds.begin(), frameSeconds.end());
    double total = 0.0;
    for (const double f : frameSeconds) {
        total += f;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["still_frame_ms"] = 1000.0 * stillFrame;
    state.counters["closed_allocs_per_frame"] = closedAllocations;
    state.counters["still_allocs_per_frame"] =
        static_cast<double>(stillAllocations) / (kOffsets * kFramesPerOffset);
    state.counters["ratio_to_still_frame"] = total / frames / stillFrame;
    // The times are sorted, so with 2000 frames the index is 0.99 * 1999 = 1979, which leaves 20
    // frames at or above that time.
    state.counters["p99_frame_ms"] =
        1000.0 * frameSeconds[static_cast<std::size_t>(0.99 * (frames - 1))];
}
// The fixed iteration count spares the library's usual trial runs, each of which would repeat the
// long setup and warm-up.
BENCHMARK(BM_ScrollSongList)
    ->Arg(40)
    ->Arg(160)
    ->ArgName("units_per_frame")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2000);

// A 4-minute stereo MP3 at 128 kbit/s, made once by ffmpeg.
const fs::path& fourMinuteSong() {
    // Runs once per process; an empty path tells the caller that the song could not be made.
    static const fs::path song = [] {
        const fs::path file = fs::temp_directory_path() / "zorvik-bench-four-minutes.mp3";
        // A file left by an earlier run is reused, so a change to the command takes effect only
        // after the old file is deleted.
        if (!fs::exists(file)) {
            const std::string command =
                "ffmpeg -y -v error -f lavfi -i 'sine=frequency=220:duration=240' -f lavfi -i "
                "'anoisesrc=d=240:a=0.05' -filter_complex amix=inputs=2 -ac 2 -b:a 128k '" +
                file.string() + "'";
            if (std::system(command.c_str()) != 0) {
                return fs::path();
            }
        }
        return file;
    }();
    return song;
}

// Each iteration decodes the song directly, then replaces the preview's song with it, so both sums
// come from the same conditions. The clip is destroyed between the two timed spans.
void BM_ReplaceSongWithFourMinuteMp3(benchmark::State& state) {
    if (fourMinuteSong().empty()) {
        state.SkipWithError("ffmpeg could not make the song");
        return;
    }
    MusicSceneRig rig;
    rig.startScene();
    FetchServerData& controller = MusicSceneRig::controller();
    double replaced = 0.0;
    double decoded = 0.0;
    double longestFrame = 0.0;
    for (auto _ : state) {
        const Clock::time_point direct = Clock::now();
        auto clip = eng::audio::AudioClip::load(fourMinuteSong());
        decoded += secondsSince(direct);
        clip->destroy();

        const Clock::time_point start = Clock::now();
        controller.setNewAudioLyrics(rig.root() + "/no-lyrics.json", fourMinuteSong().string());
        int n = 0;
        // Frames must keep running for the routine to advance. The cap ends the wait if it never
        // finishes.
        while (controller.isRoutineRunning("setNewLyricsData") && n < 100000) {
            const Clock::time_point frame = Clock::now();
            rig.frame();
            // The maximum over all iterations, not an average, so a single stall stays visible.
            longestFrame = std::max(longestFrame, secondsSince(frame));
            ++n;
        }
        const double elapsed = secondsSince(start);
        state.SetIterationTime(elapsed);
        replaced += elapsed;
        // The routine can end without success, so playback is checked before the result stands.
        if (!controller.video_audioSource->isPlaying()) {
            state.SkipWithError("the preview does not play the new song");
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["decode_on_the_spot_ms"] = 1000.0 * decoded / iterations;
    state.counters["ratio_to_decode"] = decoded > 0.0 ? replaced / decoded : 0.0;
    state.counters["longest_frame_ms"] = 1000.0 * longestFrame;
}
BENCHMARK(BM_ReplaceSongWithFourMinuteMp3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

// The standard main is enough here: the ratios are counters computed inside the cases, not by a
// reporter.
BENCHMARK_MAIN();
