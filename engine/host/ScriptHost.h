#pragma once

#include <memory>

namespace eng {
class Clock;
}

namespace eng::render {
class Texture;
}

namespace eng::host {

// What a ScriptRunner needs of the host it plays a script against: frames one at a time, the
// clock those frames run on (fixed steps headless, real time in the window), and a drawn frame
// on request for screenshots.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    // One frame of the scene, with the host's input, I/O and pacing around it.
    virtual void runOneFrame() = 0;
    virtual const Clock& frameClock() const = 0;
    // The next frame is drawn.
    virtual void requestRender() = 0;
    // The last frame drawn, or null when none was.
    virtual const std::shared_ptr<render::Texture>& lastFrame() const = 0;
    // Whether background work the frames wait for is in flight: transfers, decodes, bundle
    // openings (the host's ioPending hook).
    virtual bool ioPending() const = 0;
};

}  // namespace eng::host
