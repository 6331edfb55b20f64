#include "engine/platform/desktop/PictureLibrary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

#include "engine/core/RegularFile.h"
#include "engine/render/ImageCodec.h"

namespace eng::platform {
namespace {

namespace fs = std::filesystem;

bool hidden(const fs::path& entry) {
    const std::string name = entry.filename().string();
    return !name.empty() && name.front() == '.';
}

}  // namespace

bool PictureLibrary::looksLikeImage(const fs::path& file) {
    // A FIFO put in place of a listed file must not hold the scan up.
    RegularFile in(file);
    std::array<std::uint8_t, 16> head{};
    const std::optional<std::size_t> got = in.read(head.data(), head.size());
    render::ImageFormat format{};
    return got && render::ImageCodec::sniff(std::span(head.data(), *got), format);
}

std::vector<ui::GalleryPhoto> PictureLibrary::scan(const fs::path& root) {
    std::vector<ui::GalleryPhoto> photos;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (hidden(entry.path())) {
            if (entry.is_directory(ec)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (entry.is_directory(ec)) {
            if (it.depth() + 1 >= kMaxDepth || entry.is_symlink(ec)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (!entry.is_regular_file(ec) || !looksLikeImage(entry.path())) {
            continue;
        }
        const fs::path folder = entry.path().parent_path().lexically_relative(root);
        photos.push_back({entry.path(), folder == "." ? std::string() : folder.generic_string(),
                          entry.last_write_time(ec)});
        if (photos.size() >= kMaxFiles) {
            break;
        }
    }
    std::ranges::sort(photos, [](const ui::GalleryPhoto& a, const ui::GalleryPhoto& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
    });
    return photos;
}

std::vector<std::string> PictureLibrary::folders(const std::vector<ui::GalleryPhoto>& photos) {
    std::set<std::string> names;
    for (const ui::GalleryPhoto& photo : photos) {
        if (!photo.folder.empty()) {
            names.insert(photo.folder);
        }
    }
    return {names.begin(), names.end()};
}

}  // namespace eng::platform
