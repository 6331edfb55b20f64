// Plays every sample template in the real editor, headless on the fixed clock, and records the
// photo scale of the theme's pulse (the AudioSyncScale on its "Photos" object) every frame. A beat
// onset is the frame a scale rise starts from (the motion's first step holds the scale, the next
// frame is larger); onsets are matched one to one with the song's true beat times within ±70 ms
// (from the end of the pulse's first timeStep on). Prints precision and recall per template and
// frame rate, and the precision against the eighth-note grid, which tells a pulse at double tempo
// (on every beat and every off-beat between them) from one off the grid.
//
// The music library's songs, which a user may put under any theme, are then played through the
// mixer with a pulse at each bias the themes ship.
//
//   bench_beat_onsets [--check] [--sweep] [TEMPLATE...]
//     --check  exit 1 when any template or song falls below 0.9 recall or 0.9 precision against
//              the song's own beats (its generator's tempo): a ballad pulsing on its off-beats too
//              fails
//     --sweep  also score other biases on the same recorded level (to tune a theme)

#include <zip.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/audio/AudioSpectrum.h"
#include "app/audio/AudioSyncScale.h"
#include "app/editor/FetchServerData.h"
#include "bench/editor/EditorRig.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSite = ZORVIK_SAMPLE_SITE_DIR;
constexpr double kTolerance = 0.070;
constexpr double kBar = 0.9;

const char* const kTemplates[] = {
    "city_lights",  "disco_fever",  "first_dance",     "golden_hour",
    "neon_nights",  "ocean_drift",  "paper_hearts",    "rainy_window",
    "slow_morning", "starlit_road", "summer_confetti", "velvet_sky",
};

// The biases the themes ship.
constexpr float kThemeBiases[] = {1.0f, 1.5f};

// The music library's songs: a user may put any of them under any theme.
const char* const kLibrarySongs[] = {
    "evergreen_heart", "glow_stick_parade", "hold_my_hand", "jump_the_beat",  "little_lights",
    "low_tide",        "moonlit_promise",   "paper_boats",  "sunday_hammock", "two_coffees",
};

// The beats a listener taps (every beat of the song's bar, not only its kicks).
std::vector<double> beatTimes(const std::string& templateName) {
    const fs::path file = kSite / "beat-times" / (templateName + ".mp3.json");
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(file.string() + ": no beat times (build the sample_site target)");
    }
    return nlohmann::json::parse(in).at("beats").get<std::vector<double>>();
}

// The beats and the off-beats half way between them.
std::vector<double> eighthGrid(const std::vector<double>& beats) {
    std::vector<double> grid;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        grid.push_back(beats[i]);
        if (i + 1 < beats.size()) {
            grid.push_back(0.5 * (beats[i] + beats[i + 1]));
        }
    }
    return grid;
}

struct Score {
    std::size_t onsets = 0;
    std::size_t kicks = 0;
    double precision = 0.0;
    double recall = 0.0;
};

// Greedy one-to-one matching: a second onset on one kick counts as a false one.
Score score(const std::vector<double>& onsets, const std::vector<double>& kicks) {
    std::vector<bool> used(kicks.size(), false);
    std::size_t hits = 0;
    for (double onset : onsets) {
        for (std::size_t k = 0; k < kicks.size(); ++k) {
            if (!used[k] && std::fabs(onset - kicks[k]) <= kTolerance) {
                used[k] = true;
                ++hits;
                break;
            }
        }
    }
    Score s;
    s.onsets = onsets.size();
    s.kicks = kicks.size();
    s.precision = onsets.empty() ? 0.0 : static_cast<double>(hits) / onsets.size();
    s.recall = kicks.empty() ? 0.0 : static_cast<double>(hits) / kicks.size();
    return s;
}

struct Recording {
    std::vector<double> time;  // song time heard by the frame (newest sample of its spectrum)
    std::vector<float> scale;  // the pulse's photo scale after the frame
    std::vector<float> level;  // the published level the frame saw
    float bias = 0.0f;
    float timeStep = 0.0f;
};

zorvik::AudioSyncScale& themePulse(zorvik::FetchServerData& controller) {
    eng::Object* theme = controller.currentThemeBundleObject.get();
    eng::Object* photos = theme != nullptr ? theme->find("Photos") : nullptr;
    auto* pulse = photos != nullptr ? photos->getComponent<zorvik::AudioSyncScale>() : nullptr;
    if (pulse == nullptr) {
        throw std::runtime_error("the theme has no AudioSyncScale on its Photos object");
    }
    return *pulse;
}

Recording record(const std::string& templateName, int fps, double songSeconds) {
    zorvik::bench::EditorRig rig(templateName, fps);
    rig.open();
    zorvik::AudioSyncScale& pulse = themePulse(rig.controller());
    Recording r;
    r.bias = pulse.bias;
    r.timeStep = pulse.timeStep;
    eng::RectTransform& rect = pulse.gameObject().rectTransform();
    double last = -1.0;
    while (rig.playing()) {
        const double heard = rig.songTime();
        if (heard + 1e-9 < last || heard >= songSeconds - 1e-3) {
            break;  // the song ended or started over
        }
        last = heard;
        rig.step();
        r.time.push_back(heard);
        r.scale.push_back(rect.localScale().x);
        r.level.push_back(zorvik::AudioSpectrum::spectrumValue());
    }
    return r;
}

// The frames a rise starts from: the next frame is larger and this one is not larger than its
// predecessor.
std::vector<double> riseOnsets(const Recording& r) {
    std::vector<double> onsets;
    for (std::size_t n = 1; n + 1 < r.scale.size(); ++n) {
        const bool rises = r.scale[n + 1] > r.scale[n] + 1e-6f;
        const bool wasRising = r.scale[n] > r.scale[n - 1] + 1e-6f;
        if (rises && !wasRising) {
            onsets.push_back(r.time[n]);
        }
    }
    return onsets;
}

// What a detector with another bias would fire on the same levels (the detection rule: a rise
// above the bias, more than timeStep after the previous beat).
std::vector<double> beatsAt(const Recording& r, float bias, float timeStep, double frameStep) {
    std::vector<double> beats;
    float previous = 0.0f;
    double timer = 1e9;
    for (std::size_t n = 0; n < r.level.size(); ++n) {
        const float level = r.level[n];
        const bool crosses = previous <= bias && level > bias;
        if (crosses && timer > timeStep) {
            beats.push_back(r.time[n]);
            timer = 0.0;
        }
        previous = level;
        timer += frameStep;
    }
    return beats;
}

// For a few timeSteps, the biases whose beats on the recorded levels reach the bar.
void printSweep(const Recording& r, const std::vector<double>& kicks, int fps) {
    for (const float timeStep : {0.15f, 0.2f, 0.25f, 0.3f, 0.4f}) {
        std::printf("    timeStep %.2f, passing biases:", timeStep);
        for (int tenth = 5; tenth <= 40; tenth += 5) {
            const float bias = tenth / 10.0f;
            const Score t = score(beatsAt(r, bias, timeStep, 1.0 / fps), kicks);
            if (t.precision >= kBar && t.recall >= kBar) {
                std::printf(" %.1f", bias);
            }
        }
        std::printf("\n");
    }
}

// The song of a music archive, written to a scratch file (the decoder reads files).
fs::path extractSong(const std::string& song) {
    const fs::path archive = kSite / "uploads/music/music_contents" / (song + ".zip");
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        throw std::runtime_error(archive.string() + ": cannot open the archive");
    }
    const std::string entry = song + ".mp3";
    zip_stat_t stat;
    zip_file_t* file =
        zip_stat(zip, entry.c_str(), 0, &stat) == 0 ? zip_fopen(zip, entry.c_str(), 0) : nullptr;
    if (file == nullptr) {
        zip_close(zip);
        throw std::runtime_error(archive.string() + ": no " + entry);
    }
    std::vector<char> bytes(stat.size);
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    zip_close(zip);
    if (read != static_cast<zip_int64_t>(bytes.size())) {
        throw std::runtime_error(archive.string() + ": short entry " + entry);
    }
    const fs::path out = fs::temp_directory_path() / ("zorvik-beat-onsets-" + entry);
    std::ofstream(out, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(read));
    return out;
}

// A library song through the mixer, one sampler and one pulse with a theme's detector settings,
// on the fixed clock (the song starts with the first frame).
Recording recordLibrarySong(const fs::path& mp3, int fps, float bias, float timeStep) {
    auto clip = eng::audio::AudioClip::load(mp3);
    if (!clip) {
        throw std::runtime_error(mp3.string() + ": does not decode");
    }
    eng::Time::reset();
    eng::audio::AudioEngine::startOffline(fps);
    Recording r;
    {
        eng::Scene scene("library song");
        auto& listener = eng::Object::create("Listener", &scene.root());
        listener.addComponent<zorvik::AudioSpectrum>();
        listener.addComponent<eng::audio::AudioListener>();
        auto& music = listener.addComponent<eng::audio::AudioSource>();
        music.setClip(clip);
        music.Play();
        auto& pulse =
            eng::Object::create("Photos", &scene.root()).addComponent<zorvik::AudioSyncScale>();
        pulse.bias = bias;
        pulse.timeStep = timeStep;
        pulse.beatScale = {1.04f, 1.04f, 1.0f};
        pulse.restSmoothTime = 4.0f;
        r.bias = bias;
        r.timeStep = timeStep;
        eng::FixedStepClock clock(1.0 / fps);
        const double length = clip->length();
        for (int frame = 0; frame / static_cast<double>(fps) < length - 1e-3; ++frame) {
            clock.advanceFrame();
            eng::Time::beginFrame(clock);
            const double heard = frame / static_cast<double>(fps);
            scene.runFrame({});
            eng::audio::AudioEngine::renderFrame();
            r.time.push_back(heard);
            r.scale.push_back(pulse.gameObject().rectTransform().localScale().x);
            r.level.push_back(zorvik::AudioSpectrum::spectrumValue());
        }
    }
    eng::audio::AudioEngine::shutdown();
    zorvik::AudioSpectrum::_instance.reset();
    eng::Time::reset();
    return r;
}

double songLength(const std::string& templateName) {
    const fs::path file = kSite / "beat-times" / (templateName + ".mp3.json");
    std::ifstream in(file);
    return nlohmann::json::parse(in).at("duration").get<double>();
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    bool sweep = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--sweep") == 0) {
            sweep = true;
        } else {
            names.emplace_back(argv[i]);
        }
    }
    // Named templates: only those; otherwise every template and then every library song.
    const bool templatesOnly = !names.empty();
    if (names.empty()) {
        names.assign(std::begin(kTemplates), std::end(kTemplates));
    }
    bool allPass = true;
    // One row: the pulse's onsets against the beats it could hear (a detector cannot beat in its
    // first timeStep; the preview may stop a frame short of the song's end).
    auto report = [&](const char* name, int fps, const Recording& r,
                      const std::vector<double>& beats) {
        std::vector<double> heard;
        for (double b : beats) {
            if (!r.time.empty() && b > r.timeStep && b <= r.time.back()) {
                heard.push_back(b);
            }
        }
        const std::vector<double> onsets = riseOnsets(r);
        const Score s = score(onsets, heard);
        const Score onGrid = score(onsets, eighthGrid(heard));
        const bool pass = s.recall >= kBar && s.precision >= kBar;
        allPass = allPass && pass;
        std::printf("%-18s %4d %5.2f %6zu %7zu %9.3f %7.3f %8.3f%s\n", name, fps, r.bias, s.kicks,
                    s.onsets, s.precision, s.recall, onGrid.precision, pass ? "" : "  BELOW 0.9");
        if (sweep) {
            printSweep(r, heard, fps);
        }
    };
    std::printf("%-18s %4s %5s %6s %7s %9s %7s %8s\n", "template", "fps", "bias", "beats", "onsets",
                "precision", "recall", "on grid");
    for (const std::string& name : names) {
        try {
            const std::vector<double> beats = beatTimes(name);
            const double length = songLength(name);
            for (const int fps : {30, 60}) {
                report(name.c_str(), fps, record(name, fps, length), beats);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
            allPass = false;
        }
    }
    if (!templatesOnly) {
        // Every bias a theme ships, on every library song.
        std::printf("\nlibrary songs under the themes' detector settings (timeStep 0.25 s)\n");
        for (const char* song : kLibrarySongs) {
            try {
                const fs::path mp3 = extractSong(song);
                const std::vector<double> beats = beatTimes(song);
                for (const int fps : {30, 60}) {
                    for (const float bias : kThemeBiases) {
                        report(song, fps, recordLibrarySong(mp3, fps, bias, 0.25f), beats);
                    }
                }
                fs::remove(mp3);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", song, e.what());
                allPass = false;
            }
        }
    }
    return check && !allPass ? 1 : 0;
}
