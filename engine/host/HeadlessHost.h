#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Time.h"
#include "engine/host/FrameHooks.h"
#include "engine/host/ScriptHost.h"

namespace eng::render {
class Texture;
}

namespace eng::host {

// Runs the active scene without a window on a fixed-step clock: deterministic, and as fast as the
// work allows. While a transfer is in flight and a frame has nothing else to do, it waits on that
// I/O for up to one frame step instead of spinning through virtual time.
//
// Frames are drawn offscreen only when something needs the pixels (a screenshot request, an
// explicit requestRender(), or renderEveryFrame), since drawing is most of a frame's cost.
class HeadlessHost final : public ScriptHost {
  public:
    struct Options {
        std::optional<std::int64_t> frames;  // stop after this many frames; empty: until quit
        double framesPerSecond = 30.0;
        // The virtual screen, in pixels.
        int width = 720;
        int height = 1280;
        bool renderEveryFrame = false;
    };

    HeadlessHost(Options options, FrameHooks hooks);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Called after each frame; returning false stops the host.
    void setFrameObserver(std::function<bool()> observer) { observer_ = std::move(observer); }
    // Called in the render step of every frame, after the scene was drawn (if it was).
    void setRenderer(std::function<void()> render) { render_ = std::move(render); }

    // Runs frames until quit, the frame limit or the observer says stop, then stops the host.
    // Returns frames run.
    std::int64_t run();
    // One frame: I/O wait if idle, clock, hooks, the scene's frame, fresh input state.
    void runOneFrame() override;
    // Whether background work the frames wait for is in flight (the hooks' ioPending).
    bool ioPending() const override { return hooks_.ioPending && hooks_.ioPending(); }
    // Runs the exit hooks (once); run() does this itself.
    void stop();

    // The next frame is drawn.
    void requestRender() override { renderRequested_ = true; }
    // The last frame drawn, or null when none was.
    const std::shared_ptr<render::Texture>& lastFrame() const override { return frame_; }

    const FixedStepClock& clock() const { return clock_; }
    const Clock& frameClock() const override { return clock_; }
    const Options& options() const { return options_; }

  private:
    void renderStep();

    Options options_;
    FrameHooks hooks_;
    FixedStepClock clock_;
    std::function<bool()> observer_;
    std::function<void()> render_;
    std::shared_ptr<render::Texture> frame_;
    bool renderRequested_ = false;
    bool stopped_ = false;
};

}  // namespace eng::host
