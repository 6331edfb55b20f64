#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace eng::audio {

namespace {

std::vector<AudioSource*>& registry() {
    static std::vector<AudioSource*> sources;
    return sources;
}

}  // namespace

AudioSource::AudioSource() {
    registry().push_back(this);
}

AudioSource::~AudioSource() {
    std::erase(registry(), this);
    releaseVoice();
}

const std::vector<AudioSource*>& AudioSource::all() {
    return registry();
}

Mixer::VoiceId AudioSource::voice(bool create) {
    if (voice_ != 0 && voiceGeneration_ != AudioEngine::mixerGeneration()) {
        voice_ = 0;  // that mixer is gone, and the voice with it
    }
    if (voice_ == 0 && create) {
        voice_ = AudioEngine::mixer().createVoice();
        voiceGeneration_ = AudioEngine::mixerGeneration();
    }
    return voice_;
}

Mixer::VoiceId AudioSource::voice() const {
    return voice_ != 0 && voiceGeneration_ == AudioEngine::mixerGeneration() ? voice_ : 0;
}

void AudioSource::releaseVoice() {
    if (const Mixer::VoiceId id = voice()) {
        AudioEngine::mixer().releaseVoice(id);
    }
    voice_ = 0;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) {
        return;
    }
    Stop();
    clip_ = std::move(clip);
    stream_.reset();
}

void AudioSource::setStream(std::shared_ptr<SoundStream> stream) {
    if (stream == stream_) {
        return;
    }
    Stop();
    stream_ = std::move(stream);
    clip_.reset();
}

int AudioSource::frequency() const {
    return stream_ ? stream_->frequency() : clip_ ? clip_->frequency() : 0;
}

void AudioSource::playStream() {
    Mixer& mixer = AudioEngine::mixer();
    if (stream_->frequency() != mixer.format().sampleRate) {
        Log::error("a sound stream at " + std::to_string(stream_->frequency()) +
                   " Hz cannot play on the output at " + std::to_string(mixer.format().sampleRate) +
                   " Hz; not played");
        Stop();
        return;
    }
    mixer.playStream(voice(true), stream_, params_);
}

void AudioSource::Play() {
    if (stream_) {
        playStream();
        return;
    }
    if (!clip_ || clip_->isDestroyed()) {
        Stop();
        return;  // nothing to play; isPlaying stays false
    }
    Mixer& mixer = AudioEngine::mixer();
    if (clip_->frequency() != mixer.format().sampleRate) {
        Log::error("audio clip '" + clip_->name() + "' is at " +
                   std::to_string(clip_->frequency()) + " Hz but the output runs at " +
                   std::to_string(mixer.format().sampleRate) + " Hz; not played");
        Stop();
        return;
    }
    mixer.play(voice(true), clip_->data(), clip_->channels(), 0, params_);
}

void AudioSource::Stop() {
    if (const Mixer::VoiceId id = voice()) {
        AudioEngine::mixer().stop(id);
    }
}

void AudioSource::Pause() {
    if (const Mixer::VoiceId id = voice()) {
        AudioEngine::mixer().pause(id);
    }
}

void AudioSource::UnPause() {
    if (const Mixer::VoiceId id = voice()) {
        AudioEngine::mixer().resume(id);
    }
}

bool AudioSource::isPlaying() const {
    const Mixer::VoiceId id = voice();
    return id != 0 && AudioEngine::mixer().isPlaying(id);
}

bool AudioSource::isPaused() const {
    const Mixer::VoiceId id = voice();
    return id != 0 && AudioEngine::mixer().isPaused(id);
}

std::int64_t AudioSource::timeSamples() const {
    const Mixer::VoiceId id = voice();
    return id != 0 ? AudioEngine::mixer().position(id) : 0;
}

float AudioSource::time() const {
    const int rate = frequency();
    if (rate <= 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(timeSamples()) / rate);
}

void AudioSource::setTimeSamples(std::int64_t frames) {
    const Mixer::VoiceId id = voice();
    if (id == 0 || !clip_) {
        return;
    }
    Mixer& mixer = AudioEngine::mixer();
    if (mixer.isPlaying(id) || mixer.isPaused(id)) {
        mixer.seek(id, std::clamp<std::int64_t>(frames, 0, clip_->samples()));
    }
}

void AudioSource::setTime(float seconds) {
    if (clip_) {
        setTimeSamples(std::llround(static_cast<double>(seconds) * clip_->frequency()));
    }
}

void AudioSource::pushParams() {
    if (const Mixer::VoiceId id = voice()) {
        AudioEngine::mixer().setParams(id, params_);
    }
}

void AudioSource::setVolume(float volume) {
    params_.volume = std::clamp(volume, 0.0f, 1.0f);
    pushParams();
}

void AudioSource::setLoop(bool loop) {
    params_.loop = loop;
    pushParams();
}

void AudioSource::setMute(bool mute) {
    params_.mute = mute;
    pushParams();
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && (clip_ || stream_)) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    // A clip destroyed while playing silences its source, as if stopped.
    if (clip_ && clip_->isDestroyed() && isPlaying()) {
        Stop();
    }
}

void AudioSource::OnDestroy() {
    releaseVoice();
}

}  // namespace eng::audio
