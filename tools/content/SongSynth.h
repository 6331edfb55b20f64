#pragma once

#include <vector>

#include "tools/content/SongRecipe.h"

namespace zorvik::content {

// Renders a recipe to stereo PCM: kick, snare and hi-hat, a bass line on the chord roots and a
// soft pad on the chords. Pure arithmetic with its own random generator, so the same recipe
// gives the same samples on every run. Royalty-free by construction. A recipe's loudness is
// reached with gain and a soft clipper, as a mastering limiter would, so loud songs carry the
// dense, clipped peaks of commercial masters.
class SongSynth {
  public:
    static constexpr int kSampleRate = 44100;

    struct Pcm {
        std::vector<float> left;
        std::vector<float> right;
        int sampleRate = kSampleRate;
        int channels = 2;  // 1: left and right hold the same samples
    };

    // Beat onsets in seconds; what a beat detector should find.
    struct Beats {
        std::vector<double> beats;      // every beat
        std::vector<double> downbeats;  // first beat of each bar
        std::vector<double> kicks;      // every kick drum hit
    };

    static Pcm render(const SongRecipe& recipe);
    static Beats beats(const SongRecipe& recipe);
    // Integrated loudness of a rendered song, in LUFS.
    static double loudnessOf(const Pcm& pcm);
    // Brings pcm to targetLufs (within 0.2 LU) with gain and a soft clipper.
    static void master(Pcm& pcm, double targetLufs);

    // Bump when the sound changes, so cached songs are made again.
    static constexpr int kVersion = 1;
};

}  // namespace zorvik::content
