// The song analysis and the beat detectors on music with known beats, through the real mixer,
// sampler and a default detector on the fixed clock, as a recording plays them.
//
//   bench_beats [--no-real]
//
// 1. The shared synthetic corpus (tests/support/BeatCorpus.h): precision, recall and F1 per track
//    at 30 and 60 fps against the true beat times (±70 ms), and the latency of each hit in frames
//    (the frame it fired in minus the frame that plays the beat). Tracks at 44.1 kHz, and MP3
//    copies of a few, go through a file and the app's decoder. The same tracks scored with
//    aubio's beat tracker, the established one Debian ships, for comparison.
// 2. The analysis time of a 4-minute song on one core, as a ratio against decoding the same song
//    from MP3 in the same run (what loading it costs anyway).
// 3. Real recordings: 30-second excerpts of free game music from Debian packages
//    (extremetuxracer-data, GPL-2+; frozen-bubble-data, GPL-2), installed here when missing and
//    cut at run time, scored against aubio's beats on the same excerpt. Nothing of it ships.

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/BeatAnalyzer.h"
#include "tests/app/audio/BeatTrackSupport.h"
#include "tests/support/BeatCorpus.h"

namespace {

namespace fs = std::filesystem;
using beat_corpus::Score;

struct Excerpt {
    const char* file;
    const char* package;
};

const Excerpt kRealMusic[] = {
    {"/usr/share/games/etr/music/calmrace-ks.ogg", "extremetuxracer-data"},
    {"/usr/share/games/etr/music/credits1-cp.ogg", "extremetuxracer-data"},
    {"/usr/share/games/etr/music/freezingpoint.ogg", "extremetuxracer-data"},
    {"/usr/share/games/etr/music/race1-jt.ogg", "extremetuxracer-data"},
    {"/usr/share/games/etr/music/spunkyrace-ks.ogg", "extremetuxracer-data"},
    {"/usr/share/games/etr/music/start1-jt.ogg", "extremetuxracer-data"},
    {"/usr/share/games/frozen-bubble/snd/frozen-mainzik-1p.ogg", "frozen-bubble-data"},
    {"/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.ogg", "frozen-bubble-data"},
    {"/usr/share/games/frozen-bubble/snd/introzik.ogg", "frozen-bubble-data"},
};
constexpr double kExcerptStart = 20.0;
constexpr double kExcerptSeconds = 30.0;
// Beats near an excerpt's ends are left out: a tracker needs a few beats to lock on.
constexpr double kScoredFrom = 2.0;
constexpr double kScoredTo = 28.0;

class ScratchDir {
  public:
    ScratchDir()
        : path_(fs::temp_directory_path() / ("zorvik-bench-beats-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

std::string quoted(const fs::path& p) {
    std::string out = "'";
    for (char c : p.string()) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The same, keeping the command's standard output in a file.
bool runInto(const std::string& command, const fs::path& out) {
    return std::system((command + " > " + quoted(out) + " 2>/dev/null").c_str()) == 0;
}

std::vector<double> readTimes(const fs::path& file) {
    std::vector<double> times;
    std::ifstream in(file);
    for (double t; in >> t;) {
        times.push_back(t);
    }
    return times;
}

// aubio's beats of a sound file, or nothing when aubio is not there.
std::vector<double> aubioBeats(const fs::path& wav, const ScratchDir& scratch) {
    const fs::path out = scratch / "aubio.txt";
    if (!runInto("aubio beat " + quoted(wav), out)) {
        return {};
    }
    return readTimes(out);
}

std::vector<double> within(const std::vector<double>& times, double from, double to) {
    std::vector<double> kept;
    std::copy_if(times.begin(), times.end(), std::back_inserter(kept),
                 [&](double t) { return t >= from && t <= to; });
    return kept;
}

// The decoded samples of a file at the mixer's format.
std::vector<float> decode(const fs::path& file) {
    auto clip = eng::audio::AudioClip::decode(file, {48000, 2});
    return *clip->data();
}

// Latency of each hit in frames: the frame a beat fired in (the log notes its start) minus the
// frame that plays the true beat.
// Latency of each hit in frames; "late" counts hits on neither the frame that plays the beat
// nor, for a beat within 10 ms of a frame boundary (the analysis places an onset to about that),
// the frame on the other side.
struct Latency {
    double mean = 0.0;
    int worst = 0;
    int offFrame = 0;
};

Latency latency(const std::vector<double>& fired, const std::vector<double>& truth, int fps) {
    std::vector<int> lags;
    int offFrame = 0;
    for (double t : truth) {
        for (double f : fired) {
            if (std::fabs(f - t) <= 0.070) {
                const auto frame = static_cast<int>(std::llround(f * fps));
                auto frameOf = [fps](double at) { return static_cast<int>(std::floor(at * fps)); };
                lags.push_back(frame - frameOf(t));
                if (frame != frameOf(t - 0.010) && frame != frameOf(t) &&
                    frame != frameOf(t + 0.010)) {
                    ++offFrame;
                }
                break;
            }
        }
    }
    Latency l;
    l.offFrame = offFrame;
    if (!lags.empty()) {
        l.mean = std::accumulate(lags.begin(), lags.end(), 0.0) / static_cast<double>(lags.size());
        l.worst = *std::max_element(lags.begin(), lags.end(),
                                    [](int a, int b) { return std::abs(a) < std::abs(b); });
    }
    return l;
}

void printRow(const std::string& name, const char* against, int fps, std::size_t truth,
              const std::vector<double>& fired, const Score& s, const Latency& l) {
    std::printf("%-24s %-7s %4d %6zu %6zu %6.3f %6.3f %6.3f %+7.2f %+5d %5d\n", name.c_str(),
                against, fps, truth, fired.size(), s.precision, s.recall, s.f1(), l.mean, l.worst,
                l.offFrame);
}

void printHeader(const char* title) {
    std::printf("\n%s\n%-24s %-7s %4s %6s %6s %6s %6s %6s %7s %5s %5s\n", title, "track", "truth",
                "fps", "beats", "fired", "P", "R", "F1", "lag", "worst", "late");
}

void corpus(const ScratchDir& scratch, bool& allPass) {
    printHeader("synthetic corpus, default detector (bias 1, timeStep 0.15 s) through the mixer");
    const bool haveAubio = run("command -v aubio");
    std::vector<std::string> aubioRows;
    for (const beat_corpus::Recipe& recipe : beat_corpus::corpus()) {
        const beat_corpus::Track track = beat_corpus::make(recipe);
        const fs::path wav = scratch / "track.wav";
        std::ofstream(wav, std::ios::binary) << beat_corpus::wavBytes(track);
        struct Variant {
            std::string name;
            std::vector<float> samples;
            int channels;
        };
        std::vector<Variant> variants;
        if (recipe.rate == 48000) {
            variants.push_back({recipe.name, track.samples, recipe.channels});
        } else {
            variants.push_back({recipe.name + " (WAV)", decode(wav), 2});
        }
        if (recipe.name == "kicks 120" || recipe.name == "sidechain 124" ||
            recipe.name == "44.1 kHz" || recipe.name == "mono") {
            const fs::path mp3 = scratch / "track.mp3";
            if (run("ffmpeg -y -i " + quoted(wav) + " -c:a libmp3lame -b:a 192k " + quoted(mp3))) {
                variants.push_back({recipe.name + " (MP3)", decode(mp3), 2});
            }
        }
        const std::vector<double> truth = within(track.beats, 0.15, track.seconds());
        for (Variant& v : variants) {
            for (const int fps : {30, 60}) {
                const std::vector<double> fired =
                    beat_test::detectBeats(v.samples, v.channels, 48000, fps);
                const Score s = beat_corpus::score(fired, truth);
                const bool padsOnly = truth.empty();
                const double perMinute = static_cast<double>(fired.size()) * 60.0 / track.seconds();
                const bool pass =
                    padsOnly ? perMinute <= 1.0 : s.precision >= 0.95 && s.recall >= 0.95;
                allPass = allPass && pass;
                printRow(v.name, "true", fps, truth.size(), fired, s, latency(fired, truth, fps));
                if (padsOnly) {
                    std::printf("%-24s %.2f false beats per minute\n", "", perMinute);
                }
            }
        }
        if (haveAubio) {
            const std::vector<double> beats =
                within(aubioBeats(wav, scratch), 0.15, track.seconds());
            const Score s = beat_corpus::score(beats, truth);
            char row[160];
            std::snprintf(row, sizeof row, "%-24s %6zu %6zu %6.3f %6.3f %6.3f", recipe.name.c_str(),
                          truth.size(), beats.size(), s.precision, s.recall, s.f1());
            aubioRows.emplace_back(row);
        }
    }
    if (haveAubio) {
        std::printf(
            "\nthe same tracks through aubio's beat tracker (aubio beat), against the true "
            "beats\n");
        std::printf("%-24s %6s %6s %6s %6s %6s\n", "track", "beats", "found", "P", "R", "F1");
        for (const std::string& row : aubioRows) {
            std::printf("%s\n", row.c_str());
        }
    }
}

template <typename F>
double bestOfThree(F&& work) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    return best;
}

void analysisTime(const ScratchDir& scratch) {
    beat_corpus::Recipe recipe = beat_corpus::recipe("kick snare hats 100");
    recipe.seconds = 240.0;
    const beat_corpus::Track track = beat_corpus::make(recipe);
    const fs::path wav = scratch / "long.wav";
    const fs::path mp3 = scratch / "long.mp3";
    std::ofstream(wav, std::ios::binary) << beat_corpus::wavBytes(track);
    if (!run("ffmpeg -y -i " + quoted(wav) + " -c:a libmp3lame -b:a 192k " + quoted(mp3))) {
        std::printf("\nanalysis time: ffmpeg could not make the MP3 reference\n");
        return;
    }
    std::size_t beats = 0;
    const double analysis = bestOfThree(
        [&] { beats = eng::audio::BeatAnalyzer::analyze(track.samples, 2, 48000).beats().size(); });
    const double decoding = bestOfThree([&] { (void)decode(mp3); });
    std::printf("\nanalysis of a 4-minute song (%zu beats), one core, best of 3:\n", beats);
    std::printf("  analysis %.0f ms, decoding its MP3 %.0f ms: analysis / decoding = %.2f\n",
                analysis, decoding, analysis / decoding);
}

bool installed(const Excerpt& e) {
    return fs::exists(e.file);
}

void realRecordings(const ScratchDir& scratch) {
    std::printf(
        "\nreal recordings: excerpts %.0f-%.0f s, scored %.0f-%.0f s against aubio's beats\n",
        kExcerptStart, kExcerptStart + kExcerptSeconds, kScoredFrom, kScoredTo);
    const bool missing = std::any_of(std::begin(kRealMusic), std::end(kRealMusic),
                                     [](const Excerpt& e) { return !installed(e); });
    if (missing || !run("command -v aubio")) {
        const std::string sudo = ::geteuid() == 0 ? "" : "sudo ";
        std::printf("installing extremetuxracer-data, frozen-bubble-data and aubio-tools...\n");
        std::fflush(stdout);
        run(sudo +
            "apt-get install -y --no-install-recommends extremetuxracer-data "
            "frozen-bubble-data aubio-tools");
    }
    if (!run("command -v aubio")) {
        std::printf("aubio is not available: no reference beats, real recordings not scored\n");
        return;
    }
    printHeader("through the mixer and a default detector");
    double sumF1 = 0.0;
    int rows = 0;
    for (const Excerpt& e : kRealMusic) {
        if (!installed(e)) {
            std::printf("%s: not installed (%s)\n", e.file, e.package);
            continue;
        }
        const fs::path wav = scratch / "excerpt.wav";
        if (!run("ffmpeg -y -ss " + std::to_string(kExcerptStart) + " -t " +
                 std::to_string(kExcerptSeconds) + " -i " + quoted(e.file) + " -ac 2 -ar 48000 " +
                 quoted(wav))) {
            std::printf("%s: ffmpeg could not cut the excerpt\n", e.file);
            continue;
        }
        const std::vector<double> reference =
            within(aubioBeats(wav, scratch), kScoredFrom, kScoredTo);
        const std::vector<float> samples = decode(wav);
        const std::string name = fs::path(e.file).stem().string();
        for (const int fps : {30, 60}) {
            const std::vector<double> fired =
                within(beat_test::detectBeats(samples, 2, 48000, fps), kScoredFrom, kScoredTo);
            const Score s = beat_corpus::score(fired, reference);
            sumF1 += s.f1();
            ++rows;
            printRow(name, "aubio", fps, reference.size(), fired, s,
                     latency(fired, reference, fps));
        }
    }
    if (rows > 0) {
        std::printf("mean F1 against aubio: %.3f\n", sumF1 / rows);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool real = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-real") == 0) {
            real = false;
        }
    }
    const ScratchDir scratch;
    bool allPass = true;
    corpus(scratch, allPass);
    std::printf(
        "\ncorpus targets (P and R >= 0.95 on every track, pads only <= 1 false beat a "
        "minute): %s\n",
        allPass ? "met" : "NOT met");
    analysisTime(scratch);
    if (real) {
        realRecordings(scratch);
    }
    return 0;
}
