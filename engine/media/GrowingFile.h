#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace eng::media {

// A file that is still being written (a download arriving): the writer says how long it will be
// when it knows, and says when it has finished or failed. A player reading it waits where the
// data ends instead of taking that for the end of the file. Thread-safe.
class GrowingFile {
  public:
    // -1: not known (yet).
    void setExpectedBytes(std::int64_t bytes) { expected_.store(bytes); }
    std::int64_t expectedBytes() const { return expected_.load(); }

    // Every byte is written: the end of the data is the end of the file.
    void finish() { finished_.store(true); }
    bool finished() const { return finished_.load(); }

    // The writer gave the complete file its final name; call it before finish(). Readers keep
    // what they opened (an open file survives its rename), and a reader that opens the file
    // after the rename (the sound's decoder opens it beside the picture's) takes this name.
    void renamedTo(std::string path) {
        std::lock_guard lock(mutex_);
        renamedTo_ = std::move(path);
    }
    // Empty while the file keeps the name it was opened by.
    std::string renamedPath() const {
        std::lock_guard lock(mutex_);
        return renamedTo_;
    }

    // The writer gave up; readers fail with the reason.
    void fail(std::string reason) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(reason);
        failed_.store(true);
    }
    bool failed() const { return failed_.load(); }
    std::string failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }

  private:
    std::atomic<std::int64_t> expected_{-1};
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
    mutable std::mutex mutex_;
    std::string failure_;
    std::string renamedTo_;
};

}  // namespace eng::media
