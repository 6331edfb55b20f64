#include "engine/media/FileMover.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace eng::media {
namespace fs = std::filesystem;
namespace {

// More recordings than this in one millisecond do not happen; a name taken this often means
// something else is wrong.
constexpr int kMaxNameTries = 1000;
constexpr const char* kPartMark = ".part-";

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

fs::path numbered(const fs::path& target, int n) {
    if (n == 1) {
        return target;
    }
    return target.parent_path() /
           (target.stem().string() + "-" + std::to_string(n) + target.extension().string());
}

// Renames source to target unless target exists: 0, or the errno of the failure (EEXIST when the
// name is taken). File systems without an atomic no-replace rename get a hard link and unlink.
int renameWithoutReplacing(const fs::path& source, const fs::path& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (::link(source.c_str(), target.c_str()) != 0) {
        return errno;
    }
    ::unlink(source.c_str());
    return 0;
}

// Moves source to the first free name from target on; returns it, or throws. A cross-device move
// reports EXDEV through error instead.
fs::path placeAtFreeName(const fs::path& source, const fs::path& target, std::error_code& error) {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const fs::path candidate = numbered(target, n);
        const int failure = renameWithoutReplacing(source, candidate);
        if (failure == 0) {
            return candidate;
        }
        if (failure != EEXIST) {
            error = std::error_code(failure, std::generic_category());
            return {};
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return {};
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

fs::path FileMover::partPath(const fs::path& target) {
    return target.parent_path() /
           ("." + target.filename().string() + kPartMark + std::to_string(::getpid()));
}

bool FileMover::isPart(const std::string& name, long& owner) {
    const auto mark = name.rfind(kPartMark);
    if (name.empty() || name.front() != '.' || mark == std::string::npos) {
        return false;
    }
    const char* digits = name.c_str() + mark + std::strlen(kPartMark);
    char* end = nullptr;
    owner = std::strtol(digits, &end, 10);
    return end != digits && *end == '\0' && owner > 0;
}

fs::path FileMover::moveIntoPlace(const fs::path& source, const fs::path& target) {
    syncFile(source);
    // A missing folder (one that could not be made at start, on a read-only disk) says so and
    // why, rather than that some file is missing; it is not made here.
    std::error_code error;
    if (!fs::exists(target.parent_path(), error)) {
        throw std::runtime_error(target.string() + ": its folder is not there" +
                                 whyNotCreatable(target.parent_path()));
    }
    fs::path placed = placeAtFreeName(source, target, error);
    if (!error) {
        return placed;
    }
    if (error != std::errc::cross_device_link) {
        throw fs::filesystem_error("cannot move the file into place", source, target, error);
    }
    const fs::path part = partPath(target);
    try {
        copyContents(source, part);
        error.clear();
        placed = placeAtFreeName(part, target, error);
        if (error) {
            throw fs::filesystem_error("cannot move the file into place", part, target, error);
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw;
    }
    fs::remove(source, error);
    return placed;
}

}  // namespace eng::media
