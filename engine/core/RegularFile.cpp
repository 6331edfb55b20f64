#include "engine/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace eng {

RegularFile::RegularFile(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::system_category().message(errno);
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        error_ = "not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<std::size_t> RegularFile::read(std::uint8_t* destination, std::size_t count) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::size_t done = 0;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset_));
    while (done < wanted) {
        const ssize_t got = ::read(fd_, destination + done, wanted - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error_ = std::system_category().message(errno);
            return std::nullopt;
        }
        if (got == 0) {
            break;  // the file shrank since it was opened
        }
        done += static_cast<std::size_t>(got);
    }
    offset_ += done;
    return done;
}

std::optional<std::vector<std::uint8_t>> RegularFile::readAll(const std::filesystem::path& path,
                                                              std::uint64_t limit,
                                                              std::string& error) {
    RegularFile file(path);
    if (!file.isOpen()) {
        error = file.error();
        return std::nullopt;
    }
    if (file.size() > limit) {
        error =
            std::to_string(file.size()) + " bytes is above the limit of " + std::to_string(limit);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    const std::optional<std::size_t> got = file.read(bytes.data(), bytes.size());
    if (!got) {
        error = file.error();
        return std::nullopt;
    }
    bytes.resize(*got);
    return bytes;
}

}  // namespace eng
