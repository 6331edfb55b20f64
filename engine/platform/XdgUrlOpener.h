#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/UrlOpener.h"

namespace eng::platform {

// The desktop opener: runs `xdg-open URL` (or another program taking one URL argument) with an
// argument vector, never through a shell, so nothing in the URL is interpreted. The launcher
// is not waited for on the main thread: a small thread per launch reaps it when it exits, so no
// zombies are left, and a launcher that failed is logged (naming the URL) by the next call on
// the main thread: open(), openFolder(), reportFinished() or waitForLaunches(). A web or mail
// link that could not be opened (no launcher, or it failed: no browser) is also handed to the
// failure handler there, so the user can be told and given the address.
class XdgUrlOpener : public UrlOpener {
  public:
    using FailureHandler = std::function<void(const std::string& url)>;

    explicit XdgUrlOpener(std::string program = "xdg-open");
    ~XdgUrlOpener() override;
    XdgUrlOpener(const XdgUrlOpener&) = delete;
    XdgUrlOpener& operator=(const XdgUrlOpener&) = delete;

    const std::string& program() const { return program_; }

    // Called on the main thread for each link (not folder) that could not be opened.
    void setFailureHandler(FailureHandler handler) { failed_ = std::move(handler); }

    // Logs launchers that have finished unsuccessfully since the last call (main thread).
    void reportFinished();
    // Waits until every launcher so far has exited and been reaped, then reports them; false when
    // some are still running after the timeout.
    bool waitForLaunches(std::chrono::milliseconds timeout);

  protected:
    bool launch(const std::string& url) override;

  private:
    struct Launches;

    void linkFailed(const std::string& url) const;

    std::string program_;
    FailureHandler failed_;
    // Shared with the reaping threads, which may outlive this opener.
    std::shared_ptr<Launches> launches_;
};

}  // namespace eng::platform
