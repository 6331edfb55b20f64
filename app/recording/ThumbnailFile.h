#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng::render {
class Texture;
}  // namespace eng::render
namespace eng::ui {
class Image;
}  // namespace eng::ui

namespace zorvik {

// The still image of a created video: the first photo of the edit, stored as a JPEG under the
// storage root's "/VideoThumbnail/" folder with the video's name and ".jpg" for ".mp4".
class ThumbnailFile {
  public:
    // appDataStorePath + "/VideoThumbnail/" + the file name with every ".mp4" made ".jpg".
    static std::string pathFor(const std::string& videoFileName);
    // The same for a video's full path (its file-name part).
    static std::string pathForVideo(const std::string& videoFullPath);

    // Writes texture as a JPEG of quality 75 to path, replacing any file there; the bytes go to
    // a temporary name first so a reader never sees half a picture. False (and the reason in the
    // log, naming the file) when it cannot be written.
    static bool write(const eng::render::Texture& texture, const std::string& path);
    // Writes bytes to path through a temporary name beside it; false after logging why.
    static bool writeBytes(std::span<const unsigned char> bytes, const std::string& path);
    // Shows the thumbnail at path in image and returns the file's bytes (empty when there is no
    // readable file). A missing, unreadable or undecodable file leaves the image as it was; only
    // the log says why. Only a regular file is read, at most the image file limit: a FIFO or a
    // device in the thumbnail folder cannot hold the library up.
    static std::vector<std::uint8_t> read(const std::string& path, eng::ui::Image& image);
};

}  // namespace zorvik
