#include "engine/media/FileMover.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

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

}  // namespace

void FileMover::moveIntoPlace(const fs::path& source, const fs::path& target) {
    syncFile(source);
    std::error_code error;
    fs::rename(source, target, error);
    if (!error) {
        return;
    }
    if (error != std::errc::cross_device_link) {
        throw fs::filesystem_error("cannot move the file into place", source, target, error);
    }
    const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
    try {
        fs::copy_file(source, part, fs::copy_options::overwrite_existing);
        syncFile(part);
        fs::rename(part, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw;
    }
    fs::remove(source, error);
}

}  // namespace eng::media
