#include "app/MakeCommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace zorvik {
namespace {

constexpr const char* kDescription =
    "Makes a video from photos and a template in one go, without a window: the app opens the "
    "template (downloading it when it is not on this device yet), puts the photos into its slots "
    "through the crop screen (centred, zoomed to fill), records the video and prints the path of "
    "the MP4.";

void addOptions(CLI::App& cli, MakeOptions& o, std::string& size, std::string& seconds) {
    // Required, but checked after the parse: an unknown option is the first thing to tell.
    cli.add_option("--template", o.templateName,
                   "Template name as the catalogue lists it (any letter case)");
    cli.add_option("--photo", o.photos, "A photo for the next slot (JPEG or PNG); up to six");
    cli.add_option("--name", o.name, "Text of the name caption");
    cli.add_option("--magic", o.magic,
                   "A magic effect in place of the theme, as the catalogue lists it");
    cli.add_option("--lyrics-theme", o.lyricsTheme, "A lyrics theme, as the catalogue lists it");
    cli.add_option("--song", o.song,
                   "A song file of this computer instead of the template's (MP3, M4A, OGG, Opus, "
                   "FLAC or WAV); its lyrics come from an LRC file of the same name beside it");
    cli.add_option("--song-start", o.songStart,
                   "Seconds into a song longer than 60 s where its 30 s excerpt starts (default: "
                   "its loudest 30 s)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--lyrics", o.lyrics, "An LRC file with the song's lyrics");
    cli.add_option("--out", o.out, "Also write the MP4 to this file (.mp4)");
    cli.add_option("--server", o.server, "Content server base URL (default: the bundled samples)");
    cli.add_option("--data-dir", o.dataDir,
                   "Persistent data folder (default: $XDG_DATA_HOME/zorvik)");
    cli.add_option("--videos-dir", o.videosDir,
                   "Video folder for created videos (default: $XDG_VIDEOS_DIR or ~/Videos)");
    cli.add_option("--fps", o.fps, "Frames per second of the video")
        ->check(CLI::Range(1, 120))
        ->capture_default_str();
    cli.add_option("--seconds", seconds,
                   "End the video after this many seconds of the song, more than 0 and at most " +
                       std::to_string(static_cast<int>(MakeOptions::kMaxSeconds)) +
                       " (default: the whole song)");
    cli.add_option("--size", size,
                   "Frame size WIDTHxHEIGHT, even numbers (default: 720x1280); the picture is "
                   "the recording screen's, scaled");
    cli.add_flag("--quiet", o.quiet, "No progress bar");
}

// "WIDTHxHEIGHT" with even sizes from 16 to 4096 (the encoder takes 4:2:0 frames); false when
// it is not that.
bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    try {
        std::size_t used = 0;
        const std::string w = text.substr(0, x);
        const std::string h = text.substr(x + 1);
        width = std::stoi(w, &used);
        if (used != w.size()) {
            return false;
        }
        height = std::stoi(h, &used);
        if (used != h.size()) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    const auto fits = [](int v) { return v >= 16 && v <= 4096 && v % 2 == 0; };
    return fits(width) && fits(height);
}

// A number of seconds above 0 and within the bound; false for anything else, "nan" and "inf"
// included.
bool parseSeconds(const std::string& text, double& seconds) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0.0 ||
        value > MakeOptions::kMaxSeconds) {
        return false;
    }
    seconds = value;
    return true;
}

bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// What the parser itself cannot say about a command line; empty when it is fine.
std::string usageError(const MakeOptions& o) {
    if (o.templateName.empty() && o.photos.empty()) {
        return "--template and --photo are required";
    }
    if (o.photos.empty()) {
        return "--photo is required (one to " + std::to_string(MakeOptions::kMaxPhotos) +
               " photos)";
    }
    if (o.photos.size() > static_cast<std::size_t>(MakeOptions::kMaxPhotos)) {
        return "a template has " + std::to_string(MakeOptions::kMaxPhotos) + " photo slots, got " +
               std::to_string(o.photos.size()) + " photos";
    }
    if (o.templateName.empty()) {
        return "--template is required (the name of a template)";
    }
    // The steps are script lines, one command a line: a line break in a name would start a
    // command of its own.
    if (hasControlCharacter(o.templateName)) {
        return "--template has a control character (such as a line break) in it";
    }
    if (hasControlCharacter(o.magic) || hasControlCharacter(o.lyricsTheme)) {
        return "--magic and --lyrics-theme take names without control characters";
    }
    for (const auto& photo : o.photos) {
        if (photo.empty()) {
            return "--photo needs a file name";
        }
        if (hasControlCharacter(photo)) {
            return "the photo name " + photo + " has a control character (such as a line break)";
        }
    }
    if (!o.out.empty() && (o.out.size() <= 4 || !o.out.ends_with(".mp4"))) {
        return "--out must name an .mp4 file, got " + o.out;
    }
    if (o.song.empty() && (o.songStart >= 0.0 || !o.lyrics.empty())) {
        return "--song-start and --lyrics go with --song";
    }
    for (const std::string* file : {&o.song, &o.lyrics}) {
        if (hasControlCharacter(*file)) {
            return "the file name " + *file + " has a control character (such as a line break)";
        }
    }
    return {};
}

}  // namespace

MakeCommandLine::Result MakeCommandLine::parse(int argc, const char* const* argv) {
    CLI::App cli{kDescription, "zorvik make"};
    MakeOptions options;
    std::string size;
    std::string seconds;
    addOptions(cli, options, size, seconds);
    // Anything the parser does not know is kept, so that it is named rather than hidden behind
    // a missing option.
    cli.allow_extras();
    Result result;
    const auto usage = [&result](const std::string& error) {
        result.exitCode = 2;
        result.output = "zorvik make: " + error + "\nRun 'zorvik make --help' for the options.\n";
        return result;
    };
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.exitCode = 0;
        result.output = cli.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.exitCode = 2;
        result.output = std::string("zorvik make: ") + e.what() +
                        "\nRun 'zorvik make --help' for the options.\n";
        return result;
    }
    if (const std::vector<std::string> extras = cli.remaining(); !extras.empty()) {
        return usage(extras.front().starts_with("-") ? "unknown option " + extras.front()
                                                     : "unexpected argument \"" + extras.front() +
                                                           "\" (options start with --)");
    }
    if (!size.empty() && !parseSize(size, options.width, options.height)) {
        return usage("--size must be WIDTHxHEIGHT with even numbers from 16 to 4096, got " + size);
    }
    if (!seconds.empty() && !parseSeconds(seconds, options.seconds)) {
        return usage("--seconds must be a number more than 0 and at most " +
                     std::to_string(static_cast<int>(MakeOptions::kMaxSeconds)) + ", got " +
                     seconds);
    }
    if (const std::string error = usageError(options); !error.empty()) {
        return usage(error);
    }
    result.options = std::move(options);
    return result;
}

}  // namespace zorvik
