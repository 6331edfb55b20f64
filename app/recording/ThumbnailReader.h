#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng::ui {
class Image;
}  // namespace eng::ui

namespace zorvik {

// Reads a created video's thumbnail into an image element. A missing file leaves the image as it
// was; a file that cannot be read or decoded leaves it too, with a log line only (the library
// item then simply has no picture).
class ThumbnailReader {
  public:
    // The thumbnail path of a video: the storage root's thumbnail folder and the video's file
    // name with ".mp4" replaced by ".jpg".
    static std::string pathFor(const std::string& videoPath);

    // Shows the thumbnail at path in image; returns the file's bytes (empty when there is no
    // readable file).
    static std::vector<std::uint8_t> read(const std::string& path, eng::Ref<eng::ui::Image> image);
};

}  // namespace zorvik
