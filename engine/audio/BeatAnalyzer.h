#pragma once

#include <span>
#include <stop_token>
#include <vector>

#include "engine/audio/BeatMap.h"

namespace eng::audio {

// Finds the beats a listener taps in a whole song, once, off the main thread.
//
//  1. Onset strength from the stereo sum: the spectrum (2048-point Hann frames, a hop of 512)
//     summed into a few bands from 25 Hz to 16 kHz, each band's energy in dB, and the rise of
//     each band over two hops (falls count 0), averaged with the kick bands weighted three times.
//     Working on dB makes the strength independent of the song's level; the dB floor sits 50 dB
//     under the song's loudest band, so noise in an empty band does not count as onsets.
//  2. An adaptive threshold from the song's own recent strength: median + 3 x median absolute
//     deviation over the surrounding two seconds, and never under a floor a slow swell of pads
//     does not reach.
//  3. Peaks: local maxima at least kShortestGap apart; a peak's strength is its onset strength
//     over the threshold there.
//  4. Tempo and phase: which multiple of the pulse is the beat is decided once for the song,
//     from the autocorrelation of its marked peaks (the shortest period that carries nearly the
//     strongest regularity, so a fast song is not halved); every eight seconds then take their
//     own period near that one, so a tempo change is followed. The beats are the chain of peaks
//     that best keeps to that period (dynamic programming over the peaks); peaks off the chain
//     (hats between the beats, a fill) are not beats. Where the song has no steady period every
//     peak stays a beat.
//
// Known limit: a slow song whose eighth notes are as marked as its beats (a bass and hats on
// every eighth, the beat only in the snare) may be heard at double tempo; every beat is still
// found, with one on each off-beat.
class BeatAnalyzer {
  public:
    static constexpr double kShortestGap = 0.1;  // seconds between two beats

    // interleaved: frames x channels of float PCM at sampleRate. Returns an empty map when stop
    // is requested.
    static BeatMap analyze(std::span<const float> interleaved, int channels, int sampleRate,
                           std::stop_token stop = {});

    // The onset strength alone, one value per hop (for tests and the benchmark).
    struct Onsets {
        double hopSeconds = 0.0;
        double firstTime = 0.0;        // time of value 0
        std::vector<float> strength;   // weighted dB rise
        std::vector<float> threshold;  // adaptive threshold at each hop
        std::vector<float> loudness;   // dBFS of the stereo sum over each hop
    };
    static Onsets onsets(std::span<const float> interleaved, int channels, int sampleRate,
                         std::stop_token stop = {});
};

}  // namespace eng::audio
