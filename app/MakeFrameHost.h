#pragma once

#include <functional>
#include <memory>

#include "engine/host/ScriptHost.h"

namespace zorvik {

// The headless host as `zorvik make` plays its steps on it: every frame goes to the wrapped host,
// and after each one the frame watcher looks at the scene (the progress of a recording).
class MakeFrameHost final : public eng::host::ScriptHost {
  public:
    explicit MakeFrameHost(eng::host::ScriptHost& host) : host_(host) {}

    void setFrameWatcher(std::function<void()> watcher) { watcher_ = std::move(watcher); }

    void runOneFrame() override {
        host_.runOneFrame();
        if (watcher_) {
            watcher_();
        }
    }
    const eng::Clock& frameClock() const override { return host_.frameClock(); }
    void requestRender() override { host_.requestRender(); }
    const std::shared_ptr<eng::render::Texture>& lastFrame() const override {
        return host_.lastFrame();
    }
    bool ioPending() const override { return host_.ioPending(); }

  private:
    eng::host::ScriptHost& host_;
    std::function<void()> watcher_;
};

}  // namespace zorvik
