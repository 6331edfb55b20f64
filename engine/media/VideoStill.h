#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace eng::render {
class Texture;
}

namespace eng::media {

class VideoDecoder;

// One picture of a video file, decoded on the decoder's worker thread: the frame a third of the
// way in (at most two seconds), which shows what the video is about rather than the fade from
// black it may open with. The owner polls it once per frame until it is done.
class VideoStill {
  public:
    explicit VideoStill(const std::filesystem::path& path);
    ~VideoStill();
    VideoStill(const VideoStill&) = delete;
    VideoStill& operator=(const VideoStill&) = delete;

    // Moves the work on without waiting; true once the picture is there or cannot be had.
    bool poll();
    // The picture, at the video's size; null until done or when there is none (see error()).
    const std::shared_ptr<render::Texture>& texture() const { return texture_; }
    // Why there is no picture (names the file).
    const std::string& error() const { return error_; }

  private:
    bool fail(const std::string& reason);

    std::filesystem::path path_;
    std::unique_ptr<VideoDecoder> decoder_;
    std::optional<double> positionMs_;
    std::shared_ptr<render::Texture> texture_;
    std::string error_;
    bool done_ = false;
};

}  // namespace eng::media
