#pragma once

#include <filesystem>
#include <memory>
#include <string>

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
// The decode runs on the process's image workers (ImageDecodeQueue), which also make the
// texture's halvings there, so the frame that takes a 24-megapixel photo only takes a pointer.
// Releasing the request before it is done never waits: a decode not yet started is skipped and
// one under way finishes on its worker, which then frees the result itself.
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
    // Whether it failed for its size alone (see DecodeResult::tooLarge).
    bool tooLarge() const {
        isDone();
        return tooLarge_;
    }
    // The decoded texture once succeeded; null otherwise.
    std::shared_ptr<Texture> texture() const;

    // What the worker and the polling thread share.
    struct Shared;

  private:
    static void decodeInto(Shared& shared, const std::filesystem::path& file,
                           const DecodeOptions& options);
    void take() const;

    std::filesystem::path path_;
    std::shared_ptr<Shared> shared_;
    mutable bool done_ = false;
    mutable std::shared_ptr<Texture> texture_;
    mutable std::string error_;
    mutable bool tooLarge_ = false;
};

}  // namespace eng::render
