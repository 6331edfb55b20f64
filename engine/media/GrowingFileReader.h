#pragma once

extern "C" {
#include <libavformat/avio.h>
}

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

#include "engine/media/GrowingFile.h"

namespace eng::media {

// FFmpeg input over a file that is still growing: a read at the end of the data written so far
// waits until more arrives, the writer finishes or fails, the reader is stopped, its owner gives
// the wait up (giveUpWaitingWhen), or nothing has arrived for kStallLimit. waiting is set while
// it waits. Reader threads only: the reader is not shared.
class GrowingFileReader {
  public:
    static constexpr std::chrono::seconds kStallLimit{30};

    GrowingFileReader(const std::filesystem::path& path, std::shared_ptr<GrowingFile> file,
                      std::stop_token stop, std::atomic<bool>& waiting);
    ~GrowingFileReader();
    GrowingFileReader(const GrowingFileReader&) = delete;
    GrowingFileReader& operator=(const GrowingFileReader&) = delete;

    // The I/O context to hand to the demuxer (owned by this reader); null when the file cannot
    // be opened.
    AVIOContext* context() const { return context_; }

    // Asked at every pause of a wait for data: true ends the wait, and the read fails as a
    // stopped one does. A player seeking back into data it has while it waits for more is not
    // held until that arrives.
    void giveUpWaitingWhen(std::function<bool()> wanted) { giveUpWhen_ = std::move(wanted); }
    // The last failed read was a wait given up; what it read is lost.
    bool gaveUp() const { return gaveUp_; }
    // Reads on after a wait was given up: the I/O context forgets the failed read (the owner
    // seeks next).
    void resume();

  private:
    static int readPacket(void* self, std::uint8_t* buffer, int size);
    static std::int64_t seekTo(void* self, std::int64_t offset, int whence);
    int read(std::uint8_t* buffer, int size);
    std::int64_t size() const;
    // One pause of a wait for data; false when the wait has to end.
    bool pause(std::chrono::steady_clock::time_point& lastData);

    int fd_ = -1;
    std::int64_t position_ = 0;
    std::shared_ptr<GrowingFile> file_;
    std::stop_token stop_;
    std::atomic<bool>& waiting_;
    std::function<bool()> giveUpWhen_;
    bool gaveUp_ = false;
    AVIOContext* context_ = nullptr;
};

}  // namespace eng::media
