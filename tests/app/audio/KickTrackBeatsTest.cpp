#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "BeatTrackSupport.h"

namespace {

using beat_test::Noise;
using beat_test::Track;

// 120 BPM: a kick exactly on every beat (55 Hz body with a short pitch drop from 145 Hz,
// decaying over about 0.3 s, at varying strength, as a drummer would), a bass line on the
// off-beats (55 to 98 Hz) and a hi-hat on every eighth. The mix peaks near full scale, like a
// mastered song. At 30 and 60 fps a beat is a whole number of frames, so every kick starts at the
// same point of its frame.
Track kickTrack(double seconds) {
    Track track(seconds);
    Noise noise(20240601u);
    const double beat = 0.5;
    for (double t = 0.5; t < seconds - 0.5; t += beat) {
        const double strength = 0.9 * (0.925 + 0.075 * static_cast<double>(noise.next()));
        track.kicks.push_back(t);
        track.add(t, 0.4, [strength](double s) {
            const double phase =
                2.0 * std::numbers::pi * (55.0 * s + 90.0 * 0.02 * (1.0 - std::exp(-s / 0.02)));
            return strength * std::exp(-s / 0.08) * std::sin(phase);
        });
    }
    const double notes[] = {55.0, 82.41, 73.42, 98.0};
    int note = 0;
    for (double t = 0.75; t < seconds - 0.5; t += beat, ++note) {
        const double f = notes[(note / 2) % 4];
        track.add(t, 0.24, [f](double s) {
            const double envelope = std::min(1.0, s / 0.005) * std::min(1.0, (0.24 - s) / 0.01);
            return 0.12 * envelope * std::sin(2.0 * std::numbers::pi * f * s);
        });
    }
    for (double t = 0.5; t < seconds - 0.5; t += beat / 2) {
        float previous = 0.0f;
        track.add(t, 0.05, [&noise, &previous](double s) {
            const float white = noise.next();
            const float bright = white - previous;  // first difference: high frequencies only
            previous = white;
            return 0.06 * static_cast<double>(bright) * std::exp(-s / 0.015);
        });
    }
    return track;
}

class KickTrackBeats : public ::testing::TestWithParam<int> {};

TEST_P(KickTrackBeats, DefaultDetectorFindsTheKicks) {
    const int fps = GetParam();
    const Track track = kickTrack(20.0);
    const std::vector<double> beats = beat_test::detectBeats(track, fps);
    const beat_test::Score s = beat_test::score(beats, track.kicks, 0.070);
    RecordProperty("precision", std::to_string(s.precision));
    RecordProperty("recall", std::to_string(s.recall));
    std::printf("%d fps: %zu beats for %zu kicks, precision %.3f, recall %.3f\n", fps, beats.size(),
                track.kicks.size(), s.precision, s.recall);
    EXPECT_GE(s.precision, 0.9);
    EXPECT_GE(s.recall, 0.9);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, KickTrackBeats, ::testing::Values(30, 60));

}  // namespace
