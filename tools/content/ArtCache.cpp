#include "tools/content/ArtCache.h"

#include <fmt/format.h>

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

std::string ArtCache::png(const ThemeArt& art, const RgbColor& from, const RgbColor& to) {
    const std::string key =
        Checksum::sha256Hex(art.identity() + "|" + colorText(from) + "|" + colorText(to))
            .substr(0, 32);
    const fs::path file = folder_ / (key + ".png");
    std::error_code error;
    if (fs::is_regular_file(file, error)) {
        ++reused_;
        return OutputTree::readFile(file);
    }
    const CairoSurface surface = art.paint(from, to);
    std::string bytes = ImageEncoder::png(surface.get());
    OutputTree::writeFileAtomically(file, bytes);
    ++drawn_;
    return bytes;
}

}  // namespace zorvik::content
