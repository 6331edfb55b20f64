#pragma once

#include <atomic>
#include <cstdint>

#include "engine/media/MediaClock.h"

namespace eng::media {

// Time that moves one frame per tick(): an export renders as fast as it can, and every frame still
// lands on its place in the video, whatever the wall clock did.
class FrameClock : public MediaClock {
  public:
    explicit FrameClock(int framesPerSecond) : framesPerSecond_(framesPerSecond) {}
    double now() const override {
        return static_cast<double>(frames_.load(std::memory_order_acquire)) / framesPerSecond_;
    }
    void tick() { frames_.fetch_add(1, std::memory_order_acq_rel); }

  private:
    int framesPerSecond_;
    std::atomic<std::int64_t> frames_{0};
};

}  // namespace eng::media
