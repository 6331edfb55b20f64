#include "engine/audio/SoundStream.h"

#include <algorithm>
#include <cstring>

namespace eng::audio {

SoundStream::SoundStream(int channels, int sampleRate, std::int64_t capacityFrames,
                         std::int64_t startFrame)
    : channels_(std::max(1, channels)),
      sampleRate_(sampleRate),
      capacity_(std::max<std::int64_t>(1, capacityFrames)),
      startFrame_(std::max<std::int64_t>(0, startFrame)),
      ring_(new float[static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(channels_)]) {}

std::int64_t SoundStream::available() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

std::int64_t SoundStream::room() const {
    return capacity_ - available();
}

template <typename Copy>
std::int64_t SoundStream::put(std::int64_t frames, Copy copy) {
    // Only this thread moves written_; the reader only ever makes more room.
    const std::int64_t written = written_.load(std::memory_order_relaxed);
    const std::int64_t count =
        std::clamp<std::int64_t>(capacity_ - (written - read_.load(std::memory_order_acquire)), 0,
                                 std::max<std::int64_t>(0, frames));
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t slot = (written + done) % capacity_;
        const std::int64_t run = std::min(count - done, capacity_ - slot);
        copy(ring_.get() + slot * channels_, done, run);
        done += run;
    }
    written_.store(written + count, std::memory_order_release);
    return count;
}

std::int64_t SoundStream::write(const float* interleaved, std::int64_t frames) {
    return put(frames, [&](float* to, std::int64_t from, std::int64_t run) {
        std::memcpy(to, interleaved + from * channels_,
                    static_cast<std::size_t>(run * channels_) * sizeof(float));
    });
}

std::int64_t SoundStream::writeSilence(std::int64_t frames) {
    return put(frames, [&](float* to, std::int64_t, std::int64_t run) {
        std::fill(to, to + run * channels_, 0.0f);
    });
}

void SoundStream::end() {
    ended_.store(true, std::memory_order_release);
}

std::span<const float> SoundStream::readable() const {
    const std::int64_t read = read_.load(std::memory_order_relaxed);
    const std::int64_t count = written_.load(std::memory_order_acquire) - read;
    const std::int64_t slot = read % capacity_;
    const std::int64_t run = std::min(count, capacity_ - slot);
    return {ring_.get() + slot * channels_, static_cast<std::size_t>(run * channels_)};
}

void SoundStream::consume(std::int64_t frames) {
    const std::int64_t read = read_.load(std::memory_order_relaxed);
    const std::int64_t count =
        std::clamp<std::int64_t>(frames, 0, written_.load(std::memory_order_acquire) - read);
    read_.store(read + count, std::memory_order_release);
}

bool SoundStream::drained() const {
    // The end flag first: it is set after the last write, so the count read after it is final.
    return ended() && available() == 0;
}

}  // namespace eng::audio
