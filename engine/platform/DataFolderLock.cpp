#include "engine/platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace eng::platform {
namespace {

int& heldDescriptor() {
    static int fd = -1;
    return fd;
}

std::string& heldFolder() {
    static std::string folder;
    return folder;
}

// The process id the holder wrote into the lock file, for the message.
std::string holderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string id = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) {
        id.pop_back();
    }
    return id.empty() ? "another process" : "process " + id;
}

}  // namespace

void DataFolderLock::acquire(const std::string& folder) {
    if (heldDescriptor() >= 0 && heldFolder() == folder) {
        return;  // a second lock of our own would wait for the first
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A folder that cannot even hold the lock file cannot hold the data either; the writes
        // that follow say so in their own words.
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const std::string holder = holderOf(fd);
        ::close(fd);
        throw InUse("the data folder " + folder + " is in use by " + holder +
                    " of Zorvik; wait until it ends, or give this one another data folder "
                    "(--data-dir)");
    }
    release();
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, id.data(), id.size(), 0);
    }
    heldDescriptor() = fd;
    heldFolder() = folder;
}

void DataFolderLock::release() {
    if (heldDescriptor() >= 0) {
        ::close(heldDescriptor());
        heldDescriptor() = -1;
        heldFolder().clear();
    }
}

}  // namespace eng::platform
