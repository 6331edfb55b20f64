#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace eng::testing {

// A FIFO at a path where a file is expected. Nothing writes to it, so a reader that opens it
// blocks; after `rescueAfter` a writer comes and goes, so a reader that did block is let go
// (with no data) and a test of code that should never have waited fails on its timing instead
// of hanging for ever.
class LateFifo {
  public:
    explicit LateFifo(const std::filesystem::path& path,
                      std::chrono::milliseconds rescueAfter = std::chrono::seconds(3))
        : path_(path) {
        std::filesystem::create_directories(path.parent_path());
        ok_ = ::mkfifo(path.c_str(), 0600) == 0;
        rescuer_ = std::thread([this, rescueAfter] {
            const auto due = std::chrono::steady_clock::now() + rescueAfter;
            while (!stop_) {
                if (std::chrono::steady_clock::now() >= due) {
                    // Succeeds only while a reader has it open.
                    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~LateFifo() {
        stop_ = true;
        rescuer_.join();
        std::filesystem::remove(path_);
    }
    LateFifo(const LateFifo&) = delete;
    LateFifo& operator=(const LateFifo&) = delete;

    bool made() const { return ok_; }

  private:
    std::filesystem::path path_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread rescuer_;
};

}  // namespace eng::testing
