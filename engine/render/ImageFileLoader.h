#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "engine/render/ImageCodec.h"

namespace eng::render {

// Decodes an image file off the main thread (photos at full size take far longer than a frame).
// load() returns at once; the decode runs on a worker thread and its result is taken on the
// thread that polls isDone() (the main thread), so a routine can simply wait on it:
//
//   auto request = eng::render::ImageFileLoader::load(path, options);
//   while (!request->isDone()) co_await eng::nextFrame();
//   if (request->succeeded()) show(request->texture()); else eng::Log::warning(request->error());
//
// Releasing the request before it is done lets the decode finish on its own and drops the
// result.
class ImageFileLoader {
  public:
    static std::shared_ptr<ImageFileLoader> load(std::filesystem::path path,
                                                 DecodeOptions options = {});

    ImageFileLoader(std::filesystem::path path, DecodeOptions options);
    ~ImageFileLoader();
    ImageFileLoader(const ImageFileLoader&) = delete;
    ImageFileLoader& operator=(const ImageFileLoader&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Decodes still running on their worker threads, so a host on a virtual clock can wait for
    // them the way it waits for transfers instead of running frames ahead of the work.
    static int runningCount();

    // True once the decode has finished or failed.
    bool isDone() const;
    bool succeeded() const { return isDone() && texture_ != nullptr; }
    // Empty while running or after success; otherwise the reason, naming the file.
    const std::string& error() const;
    // The decoded texture once succeeded; null otherwise.
    std::shared_ptr<Texture> texture() const;

  private:
    void take() const;

    std::filesystem::path path_;
    mutable std::future<DecodeResult> result_;
    mutable bool done_ = false;
    mutable std::shared_ptr<Texture> texture_;
    mutable std::string error_;
    std::jthread worker_;
};

}  // namespace eng::render
