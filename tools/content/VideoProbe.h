#pragma once

#include <filesystem>
#include <string>

struct AVFormatContext;

namespace zorvik::content {

// Reads what a video file holds, the way the app's player will need it: an MP4 container with
// an H.264 picture of some length.
class VideoProbe {
  public:
    struct Info {
        int width = 0;
        int height = 0;
        double seconds = 0;
        double picturesEnd = 0;  // where the last picture packet the file holds ends, in seconds
        std::string codec;       // FFmpeg's codec name, "h264" for the app's videos
        std::string format;      // FFmpeg's container names, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    };

    // Throws std::runtime_error naming the file and the reason when it is not a readable video.
    static Info read(const std::filesystem::path& file);
    // Why the file is no video the app plays (an H.264 MP4 with a picture), empty when it is.
    static std::string problem(const std::filesystem::path& file);

  private:
    // How far the picture packets may fall short of the stream's length: about a frame.
    static constexpr double kLengthTolerance = 0.1;
    static double picturesEnd(AVFormatContext* format, int index,
                              const std::filesystem::path& file);
};

}  // namespace zorvik::content
