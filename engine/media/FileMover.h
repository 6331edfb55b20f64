#pragma once

#include <filesystem>

namespace eng::media {

// Puts a finished file at its final name so that no reader ever sees it half there: the data is
// synced, then renamed; across file systems it is copied to a hidden ".part" name beside the
// target, synced and renamed. The source is gone afterwards. Throws
// std::filesystem::filesystem_error (or std::runtime_error) naming the files; on failure nothing is
// left at the target.
class FileMover {
  public:
    static void moveIntoPlace(const std::filesystem::path& source,
                              const std::filesystem::path& target);
};

}  // namespace eng::media
