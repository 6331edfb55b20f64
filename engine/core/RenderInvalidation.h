#pragma once

#include <atomic>

namespace eng {

// Whether what the screen shows may be out of date. Whatever changes the picture raises it: the
// transform, active-flag and hierarchy setters of objects, the setters of drawn elements,
// animations and routines through those setters, input, and the window itself (resize, expose,
// overlays). The window host draws a frame only while it is raised (or when a drawn element's
// field was written directly, which it notices on its own) and clears it after drawing.
class RenderInvalidation {
  public:
    static void raise() { raised().store(true, std::memory_order_relaxed); }
    static bool isRaised() { return raised().load(std::memory_order_relaxed); }
    static void clear() { raised().store(false, std::memory_order_relaxed); }

  private:
    static std::atomic<bool>& raised() {
        static std::atomic<bool> flag{true};  // nothing has been drawn yet
        return flag;
    }
};

}  // namespace eng
