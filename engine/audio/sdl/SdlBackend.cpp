#include "engine/audio/sdl/SdlBackend.h"
#include "engine/core/ThreadSignalStack.h"

#include <SDL2/SDL.h>

#include "engine/audio/AudioError.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace eng::audio {

SdlBackend::SdlBackend(Mixer& mixer, int sampleRate, int channels)
    : mixer_(mixer), channels_(channels), sampleRate_(sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (open(sampleRate, channels)) {
            return;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const std::string reason = SDL_GetError();
    Log::warning("no audio device (" + reason + "); playing without sound");
    // The dummy driver is only used when asked for by name; it consumes samples in real time.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool silent = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!silent || !open(sampleRate, channels)) {
        const std::string fallback = SDL_GetError();
        if (silent) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        throw AudioError("cannot open an audio device: " + reason + "; silent output: " + fallback);
    }
}

bool SdlBackend::open(int sampleRate, int channels) {
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;  // about 21 ms at 48 kHz
    wanted.callback = &SdlBackend::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer's format
    // (and every decoded clip) stays valid.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        return false;
    }
    blockFrames_ = obtained.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver != nullptr ? driver : "";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlBackend::~SdlBackend() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlBackend::endFrame(Mixer& mixer) {
    mixer.collect();
    mixer.submit();
}

void SdlBackend::callback(void* self, unsigned char* stream, int bytes) {
    ThreadSignalStack::ensureForThisThread();  // SDL's own device thread
    auto* backend = static_cast<SdlBackend*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float)) / backend->channels_;
    backend->fill(reinterpret_cast<float*>(stream), frames);
}

void SdlBackend::fill(float* out, int frames) {
    const auto now = std::chrono::steady_clock::now();
    if (framesDelivered_ == 0) {
        startedAt_ = now;
    } else {
        // The device plays in real time: once the time since the start is more than two blocks
        // beyond what was delivered, it has been starved. Count it and measure afresh.
        const double elapsed = std::chrono::duration<double>(now - startedAt_).count();
        const double delivered = static_cast<double>(framesDelivered_) / sampleRate_;
        if (elapsed - delivered > 2.0 * blockFrames_ / sampleRate_) {
            underruns_.fetch_add(1);
            startedAt_ = now;
            framesDelivered_ = 0;
        }
    }
    mixer_.mix(out, frames);
    framesDelivered_ += frames;
}

}  // namespace eng::audio
