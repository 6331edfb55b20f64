#pragma once

namespace eng::media {

// The one time base of a recording: frames and samples are stamped with its seconds. now() may be
// called from any thread.
class MediaClock {
  public:
    virtual ~MediaClock() = default;
    virtual double now() const = 0;
};

}  // namespace eng::media
