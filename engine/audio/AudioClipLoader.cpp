#include "engine/audio/AudioClipLoader.h"
#include "engine/core/ThreadSignalStack.h"

#include <chrono>
#include <exception>
#include <utility>

#include "engine/audio/AudioSettings.h"
#include "engine/audio/BeatMapCache.h"

namespace eng::audio {

std::shared_ptr<AudioClipLoader> AudioClipLoader::load(std::filesystem::path path) {
    return load(std::move(path),
                {AudioSettings::outputSampleRate(), AudioSettings::channelCount()});
}

std::shared_ptr<AudioClipLoader> AudioClipLoader::load(std::filesystem::path path,
                                                       const AudioClip::DecodeTarget& target) {
    return std::make_shared<AudioClipLoader>(std::move(path), target);
}

AudioClipLoader::AudioClipLoader(std::filesystem::path path, const AudioClip::DecodeTarget& target)
    : path_(std::move(path)) {
    std::promise<std::shared_ptr<AudioClip>> promise;
    result_ = promise.get_future();
    worker_ = std::jthread(
        [file = path_, target, stop = stop_.get_token(), promise = std::move(promise)]() mutable {
            ThreadSignalStack::ensureForThisThread();
            try {
                auto clip = AudioClip::decode(file, target, stop);
                BeatMapCache::attach(*clip, file);  // off the main thread, once per song
                promise.set_value(std::move(clip));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        });
}

AudioClipLoader::~AudioClipLoader() {
    stop_.request_stop();
    // the jthread joins here; the decoder checks the stop request between packets
}

bool AudioClipLoader::isDone() const {
    if (!done_ && result_.valid() &&
        result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        take();
    }
    return done_;
}

void AudioClipLoader::take() const {
    done_ = true;
    try {
        clip_ = result_.get();
    } catch (const std::exception& e) {
        error_ = e.what();
    }
}

const std::string& AudioClipLoader::error() const {
    isDone();
    return error_;
}

std::shared_ptr<AudioClip> AudioClipLoader::clip() const {
    isDone();
    return clip_;
}

void AudioClipLoader::abort() {
    stop_.request_stop();
    if (!done_) {
        result_.wait();
        take();
    }
}

}  // namespace eng::audio
