#pragma once

// Small video files made by the tests with the ffmpeg command: a coloured picture of a given
// length, optionally with a tone, and files that are not playable video.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zorvik::testing {

// A 64 x 112 H.264 MP4 (720 x 1280's shape) of `seconds`, a key frame every second, with an AAC
// tone when withSound. Returns false when ffmpeg failed.
inline bool makeTestVideo(const std::filesystem::path& file, int seconds, bool withSound = false) {
    std::string inputs = "-f lavfi -i \"testsrc2=s=64x112:r=30:d=" + std::to_string(seconds) + "\"";
    std::string codecs = "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p";
    if (withSound) {
        inputs += " -f lavfi -i \"sine=frequency=440:duration=" + std::to_string(seconds) + "\"";
        codecs += " -c:a aac";
    }
    const std::string command = "ffmpeg -y -v error " + inputs + " " + codecs +
                                " -movflags +faststart \"" + file.string() + "\" >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace zorvik::testing
