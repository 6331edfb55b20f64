#include "VirtualDisplay.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace zorvik::e2e {

namespace fs = std::filesystem;

fs::path findInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string d;
    while (std::getline(dirs, d, ':')) {
        const fs::path candidate = fs::path(d) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

VirtualDisplay::VirtualDisplay(const fs::path& xvfb, const fs::path& logDir, int firstDisplay,
                               int width, int height) {
    for (int n = firstDisplay; n < firstDisplay + 100 && !server_; ++n) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
            fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            continue;
        }
        const std::string display = ":" + std::to_string(n);
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{xvfb.string(), display, "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, logDir / ("xvfb" + display.substr(1) + ".log"));
        if (waitForSocket(n) && ownsLock(n, server_->pid())) {
            display_ = display;
        } else {
            // Lost a race for the number to a server started at the same moment (its socket is
            // there, but the lock names the other server), or failed: try the next.
            server_.reset();
        }
    }
}

bool VirtualDisplay::waitForSocket(int n) {
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 100; ++i) {
        if (fs::exists(socket)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool VirtualDisplay::ownsLock(int n, pid_t server) {
    // The server that holds the display writes its process id into the lock file.
    std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
    pid_t holder = -1;
    return static_cast<bool>(lock >> holder) && holder == server;
}

}  // namespace zorvik::e2e
