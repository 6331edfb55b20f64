// Plays every sample template in the real editor, headless on the fixed clock, and records the
// photo scale of the theme's pulse (the AudioSyncScale on its "Photos" object) every frame. A beat
// onset is the frame a scale rise starts from (the motion's first step holds the scale, the next
// frame is larger); onsets are matched one to one with the song's true kick times within
// ±70 ms (from the end of the pulse's first timeStep on). Prints precision and recall per template
// and frame rate.
//
//   bench_beat_onsets [--check] [--sweep] [TEMPLATE...]
//     --check  exit 1 when any template falls below 0.9 precision or recall
//     --sweep  also score other biases on the same recorded level (to tune a theme)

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
#include "engine/core/Object.h"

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

std::vector<double> kickTimes(const std::string& templateName) {
    const fs::path file = kSite / "beat-times" / (templateName + ".mp3.json");
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(file.string() + ": no beat times (build the sample_site target)");
    }
    return nlohmann::json::parse(in).at("kicks").get<std::vector<double>>();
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

// What a detector with another bias would fire on the same levels (the detection rule: a
// crossing either way, more than timeStep after the previous beat).
std::vector<double> beatsAt(const Recording& r, float bias, float timeStep, double frameStep) {
    std::vector<double> beats;
    float previous = 0.0f;
    double timer = 1e9;
    for (std::size_t n = 0; n < r.level.size(); ++n) {
        const float level = r.level[n];
        const bool crosses = (previous > bias) != (level > bias);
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
        for (int tenth = 4; tenth <= 40; ++tenth) {
            const float bias = tenth / 10.0f;
            const Score t = score(beatsAt(r, bias, timeStep, 1.0 / fps), kicks);
            if (t.precision >= kBar && t.recall >= kBar) {
                std::printf(" %.1f", bias);
            }
        }
        std::printf("\n");
    }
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
    if (names.empty()) {
        names.assign(std::begin(kTemplates), std::end(kTemplates));
    }
    bool allPass = true;
    std::printf("%-16s %4s %5s %6s %7s %9s %7s\n", "template", "fps", "bias", "kicks", "onsets",
                "precision", "recall");
    for (const std::string& name : names) {
        try {
            const std::vector<double> kicks = kickTimes(name);
            const double length = songLength(name);
            for (const int fps : {30, 60}) {
                const Recording r = record(name, fps, length);
                // Kicks the pulse can hear: the theme and its detectors are made as the song
                // starts, and a detector cannot beat within its first timeStep; and the preview
                // may stop a frame short of the song's end.
                std::vector<double> heardKicks;
                for (double k : kicks) {
                    if (!r.time.empty() && k > r.timeStep && k <= r.time.back()) {
                        heardKicks.push_back(k);
                    }
                }
                const Score s = score(riseOnsets(r), heardKicks);
                if (sweep) {
                    const auto [low, high] = std::minmax_element(r.level.begin(), r.level.end());
                    const auto [small, large] = std::minmax_element(r.scale.begin(), r.scale.end());
                    std::printf("  %zu frames, %.2f..%.2f s, level %.2f..%.2f, scale %.3f..%.3f\n",
                                r.time.size(), r.time.front(), r.time.back(), *low, *high, *small,
                                *large);
                    for (double onset : riseOnsets(r)) {
                        double nearest = 1e9;
                        for (double k : heardKicks) {
                            nearest =
                                std::fabs(onset - k) < std::fabs(nearest) ? onset - k : nearest;
                        }
                        std::printf(" %+.0f", nearest * 1000.0);
                    }
                    std::printf(" ms\n");
                }
                const bool pass = s.precision >= kBar && s.recall >= kBar;
                allPass = allPass && pass;
                std::printf("%-16s %4d %5.2f %6zu %7zu %9.3f %7.3f%s\n", name.c_str(), fps, r.bias,
                            s.kicks, s.onsets, s.precision, s.recall, pass ? "" : "  BELOW 0.9");
                if (sweep) {
                    printSweep(r, heardKicks, fps);
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
            allPass = false;
        }
    }
    return check && !allPass ? 1 : 0;
}
