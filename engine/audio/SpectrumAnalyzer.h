#pragma once

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/FFTWindow.h"

namespace eng::audio {

// Magnitude spectrum of a block of samples through libavutil's real FFT, as Welch's average.
//
// Segments. For n output bins the block is cut into 2n-sample segments that overlap by half (a
// hop of n samples); the newest segment ends at the block's last sample and the others step back
// from it, so M = 1 + floor((size - 2n) / n) segments are used and a remainder shorter than n at
// the oldest end is left out. Each segment is multiplied by the window w[i] and transformed.
//
// Scale. With X_m the DFT of segment m and kReference = 28,
//
//     magnitude[k] = sqrt( (1/M) * sum_m |X_m[k]|^2 ) / (kReference * sum(w))
//
// that is the root of the mean power over the segments, with the window's own gain divided out,
// so every window reads the same for the same steady tone:
//   - a steady level a reads a / 28 in bin 0;
//   - a sine of amplitude A at a bin centre reads A / 56 in its bin (about 0.018 at full scale);
//   - a sine of amplitude A far below the bin width (a kick or a bass note, 30-80 Hz, in bin 0 of
//     a 128-bin spectrum at 48 kHz) reads r * g(f) / 28 in bin 0, r = A / sqrt(2) its RMS over
//     the block and g(f) the window's response at f relative to 0 Hz (Hamming, 2n = 256 at 48 kHz:
//     0.96 at 41 Hz, 0.93 at 55 Hz, 0.89 at 70 Hz, 0.80 at 98 Hz);
//   - silence reads 0.
// A single segment reads the low band's instantaneous waveform (256 samples are a third of a
// 55 Hz cycle); the mean power over a frame's segments reads its energy, whatever the phase the
// frame starts at. kReference = 28 puts the beat detectors' default threshold between a loud bass
// line and a kick: the app publishes bin 0 of a 128-bin spectrum x 100 and fires at 1, i.e.
// bin 0 = 0.01, a low band whose RMS over the frame reaches 0.28 (-11 dBFS). See
// docs/content-authoring.md.
//
// Contexts, windows and scratch buffers are made once per size and reused, so a warmed-up
// analyzer allocates nothing; not thread-safe.
class SpectrumAnalyzer {
  public:
    static constexpr float kReference = 28.0f;
    static constexpr int kMinimumBins = 64;
    static constexpr int kMaximumBins = 8192;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    static bool isValidBinCount(int bins);

    // samples.size() must be at least 2 x out.size(); out.size() a power of two from 64 to 8192.
    void analyze(std::span<const float> samples, FFTWindow window, std::span<float> out);

  private:
    struct Plan;
    Plan& plan(int bins);
    const std::vector<float>& windowTable(FFTWindow window, int length);
    void addSegmentPower(Plan& p, const float* segment, const std::vector<float>& w);

    std::map<int, std::unique_ptr<Plan>> plans_;
    std::map<std::pair<FFTWindow, int>, std::vector<float>> windows_;
    std::map<std::pair<FFTWindow, int>, double> windowSums_;
};

}  // namespace eng::audio
