#include "engine/media/FileMover.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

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
    std::error_code error;
    fs::path placed = placeAtFreeName(source, target, error);
    if (!error) {
        return placed;
    }
    if (error != std::errc::cross_device_link) {
        throw fs::filesystem_error("cannot move the file into place", source, target, error);
    }
    const fs::path part = partPath(target);
    try {
        fs::copy_file(source, part, fs::copy_options::overwrite_existing);
        syncFile(part);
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
