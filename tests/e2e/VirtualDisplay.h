#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ChildProcess.h"

namespace zorvik::e2e {

// The first executable of this name on PATH, or an empty path.
std::filesystem::path findInPath(const std::string& program);

// An Xvfb server of the given screen size on the first free display from firstDisplay on,
// stopped with the object. Tests that run side by side start from different numbers.
class VirtualDisplay {
  public:
    VirtualDisplay(const std::filesystem::path& xvfb, const std::filesystem::path& logDir,
                   int firstDisplay, int width = 720, int height = 1280);
    // ":N", or empty when no server could be started.
    const std::string& display() const { return display_; }

  private:
    static bool waitForSocket(int n);
    static bool ownsLock(int n, pid_t server);

    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

}  // namespace zorvik::e2e
