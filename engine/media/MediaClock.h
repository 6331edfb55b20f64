#pragma once

namespace eng::media {

// The one time base of a recording: frames and samples are stamped with its seconds. now() may be
// called from any thread.
class MediaClock {
  public:
    virtual ~MediaClock() = default;
    virtual double now() const = 0;
    // Whether it runs on its own (wall time) rather than one frame per step: frames then come as
    // fast as they are drawn and are placed on the frame grid by when they were drawn.
    virtual bool isRealtime() const { return false; }
};

}  // namespace eng::media
