#include "engine/render/ImageFileLoader.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <utility>

namespace eng::render {
namespace {

std::atomic<int>& running() {
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

int ImageFileLoader::runningCount() {
    return running().load();
}

std::shared_ptr<ImageFileLoader> ImageFileLoader::load(std::filesystem::path path,
                                                       DecodeOptions options) {
    return std::make_shared<ImageFileLoader>(std::move(path), options);
}

ImageFileLoader::ImageFileLoader(std::filesystem::path path, DecodeOptions options)
    : path_(std::move(path)) {
    std::promise<DecodeResult> promise;
    result_ = promise.get_future();
    ++running();
    worker_ = std::jthread([file = path_, options, promise = std::move(promise)]() mutable {
        try {
            promise.set_value(ImageCodec::decodeFile(file, options));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        --running();
    });
}

// The jthread joins here: a decode cannot be interrupted, so a dropped request waits for it.
ImageFileLoader::~ImageFileLoader() = default;

bool ImageFileLoader::isDone() const {
    if (!done_ && result_.valid() &&
        result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        take();
    }
    return done_;
}

void ImageFileLoader::take() const {
    done_ = true;
    try {
        DecodeResult result = result_.get();
        texture_ = std::move(result.texture);
        error_ = std::move(result.error);
    } catch (const std::exception& e) {
        error_ = path_.string() + ": " + e.what();
    }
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
