#pragma once

#include <span>
#include <string>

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
    // Shows the thumbnail at path in image. A missing, unreadable or undecodable file leaves the
    // image as it was, without a message.
    static void read(const std::string& path, eng::ui::Image& image);
};

}  // namespace zorvik
