#include "tools/content/ArtCache.h"

#include "tools/content/ParallelWork.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "tools/content/Checksum.h"
#include "tools/content/ImageEncoder.h"
#include "tools/content/OutputTree.h"

namespace zorvik::content {

namespace fs = std::filesystem;

namespace {

std::string colorText(const RgbColor& color) {
    return fmt::format("{:.6f},{:.6f},{:.6f}", color.r, color.g, color.b);
}

}  // namespace

ArtCache::ArtCache(fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
}

fs::path ArtCache::fileOf(const ThemeArt& art, const RgbColor& from, const RgbColor& to) const {
    const std::string identity = art.identity() + "|" + colorText(from) + "|" + colorText(to);
    return folder_ / (Checksum::sha256Hex(identity).substr(0, 32) + ".png");
}

std::string ArtCache::draw(const ThemeArt& art, const RgbColor& from, const RgbColor& to,
                           const fs::path& file) const {
    const CairoSurface surface = art.paint(from, to);
    std::string bytes = ImageEncoder::png(surface.get());
    OutputTree::writeFileAtomically(file, bytes);
    return bytes;
}

void ArtCache::prepare(const std::vector<Job>& jobs) {
    std::map<fs::path, const Job*> missing;
    for (const Job& job : jobs) {
        const fs::path file = fileOf(*job.art, job.from, job.to);
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            missing.emplace(file, &job);
        }
    }
    std::vector<std::pair<fs::path, const Job*>> work(missing.begin(), missing.end());
    runInParallel(work.size(), [&](std::size_t i) {
        const Job& job = *work[i].second;
        draw(*job.art, job.from, job.to, work[i].first);
    });
    drawn_ += static_cast<int>(work.size());
}

std::string ArtCache::png(const ThemeArt& art, const RgbColor& from, const RgbColor& to) {
    const fs::path file = fileOf(art, from, to);
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        return OutputTree::readFile(file);
    }
    ++drawn_;
    return draw(art, from, to, file);
}

}  // namespace zorvik::content
