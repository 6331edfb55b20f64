#pragma once

#include <span>
#include <vector>

#include "engine/audio/FFTWindow.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace eng::audio {

// The ear of the scene: what it hears is the mixer's output, everything every source plays.
// It offers the output's spectrum and a tap on the output blocks.
class AudioListener : public Component {
  public:
    using Block = Mixer::Block;
    using Tap = Mixer::Tap;
    using TapId = Mixer::TapId;

    ~AudioListener() override;

    // Magnitude spectrum of one channel over the output mixed since the previous frame, n =
    // out.size() (a power of two from 64 to 8192): Welch's average of windowed 2n-point spectra
    // with 50 % overlap across that block (at least one full window: the newest 2n samples when
    // the block is shorter; at least as long as the frame lasted), so a low band reads as
    // energy, not as wherever the frame fell in its cycle. One spectrum per call, no smoothing
    // across frames, no allocation once warmed up. Bin k covers k * rate / 2n Hz upwards. The
    // scale is described in SpectrumAnalyzer.h (a steady level a reads a / 28 in bin 0; a
    // full-scale sine at a bin centre reads 1 / 56). Silence, or no audio engine, gives zeros.
    // Throws std::invalid_argument for a bad size or channel.
    static void GetSpectrumData(std::span<float> out, int channel, FFTWindow window);
    static void GetSpectrumData(float* out, int n, int channel, FFTWindow window) {
        GetSpectrumData(std::span<float>(out, static_cast<std::size_t>(n)), channel, window);
    }

    // Hands every mixed block (interleaved, with its output stream time in seconds) to tap, on
    // the thread that mixes: the audio device's thread in the window, the main thread headless.
    // A tap must be quick, thread-safe and must not add taps. Taps end with the listener.
    TapId addTap(Tap tap);
    // Returns once the tap is no longer running.
    void removeTap(TapId id);

    void OnDestroy() override;

  private:
    void removeAllTaps();

    std::vector<TapId> taps_;
};

}  // namespace eng::audio
