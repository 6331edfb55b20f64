#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "BeatTrackSupport.h"
#include "tests/support/BeatCorpus.h"

// Tracks our content tool did not make: kicks exactly on the beat grid, each with a start offset
// against the frame grid, over a pink-noise bed, some under a loud sustained bass line. The
// default detector must find the kicks on every one of them.

namespace {

using beat_test::Noise;
using beat_test::Track;

constexpr double kSeconds = 20.0;
constexpr double kFirstKick = 0.5;
constexpr double kKickPeak = 0.9;   // about -1 dBFS, a mastered kick
constexpr double kBassPeak = 0.25;  // -12 dBFS sustained, within 11 dB of the kick
constexpr double kBedRms = 0.05;    // -26 dBFS of pink noise under everything

enum class Kick {
    ShortSine,  // an 80 ms sine burst at the kick's pitch
    PitchDrop,  // starts three times higher and falls to its pitch within about 50 ms
};

struct Case {
    Kick kick;
    double hz;  // the kick's pitch
    double bpm;
    double frameOffset;  // the song starts this fraction of a frame late
    bool bass;
    int fps;
};

std::string describe(const Case& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %2.0f Hz %3.0f BPM +%.2f frame %s %d fps",
                  c.kick == Kick::ShortSine ? "short sine" : "pitch drop", c.hz, c.bpm,
                  c.frameOffset, c.bass ? "bass " : "     ", c.fps);
    return text;
}

double shortSine(double hz, double s) {
    const double attack = std::min(1.0, s / 0.001);
    const double release = std::min(1.0, (0.08 - s) / 0.01);
    return kKickPeak * attack * release * std::exp(-s / 0.06) *
           std::sin(2.0 * std::numbers::pi * hz * s);
}

double pitchDrop(double hz, double s) {
    // frequency hz * (1 + 2 exp(-s / 15 ms)), integrated
    const double phase =
        2.0 * std::numbers::pi * hz * (s + 2.0 * 0.015 * (1.0 - std::exp(-s / 0.015)));
    const double attack = std::min(1.0, s / 0.001);
    const double release = std::min(1.0, (0.3 - s) / 0.01);
    return kKickPeak * attack * release * std::exp(-s / 0.07) * std::sin(phase);
}

// Notes held for two beats each, on the beat grid: E1, G1, A1, D1.
void addBassLine(Track& track, double start, double beat) {
    const double notes[] = {41.2, 49.0, 55.0, 36.7};
    const double length = 2.0 * beat;
    int note = 0;
    for (double t = start; t < kSeconds - 0.5; t += length, ++note) {
        const double f = notes[note % 4];
        track.add(t, length, [f, length](double s) {
            const double envelope = std::min(1.0, s / 0.01) * std::min(1.0, (length - s) / 0.01);
            return kBassPeak * envelope * std::sin(2.0 * std::numbers::pi * f * s);
        });
    }
}

// Pink noise (Paul Kellet's filter of white noise) at kBedRms.
void addPinkBed(Track& track) {
    Noise white(19790813u);
    std::vector<double> pink(track.mono.size());
    double b[7] = {};
    double power = 0.0;
    for (double& p : pink) {
        const double w = static_cast<double>(white.next());
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        p = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        power += p * p;
    }
    const double gain = kBedRms / std::sqrt(power / static_cast<double>(pink.size()));
    for (std::size_t i = 0; i < pink.size(); ++i) {
        track.mono[i] += static_cast<float>(gain * pink[i]);
    }
}

Track synthesise(const Case& c) {
    Track track(kSeconds);
    const double beat = 60.0 / c.bpm;
    const double start = kFirstKick + c.frameOffset / c.fps;
    const double length = c.kick == Kick::ShortSine ? 0.08 : 0.3;
    for (double t = start; t < kSeconds - 0.5; t += beat) {
        track.kicks.push_back(t);
        track.add(t, length, [&c](double s) {
            return c.kick == Kick::ShortSine ? shortSine(c.hz, s) : pitchDrop(c.hz, s);
        });
    }
    if (c.bass) {
        addBassLine(track, start, beat);
    }
    addPinkBed(track);
    return track;
}

TEST(BeatCorpus, DefaultDetectorFindsTheKicksOfEveryTrack) {
    constexpr Kick S = Kick::ShortSine;
    constexpr Kick P = Kick::PitchDrop;
    const Case cases[] = {
        // the same song shifted across a 30 fps frame (4 ms, a quarter, a half, three quarters)
        {S, 55, 128, 0.00, false, 30}, {S, 55, 128, 0.12, false, 30}, {S, 55, 128, 0.25, false, 30},
        {S, 55, 128, 0.50, false, 30}, {S, 55, 128, 0.75, false, 30}, {S, 50, 80, 0.00, false, 30},
        {S, 65, 90, 0.50, false, 30},  {P, 65, 90, 0.00, false, 30},  {P, 70, 174, 0.50, false, 30},
        {P, 55, 128, 0.25, false, 30}, {S, 60, 180, 0.50, true, 30},  {S, 65, 150, 0.00, true, 30},
        {P, 50, 110, 0.25, true, 30},  {P, 55, 128, 0.75, true, 30},  {P, 62, 90, 0.50, true, 30},
        {S, 50, 174, 0.50, false, 60}, {S, 70, 90, 0.75, false, 60},  {P, 60, 80, 0.25, false, 60},
        {P, 65, 128, 0.00, false, 60}, {S, 55, 128, 0.00, true, 60},  {S, 55, 128, 0.50, true, 60},
        {S, 65, 80, 0.50, true, 60},   {P, 50, 180, 0.75, true, 60},  {P, 70, 100, 0.25, true, 60},
        {P, 58, 140, 0.00, true, 60},
    };
    std::printf("%-44s %6s %6s %9s %6s\n", "track", "kicks", "beats", "precision", "recall");
    for (const Case& c : cases) {
        const std::string name = describe(c);
        SCOPED_TRACE(name);
        const Track track = synthesise(c);
        const std::vector<double> beats = beat_test::detectBeats(track, c.fps);
        const beat_test::Score s = beat_test::score(beats, track.kicks, 0.070);
        std::printf("%-44s %6zu %6zu %9.3f %6.3f\n", name.c_str(), track.kicks.size(), beats.size(),
                    s.precision, s.recall);
        EXPECT_GE(s.precision, 0.9);
        EXPECT_GE(s.recall, 0.9);
    }
}

}  // namespace

namespace {

// Songs of the shared corpus through the real mixer, sampler and a default detector: each true
// beat fires on the frame that plays it (a beat at t fires in frame floor(t x fps) + 1, which the
// log notes as the frame's start), and nothing else fires. The analysis places an onset within
// about 10 ms, so a beat that close to the boundary of two frames may fire in either. Only the
// beats in a detector's first timeStep cannot fire.
TEST(BeatCorpus, EveryBeatFiresOnTheFrameThatPlaysItWhateverTheMaster) {
    constexpr double kPlacement = 0.010;
    const char* const tracks[] = {"-24 dBFS",      "mono",           "kick panned right",
                                  "sidechain 124", "clipped master", "kick snare hats 100",
                                  "pads only"};
    for (const char* name : tracks) {
        const beat_corpus::Track track = beat_corpus::make(beat_corpus::recipe(name));
        for (const int fps : {30, 60}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(fps) + " fps");
            const std::vector<double> beats = beat_test::detectBeats(
                track.samples, track.recipe.channels, track.recipe.rate, fps);
            auto frameOf = [fps](double t) { return static_cast<long long>(std::floor(t * fps)); };
            std::size_t expected = 0;
            std::size_t onTheirFrame = 0;
            for (double t : track.beats) {
                if (t <= 0.15) {
                    continue;
                }
                ++expected;
                const bool fired = std::any_of(beats.begin(), beats.end(), [&](double b) {
                    const long long f = std::llround(b * fps);
                    return f == frameOf(t) || f == frameOf(t - kPlacement) ||
                           f == frameOf(t + kPlacement);
                });
                onTheirFrame += fired ? 1 : 0;
            }
            EXPECT_EQ(beats.size(), expected) << "no beat more, none less";
            EXPECT_EQ(onTheirFrame, expected) << "each on the frame that plays it";
        }
    }
}

}  // namespace
