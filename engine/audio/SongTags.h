#pragma once

#include <filesystem>
#include <string>

namespace eng::audio {

// The tags a song file carries (ID3, Vorbis comments, MP4 atoms, as FFmpeg reads them).
struct SongTags {
    std::string title;
    std::string artist;

    // Empty fields when the file has no such tag or cannot be opened.
    static SongTags read(const std::filesystem::path& file);
};

}  // namespace eng::audio
