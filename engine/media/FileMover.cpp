#include "engine/media/FileMover.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace eng::media {
namespace fs = std::filesystem;
namespace {

void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error(file.string() + ": cannot sync: " + reason);
    }
    ::close(fd);
}

// Closes a descriptor when the copy is over, however it ends.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

[[noreturn]] void failCopy(const fs::path& source, const fs::path& target) {
    throw fs::filesystem_error("cannot copy the file", source, target,
                               std::error_code(errno, std::generic_category()));
}

// Copies source to target with plain reads and writes, so a failure names its real cause: the
// library's copy reports a full disk as "Input/output error", which tells the user nothing.
void copyContents(const fs::path& source, const fs::path& target) {
    const Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        failCopy(source, target);
    }
    const Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) {
        failCopy(source, target);
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failCopy(source, target);
        }
        if (got == 0) {
            break;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out.get(), buffer.data() + written,
                                        static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0) {
                failCopy(source, target);
            }
            written += put;
        }
    }
    // A full disk may only show when the data reaches it.
    if (::fsync(out.get()) != 0) {
        failCopy(source, target);
    }
}

// " and cannot be made: REASON" when the nearest existing folder above folder takes no writes.
std::string whyNotCreatable(fs::path folder) {
    std::error_code ec;
    while (folder.has_relative_path() && !fs::exists(folder, ec)) {
        folder = folder.parent_path();
    }
    if (::access(folder.c_str(), W_OK) == 0) {
        return {};
    }
    return std::string(" and cannot be made: ") + std::strerror(errno);
}

}  // namespace

void FileMover::moveIntoPlace(const fs::path& source, const fs::path& target) {
    syncFile(source);
    // A missing folder (one that could not be made at start, on a read-only disk) says so and
    // why, rather than that some file is missing; it is not made here.
    std::error_code error;
    if (!fs::exists(target.parent_path(), error)) {
        throw std::runtime_error(target.string() + ": its folder is not there" +
                                 whyNotCreatable(target.parent_path()));
    }
    fs::rename(source, target, error);
    if (!error) {
        return;
    }
    if (error != std::errc::cross_device_link) {
        throw fs::filesystem_error("cannot move the file into place", source, target, error);
    }
    const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
    try {
        copyContents(source, part);
        fs::rename(part, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw;
    }
    fs::remove(source, error);
}

}  // namespace eng::media
