#pragma once

#include <chrono>

#include "engine/media/MediaClock.h"

namespace eng::media {

// Seconds of wall time since the clock was made (a live recording).
class RealtimeClock : public MediaClock {
  public:
    RealtimeClock() : start_(std::chrono::steady_clock::now()) {}
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    bool isRealtime() const override { return true; }

  private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace eng::media
