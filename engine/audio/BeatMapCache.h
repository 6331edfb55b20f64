#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace eng::audio {

class AudioClip;
class BeatMap;

// Keeps the beat map of a song file beside it, so a song is analysed once, not at every load:
// ".<file name>.beats.json" in the song's folder, holding the SHA-256 of the file's bytes, the
// decoded format and the analysis's version. A map is taken only when all three still match; a
// folder that cannot be written (a read-only music folder) only costs the analysis next time.
class BeatMapCache {
  public:
    // Raised whenever the analysis changes what it finds, so older files are analysed again.
    static constexpr int kAnalysisVersion = 1;

    // Gives clip, decoded from song, its beat map: the cached one, or a fresh analysis that is
    // then stored. Runs on the loader's worker.
    static void attach(AudioClip& clip, const std::filesystem::path& song);

    static std::filesystem::path cacheFileFor(const std::filesystem::path& song);
    // Lower-case hex SHA-256 of the file; nullopt when it cannot be read.
    static std::optional<std::string> contentHash(const std::filesystem::path& file);
};

}  // namespace eng::audio
