#include "app/audio/AudioSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/BeatMap.h"
#include "engine/core/Time.h"

namespace zorvik {
namespace {

// A song heard from further back or further on than this was restarted or sought, not late.
constexpr double kJump = 0.25;

}  // namespace

eng::Ref<AudioSpectrum> AudioSpectrum::_instance;

float AudioSpectrum::spectrumValue() {
    if (AudioSpectrum* sampler = _instance.get();
        sampler != nullptr && sampler->isActiveAndEnabled() && !sampler->spectrum_.empty()) {
        sampler->refresh();
    }
    return published_;
}

void AudioSpectrum::Awake() {
    if (!_instance) {
        _instance = this;
    }
}

void AudioSpectrum::Start() {
    spectrum_.assign(kBins, 0.0f);
    channel_.assign(kBins, 0.0f);
    cursors_.reserve(8);
    nextCursors_.reserve(8);
}

void AudioSpectrum::Update() {
    if (spectrum_.empty()) {
        return;
    }
    readSpectrum();
    refresh();
}

void AudioSpectrum::refresh() {
    const long long frame = eng::Time::frameCount();
    if (frame == sampledFrame_) {
        return;
    }
    sampledFrame_ = frame;
    publish(sampleBeats());
}

void AudioSpectrum::readSpectrum() {
    using eng::audio::AudioListener;
    using eng::audio::FFTWindow;
    AudioListener::GetSpectrumData(spectrum_, 0, FFTWindow::Hamming);
    if (eng::audio::AudioSettings::channelCount() > 1) {
        // The power of both channels, so a sound panned to one side reads 3 dB down, not gone.
        AudioListener::GetSpectrumData(channel_, 1, FFTWindow::Hamming);
        for (std::size_t k = 0; k < spectrum_.size(); ++k) {
            spectrum_[k] =
                std::sqrt(0.5f * (spectrum_[k] * spectrum_[k] + channel_[k] * channel_[k]));
        }
    }
    lowBand_ = spectrum_[static_cast<std::size_t>(sprectVal_)] * 100.0f;
}

double AudioSpectrum::heardFrom(const eng::audio::AudioSource& source, double now) const {
    for (const SongCursor& c : cursors_) {
        if (c.source == &source) {
            // A late frame catches up on the beats it passed over; a seek starts afresh.
            const bool sought = c.heardUntil > now + kJump || now > c.heardUntil + kJump;
            return sought ? now : c.heardUntil;
        }
    }
    // A song first seen within its first frame counts from its start.
    return now <= eng::Time::unscaledDeltaTime() + 1e-6 ? 0.0 : now;
}

float AudioSpectrum::sampleBeats() {
    float strongest = 0.0f;
    nextCursors_.clear();
    for (const eng::audio::AudioSource* source : eng::audio::AudioSource::all()) {
        const auto& clip = source->clip();
        if (!clip || !source->isPlaying() || source->mute() || source->volume() <= 0.0f ||
            clip->frequency() <= 0) {
            continue;
        }
        const auto beats = clip->beatMap();
        if (!beats) {
            continue;
        }
        const std::int64_t position = source->timeSamples();
        const double now = static_cast<double>(position) / clip->frequency();
        const double from = heardFrom(*source, now);
        // Headless, the frame mixes an exact number of samples: count them, so a beat on the
        // boundary of two frames falls in one of them for certain.
        const int block = eng::audio::AudioEngine::offlineBlockFrames();
        const double to = block > 0 ? static_cast<double>(position + block) / clip->frequency()
                                    : std::max(from, now + eng::Time::unscaledDeltaTime());
        strongest = std::max(strongest, beats->strongestIn(from, to));
        nextCursors_.push_back({source, to});
    }
    cursors_.swap(nextCursors_);
    return strongest;
}

}  // namespace zorvik
