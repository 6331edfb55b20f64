/*
 * Brings a song file from the device into the app's own storage. The import decodes the file to
 * measure it, choose an excerpt of a long song and draw its outline, then copies it to a folder of
 * its own and stores its lyrics as JSON beside the copy. Failures come back as error text in the
 * result. writeLyrics is separate so that the JSON can be written again for another start.
 */
#include "app/audio/LocalSong.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/audio/LoudestWindow.h"
#include "app/audio/LrcLyrics.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SongTags.h"
#include "engine/core/Log.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

// Atomic because imports run on other threads while the count may be read elsewhere.
std::atomic<int> importing{0};

// Counts an import while it runs.
struct ImportRunning {
    ImportRunning() { importing.fetch_add(1); }
    // Runs on each way out of import, early returns and exceptions included, so the count cannot
    // stay raised.
    ~ImportRunning() { importing.fetch_sub(1); }
    // A copy would lower the count a second time without having raised it.
    ImportRunning(const ImportRunning&) = delete;
    ImportRunning& operator=(const ImportRunning&) = delete;
};

constexpr std::array<const char*, 8> kExtensions{".mp3",  ".m4a", ".aac",  ".ogg",
                                                 ".opus", ".oga", ".flac", ".wav"};

std::string lowerExtension(const fs::path& file) {
    std::string extension = file.extension().string();
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which bytes of non-ASCII names can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// One folder per song file and version: the same file used again lands in the same folder.
std::string folderNameOf(const fs::path& file) {
    // Path, size and modification time all go into the key, so an edited file gets a new folder.
    // The error code keeps these queries from throwing.
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    const auto time = fs::last_write_time(file, ec).time_since_epoch().count();
    const std::size_t key = std::hash<std::string>{}(
        fs::absolute(file, ec).string() + "|" + std::to_string(size) + "|" + std::to_string(time));
    std::ostringstream name;
    name << "song-" << std::hex << key;
    return name.str();
}

// Copies under a temporary name and renames it when whole.
bool copyWhole(const fs::path& from, const fs::path& to, std::string& error) {
    // The temporary file lies beside its target, so the rename stays within one folder and does
    // not copy data again.
    const fs::path temporary = to.string() + ".part";
    std::error_code ec;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        fs::rename(temporary, to, ec);
    }
    if (ec) {
        fs::remove(temporary, ec);
        error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool writeWhole(const fs::path& file, const std::string& text, std::string& error) {
    const fs::path temporary = file.string() + ".part";
    {
        // The inner block closes the stream, and so flushes it, before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty text, not an error.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The peak of each of kOutlineColumns stretches of the song, relative to the loudest.
std::vector<float> outlineOf(const std::vector<float>& interleaved, int channels) {
    std::vector<float> outline(LocalSong::kOutlineColumns, 0.0f);
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(std::max(1, channels));
    for (std::size_t f = 0; f < frames; ++f) {
        // Spreads the frames evenly over the columns: with 100 columns and 1000 frames, frame 999
        // falls in column 99. As f stays below frames, the index stays in range.
        const std::size_t column = f * outline.size() / std::max<std::size_t>(1, frames);
        for (int c = 0; c < channels; ++c) {
            const float v = std::fabs(
                interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
            outline[column] = std::max(outline[column], std::min(1.0f, v));
        }
    }
    // Scaled to the song's own peak, so a quiet song shows its shape as clearly as a loud one.
    const float peak = *std::max_element(outline.begin(), outline.end());
    // A silent song keeps its zeros, as there is no peak to divide by.
    if (peak > 0.0f) {
        for (float& v : outline) {
            v /= peak;
        }
    }
    return outline;
}

// The LRC file beside the song: same name, ".lrc" in any case.
fs::path lyricsBeside(const fs::path& song) {
    for (const char* extension : {".lrc", ".LRC", ".Lrc"}) {
        fs::path candidate = song;
        candidate.replace_extension(extension);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    // An empty path tells import that the song has no lyrics file.
    return {};
}

}  // namespace

// Reads lyricsLines without changing them, so it can be called again with a different start. On
// failure it returns false with song.error filled in.
bool LocalSong::writeLyrics(Imported& song, double start) {
    if (!song.hasLyrics) {
        return true;
    }
    // The lyrics follow the excerpt: its start is their 0 s.
    std::vector<LrcLyrics::Line> lines;
    // A negative start, meaning the whole song, counts as no shift.
    const double offset = std::max(0.0, start);
    for (const LrcLyrics::Line& line : song.lyricsLines) {
        // With a start of 10 s, a line ending at 12 s is kept and now ends at 2 s, while one
        // ending at 10 s or earlier is dropped.
        if (line.endTime > offset) {
            lines.push_back({line.text, line.endTime - offset});
        }
    }
    const fs::path json = fs::path(song.songPath).parent_path() / "lyrics.json";
    if (!writeWhole(json, LrcLyrics::toJson(lines), song.error)) {
        return false;
    }
    song.lyricsPath = json.string();
    return true;
}

int LocalSong::importingCount() {
    return importing.load();
}

// Judges by the extension alone; whether the file can be decoded shows only in import.
bool LocalSong::isSongFile(const std::string& file) {
    const std::string extension = lowerExtension(file);
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

// Sets ok only at the very end, so an early return always counts as a failure.
LocalSong::Imported LocalSong::import(const std::string& file, const std::string& root,
                                      const std::string& lyrics, double start) {
    const ImportRunning running;
    Imported result;
    std::shared_ptr<eng::audio::AudioClip> clip;
    try {
        clip = eng::audio::AudioClip::load(file);
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    result.length = clip->length();
    if (result.length <= 0.0) {
        result.error = file + ": no sound";
        return result;
    }
    if (result.length > kLongSongSeconds) {
        // A wanted start is pulled back so that a full excerpt still fits: with excerpts of 30 s,
        // 190 s in a 200 s song becomes 170 s. Without one, that is with a negative start, the
        // loudest stretch is searched for.
        result.start = start >= 0.0
                           ? std::min(start, std::max(0.0, result.length - kExcerptSeconds))
                           : LoudestWindow::start(*clip->data(), clip->channels(),
                                                  clip->frequency(), kExcerptSeconds);
    }
    // Must come before destroy, since it reads the clip's samples.
    result.outline = outlineOf(*clip->data(), clip->channels());
    clip->destroy();

    const fs::path folder = fs::path(root + kSongsFolder) / folderNameOf(file);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path copy = folder / ("song" + lowerExtension(file));
    if (!copyWhole(file, copy, result.error)) {
        return result;
    }
    result.songPath = copy.string();

    // Lyrics named by the caller take precedence over an LRC file found beside the song.
    const fs::path lrc = lyrics.empty() ? lyricsBeside(file) : fs::path(lyrics);
    if (!lrc.empty()) {
        const LrcLyrics::Result parsed = LrcLyrics::parse(readText(lrc), result.length);
        // Unusable lines are logged and left out; they do not fail the import.
        for (const LrcLyrics::BadLine& bad : parsed.badLines) {
            eng::Log::warning("lyrics " + lrc.string() + " line " + std::to_string(bad.lineNumber) +
                              " left out: " + bad.reason);
        }
        result.lyricsLines = parsed.lines;
        result.hasLyrics = true;
        if (!writeLyrics(result, result.start)) {
            return result;
        }
    }
    const eng::audio::SongTags tags = eng::audio::SongTags::read(file);
    // Falls back to the file name without its extension when the tags hold no title.
    result.title = !tags.title.empty() ? tags.title : fs::path(file).stem().string();
    result.ok = true;
    return result;
}

}  // namespace zorvik
