#include "engine/net/DownloadHandlerFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace eng::net {

DownloadHandlerFile::DownloadHandlerFile(std::filesystem::path path)
    : path_(std::move(path)), partPath_(path_.string() + kPartSuffix) {}

DownloadHandlerFile::~DownloadHandlerFile() {
    if (file_) {  // destroyed mid-transfer: what we wrote is incomplete
        removePartialFile();
    }
}

bool DownloadHandlerFile::open() {
    file_.reset(std::fopen(partPath_.c_str(), "wb"));
    if (!file_) {
        setError("cannot create " + partPath_.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool DownloadHandlerFile::BeginContent() {
    return file_ || open();
}

bool DownloadHandlerFile::ReceiveData(const uint8_t* data, size_t length) {
    if (isCancelled() || complete_ || (!file_ && !open())) {
        return false;
    }
    if (std::fwrite(data, 1, length, file_.get()) != length) {
        setError("cannot write " + partPath_.string() + ": " + std::strerror(errno));
        return false;
    }
    countReceived(length);
    return true;
}

bool DownloadHandlerFile::allAnnouncedBytesArrived() {
    if (expectedBytes() < 0 || receivedBytes() == static_cast<uint64_t>(expectedBytes())) {
        return true;  // no length announced: the transfer's own end is all there is to go by
    }
    setError("the body of " + path_.string() + " ended after " + std::to_string(receivedBytes()) +
             " of " + std::to_string(expectedBytes()) + " bytes");
    return false;
}

bool DownloadHandlerFile::CompleteContent() {
    if (complete_) {
        return true;
    }
    if (isCancelled() || (!file_ && !open())) {  // an empty body still yields an (empty) file
        return false;
    }
    if (!allAnnouncedBytesArrived()) {
        removePartialFile();
        return false;
    }
    // A full disk may only show up when the last buffered bytes are flushed.
    const bool flushed = std::fflush(file_.get()) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file_.release()) == 0;
    if (!flushed || !closed) {
        setError("cannot finish " + partPath_.string() + ": " +
                 std::strerror(flushed ? errno : flushError));
        removePartialFile();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partPath_, path_, ec);  // replaces an older copy in one step
    if (ec) {
        setError("cannot move " + partPath_.string() + " onto " + path_.string() + ": " +
                 ec.message());
        removePartialFile();
        return false;
    }
    complete_ = true;
    return true;
}

void DownloadHandlerFile::AbortContent() {
    if (!complete_) {
        removePartialFile();
    }
}

void DownloadHandlerFile::Cancel() {
    if (complete_) {
        return;
    }
    removePartialFile();
    cancelDownload("cancelled");
}

void DownloadHandlerFile::removePartialFile() {
    file_.reset();
    std::error_code ignored;  // already gone (or never made) is fine
    std::filesystem::remove(partPath_, ignored);
}

size_t DownloadHandlerFile::removeStalePartFiles(const std::filesystem::path& folder,
                                                 std::string* error) {
    namespace fs = std::filesystem;
    auto report = [error](const std::string& problem) {
        if (error != nullptr) {
            *error += (error->empty() ? "" : "; ") + problem;
        }
    };
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        if (ec != std::errc::no_such_file_or_directory) {
            report("cannot list " + folder.string() + ": " + ec.message());
        }
        return 0;
    }
    size_t removed = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path file = it->path();
        const std::string name = file.filename().string();
        const bool isPart = name.size() > std::strlen(kPartSuffix) && name.ends_with(kPartSuffix);
        std::error_code typeError;
        if (!isPart || it->is_directory(typeError)) {
            continue;
        }
        std::error_code removeError;
        if (fs::remove(file, removeError)) {
            ++removed;
        } else if (removeError) {
            report("cannot remove " + file.string() + ": " + removeError.message());
        }
    }
    if (ec) {
        report("cannot list " + folder.string() + ": " + ec.message());
    }
    return removed;
}

}  // namespace eng::net
