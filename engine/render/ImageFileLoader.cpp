#include "engine/render/ImageFileLoader.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

#include "engine/render/ImageDecodeQueue.h"

namespace eng::render {

struct ImageFileLoader::Shared {
    std::atomic<bool> abandoned{false};
    std::mutex mutex;
    bool finished = false;
    DecodeResult result;
};

namespace {

// Decodes posted and not yet finished (or skipped), across all loaders.
std::atomic<int>& running() {
    static std::atomic<int> count{0};
    return count;
}

DecodeResult decodeWithMips(const std::filesystem::path& file, const DecodeOptions& options) {
    try {
        DecodeResult result = ImageCodec::decodeFile(file, options);
        if (result) {
            // Made here rather than on the first frame that draws the photo small.
            result.texture->buildMips();
        }
        return result;
    } catch (const std::bad_alloc&) {
        return {nullptr, file.string() + ": not enough memory to decode the image"};
    } catch (const std::exception& e) {
        return {nullptr, file.string() + ": " + e.what()};
    }
}

}  // namespace

std::shared_ptr<ImageFileLoader> ImageFileLoader::load(std::filesystem::path path,
                                                       DecodeOptions options) {
    return std::make_shared<ImageFileLoader>(std::move(path), options);
}

ImageFileLoader::ImageFileLoader(std::filesystem::path path, DecodeOptions options)
    : path_(std::move(path)), shared_(std::make_shared<Shared>()) {
    ++running();
    ImageDecodeQueue::instance().post([shared = shared_, file = path_, options] {
        decodeInto(*shared, file, options);
        --running();
    });
}

void ImageFileLoader::decodeInto(Shared& shared, const std::filesystem::path& file,
                                 const DecodeOptions& options) {
    if (shared.abandoned) {
        return;
    }
    DecodeResult result = decodeWithMips(file, options);
    if (shared.abandoned) {
        return;  // nobody wants it: the pixels are freed here, off the main thread
    }
    std::lock_guard lock(shared.mutex);
    shared.result = std::move(result);
    shared.finished = true;
}

int ImageFileLoader::runningCount() {
    return running().load();
}

ImageFileLoader::~ImageFileLoader() {
    shared_->abandoned = true;
}

bool ImageFileLoader::isDone() const {
    if (!done_) {
        std::unique_lock lock(shared_->mutex, std::try_to_lock);
        if (lock.owns_lock() && shared_->finished) {
            take();
        }
    }
    return done_;
}

void ImageFileLoader::take() const {
    done_ = true;
    texture_ = std::move(shared_->result.texture);
    error_ = std::move(shared_->result.error);
    tooLarge_ = shared_->result.tooLarge;
}

const std::string& ImageFileLoader::error() const {
    isDone();
    return error_;
}

std::shared_ptr<Texture> ImageFileLoader::texture() const {
    isDone();
    return texture_;
}

}  // namespace eng::render
