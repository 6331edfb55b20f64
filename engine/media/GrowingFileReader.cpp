#include "engine/media/GrowingFileReader.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace eng::media {

namespace {
constexpr int kBufferBytes = 64 * 1024;
constexpr std::chrono::milliseconds kPollInterval{10};
}  // namespace

GrowingFileReader::GrowingFileReader(const std::filesystem::path& path,
                                     std::shared_ptr<GrowingFile> file, std::stop_token stop,
                                     std::atomic<bool>& waiting)
    : file_(std::move(file)), stop_(std::move(stop)), waiting_(waiting) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer == nullptr) {
        return;
    }
    context_ = avio_alloc_context(buffer, kBufferBytes, 0, this, &readPacket, nullptr, &seekTo);
    if (context_ == nullptr) {
        av_free(buffer);
    }
}

GrowingFileReader::~GrowingFileReader() {
    if (context_ != nullptr) {
        av_freep(&context_->buffer);
        avio_context_free(&context_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int GrowingFileReader::readPacket(void* self, std::uint8_t* buffer, int size) {
    return static_cast<GrowingFileReader*>(self)->read(buffer, size);
}

std::int64_t GrowingFileReader::seekTo(void* self, std::int64_t offset, int whence) {
    auto& reader = *static_cast<GrowingFileReader*>(self);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return reader.size();
        case SEEK_SET:
            reader.position_ = offset;
            return reader.position_;
        case SEEK_CUR:
            reader.position_ += offset;
            return reader.position_;
        case SEEK_END: {
            const std::int64_t end = reader.size();
            if (end < 0) {
                return AVERROR(ENOSYS);
            }
            reader.position_ = end + offset;
            return reader.position_;
        }
        default:
            return AVERROR(EINVAL);
    }
}

std::int64_t GrowingFileReader::size() const {
    if (const std::int64_t expected = file_->expectedBytes(); expected >= 0) {
        return expected;
    }
    struct stat info {};
    if (file_->finished() && ::fstat(fd_, &info) == 0) {
        return info.st_size;
    }
    return -1;
}

void GrowingFileReader::resume() {
    gaveUp_ = false;
    if (context_ != nullptr) {
        context_->error = 0;
        context_->eof_reached = 0;
    }
}

bool GrowingFileReader::pause(std::chrono::steady_clock::time_point& lastData) {
    if (stop_.stop_requested() || std::chrono::steady_clock::now() - lastData > kStallLimit) {
        return false;
    }
    if (giveUpWhen_ && giveUpWhen_()) {
        gaveUp_ = true;
        return false;
    }
    waiting_.store(true);
    std::this_thread::sleep_for(kPollInterval);
    return true;
}

int GrowingFileReader::read(std::uint8_t* buffer, int size) {
    auto lastData = std::chrono::steady_clock::now();
    while (true) {
        const bool wasFinished = file_->finished();
        const ssize_t n = ::pread(fd_, buffer, static_cast<std::size_t>(size), position_);
        if (n > 0) {
            position_ += n;
            waiting_.store(false);
            return static_cast<int>(n);
        }
        if (n < 0) {
            waiting_.store(false);
            return AVERROR(errno);
        }
        const std::int64_t expected = file_->expectedBytes();
        // Finished before that read found nothing more: the end of the data is the file's.
        if (wasFinished || (expected >= 0 && position_ >= expected)) {
            waiting_.store(false);
            return AVERROR_EOF;
        }
        if (file_->failed()) {
            waiting_.store(false);
            return AVERROR(EIO);
        }
        if (!pause(lastData)) {
            waiting_.store(false);
            return stop_.stop_requested() || gaveUp_ ? AVERROR_EXIT : AVERROR(ETIMEDOUT);
        }
    }
}

}  // namespace eng::media
