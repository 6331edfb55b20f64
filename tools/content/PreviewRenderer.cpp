#include "tools/content/PreviewRenderer.h"

#include <fmt/format.h>
#include <sched.h>

#include <algorithm>
#include <set>
#include <thread>

#include "tools/content/Checksum.h"
#include "tools/content/ContentError.h"
#include "tools/content/ContentServer.h"
#include "tools/content/MakeProcess.h"
#include "tools/content/OutputTree.h"
#include "tools/content/ParallelWork.h"
#include "tools/content/SiteLayout.h"

namespace zorvik::content {

namespace fs = std::filesystem;

namespace {

// A make of a short preview takes seconds; one that hangs must not hold the build for ever.
constexpr std::chrono::seconds kMakeLimit{300};
constexpr const char* kExtension = ".mp4";

// Every file of a folder, by relative name and bytes, in a stable order.
std::string folderDigest(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::string text;
    for (const fs::path& file : files) {
        text += fs::relative(file, folder).generic_string() + '\0' +
                Checksum::sha256Hex(OutputTree::readFile(file)) + '\n';
    }
    return Checksum::sha256Hex(text);
}

// The processors this process may run on (a CI runner or `taskset` gives fewer than the
// machine has); makes that outnumber them starve each other's real-time waits.
unsigned usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

PreviewRenderer::PreviewRenderer(PreviewSettings settings, fs::path cacheFolder)
    : settings_(std::move(settings)), folder_(std::move(cacheFolder)) {
    std::string text;
    for (const fs::path& photo : settings_.photos) {
        try {
            text += Checksum::sha256Hex(OutputTree::readFile(photo)) + '\n';
        } catch (const std::exception& error) {
            throw ContentError(photo, std::string("preview photo cannot be read: ") + error.what());
        }
    }
    photosDigest_ = Checksum::sha256Hex(text);
}

std::string PreviewRenderer::keyOf(const ContentSource::Template& item,
                                   const fs::path& site) const {
    // The bundle and the archive are what the make downloads; their bytes also change when the
    // build draws the theme's pictures or makes its video differently.
    const std::string built =
        Checksum::sha256Hex(
            OutputTree::readFile(site / SiteLayout::themeBundleFolder() / item.theme.bundle)) +
        Checksum::sha256Hex(
            OutputTree::readFile(site / SiteLayout::archiveFolder() / item.song.archive));
    const std::string identity =
        fmt::format("preview v{} {}s {}x{}|{}|{}|{}|{}", PreviewSettings::kFormatVersion,
                    PreviewSettings::kSeconds, PreviewSettings::kWidth, PreviewSettings::kHeight,
                    item.name, folderDigest(item.file.parent_path()), built, photosDigest_);
    return Checksum::sha256Hex(identity).substr(0, 32);
}

fs::path PreviewRenderer::fileOf(const ContentSource::Template& item) const {
    return folder_ / (keys_.at(item.file) + kExtension);
}

void PreviewRenderer::prepare(const std::vector<const ContentSource::Template*>& templates,
                              const fs::path& site) {
    for (const ContentSource::Template* item : templates) {
        keys_[item->file] = keyOf(*item, site);
    }
    std::vector<const ContentSource::Template*> missing;
    for (const ContentSource::Template* item : templates) {
        std::error_code error;
        if (!fs::is_regular_file(fileOf(*item), error)) {
            missing.push_back(item);
        }
    }
    if (!missing.empty()) {
        fs::create_directories(folder_);
        const fs::path work = folder_ / "work";
        fs::remove_all(work);
        const unsigned jobs = settings_.jobs > 0 ? settings_.jobs : std::min(4u, usableCpus());
        std::vector<std::vector<const ContentSource::Template*>> lanes(
            std::min<std::size_t>(jobs, missing.size()));
        for (std::size_t i = 0; i < missing.size(); ++i) {
            lanes[i % lanes.size()].push_back(missing[i]);
        }
        // Each lane has a server of its own: the makes keep their connections open, and makes
        // sharing one server's workers wait on each other past their time-outs.
        runInParallel(lanes.size(), [&](std::size_t lane) {
            ContentServer server;
            const int port = server.start(site);
            const std::string url = fmt::format("http://127.0.0.1:{}/", port);
            for (const ContentSource::Template* item : lanes[lane]) {
                render(*item, url, work / std::to_string(lane), fileOf(*item));
            }
            server.stop();
        });
        fs::remove_all(work);
        rendered_ += static_cast<int>(missing.size());
    }
    dropUnused(templates);
}

void PreviewRenderer::render(const ContentSource::Template& item, const std::string& serverUrl,
                             const fs::path& work, const fs::path& target) const {
    // Each make starts from empty folders: it downloads the catalogue and the template as a
    // first run of the app would.
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path clip = work / "preview.mp4";
    std::vector<std::string> argv{
        settings_.app.string(),
        "make",
        "--template",
        item.name,
        "--server",
        serverUrl,
        "--data-dir",
        (work / "data").string(),
        "--videos-dir",
        (work / "videos").string(),
        "--out",
        clip.string(),
        "--seconds",
        fmt::format("{}", PreviewSettings::kSeconds),
        "--size",
        fmt::format("{}x{}", PreviewSettings::kWidth, PreviewSettings::kHeight),
        "--quiet"};
    for (const fs::path& photo : settings_.photos) {
        argv.push_back("--photo");
        argv.push_back(photo.string());
    }
    const MakeProcess::Result made = MakeProcess::run(argv, work / "make.log", kMakeLimit);
    if (!made.finished || made.exitCode != 0) {
        throw ContentError(
            item.file,
            fmt::format("the preview of \"{}\" was not made ({}):\n{}", item.name,
                        made.finished ? fmt::format("exit code {}", made.exitCode)
                                      : fmt::format("no result within {} s", kMakeLimit.count()),
                        made.logTail));
    }
    OutputTree::writeFileAtomically(target, OutputTree::readFile(clip));
}

void PreviewRenderer::dropUnused(
    const std::vector<const ContentSource::Template*>& templates) const {
    std::set<fs::path> used;
    for (const ContentSource::Template* item : templates) {
        used.insert(fileOf(*item));
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        if (entry.path().extension() == kExtension && used.count(entry.path()) == 0) {
            fs::remove(entry.path(), error);
        }
    }
}

}  // namespace zorvik::content
