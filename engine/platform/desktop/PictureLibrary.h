#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/GalleryPhoto.h"

namespace eng::platform {

// The pictures under a folder, for the gallery: every regular file whose first bytes are a PNG,
// JPEG or WebP signature (told by content, so a photo without an extension counts and a text
// file named .jpg does not), newest first. Hidden files and folders are skipped, links to
// folders are not followed (no loops), and the walk stops at kMaxDepth folders down and
// kMaxFiles pictures, so a huge or odd tree cannot hold the gallery up for long.
class PictureLibrary {
  public:
    static constexpr int kMaxDepth = 6;
    static constexpr std::size_t kMaxFiles = 20000;

    // An unreadable or missing folder gives an empty list (the gallery says where it looked).
    static std::vector<ui::GalleryPhoto> scan(const std::filesystem::path& root);
    // The folders that hold pictures, sorted by name (the Pictures folder itself not among them).
    static std::vector<std::string> folders(const std::vector<ui::GalleryPhoto>& photos);
    static bool looksLikeImage(const std::filesystem::path& file);
};

}  // namespace eng::platform
