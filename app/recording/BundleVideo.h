#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace zorvik {

// A video a theme bundle carries (its background video). The player reads files, and a bundle's
// entries live in memory while it is open, so the entry is written out to a file of the app's
// cache named by its content: a theme opened again finds it there. The file is written under a
// temporary name and renamed when complete.
class BundleVideo {
  public:
    explicit BundleVideo(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The file for a bundle entry's bytes in folder, written unless it is there already.
    // Throws std::runtime_error naming the file when it cannot be written.
    static std::shared_ptr<BundleVideo> store(std::span<const std::uint8_t> bytes,
                                              const std::filesystem::path& folder);
    // Bundle entries ending in ".mp4" become BundleVideo assets, stored in the app's data
    // folder (Const::appDataStorePath + "/ThemeVideo").
    static void registerLoader();

  private:
    std::string path_;
};

}  // namespace zorvik
