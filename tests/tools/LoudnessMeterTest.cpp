// The content build's loudness meter against the reference levels of the loudness standard.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/content/LoudnessMeter.h"
#include "tools/content/SongRecipe.h"
#include "tools/content/SongSynth.h"

namespace zorvik::content {
namespace {

std::vector<float> sine(double hz, double amplitude, double seconds, int rate) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        samples[n] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * n / rate));
    }
    return samples;
}

TEST(LoudnessMeter, ReadsTheStandardsReferenceTonesAndGatesSilenceOut) {
    struct Case {
        const char* what;
        double amplitude;
        bool stereo;
        double lufs;
    };
    // A full-scale 997 Hz tone in one channel reads -3.01 LUFS; in both, 3 dB more.
    for (const Case& c : {Case{"full scale, one channel", 1.0, false, -3.01},
                          Case{"full scale, both channels", 1.0, true, 0.0},
                          Case{"-20 dB, one channel", 0.1, false, -23.01}}) {
        SCOPED_TRACE(c.what);
        const auto tone = sine(997.0, c.amplitude, 5.0, 48000);
        const double lufs = c.stereo ? LoudnessMeter::integrated(tone, tone, 48000)
                                     : LoudnessMeter::integrated(tone, 48000);
        EXPECT_NEAR(lufs, c.lufs, 0.05);
    }
    // Silence after a tone does not pull its level down (the gates leave it out).
    auto toneThenSilence = sine(997.0, 0.1, 5.0, 48000);
    toneThenSilence.resize(toneThenSilence.size() * 3, 0.0f);
    EXPECT_NEAR(LoudnessMeter::integrated(toneThenSilence, 48000), -23.01, 0.2);
    EXPECT_LT(LoudnessMeter::integrated(std::vector<float>(48000, 0.0f), 48000), -100.0);
}

TEST(SongMastering, ASongIsBroughtToItsLoudnessWithoutGoingOverFullScale) {
    for (const double target : {-9.0, -14.0, -22.0}) {
        SCOPED_TRACE(target);
        SongRecipe recipe;
        recipe.bars = 4;
        recipe.loudness = target;
        const SongSynth::Pcm pcm = SongSynth::render(recipe);
        EXPECT_NEAR(SongSynth::loudnessOf(pcm), target, 0.25);
        float peak = 0.0f;
        for (std::size_t n = 0; n < pcm.left.size(); ++n) {
            peak = std::max({peak, std::fabs(pcm.left[n]), std::fabs(pcm.right[n])});
        }
        EXPECT_LT(peak, 0.95f);
    }
}

}  // namespace
}  // namespace zorvik::content
