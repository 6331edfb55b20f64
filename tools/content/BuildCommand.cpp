#include "tools/content/BuildCommand.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "tools/content/ContentError.h"
#include "tools/content/ContentSource.h"
#include "tools/content/SiteBuilder.h"
#include "tools/content/TileRenderer.h"

namespace zorvik::content {

BuildCommand::BuildCommand(CLI::App& program)
    : ContentCommand(program, "build",
                     "Check the content sources in SRC and write the server tree into OUT.\n"
                     "Songs are synthesised and encoded once and kept in the cache folder; "
                     "files whose bytes did not change are left alone, and files an earlier "
                     "build wrote that are no longer produced are removed.") {
    command().add_option("SRC", source_, "Content source folder")->required();
    command().add_option("OUT", out_, "Server tree to write")->required();
    command().add_option("--cache", cache_,
                         "Build cache folder (default: OUT with \".cache\" appended, beside it)");
}

int BuildCommand::run() {
    namespace fs = std::filesystem;
    const auto started = std::chrono::steady_clock::now();
    try {
        const fs::path out = fs::path(out_).lexically_normal();
        fs::path outName = out;
        if (!outName.has_filename()) {
            outName = outName.parent_path();
        }
        const fs::path cache =
            cache_.empty() ? fs::path(outName.string() + ".cache") : fs::path(cache_);
        const ContentSource source = ContentSource::load(source_);
        for (const std::string& warning : source.warnings) {
            reportWarning(warning);
        }
        const SiteBuilder::Report report = SiteBuilder(out, cache).build(source);
        for (const std::string& note : report.notes) {
            std::cout << "note: " << note << '\n';
        }
        const auto elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
        std::cout << fmt::format(
            "built {}: {} templates, {} songs, {} magic effects, {} lyrics themes; songs encoded "
            "{}, reused {}; theme pictures drawn {}, reused {}; files changed {}, removed {}; "
            "{:.2f} "
            "s\n",
            out.string(), source.templates.size(), source.songs.size(), source.magicEffects.size(),
            source.lyricsThemes.size(), report.songsEncoded, report.songsReused,
            report.picturesDrawn, report.picturesReused, report.filesChanged, report.filesRemoved,
            elapsed.count());
        return kExitSuccess;
    } catch (const ContentError& error) {
        reportError(error.what());
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    return kExitFailure;
}

}  // namespace zorvik::content
