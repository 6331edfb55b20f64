#pragma once

#include "engine/anim/AnimationClip.h"

namespace eng {

class Object;

// Maps played time to clip time and finds the events a stretch of playback crosses.
class ClipTiming {
  public:
    // Time within the clip for `played` seconds of playback (played counts on past the length).
    static float localTime(double played, float length, WrapMode mode);

    // Fires, in order, every event of `clip` whose place in the playback lies in [from, to): for
    // a looping clip each pass's copy, for ping-pong both directions. Calls the event's method
    // on the components of `target` that register it. Stops early when target is destroyed by a
    // handler. A frame fires at most maxPassesPerFrame passes of one clip, so a huge speed cannot
    // stall the frame.
    static void fireEvents(Object& target, const AnimationClip& clip, double from, double to,
                           WrapMode mode);

    static constexpr int maxPassesPerFrame = 64;

  private:
    static void fire(Object& target, const AnimationEvent& event, const AnimationClip& clip);
};

}  // namespace eng
