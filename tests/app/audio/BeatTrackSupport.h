#pragma once

// Plays a synthesised track through the real mixer, spectrum sampler and a default beat detector
// on the fixed clock, and scores the beats against the track's true kick times.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/audio/AudioSpectrum.h"
#include "app/audio/AudioSyncer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace beat_test {

constexpr int kRate = 48000;

// Small deterministic generator, so a track is the same everywhere.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    // uniform in [-1, 1)
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

  private:
    std::uint32_t state_;
};

struct Track {
    std::vector<float> mono;    // kRate samples per second
    std::vector<double> kicks;  // true kick times, seconds

    explicit Track(double seconds) : mono(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

    // Adds value(seconds into the sound) from start for length seconds.
    template <typename Sound>
    void add(double start, double length, Sound&& value) {
        const auto first = static_cast<std::size_t>(std::llround(start * kRate));
        const auto count = static_cast<std::size_t>(length * kRate);
        for (std::size_t i = 0; i < count && first + i < mono.size(); ++i) {
            mono[first + i] += static_cast<float>(value(static_cast<double>(i) / kRate));
        }
    }
};

// A default detector that notes the song time of every beat.
class BeatLog : public zorvik::AudioSyncer {
  public:
    int framesPerSecond = 30;
    std::vector<double> beats;
    void OnBeat() override {
        AudioSyncer::OnBeat();
        // In frame n the newest mixed sample is the end of frame n-1's block.
        beats.push_back(static_cast<double>(eng::Time::frameCount() - 1) / framesPerSecond);
    }
};

// Beats of a detector with the given settings over a whole song (interleaved samples), played
// from the first frame at fps through the real mixer and sampler.
inline std::vector<double> detectBeats(std::vector<float> interleaved, int channels, int rate,
                                       int fps, float bias = 1.0f, float timeStep = 0.15f) {
    const auto frames =
        static_cast<int>(static_cast<double>(interleaved.size()) / channels * fps / rate);
    auto clip = eng::audio::AudioClip::create("track", std::move(interleaved), channels, rate);
    BeatLog* detector = nullptr;
    eng::Time::reset();
    eng::audio::AudioEngine::startOffline(fps);
    eng::SceneManager::registerScene("preview", [&](eng::Scene& scene) {
        auto& listener = eng::Object::create("Listener", &scene.root());
        listener.addComponent<eng::audio::AudioListener>();
        listener.addComponent<zorvik::AudioSpectrum>();
        auto& music = listener.addComponent<eng::audio::AudioSource>();
        music.setClip(clip);
        music.Play();
        detector = &eng::Object::create("Photo", &scene.root()).addComponent<BeatLog>();
        detector->framesPerSecond = fps;
        detector->bias = bias;
        detector->timeStep = timeStep;
    });
    eng::SceneManager::loadScene("preview");
    eng::FixedStepClock clock(1.0 / fps);
    for (int frame = 0; frame < frames; ++frame) {
        clock.advanceFrame();
        eng::Time::beginFrame(clock);
        eng::SceneManager::runFrame({});
        eng::audio::AudioEngine::renderFrame();
    }
    std::vector<double> beats = detector->beats;
    eng::SceneManager::reset();
    eng::audio::AudioEngine::shutdown();
    zorvik::AudioSpectrum::_instance.reset();
    eng::Time::reset();
    return beats;
}

// Beats of a default detector over the whole track, played from the first frame at fps.
inline std::vector<double> detectBeats(const Track& track, int fps) {
    std::vector<float> stereo(2 * track.mono.size());
    for (std::size_t i = 0; i < track.mono.size(); ++i) {
        stereo[2 * i] = track.mono[i];
        stereo[2 * i + 1] = track.mono[i];
    }
    return detectBeats(std::move(stereo), 2, kRate, fps);
}

struct Score {
    double precision;
    double recall;
};

// Greedy one-to-one matching within the tolerance: a second beat on one kick is a false one.
inline Score score(const std::vector<double>& beats, const std::vector<double>& kicks,
                   double tolerance) {
    std::vector<bool> used(kicks.size(), false);
    int hits = 0;
    for (double b : beats) {
        for (std::size_t k = 0; k < kicks.size(); ++k) {
            if (!used[k] && std::fabs(b - kicks[k]) <= tolerance) {
                used[k] = true;
                ++hits;
                break;
            }
        }
    }
    return {beats.empty() ? 0.0 : static_cast<double>(hits) / static_cast<double>(beats.size()),
            static_cast<double>(hits) / static_cast<double>(kicks.size())};
}

}  // namespace beat_test
