#pragma once

#include <cstdint>
#include <span>

#include "engine/audio/FFTWindow.h"

namespace eng::audio {

class Mixer;

// The audio engine as hosts drive it. One mixer sums every playing AudioSource; a backend takes
// its output.
//
//   window host:    AudioEngine::startDevice();               // SDL device, own thread
//   headless host:  AudioEngine::startOffline(framesPerSecond);
//   every frame, after the scene's frame (updates, routines, render):
//                   AudioEngine::renderFrame();
//   at exit, after the scene is unloaded:
//                   AudioEngine::shutdown();
//
// renderFrame() hands everything sources did this frame to the mixer at once, so sources started
// in one frame start on the same sample. Headless, it also mixes exactly one frame of samples
// (sampleRate / framesPerSecond, the fractional rest carried), so sample k of the output belongs
// to video frame floor(k * fps / rate) and source times are sample-exact. In the window, the
// device thread mixes on its own and renderFrame() picks up its progress, so AudioSource::time
// and isPlaying follow what has really been mixed.
//
// Output stream time: a block's timestamp (AudioListener taps) is the number of samples mixed
// before it / rate. Headless, the block mixed at the end of the run's first frame starts at 0, so
// in frame n (counting from 1) the newest mixed sample, which the spectrum reads, ends at
// (n - 1) / fps seconds of song time for a song started before the first frame, and the
// spectrum of frame n reads the block from (n - 2) / fps to (n - 1) / fps.
//
// Settings (AudioSettings) are fixed while the engine runs. All calls are main-thread only.
class AudioEngine {
  public:
    // Throws AudioError for a rate outside 1..1000 or when already started.
    static void startOffline(int framesPerSecond);
    // Throws AudioError when already started or when not even silent output can be opened.
    static void startDevice();
    static void shutdown();
    static void renderFrame();

    static bool isRunning();
    static bool isOffline();
    // Headless: the samples the next renderFrame() mixes (0 otherwise). Sound fed while it plays
    // has to hold that much by then for the output to be the same whatever the feeder's pace.
    static int offlineBlockFrames();
    // Device blocks delivered too late (always 0 headless).
    static std::int64_t underrunCount();

    // The mixer, made with the current settings on first use.
    static Mixer& mixer();
    // Changes whenever the mixer is replaced, so holders of voice ids can tell theirs are gone.
    static std::uint64_t mixerGeneration();

    // Spectrum of the output samples of one channel mixed since the previous frame (since the
    // last renderFrame() began), as Welch's average over that block. The block is at least as
    // long as the frame lasted (Time::unscaledDeltaTime(), for a device that mixes in chunks of
    // its own) and at least 2 x out.size() samples (the newest ones), and at most
    // Mixer::kHistoryFrames. See SpectrumAnalyzer for the segments and the scale. Every call of
    // one frame reads the same block headless. Throws std::invalid_argument for a bad size or
    // channel.
    static void spectrum(std::span<float> out, int channel, FFTWindow window);
};

}  // namespace eng::audio
