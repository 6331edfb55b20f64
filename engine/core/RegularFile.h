#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// A file from outside (a picked photo, a thumbnail, a gallery entry) opened for reading, safely:
// only a regular file is read, because a FIFO blocks its reader until a writer comes (maybe
// never) and a device such as /dev/zero never ends. The open itself cannot block (O_NONBLOCK),
// the kind is taken from the open descriptor (fstat), so a name swapped after a check is still
// caught, and reads stop at the size the file had when it was opened.
class RegularFile {
  public:
    explicit RegularFile(const std::filesystem::path& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Why the file is not open or a read failed ("not a regular file", the system's reason).
    const std::string& error() const { return error_; }
    // The size when opened.
    std::uint64_t size() const { return size_; }

    // Reads up to count bytes into destination, never past the size when opened; returns how
    // many were read, or nothing after a read error.
    std::optional<std::size_t> read(std::uint8_t* destination, std::size_t count);

    // The whole file, or nothing with why in error: not a regular file, above limit bytes, or
    // unreadable.
    static std::optional<std::vector<std::uint8_t>> readAll(const std::filesystem::path& path,
                                                            std::uint64_t limit,
                                                            std::string& error);

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t offset_ = 0;
    std::string error_;
};

}  // namespace eng
