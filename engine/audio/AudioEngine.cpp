#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioError.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SpectrumAnalyzer.h"
#include "engine/audio/offline/OfflineBackend.h"
#include "engine/audio/sdl/SdlBackend.h"
#include "engine/core/Time.h"

namespace eng::audio {
namespace {

struct EngineState {
    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<AudioBackend> backend;
    std::unique_ptr<SpectrumAnalyzer> analyzer;
    std::vector<float> spectrumInput;  // sized once for the longest block
    // Output frames mixed when the current frame began: the spectrum reads what came after.
    std::int64_t frameBlockStart = 0;
    std::uint64_t generation = 1;
    bool offline = false;
};

// Never destroyed: sources may release their voices during static destruction at exit. A host
// that calls shutdown() leaves nothing behind.
EngineState& state() {
    static auto* s = new EngineState();
    return *s;
}

Mixer::Format currentFormat() {
    return {AudioSettings::outputSampleRate(), AudioSettings::channelCount()};
}

void requireStopped() {
    if (state().backend) {
        throw AudioError("the audio engine is already running");
    }
}

// A mixer made before the settings changed no longer matches; replace it.
Mixer& mixerForStart() {
    EngineState& s = state();
    const Mixer::Format wanted = currentFormat();
    if (s.mixer && (s.mixer->format().sampleRate != wanted.sampleRate ||
                    s.mixer->format().channels != wanted.channels)) {
        s.mixer.reset();
        s.frameBlockStart = 0;
        ++s.generation;
    }
    return AudioEngine::mixer();
}

}  // namespace

void AudioEngine::startOffline(int framesPerSecond) {
    if (framesPerSecond < 1 || framesPerSecond > 1000) {
        throw AudioError("offline audio needs 1..1000 frames per second, not " +
                         std::to_string(framesPerSecond));
    }
    requireStopped();
    Mixer& m = mixerForStart();
    state().backend = std::make_unique<OfflineBackend>(m.format().sampleRate, m.format().channels,
                                                       framesPerSecond);
    state().offline = true;
}

void AudioEngine::startDevice() {
    requireStopped();
    Mixer& m = mixerForStart();
    state().backend = std::make_unique<SdlBackend>(m, m.format().sampleRate, m.format().channels);
    state().offline = false;
}

void AudioEngine::shutdown() {
    EngineState& s = state();
    s.backend.reset();  // the device thread is stopped before the mixer goes
    s.mixer.reset();
    s.analyzer.reset();
    s.spectrumInput = {};
    s.frameBlockStart = 0;
    s.offline = false;
    ++s.generation;
}

void AudioEngine::renderFrame() {
    EngineState& s = state();
    if (s.backend) {
        // Headless, the block mixed now is exactly the one the next frame's spectrum reads; in
        // the window it is whatever the device thread mixes until then.
        s.frameBlockStart = s.mixer->framesMixed();
        s.backend->endFrame(*s.mixer);
    }
}

bool AudioEngine::isRunning() {
    return static_cast<bool>(state().backend);
}

bool AudioEngine::isOffline() {
    return state().backend && state().offline;
}

int AudioEngine::offlineBlockFrames() {
    if (!isOffline()) {
        return 0;
    }
    return static_cast<const OfflineBackend&>(*state().backend).nextFrameSamples();
}

std::int64_t AudioEngine::underrunCount() {
    return state().backend ? state().backend->underrunCount() : 0;
}

Mixer& AudioEngine::mixer() {
    EngineState& s = state();
    if (!s.mixer) {
        s.mixer = std::make_unique<Mixer>(currentFormat());
    }
    return *s.mixer;
}

std::uint64_t AudioEngine::mixerGeneration() {
    return state().generation;
}

void AudioEngine::spectrum(std::span<float> out, int channel, FFTWindow window) {
    const int bins = static_cast<int>(out.size());
    if (!SpectrumAnalyzer::isValidBinCount(bins)) {
        throw std::invalid_argument("spectrum size must be a power of two from 64 to 8192, not " +
                                    std::to_string(bins));
    }
    EngineState& s = state();
    Mixer& m = mixer();
    if (channel < 0 || channel >= m.format().channels) {
        throw std::invalid_argument("spectrum channel " + std::to_string(channel) +
                                    " does not exist; the output has " +
                                    std::to_string(m.format().channels));
    }
    if (!s.analyzer) {
        s.analyzer = std::make_unique<SpectrumAnalyzer>();
        s.spectrumInput.assign(Mixer::kHistoryFrames, 0.0f);
    }
    // Headless, the block since the previous frame is exactly one frame of output. A device mixes
    // in its own chunks (1024 samples), so at 60 fps some frames see none and the next two
    // frames' worth: read at least the frame's own duration, so every frame reads a frame of
    // energy. At least one full window; at most the history kept.
    const auto since = m.framesMixed() - s.frameBlockStart;
    const auto lasted = static_cast<std::int64_t>(
        std::lround(static_cast<double>(Time::unscaledDeltaTime()) * m.format().sampleRate));
    const auto block =
        static_cast<int>(std::clamp(std::max(since, lasted), static_cast<std::int64_t>(2 * bins),
                                    static_cast<std::int64_t>(Mixer::kHistoryFrames)));
    const std::span<float> input(s.spectrumInput.data(), static_cast<std::size_t>(block));
    m.copyRecent(channel, block, input.data());
    s.analyzer->analyze(input, window, out);
}

}  // namespace eng::audio
