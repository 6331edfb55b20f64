#include "tools/content/BuildCommand.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>

extern "C" {
#include <libavutil/log.h>
}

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
    command()
        .add_option("--app", app_,
                    "The zorvik program: render each template's preview video with `zorvik "
                    "make` (needs --preview-photo); without it the site has no previews")
        ->check(CLI::ExistingFile);
    command()
        .add_option("--preview-photo", previewPhotos_,
                    "A photo for the previews' next slot (JPEG or PNG; up to six)")
        ->check(CLI::ExistingFile);
    command().add_option(
        "--preview-jobs", previewJobs_,
        "Previews made side by side (default: one per usable processor, at most 4)");
}

int BuildCommand::run() {
    namespace fs = std::filesystem;
    const auto started = std::chrono::steady_clock::now();
    // The encoder's statistics would drown the build's own lines; its errors still show.
    av_log_set_level(AV_LOG_ERROR);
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
        PreviewSettings previews;
        if (!app_.empty()) {
            if (previewPhotos_.empty() || previewPhotos_.size() > 6) {
                reportError(fmt::format("--app needs one to six --preview-photo, got {}",
                                        previewPhotos_.size()));
                return kExitFailure;
            }
            previews.app = fs::absolute(app_);
            for (const std::string& photo : previewPhotos_) {
                previews.photos.push_back(fs::absolute(photo));
            }
            previews.jobs = previewJobs_;
        }
        const SiteBuilder::Report report =
            SiteBuilder(out, cache, std::move(previews)).build(source);
        for (const std::string& note : report.notes) {
            std::cout << "note: " << note << '\n';
        }
        const auto elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
        std::cout << fmt::format(
            "built {}: {} templates, {} songs, {} magic effects, {} lyrics themes; songs encoded "
            "{}, reused {}; theme pictures drawn {}, reused {}; previews rendered {}, reused {}; "
            "files changed {}, removed {}; {:.2f} s\n",
            out.string(), source.templates.size(), source.songs.size(), source.magicEffects.size(),
            source.lyricsThemes.size(), report.songsEncoded, report.songsReused,
            report.picturesDrawn, report.picturesReused, report.previewsRendered,
            report.previewsReused, report.filesChanged, report.filesRemoved, elapsed.count());
        return kExitSuccess;
    } catch (const ContentError& error) {
        reportError(error.what());
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    return kExitFailure;
}

}  // namespace zorvik::content
